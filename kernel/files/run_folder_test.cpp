// The held run folder, driven through the same kernel services the program's
// scan and deletion call. Swaps happen in hooks at the exact step they attack,
// not at a time.
#include "kernel/files/run_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/core/heap.h"
#include "kernel/core/text_file_commands.h"
#include "platform/testing/child_outcome.h"
#include "platform/testing/private_mount.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel {
namespace {

namespace fs = std::filesystem;

// One file as the scan reports it; folder and name joined give the path that fileSizeCommand and
// the other commands take. Comparing vectors of these also compares order, so the tests fix the
// order of the scan and not just its content.
struct Listed {
  std::string folder;  // with its trailing "/"
  std::string name;
  bool operator==(const Listed&) const = default;
};

// Gives each test a fresh temporary directory and the calls the program makes: file() builds a
// tree, hold() reads it, scan() lists it, command() and remove() act on it. The held run is state
// shared by the whole process, reached through holdRun() and heldRun(), so a second hold()
// replaces the run of the first.
class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qm-run-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work = pattern;
  }
  void TearDown() override {
    // The hooks of a held run capture the test object and locals of its body, so the run is let go
    // before either can be used again, and the next test starts with none held.
    holdRun(nullptr);
    std::error_code ignored;
    // A test may leave a folder without permissions, as the one with History/locked does. Its
    // rights are given back before the iterator steps into it; otherwise neither this walk nor
    // remove_all could list what it holds.
    for (const auto& entry : fs::recursive_directory_iterator(work, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(work, ignored);
  }

  // Makes missing parent folders too. Calling it for an existing path empties and refills that
  // same file; a test that needs a different file under the name has to rename one there or move
  // the old one away first. Tests pass differing sizes so that a size tells which file was met.
  fs::path file(const std::string& relative, std::size_t bytes = 0) {
    const fs::path path = work / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
    return path;
  }

  // Holds `relative` as the program's hold service does, with the test's hooks.
  void hold(const std::string& relative, RunFolder::Options options = {}) {
    // holdRunFolder returns why it failed, so an empty text means held. A failed ASSERT here
    // leaves hold() alone: the calling test is marked as failed but runs on.
    ASSERT_EQ(holdRunFolder((work / relative).string(), std::move(options)), "");
    ASSERT_NE(heldRun(), nullptr);
  }

  // Turns a word returned by a service back into the text it points to. The returned std::string
  // is copied while `text` still owns the memory, so callers keep nothing of the kernel's heap.
  static std::string take(uint64_t word) {
    HeapText text(reinterpret_cast<char*>(static_cast<uintptr_t>(word)));
    return text.get();
  }
  // Runs one search to its end as the program does: the first call carries the pattern, the later
  // ones carry 0 in its place and go on by the handle the first call stored. The callers pass mask
  // 0 with flag 1 for files and mask 0x10 with flag 0 for sub-folders.
  static std::vector<std::string> search(const std::string& pattern, uintptr_t mask,
                                         uintptr_t flag) {
    uintptr_t handle = 0;
    const uintptr_t first[4] = {reinterpret_cast<uintptr_t>(pattern.c_str()), mask, flag,
                                reinterpret_cast<uintptr_t>(&handle)};
    const uintptr_t more[4] = {0, mask, flag, reinterpret_cast<uintptr_t>(&handle)};
    std::vector<std::string> names;
    // An empty name ends the loop. When nothing matches, the first call already returns one, the
    // body is skipped and the result is an empty list.
    for (std::string name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, first)); !name.empty();
         name = take(*searchService(QM_SERVICE_DIR_SEARCH, 4, more))) {
      names.push_back(name);
    }
    // Here &handle is the list of arguments itself, one item long, so the service gets the
    // handle's value; the searches above pass the handle's address as an item, because they may
    // have to store it.
    searchService(QM_SERVICE_DIR_CLOSE, 1, &handle);
    return names;
  }
  // The program's folder scan: files first, then every sub-folder not
  // beginning with ".".
  static void scan(const std::string& folder, std::vector<Listed>& listed) {
    // With the "/" settled here, a folder given with or without one yields the same
    // Listed::folder. For the sub-folder "S" the recursion passes ".../History/S" and lists its
    // files under ".../History/S/".
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& name : search(prefix + "*.*", 0, 1)) listed.push_back({prefix, name});
    // search() has collected its names and closed its handle before the loop starts, so no search
    // is open while the recursion goes down, however deep the tree is.
    for (const std::string& name : search(prefix + "*.*", 0x10, 0)) {
      // front() needs a name that is not empty, which search() ensures by stopping at the first
      // empty one.
      if (name.front() != '.') scan(prefix + name, listed);
    }
  }
  std::vector<Listed> scan(const std::string& relative) {
    std::vector<Listed> listed;
    scan((work / relative).string(), listed);
    return listed;
  }
  static std::vector<std::string> names(const std::vector<Listed>& listed) {
    std::vector<std::string> result;
    for (const Listed& item : listed) result.push_back(item.name);
    return result;
  }

  // Calls a text command as the runtime would, with one text cell per argument. The cells hold
  // addresses into `texts`, so the strings must live until `run` returns. The result is a raw
  // word: a size of -1 arrives as the largest uint64_t, which is why callers cast to int64_t
  // before comparing.
  static uint64_t command(uint64_t (*run)(const Arguments&),
                          const std::vector<std::string>& texts) {
    std::vector<qm_cell> cells;
    for (const std::string& text : texts) cells.push_back(addressCell(QM_TAG_TEXT, text.c_str()));
    return run(Arguments(static_cast<uint32_t>(cells.size()), cells.data()));
  }
  // The deletion's call: the file's path, and those of the files that must
  // stay unchanged, all below the dropped folder `root`.
  int32_t remove(const std::string& root, const std::string& below,
                 const std::vector<std::string>& unchanged = {},
                 uintptr_t way = QM_DELETE_WAY_FOR_GOOD) {
    const std::string path = (work / root).string() + "/" + below;
    std::vector<std::string> others;
    for (const std::string& other : unchanged)
      others.push_back((work / root).string() + "/" + other);
    // The addresses are taken only once `others` is complete. If it still grew, its strings could
    // move, and the address of a short one, kept inside the string object, would point to nothing.
    std::vector<uintptr_t> addresses;
    for (const std::string& other : others)
      addresses.push_back(reinterpret_cast<uintptr_t>(other.c_str()));
    // Filled by the service when it has a reason to give. It starts as null so that a call that
    // gives none leaves lastCause empty instead of keeping the reason of the call before.
    char* cause = nullptr;
    const uintptr_t items[5] = {reinterpret_cast<uintptr_t>(path.c_str()), addresses.size(),
                                reinterpret_cast<uintptr_t>(addresses.data()),
                                reinterpret_cast<uintptr_t>(&cause), way};
    const auto outcome = static_cast<int32_t>(*searchService(QM_SERVICE_DELETE_LISTED, 5, items));
    lastCause = cause != nullptr ? take(reinterpret_cast<uintptr_t>(cause)) : "";
    return outcome;
  }
  // The reason given by the latest remove(), empty if it gave none; each call overwrites it, so
  // check it before the next one.
  std::string lastCause;
  // The by-value parameter serves as the one-item argument list, hence its address.
  static uint64_t leftOut(uintptr_t what) { return *searchService(QM_SERVICE_LEFT_OUT, 1, &what); }

  fs::path work;
};

