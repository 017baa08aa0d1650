/*
 * Turns a text into an HTML document in memory and shows it in a hosted browser, or puts it into
 * the placeholder as plain text when that fails. html_view_show creates the window, whose
 * WM_CREATE runs host_control and load_document before CreateWindowExA returns, so document_loaded
 * is settled when it is tested. The HtmlView record travels as the creation parameter and is kept
 * in the window's user data. WM_DESTROY undoes the hosting, so destroying the window releases the
 * browser and the view's hold on the site. OLE stays initialised between shows until
 * html_view_shutdown.
 */
#include "ui/html_view_win32.h"

#include <commctrl.h>
#include <ole2.h>
#include <ocidl.h>

#include "platform/mem.h"
#include "platform/str.h"
#include "platform/system_library_win32.h"
#include "ui/html_convert.h"
#include "ui/html_site_win32.h"

namespace {

const char ViewClass[] = "KivHtmlClassName";
const DWORD DocumentWaitMs = 10000;

// Set once a browser gave no document within the wait: a system without a working HTML engine
// would otherwise cost the full wait again for every later text of the process.
bool browser_unusable;
const char HeadStart[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
const char HeadCharset[] = "utf-8\"></head>";

// A non-null result carries a reference that the caller must release. A null object is accepted,
// so site->control can be passed unchecked. T must be the interface that iid names, since the cast
// cannot check it.
template <typename T>
T* query(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<T*>(out);
}

// The browser is created from its ProgID; inside the process or as a local server.
IUnknown* create_browser() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"Shell.Explorer", &clsid))) return nullptr;
  IUnknown* control = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&control))))
    return nullptr;
  return control;
}

void do_verb(HtmlSite* site, HWND window, LONG verb) {
  if (IOleObject* ole = query<IOleObject>(site->control, IID_IOleObject)) {
    ole->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(site), 0, window, &site->position);
    ole->Release();
  }
}

bool navigate_blank(IWebBrowser2* browser) {
  SysAllocStringFn alloc;
  SysFreeStringFn free_string;
  if (!find_bstr_functions(&alloc, &free_string)) return false;
  BSTR url = alloc(L"about:blank");
  if (!url) return false;
  VARIANT none = {};
  none.vt = VT_EMPTY;
  HRESULT hr = browser->Navigate(url, &none, &none, &none, &none);
  free_string(url);
  return SUCCEEDED(hr);
}

