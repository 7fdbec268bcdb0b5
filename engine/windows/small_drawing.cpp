// Bitmap copies through a compatible context, and the engine banner.
#include "engine/windows/small_drawing.h"

#include <cstring>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"

namespace {
// Copies a bitmap to a device context and writes the banner line into a caller's buffer; both
// leave early when their target is missing.
constexpr int MSG_BANNER = 1896;
}  // namespace

void blit_bitmap(HDC dc, int x, int y, HBITMAP bitmap) {
  if (!dc || !bitmap) return;
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof(info), &info)) return;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  // The context gets its first bitmap back before it is deleted, as GDI asks, which frees the
  // caller's.
  SelectObject(source, old);
  DeleteDC(source);
}

char* format_engine_banner(char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  std::string banner = format_text(message_text(MSG_BANNER), ENGINE_PRODUCT_TEXT, ENGINE_VERSION_TEXT);
  // Cut on a character boundary.
  size_t n = std::min(banner.size(), size - 1);
  while (n > 0 && n < banner.size() && (static_cast<unsigned char>(banner[n]) & 0xC0) == 0x80) --n;
  // With 9 bytes for "Engine é" (9 in UTF-8) n starts at 8, inside the é, and steps back to 7.
  std::memcpy(buffer, banner.data(), n);
  buffer[n] = '\0';
  return buffer;
}

void* present_output_record(void* record) { return record; }
