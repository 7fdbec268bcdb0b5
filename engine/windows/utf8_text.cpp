// The drawing wrappers of the UTF-8 layer: text output, extents, the count of
// bytes that fit a width, and line widths with tab stops.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/utf8_layer.h"
#include "platform/text/codepage.h"
#include "platform/text/unicode.h"

namespace {

constexpr int STACK_UNITS = 512;
// Most units taken from the stack buffer; a longer text is converted whole
// into scratch memory.
constexpr int STACK_USE = 508;
// Most units measured by utf8_text_fit_count.
constexpr int FIT_UNITS = 512;

int byte_count(const char* text, int bytes) {
  if (!text) return 0;
  return bytes < 0 ? static_cast<int>(strlen(text)) : bytes;
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The UTF-16 form of a counted text: in `stack` when it fits, else in scratch
// memory. Returns the text and sets `units`.
const char16_t* convert(const char* text, int bytes, char16_t* stack, int& units) {
  units = 0;
  if (bytes <= 0) return stack;
  units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, stack, STACK_UNITS);
  if (units > 0 && units <= STACK_USE) return stack;
  int needed = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
  auto* heap = static_cast<char16_t*>(scratch_alloc(2 * static_cast<size_t>(needed) + 2));
  units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, heap, needed);
  return heap;
}

// Right edges of every prefix of `text` (edges[i] ends unit i), with tab
// stops every `tab_step` pixels when that is above 0.
std::vector<int> prefix_edges(HDC dc, const std::u16string& text, int tab_step) {
  std::vector<int> edges(text.size(), 0);
  int offset = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !(tab_step > 0 && text[end] == u'\t')) ++end;
    if (end > start) {
      std::vector<int> extents(end - start, 0);
      SIZE size{};
      GetTextExtentExPointW(dc, text.data() + start, static_cast<int>(end - start), 0, nullptr, extents.data(),
                            &size);
      for (size_t i = start; i < end; ++i) edges[i] = offset + extents[i - start];
      offset = edges[end - 1];
    }
    if (end < text.size()) {
      offset = (offset / tab_step + 1) * tab_step;
      edges[end] = offset;
      ++end;
    }
    start = end;
  }
  return edges;
}

// The units of the character that starts at `i`.
size_t character_units(const std::u16string& text, size_t i) {
  return is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]) ? 2 : 1;
}

}  // namespace

BOOL utf8_text_out(HDC dc, int x, int y, const char* text, int bytes) {
  bytes = byte_count(text, bytes);
  char16_t stack[STACK_UNITS];
  int units = 0;
  const char16_t* wide = convert(text, bytes, stack, units);
  return TextOutW(dc, x, y, wide, units);
}

BOOL utf8_text_extent(HDC dc, const char* text, int bytes, SIZE* size) {
  bytes = byte_count(text, bytes);
  char16_t stack[STACK_UNITS];
  int units = 0;
  const char16_t* wide = convert(text, bytes, stack, units);
  return GetTextExtentPoint32W(dc, wide, units, size);
}

int utf8_text_fit_count(HDC dc, int width, int tab_step, const char* text, int bytes) {
  bytes = byte_count(text, bytes);
  if (width <= 0 || bytes <= 0) return 0;
  std::u16string wide = utf8_counted_to_wide(text, bytes);
  if (wide.size() > FIT_UNITS) {
    wide.resize(FIT_UNITS);
    if (is_high_surrogate(wide.back())) wide.pop_back();
  }
  std::vector<int> edges = prefix_edges(dc, wide, tab_step);

  // Whole characters that fit: the last boundary whose edge does not pass
  // the width. A tab whose stop passes the width ends the fit exactly there.
  size_t fit = 0;
  size_t i = 0;
  while (i < wide.size()) {
    size_t n = character_units(wide, i);
    if (edges[i + n - 1] > width) break;
    i += n;
    fit = i;
  }
  if (fit < wide.size() && !(tab_step > 0 && wide[fit] == u'\t')) {
    // The width ends inside the next character: take the nearer boundary,
    // the later one when both are equally near.
    int before = fit > 0 ? edges[fit - 1] : 0;
    size_t n = character_units(wide, fit);
    int after = edges[fit + n - 1];
    if (after - width <= width - before) fit += n;
  }
  return wide_offset_to_utf8(wide, static_cast<int>(fit));
}

int text_width_with_tabs(HDC dc, const char* text, int bytes, int tab_step) {
  if (!text) return 0;
  if (bytes < 0) bytes = static_cast<int>(strlen(text));
  int end = 0;
  while (end < bytes && text[end] != 0 && text[end] != '\r' && text[end] != '\n') ++end;
  int sum = 0;
  int start = 0;
  while (start < end) {
    int stop = start;
    while (stop < end && !(tab_step > 0 && text[stop] == '\t')) ++stop;
    if (stop > start) {
      SIZE size{};
      if (utf8_text_extent(dc, text + start, stop - start, &size)) sum += size.cx;
    }
    if (stop < end) {
      sum = (sum / tab_step + 1) * tab_step;
      ++stop;
    }
    start = stop;
  }
  return sum;
}
