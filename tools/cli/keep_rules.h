// Which files quillmark-cli keeps under its keep rules.
//
// The versions of a file are the files of one folder whose names are equal
// once their version text is taken out; the version marker is the name's
// first "~" directly followed by "(", the version text and the first ")"
// after it, and a name with at most one byte before its "~", or whose
// version text holds no digit, is no version (the window's rule, which
// app/worker/classification.h states for the program's code page; "~", "("
// and ")" are the same bytes in UTF-8 and are never part of another
// character there). Versions compare as app/worker/file_version.h says.
//
// A file is deleted only when the window's rule deletes it, at least `keep`
// files of its group have a provably greater version, and `keepWithin` (when
// given) does not keep it: a file modified at most `keepWithin` seconds
// before the run's start, or after it, is kept.
// `keep` 1 without `keepWithin` is the window's rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

struct KeepRules {
  int64_t keep = 1;
  std::optional<int64_t> keepWithinSeconds;
};

// A file of the source list. Names and folders are UTF-8.
struct SourceFile {
  std::string folder;  // with its trailing separator, as the program lists it
  std::string name;
  int64_t modifiedSeconds = 0;  // since the Unix epoch
};

// Why a file is kept or deleted.
enum class Reason {
  NoVersion,  // its name holds no version
  Newest,     // the window keeps it: nothing kept is provably newer
  KeepCount,  // fewer than `keep` versions of its file are provably newer
  Recent,     // modified within `keepWithin`
  Older,      // deleted: an older version
};

struct Decision {
  bool deleted = false;
  Reason reason = Reason::NoVersion;
  std::string versionText;  // "" for a file without a version
  // The index of the group's first file in the source list: the same for
  // every version of one file; the file's own index for a file without one.
  std::size_t group = 0;
};

// A name's version marker split off: the name with its version text taken
// out, and the version text.
struct VersionSplit {
  std::string groupKey;
  std::string versionText;
};
std::optional<VersionSplit> splitVersionMarker(std::string_view name);

// Parses "90m", "12h", "30d" or "8w" into seconds; none when it is not a
// whole number from 1 followed by one of those units.
std::optional<int64_t> parseDuration(std::string_view text);

// The decision for each file, in source-list order; `runStart` in seconds
// since the Unix epoch.
std::vector<Decision> decideFiles(const std::vector<SourceFile>& files, const KeepRules& rules,
                                  int64_t runStart);

}  // namespace qm::cli
