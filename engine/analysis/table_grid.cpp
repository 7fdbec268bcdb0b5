// Grids of the table tools.
#include "engine/analysis/table_grid.h"

#include <map>
#include <memory>

#include "engine/analysis/document_output.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/run_control.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/output_window.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"

namespace {

constexpr int DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 400;

// Doubles as the register of open grids: a grid is live while it has an entry. The map is created
// on first use.
std::map<const grid_output*, table_stored_rows>& live_grids() {
  static std::map<const grid_output*, table_stored_rows> grids;
  return grids;
}

// A closing grid: no tool keeps it as its output any longer.
void forget_grid(grid_output* grid) {
  // Several slots may point at the same grid, so all are searched. This comes before the grid is
  // freed, as a tool would otherwise keep a dangling pointer.
  for (tool_grid& g : tool_grids)
    for (auto& slot : g.slots)
      if (slot && slot->current_output == grid) slot->current_output = nullptr;
  live_grids().erase(grid);
  document_forget_output(grid);
  grid_free(grid);
}

// The width of "0" in the font, in pixels.
int zero_width(const font_desc* font) {
  HDC dc = GetDC(nullptr);
  // Without a font, or if none can be created, the width is measured in the font the screen
  // context already has.
  HFONT handle = font ? create_font_from_spec(dc, font, 0) : nullptr;
  HGDIOBJ old = handle ? SelectObject(dc, handle) : nullptr;
  SIZE size{};
  const char16_t zero[] = u"0";
  // Falls back to the average character width and then to 8, so the result is positive and column
  // widths do not collapse to zero.
  if (!GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(zero), 1, &size) || size.cx <= 0) {
    TEXTMETRICW metrics{};
    win_get_text_metrics(dc, &metrics);
    size.cx = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 8;
  }
  // The old font goes back first, since a font must not be deleted while it is selected into a
  // context.
  if (old) SelectObject(dc, old);
  if (handle) DeleteObject(handle);
  ReleaseDC(nullptr, dc);
  return int(size.cx);
}

grid_output* make_grid(const char* title, RECT r, const font_desc* font, int label_chars, int cell_chars,
                       int transposed) {
  // Widths arrive in characters and are turned into pixels here: 12 characters at 7 pixels each
  // make 84.
  const int zero = zero_width(font);
  grid_output* grid = create_grid_output(title, output_host_window(), r, font, label_chars * zero, cell_chars * zero,
                                         transposed);
  if (!grid) return nullptr;
  // Both are needed for a grid to count as ours: the action undoes the registration when the
  // window closes, and the map entry starts with empty rows.
  grid->close_action = forget_grid;
  live_grids()[grid];
  return grid;
}

}  // namespace

void table_default_font(font_desc* font) {
  *font = font_desc{};
  set_font_face(font, engine_settings.default_variable_face);
  font->colour = -1;
  font->size = 10;
}

double run_saving_interval(int run) { return run >= 0 ? loaded_run_times(run).interval : 0; }

grid_output* live_tool_grid(const tool_record* tool) {
  if (!tool || !tool->current_output) return nullptr;
  auto* grid = static_cast<grid_output*>(tool->current_output);
  // The pointer is only compared as a key, never followed, so a current output that is some other
  // kind of record simply gives null.
  return live_grids().count(grid) ? grid : nullptr;
}

grid_output* open_tool_grid(tool_record* tool, const font_desc* font, int label_chars, int cell_chars,
                            int transposed) {
  RECT r{0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
  // The placement is left, top, width and height, while RECT wants right and bottom: 10, 20, 300,
  // 200 becomes 10, 20, 310, 220. Without a positive size the default is used.
  if (tool->placement[2] > 0 && tool->placement[3] > 0) {
    r = RECT{tool->placement[0], tool->placement[1], tool->placement[0] + tool->placement[2],
             tool->placement[1] + tool->placement[3]};
  }
  grid_output* grid = make_grid(tool->name.c_str(), r, font, label_chars, cell_chars, transposed);
  // On failure the tool keeps the output it had.
  if (grid) tool->current_output = grid;
  return grid;
}

grid_output* open_table_grid(const char* title, int width, int height, const font_desc* font, int label_chars,
                             int cell_chars, int transposed) {
  RECT r{0, 0, width > 0 ? width : DEFAULT_WIDTH, height > 0 ? height : DEFAULT_HEIGHT};
  return make_grid(title, r, font, label_chars, cell_chars, transposed);
}

table_stored_rows* stored_rows_of(const grid_output* grid) {
  auto it = live_grids().find(grid);
  // Points into the map, so it stays valid while other grids come and go but ends when this grid
  // closes.
  return it == live_grids().end() ? nullptr : &it->second;
}

void close_table_grid(grid_output* grid) {
  // The register test comes first, so a grid that has already closed is not freed twice.
  if (grid && live_grids().count(grid)) forget_grid(grid);
}
