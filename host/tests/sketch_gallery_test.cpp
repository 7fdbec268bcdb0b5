// The sketch samples' views the build drew with delvosim-run as a host shows
// them: the sketch sample's each at zoom 100 and 50, the first with every
// hidden object shown, the arrows view (arcs both ways, an arc between
// overlapping objects drawn as its head alone, collinear and over-large
// circles drawn straight, a polyline with delay marks, polarity labels) and
// the master view; the water tank's three views from the standard sketch
// form (flows on a grey background, pictures from BMP and metafile files,
// comments with their own fonts). Each looks as its golden image does.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "tests/support/golden_image.h"

namespace {

class SketchPicture : public testing::TestWithParam<const char*> {};

TEST_P(SketchPicture, MatchesItsGoldenImage) {
  const std::string path = std::string(DELVO_SKETCH_PICTURES) + "/" + GetParam() + ".png";
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << "the build drew no " << path;
  EXPECT_TRUE(delvo_test::matches_golden(image, std::string("sketch_") + GetParam(), {24, 40}));
  cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Views, SketchPicture,
                         testing::Values("stock_and_flows_100", "stock_and_flows_50", "stock_and_flows_hidden",
                                         "arrows_100", "arrows_50", "legend_100", "legend_50", "tank_view_1",
                                         "tank_pictures_and_notes", "tank_notes"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
