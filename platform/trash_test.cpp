// The freedesktop.org trash on real folders. Every test has a home trash of
// its own: the user's real one is never touched.
#include "platform/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "platform/testing/child_outcome.h"
#include "platform/testing/private_mount.h"
#include "platform/testing/temp_folder.h"
#include "base/unique_fd.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Serves as user id and group id alike. The planted.dat step also gives a folder to it, so that
// the folder belongs to someone other than the user who runs the test.
constexpr uid_t kNobody = 65534;

// Uses lstat, so a symbolic link is identified as itself and not by its target. If the path is
// missing, the test is marked as failed but goes on, and the identity returned is all zeros.
FileIdentity identityAt(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Flattens an error and both outcomes into one string, so that a single comparison covers all of
// them and a mismatch prints the actual cause. The parentheses keep the two outcomes apart from
// error messages.
std::string messageOf(const Result<TrashOutcome>& result) {
  if (!result) return result.error().message;
  return result.value() == TrashOutcome::Moved ? "(moved)" : "(gone)";
}

// Takes the identity separately from the name, so that a test can change the file between listing
// and trashing, or pass a name that does not match the identity.
Result<TrashOutcome> trashListed(const std::string& folder, const std::string& name,
                                 const FileIdentity& listed, const TrashPlaces& places) {
  // Opened as a run holds the folders it deletes in: only to reach the files.
  const UniqueFd fd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(fd.valid()) << folder;
  return moveToTrash(fd.get(), name, listed, places);
}

// As a deletion would: the file as it is listed now.
Result<TrashOutcome> trash(const std::string& folder, const std::string& name,
                           const TrashPlaces& places) {
  return trashListed(folder, name, identityAt(folder + "/" + name), places);
}

// A file that cannot be opened reads as an empty string without failing the test, so callers
// compare with content that is not empty. A symbolic link is followed.
std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

void write(const std::string& path, const std::string& content) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the
  // content is in the file before the caller goes on. A file already there is overwritten.
  std::ofstream(path, std::ios::binary) << content;
}

// A folder that is missing counts as empty, because the error code keeps the iterator from
// throwing. The test of unwritable trashes relies on this where no info folder was ever made. The
// names are sorted since a directory is read in no particular order.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  // The mask keeps the set-id and sticky bits along with the permissions, so a stray one shows up
  // in a comparison. A missing path gives 0, which cannot pass for 0700.
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Takes upper-case digits only: an escape such as %c3 gives -1 here, and the record then counts as
// damaged.
int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// A record read back as a trash viewer reads it.
struct Record {
  std::string header;
  // Kept undecoded so that a failing test can show the escapes exactly as they stand in the
  // record.
  std::string storedPath;  // as written
  std::string path;        // decoded; "(damaged)" when it cannot be
  std::string date;
};

// Reads the header from the first line, then picks out the two keys in whatever order they come;
// if a key is repeated, the last one wins. A value ends at its line's end, so a line break in a
// name survives only if it was escaped.
Record parseRecord(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  std::getline(lines, record.header);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Path=")) record.storedPath = line.substr(5);
    if (line.starts_with("DeletionDate=")) record.date = line.substr(13);
  }
  // Decodes the escapes one byte at a time. For "/a%20b" the '%' at index 2 gives high 2 and low
  // 0, so the byte 2 * 16 + 0 = 32, a space, is added; the index moves to 4, the loop steps to 5,
  // and the result is "/a b".
  for (std::size_t i = 0; i < record.storedPath.size(); ++i) {
    const char character = record.storedPath[i];
    // Spaces, control characters and bytes above 0x7E have to be escaped in a record, so finding
    // one unescaped makes the path damaged even though it could be read.
    if (static_cast<unsigned char>(character) < 0x21 ||
        static_cast<unsigned char>(character) > 0x7E) {
      record.path = "(damaged)";
      break;
    }
    if (character != '%') {
      record.path += character;
      continue;
    }
    // The bound covers both digits: a '%' with fewer than two characters after it gives -1, and
    // the second digit is looked at only when the first was valid.
    const int high = i + 2 < record.storedPath.size() ? hexValue(record.storedPath[i + 1]) : -1;
    const int low = high < 0 ? -1 : hexValue(record.storedPath[i + 2]);
    if (low < 0) {
      record.path = "(damaged)";
      break;
    }
    record.path += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own increment passes the '%'.
    i += 2;
  }
  return record;
}

