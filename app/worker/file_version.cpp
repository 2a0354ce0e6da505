#include "app/worker/file_version.h"

#include <algorithm>
#include <cstddef>

#include "base/gb18030.h"

namespace qm::app {

namespace {

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// By value: fewer digits is lower, then byte order (no leading zeros).
bool isLowerRun(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// True when the first run in which the two differ is lower in `a`.
bool isLowerRunSequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return isLowerRun(a[i], b[i]);
  }
  return false;
}

bool isAboveZero(const FileVersion& version) {
  return !version.negative && std::any_of(version.runs.begin(), version.runs.end(),
                                          [](const std::string& run) { return !run.empty(); });
}

// The versions above 0 that no other is higher than, in source-list order.
// Following the greatest run depth by depth finds them in one pass over the
// runs: a version that ends on that path is one of them, one that leaves it
// with a lower run is not.
std::vector<std::size_t> greatestVersions(const std::vector<std::optional<FileVersion>>& versions) {
  std::vector<std::size_t> alive;
  alive.reserve(versions.size());
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (versions[i] && isAboveZero(*versions[i])) alive.push_back(i);
  }
  std::vector<std::size_t> greatest;
  greatest.reserve(alive.size());
  for (std::size_t depth = 0; !alive.empty(); ++depth) {
    const std::string* top = nullptr;
    for (std::size_t i : alive) {
      const auto& runs = versions[i]->runs;
      if (runs.size() > depth && (top == nullptr || isLowerRun(*top, runs[depth])))
        top = &runs[depth];
    }
    // The versions still on the path move to the front, in their order.
    std::size_t onPath = 0;
    for (std::size_t i : alive) {
      const auto& runs = versions[i]->runs;
      if (runs.size() == depth) {
        greatest.push_back(i);
      } else if (runs[depth] == *top) {
        alive[onPath++] = i;
      }
    }
    alive.resize(onPath);
  }
  std::sort(greatest.begin(), greatest.end());
  return greatest;
}

}  // namespace

std::optional<FileVersion> parseFileVersion(std::string_view text) {
  FileVersion version{std::string(text), false, {}};
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isDigit(static_cast<unsigned char>(text[at]))) {
      at += gb18030::characterLength(text, at);
      continue;
    }
    if (version.runs.empty()) version.negative = at > 0 && text[at - 1] == '-';
    std::size_t end = at;
    while (end < text.size() && isDigit(static_cast<unsigned char>(text[end]))) ++end;
    std::size_t first = at;
    while (first < end && text[first] == '0') ++first;
    version.runs.emplace_back(text.substr(first, end - first));
    at = end;
  }
  if (version.runs.empty()) return std::nullopt;
  return version;
}

bool namesAVersion(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += gb18030::characterLength(text, at)) {
    if (isDigit(static_cast<unsigned char>(text[at]))) return true;
  }
  return false;
}

bool isLowerVersion(const FileVersion& a, const FileVersion& b) {
  if (a.negative != b.negative) return a.negative;
  // Of two negative versions, the one with the greater runs is the lower.
  return a.negative ? isLowerRunSequence(b.runs, a.runs) : isLowerRunSequence(a.runs, b.runs);
}

std::vector<bool> keptFilesOfGroup(const std::vector<std::optional<FileVersion>>& versions) {
  const std::vector<std::size_t> kept = greatestVersions(versions);
  if (kept.empty()) return std::vector<bool>(versions.size(), true);
  std::vector<bool> keeps(versions.size(), false);
  for (std::size_t i : kept) keeps[i] = true;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (keeps[i]) continue;
    keeps[i] = !versions[i] || std::none_of(kept.begin(), kept.end(), [&](std::size_t k) {
      return isLowerVersion(*versions[i], *versions[k]);
    });
  }
  return keeps;
}

}  // namespace qm::app
