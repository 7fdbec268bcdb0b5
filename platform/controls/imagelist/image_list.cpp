// Image lists: each picture kept as its own pixels and transparency, read
// from bitmaps through 32-bit DIB rows, and drawn through a 32-bit DIB of
// the picture over what the context already shows, so a mask is exact at
// every depth.
#include "platform/win32/image_list.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win32/metrics.h"

// Stores equally sized pictures and draws them, turns them into icons and back, and keeps the
// state of one drag. Bitmaps are read into 0x00RRGGBB rows, cut into pictures by add_strip, and
// later combined pixel by pixel with what the target context holds. Transparency is recorded
// beside the colours, and drawing heeds it only when the list has ILC_MASK. The drag works on its
// own copy of a picture, under a mutex, so the source list may change or go away meanwhile.
struct plat_image_list {
  // Fixed at creation; each picture holds exactly cx * cy entries in both of its vectors.
  int cx = 0, cy = 0;
  UINT flags = 0;
  // CLR_NONE means no background, so transparent pixels then show the context even in a normal
  // draw.
  COLORREF background = CLR_NONE;
  struct picture {
    std::vector<uint32_t> pixels;     // 0x00RRGGBB, top row first
    std::vector<uint8_t> transparent;  // 1 where the mask lets the background show
  };
  std::vector<picture> pictures;
};

