// Sketch pictures (see sketch_picture.h). A block's lengths come from the
// model file: each is checked against the block before any byte past the
// header is read, and a block that fails shows no picture.
#include "engine/windows/sketch_picture.h"

#include <algorithm>

#include "platform/win32/gdi.h"

namespace {

constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7u;
constexpr size_t PLACEABLE_BYTES = 22;
constexpr size_t WMF_HEADER_BYTES = 18;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The block's own byte count, when it lies within the block.
bool counted(const uint8_t* block, size_t size, size_t head, uint32_t* count) {
  if (!block || size < head) return false;
  *count = le32(block);
  return *count >= head && *count <= size;
}

// Old-style metafile bits: a placeable header is passed over; the metafile
// header's own size (in words) must lie within the bits.
HMETAFILE metafile_from_bits(const uint8_t* bits, size_t size) {
  if (size >= PLACEABLE_BYTES && le32(bits) == PLACEABLE_KEY) bits += PLACEABLE_BYTES, size -= PLACEABLE_BYTES;
  if (size < WMF_HEADER_BYTES) return HMETAFILE{};
  const uint64_t words = le32(bits + 6);
  if (words * 2 > size || words * 2 < WMF_HEADER_BYTES) return HMETAFILE{};
  return SetMetaFileBitsEx(UINT(words * 2), bits);
}

}  // namespace

bool load_stored_metafile(const uint8_t* block, size_t size, sketch_picture* out) {
  uint32_t n = 0;
  if (!counted(block, size, 12, &n)) return false;
  size_t head = 0;
  if (n >= 20) {
    const uint32_t mode = le32(block + 4), x = le32(block + 8), y = le32(block + 12);
    if (mode <= 10 && x >= 1 && x <= 32000 && y >= 1 && y <= 32000) {
      head = 20;
      out->map_mode = int32_t(mode), out->x_extent = int32_t(x), out->y_extent = int32_t(y);
    }
  }
  if (!head) {
    const uint16_t mode = le16(block + 4), y = le16(block + 6), x = le16(block + 8);
    if (mode > 10 || x < 1 || x > 31999 || y < 1 || y > 31999) return false;
    head = 12;
    out->map_mode = mode, out->x_extent = x, out->y_extent = y;
  }
  out->metafile = metafile_from_bits(block + head, n - head);
  return out->metafile != HMETAFILE{};
}

sketch_picture* load_sketch_picture(uint8_t type, const std::vector<uint8_t>& block) {
  auto* p = new sketch_picture;
  p->type = type;
  uint32_t n = 0;
  bool made = false;
  if (type == 30) {
    p->block = block;  // checked as it is drawn
    made = true;
  } else if (type == 31) {
    made = load_stored_metafile(block.data(), block.size(), p);
  } else if (type == 32 && counted(block.data(), block.size(), 4, &n)) {
    p->enhanced = SetEnhMetaFileBits(UINT(n - 4), block.data() + 4);
    made = p->enhanced != HENHMETAFILE{};
  }
  if (!made) {
    delete p;
    return nullptr;
  }
  return p;
}

void free_sketch_picture(void* picture) {
  auto* p = static_cast<sketch_picture*>(picture);
  if (!p) return;
  if (p->metafile) DeleteMetaFile(p->metafile);
  if (p->enhanced) DeleteEnhMetaFile(p->enhanced);
  delete p;
}

const std::vector<uint8_t>* sketch_picture_bitmap(const void* picture) {
  auto* p = static_cast<const sketch_picture*>(picture);
  return p && p->type == 30 ? &p->block : nullptr;
}

namespace {

// Plays the picture into (x, y, w, h) of `dc`, its state kept.
void play_into(HDC dc, const sketch_picture* p, int x, int y, int w, int h) {
  if (p->enhanced) {
    const RECT box{x, y, x + w, y + h};
    PlayEnhMetaFile(dc, p->enhanced, &box);
    return;
  }
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, x, y, x + w, y + h);
  SetMapMode(dc, p->map_mode ? p->map_mode : MM_ANISOTROPIC);
  SetViewportOrgEx(dc, x, y, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, w, h, nullptr);
  PlayMetaFile(dc, p->metafile);
  RestoreDC(dc, saved);
}

}  // namespace

void draw_sketch_metafile(const void* picture, gfx_context* context, int32_t background, const RECT& box) {
  auto* p = static_cast<const sketch_picture*>(picture);
  if (!p || !context || (!p->metafile && !p->enhanced)) return;
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  if (context->device_kind == GFX_SCREEN && context->echo == 0) {
    play_into(context->dc, p, box.left, box.top, w, h);
    return;
  }
  // Printers, copies and metafiles get the picture as pixels: drawn at the
  // object's own size on the background, then stretched into the box.
  HDC reference = context->ref_dc ? context->ref_dc : context->dc;
  HDC memory = CreateCompatibleDC(reference);
  if (!memory) return;
  // The object's own size at screen resolution.
  const int dpi = std::max(1, gfx_dpi(context, 1));
  const int own_w = std::max(1, int(int64_t(w) * 96 / dpi)), own_h = std::max(1, int(int64_t(h) * 96 / dpi));
  const bool device = context->device_kind != GFX_SCREEN;
  const int bw = device ? own_w : w, bh = device ? own_h : h;
  HBITMAP bitmap = CreateCompatibleBitmap(reference, bw, bh);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(COLORREF(background));
  const RECT all{0, 0, bw, bh};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  play_into(memory, p, 0, 0, bw, bh);
  StretchBlt(context->dc, box.left, box.top, w, h, memory, 0, 0, bw, bh, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}
