// The prompt dialogs in-process under Wine: their templates read back from the resources, and the
// two questions answered by a second thread that finds each dialog, reads it and presses buttons
// as a user would (the dialogs run modally on the test's own thread, as in the module).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_fixture.h"
#include "platform/str.h"
#include "script/actions.h"
#include "script/settings.h"
#include "ui/app_values_win32.h"
#include "ui/format_number_win32.h"
#include "ui/password_dialog_win32.h"
#include "ui/prompts_win32.h"
#include "zip/stop_state.h"

namespace {

// --- Templates ----------------------------------------------------------------------------------

struct Item {
  // -1 for a control without an ID of its own; read_template brings both stored forms to this
  // value.
  int id;
  std::string cls;  // "Button", "Edit", "Static" or the class name given
  uint32_t style;   // the bits the test compares (see kStyleMask)
  // Dialog units, not pixels. They are signed: the group box of the replace dialog starts at y =
  // -1.
  int x, y, w, h;
  std::string text;
};

// Serves both as the result of read_template and as the expected table. expect_template checks
// font and point size against fixed values, so the tables' own entries for them are not compared.
struct Template {
  uint32_t style;
  int x, y, w, h;
  std::string caption, font;
  int point_size;
  std::vector<Item> items;
};

// Reads one variable-length field and returns the position after it. The field is either 0xFFFF
// and an ordinal, or UTF-16 text ending in a zero word; an empty field is that zero word alone.
// Characters are narrowed to one byte, which is enough for the ASCII texts in the tables.
const uint16_t* take_sz_or_ord(const uint16_t* p, std::string* out) {
  out->clear();
  if (*p == 0xFFFF) {
    static const char* const atoms[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    // Predefined classes are stored as numbers from 0x80: 0x81 gives index 1, "Edit". Any other
    // ordinal is kept visible, so 7 becomes "#7".
    uint16_t atom = p[1];
    *out = atom >= 0x80 && atom <= 0x85 ? atoms[atom - 0x80] : "#" + std::to_string(atom);
    return p + 2;
  }
  while (*p) out->push_back(static_cast<char>(*p++));
  return p + 1;
}

// An extended dialog template of the test program's resources (the module's, linked in).
bool read_template(const char* name, Template* t) {
  HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (!found) return false;
  // The pointer leads into the loaded module, so there is nothing to free.
  const uint8_t* base = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  const uint16_t* w = reinterpret_cast<const uint16_t*>(base);
  // A template of the older kind begins with its style instead of this version and signature pair,
  // and none of the offsets below would fit it.
  if (w[0] != 1 || w[1] != 0xFFFF) return false;  // DLGTEMPLATEEX
  // Version and signature take 4 bytes, help ID and extended style 4 each, which puts the style at
  // byte 12. The item count follows at byte 16, which is word 8.
  t->style = *reinterpret_cast<const uint32_t*>(base + 12);
  uint16_t count = w[8];
  t->x = static_cast<int16_t>(w[9]);
  t->y = static_cast<int16_t>(w[10]);
  t->w = static_cast<int16_t>(w[11]);
  t->h = static_cast<int16_t>(w[12]);
  // The fixed header is 13 words, or 26 bytes. From here on positions depend on the length of each
  // text, so the fields must be taken in exactly this order.
  const uint16_t* p = w + 13;
  std::string ignored;
  p = take_sz_or_ord(p, &ignored);  // menu
  p = take_sz_or_ord(p, &ignored);  // class
  p = take_sz_or_ord(p, &t->caption);
  // A font block is present only when the dialog style asks for a font; this reader relies on that
  // for the templates it is given.
  t->point_size = p[0];
  p += 3;  // point size, weight, italic + charset
  p = take_sz_or_ord(p, &t->font);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* q = reinterpret_cast<const uint8_t*>(p);
    // Each item starts on a 4-byte boundary counted from the start of the template: offset 50 is
    // rounded up to 52, and 52 stays 52.
    q = base + ((q - base + 3) & ~static_cast<uintptr_t>(3));
    Item item;
    // An item begins with help ID and extended style, hence style at 8, position at 12, ID at 20
    // and the class field at 24.
    item.style = *reinterpret_cast<const uint32_t*>(q + 8);
    const int16_t* pos = reinterpret_cast<const int16_t*>(q + 12);
    item.x = pos[0];
    item.y = pos[1];
    item.w = pos[2];
    item.h = pos[3];
    item.id = *reinterpret_cast<const int32_t*>(q + 20);
    // An ID of -1 may be stored in 16 or 32 bits; both are brought to one value so that the tables
    // need one spelling.
    if (item.id == 0xFFFF) item.id = -1;
    p = reinterpret_cast<const uint16_t*>(q + 24);
    p = take_sz_or_ord(p, &item.cls);
    // By atom or by name in any case: both make the same control.
    for (char& c : item.cls) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The name is all lower case by now, so "BUTTON" has become "button" and ends as "Button", the
    // spelling of the atom table.
    if (!item.cls.empty()) item.cls[0] = static_cast<char>(item.cls[0] - 'a' + 'A');
    p = take_sz_or_ord(p, &item.text);
    // The last word of an item counts the bytes of creation data behind it. They are skipped, and
    // the next round aligns the position again.
    uint16_t extra = *p++;
    p = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + extra);
    t->items.push_back(item);
  }
  return true;
}