// A record that is missing comes back with all fields empty, so the comparison in the calling test
// is what fails.
Record recordIn(const std::string& trashFolder, const std::string& trashedName) {
  return parseRecord(contentOf(trashFolder + "/info/" + trashedName + ".trashinfo"));
}

std::optional<std::time_t> localTimeOf(const std::string& date) {
  std::tm local{};
  const char* end = strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
  // The whole text must be used up, and the length must be 19 as in "2024-01-02T03:04:05", because
  // strptime also takes numbers without their leading zeros.
  if (end == nullptr || *end != '\0' || date.size() != 19) return std::nullopt;
  // A negative value lets mktime work out whether summer time applies on that date. Left at 0, a
  // date in summer would come out an hour off where clocks are changed.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch.folder("History"); }

  // Records are compared as text, so links in the path of the temporary folder are resolved first.
  std::string history() const { return fs::canonical(scratch / "History"); }
  // Only the path: SetUp does not make this folder or "data" above it, so the tests can check that
  // trashing makes them, or does not.
  std::string homeTrash() const { return scratch / "data/Trash"; }
  TrashPlaces places() const { return {homeTrash()}; }

  TempFolder scratch;
};

TEST_F(TrashTest, MovesAFileToTheHomeTrashWithARecordOfWhereItWas) {
  write(history() + "/plan.~(3).dat", "version 3");
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(messageOf(trash(history(), "plan.~(3).dat", places())), "(moved)");
  const std::time_t after = std::time(nullptr);

  EXPECT_FALSE(fs::exists(history() + "/plan.~(3).dat"));
  EXPECT_EQ(contentOf(homeTrash() + "/files/plan.~(3).dat"), "version 3");
  const Record record = recordIn(homeTrash(), "plan.~(3).dat");
  EXPECT_EQ(record.header, "[Trash Info]");
  EXPECT_EQ(record.path, history() + "/plan.~(3).dat") << "absolute in the home trash";
  const std::optional<std::time_t> deleted = localTimeOf(record.date);
  ASSERT_TRUE(deleted.has_value()) << record.date;
  // The record holds whole seconds, so a second of slack on either side keeps a clock that is just
  // ticking over from failing the test.
  EXPECT_GE(*deleted, before - 1);
  EXPECT_LE(*deleted, after + 1);

  // The trash was made for it, private to the user, and holds nothing else.
  for (const std::string& folder :
       {scratch / "data", homeTrash(), homeTrash() + "/files", homeTrash() + "/info"}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder;
  }
  EXPECT_EQ(namesIn(homeTrash()), (std::vector<std::string>{"files", "info"}));
  EXPECT_EQ(namesIn(homeTrash() + "/info"), std::vector<std::string>{"plan.~(3).dat.trashinfo"});
}

TEST_F(TrashTest, NamesInAnyEncodingAreRecordedByteForByte) {
  // Each name breaks a different shortcut. The literal "%20" comes back right only if its '%' is
  // itself escaped, the line break would cut the Path line short, and the bytes that are not UTF-8
  // must pass through without conversion.
  const std::string names[] = {
      "with some spaces.dat", "100% done%20.dat", "\xff\xfe not UTF-8 \x80.dat",
      "版本 ~(2).dat",        "line\nbreak.dat",
  };
  for (const std::string& name : names) {
    write(history() + "/" + name, name);
    ASSERT_EQ(messageOf(trash(history(), name, places())), "(moved)") << name;
    EXPECT_EQ(contentOf(homeTrash() + "/files/" + name), name);
    const Record record = recordIn(homeTrash(), name);
    EXPECT_EQ(record.path, history() + "/" + name) << record.storedPath;
  }
}