// Waits without sleeping for the browser's document, dispatching at most one message per pass,
// then loads the stream into it.
bool wait_and_load(IWebBrowser2* browser, IStream* stream) {
  DWORD start = GetTickCount();
  IDispatch* document = nullptr;
  for (;;) {
    if (SUCCEEDED(browser->get_Document(&document)) && document) break;
    document = nullptr;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // is 0x200, or 512 ms.
    if (GetTickCount() - start > DocumentWaitMs) break;
    MSG msg;
    // The null window handle takes messages for every window of the thread, so the dialog's own
    // handlers can run inside this wait.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (!document) return false;
  bool loaded = false;
  if (IPersistStreamInit* persist = query<IPersistStreamInit>(document, IID_IPersistStreamInit)) {
    if (SUCCEEDED(persist->InitNew())) loaded = SUCCEEDED(persist->Load(stream));
    persist->Release();
  }
  document->Release();
  return loaded;
}

// UTF-8 everywhere except on the 95/98 family before build 1998, whose browser lacks it.
bool use_utf8() {
  OSVERSIONINFOA info;
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return true;
  // On that family the high word of the build number holds the Windows version, so only the low
  // word is compared: Windows 95 with build 950 gets no UTF-8.
  return !(info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && LOWORD(info.dwBuildNumber) < 1998);
}

// The document, built in the global block `block` of `size` bytes (zero-filled): "<html>", the
// charset header, the text (its own "<html>" dropped), the style block in front of plain text,
// and in UTF-8 with a byte-order mark when the conversion succeeds.
void build_document(char* block, uint32_t size, const char* text) {
  // Must be asked of the text alone: the closing tags added below would make every document count
  // as HTML.
  bool closing = has_closing_tag(text);
  bool utf8 = use_utf8();
  char* end = str_copy(block, "<html>");
  char* charset = nullptr;
  if (utf8) {
    end = str_copy(end, HeadStart);
    charset = end;
    end = str_copy(end, HeadCharset);
  }
  const char* body = text;
  while (*body == ' ') ++body;
  if (str_compare_ci_n(body, "<html>", 6) == 0) {
    str_copy(end, body + 6);
  } else {
    end = str_copy(end, text);
    str_copy(end, "</html>");
  }
  // The result fits the block: header and tags add at most 93 bytes, the style block 54 and the
  // terminator 1, which is 148 of the 256 that html_buffer_size adds to six bytes per character.
  if (!closing) html_from_plain_text(block);
  if (!utf8) return;
  WCHAR* wide = static_cast<WCHAR*>(mem_alloc(size * 2));
  if (!wide) return;
  // The text goes through UTF-16 and comes back three bytes further on, which leaves room for the
  // byte-order mark. The block can be overwritten because wide holds the whole text by then.
  bool converted = MultiByteToWideChar(CP_ACP, 0, block, -1, wide, size) > 0 &&
                   WideCharToMultiByte(CP_UTF8, 0, wide, -1, block + 3, size - 3,
                                       nullptr, nullptr) > 0;
  mem_free(wide);
  if (converted) {
    block[0] = static_cast<char>(0xEF);
    block[1] = static_cast<char>(0xBB);
    block[2] = static_cast<char>(0xBF);
  } else if (charset) {
    // The header is still in place: a charset name the browser does not know makes it use ANSI.
    *charset = '_';
  }
}

void load_document(HtmlView* view, const char* text) {
  if (!view->browser) return;
  navigate_blank(view->browser);
  uint32_t size = html_buffer_size(str_length(text));
  if (size == 0) return;
  // CreateStreamOnHGlobal needs a movable block, which GHND gives along with the zero fill.
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return;
  char* bytes = static_cast<char*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return;
  }
  build_document(bytes, size, text);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE makes the stream own the block and free it at its last release; only when no stream was
  // created is it freed here.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
    GlobalFree(block);
    return;
  }
  view->document_loaded = wait_and_load(view->browser, stream);
  // A document that refuses InitNew or the stream counts like a timeout: host_control then gives
  // up at once for later texts.
  if (!view->document_loaded) browser_unusable = true;
  stream->Release();
}

// Creating the view window hosts the browser and loads the document, synchronously.
void host_control(HtmlView* view, HWND window) {
  OSVERSIONINFOA info;
  info.dwOSVersionInfoSize = sizeof(info);
  if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 1 &&
      info.dwMajorVersion <= 4)
    return;  // NT 4 and older: no browser, the fallback follows
  if (browser_unusable) return;
  // CreateWindowExA has not returned yet, so the record learns its window here, before the message
  // loop of the wait can run other code.
  view->window = window;
  HtmlSite* site = html_site_create(window);
  if (!site) return;
  view->site = site;
  site->control = create_browser();
  if (site->control) {
    if (IOleObject* ole = query<IOleObject>(site->control, IID_IOleObject)) {
      // The site must be set before the verbs below, which make the browser ask it for its window
      // and rectangles.
      ole->SetClientSite(static_cast<IOleClientSite*>(site));
      ole->Release();
      if (IPersistStreamInit* persist = query<IPersistStreamInit>(site->control, IID_IPersistStreamInit)) {
        persist->InitNew();
        persist->Release();
      }
    }
    do_verb(site, window, OLEIVERB_INPLACEACTIVATE);
    do_verb(site, window, OLEIVERB_SHOW);
    do_verb(site, window, OLEIVERB_UIACTIVATE);
    view->browser = query<IWebBrowser2>(site->control, IID_IWebBrowser2);
    if (view->browser) view->browser->put_Offline(1);
  }
  load_document(view, view->text);
}

