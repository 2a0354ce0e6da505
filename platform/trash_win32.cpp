#include "platform/trash.h"

#include <windows.h>
// The shell's file operations and COM, which lean Windows headers leave out.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <thread>

#include "platform/handle_files_win32.h"
#include "platform/wide_text_win32.h"

namespace qm::platform {
namespace {

// An interface pointer of the shell's, released when it goes out of scope.
template <class Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** put() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for this thread, as the shell's file operations need it: a
// single-threaded apartment, unless the thread is already in the
// multithreaded one (then it cannot hold the operation).
class Apartment {
 public:
  Apartment()
      : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  bool singleThreaded() const { return SUCCEEDED(result_); }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// What the shell reports of the one item it deletes: whether it went into
// the recycle bin (the shell gives the item it became there) or not.
class DeletionReport final : public IFileOperationProgressSink {
 public:
  bool reported = false;
  HRESULT result = E_FAIL;
  bool recycled = false;

  IFACEMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == __uuidof(IFileOperationProgressSink)) {
      *object = static_cast<IFileOperationProgressSink*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack, longer than the operation that holds it.
  IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
  IFACEMETHODIMP_(ULONG) Release() override { return 1; }

  IFACEMETHODIMP PostDeleteItem(DWORD, IShellItem*, HRESULT deleted,
                                IShellItem* inRecycleBin) override {
    reported = true;
    result = deleted;
    recycled = inRecycleBin != nullptr;
    return S_OK;
  }

  IFACEMETHODIMP StartOperations() override { return S_OK; }
  IFACEMETHODIMP FinishOperations(HRESULT) override { return S_OK; }
  IFACEMETHODIMP PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
    return S_OK;
  }
  IFACEMETHODIMP PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                              IShellItem*) override {
    return S_OK;
  }
  IFACEMETHODIMP PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                              IShellItem*) override {
    return S_OK;
  }
  IFACEMETHODIMP PreDeleteItem(DWORD, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                             IShellItem*) override {
    return S_OK;
  }
  IFACEMETHODIMP UpdateProgress(UINT, UINT) override { return S_OK; }
  IFACEMETHODIMP ResetTimer() override { return S_OK; }
  IFACEMETHODIMP PauseTimer() override { return S_OK; }
  IFACEMETHODIMP ResumeTimer() override { return S_OK; }
};

Error recycleFailure(HRESULT result) {
  return Error{"the recycle bin cannot take it: " +
               systemErrorText(static_cast<unsigned long>(result))};
}

// The full path of an open file, in the form the shell parses ("C:\...",
// "\\server\share\..."), not the system's own "\\?\" form.
std::wstring pathOfOpen(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  constexpr std::wstring_view kNetworkPrefix = LR"(\\?\UNC\)";
  constexpr std::wstring_view kLocalPrefix = LR"(\\?\)";
  if (path.starts_with(kNetworkPrefix)) return LR"(\\)" + path.substr(kNetworkPrefix.size());
  if (path.starts_with(kLocalPrefix)) return path.substr(kLocalPrefix.size());
  return path;
}

// Recycles the file at `path`. Without a confirmation, and without the
// shell's own boxes; but where the recycle bin cannot take the file the
// shell asks before it deletes it for good (FOF_WANTNUKEWARNING), and that
// comes back as an error either way.
Result<TrashOutcome> recycle(const std::wstring& path) {
  ComPointer<IShellItem> item;
  HRESULT result = ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(item.put()));
  if (FAILED(result)) return recycleFailure(result);
  ComPointer<IFileOperation> operation;
  result =
      ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(operation.put()));
  if (FAILED(result)) return recycleFailure(result);
  result =
      operation->SetOperationFlags(FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI |
                                   FOF_WANTNUKEWARNING | FOFX_EARLYFAILURE | FOFX_RECYCLEONDELETE);
  if (FAILED(result)) return recycleFailure(result);
  DeletionReport report;
  result = operation->DeleteItem(item.get(), &report);
  if (FAILED(result)) return recycleFailure(result);
  result = operation->PerformOperations();
  if (FAILED(result)) return recycleFailure(result);
  BOOL aborted = FALSE;
  if (FAILED(operation->GetAnyOperationsAborted(&aborted)) || aborted) {
    return Error{"the recycle bin cannot take it, and it was not deleted"};
  }
  if (!report.reported) return Error{"the recycle bin did not say what became of it"};
  if (FAILED(report.result)) return recycleFailure(report.result);
  if (!report.recycled)
    return Error{"the recycle bin could not take it: it was deleted for good, as confirmed"};
  return TrashOutcome::Moved;
}

Result<TrashOutcome> recycleInApartment(const std::wstring& path) {
  const Apartment apartment;
  if (apartment.singleThreaded()) return recycle(path);
  if (apartment.result() != RPC_E_CHANGED_MODE) return recycleFailure(apartment.result());
  // This thread is in the multithreaded apartment: a thread of its own
  // holds the operation.
  Result<TrashOutcome> outcome = Error{""};
  std::thread([&] {
    const Apartment own;
    outcome = own.singleThreaded() ? recycle(path) : recycleFailure(own.result());
  }).join();
  return outcome;
}

}  // namespace

TrashPlaces TrashPlaces::fromProcess() { return {}; }

Result<TrashOutcome> moveToTrash(NativeFolder folder, std::string_view name,
                                 const FileIdentity& listed, const TrashPlaces&) {
  std::wstring path;
  {
    DWORD error = ERROR_SUCCESS;
    const UniqueHandle file =
        openInFolder(folder, name, FILE_READ_ATTRIBUTES,
                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (!file.valid()) {
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TrashOutcome::Gone;
      return Error{systemErrorText(error)};
    }
    FileIdentity identity;
    DWORD attributes = 0;
    if (!describeOpen(file.get(), identity, attributes))
      return Error{systemErrorText(::GetLastError())};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return Error{"it is a symbolic link or junction"};
    if (identity != listed) return Error{"it is no longer the file that was listed"};
    path = pathOfOpen(file.get());
    if (path.empty()) return Error{systemErrorText(::GetLastError())};
  }
  return recycleInApartment(path);
}

}  // namespace qm::platform
