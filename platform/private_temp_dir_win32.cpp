/*
 * Provides a temporary folder on Windows that belongs to one user, and refuses or passes over one
 * that others could reach. `openPrivateTemporaryBase` tidies the LOCALAPPDATA value, holds that
 * folder open and lets `createIn` make or reuse a fixed subfolder in it. On success `createIn`
 * ends in `openIn`, which has `privacyFault` read owner and DACL through the very handle the
 * result keeps, so what was checked and what is used are the same folder. Lack of privacy in the
 * fixed folder leads to a freshly named one; other failures become errors.
 */
#include "platform/private_temp_dir.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// Besides the owner, a private folder may let in the system's own account
// (the file system may add it to a DACL we set) and the administrators, who
// can take any folder over anyway.
constexpr const char* kLocalSystem = "S-1-5-18";
constexpr const char* kAdministrators = "S-1-5-32-544";

// Serves both as the fixed folder's name and as the prefix of the fresh names tried when that
// folder is passed over.
constexpr const char* kBaseName = "Quillmark";

// The SID strings and descriptors that the security calls hand out must be released with
// LocalFree, not with `delete`.
struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
template <class T>
using LocalPointer = std::unique_ptr<T, LocalFreeDeleter>;

std::string lastErrorText() { return systemErrorText(::GetLastError()); }

// SIDs are compared as text in this code, because `UserId` holds the same "S-1-..." form.
std::string sidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "an unknown user";
  const LocalPointer<wchar_t> owned(text);
  return fromWide(text);
}

// `usableBase` leaves a drive root its backslash, so no second one may be added: "C:\" and
// "Quillmark" give "C:\Quillmark".
std::string joinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
    return directory + name;
  }
  return directory + "\\" + name;
}

// An absolute path ("C:\..." or "\\server\..."); nothing for an unset, empty
// or relative value.
std::optional<std::string> usableBase(const std::optional<std::string>& value) {
  // The length check also keeps the reads of `path[1]` and `path[2]` in bounds.
  if (!value || value->size() < 3) return std::nullopt;
  const std::string& path = *value;
  const bool drive = path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool unc = path.starts_with("\\\\");
  if (!drive && !unc) return std::nullopt;
  std::string trimmed = path;
  // Stops at three characters so that "C:\" stays a root, as "C:" alone would mean the drive's
  // current directory. A longer value such as "C:\Data\" becomes "C:\Data".
  while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/'))
    trimmed.pop_back();
  return trimmed;
}

// Owned by `owner`, full access for `owner` alone, inherited by what is made
// inside, nothing inherited from above.
LocalPointer<void> ownerOnlyDescriptor(const UserId& owner) {
  const std::wstring sid = toWide(owner);
  // For owner S-1-5-21-1-2-3-1001 this gives
  // "O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)". P shuts out entries inherited
  // from the parent, OICI passes the entry on to files and folders made inside, and FA is full
  // file access.
  const std::wstring sddl = L"O:" + sid + L"D:P(A;OICI;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return nullptr;
  }
  return LocalPointer<void>(descriptor);
}

// Why the folder's owner or DACL lets someone else in; nothing when it is
// private to `owner`.
std::optional<std::string> privacyFault(HANDLE folder, const UserId& owner) {
  PSID folderOwner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(folder, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &folderOwner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "its security cannot be read";
  }
  // `folderOwner` and `dacl` point into this one descriptor, so it has to outlive the loop below.
  const LocalPointer<void> owned(descriptor);
  const std::string ownerText = sidText(folderOwner);
  if (ownerText != owner) return "owned by user " + ownerText;
  // A missing DACL grants everyone full access. An empty one is the opposite: it grants nothing,
  // and the loop below then finds no fault.
  if (dacl == nullptr) return "open to other users, no access list";
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (!::GetAce(dacl, index, &entry)) return "its access list cannot be read";
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // A deny entry can only take access away, so it cannot make the folder less private.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    // Other entry types may lay out their data differently, so `SidStart` cannot be read from
    // them; an entry that cannot be judged counts as a fault.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
      return "open to other users, an unusual access entry";
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const std::string grantee = sidText(reinterpret_cast<PSID>(&allowed->SidStart));
    if (grantee != owner && grantee != kLocalSystem && grantee != kAdministrators) {
      return "open to other users, " + grantee;
    }
  }
  return std::nullopt;
}

}  // namespace

// Windows opens by path; the parent is held open by the caller without
// delete sharing, so the path cannot be re-pointed meanwhile.
PrivateDirectory::Checked PrivateDirectory::openIn(NativeFolder, const std::string&,
                                                   std::string path, const UserId& owner) {
  // No delete sharing: while we hold the folder nobody renames or removes it.
  UniqueHandle folder(
      ::CreateFileW(toWide(path).c_str(),
                    READ_CONTROL | FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.valid()) {
    // Saved first, because GetFileAttributesW may overwrite the last error. Its answer only
    // separates a plain file, which counts as not private, from a folder that could not be opened.
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Refusal{std::move(path), true, "not a directory"};
    }
    return Refusal{std::move(path), false, systemErrorText(error)};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(folder.get(), &information)) {
    return Refusal{std::move(path), false, lastErrorText()};
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opened the link itself and not its target, so the attribute is
  // visible here. Without that flag the checks below would judge whatever folder the link points
  // to.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Refusal{std::move(path), true, "a symbolic link or junction"};
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Refusal{std::move(path), true, "not a directory"};
  }
  if (auto fault = privacyFault(folder.get(), owner)) {
    return Refusal{std::move(path), true, std::move(*fault)};
  }
  // The handle goes along with the path: while it stays open, the checked folder cannot be renamed
  // or replaced.
  return PrivateDirectory(std::move(path), std::move(folder));
}