// The style bits that say what a control is (its type and the options the tables name).
const uint32_t kStaticBits = 0x1F | SS_PATHELLIPSIS;  // type and ellipsis
const uint32_t kEditBits = ES_PASSWORD | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
const uint32_t kButtonBits = 0x0F;  // BS_ type

// The low style bits mean different things in different classes: 0x80 is ES_AUTOHSCROLL in an edit
// field but SS_NOPREFIX in a static. The mask therefore follows the class, and anything that is
// neither static nor edit is treated as a button.
uint32_t kind_bits(const Item& i) {
  if (i.cls == "Static") return i.style & kStaticBits;
  if (i.cls == "Edit") return i.style & kEditBits;
  return i.style & kButtonBits;
}

void expect_template(const char* name, const Template& want) {
  Template got;
  ASSERT_TRUE(read_template(name, &got)) << name;
  EXPECT_EQ(got.caption, want.caption) << name;
  EXPECT_EQ(got.x, want.x) << name;
  EXPECT_EQ(got.y, want.y) << name;
  EXPECT_EQ(got.w, want.w) << name;
  EXPECT_EQ(got.h, want.h) << name;
  EXPECT_EQ(got.font, "MS Shell Dlg") << name;
  EXPECT_EQ(got.point_size, 8) << name;
  // DS_CENTER is in the mask so that a dialog centred unexpectedly fails as well. Style bits
  // outside the mask, such as those for the font, are ignored.
  const uint32_t frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  EXPECT_EQ(got.style & frame, want.style) << name;
  // Must stop here on a mismatch, because the loop indexes the items read by the size of the
  // expected list.
  ASSERT_EQ(got.items.size(), want.items.size()) << name;
  for (size_t i = 0; i < want.items.size(); ++i) {
    const Item& g = got.items[i];
    const Item& w = want.items[i];
    SCOPED_TRACE(std::string(name) + " item " + std::to_string(i) + " (" + w.text + ")");
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(g.cls, w.cls);
    EXPECT_EQ(kind_bits(g), w.style);
    EXPECT_EQ(g.x, w.x);
    EXPECT_EQ(g.y, w.y);
    EXPECT_EQ(g.w, w.w);
    EXPECT_EQ(g.h, w.h);
    EXPECT_EQ(g.text, w.text);
    EXPECT_TRUE(g.style & WS_VISIBLE);
    // A group box has the class Button but takes no focus, so no tab stop is demanded of it.
    bool tab = g.cls == "Button" && w.style != BS_GROUPBOX;
    if (g.cls == "Edit" || tab) {
      EXPECT_TRUE(g.style & WS_TABSTOP);
    }
  }
}

