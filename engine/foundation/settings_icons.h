#pragma once
// The toolbar icon settings and the cell sizes derived from them. The sizes
// come from the settings alone; nothing is measured on a screen.
#include <cstdint>

struct icon_settings {
  int32_t size_code;  // 0 to 6: 16, 24, 32, 40, 48, 56, 64 pixels (others 32)
  int32_t labels;     // labels under the icons
  int32_t old_icons;  // the old icon set of 15 x 16 cells
};
extern icon_settings engine_icon_settings;

struct icon_metrics {
  int32_t icon_size;    // pixels
  int32_t cell_width;   // one tool cell
  int32_t cell_height;
  int32_t labels;       // labels shown (never with the old icons)
  int32_t glyph_height; // 9 with the old icons, else the cell height
  int32_t button_width;   // cell width + 7
  int32_t bar_width;      // cell width + 11
  int32_t frame_width;    // cell width + 13
  int32_t button_height;  // cell height + 7
  int32_t bar_height;     // cell height + 11
};
extern icon_metrics engine_icon_metrics;

// The defaults of the default settings: size code 2, labels, old icons.
void icon_settings_defaults();
// Reads IconSize (default "1"), IconLabels (default "1") and UseOldIcons
// (default "0") from the loaded settings file with "%d"; a value that does
// not read leaves its setting as it was. Nothing without a loaded file.
void read_icon_settings();
// Fills engine_icon_metrics from engine_icon_settings.
void compute_icon_metrics();
