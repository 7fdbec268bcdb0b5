// Icons and cursors: an AND mask and a colour image with a hotspot.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/dib.h"
#include "platform/gdi/packed_dib.h"
#include "platform/resources/resource_table.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/shapes.h"
#include "platform/win32/error.h"
#include "platform/win32/resources.h"

using namespace gdi;

namespace {

// Keeps icons and cursors as an AND mask and an XOR colour image, one 32-bit value per pixel, and
// loads, creates, copies, draws and destroys them. Handles are resolved by get_icon, which also
// has a stock shape drawn the first time it is looked at. Stock shapes and module images are
// entered once in tables and marked as stock, so destroying them leaves them in place. Images made
// from file bytes or from bitmaps are completed before they are inserted and get a handle.
struct icon : object {
  static constexpr gdi::kind object_kind = gdi::kind::icon;
  icon() : object(object_kind) {}
  bool is_icon = true;
  int width = 0, height = 0;
  POINT hotspot{0, 0};
  std::vector<uint32_t> mask;    // 0xFFFFFF keeps the destination
  std::vector<uint32_t> colour;  // XORed onto what the mask keeps
  // A stock shape not drawn yet: its number (see draw_stock).
  std::atomic<int> undrawn{0};
};

void draw_stock(icon& ic);

icon* get_icon(uint32_t id) {
  icon* ic = get<icon>(id);
  // The acquire pairs with the release in draw_stock: a thread that reads 0 here also sees the
  // finished size, hotspot and pixels. Any other value leads to draw_stock, which looks again
  // under the lock.
  if (ic && ic->undrawn.load(std::memory_order_acquire)) draw_stock(*ic);
  return ic;
}

// The pixels of a bitmap object, 0x00RRGGBB.
bool read_bitmap(HBITMAP h, int& w, int& ht, std::vector<uint32_t>& out) {
  bitmap* b = get<bitmap>(handle_id(h));
  if (!b || !bitmap_pixels(*b)) return false;
  if (b->dib_section) dib_to_surface(*b);
  // Cairo must finish pending drawing before its pixels are read directly.
  cairo_surface_flush(b->surface);
  w = b->width;
  ht = b->height;
  out.resize(size_t(w) * size_t(ht));
  const uint8_t* data = cairo_image_surface_get_data(b->surface);
  // The stride is in bytes and may be more than 4 * w, so each row is found by a byte offset
  // before it is read as 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(b->surface);
  for (int y = 0; y < ht; ++y)
    for (int x = 0; x < w; ++x)
      out[size_t(y) * size_t(w) + size_t(x)] = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
  return true;
}

// The counterpart of read_bitmap: it sets the top byte to 0xFF, which read_bitmap strips again. A
// null handle comes back when the bitmap cannot be made.
HBITMAP write_bitmap(int w, int h, int bpp, const std::vector<uint32_t>& px) {
  auto b = make_bitmap(w, h, bpp);
  if (!b) return HBITMAP{};
  uint8_t* data = cairo_image_surface_get_data(b->surface);
  const int stride = cairo_image_surface_get_stride(b->surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] = 0xFF000000 | px[size_t(y) * size_t(w) + size_t(x)];
  // Cairo has to be told that the pixels were changed without it, or it may go on using what it
  // had cached.
  cairo_surface_mark_dirty(b->surface);
  return make_handle<HBITMAP>(insert(std::move(b)));
}

// A 32x32 image from a coverage mask: covered pixels take `fill` (and
// `outline` on the mask's edge), the rest is transparent.
std::unique_ptr<icon> from_shape(const mask& m, uint32_t fill, uint32_t outline, POINT hotspot, bool is_icon) {
  auto ic = std::make_unique<icon>();
  ic->is_icon = is_icon;
  ic->width = ic->height = 32;
  ic->hotspot = hotspot;
  // Every pixel starts out transparent: a white mask keeps the destination, and XOR with 0 changes
  // nothing.
  ic->mask.assign(32 * 32, 0xFFFFFF);
  ic->colour.assign(32 * 32, 0);
  const mask edge = boundary(m);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (m.get(x, y)) {
        // A cleared mask drops the destination, so the XOR leaves exactly the colour stored here.
        ic->mask[size_t(y * 32 + x)] = 0;
        ic->colour[size_t(y * 32 + x)] = edge.get(x, y) ? outline : fill;
      }
  return ic;
}

// The marks of the message boxes' icons, drawn at twice this size in the
// middle of the disc: the error's cross, the question mark, the warning's
// exclamation mark and the information's "i".
struct icon_mark {
  int id;
  uint32_t colour;
  // Unused rows are empty and must come last: draw_mark counts the filled rows but reads them from
  // index 0.
  const char* rows[9];
};
constexpr icon_mark icon_marks[] = {
    {32513, 0xFFFFFF, {"##...##", "###.###", ".#####.", "..###..", ".#####.", "###.###", "##...##", "", ""}},
    {32514, 0xFFFFFF, {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."}},
    {32515, 0x000000, {"##", "##", "##", "##", "##", "##", "..", "##", "##"}},
    {32516, 0xFFFFFF, {"##", "##", "..", "##", "##", "##", "##", "##", "##"}},
};

// Writes only the colours. The marks lie inside the disc, where from_shape has already cleared the
// mask. An id without a mark leaves the disc plain.
void draw_mark(icon& ic, int id) {
  for (const icon_mark& m : icon_marks) {
    if (m.id != id) continue;
    int width = 0, height = 0;
    for (const char* row : m.rows)
      if (*row) width = std::max(width, int(std::strlen(row))), ++height;
    // The doubled mark is 2 * width wide, so half of it is width: the 7x7 cross starts at 9 and
    // covers pixels 9 to 22 both ways.
    const int left = 16 - width, top = 16 - height;  // twice the size, centred
    for (int y = 0; y < height; ++y)
      for (int x = 0; m.rows[y][x]; ++x)
        if (m.rows[y][x] == '#')
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) ic.colour[size_t((top + 2 * y + dy) * 32 + left + 2 * x + dx)] = m.colour;
  }
}

std::unique_ptr<icon> make_stock(int id, bool is_icon) {
  mask m(RECT{0, 0, 32, 32});
  if (is_icon) {
    // A disc in the colour of its kind, with a dark rim and its mark.
    const uint32_t colours[] = {0xFFFFFF, 0xD00000, 0x2060D0, 0xF0C000, 0x2060D0, 0x208020};
    // Stock ids count up from 32512, so 32513 takes colours[1]; an id outside the table falls back
    // to the first colour.
    const int k = id - 32512;
    // Corner ellipses as wide and high as the 28-pixel square turn it into a circle.
    const mask disc_mask = round_rect_fill(RECT{2, 2, 30, 30}, 28, 28, RECT{0, 0, 32, 32});
    auto ic = from_shape(disc_mask, colours[(k >= 0 && k < 6) ? k : 0], 0x000000, POINT{16, 16}, true);
    draw_mark(*ic, id);
    return ic;
  }
  if (id == 32512 || id == 32650 || id == 32651 || id == 32649) {
    // The arrow: white with a black edge, hotspot at its tip.
    polygon_fill(m, {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}}, ALTERNATE);
    return from_shape(m, 0xFFFFFF, 0x000000, POINT{0, 0}, false);
  }
  // The rest: a cross through the hotspot in the middle.
  for (int i = 4; i < 28; ++i) {
    // Two pixels thick and 24 long, in rows and columns 15 and 16.
    m.set(i, 15), m.set(i, 16);
    m.set(15, i), m.set(16, i);
  }
  return from_shape(m, 0x000000, 0x000000, POINT{15, 15}, false);
}

// Guards the table in stock_image and the drawing in draw_stock. It is not recursive, so code that
// holds it must not call get_icon on a shape still undrawn.
std::mutex stock_lock;

// A stock shape is drawn when something first looks at it: window classes
// name their cursors when they are registered, and a program that shows
// nothing never needs the pixels.
void draw_stock(icon& ic) {
  std::lock_guard guard(stock_lock);
  // Read again under the lock: a thread that waited while another drew the shape finds 0 and
  // leaves. The lock already orders this read, so relaxed is enough.
  const int id = ic.undrawn.load(std::memory_order_relaxed);
  if (!id) return;
  auto drawn = make_stock(id, ic.is_icon);
  ic.width = drawn->width;
  ic.height = drawn->height;
  ic.hotspot = drawn->hotspot;
  ic.mask = std::move(drawn->mask);
  ic.colour = std::move(drawn->colour);
  plat_note_resource_lookup();
  // This store must stay last. Once it is visible, get_icon hands the object out without taking
  // the lock.
  ic.undrawn.store(0, std::memory_order_release);
}

// Returns the one shared handle for a stock id and makes it on first request. Only the id is
// recorded; the pixels wait for get_icon.
uint32_t stock_image(int id, bool is_icon) {
  // Never freed, so the table is still there for code that runs while the process shuts down.
  static auto* table = new std::vector<std::pair<int, uint32_t>>;
  std::lock_guard guard(stock_lock);
  // Icons and cursors share numbers, so icons are filed under the negative: icon 32512 is -32512,
  // cursor 32512 stays as it is.
  const int key = is_icon ? -id : id;
  for (const auto& [k, v] : *table)
    if (k == key) return v;
  auto ic = std::make_unique<icon>();
  ic->is_icon = is_icon;
  ic->undrawn = id;
  ic->stock = true;
  const uint32_t h = insert(std::move(ic));
  table->emplace_back(key, h);
  return h;
}

bool known_stock(int id, bool is_icon) {
  if (is_icon) return id >= 32512 && id <= 32517;
  // The cursor ids have gaps: 32647, for one, is refused.
  return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

// A module's icon or cursor: shared per module and name, like the stock
// shapes (LoadIconW never makes a second copy, DestroyIcon leaves it).
uint32_t load_module_image(HINSTANCE module, LPCWSTR name, bool is_icon) {
  static std::mutex lock;
  static auto* table = new std::map<std::tuple<HINSTANCE, bool, std::u16string>, uint32_t>;
  // An integer name is no pointer and must not be read as text; it becomes "#" and one unit that
  // holds the number.
  std::u16string key = IS_INTRESOURCE(name) ? u"#" + std::u16string(1, char16_t(uintptr_t(name))) : std::u16string(name);
  std::lock_guard guard(lock);
  // A new key starts with handle 0. The reference stays valid while the lock is held, so the
  // result is written straight into the table.
  uint32_t& h = (*table)[{module, is_icon, key}];
  // A kept handle is used only while it still resolves to an icon; otherwise the image is loaded
  // anew.
  if (h && get_icon(h)) return h;
  plat_resource_view view =
      plat_resource_view_of(module, MAKEINTRESOURCEW(is_icon ? PLAT_RT_GROUP_ICON : PLAT_RT_GROUP_CURSOR), name);
  // Sizes of 0 ask for the image nearest 32x32. A failure leaves 0 in the table, so the next call
  // tries again.
  h = view ? icon_from_file_bytes(view.data, view.size, is_icon, 0, 0) : 0;
  if (!h) return 0;
  get_icon(h)->stock = true;
  return h;
}

uint32_t load(HINSTANCE module, LPCWSTR name, bool is_icon) {
  // With a module, a missing name is an error and the stock shapes are not tried. Without one,
  // only a known integer id will do; a null name counts as id 0 and is refused.
  if (module && name) {
    if (uint32_t h = load_module_image(module, name, is_icon)) return h;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (!IS_INTRESOURCE(name) || !known_stock(int(uintptr_t(name)), is_icon)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return stock_image(int(uintptr_t(name)), is_icon);
}

// Makes a separate object with its own pixels. The stock mark is not carried over, so a copy of a
// shared image can be destroyed.
uint32_t copy_of(uint32_t id) {
  icon* ic = get_icon(id);
  if (!ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto c = std::make_unique<icon>();
  c->is_icon = ic->is_icon;
  c->width = ic->width;
  c->height = ic->height;
  c->hotspot = ic->hotspot;
  c->mask = ic->mask;
  c->colour = ic->colour;
  return insert(std::move(c));
}

BOOL destroy(uint32_t id) {
  icon* ic = get_icon(id);
  if (!ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The tables still hold this handle and other callers may share it, so the call succeeds without
  // erasing anything.
  if (ic->stock) return TRUE;
  return erase(id) ? TRUE : FALSE;
}

}  // namespace

namespace gdi {

// Picks one image out of a directory of 16-byte entries behind a 6-byte header, decodes it and
// returns a new handle, or 0 if anything does not fit within size.
uint32_t icon_from_file_bytes(const uint8_t* data, size_t size, bool is_icon, int cx, int cy) {
  // Reads without a bounds check, so each offset must be covered by an earlier size test.
  auto le16 = [&](size_t at) { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; };
  auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
  if (!data || size < 6 || le16(0) != 0 || le16(2) != (is_icon ? 1u : 2u)) return 0;
  const size_t count = le16(4);
  if (count == 0 || 6 + 16 * count > size) return 0;
  if (cx <= 0) cx = 32;
  if (cy <= 0) cy = 32;
  // The image nearest in size (the first of equals).
  size_t best = count;
  long best_distance = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t e = 6 + 16 * k;
    // A size byte of 0 stands for 256, which does not fit in a byte.
    const int w = data[e] ? data[e] : 256, h = data[e + 1] ? data[e + 1] : 256;
    // For a wanted 32x32, a 16x16 and a 48x48 image are both 32 away, and the earlier entry wins.
    const long distance = std::labs(long(w - cx)) + std::labs(long(h - cy));
    if (best == count || distance < best_distance) best = k, best_distance = distance;
  }
  const size_t e = 6 + 16 * best;
  const size_t bytes = le32(e + 8), at = le32(e + 12);
  // The offset is tested first so that size - at cannot wrap; adding the two values instead could
  // overflow where size_t has 32 bits.
  if (at > size || bytes > size - at) return 0;
  packed_dib image;
  if (!read_packed_dib(data + at, bytes, true, image)) return 0;
  const dib_format& f = image.format;
  // One bit per pixel, with rows padded to 4 bytes: a width of 48 gives 79 / 32 * 4 = 8 bytes.
  const size_t mask_stride = (size_t(f.width) + 31) / 32 * 4;
  if (mask_stride * size_t(f.height) > bytes - image.end) return 0;
  auto ic = std::make_unique<icon>();
  ic->is_icon = is_icon;
  ic->width = f.width;
  ic->height = f.height;
  // A cursor's entry holds its hotspot in these two words; an icon takes its middle.
  ic->hotspot = is_icon ? POINT{f.width / 2, f.height / 2} : POINT{LONG(le16(e + 4)), LONG(le16(e + 6))};
  ic->colour = std::move(image.pixels);
  ic->mask.assign(size_t(f.width) * size_t(f.height), 0);
  const uint8_t* mask = data + at + image.end;
  for (int y = 0; y < f.height; ++y) {
    // Rows are stored bottom up unless the format says otherwise: with 32 rows, y = 0 reads row
    // 31.
    const uint8_t* row = mask + mask_stride * size_t(f.top_down ? y : f.height - 1 - y);
    for (int x = 0; x < f.width; ++x)
      if (row[x / 8] & (0x80 >> (x % 8))) ic->mask[size_t(y) * size_t(f.width) + size_t(x)] = 0xFFFFFF;
  }
  return insert(std::move(ic));
}

}  // namespace gdi

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) { return make_handle<HCURSOR>(load(module, name, false)); }
HICON LoadIconW(HINSTANCE module, LPCWSTR name) { return make_handle<HICON>(load(module, name, true)); }

// Copies the pixels out of the caller's bitmaps, so the icon does not depend on them afterwards.
HICON CreateIconIndirect(const ICONINFO* info) {
  int mw = 0, mh = 0;
  std::vector<uint32_t> m;
  if (!info || !read_bitmap(info->hbmMask, mw, mh, m)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HICON{};
  }
  auto ic = std::make_unique<icon>();
  ic->is_icon = info->fIcon != 0;
  ic->hotspot = info->fIcon ? POINT{0, 0} : POINT{LONG(info->xHotspot), LONG(info->yHotspot)};
  if (info->hbmColor) {
    int cw = 0, ch = 0;
    if (!read_bitmap(info->hbmColor, cw, ch, ic->colour) || cw != mw || ch != mh) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return HICON{};
    }
    ic->width = mw;
    ic->height = mh;
    ic->mask = m;
  } else {
    // A monochrome image: the AND half above the XOR half.
    if (mh < 2 || mh % 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return HICON{};
    }
    ic->width = mw;
    ic->height = mh / 2;
    ic->mask.assign(m.begin(), m.begin() + ptrdiff_t(size_t(mw) * size_t(mh / 2)));
    ic->colour.assign(m.begin() + ptrdiff_t(size_t(mw) * size_t(mh / 2)), m.end());
  }
  const uint32_t id = insert(std::move(ic));
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HICON>(id);
}

// Makes two new bitmaps on each call, which the caller has to delete. The colour one is made even
// for an image that came from a monochrome mask.
BOOL GetIconInfo(HICON h, ICONINFO* info) {
  icon* ic = get_icon(handle_id(h));
  if (!ic || !info) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  info->fIcon = ic->is_icon;
  info->xHotspot = DWORD(ic->hotspot.x);
  info->yHotspot = DWORD(ic->hotspot.y);
  info->hbmMask = write_bitmap(ic->width, ic->height, 1, ic->mask);
  info->hbmColor = write_bitmap(ic->width, ic->height, 32, ic->colour);
  return info->hbmMask && info->hbmColor;
}

HICON CopyIcon(HICON h) { return make_handle<HICON>(copy_of(handle_id(h))); }
HCURSOR CopyCursor(HCURSOR h) { return make_handle<HCURSOR>(copy_of(handle_id(h))); }
BOOL DestroyIcon(HICON h) { return destroy(handle_id(h)); }
BOOL DestroyCursor(HCURSOR h) { return destroy(handle_id(h)); }

BOOL DrawIconEx(HDC h, int x, int y, HICON hi, int width, int height, UINT, HBRUSH, UINT flags) {
  dc* d = get_dc(h);
  icon* ic = get_icon(handle_id(hi));
  if (!d || !ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Flags that name neither the mask nor the image would draw nothing, so they mean both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : ic->width;
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ic->height;
  target t(*d);
  if (!t.ok()) return FALSE;
  const RECT r = rect_to_device(d->st, RECT{x, y, x + width, y + height});
  const int w = r.right - r.left, ht = r.bottom - r.top;
  if (w <= 0 || ht <= 0) return TRUE;
  // Device coordinates are relative to the context's origin; adding it gives the position on the
  // surface, which the clip test and the row lookup use.
  const int ox = d->origin.x, oy = d->origin.y;
  for (int dy = 0; dy < ht; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      const int sx = r.left + dx + ox, sy = r.top + dy + oy;
      if (!t.visible(sx, sy)) continue;
      // Nearest pixel without smoothing: a 32-wide image drawn 16 wide takes source column 10 for
      // dx = 5.
      const size_t k = size_t((dy * ic->height) / ht) * size_t(ic->width) + size_t((dx * ic->width) / w);
      uint32_t& px = t.row(sy)[sx];
      uint32_t v = px & 0xFFFFFF;
      // With both parts, mask 0 shows the colour, a white mask with colour 0 keeps the
      // destination, and a white mask with a white colour inverts it.
      if ((flags & DI_NORMAL) == DI_IMAGE) v = ic->colour[k];
      else if ((flags & DI_NORMAL) == DI_MASK) v &= ic->mask[k];
      else v = (v & ic->mask[k]) ^ ic->colour[k];
      px = t.mono() ? mono_pixel(0xFF000000 | v) : (0xFF000000 | v);
    }
  return TRUE;
}

BOOL DrawIcon(HDC h, int x, int y, HICON hi) {
  return DrawIconEx(h, x, y, hi, 0, 0, 0, HBRUSH{}, DI_NORMAL | DI_DEFAULTSIZE);
}