// ---- The scan ----------------------------------------------------------

TEST_F(RunFolderTest, ScanListsTheTreeOnceWithSizesFromThatReading) {
  // b is made before a, so the expected a, b order has to come from the listing and not from the
  // order of creation.
  file("History/b.~(2).dat", 2048);
  file("History/a.~(1).dat", 10);
  file("History/S/g", 1);
  file("History/S/T/h", 1);
  // In neither the expected list nor any count: the scan does not go into folders whose name
  // begins with ".".
  file("History/.cache/hidden");
  // The same tree is read with no readers and with four; listing, order and sizes must not depend
  // on that number.
  for (const unsigned readers : {0u, 4u}) {
    SCOPED_TRACE(readers);
    RunFolder::Options options;
    options.readers = readers;
    hold("History", options);
    const std::string top = (work / "History").string() + "/";
    EXPECT_EQ(
        scan("History"),
        (std::vector<Listed>{
            {top, "a.~(1).dat"}, {top, "b.~(2).dat"}, {top + "S/", "g"}, {top + "S/T/", "h"}}));
    // Measured when the folder was read: a change since does not show.
    fs::resize_file(work / "History/b.~(2).dat", 5);
    EXPECT_EQ(command(fileSizeCommand, {top + "b.~(2).dat"}), 2048u);
    EXPECT_EQ(command(fileExistsCommand, {top + "S/g"}), 1u);
    EXPECT_EQ(static_cast<int64_t>(command(fileSizeCommand, {top + "none"})), -1);
    EXPECT_EQ(command(fileExistsCommand, {top + "none"}), 0u);
    // A file that came after the reading is not one of this run's.
    file("History/S/late.dat");
    EXPECT_EQ(command(fileExistsCommand, {top + "S/late.dat"}), 0u);
    // Both changes are undone for the second pass. Otherwise late.dat would be listed by the next
    // reading and b.~(2).dat would measure 5 instead of 2048.
    fs::remove(work / "History/S/late.dat");
    fs::resize_file(work / "History/b.~(2).dat", 2048);
  }
}

TEST_F(RunFolderTest, SizesAreFoundWhereFolderOrderAndByteOrderDiffer) {
  // Folded, "ab" and "Ac" come before "a_"; by bytes, "Ac" first and "ab" last.
  file("History/ab", 3000);
  file("History/a_", 1);
  file("History/Ac", 5000);
  hold("History");
  const std::string top = (work / "History").string() + "/";
  // The expected order fits folding to capitals: AB, AC, A_ ascend because "_" (0x5F) comes after
  // the capitals. Folding to small letters would put a_ first, as "b" is 0x62. By bytes it is Ac,
  // a_, ab.
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"ab", "Ac", "a_"}));
  // Asked in the reverse of the listed order, so a lookup that just moves forward from the last
  // hit would miss.
  for (const auto& [name, size] : {std::pair{"a_", 1u}, {"Ac", 5000u}, {"ab", 3000u}}) {
    EXPECT_EQ(command(fileSizeCommand, {top + name}), size) << name;
  }
}

