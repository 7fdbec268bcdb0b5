// The picture viewer (see picture_viewer.h).
#include "host/display/picture_viewer.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>

#include "host/display/display.h"
#include "platform/text/unicode.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"

namespace {

// Loads PNG files into cairo surfaces and pages through them in one top-level window. The list and
// the current index live on the stack of host_show_pictures, and the window procedure reaches them
// through GWLP_USERDATA. Input moves the index and calls show, which retitles, resizes and
// invalidates the window; the WM_PAINT that follows draws the picture.
struct viewer {
  std::vector<std::pair<std::string, cairo_surface_t*>> pictures;
  // Index into pictures, kept below its size: a step past either end is ignored.
  size_t shown = 0;
};

void show(HWND hwnd, viewer& v) {
  const auto& [name, image] = v.pictures[v.shown];
  const std::u16string title = plat_utf8_to_utf16(name + " (" + std::to_string(v.shown + 1) + " of " +
                                                   std::to_string(v.pictures.size()) + ")");
  SetWindowTextW(hwnd, title.c_str());
  RECT r{0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
  // Grows the client rectangle by the frame's edges, so left and top turn negative and the size
  // below has to be a difference.
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  // Two pictures of equal size leave the window size unchanged, so the repaint must be asked for.
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT viewer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null during CreateWindowExW, as the pointer is stored only afterwards; those early messages
  // get the default handling.
  auto* v = reinterpret_cast<viewer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (v) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        cairo_surface_t* image = v->pictures[v->shown].second;
        cairo_surface_flush(image);
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        // A top-down 32-bit DIB is the image's own rows (PNG pictures are
        // read as ARGB32 with a stride of four bytes a pixel).
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height marks the first row as the top one; a positive one would draw the
        // picture upside down.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        if (cairo_image_surface_get_stride(image) == w * 4)
          StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, cairo_image_surface_get_data(image), &info, DIB_RGB_COLORS, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (!v) break;
      if (wparam == VK_ESCAPE) {
        DestroyWindow(hwnd);
      } else if ((wparam == VK_RIGHT || wparam == VK_SPACE) && v->shown + 1 < v->pictures.size()) {
        ++v->shown;
        show(hwnd, *v);
      } else if (wparam == VK_LEFT && v->shown > 0) {
        --v->shown;
        show(hwnd, *v);
      }
      return 0;
    case WM_LBUTTONUP:
      if (v && v->shown + 1 < v->pictures.size()) {
        ++v->shown;
        show(hwnd, *v);
      }
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

bool host_show_pictures(const std::vector<std::string>& png_files) {
  viewer v;
  for (const std::string& file : png_files) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    // Cairo reports failure through an error surface, not null. An unreadable file is left out, so
    // the title's total doesn't count it.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
      v.pictures.emplace_back(std::filesystem::path(file).filename().string(), image);
    else
      cairo_surface_destroy(image);
  }
  if (v.pictures.empty()) return false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = viewer_proc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = u"DelvoPictureViewer";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"DelvoPictureViewer", u"", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  if (hwnd) {
    // Set before the window is shown, so that the first paint finds the pictures.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&v));
    show(hwnd, v);
    ShowWindow(hwnd, SW_SHOW);
    // Esc needs no WM_QUIT: the loop ends once the window is destroyed.
    host_display_run(hwnd);
  }
  for (auto& p : v.pictures) cairo_surface_destroy(p.second);
  return hwnd != nullptr;
}
