// Language-file bitmaps: the packed bitmap is checked part by part before
// its pixels become a bitmap of the screen's kind, or a monochrome one.
#include "engine/windows/lang_bitmaps.h"

#include <cstdlib>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "platform/win32/window.h"

HBITMAP lang_bitmap_from_record(void* record, int index) {
  if (!record) record = lang_resource_load(index, LANG_RES_BITMAP);
  if (!record) return nullptr;
  const auto* head = static_cast<const lang_resource_head*>(record);
  const uint8_t* payload = static_cast<const uint8_t*>(record) + sizeof(lang_resource_head);
  bitmap_parts parts{};
  HBITMAP bitmap = nullptr;
  if (head->kind == LANG_RES_BITMAP && bitmap_info_parts(payload, head->length, &parts)) {
    // The header, the masks and the colour table as one BITMAPINFO.
    std::vector<uint8_t> info(payload, parts.pixels);
    const auto* bitmap_info = reinterpret_cast<const BITMAPINFO*>(info.data());
    // A display context makes bitmaps of the screen's kind; a context on the
    // screen itself would make a drawing surface the size of the screen.
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (parts.bit_count == 1 && parts.colour_count == 2) {
      // Two colours: a monochrome bitmap, which patterns draw in the text
      // and background colours of the context they are used in.
      const int rows = std::abs(parts.height);
      bitmap = CreateBitmap(parts.width, rows, 1, 1, nullptr);
      if (bitmap && SetDIBits(screen, bitmap, 0, UINT(rows), parts.pixels, bitmap_info, DIB_RGB_COLORS) == 0) {
        DeleteObject(bitmap);
        bitmap = nullptr;
      }
    } else {
      bitmap = CreateDIBitmap(screen, &bitmap_info->bmiHeader, CBM_INIT, parts.pixels, bitmap_info, DIB_RGB_COLORS);
    }
    DeleteDC(screen);
  }
  mem_free(record);
  return bitmap;
}

HBITMAP lang_bitmap_load(int number) { return lang_bitmap_from_record(nullptr, number); }

namespace {

constexpr int KEPT_BITMAP_NUMBERS[FONT_BITMAP_COUNT] = {10, 9, 25, 27};
HBITMAP kept_bitmaps[FONT_BITMAP_COUNT] = {};
// Font set-up asks for the bitmaps; each is read from the language file when
// first used, so a run that draws none reads none.
bool kept_wanted = false;

}  // namespace

void load_font_bitmaps() { kept_wanted = true; }

HBITMAP font_bitmap(int number) {
  for (int i = 0; i < FONT_BITMAP_COUNT; ++i)
    if (KEPT_BITMAP_NUMBERS[i] == number) {
      if (!kept_bitmaps[i] && kept_wanted) kept_bitmaps[i] = lang_bitmap_load(number);
      return kept_bitmaps[i];
    }
  return nullptr;
}

void free_font_bitmaps() {
  kept_wanted = false;
  for (HBITMAP& bitmap : kept_bitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
}
