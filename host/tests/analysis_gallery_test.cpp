// The analysis tools' pictures the build drew with delvosim-run (two runs
// of the analysis sample, a sensitivity run for the bands) look as their
// golden images do.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "tests/support/golden_image.h"

namespace {

class AnalysisPicture : public testing::TestWithParam<const char*> {};

TEST_P(AnalysisPicture, MatchesItsGoldenImage) {
  const std::string path = std::string(DELVO_ANALYSIS_PICTURES) + "/" + GetParam() + ".png";
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << "the build drew no " << path;
  EXPECT_TRUE(delvo_test::matches_golden(image, std::string("analysis_") + GetParam(), {24, 40}));
  cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Tools, AnalysisPicture,
                         testing::Values("graph", "bar_graph", "strip_graph", "sensitivity_graph",
                                         "graph_definition", "bar_graph_definition", "graph_bands",
                                         "bar_graph_groups"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
