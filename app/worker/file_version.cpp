#include "app/worker/file_version.h"

#include <algorithm>
#include <cstddef>

#include "base/gb18030.h"

namespace qm::app {

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Reads a version text's runs of digits one after another, in place.
class RunReader {
 public:
  explicit RunReader(std::string_view text) : text_(text) {}

  // The next run without its leading zeros ("" for a run of zeros); false
  // after the last.
  bool next(std::string_view& run) {
    while (at_ < text_.size() && !isDigit(text_[at_])) at_ += gb18030::characterLength(text_, at_);
    if (at_ == text_.size()) return false;
    if (!started_) {
      negative_ = at_ > 0 && text_[at_ - 1] == '-';
      started_ = true;
    }
    std::size_t end = at_;
    while (end < text_.size() && isDigit(text_[end])) ++end;
    std::size_t first = at_;
    while (first < end && text_[first] == '0') ++first;
    run = text_.substr(first, end - first);
    at_ = end;
    return true;
  }
  // Whether a "-" stands directly in front of the first run (false before it).
  bool negative() const { return negative_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool started_ = false;
  bool negative_ = false;
};

// By value: fewer digits is lower, then byte order (no leading zeros).
bool isLowerRun(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// True when the first run in which the two differ is lower in `a`.
template <class Runs>
bool isLowerRunSequence(const Runs& a, const Runs& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return isLowerRun(a[i], b[i]);
  }
  return false;
}

template <class Runs>
bool isLowerVersion(bool aNegative, const Runs& aRuns, bool bNegative, const Runs& bRuns) {
  if (aNegative != bNegative) return aNegative;
  // Of two negative versions, the one with the greater runs is the lower.
  return aNegative ? isLowerRunSequence(bRuns, aRuns) : isLowerRunSequence(aRuns, bRuns);
}

}  // namespace

std::optional<FileVersion> parseFileVersion(std::string_view text) {
  FileVersion version{std::string(text), false, {}};
  RunReader reader(text);
  std::string_view run;
  while (reader.next(run)) version.runs.emplace_back(run);
  if (version.runs.empty()) return std::nullopt;
  version.negative = reader.negative();
  return version;
}

bool namesAVersion(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += gb18030::characterLength(text, at)) {
    if (isDigit(text[at])) return true;
  }
  return false;
}

bool isLowerVersion(const FileVersion& a, const FileVersion& b) {
  return isLowerVersion(a.negative, a.runs, b.negative, b.runs);
}

void GroupVersions::add(std::string_view version) {
  RunReader reader(version);
  const auto firstRun = static_cast<uint32_t>(runs_.size());
  bool nonZero = false;
  for (std::string_view run; reader.next(run);) {
    runs_.push_back(run);
    nonZero = nonZero || !run.empty();
  }
  const auto runCount = static_cast<uint32_t>(runs_.size() - firstRun);
  versions_.push_back({reader.negative(), nonZero && !reader.negative(), firstRun, runCount});
  oneRunEach_ = oneRunEach_ && runCount <= 1;
}

std::span<const std::string_view> GroupVersions::runsOf(const Version& version) const {
  return std::span<const std::string_view>(runs_).subspan(version.firstRun, version.runCount);
}

// The versions above 0 that no other is higher than, in source-list order.
// Following the greatest run depth by depth finds them in one pass over the
// runs: a version that ends on that path is one of them, one that leaves it
// with a lower run is not.
void GroupVersions::findGreatest() {
  alive_.clear();
  greatest_.clear();
  for (uint32_t i = 0; i < versions_.size(); ++i) {
    if (versions_[i].aboveZero) alive_.push_back(i);
  }
  for (uint32_t depth = 0; !alive_.empty(); ++depth) {
    const std::string_view* top = nullptr;
    for (uint32_t i : alive_) {
      const Version& version = versions_[i];
      if (version.runCount > depth) {
        const std::string_view& run = runs_[version.firstRun + depth];
        if (top == nullptr || isLowerRun(*top, run)) top = &run;
      }
    }
    // The versions still on the path move to the front, in their order.
    std::size_t onPath = 0;
    for (uint32_t i : alive_) {
      const Version& version = versions_[i];
      if (version.runCount == depth) {
        greatest_.push_back(i);
      } else if (runs_[version.firstRun + depth] == *top) {
        alive_[onPath++] = i;
      }
    }
    alive_.resize(onPath);
  }
  std::sort(greatest_.begin(), greatest_.end());
}

// Versions of one run each (or none), as most are: the greatest are those
// above 0 with the greatest run, and every other version is lower.
void GroupVersions::decideOneRunEach() {
  const std::string_view* top = nullptr;
  for (const Version& version : versions_) {
    if (version.aboveZero && (top == nullptr || isLowerRun(*top, runs_[version.firstRun]))) {
      top = &runs_[version.firstRun];
    }
  }
  kept_.assign(versions_.size(), true);
  if (top == nullptr) return;
  for (std::size_t i = 0; i < versions_.size(); ++i) {
    const Version& version = versions_[i];
    kept_[i] = version.runCount == 0 || (version.aboveZero && runs_[version.firstRun] == *top);
  }
}

const std::vector<bool>& GroupVersions::decide() {
  if (oneRunEach_) {
    decideOneRunEach();
    versions_.clear();
    runs_.clear();
    return kept_;
  }
  oneRunEach_ = true;
  findGreatest();
  kept_.assign(versions_.size(), greatest_.empty());
  if (!greatest_.empty()) {
    for (uint32_t i : greatest_) kept_[i] = true;
    for (std::size_t i = 0; i < versions_.size(); ++i) {
      if (kept_[i]) continue;
      const Version& version = versions_[i];
      kept_[i] =
          version.runCount == 0 ||
          std::none_of(greatest_.begin(), greatest_.end(), [&](uint32_t k) {
            const Version& other = versions_[k];
            return isLowerVersion(version.negative, runsOf(version), other.negative, runsOf(other));
          });
    }
  }
  versions_.clear();
  runs_.clear();
  return kept_;
}

std::vector<bool> keptFilesOfGroup(const std::vector<std::optional<FileVersion>>& versions) {
  GroupVersions group;
  for (const std::optional<FileVersion>& version : versions) {
    group.add(version ? std::string_view(version->text) : std::string_view());
  }
  return group.decide();
}

}  // namespace qm::app