namespace {

BITMAPINFO info_32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height puts the top row first, so pixel (x, y) is at y * w + x; 32-bit rows need no
  // padding.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

bool read_bitmap(HBITMAP bm, int* w, int* h, std::vector<uint32_t>* px) {
  BITMAP info{};
  if (!bm || !GetObjectW(bm, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  *w = info.bmWidth;
  *h = info.bmHeight;
  // The product is taken in 64 bits so it cannot overflow. 4096 by 4096 is exactly the limit and
  // passes; one more column is refused.
  if (int64_t(*w) * *h > (int64_t(1) << 24)) return false;
  px->assign(size_t(*w) * size_t(*h), 0);
  BITMAPINFO bi = info_32(*w, *h);
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bm, 0, UINT(*h), px->data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // The high byte is not part of the colour and would spoil the comparisons with a mask or key
  // colour.
  for (uint32_t& p : *px) p &= 0x00FFFFFF;
  return rows == *h;
}

// COLORREF keeps red in the low byte, the stored pixels keep it in the high one: RGB(255, 128, 0)
// is 0x000080FF and becomes 0x00FF8000.
uint32_t rgb_of(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Cuts a strip into pictures of the list's size; `clear` says per pixel
// whether it is transparent.
template <class Clear>
int add_strip(HIMAGELIST list, const std::vector<uint32_t>& px, int w, int h, Clear clear) {
  if (!list || w < list->cx) return -1;
  const int first = int(list->pictures.size());
  // Whole pictures only: a strip 40 wide in a list of 16 gives two, and the last 8 columns are
  // dropped.
  for (int n = 0; n < w / list->cx; ++n) {
    plat_image_list::picture p;
    // Rows that a short strip does not reach stay black and opaque.
    p.pixels.assign(size_t(list->cx) * size_t(list->cy), 0);
    p.transparent.assign(p.pixels.size(), 0);
    for (int y = 0; y < std::min(h, list->cy); ++y)
      for (int x = 0; x < list->cx; ++x) {
        // The strip is indexed by its own width. With w 8, cx 4, n 1, x 2 and y 1, the source is 8
        // + 6 = 14 and the target 4 + 2 = 6.
        const size_t from = size_t(y) * size_t(w) + size_t(n * list->cx + x);
        const size_t to = size_t(y) * size_t(list->cx) + size_t(x);
        p.pixels[to] = px[from];
        p.transparent[to] = clear(from) ? 1 : 0;
      }
    list->pictures.push_back(std::move(p));
  }
  return first;
}

// Refuses -1, so functions that give -1 a meaning test for it before calling this.
bool valid(HIMAGELIST list, int index) { return list && index >= 0 && index < int(list->pictures.size()); }

}  // namespace

// The last two arguments, the initial and growth counts, are not used because the vector grows by
// itself. The caller owns the list and frees it with ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx < 1 || cy < 1 || cx > 256 || cy > 256) return nullptr;
  auto* list = new plat_image_list;
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!list) return FALSE;
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? int(list->pictures.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> px, mpx;
  if (!list || !read_bitmap(image, &w, &h, &px)) return -1;
  // The mask counts only if the list has ILC_MASK and the mask has the image's exact size;
  // otherwise the pictures go in opaque. The size test also keeps mpx[i] within bounds below.
  const bool masked = (list->flags & ILC_MASK) && mask && read_bitmap(mask, &mw, &mh, &mpx) && mw == w && mh == h;
  return add_strip(list, px, w, h, [&](size_t i) { return masked && mpx[i] == 0xFFFFFF; });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour) {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  if (!list || !read_bitmap(image, &w, &h, &px)) return -1;
  const uint32_t key = rgb_of(mask_colour);
  // Only an exact match is transparent; a neighbouring shade stays opaque.
  return add_strip(list, px, w, h, [&](size_t i) { return px[i] == key; });
}

// Index -1 appends, a valid index replaces in place, and both return the picture's index. Failure
// returns -1 and leaves the list as it was.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  if (!list || !icon || (index != -1 && !valid(list, index))) return -1;
  // The icon drawn on black and on white: where the two differ, it is
  // transparent.
  std::vector<uint32_t> on[2];
  for (int k = 0; k < 2; ++k) {
    BITMAPINFO bi = info_32(list->cx, list->cy);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) {
      DeleteDC(dc);
      return -1;
    }
    HGDIOBJ old = SelectObject(dc, bm);
    RECT r{0, 0, list->cx, list->cy};
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(k ? WHITE_BRUSH : BLACK_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, list->cx, list->cy, 0, nullptr, DI_NORMAL);
    // GetDIBits, used by read_bitmap, wants the bitmap out of any context.
    SelectObject(dc, old);
    int w = 0, h = 0;
    read_bitmap(bm, &w, &h, &on[k]);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  plat_image_list::picture p;
  p.pixels = on[0];
  p.transparent.assign(p.pixels.size(), 0);
  // An opaque pixel hides the brush and is equal in both pictures, while a clear one reads 0 on
  // black and 0xFFFFFF on white.
  for (size_t i = 0; i < p.pixels.size() && i < on[1].size(); ++i) p.transparent[i] = on[0][i] != on[1][i];
  if (index == -1) {
    list->pictures.push_back(std::move(p));
    return int(list->pictures.size()) - 1;
  }
  list->pictures[size_t(index)] = std::move(p);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  if (!list) return FALSE;
  if (index == -1) {
    list->pictures.clear();
    return TRUE;
  }
  if (!valid(list, index)) return FALSE;
  // Later pictures move down by one, so indices above this one that a caller has kept no longer
  // fit.
  list->pictures.erase(list->pictures.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
  if (!list) return CLR_NONE;
  const COLORREF old = list->background;
  list->background = colour;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return list ? list->background : CLR_NONE; }

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  if (!valid(list, index) || !dc) return FALSE;
  const plat_image_list::picture& p = list->pictures[size_t(index)];
  const int w = list->cx, h = list->cy;
  // What is there now, then the picture over it.
  BITMAPINFO bi = info_32(w, h);
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bm) {
    DeleteDC(mem);
    return FALSE;
  }
  HGDIOBJ old = SelectObject(mem, bm);
  // Fetches the pixels under the picture, which are written back unchanged where it is
  // transparent.
  BitBlt(mem, 0, 0, w, h, dc, x, y, SRCCOPY);
  auto* px = static_cast<uint32_t*>(bits);
  const bool opaque_bg = !(style & ILD_TRANSPARENT) && list->background != CLR_NONE;
  const uint32_t bg = opaque_bg ? rgb_of(list->background) : 0;
  const uint32_t blend_to = rgb_of(GetSysColor(COLOR_HIGHLIGHT));
  // ILD_BLEND50 wins if both bits are set.
  const int blend = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 4 : 0;  // one part in `blend`
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    uint32_t c;
    if (style & ILD_MASK)
      c = p.transparent[i] ? 0xFFFFFF : 0;
    else if (p.transparent[i] && (list->flags & ILC_MASK))
      c = opaque_bg ? bg : (px[i] & 0xFFFFFF);
    else
      c = p.pixels[i];
    // Transparent pixels are left out, so a selection tints the picture and not its surroundings.
    if (blend && !(p.transparent[i] && (list->flags & ILC_MASK))) {
      auto mix = [&](int shift) {
        const int a = int((c >> shift) & 0xFF), b = int((blend_to >> shift) & 0xFF);
        // Weighted average per channel: with blend 4, a 255 and b 55, it gives (765 + 55) / 4 =
        // 205; with blend 2 it gives 155.
        return uint32_t((a * (blend - 1) + b) / blend) << shift;
      };
      c = mix(16) | mix(8) | mix(0);
    }
    px[i] = c | 0xFF000000u;
  }
  BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
  // A bitmap must be deselected before it is deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  if (!valid(list, index)) return nullptr;
  const plat_image_list::picture& p = list->pictures[size_t(index)];
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi = info_32(list->cx, list->cy);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HBITMAP mask = CreateBitmap(list->cx, list->cy, 1, 1, nullptr);
  if (!colour || !mask) {
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
    DeleteDC(dc);
    return nullptr;
  }
  auto* px = static_cast<uint32_t*>(bits);
  // Icons are drawn by masking the screen and then XORing the colours in, so transparent pixels
  // must be black to leave it unchanged.
  for (size_t i = 0; i < p.pixels.size(); ++i) px[i] = ((list->flags & ILC_MASK) && p.transparent[i]) ? 0 : p.pixels[i];
  HGDIOBJ old = SelectObject(dc, mask);
  for (int y = 0; y < list->cy; ++y)
    for (int x = 0; x < list->cx; ++x) {
      const bool clear = (list->flags & ILC_MASK) && p.transparent[size_t(y) * size_t(list->cx) + size_t(x)];
      SetPixel(dc, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  // CreateIconIndirect copies both bitmaps, so these are still ours to delete; the caller destroys
  // the icon.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

HIMAGELIST ImageList_Copy1(HIMAGELIST list, int index) {
  if (!valid(list, index)) return nullptr;
  // Cannot fail on size, because the source list passed the same limits.
  HIMAGELIST copy = ImageList_Create(list->cx, list->cy, list->flags, 1, 1);
  copy->background = list->background;
  copy->pictures.push_back(list->pictures[size_t(index)]);
  return copy;
}

namespace {

// There is one drag for the whole process; a null list means none is running, and the other drag
// functions then refuse.
struct drag_state {
  HIMAGELIST list = nullptr;  // a copy of the dragged picture, owned here
  POINT hotspot{};
  HWND lock = nullptr;
  POINT at{};
  bool shown = false;
};
std::mutex drag_lock;
drag_state drag;

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotspot_x, int hotspot_y) {
  // Copied before the lock is taken and before the old drag is dropped, so a bad index leaves a
  // running drag alone.
  HIMAGELIST copy = ImageList_Copy1(list, index);
  if (!copy) return FALSE;
  std::lock_guard<std::mutex> g(drag_lock);
  if (drag.list) ImageList_Destroy(drag.list);
  // The new drag starts hidden; ImageList_DragEnter shows it and gives it a place.
  drag = drag_state{};
  drag.list = copy;
  drag.hotspot = POINT{hotspot_x, hotspot_y};
  return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  std::lock_guard<std::mutex> g(drag_lock);
  if (!drag.list) return FALSE;
  drag.lock = lock;
  drag.at = POINT{x, y};
  drag.shown = true;
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  std::lock_guard<std::mutex> g(drag_lock);
  if (!drag.list) return FALSE;
  drag.at = POINT{x, y};
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
  std::lock_guard<std::mutex> g(drag_lock);
  if (!drag.list) return FALSE;
  drag.shown = show != 0;
  return TRUE;
}

// Only hides the image. The copy and its position stay until ImageList_EndDrag, so the drag can
// enter another window.
BOOL ImageList_DragLeave(HWND) {
  std::lock_guard<std::mutex> g(drag_lock);
  if (!drag.list) return FALSE;
  drag.shown = false;
  return TRUE;
}

void ImageList_EndDrag() {
  std::lock_guard<std::mutex> g(drag_lock);
  if (drag.list) ImageList_Destroy(drag.list);
  drag = drag_state{};
}

// Each output may be null, and none is written when no drag is running.
bool plat_image_list_drag_state(HWND* lock, POINT* at, bool* shown) {
  std::lock_guard<std::mutex> g(drag_lock);
  if (!drag.list) return false;
  if (lock) *lock = drag.lock;
  if (at) *at = drag.at;
  if (shown) *shown = drag.shown;
  return true;
}
