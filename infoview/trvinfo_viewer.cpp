/*
 * Runs a modal dialog whose whole client area belongs to an object drawn by a library loaded at
 * run time. The trvinfo_viewer passed to trvinfo_run travels through the dialog's init parameter
 * into DWLP_USER, where each later message finds it again. Initialising maximises the dialog,
 * loads the library and creates the host child; WM_SIZE then keeps child and object at the
 * dialog's size. The library is released on WM_CLOSE or, at the latest, after the dialog has
 * returned.
 */
#include "infoview/trvinfo_viewer.h"

#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menus.h"
#include "platform/win32/metrics.h"
#include "platform/win32/resources.h"

namespace {

HINSTANCE program() { return GetModuleHandleW(nullptr); }

constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// The host window's class: a plain child that paints the dialog's face
// where no object covers it.
const char16_t* host_class() {
  // A static initialiser registers the class on the first call only; later calls just return the
  // name.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"TrvInfoHost";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return u"TrvInfoHost";
}

// The child goes first, while the library that serves its object is still loaded. IsWindow covers
// a child already destroyed along with its dialog. All fields are cleared, so the second call,
// from trvinfo_run after WM_CLOSE, does nothing, and no entry points into a freed module.
void release_library(trvinfo_viewer* v) {
  if (v->child && IsWindow(v->child)) DestroyWindow(v->child);
  v->child = nullptr;
  if (v->library) FreeLibrary(v->library);
  v->library = nullptr;
  v->entries = {};
}

void bind_library(HWND dialog, trvinfo_viewer* v) {
  // Only from the program's own folder: a library of the same name found
  // through a search path could be anyone's.
  v->library = LoadLibraryExW(v->library_name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (v->library) {
    external_link_bind(v->library, &v->entries);
    // A library that fails this test is freed at once. The host child below is still created, but
    // it stays without an object.
    if (!external_link_complete(v->entries)) release_library(v);
  }
  RECT client;
  GetClientRect(dialog, &client);
  v->child = CreateWindowExW(0, host_class(), u"DllWnd", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                             dialog, reinterpret_cast<HMENU>(uintptr_t(1)), program(), nullptr);
  if (v->child && v->entries.CreateEmbeddedObject) v->entries.CreateEmbeddedObject(v->child, 0);
}

void init_dialog(HWND dialog, trvinfo_viewer* v) {
  // Stored before anything else, because the calls below send messages to viewer_proc, which finds
  // the viewer through this slot.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(v));
  if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
    char16_t about[128] = {};
    if (LoadStringW(program(), IDS_ABOUTBOX, about, 128) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(v->icon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(v->icon));
  // Maximised before the library is bound: the WM_SIZE this causes finds no child and is ignored,
  // and bind_library then reads the final client size.
  ShowWindow(dialog, SW_SHOWMAXIMIZED);
  bind_library(dialog, v);
}

void resized(trvinfo_viewer* v, int width, int height) {
  if (!v->child || !IsWindow(v->child)) return;
  RECT r;
  GetClientRect(v->child, &r);
  r.right = width;
  r.bottom = height;
  MoveWindow(v->child, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  if (v->entries.OnResizeEmbeddedObject) v->entries.OnResizeEmbeddedObject(width, height);
}

// While minimised the dialog shows its icon in the middle.
bool paint_icon(HWND dialog, trvinfo_viewer* v) {
  if (!IsIconic(dialog)) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  SendMessageW(dialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT r;
  GetClientRect(dialog, &r);
  // Centres the icon: a client width of 160 and an icon of 32 give (160 - 32 + 1) / 2 = 64.
  DrawIcon(dc, (r.right - GetSystemMetrics(SM_CXICON) + 1) / 2, (r.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2,
           v->icon);
  EndPaint(dialog, &ps);
  return true;
}

INT_PTR about_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR viewer_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    init_dialog(dialog, reinterpret_cast<trvinfo_viewer*>(lparam));
    return TRUE;
  }
  trvinfo_viewer* v = trvinfo_viewer_of(dialog);
  // Some messages, such as WM_SETFONT, reach a dialog before WM_INITDIALOG has stored the viewer.
  if (!v) return FALSE;
  switch (message) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off
      // before comparing.
      if ((wparam & 0xFFF0) == IDM_ABOUTBOX) {
        DialogBoxParamW(program(), MAKEINTRESOURCEW(IDD_ABOUTBOX), dialog, about_proc, 0);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT:
      return paint_icon(dialog, v) ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(v->icon);
    case WM_SIZE:
      resized(v, LOWORD(lparam), HIWORD(lparam));
      return FALSE;
    case WM_CLOSE:
      release_library(v);
      return FALSE;  // the default sends IDCANCEL
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

trvinfo_viewer* trvinfo_viewer_of(HWND dialog) {
  return reinterpret_cast<trvinfo_viewer*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

INT_PTR trvinfo_run(trvinfo_viewer* v) {
  if (!v->icon) v->icon = LoadIconW(program(), MAKEINTRESOURCEW(IDR_MAINFRAME));
  const INT_PTR result = DialogBoxParamW(program(), MAKEINTRESOURCEW(IDD_TRVINFOEXE_DIALOG), nullptr, viewer_proc,
                                         reinterpret_cast<LPARAM>(v));
  // Needed for endings that bypass WM_CLOSE, such as IDOK or IDCANCEL arriving directly.
  release_library(v);
  return result;
}

int trvinfo_main() {
  trvinfo_viewer viewer;
  trvinfo_run(&viewer);
  return 0;
}
