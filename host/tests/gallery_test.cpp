// The gallery's windows look as their golden images do: the standard
// controls with a tooltip, and an engine dialog from the language file.
#include <gtest/gtest.h>

#include "host/gallery/gallery_buttons.h"
#include "host/gallery/gallery_scenes.h"
#include "tests/support/golden_image.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <string>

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
                                         scene{"gallery_command_buttons", gallery_command_buttons_image},
                                         scene{"gallery_engine_graph_window", gallery_engine_graph_image},
                                         scene{"gallery_engine_text_output", gallery_engine_text_image},
                                         scene{"gallery_engine_grid_output", gallery_engine_grid_image},
                                         scene{"gallery_lookup_editor", gallery_lookup_editor_image},
                                         scene{"gallery_print_options", gallery_print_options_image}),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace

namespace {

std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The text output, the grid output and the graph window printed through
// command 488 into one file: the text's pages (a three-line heading, then
// one line per saved time), the grid's page, the graph's page; the titles,
// the page numbers and the run's values show in its text.
TEST(GalleryPrint, TheEngineOutputsPrintTheirPagesIntoOneFile) {
  delvo_test::temp_dir folder;
  const std::string pdf = folder.file("engine_outputs.pdf");
  ASSERT_TRUE(gallery_print_engine_outputs(pdf));
  if (command_output("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::string text = command_output("pdftotext -layout '" + pdf + "' -");
  // The text: a three-line heading and 104 lines of one year each make
  // three pages at the PDF printer's lines per page; the grid's 101 yearly
  // cells fit one page in bands; the graph takes one page.
  const int pages = int(std::count(text.begin(), text.end(), '\f'));
  EXPECT_EQ(pages, 5);
  for (const char* expected : {"Document: population run", "Table: population run", "Page 1", "Page 3",
                               "Population", "births", "deaths", "Time (Year)", "1000", "1025.96"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