const uint32_t kPrompt = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The rows follow the order of the resource, which is also the tab order. Controls 104 and 106
// describe the file on disk, 105 and 107 the one about to replace it.
TEST(PromptTemplates, ReplaceFileDialog) {
  expect_template(
      "REPLACEFILEDLG",
      {kPrompt, 52, 42, 168, 145, "Confirm file replace", "", 8,
       {
           {-1, "Static", SS_CENTER, 9, 8, 149, 8, "The following file already exists"},
           {101, "Static", SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS, 9, 18, 149, 8, ""},
           {-1, "Static", SS_LEFT, 9, 33, 149, 8, "Would you like to replace the existing file"},
           {102, "Static", SS_ICON, 10, 46, 18, 20, ""},
           {104, "Static", SS_LEFT, 37, 47, 121, 8, ""},
           {106, "Static", SS_LEFT, 37, 57, 121, 8, ""},
           {-1, "Static", SS_LEFT, 9, 71, 149, 8, "with this one ?"},
           {103, "Static", SS_ICON, 10, 84, 18, 20, ""},
           {105, "Static", SS_LEFT, 37, 85, 121, 8, ""},
           {107, "Static", SS_LEFT, 37, 95, 121, 8, ""},
           {-1, "Button", BS_GROUPBOX, 2, -1, 164, 111, ""},
           {108, "Button", BS_DEFPUSHBUTTON, 9, 115, 50, 13, "&Yes"},
           {111, "Button", BS_PUSHBUTTON, 59, 115, 50, 13, "Yes to &All"},
           {110, "Button", BS_PUSHBUTTON, 109, 115, 50, 13, "&Rename"},
           {109, "Button", BS_PUSHBUTTON, 9, 128, 50, 13, "&No"},
           {112, "Button", BS_PUSHBUTTON, 59, 128, 50, 13, "No to A&ll"},
           {113, "Button", BS_PUSHBUTTON, 109, 128, 50, 13, "&Cancel"},
       }});
}

// Edit field 102 stands before the labels above it, since the dialog manager offers the initial
// focus to the first tab stop.
TEST(PromptTemplates, RenameDialog) {
  expect_template("RENAMEDLG", {kPrompt, 96, 82, 158, 93, "Rename", "", 8,
                                {
                                    {102, "Edit", ES_AUTOHSCROLL | WS_BORDER, 6, 49, 145, 12, ""},
                                    {1, "Button", BS_DEFPUSHBUTTON, 22, 74, 50, 14, "OK"},
                                    {2, "Button", BS_PUSHBUTTON, 83, 74, 50, 14, "Cancel"},
                                    {-1, "Static", SS_LEFT, 6, 11, 145, 8, "Rename file"},
                                    {101, "Edit", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 6, 22, 145, 12, ""},
                                    {-1, "Static", SS_LEFT, 6, 38, 145, 8, "to"},
                                    {-1, "Button", BS_GROUPBOX, 3, 2, 153, 67, ""},
                                }});
}

// The label with the mnemonic must come directly before edit field 101: Alt+E on a static moves
// the focus to the next control that can take it.
TEST(PromptTemplates, PasswordDialog) {
  expect_template("GETPASSWORD1",
                  {kPrompt | DS_CENTER, 38, 46, 183, 67, "Enter password", "", 8,
                   {
                       {-1, "Static", SS_LEFT, 6, 8, 170, 8, "&Enter password for the encrypted file:"},
                       {101, "Edit", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER, 6, 26, 170, 12, ""},
                       {1, "Button", BS_DEFPUSHBUTTON, 36, 48, 50, 14, "OK"},
                       {2, "Button", BS_PUSHBUTTON, 96, 48, 50, 14, "Cancel"},
                       {102, "Static", SS_LEFT | SS_PATHELLIPSIS, 6, 16, 170, 8, ""},
                   }});
}

TEST(PromptTemplates, NextVolumeDialogIsPresent) {
  Template t;
  ASSERT_TRUE(read_template("ASKNEXTVOL", &t));
  EXPECT_EQ(t.caption, "Next volume is required");
}

// --- Questions driven by a second thread ----------------------------------------------------------

