// windriver: drives the windows of another process for the end-to-end tests. A Win32 console
// program run under Wine in the same prefix as the program it drives; one command per run, output
// on standard output, exit code 0 on success, 1 when the condition was not met (timeout, no such
// window or control), 2 on a usage error.
//
//   windriver list                                top-level windows: HWND PID VISIBLE CLASS "CAPTION" EXE
//   windriver wait [--caption T] [--class C] [--pid N] [--exe NAME] [--hidden] [--timeout MS]
//                                                 waits for a top-level window (visible unless --hidden;
//                                                 caption and class compared exactly, EXE by file name
//                                                 without regard to case); prints its HWND
//   windriver gone HWND [--timeout MS]            waits until the window no longer exists
//   windriver controls HWND                       direct children in z-order (the template order):
//                                                 ID CLASS ENABLED VISIBLE X Y W H "TEXT" (pixels, client
//                                                 coordinates of HWND)
//   windriver text HWND [CTRL]                    the window's or the control's text (also a rich edit)
//   windriver settext HWND CTRL TEXT              sets a control's text (WM_SETTEXT)
//   windriver click HWND CTRL                     posts BM_CLICK to a button: the button's own path;
//                                                 fails on a disabled or hidden button
//   windriver command HWND ID                     posts WM_COMMAND(ID, BN_CLICKED) to the window
//   windriver state HWND [CTRL]                   "enabled=0|1 visible=0|1 rtl=0|1" (rtl: laid out right
//                                                 to left, WS_EX_LAYOUTRTL)
//   windriver format HWND CTRL LINE               character format of a rich edit line (0-based, its
//                                                 text without the line break): "bold=0|1|mixed
//                                                 color=auto|RRGGBB|mixed"; moves the control's selection
//   windriver screenshot HWND FILE.png [PAUSE_MS] brings the window to the front and copies its
//                                                 rectangle from the screen (a copy through the
//                                                 window's own DC is black under Wine with Xvfb)
//   windriver owner HWND                          the owner window's HWND (0x0 when it has none)
//   windriver close HWND                          posts WM_CLOSE
//
// HWND is a number as printed by list and wait (0x... hex or decimal). CTRL is a control ID or the
// control's text; text compares without the '&' mnemonic marks and without regard to case.
// Texts are exchanged in the ANSI code page. Messages that carry pointers and that the system does
// not copy between processes (the rich edit's EM_EXSETSEL, EM_GETCHARFORMAT) go through a block
// allocated in the target process.
#include <windows.h>
#include <richedit.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

void out(const std::string& s) {
  fwrite(s.data(), 1, s.size(), stdout);
  fflush(stdout);
}

// Sleeps while answering messages sent to this thread, so that a program that sends to every
// window (a broadcast) is never held up by the driver's polling.
void pause(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    DWORD spent = GetTickCount() - start;
    if (spent >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
  }
}

HWND parse_hwnd(const char* s) {
  char* end = nullptr;
  unsigned long v = strtoul(s, &end, 0);
  if (!end || *end) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
}

std::string window_text(HWND w) {
  // WM_GETTEXT is copied between processes by the system, also for a rich edit.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return std::string();
  std::vector<char> buffer(length + 2);
  DWORD_PTR got = 0;
  SendMessageTimeoutA(w, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                      5000, &got);
  buffer[buffer.size() - 1] = 0;
  return std::string(buffer.data());
}

std::string class_name(HWND w) {
  char name[256] = {0};
  GetClassNameA(w, name, sizeof name);
  return name;
}

std::string without_mnemonics(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '&') r += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string exe_of(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return std::string();
  PROCESSENTRY32 e;
  e.dwSize = sizeof e;
  std::string name;
  for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e))
    if (e.th32ProcessID == pid) {
      name = e.szExeFile;
      break;
    }
  CloseHandle(snap);
  size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

BOOL CALLBACK collect(HWND w, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
  return TRUE;
}

std::vector<HWND> top_windows() {
  std::vector<HWND> all;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> r;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) r.push_back(c);
  return r;
}

// A control by ID or by text; null when there is none.
HWND find_control(HWND dialog, const char* wanted) {
  char* end = nullptr;
  long id = strtol(wanted, &end, 0);
  bool numeric = end && !*end && *wanted;
  std::string want = without_mnemonics(wanted);
  for (HWND c : children(dialog)) {
    if (numeric && GetDlgCtrlID(c) == id) return c;
    if (!numeric && without_mnemonics(window_text(c)) == want) return c;
  }
  return nullptr;
}

HWND target(int argc, char** argv, int index) {
  if (index >= argc) return nullptr;
  HWND w = parse_hwnd(argv[index]);
  return w && IsWindow(w) ? w : nullptr;
}