void close_control(HtmlSite* site) {
  if (IOleObject* ole = query<IOleObject>(site->control, IID_IOleObject)) {
    ole->Close(OLECLOSE_NOSAVE);
    // Browser and site hold references to each other; the browser must drop its own here or the
    // site's count could not reach zero.
    ole->SetClientSite(nullptr);
    ole->Release();
  }
  if (IOleInPlaceObject* in_place = query<IOleInPlaceObject>(site->control, IID_IOleInPlaceObject)) {
    in_place->UIDeactivate();
    in_place->InPlaceDeactivate();
    in_place->Release();
  }
  if (site->control) site->control->Release();
  // Cleared so that the site's last Release does not release the control a second time.
  site->control = nullptr;
}

LRESULT CALLBACK html_view_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HtmlView* view = reinterpret_cast<HtmlView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
      break;
    case WM_CREATE:
      if (view) host_control(view, window);
      break;
    case WM_SIZE:
      if (view && view->site) {
        HtmlSite* site = view->site;
        SetRect(&site->position, 0, 0, LOWORD(lparam), HIWORD(lparam));
        if (IOleInPlaceObject* in_place = query<IOleInPlaceObject>(site->control, IID_IOleInPlaceObject)) {
          in_place->SetObjectRects(&site->position, &site->position);
          in_place->Release();
        }
      }
      break;
    case WM_DESTROY:
      if (view) {
        if (view->browser) view->browser->Release();
        view->browser = nullptr;
        if (view->site) {
          close_control(view->site);
          view->site->Release();
          view->site = nullptr;
        }
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void register_view_class(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS;
  wc.lpfnWndProc = html_view_wndproc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = ViewClass;
  RegisterClassA(&wc);  // fails harmlessly when the class exists
}

// No browser, or no document in time: the placeholder shows the text as plain text.
void show_fallback(HtmlView* view, HWND placeholder, const char* text) {
  if (view->window) DestroyWindow(view->window);
  view->window = nullptr;
  ShowWindow(placeholder, SW_SHOW);
  uint32_t size = html_buffer_size(str_length(text));
  char* buffer = size ? static_cast<char*>(mem_alloc(size)) : nullptr;
  if (!buffer) return;
  str_copy(buffer, text);
  // Plain text is folded by the way through HTML and back: two CR LF pairs become one break tag
  // and end as one line break. A single pair ends as a space, because the closing tag of the style
  // block makes the text count as HTML.
  if (!has_closing_tag(buffer)) html_from_plain_text(buffer);
  char* plain = plain_text_from_html(buffer);
  if (plain) SetWindowTextA(placeholder, plain);
  mem_free(plain);
  mem_free(buffer);
}

}  // namespace

void html_view_show(HtmlView* view, HINSTANCE instance, HWND placeholder, const char* text) {
  if (!view->ole_initialized) {
    OleInitialize(nullptr);
    InitCommonControls();
    view->ole_initialized = true;
  }
  // Cleared first, or the success of an earlier show would suppress the fallback.
  view->document_loaded = false;
  ShowWindow(placeholder, SW_HIDE);
  register_view_class(instance);
  view->instance = instance;
  view->text = text;
  HWND parent = GetParent(placeholder);
  RECT r;
  GetWindowRect(placeholder, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  // WM_DESTROY has to release the old browser and site before WM_CREATE stores new ones in the
  // same record.
  if (view->window) DestroyWindow(view->window);
  view->window = nullptr;
  // One pixel stays free at the left and right: a placeholder from 10 to 210 gives x 11 and width
  // 198.
  HWND window = CreateWindowExA(0, ViewClass, nullptr, WS_CHILD, r.left + 1, r.top, r.right - r.left - 2,
                                r.bottom - r.top, parent, nullptr, instance, view);
  if (window) {
    view->window = window;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  if (!view->document_loaded) show_fallback(view, placeholder, text);
  // The text is only borrowed, so no pointer to it is kept after the call.
  view->text = nullptr;
}

void html_view_close(HtmlView* view) {
  if (!view) return;
  if (view->window) DestroyWindow(view->window);
  view->window = nullptr;
}

void html_view_shutdown(HtmlView* view) {
  // Close the view first, and call this on the thread that showed it: OLE counts initialisations
  // per thread, and the browser's interfaces must be released before it goes.
  if (view && view->ole_initialized) {
    OleUninitialize();
    view->ole_initialized = false;
  }
}
