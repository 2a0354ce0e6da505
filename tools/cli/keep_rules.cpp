/*
 * Decides for each file of a source list whether it is kept or deleted, and parses the durations
 * the rules use. decideFiles first splits each name and groups the files that have a version by
 * folder and remaining name. It then asks the window's rule which of a group to keep, and only the
 * rest are tested against the keep count and then the age.
 */
#include "tools/cli/keep_rules.h"

#include <charconv>
#include <limits>
#include <map>
#include <utility>

#include "app/worker/file_version.h"
#include "platform/code_page.h"

namespace qm::cli {

std::optional<VersionSplit> splitVersionMarker(std::string_view name) {
  const std::size_t tilde = name.find('~');
  // "a.~(1).dat" has its "~" at index 2 and passes; "a~(1).dat" has it at 1 and does not. With "~"
  // as the last byte, substr starts at the end and gives an empty view, not an exception.
  if (tilde == std::string_view::npos || tilde < 2 || name.substr(tilde + 1, 1) != "(") {
    return std::nullopt;
  }
  const std::size_t begin = tilde + 2;
  const std::size_t end = name.find(')', begin);
  if (end == std::string_view::npos) return std::nullopt;
  VersionSplit split;
  split.versionText = std::string(name.substr(begin, end - begin));
  // Both brackets stay in the key: "a.~(1).dat" gives "a.~().dat".
  split.groupKey.append(name.substr(0, begin)).append(name.substr(end));
  return split;
}

std::optional<int64_t> parseDuration(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  int64_t unit = 0;
  switch (text.back()) {
    case 'm': unit = 60; break;
    case 'h': unit = 60 * 60; break;
    case 'd': unit = 24 * 60 * 60; break;
    case 'w': unit = 7 * 24 * 60 * 60; break;
    default: return std::nullopt;
  }
  const std::string_view digits = text.substr(0, text.size() - 1);
  int64_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The length check at the top makes front() valid here. Dividing the maximum by the unit tests
  // for overflow before the multiplication can cause it.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '+' ||
      count < 1 || count > std::numeric_limits<int64_t>::max() / unit) {
    return std::nullopt;
  }
  return count * unit;
}

namespace {

// The version a version text names; the text is UTF-8, the parser reads the
// program's code page.
std::optional<app::FileVersion> versionOf(const std::string& text) {
  const auto codePage = platform::utf8ToGb18030(text);
  if (!codePage) return std::nullopt;
  return app::parseFileVersion(*codePage);
}

bool isRecent(const SourceFile& file, const KeepRules& rules, int64_t runStart) {
  return rules.keepWithinSeconds && file.modifiedSeconds >= runStart - *rules.keepWithinSeconds;
}

}  // namespace

std::vector<Decision> decideFiles(const std::vector<SourceFile>& files, const KeepRules& rules,
                                  int64_t runStart) {
  std::vector<Decision> decisions(files.size());
  // The folder part of the key is a view into `files`, which outlives this map.
  std::map<std::pair<std::string_view, std::string>, std::vector<std::size_t>> groups;
  std::vector<std::optional<app::FileVersion>> versions(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A file skipped below keeps this group and the defaults: not deleted, NoVersion.
    decisions[i].group = i;
    auto split = splitVersionMarker(files[i].name);
    if (!split) continue;
    versions[i] = versionOf(split->versionText);
    if (!versions[i]) continue;
    decisions[i].versionText = std::move(split->versionText);
    groups[{files[i].folder, std::move(split->groupKey)}].push_back(i);
  }
  std::vector<std::optional<app::FileVersion>> groupVersions;
  for (const auto& [place, members] : groups) {
    groupVersions.clear();
    for (const std::size_t i : members) groupVersions.push_back(versions[i]);
    const std::vector<bool> kept = app::keptFilesOfGroup(groupVersions);
    for (std::size_t j = 0; j < members.size(); ++j) {
      Decision& decision = decisions[members[j]];
      // Indexes were added in rising order, so the front is the group's first file in the list.
      decision.group = members.front();
      if (kept[j]) {
        decision.reason = Reason::Newest;
        continue;
      }
      // Counts the versions provably greater than this one; ties do not count. For versions 1 to 4
      // and `keep` 2, version 3 has one and is kept, while version 2 has two and goes on to the
      // age test.
      int64_t newer = 0;
      for (const std::size_t other : members) {
        if (app::isLowerVersion(*versions[members[j]], *versions[other])) ++newer;
      }
      if (newer < rules.keep) {
        decision.reason = Reason::KeepCount;
      } else if (isRecent(files[members[j]], rules, runStart)) {
        decision.reason = Reason::Recent;
      } else {
        decision.reason = Reason::Older;
        decision.deleted = true;
      }
    }
  }
  return decisions;
}

}  // namespace qm::cli
