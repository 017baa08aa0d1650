// A program for the window driver's own test: `driver_target box` shows a message box and ends
// with its result; `driver_target` shows a dialog with an edit field, a label, a disabled button and
// a rich edit holding a normal, a bold dark-red and a normal line, as the information log writes
// them. OK prints the edit field's text and ends with 1, Cancel ends with 2, the disabled button
// (if it were ever pressed) with 3.
#include <windows.h>
#include <richedit.h>

#include <stdio.h>
#include <string.h>

namespace {

void append(HWND edit, const char* text, bool error) {
  CHARFORMAT2A f;
  memset(&f, 0, sizeof f);
  f.cbSize = sizeof f;
  SendMessageA(edit, EM_SETSEL, 100000000, 100000000);
  SendMessageA(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&f));
  f.dwMask = CFM_BOLD;
  if (error) {
    f.dwMask = CFM_BOLD | CFM_COLOR;
    f.dwEffects = (f.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    f.crTextColor = RGB(160, 0, 0);
  }
  SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  SendMessageA(edit, EM_SETSEL, 100000000, 100000000);
  if (error) {
    f.dwEffects = (f.dwEffects & ~CFE_BOLD) | CFE_AUTOCOLOR;
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
  }
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

INT_PTR CALLBACK target_proc(HWND dialog, UINT message, WPARAM wp, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(dialog, 101, "initial");
    RECT r = {6, 40, 126, 90};
    MapDialogRect(dialog, &r);
    HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                reinterpret_cast<HMENU>(105), GetModuleHandleA(nullptr), nullptr);
    if (edit) {
      SendMessageA(edit, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
      append(edit, "Extracting a.txt", false);
      append(edit, "CRC failed in a.txt", true);
      append(edit, "Extracting b.txt", false);
    }
    return TRUE;
  }
  if (message == WM_COMMAND) {
    int id = LOWORD(wp);
    if (id == IDOK) {
      char text[256];
      GetDlgItemTextA(dialog, 101, text, sizeof text);
      printf("%s\n", text);
      fflush(stdout);
      EndDialog(dialog, 1);
    } else if (id == IDCANCEL) {
      EndDialog(dialog, 2);
    } else if (id == 103) {
      EndDialog(dialog, 3);
    }
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "box") == 0)
    return MessageBoxA(nullptr, "Driver box text", "Driver box", MB_OKCANCEL | MB_ICONINFORMATION);
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, MAX_PATH - 20);
  if (n && n < MAX_PATH - 20) {
    strcat(system, "\\riched20.dll");
    LoadLibraryA(system);
  }
  return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), "TARGETDLG", nullptr, target_proc, 0));
}
