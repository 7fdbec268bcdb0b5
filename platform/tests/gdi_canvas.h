#pragma once
// A small memory context with a 32-bit bitmap for pixel tests, and its
// pixels as rows of characters, so an expected picture reads like one.
#include <map>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"

namespace gdi_test {

class canvas {
 public:
  explicit canvas(int width = 16, int height = 16, COLORREF fill = RGB(255, 255, 255)) : w_(width), h_(height) {
    dc_ = CreateCompatibleDC(HDC{});
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    bm_ = CreateCompatibleBitmap(screen, width, height);
    DeleteDC(screen);
    old_ = SelectObject(dc_, bm_);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, width, height};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  ~canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bm_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
  // '.' white, '#' black, 'r' red, 'g' green, 'b' blue, '?' anything else.
  std::vector<std::string> picture() const { return picture(0, 0, w_, h_); }
  std::vector<std::string> picture(int x0, int y0, int x1, int y1) const {
    const std::vector<uint32_t> px = pixels();
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
      std::string row;
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = px[size_t(y) * size_t(w_) + size_t(x)];
        row.push_back(letter(RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p))));
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The bitmap's pixels as 0x00RRGGBB, top row first, read without the
  // context (so its mapping and clip play no part).
  std::vector<uint32_t> pixels() const {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w_;
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(size_t(w_) * size_t(h_));
    GetDIBits(dc_, bm_, 0, UINT(h_), px.data(), &bi, DIB_RGB_COLORS);
    return px;
  }
  static char letter(COLORREF c) {
    switch (c) {
      case RGB(255, 255, 255): return '.';
      case RGB(0, 0, 0): return '#';
      case RGB(255, 0, 0): return 'r';
      case RGB(0, 255, 0): return 'g';
      case RGB(0, 0, 255): return 'b';
      default: return '?';
    }
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bm_;
  HGDIOBJ old_;
};

}  // namespace gdi_test