// Each file keeps a trash name of its own, and each record still says where
// its file was.
TEST_F(TrashTest, FilesOfOneNameGetTrashNamesOfTheirOwn) {
  scratch.folder("History/a");
  scratch.folder("History/b");
  std::vector<std::string> originals = {history() + "/a", history() + "/b"};
  // Fills the list up to 13: one file in "a", one in "b" and eleven in History itself. Each file's
  // content is its index here, which is how a trashed file is later matched to its origin whatever
  // its new name.
  originals.resize(13, history());
  for (std::size_t i = 0; i < originals.size(); ++i) {
    write(originals[i] + "/x.dat", std::to_string(i));
    ASSERT_EQ(messageOf(trash(originals[i], "x.dat", places())), "(moved)") << i;
  }
  const std::vector<std::string> trashed = namesIn(homeTrash() + "/files");
  ASSERT_EQ(trashed.size(), originals.size());
  std::vector<std::string> records;
  for (const std::string& name : trashed) records.push_back(name + ".trashinfo");
  std::sort(records.begin(), records.end());
  EXPECT_EQ(namesIn(homeTrash() + "/info"), records);

  // The expected names by index: 0 keeps "x.dat", 1 to 8 become "x.dat.2" to "x.dat.9", and 9 to
  // 12 get a random suffix of 16 hex digits.
  const std::regex randomName(R"(x\.dat\.[0-9a-f]{16})");
  for (const std::string& name : trashed) {
    const std::size_t index = std::stoul(contentOf(homeTrash() + "/files/" + name));
    EXPECT_EQ(recordIn(homeTrash(), name).path, originals[index] + "/x.dat") << name;
    if (index == 0) {
      EXPECT_EQ(name, "x.dat");
    } else if (index < 9) {
      EXPECT_EQ(name, "x.dat." + std::to_string(index + 1));
    } else {
      EXPECT_TRUE(std::regex_match(name, randomName)) << name;
    }
  }
}

// A name near the longest a file system takes is shortened in the trash (at
// a character's boundary) so that its record's name fits too; the record
// keeps the whole name.
TEST_F(TrashTest, ALongNameIsShortenedInTheTrashOnly) {
  std::string name = "a";
  for (int i = 0; i < 125; ++i) name += "é";
  name += ".d";
  ASSERT_EQ(name.size(), 253u);
  // The name is 1 + 125 * 2 + 2 = 253 bytes. Of a limit of 255, ".trashinfo" takes 10 and a dot
  // with 16 hex digits takes 17, which leaves 228. Byte 228 is the first half of an "é", so the
  // cut falls at 227: the "a" and 113 whole characters.
  const std::string shortened = name.substr(0, 227);
  // The same file is trashed twice: the second round shows that a number is added to the shortened
  // name, not to the full one.
  for (const std::string& expected : {shortened, shortened + ".2"}) {
    write(history() + "/" + name, "x");
    ASSERT_EQ(messageOf(trash(history(), name, places())), "(moved)");
    EXPECT_TRUE(fs::exists(homeTrash() + "/files/" + expected)) << expected.size();
    EXPECT_EQ(recordIn(homeTrash(), expected).path, history() + "/" + name);
  }
}

TEST_F(TrashTest, TrashesOnlyTheFileThatWasListed) {
  const struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;  // after listing
    const char* outcome;
    // Whether anything is at the path afterwards, be it the listed file or its replacement.
    bool stays;
  } cases[] = {
      {"unchanged.dat", [](const std::string&) {}, "(moved)", false},
      {"gone.dat", [](const std::string& path) { fs::remove(path); }, "(gone)", false},
      {"replaced.dat",
       [](const std::string& path) {
         // The new file is made while the listed one still exists, so the two cannot share an
         // inode number; the rename then puts it under the listed name.
         write(path + ".new", "other");
         fs::rename(path + ".new", path);
       },
       "it is no longer the file that was listed", true},
  };
  for (const Case& c : cases) {
    const std::string path = history() + "/" + c.name;
    write(path, "listed");
    const FileIdentity listed = identityAt(path);
    c.change(path);
    EXPECT_EQ(messageOf(trashListed(history(), c.name, listed, places())), c.outcome) << c.name;
    EXPECT_EQ(fs::exists(path), c.stays) << c.name;
  }
  scratch.folder("History/folder");
  EXPECT_EQ(messageOf(trash(history(), "folder", places())), "Is a directory");
  EXPECT_TRUE(fs::is_directory(history() + "/folder"));
  write(scratch / "elsewhere.dat", "elsewhere");
  // The identity passed is the true one of elsewhere.dat, so "../elsewhere.dat" is a match in all
  // but its form: the name itself has to be what is refused.
  for (const std::string name : {"../elsewhere.dat", "", ".", ".."}) {
    EXPECT_EQ(
        messageOf(trashListed(history(), name, identityAt(scratch / "elsewhere.dat"), places())),
        "it is not a plain file name")
        << name;
  }
  EXPECT_TRUE(fs::exists(scratch / "elsewhere.dat"));

  // A symbolic link goes as the link itself.
  scratch.folder("outside");
  write(scratch / "outside/target", "target");
  scratch.link(scratch / "outside/target", "History/link");
  EXPECT_EQ(messageOf(trash(history(), "link", places())), "(moved)");
  EXPECT_TRUE(fs::is_symlink(homeTrash() + "/files/link"));
  EXPECT_EQ(contentOf(scratch / "outside/target"), "target");
  // Only the two moves that succeeded left a record; the file that was gone, the replaced one, the
  // folder and the bad names left none.
  EXPECT_EQ(namesIn(homeTrash() + "/info"),
            (std::vector<std::string>{"link.trashinfo", "unchanged.dat.trashinfo"}));
}