// Asked from the last file to the first, beyond the few the lookup tries
// after the last one found: in a folder whose order is byte order and in one
// where letter case folds another order.
TEST_F(RunFolderTest, SizesAreFoundAskedInAnyOrder) {
  for (const std::string prefix : {"n", "N_n"}) {
    SCOPED_TRACE(prefix);
    // The files of the pass before would otherwise be listed too and break the count below.
    fs::remove_all(work / "History");
    std::vector<std::string> written;
    for (int i = 0; i < 20; ++i) {
      // "N_n" gives N_n00, n01, N_n02, ...: by bytes the capitals first.
      const std::string name =
          (i % 2 == 0 ? prefix : std::string("n")) + (i < 10 ? "0" : "") + std::to_string(i);
      // Each size is 100 plus the file's number, so an answer taken from a neighbouring entry
      // shows up as a wrong size, not just as a miss.
      file("History/" + name, static_cast<std::size_t>(100 + i));
      written.push_back(name);
    }
    hold("History");
    const std::string top = (work / "History").string() + "/";
    ASSERT_EQ(scan("History").size(), written.size());
    for (int i = 19; i >= 0; --i) {
      EXPECT_EQ(command(fileSizeCommand, {top + written[static_cast<std::size_t>(i)]}),
                static_cast<uint64_t>(100 + i))
          << written[static_cast<std::size_t>(i)];
    }
    // Misses must end as misses. In the pass with prefix "n", n99 lies past the last name and a
    // before the first, so the lookup runs off either end of the listing.
    EXPECT_EQ(static_cast<int64_t>(command(fileSizeCommand, {top + "n99"})), -1);
    EXPECT_EQ(static_cast<int64_t>(command(fileSizeCommand, {top + "a"})), -1);
  }
}

// Folders are found a step at a time from where the last one found parts
// from the one asked for: names that begin alike, a folder and its own
// sub-folder of the same name, and paths that name no folder, asked for in
// an order that jumps up, down and across the tree.
TEST_F(RunFolderTest, EachFolderIsFoundAsItselfWhateverWasAskedBefore) {
  // The file f in each folder is 10 plus the folder's index long, so the size says which folder
  // was really found: a/a/a has index 7 and gives 17.
  const std::vector<std::string> folders = {"",     "a",   "ab",    "a/b", "a/bc",
                                            "ab/c", "a/a", "a/a/a", "b",   "b/a/b"};
  for (std::size_t i = 0; i < folders.size(); ++i) {
    file("History/" + folders[i] + (folders[i].empty() ? "" : "/") + "f", 10 + i);
  }
  hold("History");
  const std::string top = (work / "History").string() + "/";
  ASSERT_EQ(scan("History").size(), folders.size());
  // The top folder has the empty name and gets no "/" of its own; with one the path would hold
  // "//" and name no listed file.
  const auto sizeIn = [&](const std::string& folder) {
    return static_cast<int64_t>(
        command(fileSizeCommand, {top + folder + (folder.empty() ? "" : "/") + "f"}));
  };
  const std::vector<std::size_t> order = {7, 0, 4, 2, 3, 5, 1, 6, 9, 8, 7, 4, 3, 0, 5, 9, 2, 6};
  for (const std::size_t i : order)
    EXPECT_EQ(sizeIn(folders[i]), static_cast<int64_t>(10 + i)) << folders[i];
  // Near misses of several kinds: one step too deep (a/b/c, a/a/a/a), a longer name with a known
  // beginning (abc), a doubled slash (a//b). b/a does exist, but only as the way to b/a/b, and has
  // no file f.
  for (const std::string none : {"a/b/c", "ab/c/d", "a/c", "c", "b/a", "a/a/a/a", "abc", "a//b"}) {
    EXPECT_EQ(sizeIn(none), -1) << none;
    // A miss may stop partway down the tree. Asking for the deepest folder after each one shows
    // that the place where it stopped does not spoil the next lookup.
    EXPECT_EQ(sizeIn("a/a/a"), 17) << "after " << none;
  }
}

// The size of the file a search has just returned comes from that search's
// entry, but only while its run is still the one held, and only for a path
// that names the listed file.
TEST_F(RunFolderTest, ASizeAskedRightAfterTheSearchIsThatOfTheHeldRun) {
  file("History/a.dat", 2048);
  file("History/S/b.dat", 10);
  hold("History");
  const std::string top = (work / "History").string() + "/";
  ASSERT_EQ(search(top + "*.*", 0, 1), (std::vector<std::string>{"a.dat"}));
  EXPECT_EQ(command(fileSizeCommand, {top + "a.dat"}), 2048u);
  // Doubled slashes: a path that is no listed file's, as without the search.
  ASSERT_EQ(search(top + "S//*.*", 0, 1), (std::vector<std::string>{"b.dat"}));
  EXPECT_EQ(static_cast<int64_t>(command(fileSizeCommand, {top + "S//b.dat"})), -1);
  // Searches again so that a.dat is the name returned last, by the run about to be replaced. That
  // run measured 2048; if its entry still answered after the second hold, the size below would be
  // 2048 and not 5.
  ASSERT_EQ(search(top + "*.*", 0, 1), (std::vector<std::string>{"a.dat"}));
  fs::resize_file(work / "History/a.dat", 5);
  hold("History");
  EXPECT_EQ(command(fileSizeCommand, {top + "a.dat"}), 5u) << "measured by the run held now";
  holdRun(nullptr);
  EXPECT_EQ(command(fileSizeCommand, {top + "a.dat"}), 5u) << "the file system's, with no run";
}

