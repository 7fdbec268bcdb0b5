// The analysis tools' windows the build made with delvosim-run (two runs of
// the analysis sample, a sensitivity run for the bands, a work-in-progress
// graph that followed its run, an x-y graph, a dataset run beside a run):
// their pictures look as their golden images do, each printed as one PDF
// page, and each exported as a transfer file that our reader gives back
// whole.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/windows/transfer_format.h"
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

TEST_P(AnalysisPicture, PrintsOnePage) {
  const std::string path = std::string(DELVO_ANALYSIS_PICTURES) + "/" + GetParam() + ".pdf";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "the build printed no " << path;
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u) << path;
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 1) << path;
}

TEST_P(AnalysisPicture, ExportsATransferFileThatReadsBack) {
  const std::string path = std::string(DELVO_ANALYSIS_PICTURES) + "/" + GetParam() + ".gtx";
  transfer_file file;
  ASSERT_TRUE(read_transfer_file(path.c_str(), &file)) << path;
  EXPECT_GT(file.width, 0);
  EXPECT_GT(file.height, 0);
  ASSERT_FALSE(file.records.empty());
  EXPECT_EQ(file.records.back().kind, TRANSFER_END);
  // The plot's frame and series, and its texts, are all there.
  bool lines = false, texts = false;
  for (const transfer_record& r : file.records) {
    lines = lines || r.kind == TRANSFER_POLYLINE || r.kind == TRANSFER_LINE || r.kind == TRANSFER_FILL;
    texts = texts || (r.kind == TRANSFER_TEXT && !r.text.empty());
  }
  EXPECT_TRUE(lines) << path;
  EXPECT_TRUE(texts) << path;
}

INSTANTIATE_TEST_SUITE_P(Tools, AnalysisPicture,
                         testing::Values("graph", "bar_graph", "strip_graph", "sensitivity_graph",
                                         "graph_definition", "bar_graph_definition", "graph_bands",
                                         "bar_graph_groups", "histogram_over_time", "histogram_across_elements",
                                         "histogram_across_simulations", "sensitivity_bands", "wip_graph", "xy_graph",
                                         "dataset_graph"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
