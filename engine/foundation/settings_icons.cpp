// Toolbar icon settings and the cell sizes that follow from them.
#include "engine/foundation/settings_icons.h"

#include <iterator>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/settings_file.h"

// Holds the toolbar icon settings and works out the pixel sizes of cells, buttons and bars from
// them. Reading or resetting the settings does not update the sizes: they stay zero, or as last
// computed, until compute_icon_metrics runs, so call it after either.
icon_settings engine_icon_settings = {2, 1, 1};
icon_metrics engine_icon_metrics = {};

namespace {

// Icon sizes in pixels by size code; other codes give 32.
constexpr int32_t ICON_SIZES[] = {16, 24, 32, 40, 48, 56, 64};
constexpr int32_t ICON_SIZE_OTHER = 32;
constexpr int32_t LABEL_HEIGHT = 6;
constexpr int32_t OLD_CELL_WIDTH = 15;
constexpr int32_t OLD_CELL_HEIGHT = 16;
constexpr int32_t OLD_GLYPH_HEIGHT = 9;

void read_icon_key(const char* key, const char* def, int32_t* setting) {
  if (!ini_value(key, def)) return;
  int32_t value = 0;
  if (text_scanf(ini_value_buffer(), "%d", &value) == 1) *setting = value;
}

}  // namespace

void icon_settings_defaults() { engine_icon_settings = {2, 1, 1}; }

void read_icon_settings() {
  if (!ini_table_loaded()) return;
  read_icon_key("IconSize", "1", &engine_icon_settings.size_code);
  read_icon_key("IconLabels", "1", &engine_icon_settings.labels);
  read_icon_key("UseOldIcons", "0", &engine_icon_settings.old_icons);
}

void compute_icon_metrics() {
  const icon_settings& in = engine_icon_settings;
  icon_metrics m{};
  // Guards the table index: a negative code or one above 6 takes the fallback size.
  bool known = in.size_code >= 0 && in.size_code < static_cast<int32_t>(std::size(ICON_SIZES));
  m.icon_size = known ? ICON_SIZES[in.size_code] : ICON_SIZE_OTHER;
  if (in.labels) {
    // trunc(size x 1.7), in whole numbers so no rounding of 1.7 shows
    m.cell_width = m.icon_size * 17 / 10;
    m.cell_height = m.icon_size + LABEL_HEIGHT;
  } else {
    m.cell_width = m.cell_height = m.icon_size;
  }
  m.labels = in.labels != 0;
  // Overrides the cell and the labels but leaves icon_size as the code gave it. It has to come
  // before the sums below, which build on the final cell: 15 x 16 gives a 22 x 23 button.
  if (in.old_icons) {
    m.cell_width = OLD_CELL_WIDTH;
    m.cell_height = OLD_CELL_HEIGHT;
    m.labels = 0;
    m.glyph_height = OLD_GLYPH_HEIGHT;
  } else {
    m.glyph_height = m.cell_height;
  }
  m.button_width = m.cell_width + 7;
  m.bar_width = m.cell_width + 11;
  m.frame_width = m.cell_width + 13;
  m.button_height = m.cell_height + 7;
  m.bar_height = m.cell_height + 11;
  engine_icon_metrics = m;
}