std::string item_text(HWND dialog, int id) {
  // The call comes from the second thread while the dialog's modal loop answers it; text beyond
  // 1,023 characters would be cut.
  char text[1024];
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// inspect runs on the second thread before the button is pressed, so a test may read what it
// captured only after join().
struct Step {
  const char* caption;                 // the dialog this step waits for
  std::function<void(HWND)> inspect;   // may be empty
  int button;                          // pressed with BM_CLICK; IDCANCEL without such a button: Escape
};

// Plays the steps against the dialogs of this process, one after the other, each within 10 s.
class UserThread {
 public:
  explicit UserThread(std::vector<Step> steps) : steps_(std::move(steps)), thread_([this] { run(); }) {}
  // A std::thread destroyed while joinable ends the process, so leaving a scope early must join
  // too. The check in join() makes a second call harmless.
  ~UserThread() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  int done() const { return done_; }

 private:
  void run() {
    for (const Step& s : steps_) {
      HWND dialog = nullptr;
      // 400 rounds of 25 ms give the 10 seconds.
      for (int i = 0; i < 400 && !dialog; ++i) {
        HWND w = FindWindowA("#32770", s.caption);
        DWORD pid = 0;
        if (w) GetWindowThreadProcessId(w, &pid);
        // Another process may show the same caption, hence the process check. A modal dialog
        // becomes visible after WM_INITDIALOG, so its fields are filled by then.
        if (w && pid == GetCurrentProcessId() && IsWindowVisible(w)) dialog = w;
        else Sleep(25);
      }
      // A dialog that never comes ends the whole play; the test sees it as a done() below the
      // number of steps.
      if (!dialog) return;
      if (s.inspect) s.inspect(dialog);
      HWND button = GetDlgItem(dialog, s.button);
      // Posted, not sent: a sent click would hold this thread until the handler returned, and a
      // further dialog opened by that handler would find nobody to answer it.
      if (button) PostMessageA(button, BM_CLICK, 0, 0);
      else PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(s.button, BN_CLICKED), 0);
      // Waits for the window to go, or a following step with the same caption could find the
      // dialog just answered.
      for (int i = 0; i < 400 && IsWindow(dialog); ++i) Sleep(25);
      ++done_;
    }
  }
  std::vector<Step> steps_;
  std::atomic<int> done_{0};
  // Declared last on purpose: members are initialised in this order, and the thread uses steps_
  // and done_ as soon as it starts.
  std::thread thread_;
};

const char* kReplace = "Confirm file replace";
const char* kRename = "Rename";
const char* kPassword = "Enter password";
// DOS date and time: the year counts from 1980, so 21 is 2001, and seconds are stored halved, so 3
// is 6.
const uint32_t kWhen = (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u;  // 2001-02-03 04:05:06

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sfx_settings();
    stop_state = StopRunning;
    main_dialog = nullptr;
    // The templates are linked into the test program, so its own module handle stands in as the
    // application's.
    app_instance = GetModuleHandleA(nullptr);
    dir.enter();
  }
  void TearDown() override {
    reset_sfx_settings();
    stop_state = StopRunning;
  }
  // The replace question about `name` (relative to the scratch folder); returns the answer slot.
  char ask(char* name, uint64_t size = 5, uint32_t when = kWhen) {
    // '?' is none of the answer letters, so a question that leaves the slot alone is noticed.
    char answer = '?';
    prompt_ask_replace(&answer, name, size, when);
    return answer;
  }
  ScratchFolder dir;
};

// The "all" buttons give the same letter as the single ones; only the two flags tell them apart.
struct AnswerCase {
  int button;
  char letter;
  bool overwrite_all, skip_existing;
  int32_t stop;
};

TEST_F(Prompts, EachReplaceAnswer) {
  // The replace dialog has no control with the ID IDCANCEL, so the last case goes through the
  // Escape path of UserThread.
  const AnswerCase cases[] = {
      {108, 'Y', false, false, StopRunning},   {109, 'N', false, false, StopRunning},
      {111, 'Y', true, false, StopRunning},    {112, 'N', false, true, StopRunning},
      {113, 'C', false, false, StopRequested}, {IDCANCEL, 'C', false, false, StopRequested},
  };
  dir.write("a.txt", "old");
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.button);
    // Needed for every case: an "all" answer kept from the previous one would decide this question
    // without a dialog.
    reset_sfx_settings();
    stop_state = StopRunning;
    // Must exist before ask(), which does not return until somebody answers the dialog.
    UserThread user({{kReplace, nullptr, c.button}});
    char name[1024] = "a.txt";
    EXPECT_EQ(ask(name), c.letter);
    // ask() can return while the thread is still waiting for the window to vanish, before it
    // counts the step.
    user.join();
    EXPECT_EQ(user.done(), 1);
    EXPECT_EQ(sfx_settings.overwrite_all, c.overwrite_all);
    EXPECT_EQ(sfx_settings.skip_existing, c.skip_existing);
    EXPECT_EQ(stop_state, c.stop);
  }
}