// Sizes asked folder after folder, as the classification asks them, each
// come from the listing of the folder the path names, of the run held now.
TEST_F(RunFolderTest, SizesAskedFolderAfterFolderAreThoseOfEachFoldersListing) {
  file("History/a.dat", 10);
  file("History/b.dat", 11);
  file("History/S/a.dat", 20);
  file("History/S/T/a.dat", 30);
  hold("History");
  const std::string top = (work / "History").string() + "/";
  ASSERT_EQ(scan("History").size(), 4u);
  file("History/S/late.dat");
  // The order moves down the tree, back up and across, with misses between hits. "S/" has an empty
  // file name, "S//a.dat" a doubled slash, and late.dat came after the reading, so all three give
  // -1 although S itself is listed.
  const std::pair<std::string, int64_t> asked[] = {
      {"a.dat", 10},      {"b.dat", 11},    {"S/a.dat", 20},  {"S/T/a.dat", 30},
      {"S/late.dat", -1}, {"S/a.dat", 20},  {"S/", -1},       {"S//a.dat", -1},
      {"a.dat", 10},      {"S/T/none", -1}, {"S/T/a.dat", 30}};
  for (const auto& [below, size] : asked) {
    EXPECT_EQ(static_cast<int64_t>(command(fileSizeCommand, {top + below})), size) << below;
  }
  fs::resize_file(work / "History/S/a.dat", 5);
  hold("History");
  // Five now, because late.dat was there before this second reading.
  ASSERT_EQ(scan("History").size(), 5u);
  EXPECT_EQ(command(fileSizeCommand, {top + "S/a.dat"}), 5u) << "measured by the run held now";
}

TEST_F(RunFolderTest, ASubFolderSwappedForALinkDuringTheScanIsNotFollowed) {
  file("History/a.~(1).dat");
  file("History/sub/only.~(1).dat");
  file("Outside/secret.~(1).dat");
  RunFolder::Options options;
  // The hook gets the folder's path below the held one, so "sub" picks out this folder and the
  // opening of others goes on unchanged. At this point sub is already known from its parent's
  // listing but not yet opened.
  options.beforeOpening = [this](std::string_view folder) {
    if (folder != "sub") return;
    fs::rename(work / "History/sub", work / "History/sub_real");
    fs::create_directory_symlink(work / "Outside", work / "History/sub");
  };
  hold("History", options);
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"a.~(1).dat"}));
  EXPECT_EQ(leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS), 1u);
  // And back: the real sub-folder's file was never listed, so it is never deleted.
  fs::remove(work / "History/sub");
  fs::rename(work / "History/sub_real", work / "History/sub");
  // The path leads to the real file again, yet the answer comes from the run's listing, in which
  // sub was left out.
  EXPECT_EQ(remove("History", "sub/only.~(1).dat"), QM_DELETE_NOT_LISTED);
  EXPECT_TRUE(fs::exists(work / "History/sub/only.~(1).dat"));
  EXPECT_TRUE(fs::exists(work / "Outside/secret.~(1).dat"));
}

TEST_F(RunFolderTest, ASubFolderReplacedDuringTheScanIsLeftOutAndCounted) {
  file("History/sub/a.~(1).dat");
  RunFolder::Options options;
  // The new sub is a real folder holding a file of the same name, so names alone cannot tell it
  // from the one seen before. Neither folder's file may be listed.
  options.beforeOpening = [this](std::string_view folder) {
    if (folder != "sub") return;
    fs::rename(work / "History/sub", work / "History/sub_old");
    file("History/sub/a.~(1).dat");
  };
  hold("History", options);
  EXPECT_TRUE(scan("History").empty());
  EXPECT_EQ(leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS), 1u);
}

TEST_F(RunFolderTest, APathTooLongForTheSystemIsScannedAndDeleted) {
  std::string deep = "History";
  while (deep.size() < 2 * PATH_MAX) deep += "/" + std::string(200, 'd');
  // Made step by step: the whole path is too long for one call.
  fs::create_directories(work / "History");
  fs::path current = fs::current_path();
  fs::current_path(work / "History");
  // Each round takes the 200 letters after one slash as a folder name and steps into it. With a
  // PATH_MAX of 4096, 41 such folders are made: 7 + 41 * 201 = 8248 characters, the first length
  // not below 8192.
  for (std::size_t at = deep.find('/'); at != std::string::npos; at = deep.find('/', at + 1)) {
    const std::string name = deep.substr(at + 1, 200);
    ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(name.c_str()), 0);
  }
  std::ofstream("v.~(1).dat") << "x";
  std::ofstream("v.~(2).dat") << "x";
  fs::current_path(current);

  hold("History");
  const auto listed = scan("History");
  ASSERT_EQ(names(listed), (std::vector<std::string>{"v.~(1).dat", "v.~(2).dat"}));
  // Makes sure the test tests something: the path handed to the commands below really is longer
  // than one system call takes.
  EXPECT_GT(listed[0].folder.size(), std::size_t{PATH_MAX});
  EXPECT_EQ(command(fileSizeCommand, {listed[0].folder + "v.~(1).dat"}), 1u);
  EXPECT_EQ(leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS), 0u);
  // Cuts off the held folder's path and the "/" after it. The "/" at the end stays, so a file name
  // can be appended directly.
  const std::string below = listed[0].folder.substr((work / "History").string().size() + 1);
  EXPECT_EQ(remove("History", below + "v.~(1).dat"), QM_DELETE_DONE);
  // Held anew so that the names come from a fresh reading of the disk and not from the listing
  // made before the deletion.
  hold("History");
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"v.~(2).dat"}));
}

// ---- What the scan leaves out -------------------------------------------

TEST_F(RunFolderTest, CountsWhatItLeavesOutAndWhy) {
  file("History/ok.dat");
  file("History/\xff.dat");         // a name without a code-page form
  file("History/bad\xfe/one.dat");  // a folder of such a name, with what it holds
  file("History/bad\xfe/two.dat");
  file("History/bad\xfe/deeper/three.dat");
  file("History/.\xff/not-entered.dat");  // not entered anyway: not counted
  file("History/gone/x.dat");             // replaced by a file before it is read
  RunFolder::Options options;
  options.readers = 2;
  // Puts a plain file in the place of the listed folder just before it is opened, so the opening
  // finds something that is no folder.
  options.beforeOpening = [this](std::string_view folder) {
    if (folder != "gone") return;
    fs::remove_all(work / "History/gone");
    file("History/gone");
  };
  hold("History", options);
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"ok.dat"}));
  // Four files: \xff.dat itself, one.dat and two.dat in the bad folder, and three.dat in deeper,
  // whose own name is fine but whose path is not. The two folders are the bad one and deeper.
  EXPECT_EQ(leftOut(QM_LEFT_OUT_NAMELESS_FILES), 4u);
  EXPECT_EQ(leftOut(QM_LEFT_OUT_NAMELESS_FOLDERS), 2u);
  EXPECT_EQ(leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS), 1u);
}

