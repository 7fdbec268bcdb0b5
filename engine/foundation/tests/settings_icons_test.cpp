// Toolbar cell sizes from the icon settings.
#include <gtest/gtest.h>

#include "engine/foundation/settings_icons.h"

namespace {

// Feeds icon settings through the global engine_icon_settings, runs compute_icon_metrics and
// checks the sizes it leaves in engine_icon_metrics. Codes 0 to 6 give icons of 16 + 8 x code,
// while 7 and -1 fall back to 32. Labels widen a cell to 1.7 times the icon, rounded down, and add
// 6 to its height, so icon size 24 gives 40 by 30.
TEST(SettingsIcons, CellSizesFollowSizeLabelsAndOldIcons) {
  struct icon_case {
    icon_settings in;
    int32_t icon;
    int32_t width;
    int32_t height;
    int32_t labels;
    int32_t glyph;
  } cases[] = {
      {{0, 1, 0}, 16, 27, 22, 1, 22},
      {{1, 1, 0}, 24, 40, 30, 1, 30},
      {{2, 1, 0}, 32, 54, 38, 1, 38},
      {{3, 1, 0}, 40, 68, 46, 1, 46},  // 40 x 1.7 is exactly 68
      {{4, 0, 0}, 48, 48, 48, 0, 48},
      {{5, 1, 0}, 56, 95, 62, 1, 62},
      {{6, 0, 0}, 64, 64, 64, 0, 64},
      {{7, 0, 0}, 32, 32, 32, 0, 32},
      {{-1, 0, 0}, 32, 32, 32, 0, 32},
      {{2, 1, 1}, 32, 15, 16, 0, 9},  // the old icons: fixed cells, no labels
  };
  for (const auto& c : cases) {
    engine_icon_settings = c.in;
    compute_icon_metrics();
    const icon_metrics& m = engine_icon_metrics;
    SCOPED_TRACE(testing::Message() << "size " << c.in.size_code << " labels " << c.in.labels << " old "
                                    << c.in.old_icons);
    EXPECT_EQ(m.icon_size, c.icon);
    EXPECT_EQ(m.cell_width, c.width);
    EXPECT_EQ(m.cell_height, c.height);
    EXPECT_EQ(m.labels, c.labels);
    EXPECT_EQ(m.glyph_height, c.glyph);
    // The margins of 7 and 11 apply to the old icons too: 15 + 7 = 22 and 16 + 11 = 27.
    EXPECT_EQ(m.button_width, c.width + 7);
    EXPECT_EQ(m.bar_height, c.height + 11);
  }
  icon_settings_defaults();
  EXPECT_EQ(engine_icon_settings.size_code, 2);
  EXPECT_EQ(engine_icon_settings.labels, 1);
  EXPECT_EQ(engine_icon_settings.old_icons, 1);
}

}  // namespace
