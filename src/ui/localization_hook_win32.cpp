/*
 * Adapts a dialog to the translation catalog while the dialog is being created. WM_SETFONT leads
 * to the mirrored style, WM_INITDIALOG to the translated texts and the new sizes, both ahead of
 * the dialog procedure's own handling. Both read message_catalog, so catalog_load_module has to
 * run before the first dialog.
 */
#include "ui/localization_hook_win32.h"

#include "ui/catalog.h"
#include "ui/dialog_scale.h"

enum : uint32_t {
  DialogTextSize = 1024,  // characters read from a caption or a control, terminator included
  ControlWalkLimit = 512,
  LayoutRtl = 0x00400000,  // WS_EX_LAYOUTRTL
};

static ScaleRect scale_rect(const RECT& r) { return ScaleRect{r.left, r.top, r.right, r.bottom}; }

// Sets the text of `window` to its translation; a text without one is left as it is.
static void translate_text(HWND window, const char* name) {
  char text[DialogTextSize];
  char translated[DialogTextSize];
  int length = GetWindowTextA(window, text, sizeof text);
  if (length <= 0) return;
  catalog_lookup(text, translated, sizeof translated, DialogText, name);
  if (lstrcmpA(text, translated) != 0) SetWindowTextA(window, translated);
}

// The hook calls this at WM_SETFONT, which the dialog manager sends before it creates the
// controls, so that they inherit the mirrored layout.
void catalog_apply_rtl(HWND dialog) {
  if (!message_catalog.rtl) return;
  SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) | LayoutRtl);
}

void localize_dialog(HWND dialog, const char* name) {
  DialogFrame frame = {};
  bool scaled = catalog_dialog_scale(name, &frame.width_percent, &frame.height_percent);
  RECT window_rect, client_rect;
  GetWindowRect(dialog, &window_rect);
  GetClientRect(dialog, &client_rect);
  // frame keeps the size from before the dialog is resized, and the same frame serves for placing
  // each control.
  frame.window = scale_rect(window_rect);
  frame.client = scale_rect(client_rect);
  frame.frame_height = GetSystemMetrics(SM_CYDLGFRAME);
  if (scaled) {
    ScaledPlace size = scaled_dialog(frame);
    SetWindowPos(dialog, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (message_catalog.block) translate_text(dialog, name);

  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  // SWP_NOZORDER below keeps the sibling order that the walk follows; the limit and the return to
  // the first child end the walk in any case.
  for (uint32_t n = 0; child && n < ControlWalkLimit; ++n) {
    if (message_catalog.block) translate_text(child, name);
    if (scaled) {
      RECT r;
      GetWindowRect(child, &r);
      // r is in screen coordinates like frame.window, while SetWindowPos takes a child's place
      // relative to the dialog's client area.
      ScaledPlace place = scaled_control(frame, scale_rect(r));
      SetWindowPos(child, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

void dialog_localization_hook(HWND dialog, UINT message, WPARAM, LPARAM, const char* name) {
  if (message == WM_SETFONT) catalog_apply_rtl(dialog);
  else if (message == WM_INITDIALOG) localize_dialog(dialog, name);
}

void catalog_load_module(const char* module_path, HINSTANCE instance) {
  catalog_load(module_path, module_path);
  // A module built for a right-to-left language may say so with an empty dialog resource "RTL".
  if (FindResourceA(instance, "RTL", reinterpret_cast<LPCSTR>(RT_DIALOG))) message_catalog.rtl = true;
}
