/*
 * Answers the questions a hosted browser asks its container: which window it lives in, which
 * rectangles it may fill and which services it gets. The browser reaches the interfaces through
 * QueryInterface or GetWindowContext, and both hand out pointers to this one object and count a
 * reference. Activation calls succeed, while most optional services answer E_NOTIMPL, so the
 * browser does without them.
 */
#include "ui/html_site_win32.h"

HtmlSite* html_site_create(HWND host) {
  HtmlSite* site = new HtmlSite();  // null when exhausted (-fcheck-new)
  if (!site) return nullptr;
  // This first reference is the caller's, to be given up with Release. The value-initialising new
  // has already set control to null and position to zeros.
  site->refs = 1;
  site->host = host;
  return site;
}

HRESULT HtmlSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IUnknown must give the same pointer at every query, because COM compares objects by it; the
  // IOleClientSite base is the one chosen here.
  if (IsEqualIID(iid, IID_IOleClientSite) || IsEqualIID(iid, IID_IUnknown)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceSite)) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceFrame)) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
  } else {
    // Also IOleWindow and IOleInPlaceUIWindow: the browser then keeps to what it was given.
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// A plain increment, so the references must be counted on one thread.
ULONG HtmlSite::AddRef() { return ++refs; }

ULONG HtmlSite::Release() {
  if (--refs != 0) return refs;
  // Null when no browser was created or when the control was already closed and released.
  if (control) control->Release();
  delete this;
  return 0;
}

HRESULT HtmlSite::SaveObject() { return E_NOTIMPL; }
HRESULT HtmlSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
HRESULT HtmlSite::GetContainer(IOleContainer**) { return E_NOINTERFACE; }
HRESULT HtmlSite::ShowObject() { return S_OK; }
HRESULT HtmlSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT HtmlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT HtmlSite::GetWindow(HWND* window) {
  // Once the view window is destroyed the caller gets S_FALSE and its variable stays untouched.
  if (!IsWindow(host)) return S_FALSE;
  *window = host;
  return S_OK;
}
HRESULT HtmlSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT HtmlSite::CanInPlaceActivate() { return S_OK; }
HRESULT HtmlSite::OnInPlaceActivate() { return S_OK; }
HRESULT HtmlSite::OnUIActivate() { return S_OK; }

HRESULT HtmlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame pointer handed out is a counted reference that the browser releases.
  AddRef();
  *document = nullptr;
  // Zeros leave both rectangles empty if the client area cannot be read.
  RECT client = {0, 0, 0, 0};
  GetClientRect(host, &client);
  *position = client;
  *clip = client;
  info->cb = sizeof(OLEINPLACEFRAMEINFO);
  info->fMDIApp = FALSE;
  info->hwndFrame = host;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT HtmlSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT HtmlSite::OnUIDeactivate(BOOL) { return E_NOTIMPL; }
HRESULT HtmlSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT HtmlSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT HtmlSite::DeactivateAndUndo() { return E_NOTIMPL; }
HRESULT HtmlSite::OnPosRectChange(LPCRECT) { return S_OK; }

HRESULT HtmlSite::GetBorder(LPRECT) { return E_NOTIMPL; }
HRESULT HtmlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT HtmlSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT HtmlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return E_NOTIMPL; }
HRESULT HtmlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT HtmlSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
HRESULT HtmlSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT HtmlSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT HtmlSite::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT HtmlSite::TranslateAccelerator(LPMSG, WORD) { return S_OK; }

HRESULT HtmlSite::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT HtmlSite::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT HtmlSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) {
  // The first name's id is marked unknown as well, for a caller that reads the id despite the
  // error.
  if (ids) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}
HRESULT HtmlSite::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}
