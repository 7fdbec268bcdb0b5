// Language-file bitmaps: the packed bitmap is checked part by part before
// its pixels are handed to a device-independent section.
#include "engine/windows/lang_bitmaps.h"

#include <cstring>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "platform/win32/window.h"

HBITMAP lang_bitmap_load(int number) {
  auto* record = static_cast<uint8_t*>(lang_resource_load(number, LANG_RES_BITMAP));
  if (!record) return nullptr;
  const auto* head = reinterpret_cast<const lang_resource_head*>(record);
  const uint8_t* payload = record + sizeof(lang_resource_head);
  bitmap_parts parts{};
  HBITMAP bitmap = nullptr;
  if (bitmap_info_parts(payload, head->length, &parts)) {
    // The header and colour table as one BITMAPINFO, the pixels apart.
    const size_t info_bytes = size_t(parts.pixels - payload);
    std::vector<uint8_t> info(payload, payload + info_bytes);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    bitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                              nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (bitmap && bits) std::memcpy(bits, parts.pixels, parts.pixel_bytes);
  }
  mem_free(record);
  return bitmap;
}
