#include "ui/text_focus_win32.h"

// The control's own procedure, kept on the control itself: the start dialog's rich edit and the
// license's edit control are of different classes.
static const char kOwnProcedure[] = "VelkarTextProc";

static LRESULT CALLBACK text_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC own = reinterpret_cast<WNDPROC>(GetPropA(window, kOwnProcedure));
  LRESULT result = own ? CallWindowProcA(own, window, message, wparam, lparam)
                       : DefWindowProcA(window, message, wparam, lparam);
  if (message == WM_GETDLGCODE) result &= ~static_cast<LRESULT>(DLGC_HASSETSEL);
  if (message == WM_NCDESTROY) RemovePropA(window, kOwnProcedure);
  return result;
}

void keep_selection_on_focus(HWND control) {
  if (!control || GetPropA(control, kOwnProcedure)) return;
  LONG_PTR own = GetWindowLongPtrA(control, GWLP_WNDPROC);
  if (!own || !SetPropA(control, kOwnProcedure, reinterpret_cast<HANDLE>(own))) return;
  SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(text_procedure));
}
