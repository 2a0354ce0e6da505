// The JSON document quillmark-cli --json prints: the run, every file of the
// source list with what was decided for it and, after a deletion, each
// file's outcome. share/quillmark-cli.1 documents every field; the names are
// stable and never translated.
//
// Every text is a JSON string of valid UTF-8. A text that is not valid UTF-8
// is given with each byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD, and beside it a field of the same name followed by
// "_hex" holding all its bytes as lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/keep_rules.h"

namespace qm::cli {

struct ReportedFile {
  SourceFile file;
  Decision decision;
  std::optional<int64_t> sizeBytes;  // none when it could not be read
};

struct DeletionOutcome {
  std::string path;
  int32_t outcome;    // QM_DELETE_*
  std::string cause;  // the system's words for QM_DELETE_FAILED
};

struct LeftOut {
  uint64_t namelessFiles = 0;
  uint64_t namelessFolders = 0;
  uint64_t unreadableFolders = 0;
  uint64_t otherFileSystemFolders = 0;
};

struct Report {
  std::string folder;  // PATH as given
  int64_t runStart = 0;
  KeepRules rules;
  std::optional<std::string> refusal;  // the warning when PATH was not taken
  std::vector<ReportedFile> files;
  LeftOut leftOut;
  std::optional<std::vector<DeletionOutcome>> deletion;  // none when no deletion ran
  bool toTrash = false;  // the deletion moves the files to the trash
};

// The document, with a newline at its end.
std::string jsonReport(const Report& report);

}  // namespace qm::cli