std::string hex(uintptr_t v) {
  char b[32];
  snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(v));
  return b;
}

std::string quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else if (c == '"' || c == '\\') r += std::string("\\") + c;
    else r += c;
  }
  return r + "\"";
}

int cmd_list() {
  for (HWND w : top_windows()) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    out(hex(reinterpret_cast<uintptr_t>(w)) + " " + std::to_string(pid) + " " + (IsWindowVisible(w) ? "1" : "0") +
        " " + class_name(w) + " " + quoted(window_text(w)) + " " + exe_of(pid) + "\n");
  }
  return 0;
}

int cmd_wait(int argc, char** argv) {
  const char* caption = nullptr;
  const char* cls = nullptr;
  const char* exe = nullptr;
  DWORD want_pid = 0;
  bool hidden = false;
  DWORD timeout = 10000;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--caption" && more) caption = argv[++i];
    else if (a == "--class" && more) cls = argv[++i];
    else if (a == "--exe" && more) exe = argv[++i];
    else if (a == "--pid" && more) want_pid = strtoul(argv[++i], nullptr, 0);
    else if (a == "--timeout" && more) timeout = strtoul(argv[++i], nullptr, 0);
    else if (a == "--hidden") hidden = true;
    else return 2;
  }
  DWORD start = GetTickCount();
  for (;;) {
    for (HWND w : top_windows()) {
      if (!hidden && !IsWindowVisible(w)) continue;
      if (caption && window_text(w) != caption) continue;
      if (cls && class_name(w) != cls) continue;
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (want_pid && pid != want_pid) continue;
      if (exe && lstrcmpiA(exe_of(pid).c_str(), exe) != 0) continue;
      out(hex(reinterpret_cast<uintptr_t>(w)) + "\n");
      return 0;
    }
    if (GetTickCount() - start >= timeout) return 1;
    pause(50);
  }
}

int cmd_gone(int argc, char** argv) {
  if (argc < 3) return 2;
  HWND w = parse_hwnd(argv[2]);
  DWORD timeout = 10000;
  if (argc >= 5 && std::string(argv[3]) == "--timeout") timeout = strtoul(argv[4], nullptr, 0);
  DWORD start = GetTickCount();
  while (IsWindow(w)) {
    if (GetTickCount() - start >= timeout) return 1;
    pause(50);
  }
  return 0;
}

int cmd_controls(HWND dialog) {
  for (HWND c : children(dialog)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    int id = GetDlgCtrlID(c);
    out(std::to_string(id) + " " + class_name(c) + " " + (IsWindowEnabled(c) ? "1" : "0") + " " +
        (IsWindowVisible(c) ? "1" : "0") + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " " + quoted(window_text(c)) +
        "\n");
  }
  return 0;
}

// A block in the target process for messages whose pointers the system does not copy.
class RemoteBlock {
 public:
  RemoteBlock(HWND w, SIZE_T size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  bool ok() const { return address_ != nullptr; }
  LPARAM at(SIZE_T offset) const { return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset); }
  bool write(SIZE_T offset, const void* data, SIZE_T n) {
    SIZE_T done = 0;
    return offset + n <= size_ &&
           WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, &done) && done == n;
  }
  bool read(SIZE_T offset, void* data, SIZE_T n) {
    SIZE_T done = 0;
    return offset + n <= size_ &&
           ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, &done) && done == n;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  SIZE_T size_;
};

