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
  // Whether a "-" stands directly in front of the first run.
  // REQUIRES: next() has given the first run.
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
bool isLowerRunSequence(std::string_view a, std::string_view b) {
  RunReader aRuns(a), bRuns(b);
  std::string_view aRun, bRun;
  while (aRuns.next(aRun) && bRuns.next(bRun)) {
    if (aRun != bRun) return isLowerRun(aRun, bRun);
  }
  return false;
}

// What the comparisons need to know of a version text, read once.
struct VersionSign {
  bool negative = false;
  bool aboveZero = false;

  explicit VersionSign(std::string_view text) {
    RunReader reader(text);
    std::string_view run;
    bool any = false;
    bool nonZero = false;
    while (reader.next(run)) {
      any = true;
      nonZero = nonZero || !run.empty();
    }
    negative = any && reader.negative();
    aboveZero = nonZero && !negative;
  }
};

bool isLowerVersion(std::string_view a, VersionSign aSign, std::string_view b, VersionSign bSign) {
  if (aSign.negative != bSign.negative) return aSign.negative;
  // Of two negative versions, the one with the greater runs is the lower.
  return aSign.negative ? isLowerRunSequence(b, a) : isLowerRunSequence(a, b);
}

// The versions above 0 that no other is higher than, in source-list order.
// Following the greatest run depth by depth finds them in one pass over the
// runs: a version that ends on that path is one of them, one that leaves it
// with a lower run is not.
std::vector<std::size_t> greatestVersions(std::span<const std::string_view> versions,
                                          std::span<const VersionSign> signs) {
  struct OnPath {
    std::size_t index;
    RunReader runs;
    std::string_view run;  // at the depth reached
    bool ended = false;    // no run at that depth
  };
  std::vector<OnPath> alive;
  alive.reserve(versions.size());
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (signs[i].aboveZero) alive.push_back({i, RunReader(versions[i]), {}});
  }
  std::vector<std::size_t> greatest;
  greatest.reserve(alive.size());
  while (!alive.empty()) {
    const std::string_view* top = nullptr;
    for (OnPath& version : alive) {
      version.ended = !version.runs.next(version.run);
      if (!version.ended && (top == nullptr || isLowerRun(*top, version.run))) top = &version.run;
    }
    // The versions still on the path move to the front, in their order.
    std::size_t onPath = 0;
    for (std::size_t i = 0; i < alive.size(); ++i) {
      if (alive[i].ended) {
        greatest.push_back(alive[i].index);
      } else if (alive[i].run == *top) {
        alive[onPath++] = alive[i];
      }
    }
    alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(onPath), alive.end());
  }
  std::sort(greatest.begin(), greatest.end());
  return greatest;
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

bool isLowerVersion(std::string_view a, std::string_view b) {
  return isLowerVersion(a, VersionSign(a), b, VersionSign(b));
}

bool isLowerVersion(const FileVersion& a, const FileVersion& b) {
  return isLowerVersion(a.text, b.text);
}

std::vector<bool> keptFilesOfGroup(std::span<const std::string_view> versions) {
  std::vector<VersionSign> signs;
  signs.reserve(versions.size());
  for (std::string_view version : versions) signs.emplace_back(version);
  const std::vector<std::size_t> kept = greatestVersions(versions, signs);
  if (kept.empty()) return std::vector<bool>(versions.size(), true);
  std::vector<bool> keeps(versions.size(), false);
  for (std::size_t i : kept) keeps[i] = true;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (keeps[i]) continue;
    keeps[i] = versions[i].empty() || std::none_of(kept.begin(), kept.end(), [&](std::size_t k) {
                 return isLowerVersion(versions[i], signs[i], versions[k], signs[k]);
               });
  }
  return keeps;
}

std::vector<bool> keptFilesOfGroup(const std::vector<std::optional<FileVersion>>& versions) {
  std::vector<std::string_view> texts;
  texts.reserve(versions.size());
  for (const std::optional<FileVersion>& version : versions) {
    texts.push_back(version ? std::string_view(version->text) : std::string_view());
  }
  return keptFilesOfGroup(texts);
}

}  // namespace qm::app
