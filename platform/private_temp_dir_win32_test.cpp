/*
 * Runs the private folder code against real folders and real DACLs. The fixture gives each test
 * its own scratch folder in the role of LOCALAPPDATA and collects the warnings, so a test can tell
 * quiet reuse of the fixed folder from a fallback to a fresh one. `makeFolder` plants folders with
 * a chosen DACL, and `accessOf` reads back what the code under test has set.
 */
#include "platform/private_temp_dir.h"

#include <windows.h>
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/testing/temp_folder_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// The first text opens the message when the folder cannot be had, the second when it is not
// private; the path and the reason follow in brackets.
const DirectoryMessages kMessages{"unavailable", "not private"};

std::string messageOf(const Result<PrivateDirectory>& result) {
  return result.ok() ? "(accepted)" : result.error().message;
}

// The users that the folder's DACL lets in, and its owner.
struct Access {
  std::string owner;
  std::set<std::string> grantees;
};

std::string sidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "?";
  std::string result = fromWide(text);
  ::LocalFree(text);
  return result;
}

// On failure the owner stays empty, so a comparison with the real user fails instead of passing by
// accident.
Access accessOf(const std::string& path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Access access;
  if (::GetNamedSecurityInfoW(toWide(path).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return access;
  }
  access.owner = sidText(owner);
  // A folder without a DACL yields no grantees, the same as an empty DACL; the tests therefore
  // also ask that the user is among them.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (::GetAce(dacl, i, &entry) &&
        static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      access.grantees.insert(
          sidText(reinterpret_cast<PSID>(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart)));
    }
  }
  ::LocalFree(descriptor);
  return access;
}

// A folder whose DACL (as SDDL) lets in whom the test says.
void makeFolder(const std::string& path, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on, with the failure recorded.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  ASSERT_TRUE(::CreateDirectoryW(toWide(path).c_str(), &attributes));
  ::LocalFree(descriptor);
}

class PrivateTempDirWin32Test : public ::testing::Test {
 protected:
  // Warnings add up over several calls in one test, so a test that counts them per call has to
  // clear the list.
  Result<PrivateDirectory> base(const TemporaryEnvironment& environment) {
    return openPrivateTemporaryBase(environment, me, kMessages, [this](const std::string& warning) {
      warnings.push_back(warning);
    });
  }
  std::string perUser() const { return scratch / "Quillmark"; }

  UserId me = currentUser();
  platform::testing::Win32TempFolder scratch;
  std::vector<std::string> warnings;
};

TEST_F(PrivateTempDirWin32Test, TheUserIsKnownByTheirSecurityIdentifier) {
  EXPECT_TRUE(me.starts_with("S-1-5-")) << me;
}

TEST_F(PrivateTempDirWin32Test, MakesAFolderUnderLocalAppDataThatOnlyTheUserMayEnter) {
  // The trailing backslash is deliberate: the path expected next has a single separator, so the
  // base must have been trimmed.
  const auto opened = base({scratch.path() + "\\"});
  ASSERT_TRUE(opened.ok()) << messageOf(opened);
  EXPECT_EQ(opened->path(), perUser());
  const Access access = accessOf(perUser());
  EXPECT_EQ(access.owner, me);
  // The file system may add the system's own account.
  std::set<std::string> others = access.grantees;
  others.erase(me);
  others.erase("S-1-5-18");
  // The streamed part is evaluated only when the check fails, so `begin()` is not dereferenced on
  // an empty set.
  EXPECT_TRUE(others.empty()) << *others.begin();
  EXPECT_TRUE(access.grantees.contains(me));

  // The next start finds it there; a folder made inside is private too.
  const auto again = base({scratch.path()});
  ASSERT_TRUE(again.ok()) << messageOf(again);
  const auto child = again->createChild("E_N1", me, kMessages);
  ASSERT_TRUE(child.ok()) << messageOf(child);
  EXPECT_EQ(child->path(), perUser() + "\\E_N1");
  EXPECT_EQ(accessOf(child->path()).owner, me);
  // The same name again, while `child` still holds the folder open: an existing private folder is
  // reused, and the sharing mode permits a second handle.
  EXPECT_TRUE(again->createChild("E_N1", me, kMessages).ok());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrivateTempDirWin32Test, PassesOverWhatIsNotAPrivateFolderOfTheUser) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
    std::string reason;
  } cases[] = {
      {"open to everybody",
       [&](const std::string& path) {
         // WD stands for Everyone, S-1-1-0. The user's own entry comes first and passes, so the
         // reason names the second one.
         makeFolder(path, L"D:P(A;OICI;FA;;;" + toWide(me) + L")(A;OICI;FA;;;WD)");
       },
       "open to other users, S-1-1-0"},
      {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, "not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a base of its own, since the planted name is the same in all of them.
    platform::testing::Win32TempFolder folder;
    const std::string planted = folder / "Quillmark";
    c.plant(planted);
    warnings.clear();
    const auto opened = base({folder.path()});
    ASSERT_TRUE(opened.ok()) << messageOf(opened);
    EXPECT_NE(opened->path(), planted);
    // The fresh name starts with the fixed one and a hyphen, then the process id, tick and
    // counter, which the test cannot foresee.
    EXPECT_TRUE(opened->path().starts_with(planted + "-")) << opened->path();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "The per-user folder " + planted + " is passed over (" + c.reason +
                               "); this start uses a new private folder.");
  }
}

// Inherited the way %LOCALAPPDATA%'s own entries are: the user, the system
// and the administrators.
TEST_F(PrivateTempDirWin32Test, AcceptsAFolderThatAlsoLetsInTheSystemAndTheAdministrators) {
  // SY and BA are the SDDL short forms of S-1-5-18 and S-1-5-32-544, the two accounts allowed
  // besides the owner.
  makeFolder(perUser(), L"O:" + toWide(me) + L"D:P(A;OICI;FA;;;" + toWide(me) +
                            L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  const auto opened = base({scratch.path()});
  ASSERT_TRUE(opened.ok()) << messageOf(opened);
  EXPECT_EQ(opened->path(), perUser());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrivateTempDirWin32Test, RefusesFoldersOfOthersAndUnusableBases) {
  ASSERT_TRUE(base({scratch.path()}).ok());
  // The folder is private to `me`, so asking on behalf of another user must fail on the owner,
  // which is compared before the DACL.
  EXPECT_EQ(messageOf(PrivateDirectory::open(perUser(), "S-1-5-21-1-2-3-1001", kMessages)),
            "not private (" + perUser() + ": owned by user " + me + ")");
  EXPECT_EQ(messageOf(base({std::nullopt})), "unavailable (%LOCALAPPDATA%: not an absolute path)");
  EXPECT_EQ(messageOf(base({"relative\\folder"})),
            "unavailable (relative\\folder: not an absolute path)");
  // Only the start is compared, because the rest is the system's own error text. `/` binds tighter
  // than `+`, so the path is joined first.
  EXPECT_TRUE(messageOf(base({scratch / "missing"}))
                  .starts_with("unavailable (" + scratch / "missing" + ": "));
}

}  // namespace
}  // namespace qm::platform