TEST_F(Prompts, ReplaceShowsNameSizesAndTimes) {
  CreateDirectoryA(dir.path("sub").c_str(), nullptr);
  dir.write("sub\\a.txt", std::string(1234567, 'x'));
  std::string shown[5];
  UserThread user({{kReplace,
                    [&](HWND d) {
                      const int ids[] = {101, 104, 105, 106, 107};
                      for (int i = 0; i < 5; ++i) shown[i] = item_text(d, ids[i]);
                    },
                    109}});
  char name[1024] = "sub/a.txt";
  // The size needs more than 32 bits; cut to 32 it would show as 1,073,741,824.
  EXPECT_EQ(ask(name, 5368709120ull), 'N');
  user.join();
  EXPECT_EQ(shown[0], "sub\\a.txt");
  EXPECT_EQ(shown[1], "1,234,567 bytes");
  EXPECT_EQ(shown[2], "5,368,709,120 bytes");
  // The file was written just now, so only the fixed beginning of its time can be compared.
  EXPECT_EQ(shown[3].rfind("modified on ", 0), 0u) << shown[3];
  EXPECT_EQ(shown[4], "modified on 2/3/2001 4:05 AM");
}

TEST_F(Prompts, ExistingFolderAndEmptyMemberShowNoSizes) {
  CreateDirectoryA(dir.path("folder").c_str(), nullptr);
  std::string shown[4];
  UserThread user({{kReplace,
                    [&](HWND d) {
                      const int ids[] = {104, 105, 106, 107};
                      for (int i = 0; i < 4; ++i) shown[i] = item_text(d, ids[i]);
                    },
                    109}});
  char name[1024] = "folder";
  EXPECT_EQ(ask(name, 0), 'N');
  user.join();
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[1], "");
  // A folder has a time but no size, so this line is filled while the one for its size stays
  // empty.
  EXPECT_NE(shown[2], "");
  EXPECT_EQ(shown[3], "modified on 2/3/2001 4:05 AM");
}

TEST_F(Prompts, VanishedFileShowsOnlyItsName) {
  std::string shown[5];
  UserThread user({{kReplace,
                    [&](HWND d) {
                      const int ids[] = {101, 104, 105, 106, 107};
                      for (int i = 0; i < 5; ++i) shown[i] = item_text(d, ids[i]);
                    },
                    108}});
  char name[1024] = "gone.txt";
  EXPECT_EQ(ask(name), 'Y');
  user.join();
  EXPECT_EQ(shown[0], "gone.txt");
  // The new file's size and time stay blank too, although ask() passes both.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(shown[i], "") << i;
}

