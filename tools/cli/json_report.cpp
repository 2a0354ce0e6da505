/*
 * Turns a finished Report into the text that --json prints. jsonReport goes through the report in
 * order, from the run's settings over the files to the deletion, and adds up the byte totals on
 * the way. Names, paths and messages go through putText, which may add a hexadecimal twin, while
 * reasons and deletion outcomes become fixed words through reasonName and outcomeName. Bytes that
 * are not UTF-8 stay in the document until the final dump replaces them.
 */
#include "tools/cli/json_report.h"

#include <nlohmann/json.hpp>

#include "platform/code_page.h"
#include "runtime/runtime_abi.h"

namespace qm::cli {

namespace {

using nlohmann::json;

void putText(json& object, const std::string& key, const std::string& text) {
  // The raw bytes are stored even when they are not valid UTF-8: the library checks strings only
  // when it dumps them.
  object[key] = text;
  // GB18030 holds every character: the strict conversion fails only on
  // bytes that are not UTF-8.
  if (platform::utf8ToGb18030(text)) return;
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // Without the cast a byte from 0x80 up would be negative where char is signed, and so would
    // the index. 0xff gives 15 and 15, "ff".
    hex += kHexDigits[static_cast<unsigned char>(c) >> 4];
    hex += kHexDigits[static_cast<unsigned char>(c) & 0xF];
  }
  object[key + "_hex"] = hex;
}

const char* reasonName(Reason reason) {
  switch (reason) {
    case Reason::NoVersion: return "no-version";
    case Reason::Newest: return "newest";
    case Reason::KeepCount: return "keep-count";
    case Reason::Recent: return "recent";
    case Reason::Older: return "older";
  }
  // Reached only by a value outside the enum; with no default case above, a compiler can warn when
  // a new Reason is not handled.
  return "older";
}

// The trash flag changes the word for QM_DELETE_DONE only, and a code without a case reads
// "not-listed".
const char* outcomeName(int32_t outcome, bool toTrash) {
  switch (outcome) {
    case QM_DELETE_DONE: return toTrash ? "trashed" : "deleted";
    case QM_DELETE_GONE: return "gone";
    case QM_DELETE_FAILED: return "failed";
    case QM_DELETE_CHANGED: return "changed";
    case QM_DELETE_KEPT_CHANGED: return "kept-version-changed";
    case QM_DELETE_FOLDER_MOVED: return "folder-moved";
    default: return "not-listed";
  }
}

}  // namespace

std::string jsonReport(const Report& report) {
  json document = json::object();
  putText(document, "folder", report.folder);
  document["taken"] = !report.refusal;
  if (report.refusal) {
    putText(document, "refusal", *report.refusal);
  } else {
    // Fields without a value are written as null instead of left out, so a reader finds the same
    // keys in every document.
    document["refusal"] = nullptr;
  }
  document["run_start"] = report.runStart;
  document["trash"] = report.toTrash;
  document["keep"] = report.rules.keep;
  document["keep_within_seconds"] =
      report.rules.keepWithinSeconds ? json(*report.rules.keepWithinSeconds) : json(nullptr);
  json files = json::array();
  int64_t sourceBytes = 0;
  int64_t keepBytes = 0;
  int64_t deleteBytes = 0;
  for (const ReportedFile& reported : report.files) {
    json file = json::object();
    putText(file, "path", reported.file.folder + reported.file.name);
    putText(file, "folder", reported.file.folder);
    putText(file, "name", reported.file.name);
    file["size"] = reported.sizeBytes ? json(*reported.sizeBytes) : json(nullptr);
    file["modified"] = reported.file.modifiedSeconds;
    if (reported.decision.versionText.empty()) {
      file["version"] = nullptr;
    } else {
      putText(file, "version", reported.decision.versionText);
    }
    file["group"] = reported.decision.group;
    file["action"] = reported.decision.deleted ? "delete" : "keep";
    file["reason"] = reasonName(reported.decision.reason);
    files.push_back(std::move(file));
    // A file whose size could not be read counts as 0 here but is null in its own entry, so the
    // totals can be below the real sizes.
    const int64_t size = reported.sizeBytes.value_or(0);
    sourceBytes += size;
    (reported.decision.deleted ? deleteBytes : keepBytes) += size;
  }
  document["files"] = std::move(files);
  document["totals"] = {
      {"source_bytes", sourceBytes}, {"keep_bytes", keepBytes}, {"delete_bytes", deleteBytes}};
  document["left_out"] = {{"nameless_files", report.leftOut.namelessFiles},
                          {"nameless_folders", report.leftOut.namelessFolders},
                          {"unreadable_folders", report.leftOut.unreadableFolders},
                          {"other_file_system_folders", report.leftOut.otherFileSystemFolders}};
  if (report.deletion) {
    json outcomes = json::array();
    for (const DeletionOutcome& deleted : *report.deletion) {
      json outcome = json::object();
      putText(outcome, "path", deleted.path);
      outcome["outcome"] = outcomeName(deleted.outcome, report.toTrash);
      if (deleted.outcome == QM_DELETE_FAILED) {
        putText(outcome, "cause", deleted.cause);
      } else {
        outcome["cause"] = nullptr;
      }
      outcomes.push_back(std::move(outcome));
    }
    document["deletion"] = std::move(outcomes);
  } else {
    document["deletion"] = nullptr;
  }
  // Indents by two spaces and leaves non-ASCII characters unescaped. The replace handler is needed
  // because the default one throws on the first invalid byte.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace qm::cli
