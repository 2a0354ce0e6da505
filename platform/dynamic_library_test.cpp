#include "platform/dynamic_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"
#include "platform/testing/private_mount.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

UniqueFd openFolder(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int sampleValue(const DynamicLibrary& library) {
  const auto value = reinterpret_cast<int (*)()>(library.find("qm_sample_value"));
  return value != nullptr ? value() : -1;
}

std::string messageOf(const Result<DynamicLibrary>& result) {
  return result.ok() ? "(loaded)" : result.error().message;
}

class DynamicLibraryTest : public ::testing::Test {
 protected:
  void put(const std::string& library, const std::string& relative) const {
    fs::copy_file(library, scratch / relative, fs::copy_options::overwrite_existing);
  }

  platform::testing::TempFolder scratch;
};

// The folder is held by its descriptor: moving it away and putting another
// library under its old path changes nothing.
TEST_F(DynamicLibraryTest, LoadsThroughTheHeldFolderNotItsPath) {
  scratch.folder("modules");
  put(QM_SAMPLE_LIBRARY_1, "modules/sample.so");
  const UniqueFd folder = openFolder(scratch / "modules");
  ASSERT_TRUE(folder.valid());
  fs::rename(scratch / "modules", scratch / "moved");
  scratch.folder("modules");
  put(QM_SAMPLE_LIBRARY_2, "modules/sample.so");

  auto library = DynamicLibrary::loadFromFolder(folder.get(), "sample.so");
  ASSERT_TRUE(library.ok()) << messageOf(library);
  EXPECT_EQ(sampleValue(*library), 1);
}

// The loader hands out a loaded library again for the same load name; a
// library kept loaded keeps its folder's number, so that a later folder never
// gets a name that already stands for another library.
TEST_F(DynamicLibraryTest, ALibraryKeptLoadedNeverStandsInForOneOfAnotherFolder) {
  for (const auto& [folderName, library, value] : {std::tuple{"first", QM_SAMPLE_LIBRARY_1, 1},
                                                   std::tuple{"second", QM_SAMPLE_LIBRARY_2, 2}}) {
    scratch.folder(folderName);
    put(library, std::string(folderName) + "/sample.so");
    const UniqueFd folder = openFolder(scratch / folderName);
    auto loaded = DynamicLibrary::loadFromFolder(folder.get(), "sample.so");
    ASSERT_TRUE(loaded.ok()) << messageOf(loaded);
    EXPECT_EQ(sampleValue(*loaded), value) << folderName;
    loaded->keepLoaded();
  }
}

// A library loaded through its open file is that file, whatever was put
// under its name after it was opened; its load name keeps the file open.
TEST_F(DynamicLibraryTest, LoadsTheOpenFileNotWhatIsUnderItsNameNow) {
  put(QM_SAMPLE_LIBRARY_1, "sample.so");
  UniqueFd file(::open((scratch / "sample.so").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  put(QM_SAMPLE_LIBRARY_2, "other.so");
  fs::rename(scratch / "other.so", scratch / "sample.so");

  auto library = DynamicLibrary::loadOpenFile(std::move(file));
  ASSERT_TRUE(library.ok()) << messageOf(library);
  EXPECT_EQ(sampleValue(*library), 1);

  scratch.file("text.so", 100);
  UniqueFd text(::open((scratch / "text.so").c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(messageOf(DynamicLibrary::loadOpenFile(std::move(text))), "invalid ELF header");
}

TEST_F(DynamicLibraryTest, RefusesAnythingButALibraryInARegularFileWithTheCause) {
  put(QM_SAMPLE_LIBRARY_1, "sample.so");
  scratch.link(scratch / "sample.so", "link.so");
  ASSERT_EQ(::mkfifo((scratch / "fifo.so").c_str(), 0600), 0);
  scratch.folder("folder.so");
  scratch.file("text.so", 100);
  const UniqueFd folder = openFolder(scratch.path());

  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"sample.so", "(loaded)"},           {"link.so", "a symbolic link, not a regular file"},
      {"fifo.so", "not a regular file"},  // and no wait for a writer
      {"folder.so", "not a regular file"}, {"missing.so", "No such file or directory"},
      {"text.so", "invalid ELF header"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(DynamicLibrary::loadFromFolder(folder.get(), c.name)), c.message) << c.name;
  }
}

// Where the folder's file system does not allow running code (a /tmp
// mounted noexec), the user is told so rather than that memory ran out.
TEST_F(DynamicLibraryTest, ANoexecFolderIsNamedAsTheCause) {
  scratch.folder("noexec");
  const std::string folderPath = scratch / "noexec";
  const auto outcome = platform::testing::withPrivateFileSystem(
      folderPath, "size=1m,mode=0700",
      [&] {
        fs::copy_file(QM_SAMPLE_LIBRARY_1, folderPath + "/sample.so");
        const UniqueFd folder = openFolder(folderPath);
        const auto library = DynamicLibrary::loadFromFolder(folder.get(), "sample.so");
        return messageOf(library) +
               (library.ok() || !isOutOfMemory(library.error()) ? "" : " [memory]");
      },
      MS_NOEXEC);
  if (!outcome) GTEST_SKIP() << "mounting a file system needs root and mount namespaces";
  EXPECT_EQ(
      *outcome,
      "failed to map segment from shared object (the folder's file system is mounted noexec)");
}

}  // namespace
}  // namespace qm::platform
