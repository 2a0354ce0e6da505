// File versions and which files of a group are kept.
//
// A version text (the text of a name's version marker) is read as the
// sequence of its runs of decimal digits: "2024-01-05" is 2024, 1, 5. Runs
// compare by value, however long they are (leading zeros do not count), and
// the first run in which two versions differ decides. A "-" directly in
// front of the first run makes the version negative: lower than every
// version that is not. When one version's runs are the start of the other's
// ("2" and "2.1"), neither is lower: nothing tells which is newer.
//
// Texts are GB18030: only bytes that are characters of their own count as
// digits, never the second or fourth byte of a four-byte character.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

struct FileVersion {
  std::string text;
  bool negative = false;
  // Each run's digits without leading zeros; "" for a run of zeros.
  std::vector<std::string> runs;
};

// The version a version text names; none when the text holds no digit.
std::optional<FileVersion> parseFileVersion(std::string_view text);
// Whether parseFileVersion(text) names a version, without reading it.
bool namesAVersion(std::string_view text);

// True when `a` is provably lower than `b`.
bool isLowerVersion(const FileVersion& a, const FileVersion& b);

// Which files of one group are kept, given each file's version in
// source-list order (none for a file that has no version). A file without a
// version is always kept. Of the versions above 0, the greatest are kept
// (all those no other is higher than); every other version is kept unless it
// is lower than a kept one. With no version above 0, every file is kept.
// REQUIRES: no two versions have the same text (the names of one folder's
// versions of a file differ only in it).
std::vector<bool> keptFilesOfGroup(const std::vector<std::optional<FileVersion>>& versions);

// The same decision over the version texts where they stand (in the names),
// group after group, reusing its memory from one group to the next.
class GroupVersions {
 public:
  // The next file's version text; "" for a file that has no version.
  // REQUIRES: every other text names a version (namesAVersion); the text
  // stays where it is until decide().
  void add(std::string_view version);
  // Which of the files added are kept, in the order added (as
  // keptFilesOfGroup); the group is empty again, and the answer stays valid
  // until the next decide().
  const std::vector<bool>& decide();

 private:
  struct Version {
    bool negative;
    bool aboveZero;
    uint32_t firstRun;  // in runs_
    uint32_t runCount;
  };
  std::span<const std::string_view> runsOf(const Version& version) const;
  void findGreatest();
  void decideOneRunEach();

  std::vector<Version> versions_;
  std::vector<std::string_view> runs_;  // each version's runs, one version after another
  std::vector<uint32_t> alive_;
  std::vector<uint32_t> greatest_;
  std::vector<bool> kept_;
  bool oneRunEach_ = true;  // no version added has more than one run
};

}  // namespace qm::app