LRESULT send(HWND w, UINT message, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(w, message, wp, lp, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

int cmd_format(HWND edit, long line) {
  LRESULT first = send(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  if (first < 0) return 1;
  LRESULT length = send(edit, EM_LINELENGTH, static_cast<WPARAM>(first), 0);
  RemoteBlock block(edit, 4096);
  if (!block.ok()) return 1;
  CHARRANGE range = {static_cast<LONG>(first), static_cast<LONG>(first + length)};
  CHARFORMAT2A format;
  memset(&format, 0, sizeof format);
  format.cbSize = sizeof format;
  if (!block.write(0, &range, sizeof range) || !block.write(64, &format, sizeof format)) return 1;
  send(edit, EM_EXSETSEL, 0, block.at(0));
  send(edit, EM_GETCHARFORMAT, SCF_SELECTION, block.at(64));
  if (!block.read(64, &format, sizeof format)) return 1;
  std::string bold = !(format.dwMask & CFM_BOLD) ? "mixed" : (format.dwEffects & CFE_BOLD) ? "1" : "0";
  std::string color;
  if (!(format.dwMask & CFM_COLOR)) {
    color = "mixed";
  } else if (format.dwEffects & CFE_AUTOCOLOR) {
    color = "auto";
  } else {
    char b[16];
    COLORREF c = format.crTextColor;
    snprintf(b, sizeof b, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    color = b;
  }
  out("bold=" + bold + " color=" + color + "\n");
  if (getenv("WINDRIVER_DEBUG")) fprintf(stderr, "mask=%08lx effects=%08lx range=%ld..%ld\n", format.dwMask, format.dwEffects, first, first + length);
  return 0;
}

// PNG without compression: zlib stream of stored deflate blocks.
uint32_t crc_table[256];

uint32_t crc(uint32_t c, const uint8_t* p, size_t n) {
  if (!crc_table[1])
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int k = 0; k < 8; ++k) v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
      crc_table[i] = v;
    }
  for (size_t i = 0; i < n; ++i) c = crc_table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

void put_be32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put_be32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put_be32(png, ~crc(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

std::string png_of(const std::vector<uint8_t>& rgb, int width, int height) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), static_cast<size_t>(width) * 3);
  }
  std::string z = "\x78\x01";
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  size_t pos = 0;
  do {
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    bool last = pos + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  put_be32(z, (b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_be32(header, static_cast<uint32_t>(width));
  put_be32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", std::string());
  return png;
}

int cmd_screenshot(HWND w, const char* file, DWORD pause_ms) {
  SetForegroundWindow(w);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pause(pause_ms);
  RECT r;
  if (!GetWindowRect(w, &r)) return 1;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 1;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
  int rows = GetDIBits(memory, bitmap, 0, height, bgra.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) return 1;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  std::string png = png_of(rgb, width, height);
  FILE* f = fopen(file, "wb");
  if (!f) return 1;
  bool written = fwrite(png.data(), 1, png.size(), f) == png.size();
  written = fclose(f) == 0 && written;
  if (!written) return 1;
  out(std::to_string(width) + "x" + std::to_string(height) + "\n");
  return 0;
}

int usage() {
  fputs("usage: windriver list | wait [--caption T] [--class C] [--pid N] [--exe NAME] [--hidden] [--timeout MS]\n"
        "       | gone HWND [--timeout MS] | controls HWND | text HWND [CTRL] | settext HWND CTRL TEXT\n"
        "       | click HWND CTRL | command HWND ID | state HWND [CTRL] | format HWND CTRL LINE\n"
        "       | screenshot HWND FILE.png [PAUSE_MS] | owner HWND | close HWND\n",
        stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // texts exactly as the controls hold them
  if (argc < 2) return usage();
  std::string c = argv[1];
  if (c == "list") return cmd_list();
  if (c == "wait") return cmd_wait(argc, argv);
  if (c == "gone") return cmd_gone(argc, argv);
  HWND w = target(argc, argv, 2);
  if (!w) {
    fputs("windriver: no such window\n", stderr);
    return 1;
  }
  HWND control = w;
  if (argc >= 4 && c != "command" && c != "screenshot") {
    control = find_control(w, argv[3]);
    if (!control) {
      fprintf(stderr, "windriver: no control %s\n", argv[3]);
      return 1;
    }
  }
  if (c == "controls") return cmd_controls(w);
  if (c == "text") {
    out(window_text(control));
    return 0;
  }
  if (c == "settext" && argc == 5) {
    send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    return window_text(control) == argv[4] ? 0 : 1;
  }
  if (c == "click" && argc == 4) {
    // The button would take a BM_CLICK even while disabled; a user could not press it then.
    if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
      fputs("windriver: the control is disabled or hidden\n", stderr);
      return 1;
    }
    return PostMessageA(control, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (c == "command" && argc == 4) {
    WPARAM id = strtoul(argv[3], nullptr, 0);
    return PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) ? 0 : 1;
  }
  if (c == "state") {
    out(std::string("enabled=") + (IsWindowEnabled(control) ? "1" : "0") +
        " visible=" + (IsWindowVisible(control) ? "1" : "0") +
        " rtl=" + ((GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? "1" : "0") + "\n");
    return 0;
  }
  if (c == "format" && argc == 5) return cmd_format(control, strtol(argv[4], nullptr, 0));
  if (c == "screenshot" && argc >= 4) return cmd_screenshot(w, argv[3], argc >= 5 ? strtoul(argv[4], nullptr, 0) : 300);
  if (c == "owner") {
    out(hex(reinterpret_cast<uintptr_t>(GetWindow(w, GW_OWNER))) + "\n");
    return 0;
  }
  if (c == "close") return PostMessageA(w, WM_CLOSE, 0, 0) ? 0 : 1;
  return usage();
}
