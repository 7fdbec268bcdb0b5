// The gallery's windows look as their golden images do: the standard
// controls with a tooltip, and an engine dialog from the language file.
#include <gtest/gtest.h>

#include "host/gallery/gallery_buttons.h"
#include "host/gallery/gallery_scenes.h"
#include "tests/support/golden_image.h"

namespace {

struct scene {
  const char* golden;
  cairo_surface_t* (*make)();
};

class Gallery : public testing::TestWithParam<scene> {};

TEST_P(Gallery, MatchesItsGoldenImage) {
  cairo_surface_t* image = GetParam().make();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(image, GetParam().golden, {24, 40}));
  cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Gallery,
                         testing::Values(scene{"gallery_controls", gallery_controls_image},
                                         scene{"gallery_engine_dialog", gallery_engine_dialog_image},
                                         scene{"gallery_charts", gallery_charts_image},
                                         scene{"gallery_grid", gallery_grid_image},
                                         scene{"gallery_common_controls", gallery_common_controls_image},
                                         scene{"gallery_command_buttons", gallery_command_buttons_image}),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace
