// The held run folder on Windows (under Wine in CI): what a deletion does
// when the tree has changed since it was listed, in the changes Wine can
// make. Each case lists a History folder, changes it, and deletes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kernel/files/run_folder.h"
#include "runtime/runtime_abi.h"
#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;

// Widened explicitly, so that the bytes are read as UTF-8 and not in whatever narrow encoding the
// library assumes.
fs::path pathOf(const std::string& utf8) { return fs::path(platform::toWide(utf8)); }

// Makes the missing parent folders first. The stream is a temporary, closed at the end of its
// statement, so the file is not still open when a case moves or deletes it.
void makeFile(const std::string& path) {
  fs::create_directories(pathOf(path).parent_path());
  std::ofstream(pathOf(path)) << "x";
}

// The program's form of a path: "/" between its parts.
std::string programPath(std::string path) {
  // Byte by byte is enough in UTF-8, where the byte of a backslash does not occur inside a longer
  // character.
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

struct Case {
  const char* name;
  std::function<void(const std::string& work)> change;  // after the listing
  std::string path;                                     // below History
  int32_t outcome;                                      // QM_DELETE_*
  std::string cause;
  std::string stays;  // below the work folder, or empty
};

TEST(RunFolderWin32, ADeletionTakesOnlyWhatIsStillAsListed) {
  const Case cases[] = {
      {"a file as listed", [](const std::string&) {}, "a.~(1).dat", QM_DELETE_DONE, "", ""},
      {"a file replaced after the listing",
       [](const std::string& work) {
         // Both files exist at once before the move, so they cannot share an identity; both hold
         // one byte, so the size does not tell them apart.
         makeFile(work + "\\History\\a.new");
         ASSERT_TRUE(::MoveFileExW(platform::toWide(work + "\\History\\a.new").c_str(),
                                   platform::toWide(work + "\\History\\a.~(1).dat").c_str(),
                                   MOVEFILE_REPLACE_EXISTING));
       },
       "a.~(1).dat", QM_DELETE_CHANGED, "", "History\\a.~(1).dat"},
      {"a sub-folder replaced by another",
       [](const std::string& work) {
         // The listed folder is renamed, not deleted, so its identity stays taken and the new
         // folder of the same name must get another.
         fs::rename(pathOf(work + "\\History\\sub"), pathOf(work + "\\History\\sub_old"));
         makeFile(work + "\\History\\sub\\b.~(1).dat");
       },
       "sub/b.~(1).dat", QM_DELETE_CHANGED, "", "History\\sub\\b.~(1).dat"},
      {"the dropped folder moved before the deletion",
       [](const std::string& work) {
         fs::rename(pathOf(work + "\\History"), pathOf(work + "\\Moved"));
       },
       "a.~(1).dat", QM_DELETE_FOLDER_MOVED, "", "Moved\\a.~(1).dat"},
      {"a read-only file",
       [](const std::string& work) {
         // Windows refuses to delete a read-only file, so this case expects the system's own text
         // as the cause.
         ASSERT_TRUE(::SetFileAttributesW(platform::toWide(work + "\\History\\a.~(1).dat").c_str(),
                                          FILE_ATTRIBUTE_READONLY));
       },
       "a.~(1).dat", QM_DELETE_FAILED, platform::systemErrorText(ERROR_ACCESS_DENIED),
       "History\\a.~(1).dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::Win32TempFolder work;
    makeFile(work / "History\\a.~(1).dat");
    makeFile(work / "History\\sub\\b.~(1).dat");
    auto held = RunFolder::hold(programPath(work / "History"), RunFolder::Options{});
    ASSERT_TRUE(held.ok()) << held.error().message;
    std::shared_ptr<RunFolder> run = std::move(*held);
    ASSERT_EQ(run->leftOut().unreadableFolders, 0u);
    // Asked before the change, so that the listing describes the tree as it was.
    ASSERT_NE(run->listedFileSize(c.path), std::nullopt);
    c.change(work.path());
    const RunFolder::Removal result = run->remove(c.path, {});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.cause, c.cause);
    // An empty `stays` marks the case that expects a removal, and the file looked for is the one
    // that case deletes.
    if (!c.stays.empty()) {
      EXPECT_TRUE(fs::exists(pathOf(work / c.stays))) << c.stays;
    } else {
      EXPECT_FALSE(fs::exists(pathOf(work / "History\\a.~(1).dat")));
    }
    // Lets go of the run, then clears the read-only mark so that the work folder can be removed.
    // Where the file is gone or moved the call fails, and its result is ignored.
    run.reset();
    ::SetFileAttributesW(platform::toWide(work / "History\\a.~(1).dat").c_str(),
                         FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace qm::kernel