// In the user's own rights (as root: as "nobody", who owns the test's folder).
std::string asUnprivilegedUser(const std::string& folder,
                               const std::function<std::string()>& body) {
  // Root is not held back by permission bits, so the refusals under test would not occur. The
  // whole tree is handed over as well, so that the body fails on the mode of a folder and not on
  // who owns it.
  if (geteuid() == 0) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      lchown(entry.path().c_str(), kNobody, kNobody);
    }
    lchown(folder.c_str(), kNobody, kNobody);
  }
  // The rights are given up in a child process, because they cannot be regained; the test's own
  // process keeps its rights for the checks that follow.
  const auto outcome = platform::testing::outcomeInChild([&] {
    // The group is changed before the user: once the user id is no longer root's, the process may
    // not change its group ids.
    if (geteuid() == 0 &&
        (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)) {
      return std::string("(could not become nobody)");
    }
    return body();
  });
  return outcome.value_or("(no child)");
}

// A trash that cannot be written in leaves the file where it was, with no
// record of a move that did not happen.
TEST(Trash, ATrashThatCannotBeWrittenInLeavesTheFileInPlace) {
  const struct {
    const char* readOnly;  // below the test's folder
    // The other half of the trash, made beforehand so that just one folder is at fault; null where
    // the trash cannot be made at all.
    const char* makeFirst;
    // The cause as reported, where "{trash}" stands for the path of the trash folder, which
    // differs on each run.
    const char* cause;
  } cases[] = {
      {"data/Trash/info", "data/Trash/files",
       "cannot write in the trash folder {trash}/info: Permission denied"},
      {"data/Trash/files", "data/Trash/info",
       "cannot move it into the trash folder {trash}/files: Permission denied"},
      {"data", nullptr, "cannot make the trash folder {trash}: Permission denied"},
  };
  for (const auto& c : cases) {
    TempFolder scratch;
    scratch.folder("History");
    scratch.folder(c.readOnly);
    if (c.makeFirst != nullptr) scratch.folder(c.makeFirst);
    write(scratch / "History/kept.dat", "kept");
    // Read and search without write: the folder can be entered and listed, but nothing can be made
    // in it. This comes after the folders are made, and before the tree changes owner.
    fs::permissions(scratch / c.readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string trashFolder = scratch / "data/Trash";
    const std::string outcome = asUnprivilegedUser(scratch.path(), [&] {
      return messageOf(trash(scratch / "History", "kept.dat", {trashFolder}));
    });
    EXPECT_EQ(outcome, std::regex_replace(c.cause, std::regex("\\{trash\\}"), trashFolder))
        << c.readOnly;
    EXPECT_EQ(contentOf(scratch / "History/kept.dat"), "kept") << c.readOnly;
    // Matters most where "files" is read-only: "info" can be written then, so a record made ahead
    // of the failed move would still be found here.
    EXPECT_TRUE(namesIn(trashFolder + "/info").empty()) << c.readOnly;
  }
}

TEST_F(TrashTest, AHomeTrashThatIsNoFolderIsNamed) {
  scratch.folder("data");
  // Puts a plain file at the very path where the trash folder should be.
  write(homeTrash(), "a file");
  write(history() + "/kept.dat", "kept");
  EXPECT_EQ(messageOf(trash(history(), "kept.dat", places())),
            "cannot make the trash folder " + homeTrash() + ": Not a directory");
  EXPECT_TRUE(fs::exists(history() + "/kept.dat"));
}

// Where a file lies on another file system than the home trash, it goes to
// the trash at that file system's top; the test mounts one of its own.
TEST_F(TrashTest, AFileOnAnotherFileSystemGoesToTheTrashAtItsTop) {
  scratch.folder("stick");
  const std::string top = fs::canonical(scratch / "stick");
  const std::string uid = std::to_string(geteuid());
  // The steps run in order on one file system, and each builds on the folders the one before it
  // left. What they report is gathered into a single text and compared as a whole afterwards.
  const auto outcome = platform::testing::withPrivateFileSystem(top, "size=1m,mode=0755", [&] {
    std::ostringstream report;
    // Each step trashes its own file and says where it went and what its
    // record says.
    const auto step = [&](const std::string& name, const std::function<void()>& prepare) {
      fs::create_directories(top + "/History");
      write(top + "/History/" + name, name);
      // Runs once the file is written and just before it is trashed, so it sets up the trash
      // folders that this step finds.
      prepare();
      report << name << ": " << messageOf(trash(top + "/History", name, places()));
      // Looks in both places a trash can have at the top, the user's own and the one inside a
      // shared folder. Every step uses a new file name, so files from earlier steps are not
      // mistaken for this one.
      for (const std::string& trashFolder : {top + "/.Trash-" + uid, top + "/.Trash/" + uid}) {
        if (fs::exists(trashFolder + "/files/" + name)) {
          report << " in " << trashFolder.substr(top.size() + 1) << " as "
                 << recordIn(trashFolder, name).path << " mode " << std::oct << modeOf(trashFolder)
                 << std::dec;
        }
      }
      report << "\n";
    };
    step("own.dat", [] {});
    step("unsticky.dat", [&] {
      fs::create_directory(top + "/.Trash");
      // Set explicitly, since the umask would narrow the mode given at creation. The sticky bit is
      // absent, and the file is expected in the user's own trash instead.
      chmod((top + "/.Trash").c_str(), 0777);
    });
    // The target has the sticky bit and would do as a shared trash; that .Trash is a link to it is
    // the one thing that rules it out.
    step("linked.dat", [&] {
      fs::remove(top + "/.Trash");
      fs::create_directory(top + "/shared");
      chmod((top + "/shared").c_str(), 01777);
      fs::create_directory_symlink(top + "/shared", top + "/.Trash");
    });
    step("shared.dat", [&] {
      // Removes the link, not its target. The real folder then takes the name with its mode 01777
      // intact, and this time the shared trash is used.
      fs::remove(top + "/.Trash");
      fs::rename(top + "/shared", top + "/.Trash");
    });
    step("planted.dat", [&] {
      // The user's folder still holds shared.dat and its record, so it is moved aside rather than
      // removed. One owned by nobody takes its place, and the file is expected in .Trash-<uid>
      // again.
      fs::rename(top + "/.Trash/" + uid, top + "/.Trash/moved");
      fs::create_directory(top + "/.Trash/" + uid);
      lchown((top + "/.Trash/" + uid).c_str(), kNobody, kNobody);
    });
    report << "home trash: " << (fs::exists(homeTrash()) ? "made" : "not made") << "\n";
    return report.str();
  });
  if (!outcome) GTEST_SKIP() << "mounting a file system needs root and mount namespaces";
  const std::string own = ".Trash-" + uid;
  // The paths in these records are relative to the top of the file system, as in
  // "History/own.dat", unlike the absolute ones in the home trash.
  EXPECT_EQ(*outcome, "own.dat: (moved) in " + own + " as History/own.dat mode 700\n" +
                          "unsticky.dat: (moved) in " + own +
                          " as History/unsticky.dat mode 700\n" + "linked.dat: (moved) in " + own +
                          " as History/linked.dat mode 700\n" + "shared.dat: (moved) in .Trash/" +
                          uid + " as History/shared.dat mode 700\n" + "planted.dat: (moved) in " +
                          own + " as History/planted.dat mode 700\n" + "home trash: not made\n");
}

// A file whose own file system has no trash that can take it stays: it is
// not copied into the home trash, nor deleted.
TEST_F(TrashTest, AFileThatNoTrashOnItsFileSystemTakesStays) {
  scratch.folder("stick");
  const std::string top = fs::canonical(scratch / "stick");
  const auto outcome = platform::testing::withPrivateFileSystem(top, "size=1m,mode=0755", [&] {
    fs::create_directories(top + "/History");
    write(top + "/History/kept.dat", "kept");
    // Read-only stops root too, which permission bits would not. The file is written first, as
    // nothing can be made after this.
    if (mount(nullptr, top.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("(could not remount)");
    }
    const std::string message = messageOf(trash(top + "/History", "kept.dat", places()));
    // Three facts in one text: the error names the trash that could not be made, the file still
    // has its content, and the home trash, which could have been written, was not used.
    return message + "\n" + contentOf(top + "/History/kept.dat") + "\n" +
           (fs::exists(homeTrash()) ? "home trash made" : "home trash not made");
  });
  if (!outcome) GTEST_SKIP() << "mounting a file system needs root and mount namespaces";
  EXPECT_EQ(*outcome, "cannot make the trash folder " + top + "/.Trash-" +
                          std::to_string(geteuid()) +
                          ": Read-only file system\nkept\nhome trash not made");
}

// The same file system mounted a second time is another mount, which a
// rename cannot leave: a file there goes to the trash at that mount's top.
TEST_F(TrashTest, ASecondMountOfTheHomeTrashsFileSystemHasATrashOfItsOwn) {
  scratch.folder("bound");
  scratch.folder("stick");
  write(history() + "/bound.dat", "bound");
  const std::string bound = fs::canonical(scratch / "bound");
  // The file system mounted at "stick" only gives the test mounts of its own.
  const auto outcome = platform::testing::withPrivateFileSystem(scratch / "stick", "size=64k", [&] {
    // Both paths now show the same folder with the same device number, so comparing devices cannot
    // tell the mounts apart; yet a rename from one to the other fails.
    if (mount(history().c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string("(could not bind)");
    }
    const std::string message = messageOf(trash(bound, "bound.dat", places()));
    // The record says "bound.dat" and not "History/bound.dat", because the path counts from the
    // top of the mount the file was reached through.
    return message + " " +
           recordIn(bound + "/.Trash-" + std::to_string(geteuid()), "bound.dat").path;
  });
  if (!outcome) GTEST_SKIP() << "mounting a file system needs root and mount namespaces";
  EXPECT_EQ(*outcome, "(moved) bound.dat");
}

TEST(TrashPlaces, TheHomeTrashFollowsTheEnvironment) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied, because the pointers from getenv may no longer hold once the variables are changed
  // below. An empty optional remembers that a variable was unset, so that it is unset again at the
  // end.
  const std::optional<std::string> data =
      savedData ? std::optional<std::string>(savedData) : std::nullopt;
  const std::optional<std::string> home =
      savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // Only an absolute XDG_DATA_HOME is used; unset, empty and relative ones fall back to HOME. The
  // last case checks that a HOME of "/" does not give a doubled slash.
  const struct {
    const char* dataHome;
    const char* home;
    const char* homeTrash;
  } cases[] = {
      {"/data/ann", "/home/ann", "/data/ann/Trash"},
      {nullptr, "/home/ann", "/home/ann/.local/share/Trash"},
      {"", "/home/ann", "/home/ann/.local/share/Trash"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/Trash"},
      {nullptr, "/", "/.local/share/Trash"},
  };
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.dataHome);
    set("HOME", c.home);
    // A mismatch here does not end the test, so the variables are still put back after the loop.
    EXPECT_EQ(TrashPlaces::fromProcess().homeTrash, c.homeTrash)
        << (c.dataHome ? c.dataHome : "(unset)");
  }
  set("XDG_DATA_HOME", data ? data->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace qm::platform