TEST_F(Prompts, AnswersForAllFilesDecideWithoutDialogAndClearReadOnly) {
  dir.write("ro.txt", "old");
  SetFileAttributesA(dir.path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  sfx_settings.overwrite_all = true;
  char name[1024] = "ro.txt";
  EXPECT_EQ(ask(name), 'Y');  // no dialog: nothing would answer it
  // For a missing file the call returns all bits set, so this also fails if the file was deleted
  // instead of made writable.
  EXPECT_EQ(GetFileAttributesA(dir.path("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  sfx_settings.overwrite_all = false;
  sfx_settings.skip_existing = true;
  EXPECT_EQ(ask(name), 'N');
}

TEST_F(Prompts, RenameKeepsSeventyNineCharacters) {
  dir.write("a.txt", "old");
  std::string present, start;
  UserThread user({{kReplace, nullptr, 110},
                   {kRename,
                    [&](HWND d) {
                      present = item_text(d, 101);
                      start = item_text(d, 102);
                      SetDlgItemTextA(d, 102, std::string(100, 'n').c_str());
                    },
                    IDOK}});
  // The new name comes back in this buffer, which is why ask() takes it as writable.
  char name[1024] = "a.txt";
  EXPECT_EQ(ask(name), 'R');
  user.join();
  EXPECT_EQ(present, "a.txt");
  EXPECT_EQ(start, "a.txt");
  EXPECT_EQ(std::string(name), std::string(79, 'n'));
}

TEST_F(Prompts, RenameCancelledAsksAgain) {
  dir.write("a.txt", "old");
  // The third step proves the return to the question: if the cancelled rename had ended it, done()
  // would stay at 2.
  UserThread user({{kReplace, nullptr, 110}, {kRename, nullptr, IDCANCEL}, {kReplace, nullptr, 109}});
  char name[1024] = "a.txt";
  EXPECT_EQ(ask(name), 'N');
  user.join();
  EXPECT_EQ(user.done(), 3);
  EXPECT_STREQ(name, "a.txt");
}

TEST_F(Prompts, PasswordTypedIsCutKeptAndWiped) {
  std::string member;
  UserThread user({{kPassword,
                    [&](HWND d) {
                      member = item_text(d, 102);
                      SetDlgItemTextA(d, 101, std::string(140, 'p').c_str());
                    },
                    IDOK}});
  char out[128];
  EXPECT_TRUE(prompt_ask_password(1, "dir\\member.bin", out, sizeof out));
  user.join();
  EXPECT_EQ(member, "dir\\member.bin");
  // 140 characters are typed; the buffer of 128 leaves room for 127 and the terminator.
  EXPECT_EQ(std::string(out), std::string(127, 'p'));
  EXPECT_STREQ(sfx_settings.password, out);
  for (char c : typed_password) ASSERT_EQ(c, 0);
  // Known now: the next member gets it without a dialog, cut to the caller's capacity.
  char small[8];
  EXPECT_TRUE(prompt_ask_password(1, "next", small, sizeof small));
  EXPECT_STREQ(small, "ppppppp");
  EXPECT_EQ(stop_state, StopRunning);
}

TEST_F(Prompts, PasswordCancelStopsAndEmptyOkDoesNot) {
  // Filled beforehand to show that a refused question empties the buffer instead of leaving it
  // alone.
  char out[128] = "stale";
  {
    // The inner scope joins the thread before the checks. The empty OK comes first because the
    // cancel below leaves the stop requested.
    UserThread user({{kPassword, nullptr, IDOK}});
    EXPECT_FALSE(prompt_ask_password(1, "m", out, sizeof out));
  }
  EXPECT_STREQ(out, "");
  EXPECT_EQ(stop_state, StopRunning);
  EXPECT_STREQ(sfx_settings.password, "");
  {
    UserThread user({{kPassword, [](HWND d) { SetDlgItemTextA(d, 101, "typed"); }, IDCANCEL}});
    EXPECT_FALSE(prompt_ask_password(1, "m", out, sizeof out));
  }
  EXPECT_STREQ(out, "");
  EXPECT_EQ(stop_state, StopRequested);
  EXPECT_STREQ(sfx_settings.password, "");
  for (char c : typed_password) ASSERT_EQ(c, 0);
}

TEST_F(Prompts, SwitchPasswordAsksNothing) {
  str_copy(sfx_settings.password, "from switch");
  char out[128];
  EXPECT_TRUE(prompt_ask_password(1, "m", out, sizeof out));  // no dialog: nothing would answer it
  EXPECT_STREQ(out, "from switch");
}

TEST(FormatNumber, GroupsDigitsForTheLocale) {
  char b[50];
  format_number(0, b, sizeof b);
  EXPECT_STREQ(b, "0");
  format_number(1234567, b, sizeof b);
  EXPECT_STREQ(b, "1,234,567");
  // The largest 64-bit value: 20 digits and 6 separators, 26 characters before the terminator. The
  // separators expected here are those of a US English locale.
  format_number(18446744073709551615ull, b, sizeof b);
  EXPECT_STREQ(b, "18,446,744,073,709,551,615");
  // "1,234,567" needs 10 bytes with its terminator. The buffer still holds the previous number, so
  // the empty result must have been written.
  format_number(1234567, b, 5);  // too small: empty, not cut
  EXPECT_STREQ(b, "");
}

}  // namespace
