/*
 * Hosts an external library's object in a grey child window and forwards calls to the library's
 * entries. Create drives the start: Load finds the library, binds its entries and passes the
 * parameter text, then the window is made, hidden and handed to CreateEmbeddedObject. The
 * forwarders work through m_entries, which Unload clears, so they answer -1 without a library. The
 * callback and the model folder source are shared by the bindings and must be set before the Load
 * or Create that uses them.
 */
#include "common/extlink.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"

namespace {

void* script_callback = nullptr;
CString (*model_folder)() = nullptr;

constexpr char16_t DLL_WND_CLASS[] = u"DelvoDllWnd";

// The class has no background brush, so the grey comes from here. BeginPaint and EndPaint mark the
// area as painted; without them Windows would keep sending WM_PAINT.
LRESULT dll_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &r, grey);
    DeleteObject(grey);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void register_class() {
  WNDCLASSW existing;
  // Each window creation comes through here, and registering an existing class again would fail.
  if (GetClassInfoW(nullptr, DLL_WND_CLASS, &existing)) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &dll_wnd_proc;
  wc.lpszClassName = DLL_WND_CLASS;
  RegisterClassW(&wc);
}

bool file_exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

template <class T>
T as(FARPROC entry) {
  return reinterpret_cast<T>(entry);
}

}  // namespace

BOOL CDllWnd::Create(HWND parent, const RECT& rect, UINT id) {
  register_class();
  // For a child window the menu argument carries the control id.
  m_hWnd = CreateWindowExW(0, DLL_WND_CLASS, u"DllWnd", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  return m_hWnd != nullptr;
}

void CDllWnd::DestroyWindow() {
  // The handle may already be dead, since destroying a parent window destroys its children.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

void CExternalDll_impl::SetCallback(void* callback) { script_callback = callback; }
void CExternalDll_impl::SetModelFolderSource(CString (*source)()) { model_folder = source; }

CExternalDll_impl::~CExternalDll_impl() {
  // Destroy calls into the library, so it has to come before Unload frees it.
  Destroy();
  Unload();
  delete m_pWnd;
  delete m_pPlacement;
}

void CExternalDll_impl::SetRectEmpty() {
  m_bPlacementSet = 1;
  if (!m_pPlacement) m_pPlacement = new RECT;
  *m_pPlacement = RECT{0, 0, 0, 0};
}

// Takes a size and stores edges: 10, 20, 300, 200 becomes left 10, top 20, right 310, bottom 220.
// SetPlacementText takes the edges themselves.
void CExternalDll_impl::SetPlacement(int x, int y, int width, int height) {
  if (!m_pPlacement) m_pPlacement = new RECT{0, 0, 0, 0};
  *m_pPlacement = RECT{x, y, x + width, y + height};
}

void CExternalDll_impl::SetPlacementText(const CString& text) {
  if (!m_pPlacement) m_pPlacement = new RECT{0, 0, 0, 0};
  LONG* sides[] = {&m_pPlacement->left, &m_pPlacement->top, &m_pPlacement->right, &m_pPlacement->bottom};
  int next = 0, i = 0;
  const int n = text.GetLength();
  while (next < 4 && i < n) {
    while (i < n && (text[i] == u' ' || text[i] == u',')) ++i;
    const int start = i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long value = 0;
    bool digits = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
      // Further digits are skipped once the value reaches 100000000, so the largest result is
      // 999999999, which fits a 32-bit long.
      if (value < 100000000) value = value * 10 + (text[i] - u'0');
      ++i;
      digits = true;
    }
    if (!digits) {
      // No progress means a foreign character, and going on would loop for ever. A lone sign did
      // advance, so it is dropped: "- 5" stores 5.
      if (i == start) break;  // not a number: the rest is left as it is
      continue;
    }
    *sides[next++] = LONG(negative ? -value : value);
  }
}

int CExternalDll_impl::Load() {
  // A second call keeps the loaded library but binds again and repeats InitialiseOCXParams with
  // the text the library last left.
  if (!m_hModule) {
    // The path as given comes first, then the same path behind the model folder. Only TrvInfoU.DLL
    // is finally left to the system's own library search.
    if (file_exists(m_strLibraryPath)) m_hModule = LoadLibraryW(m_strLibraryPath);
    if (!m_hModule && model_folder) m_hModule = LoadLibraryW(model_folder() + m_strLibraryPath);
    if (!m_hModule && m_strLibraryPath.CompareNoCase(u"TrvInfoU.DLL") == 0) m_hModule = LoadLibraryW(u"TrvInfoU.DLL");
  }
  if (!m_hModule) return 0;
  external_link_bind(m_hModule, &m_entries);
  if (!external_link_complete(m_entries)) {
    Unload();
    return 0;
  }
  if (m_strParameterText.CompareNoCase(u"none") != 0) {
    if (auto init = as<void (*)(char16_t*)>(GetProcAddress(m_hModule, "InitialiseOCXParams"))) {
      char16_t buffer[260] = {};
      const int n = std::min(m_strParameterText.GetLength(), 259);
      for (int i = 0; i < n; ++i) buffer[i] = m_strParameterText[i];
      init(buffer);
      // The library may rewrite the buffer, even its last unit, so a terminator is forced before
      // the text is read back.
      buffer[259] = 0;
      m_strParameterText = buffer;
    }
  }
  return 1;
}

void CExternalDll_impl::Unload() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_entries = {};
}