TEST_F(RunFolderTest, AFolderThatCannotBeReadIsCounted) {
  file("History/ok.dat");
  file("History/locked/x.dat");
  fs::permissions(work / "History/locked", fs::perms::none);
  // For a user who can read the folder anyway, x.dat would be listed and nothing counted, so the
  // test could not hold.
  if (::access((work / "History/locked").c_str(), R_OK) == 0) {
    GTEST_SKIP() << "this user reads folders whatever their permissions (root)";
  }
  hold("History");
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"ok.dat"}));
  EXPECT_EQ(leftOut(QM_LEFT_OUT_UNREADABLE_FOLDERS), 1u);
}

// ---- The deletion --------------------------------------------------------

TEST_F(RunFolderTest, AnAncestorSwappedForALinkCannotRedirectTheDeletion) {
  // Two trees with the same names; the held one is A/History.
  for (const char* tree : {"A", "B"}) {
    for (const char* name : {"p.~(1).dat", "p.~(2).dat", "q.~(1).dat"}) {
      file(std::string(tree) + "/History/" + name);
    }
  }
  // One way of timing the swap. `outcomes` and `leftInHeldTree` have an entry for each file in
  // `doomed` below, in the same order.
  struct Case {
    const char* name;
    int swapBefore;  // the removal (counted from 1) before which A is swapped for a link to B
    std::vector<int32_t> outcomes;
    std::vector<bool> leftInHeldTree;
  };
  const Case cases[] = {
      // The dropped path no longer leads to the held folder: nothing is deleted.
      {"before the first deletion",
       1,
       {QM_DELETE_FOLDER_MOVED, QM_DELETE_FOLDER_MOVED},
       {true, true}},
      // Once deleting, it goes on in the held folder whatever the path now leads to.
      {"between deletions", 2, {QM_DELETE_DONE, QM_DELETE_DONE}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int removals = 0;
    RunFolder::Options options;
    // Counts removals and swaps at the chosen one. The counter and the case are captured by
    // reference, so no removal may go through this run once the round is over.
    options.beforeRemoving = [&](std::string_view) {
      if (++removals != c.swapBefore) return;
      fs::rename(work / "A", work / "A_moved");
      fs::create_directory_symlink(work / "B", work / "A");
    };
    hold("A/History", options);
    ASSERT_EQ(scan("A/History").size(), 3u);
    // p.~(2).dat stays in both trees as a file nobody asks to delete.
    const std::vector<std::string> doomed = {"p.~(1).dat", "q.~(1).dat"};
    for (std::size_t i = 0; i < doomed.size(); ++i) {
      EXPECT_EQ(remove("A/History", doomed[i]), c.outcomes[i]) << doomed[i];
      EXPECT_EQ(fs::exists(work / "A_moved/History" / doomed[i]), c.leftInHeldTree[i]);
      EXPECT_TRUE(fs::exists(work / "B/History" / doomed[i])) << "the other tree is untouched";
    }
    // The tree back as it was for the next case.
    fs::remove(work / "A");
    // The line above removed the link A and not the tree B it leads to, which frees the name for
    // the held tree to come back.
    fs::rename(work / "A_moved", work / "A");
    for (const std::string& name : doomed) file("A/History/" + name);
  }
}

TEST_F(RunFolderTest, AReplacedFileOrSubFolderIsNotDeleted) {
  file("History/a.~(1).dat");
  file("History/sub/b.~(1).dat");
  file("History/kept.~(1).dat");
  hold("History");
  ASSERT_EQ(scan("History").size(), 3u);
  // a.~(1).dat is another file now; sub is another folder with the same names.
  file("History/a.new");
  // Renaming puts a different file under the listed name. Writing to the old one would have
  // changed its content but kept it the same file.
  fs::rename(work / "History/a.new", work / "History/a.~(1).dat");
  fs::rename(work / "History/sub", work / "History/sub_old");
  file("History/sub/b.~(1).dat");
  EXPECT_EQ(remove("History", "a.~(1).dat"), QM_DELETE_CHANGED);
  EXPECT_EQ(remove("History", "sub/b.~(1).dat"), QM_DELETE_CHANGED);
  EXPECT_EQ(remove("History", "never-listed.dat"), QM_DELETE_NOT_LISTED);
  // On disk this path leads to kept.~(1).dat, which is listed, but the run knows it by its plain
  // path only and does not resolve "..".
  EXPECT_EQ(remove("History", "sub/../kept.~(1).dat"), QM_DELETE_NOT_LISTED);
  EXPECT_TRUE(fs::exists(work / "History/a.~(1).dat"));
  EXPECT_TRUE(fs::exists(work / "History/sub/b.~(1).dat"));
  EXPECT_TRUE(fs::exists(work / "History/sub_old/b.~(1).dat"));
  EXPECT_EQ(remove("History", "kept.~(1).dat"), QM_DELETE_DONE);
  // Gone and not listed are different answers: the run still knows the file it listed and has
  // deleted, unlike never-listed.dat above.
  EXPECT_EQ(remove("History", "kept.~(1).dat"), QM_DELETE_GONE);
}

TEST_F(RunFolderTest, ADroppedFolderThatIsALinkIsScannedAndCleanedWhereItLeads) {
  file("Real/History/a.~(1).dat");
  file("Real/History/sub/b.~(1).dat");
  // The dropped folder itself may be a link and is followed when held, unlike a link that takes
  // the place of a sub-folder during the scan.
  fs::create_directory_symlink(work / "Real/History", work / "History");
  hold("History");
  EXPECT_EQ(names(scan("History")), (std::vector<std::string>{"a.~(1).dat", "b.~(1).dat"}));
  EXPECT_EQ(remove("History", "a.~(1).dat"), QM_DELETE_DONE);
  EXPECT_EQ(remove("History", "sub/b.~(1).dat"), QM_DELETE_DONE);
  EXPECT_FALSE(fs::exists(work / "Real/History/a.~(1).dat"));
  EXPECT_FALSE(fs::exists(work / "Real/History/sub/b.~(1).dat"));
}

TEST_F(RunFolderTest, AFolderThatCannotBeHeldIsNoRunAndNothingIsDoneByPath) {
  for (const char* tree : {"A", "B"}) {
    for (const char* name : {"p.~(1).dat", "p.~(2).dat"})
      file(std::string(tree) + "/History/" + name);
  }
  file("Plain/History");
  // B is held first so that each failed hold below has a run it could wrongly replace or drop.
  hold("B/History");
  ASSERT_EQ(scan("B/History").size(), 2u);
  const auto before = heldRun();
  struct Case {
    const char* what;
    std::string path;
    int fault;  // the error the open fails with, 0 for none
    const char* why;
  };
  const Case cases[] = {
      {"a moment's absence", (work / "A/History").string(), ENOENT, "No such file or directory"},
      {"refused", (work / "A/History").string(), EACCES, "Permission denied"},
      {"not there", (work / "None/History").string(), 0, "No such file or directory"},
      {"not a folder", (work / "Plain/History").string(), 0, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder::Options options;
    // Stands in for the error of the open. With 0 the real open runs, so the last two cases fail
    // by what is on the disk, while A/History in the first two exists.
    options.failOpening = [&c] { return c.fault; };
    EXPECT_EQ(holdRunFolder(c.path, options), c.why);
    EXPECT_EQ(heldRun(), before) << "the run held before stays held";
  }
  // With A's parent swapped for a link to B, a deletion in A's never-held
  // tree finds nothing of its run; B's listed files stay B's.
  fs::rename(work / "A", work / "A_real");
  fs::create_directory_symlink(work / "B", work / "A");
  // Through the link this path now reaches B's file of the same name, which is listed. The run
  // goes by the path as written, and that is not below B/History, so it refuses.
  EXPECT_EQ(remove("A/History", "p.~(1).dat", {"p.~(2).dat"}), QM_DELETE_NOT_LISTED);
  EXPECT_EQ(command(deleteFileCommand, {(work / "B/History/p.~(1).dat").string()}), 1u)
      << "below the held folder a plain deletion is the run's";
  // The plain deletion went through the run, which therefore answers gone for a file it had
  // listed.
  EXPECT_EQ(remove("B/History", "p.~(1).dat"), QM_DELETE_GONE);
  EXPECT_TRUE(fs::exists(work / "A_real/History/p.~(1).dat"));
  EXPECT_TRUE(fs::exists(work / "B/History/p.~(2).dat"));
}

TEST_F(RunFolderTest, AFileRenamedOverTheListedOneAfterItsCheckIsNotDeleted) {
  file("History/old.~(1).dat", 10);
  file("History/old.~(2).dat", 10);
  file("History/unlisted", 20);
  RunFolder::Options options;
  // Runs once the listed file has passed its check, the moment at which a deletion that went by
  // name alone would take whatever stands there. The 20 bytes of `unlisted` against the listed 10
  // tell the two files apart afterwards.
  options.afterChecking = [this] {
    fs::rename(work / "History/unlisted", work / "History/old.~(1).dat");
  };
  hold("History", options);
  ASSERT_EQ(scan("History").size(), 3u);
  EXPECT_EQ(remove("History", "old.~(1).dat", {"old.~(2).dat"}), QM_DELETE_DONE);
  EXPECT_EQ(fs::file_size(work / "History/old.~(1).dat"), 20u)
      << "the unlisted file is still there";
}

// A change made to the held folder between its scan and a deletion, and the
// outcome the deletion then has.
struct ChangeSinceScan {
  const char* what;
  // A plain function pointer, so the lambdas in the tables capture nothing and get the folder to
  // change as their argument.
  void (*change)(const fs::path& history);
  int32_t outcome;
};

TEST_F(RunFolderTest, DeletesOnlyWhileTheFileAndTheFilesNamedWithItAreAsListed) {
  const ChangeSinceScan cases[] = {
      {"unchanged", [](const fs::path&) {}, QM_DELETE_DONE},
      {"written to since the scan",
       [](const fs::path& h) { std::ofstream(h / "a.~(1).dat", std::ios::app) << "x"; },
       QM_DELETE_CHANGED},
      {"the kept file still being written",
       [](const fs::path& h) { std::ofstream(h / "a.~(3).dat", std::ios::app) << "x"; },
       QM_DELETE_KEPT_CHANGED},
      {"the kept file replaced",
       [](const fs::path& h) {
         // Two bytes, just like the listed file, so size alone does not give the replacement away.
         std::ofstream(h / "new") << "xx";
         fs::rename(h / "new", h / "a.~(3).dat");
       },
       QM_DELETE_KEPT_CHANGED},
      {"the kept file removed", [](const fs::path& h) { fs::remove(h / "a.~(3).dat"); },
       QM_DELETE_KEPT_CHANGED},
  };
  for (const ChangeSinceScan& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"a.~(1).dat", "a.~(2).dat", "a.~(3).dat"})
      file(std::string("History/") + name, 2);
    hold("History");
    ASSERT_EQ(scan("History").size(), 3u);
    c.change(work / "History");
    // Both later files are named as having to stay unchanged. The cases that alter a.~(3).dat, the
    // second of them, show that the check does not stop after the first.
    EXPECT_EQ(remove("History", "a.~(1).dat", {"a.~(2).dat", "a.~(3).dat"}), c.outcome);
    EXPECT_EQ(fs::exists(work / "History/a.~(1).dat"), c.outcome != QM_DELETE_DONE);
    // The first file this run was asked to delete and left. There is one removal per hold, so
    // index 0 is either that file or, after a deletion that worked, empty.
    const auto left = heldRun()->leftFile(0);
    ASSERT_EQ(left.has_value(), c.outcome != QM_DELETE_DONE);
    if (left) {
      EXPECT_EQ(left->path, (work / "History/a.~(1).dat").string());
      EXPECT_EQ(left->removal.outcome, c.outcome);
    }
    // The next case starts from a new tree; otherwise a file replaced or written to here would
    // carry over into it.
    fs::remove_all(work / "History");
  }
}

