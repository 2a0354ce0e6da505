/*
 * Wraps the system's accessible object for a list box in one that answers the list's own role
 * itself. answerAccessibleObject makes the pair for a WM_GETOBJECT request, packs the wrapper into
 * the message's result and gives up its own reference. From then on the client's references keep
 * the wrapper alive, and the wrapper holds the system's object until its last Release. A result of
 * 0 lets the list's window procedure carry on as if nothing had been answered.
 */
#include "kernel/view/win32/win32_list_accessible.h"

#include <oleacc.h>

namespace qm::kernel {
namespace {

// Hands every call to the system's object but the role of the list itself.
class ListAccessible : public IAccessible {
 public:
  // Takes over the caller's reference to system without adding one; the last Release gives it
  // back.
  explicit ListAccessible(IAccessible* system) : system_(system) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // These three interfaces answer with the wrapper, so that a client that asks for IAccessible
    // gets the changed role and not the system's.
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      // The pointer handed out counts as a reference, which the client releases.
      AddRef();
      return S_OK;
    }
    return system_->QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object, references_ included, is gone after the
    // delete.
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) {
      system_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    // CHILDID_SELF is the list as a whole; the rows, numbered from 1, keep the role that the
    // system gives them.
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
      role->vt = VT_I4;
      role->lVal = ROLE_SYSTEM_LIST;
      return S_OK;
    }
    return system_->get_accRole(child, role);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument) override {
    return system_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return system_->get_accChildCount(count);
  }
  // An object the system returns is passed on unwrapped, so the role above is changed for the list
  // alone.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return system_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return system_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return system_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return system_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return system_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  // Private, so that outside code can end the object only through Release.
  virtual ~ListAccessible() = default;

  IAccessible* system_;
  // Starts with the creator's reference, which answerAccessibleObject releases.
  LONG references_ = 1;
};

}  // namespace

LRESULT answerAccessibleObject(HWND list, WPARAM wParam, LPARAM lParam) {
  // Cut to 32 bits, since the object number is a negative LONG: OBJID_CLIENT is -4, and 0xFFFFFFFC
  // compares equal whether or not the upper half of lParam carries the sign.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
  IAccessible* system = nullptr;
  if (FAILED(::CreateStdAccessibleObject(list, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&system))))
    return 0;
  auto* answer = new ListAccessible(system);
  // LresultFromObject takes the references it needs, so the Release below leaves those intact; had
  // it failed, that Release would be the last and let go of both objects.
  const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, answer);
  answer->Release();
  return result;
}

}  // namespace qm::kernel
