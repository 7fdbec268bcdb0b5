// The size of a sketch text wrapped into a box about as many lines high as
// it is wide in average lines: the shape-8 text boxes of the sketch.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/windows/sketch_node.h"

namespace {

constexpr int DEFAULT_BOX_WIDTH = 80;
constexpr int MAX_LINES = 10;
constexpr int WIDTH_TRIES = 4;

int width_of(gfx_context* c, const std::string& text) { return gfx_text_width(c, text.c_str()); }

}  // namespace

void wrap_sketch_text_size(int* width, int* height, gfx_context* c, const char* text) {
  std::string t = text ? text : "";
  int line = c->line_height > 0 ? c->line_height : 16;
  int total = width_of(c, t);
  std::vector<size_t> breaks;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == ' ' || t[i] == '_') breaks.push_back(i);
  if (breaks.empty()) {
    *height = (total / DEFAULT_BOX_WIDTH + 1) * line + 3;
    *width = DEFAULT_BOX_WIDTH;
    return;
  }
  // The widest piece no line can split.
  int widest_piece = 0;
  size_t from = 0;
  for (size_t b : breaks) {
    widest_piece = std::max(widest_piece, width_of(c, t.substr(from, b - from)));
    from = b + 1;
  }
  widest_piece = std::max(widest_piece, width_of(c, t.substr(from)));
  int given = *width > 0 ? *width : total;
  int start = std::max(static_cast<int>(std::sqrt(static_cast<double>(line) * 3 * given) * 1.2),
                       widest_piece + c->overhang);
  int target = static_cast<int>(std::sqrt(given / 3.0 / line)) + 1;
  int lines = 0, widest = 0;
  for (int k = 0; k < WIDTH_TRIES; ++k) {
    int limit = static_cast<int>(start * (1 + 0.1 * k));
    lines = 0;
    widest = 0;
    size_t begin = 0;
    while (begin < t.size() && lines < MAX_LINES) {
      // The last break point whose line still fits; a piece too wide for
      // the line stands alone.
      size_t end = t.size();
      if (width_of(c, t.substr(begin)) > limit) {
        end = std::string::npos;
        for (size_t b : breaks)
          if (b > begin && width_of(c, t.substr(begin, b - begin)) <= limit) end = b;
        if (end == std::string::npos) {
          auto next = std::find_if(breaks.begin(), breaks.end(), [&](size_t b) { return b > begin; });
          end = next == breaks.end() ? t.size() : *next;
        }
      }
      widest = std::max(widest, width_of(c, t.substr(begin, end - begin)));
      ++lines;
      begin = end + 1;
    }
    if (lines <= target) break;
  }
  *width = (widest * 25 / 24 + 1) / 2 * 2 + 2;
  *height = line * lines;
}