// ---- To the trash ------------------------------------------------------

// Each case has a home trash of its own beside the dropped folder: the user's
// real trash is never touched.
TEST_F(RunFolderTest, MovesToTheTrashOnlyWhatADeletionWouldDelete) {
  const ChangeSinceScan cases[] = {
      {"unchanged", [](const fs::path&) {}, QM_DELETE_DONE},
      {"written to since the scan",
       [](const fs::path& h) { std::ofstream(h / "a.~(1).dat", std::ios::app) << "x"; },
       QM_DELETE_CHANGED},
      {"the kept file still being written",
       [](const fs::path& h) { std::ofstream(h / "a.~(2).dat", std::ios::app) << "x"; },
       QM_DELETE_KEPT_CHANGED},
      {"gone since the scan", [](const fs::path& h) { fs::remove(h / "a.~(1).dat"); },
       QM_DELETE_GONE},
  };
  for (const ChangeSinceScan& c : cases) {
    SCOPED_TRACE(c.what);
    file("History/sub/a.~(1).dat", 2);
    file("History/sub/a.~(2).dat", 2);
    RunFolder::Options options;
    options.trashPlaces.homeTrash = (work / "Trash").string();
    hold("History", options);
    ASSERT_EQ(scan("History").size(), 2u);
    c.change(work / "History/sub");
    EXPECT_EQ(remove("History", "sub/a.~(1).dat", {"sub/a.~(2).dat"}, QM_DELETE_WAY_TO_TRASH),
              c.outcome);
    const bool moved = c.outcome == QM_DELETE_DONE;
    EXPECT_EQ(fs::exists(work / "Trash/files/a.~(1).dat"), moved);
    // Still in its place when the removal refused, that is for the two changed outcomes. It is
    // missing both when moved to the trash and when it was already gone, and in the second case it
    // must not be in the trash either.
    EXPECT_EQ(fs::exists(work / "History/sub/a.~(1).dat"), !moved && c.outcome != QM_DELETE_GONE);
    EXPECT_TRUE(fs::exists(work / "History/sub/a.~(2).dat"));
    if (moved) {
      std::ifstream record(work / "Trash/info/a.~(1).dat.trashinfo");
      std::string text((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
      // The "\n" closes the match, so a record with a longer path that merely begins like this one
      // does not pass.
      EXPECT_NE(text.find("Path=" + (work / "History/sub/a.~(1).dat").string() + "\n"),
                std::string::npos)
          << text;
    }
    // Whatever the outcome, no entry beginning with ".quillmark-" may be left in the folder.
    for (const auto& entry : fs::directory_iterator(work / "History/sub")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".quillmark-")) << entry.path();
    }
    fs::remove_all(work / "History");
    // The file moved by the "unchanged" case would otherwise still lie in the trash and look as if
    // a later, refused case had moved it.
    fs::remove_all(work / "Trash");
  }
}

