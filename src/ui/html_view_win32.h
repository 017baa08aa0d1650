// The HTML viewer: hosts the system's web-browser control in a child window laid over a
// placeholder control of a dialog and loads the text into it from memory (plain text is turned
// into HTML first). When the browser cannot be hosted or its document is not ready within 10
// seconds, the view removes itself and the placeholder shows the text as plain text instead.
#pragma once

#include <windows.h>
#include <exdisp.h>

struct HtmlSite;

struct HtmlView {
  HINSTANCE instance;    // registers the window class and creates the window
  HWND window;           // the view window, or null
  HtmlSite* site;        // while the browser is hosted
  IWebBrowser2* browser;
  const char* text;      // the caller's text, only during html_view_show
  bool ole_initialized;  // this record initialised OLE (once)
  bool document_loaded;  // the last html_view_show loaded its document
};

// Shows `text` over `placeholder`, replacing an earlier view window of the same record. Returns
// once the document is loaded or the fallback text is in the placeholder.
void html_view_show(HtmlView* view, HINSTANCE instance, HWND placeholder, const char* text);
// Destroys the view window, if any; the record stays for a later show.
void html_view_close(HtmlView* view);
// At process end: balances the record's OLE initialisation.
void html_view_shutdown(HtmlView* view);