PrivateDirectory::Checked PrivateDirectory::openChecked(const std::string& path,
                                                        const UserId& owner) {
  // `openIn` works from the full path alone here, so its parent and name arguments go unused.
  return openIn(nullptr, path, path, owner);
}

PrivateDirectory::Checked PrivateDirectory::createIn(NativeFolder parentFd,
                                                     const std::string& parentPath,
                                                     const std::string& name, const UserId& owner) {
  std::string path = joinPath(parentPath, name);
  const auto descriptor = ownerOnlyDescriptor(owner);
  if (!descriptor) return Refusal{std::move(path), false, lastErrorText()};
  // The descriptor takes effect only when the folder is created. One that already exists keeps its
  // own owner and DACL, which is why `openIn` has to check them afterwards.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  // An existing directory is used as it is, after the same checks.
  if (!::CreateDirectoryW(toWide(path).c_str(), &attributes) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Refusal{std::move(path), false, lastErrorText()};
  }
  return openIn(parentFd, name, std::move(path), owner);
}

std::string PrivateDirectory::pathOf(const std::string& name) const {
  return joinPath(path_, name);
}

Result<PrivateDirectory> PrivateDirectory::createChild(const std::string& name, const UserId& owner,
                                                       const DirectoryMessages& messages) const {
  // A child that is not private is an error; only the base folder has a fallback under another
  // name.
  return toResult(createIn(fd_.get(), path_, name, owner), messages);
}

UserId currentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueHandle ownedToken(token);
  // The first call has no buffer and serves only to learn the size, since a SID varies in length.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
  if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return {};
  // The SID lies inside `buffer`, so it is turned into text before the buffer is released.
  return sidText(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
}

TemporaryEnvironment TemporaryEnvironment::fromProcess() {
  // The wide environment: the narrow one is in the ANSI code page.
  const wchar_t* value = ::_wgetenv(L"LOCALAPPDATA");
  // Unset stays apart from empty, so that the refusal can show %LOCALAPPDATA% where there is no
  // value to show.
  if (value == nullptr) return {std::nullopt};
  return {fromWide(value)};
}

Result<PrivateDirectory> openPrivateTemporaryBase(const TemporaryEnvironment& environment,
                                                  const UserId& owner,
                                                  const DirectoryMessages& messages,
                                                  const FolderWarning& warn) {
  using Refusal = PrivateDirectory::Refusal;
  const auto shared = usableBase(environment.localAppData);
  if (!shared) {
    return Refusal{environment.localAppData.value_or("%LOCALAPPDATA%"), false,
                   "not an absolute path"}
        .toError(messages);
  }
  // The user's own folder; only our folder in it has to be checked.
  UniqueHandle sharedFolder(::CreateFileW(toWide(*shared).c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A missing or unreadable base is an error at once: with no parent there is nowhere to put a
  // fresh folder either. The handle stays open until this function returns, which covers both the
  // fixed name and the fresh ones.
  if (!sharedFolder.valid()) return Refusal{*shared, false, lastErrorText()}.toError(messages);
  PrivateDirectory::Checked checked =
      PrivateDirectory::createIn(sharedFolder.get(), *shared, kBaseName, owner);
  const auto* refusal = std::get_if<Refusal>(&checked);
  // Success and ordinary failures, such as a full disk, both leave here. Only a folder found not
  // to be private goes on to the fresh names.
  if (refusal == nullptr || !refusal->notPrivate) {
    return PrivateDirectory::toResult(std::move(checked), messages);
  }
  warn("The per-user folder " + refusal->path + " is passed over (" + refusal->reason +
       "); this start uses a new private folder.");

  // A fresh name nobody had: CreateDirectoryW fails on any existing one.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process 4120 at tick 93500 would first try "Quillmark-4120-93500-0". The counter keeps names
    // apart within one process even when two calls fall in the same tick.
    const std::string name = std::string(kBaseName) + "-" +
                             std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64()) + "-" + std::to_string(counter++);
    const std::string fresh = joinPath(*shared, name);
    const auto descriptor = ownerOnlyDescriptor(owner);
    if (!descriptor) return Refusal{fresh, false, lastErrorText()}.toError(messages);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    // Unlike in `createIn`, an existing folder is not accepted here, so nobody else can have
    // prepared the one that is used.
    if (::CreateDirectoryW(toWide(fresh).c_str(), &attributes)) {
      return PrivateDirectory::toResult(
          PrivateDirectory::openIn(sharedFolder.get(), name, fresh, owner), messages);
    }
    // Only a taken name is worth another try; a different error would most likely come back for
    // the next name too.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      return Refusal{fresh, false, lastErrorText()}.toError(messages);
    }
  }
  return Refusal{joinPath(*shared, kBaseName), false, "no fresh name is free"}.toError(messages);
}

}  // namespace qm::platform
