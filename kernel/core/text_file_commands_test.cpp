/*
 * Runs the kernel's file commands and directory-search services against real files in a temporary
 * folder. Commands are looked up by offset and given cells; the services get an array of
 * pointer-sized items. Text results arrive as a word holding a heap pointer, which the fixture
 * turns into a string. A search lives in a handle that the test keeps between calls, so the order
 * matters: a first call with a pattern, further calls without one, then the close.
 */
#include "kernel/core/text_file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kernel/core/commands.h"
#include "kernel/core/heap.h"
#include "platform/testing/sized_file.h"
#include "platform/testing/temp_folder.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;

class FileCommandsTest : public ::testing::Test {
 protected:
  void write(const fs::path& path, std::size_t bytes) {
    // An ofstream makes no folders, so without this step a file below a new folder would silently
    // not be written.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
  }
  uint64_t command(uint32_t offset, std::vector<std::string> texts) {
    std::vector<qm_cell> cells;
    // The cells are built from pointers into `texts`, which therefore has to stay unchanged until
    // the command returns.
    for (const std::string& text : texts) cells.push_back(addressCell(QM_TAG_TEXT, text.c_str()));
    return findKernelCommand(offset)->onCells(
        Arguments(static_cast<uint32_t>(cells.size()), cells.data()));
  }
  std::string take(uint64_t word) {
    HeapText text(reinterpret_cast<char*>(static_cast<uintptr_t>(word)));
    return text.get();
  }

  platform::testing::TempFolder temp;
  // Initialised from `temp`, so it has to be declared after it.
  const fs::path folder{temp.path()};
};

TEST_F(FileCommandsTest, ExistsSizeAndDelete) {
  write(folder / "a.txt", 3000);
  // 文件.txt in GB18030: the kernel converts every path for the file system.
  write(folder / fs::path(u8"文件.txt"), 1);
  const std::string plain = (folder / "a.txt").string();
  const std::string chinese = folder.string() + "/\xCE\xC4\xBC\xFE.txt";
  const std::string missing = (folder / "none").string();

  EXPECT_EQ(command(QM_CMD_FILE_EXISTS, {plain}), 1u);
  EXPECT_EQ(command(QM_CMD_FILE_EXISTS, {chinese}), 1u);
  EXPECT_EQ(command(QM_CMD_FILE_EXISTS, {missing}), 0u);
  // A folder is no file to this command, although the path exists.
  EXPECT_EQ(command(QM_CMD_FILE_EXISTS, {folder.string()}), 0u);
  EXPECT_EQ(command(QM_CMD_FILE_SIZE, {plain}), 3000u);
  // The result word is unsigned; the cast turns it back into the -1 for a missing file.
  EXPECT_EQ(static_cast<int64_t>(command(QM_CMD_FILE_SIZE, {missing})), -1);

  command(QM_CMD_DELETE_FILE, {chinese});
  EXPECT_FALSE(fs::exists(folder / fs::path(u8"文件.txt")));
}

TEST_F(FileCommandsTest, FileSizeIsSixtyFourBit) {
  const fs::path big = folder / "big";
  // 5,368,709,121 bytes: a size cut to 32 bits would read as 1,073,741,825.
  platform::testing::makeSizedFile(big, (uint64_t{5} << 30) + 1);
  EXPECT_EQ(command(QM_CMD_FILE_SIZE, {big.string()}), (uint64_t{5} << 30) + 1);
}

TEST_F(FileCommandsTest, DirectorySearchYieldsFilesThenEmptyAndCloses) {
  write(folder / "one", 1);
  write(folder / "two", 1);
  write(folder / "sub" / "three", 1);
  const std::string pattern = folder.string() + "/*.*";
  uintptr_t handle = 0;
  std::set<std::string> files;
  const uintptr_t first[4] = {reinterpret_cast<uintptr_t>(pattern.c_str()), 0, 1,
                              reinterpret_cast<uintptr_t>(&handle)};
  // With no pattern the call goes on with the search in `handle`. The same array serves the folder
  // search below: what a search yields is settled by its first call.
  const uintptr_t more[4] = {0, 0, 1, reinterpret_cast<uintptr_t>(&handle)};
  for (std::string name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, first)); !name.empty();
       name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, more)))
    files.insert(name);
  EXPECT_EQ(files, (std::set<std::string>{"one", "two"}));
  EXPECT_NE(handle, 0u);
  // The close takes the handle's value as its one item, where the search takes the address to
  // store it at.
  searchService(QM_SERVICE_DIR_CLOSE, 1, &handle);
  // A closed handle yields nothing.
  EXPECT_EQ(take(*searchService(QM_SERVICE_DIR_SEARCH, 4, more)), "");

  const uintptr_t folders[4] = {reinterpret_cast<uintptr_t>(pattern.c_str()), 0x10, 0,
                                reinterpret_cast<uintptr_t>(&handle)};
  std::set<std::string> subFolders;
  for (std::string name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, folders)); !name.empty();
       name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, more)))
    subFolders.insert(name);
  EXPECT_EQ(subFolders, (std::set<std::string>{".", "..", "sub"}));
  searchService(QM_SERVICE_DIR_CLOSE, 1, &handle);
  // Comparing with a number also proves that the service is known, since an empty optional equals
  // no number.
  EXPECT_EQ(searchService(QM_SERVICE_TAKE_SKIPPED_NAMES, 0, nullptr), uint64_t{0});
}

}  // namespace
}  // namespace qm::kernel
