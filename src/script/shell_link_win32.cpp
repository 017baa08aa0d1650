/*
 * Builds a shell-link object in memory, fills it from the caller's strings and has it write itself
 * to disk through its IPersistFile interface. The exported function holds OLE open around a helper
 * that does the work, and the helper's interface pointers are released by their destructors on
 * each return path. Results of the setters are ignored: creating the object, getting the file
 * interface, converting the path and saving decide the answer.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "script/shell_link_win32.h"
#include "platform/path.h"
#include "platform/str.h"

namespace {

// One COM interface pointer, released when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() : p_(nullptr) {}
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  // For calls that write a new pointer: p_ must still be null, since an old one would be
  // overwritten without Release.
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_;
};

// OLE for one call; balanced whatever the first call answered, as the system counts both.
class ScopedOle {
 public:
  ScopedOle() : result_(OleInitialize(nullptr)) {}
  ~ScopedOle() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  ScopedOle(const ScopedOle&) = delete;
  ScopedOle& operator=(const ScopedOle&) = delete;

 private:
  HRESULT result_;
};

bool save_link(const char* target, const char* link, const char* description, const char* icon,
               const char* arguments) {
  ComPtr<IShellLinkA> shell_link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, shell_link.out())))
    return false;
  shell_link->SetPath(target);
  if (description) shell_link->SetDescription(description);
  if (icon) shell_link->SetIconLocation(icon, 0);
  if (arguments) shell_link->SetArguments(arguments);
  char folder[PathCapacity];
  str_copy_safe(folder, target, sizeof folder);
  remove_name(folder);
  if (folder[0]) shell_link->SetWorkingDirectory(folder);

  ComPtr<IPersistFile> file;
  if (FAILED(shell_link->QueryInterface(IID_IPersistFile, file.out()))) return false;
  WCHAR link_wide[MAX_PATH];
  // The length -1 converts the terminator too, so a link path that does not fit MAX_PATH with it
  // gives 0 and nothing is saved.
  if (!MultiByteToWideChar(CP_ACP, 0, link, -1, link_wide, MAX_PATH)) return false;
  return SUCCEEDED(file->Save(link_wide, TRUE));
}

}  // namespace

bool create_shell_link(const char* target, const char* link, const char* description, const char* icon,
                       const char* arguments) {
  // Stands outside save_link so that the interfaces there are released before OLE is closed.
  ScopedOle ole;
  return save_link(target, link, description, icon, arguments);
}