int CExternalDll_impl::Create(HWND parent) {
  if (Load() != 1) return 0;
  RECT client{0, 0, 0, 0};
  if (parent) GetClientRect(parent, &client);
  if (!m_pWnd) m_pWnd = new CDllWnd;
  // A repeated Create reuses the wrapper but replaces its window.
  m_pWnd->DestroyWindow();
  if (!m_pWnd->Create(parent, client, 1)) return 0;
  // The window is born visible, so it is hidden before the object exists. This also calls
  // OnLoseFocus, if present, ahead of CreateEmbeddedObject.
  Show(0, CString());
  // The callback is a pointer, and the declared LONG parameter would be too narrow for it in a
  // 64-bit process, hence the cast to another signature.
  auto create = as<LONG (*)(HWND, void*)>(reinterpret_cast<FARPROC>(m_entries.CreateEmbeddedObject));
  return int(create(m_pWnd->GetSafeHwnd(), script_callback));
}

int CExternalDll_impl::Destroy() {
  if (m_bStartup != 1 || !m_pWnd || !m_pWnd->GetSafeHwnd()) return -1;
  int result = -1;
  if (m_entries.Destroy) result = as<int (*)(int)>(m_entries.Destroy)(999);
  // Deleting the wrapper destroys the window, after the library has been told to end its object.
  delete m_pWnd;
  m_pWnd = nullptr;
  return result;
}

void CExternalDll_impl::Resize(int right, int bottom) {
  if (m_pWnd && m_pWnd->GetSafeHwnd()) {
    RECT own;
    GetClientRect(m_pWnd->GetSafeHwnd(), &own);
    // A client rectangle starts at 0,0, so the window goes to its parent's origin, and `right` and
    // `bottom` act as width and height.
    SetWindowPos(m_pWnd->GetSafeHwnd(), nullptr, own.left, own.top, right, bottom, SWP_NOZORDER | SWP_NOREDRAW);
  }
  if (m_entries.OnResizeEmbeddedObject) m_entries.OnResizeEmbeddedObject(right, bottom);
}

void CExternalDll_impl::Show(int show, CString text) {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return;
  HWND hwnd = m_pWnd->GetSafeHwnd();
  if (show == 1) {
    ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    // The text is this call's own parameter, so the library must copy it to keep it.
    if (m_entries.OnGetFocus) as<void (*)(const char16_t*)>(m_entries.OnGetFocus)(text.GetString());
  } else {
    ShowWindow(hwnd, SW_HIDE);
    if (m_entries.OnLoseFocus) as<void (*)()>(m_entries.OnLoseFocus)();
  }
}

int CExternalDll_impl::Command(void* p) {
  return m_entries.Command ? as<int (*)(void*)>(m_entries.Command)(p) : -1;
}
int CExternalDll_impl::RequestInfo(void* p, int a) {
  return m_entries.RequestInfo ? as<int (*)(void*, int)>(m_entries.RequestInfo)(p, a) : -1;
}
int CExternalDll_impl::SendString(void* p, int a) {
  return m_entries.SendString ? as<int (*)(void*, int)>(m_entries.SendString)(p, a) : -1;
}
int CExternalDll_impl::Update(void* p, float value) {
  return m_entries.Update ? as<int (*)(void*, float)>(m_entries.Update)(p, value) : -1;
}
int CExternalDll_impl::UpdateSS(void* p, int a, int b, float value) {
  return m_entries.UpdateSS ? as<int (*)(void*, int, int, float)>(m_entries.UpdateSS)(p, a, b, value) : -1;
}
int CExternalDll_impl::RequestInfoSS(void* p, int a, int b, int c) {
  return m_entries.RequestInfoSS ? as<int (*)(void*, int, int, int)>(m_entries.RequestInfoSS)(p, a, b, c) : -1;
}
int CExternalDll_impl::RequestInfoFromArray_XD(void* p, int a, int b, int c) {
  return m_entries.RequestInfoFromArray_XD
             ? as<int (*)(void*, int, int, int)>(m_entries.RequestInfoFromArray_XD)(p, a, b, c)
             : -1;
}
int CExternalDll_impl::RequestInfoFromArray_SXD(void* p, int a, int b, int c) {
  return m_entries.RequestInfoFromArray_SXD
             ? as<int (*)(void*, int, int, int)>(m_entries.RequestInfoFromArray_SXD)(p, a, b, c)
             : -1;
}
int CExternalDll_impl::UpdateArray_XD(void* p, int a, int b, int c) {
  return m_entries.UpdateArray_XD ? as<int (*)(void*, int, int, int)>(m_entries.UpdateArray_XD)(p, a, b, c) : -1;
}
int CExternalDll_impl::UpdateArray_SXD(void* p, const float* value, int a, int b) {
  // A null value pointer gives the same -1 as a missing entry.
  if (!m_entries.UpdateArray_SXD || !value) return -1;
  return as<int (*)(void*, float, int, int)>(m_entries.UpdateArray_SXD)(p, *value, a, b);
}
