// A stand-in external-link library for the viewer's tests: its embedded
// object is a child window of the host that paints a picture one knows at a
// glance (a navy field, a yellow disc, a red cross from corner to corner),
// and every call is logged. One source builds several libraries that export
// the same entry points under different names (TRV_LINK_VARIANT):
//   1 "EXDLL_" names;  2 plain names;  3 "EXDLL_" names with the end only as
//   "DestroyEmbeddedObject";  4 "EXDLL_" names without OnResizeEmbeddedObject.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#ifndef TRV_LINK_VARIANT
#define TRV_LINK_VARIANT 1
#endif

#if TRV_LINK_VARIANT == 2
#define LINK_NAME(n) n
#else
#define LINK_NAME(n) EXDLL_##n
#endif
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& log_text() {
  static std::string text;
  return text;
}

// Also into the file TRVINFO_LINK_LOG names, for runs from the command line.
void log_call(const std::string& line) {
  log_text() += line + "\n";
  if (const char* path = std::getenv("TRVINFO_LINK_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
}

std::string text_of(HWND hwnd) {
  char16_t buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  std::string out;
  for (char16_t* p = buffer; *p; ++p) out += *p < 0x80 ? char(*p) : '?';
  return out;
}

HWND object_window = nullptr;

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH field = CreateSolidBrush(RGB(0, 0, 128));
  FillRect(dc, &r, field);
  DeleteObject(field);
  HBRUSH disc = CreateSolidBrush(RGB(255, 220, 0));
  HGDIOBJ old_brush = SelectObject(dc, disc);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  const int side = (r.right < r.bottom ? r.right : r.bottom) / 2;
  Ellipse(dc, r.right / 2 - side / 2, r.bottom / 2 - side / 2, r.right / 2 + side / 2, r.bottom / 2 + side / 2);
  HPEN cross = CreatePen(PS_SOLID, 5, RGB(220, 0, 0));
  SelectObject(dc, cross);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, r.right, r.bottom);
  MoveToEx(dc, r.right, 0, nullptr);
  LineTo(dc, 0, r.bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(cross);
  DeleteObject(disc);
  EndPaint(hwnd, &ps);
}

LRESULT object_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      if (object_window == hwnd) object_window = nullptr;
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void register_class() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = object_proc;
    wc.lpszClassName = u"TrvTestLinkObject";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)done;
}

}  // namespace

// What the tests read back: every call, one line each.
EXPORT const char* TrvTestLinkLog() { return log_text().c_str(); }
EXPORT void TrvTestLinkClearLog() { log_text().clear(); }

EXPORT LONG LINK_NAME(CreateEmbeddedObject)(HWND host, LONG reserved) {
  RECT r{};
  GetClientRect(host, &r);
  log_call("CreateEmbeddedObject " + text_of(host) + " " + std::to_string(reserved) + " " +
           std::to_string(r.right) + "x" + std::to_string(r.bottom));
  register_class();
  object_window = CreateWindowExW(0, u"TrvTestLinkObject", u"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom,
                                  host, nullptr, nullptr, nullptr);
  return object_window ? 1 : 0;
}

#if TRV_LINK_VARIANT != 4
EXPORT void LINK_NAME(OnResizeEmbeddedObject)(int width, int height) {
  log_call("OnResizeEmbeddedObject " + std::to_string(width) + "x" + std::to_string(height));
  if (object_window) MoveWindow(object_window, 0, 0, width, height, TRUE);
}
#endif

#if TRV_LINK_VARIANT == 3
EXPORT void DestroyEmbeddedObject() { log_call("DestroyEmbeddedObject"); }
#else
EXPORT void LINK_NAME(Destroy)() { log_call("Destroy"); }
#endif

// The rest are bound by the viewer but never called; a call is logged all
// the same.
#define OTHER(n) \
  EXPORT void LINK_NAME(n)() { log_call(#n); }
OTHER(RequestInfoFromArray_SXD)
OTHER(RequestInfoFromArray_XD)
OTHER(UpdateArray_SXD)
OTHER(UpdateArray_XD)
OTHER(Command)
OTHER(OnGetFocus)
OTHER(RequestInfo)
OTHER(RequestInfoSS)
OTHER(OnLoseFocus)
OTHER(SendString)
OTHER(Update)
OTHER(UpdateSS)