TEST_F(RunFolderTest, AFileRenamedOverTheListedOneAfterItsCheckIsNotTrashed) {
  file("History/old.~(1).dat", 10);
  file("History/old.~(2).dat", 10);
  file("History/unlisted", 20);
  RunFolder::Options options;
  options.trashPlaces.homeTrash = (work / "Trash").string();
  // Renaming over a name drops the file that stood there. The listed 10 bytes can reach the trash
  // afterwards only if, by the time this hook runs, they can be reached by something other than
  // their old name.
  options.afterChecking = [this] {
    fs::rename(work / "History/unlisted", work / "History/old.~(1).dat");
  };
  hold("History", options);
  ASSERT_EQ(scan("History").size(), 3u);
  EXPECT_EQ(remove("History", "old.~(1).dat", {"old.~(2).dat"}, QM_DELETE_WAY_TO_TRASH),
            QM_DELETE_DONE);
  EXPECT_EQ(fs::file_size(work / "History/old.~(1).dat"), 20u)
      << "the unlisted file is still there";
  EXPECT_EQ(fs::file_size(work / "Trash/files/old.~(1).dat"), 10u)
      << "the listed one is in the trash";
}

TEST_F(RunFolderTest, AFileTheTrashCannotTakeIsLeftWithWhyNeverDeleted) {
  file("History/a.~(1).dat", 2);
  file("History/a.~(2).dat", 2);
  // A trash whose files/ folder cannot be made.
  fs::create_directories(work / "Trash");
  // A plain file where the folder files/ belongs, so making that folder fails for any user, root
  // included.
  file("Trash/files");
  RunFolder::Options options;
  options.trashPlaces.homeTrash = (work / "Trash").string();
  hold("History", options);
  ASSERT_EQ(scan("History").size(), 2u);
  EXPECT_EQ(remove("History", "a.~(1).dat", {"a.~(2).dat"}, QM_DELETE_WAY_TO_TRASH),
            QM_DELETE_FAILED);
  EXPECT_NE(lastCause.find("cannot make the trash folder"), std::string::npos) << lastCause;
  EXPECT_EQ(fs::file_size(work / "History/a.~(1).dat"), 2u);
  const auto left = heldRun()->leftFile(0);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->path, (work / "History/a.~(1).dat").string());
  EXPECT_EQ(left->removal.outcome, QM_DELETE_FAILED);
  // 7 is none of the known ways. The removal is refused and does not fall back to deleting for
  // good.
  EXPECT_EQ(remove("History", "a.~(1).dat", {"a.~(2).dat"}, 7), QM_DELETE_NOT_LISTED)
      << "an unknown way";
  EXPECT_TRUE(fs::exists(work / "History/a.~(1).dat"));
}

TEST_F(RunFolderTest, AFolderOnAnotherFileSystemIsNotEnteredAndIsCounted) {
  file("History/a.~(1).dat");
  fs::create_directories(work / "History/mounted");
  // The body sums up what it saw in one text, which is compared after it has returned: the listed
  // names, then the number of folders left out for lying on another file system. "a.~(1).dat 1"
  // means that b.~(1).dat was not listed and its folder was counted once.
  const auto outcome = platform::testing::withPrivateFileSystem(
      (work / "History/mounted").string(), "size=64k", [this] {
        std::ofstream((work / "History/mounted/b.~(1).dat").string()) << "x";
        if (!holdRunFolder((work / "History").string(), {}).empty()) return std::string("not held");
        std::string listed;
        for (const std::string& name : names(scan("History"))) listed += name + " ";
        return listed + std::to_string(leftOut(QM_LEFT_OUT_OTHER_FILE_SYSTEM_FOLDERS));
      });
  if (!outcome) GTEST_SKIP() << "no private mount here (needs root and mount namespaces)";
  EXPECT_EQ(*outcome, "a.~(1).dat 1");
}

TEST_F(RunFolderTest, ATreeDeeperThanTheDescriptorLimitIsDeletedAsListed) {
  constexpr int kDepth = 150;
  // Far fewer than the 150 levels, so neither the scan nor a deletion can keep a descriptor open
  // for every folder on the way down.
  constexpr rlim_t kDescriptors = 40;
  std::string folder = "History";
  std::vector<std::string> doomed;
  for (int level = 0; level < kDepth; ++level) {
    folder += "/d";
    // Every tenth level gets files: levels 9, 19, ... 149, so 15 folders, 15 doomed files and 30
    // files to list.
    if (level % 10 != 9) continue;
    file(folder + "/v.~(1).dat");
    file(folder + "/v.~(2).dat");
    doomed.push_back(folder.substr(std::string("History/").size()) + "/v.~(1).dat");
  }
  const auto outcome = platform::testing::outcomeInChild([&] {
    // Lowers the hard limit as well, which an ordinary process cannot raise again; this is why it
    // happens in a child and not in the process that runs the other tests.
    const rlimit limit{kDescriptors, kDescriptors};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("no limit");
    if (!holdRunFolder((work / "History").string(), {}).empty()) return std::string("not held");
    if (scan("History").size() != 2 * doomed.size()) return std::string("not all listed");
    std::string outcomes;
    for (const std::string& path : doomed) {
      // Swaps the file name at the end for that of the neighbour in the same folder, which has to
      // stay unchanged.
      const std::string kept =
          path.substr(0, path.size() - std::string("v.~(1).dat").size()) + "v.~(2).dat";
      outcomes += std::to_string(remove("History", path, {kept}));
    }
    // From the top again, then the deepest: folders above the open ones are opened again.
    outcomes += std::to_string(remove("History", doomed.front(), {}));
    outcomes += std::to_string(remove("History", doomed.back(), {}));
    return outcomes;
  });
  ASSERT_TRUE(outcome);
  // One digit per removal, resting on done being 0 and gone being 1: fifteen zeros for the
  // deletions, then "11" for asking again for the first and the last.
  EXPECT_EQ(*outcome, std::string(doomed.size(), '0') + "11")
      << "every listed file deleted, then gone";
  for (const std::string& path : doomed) EXPECT_FALSE(fs::exists(work / "History" / path)) << path;
}

TEST_F(RunFolderTest, PathsOutsideTheHeldFolderUseTheFileSystemAsBefore) {
  file("History/a.dat");
  const fs::path other = file("Other/b.dat", 5);
  hold("History");
  EXPECT_EQ(command(fileSizeCommand, {other.string()}), 5u);
  EXPECT_EQ(search((work / "Other").string() + "/*.*", 0, 1), (std::vector<std::string>{"b.dat"}));
  // HistoryX begins with the held folder's path but is not below it. A comparison of beginnings
  // without regard to the "/" would list a.dat here.
  EXPECT_EQ(search((work / "HistoryX").string() + "/*.*", 0, 1), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace qm::kernel
