// The gallery's windows look as their golden images do: the standard
// controls with a tooltip, and an engine dialog from the language file.
#include <gtest/gtest.h>

#include "host/gallery/gallery_buttons.h"
#include "host/gallery/gallery_animations.h"
#include "host/gallery/gallery_every_control.h"
#include "host/gallery/gallery_scenes.h"
#include "tests/support/golden_image.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/control.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_xml.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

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
                                         scene{"gallery_every_control", gallery_every_control_image},
                                         scene{"gallery_animations", gallery_animations_image},
                                         scene{"gallery_engine_graph_window", gallery_engine_graph_image},
                                         scene{"gallery_engine_text_output", gallery_engine_text_image},
                                         scene{"gallery_engine_grid_output", gallery_engine_grid_image},
                                         scene{"gallery_lookup_editor", gallery_lookup_editor_image},
                                         scene{"gallery_print_options", gallery_print_options_image},
                                         scene{"gallery_export_dialog", gallery_export_dialog_image},
                                         scene{"gallery_variable_chooser", gallery_variable_chooser_image},
                                         scene{"gallery_sensitivity_dialog", gallery_sensitivity_dialog_image},
                                         scene{"gallery_save_list_dialog", gallery_save_list_dialog_image},
                                         scene{"gallery_constant_change", gallery_constant_change_image},
                                         scene{"gallery_lookup_change", gallery_lookup_change_image},
                                         scene{"gallery_run_selection", gallery_run_selection_image}),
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

// Runs of blanks (tabs and spaces) as one space, none at the ends.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += ch;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text without any blanks: a tab stop right after a word leaves no gap
// that the PDF's text extraction would see.
std::string without_blanks(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != ' ' && ch != '\t' && ch != '\r') out += ch;
  return out;
}

std::vector<std::string> split_on(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// The pages of each job in a recording printer's log: a StartPage and an
// EndPage of the same number per page, between the job's StartDoc and EndDoc.
std::vector<int> pages_per_job(const std::vector<std::string>& log) {
  std::vector<int> jobs;
  int open_page = 0;
  bool in_job = false;
  for (const std::string& entry : log) {
    if (entry == "StartDoc Trevik") {
      EXPECT_FALSE(in_job);
      in_job = true;
      jobs.push_back(0);
    } else if (entry.starts_with("StartPage ")) {
      EXPECT_TRUE(in_job && open_page == 0) << entry;
      open_page = std::stoi(entry.substr(10));
      EXPECT_EQ(open_page, jobs.back() + 1);
    } else if (entry.starts_with("EndPage ")) {
      EXPECT_EQ(std::stoi(entry.substr(8)), open_page);
      open_page = 0;
      ++jobs.back();
    } else if (entry == "EndDoc") {
      EXPECT_TRUE(in_job && open_page == 0);
      in_job = false;
    }
  }
  EXPECT_FALSE(in_job);
  return jobs;
}

// The text output, the grid output and the graph window printed through
// command 488 into one file. The recording printer, given the same jobs,
// logs each job "Trevik" with its pages and its end; the PDF has as many
// pages per job. Every line of the text output shows, in order, on the
// text job's pages, every grid line's label and cells (band after band) on
// the grid job's pages, and each page of both has its title and number.
TEST(GalleryPrint, TheEngineOutputsPrintEveryLineAndValueOnTheirPages) {
  const std::vector<int> jobs = pages_per_job(gallery_record_engine_output_prints());
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_GE(jobs[0], 2) << "the text's 107 lines do not fit one page";
  EXPECT_EQ(jobs[2], 1) << "a graph takes one page";

  delvo_test::temp_dir folder;
  const std::string pdf = folder.file("engine_outputs.pdf");
  gallery_printed_outputs printed;
  ASSERT_TRUE(gallery_print_engine_outputs(pdf, &printed));
  if (command_output("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  std::vector<std::string> pages = split_on(command_output("pdftotext -layout '" + pdf + "' -"), '\f');
  if (!pages.empty() && squeezed(pages.back()).find_first_not_of('\n') == std::string::npos) pages.pop_back();
  ASSERT_EQ(int(pages.size()), jobs[0] + jobs[1] + jobs[2]);
  // The text: a three-line heading and 104 lines of one year each make
  // three pages at the PDF printer's lines per page; the grid's 101 yearly
  // cells fit one page in bands; the graph takes one page.
  EXPECT_EQ(pages.size(), 5u);
  EXPECT_NE(pages.back().find("Time (Year)"), std::string::npos) << pages.back();
  EXPECT_NE(pages.back().find("Population"), std::string::npos) << pages.back();

  // The text job names its title on every page, the grid job (its printer
  // opened without one) on its first under the page number.
  struct job_check {
    const char* title;
    int first_page, page_count;
    bool title_on_every_page;
  };
  const job_check checks[] = {{"Document: population run", 0, jobs[0], true},
                              {"Table: population run", jobs[0], jobs[1], false}};
  for (const job_check& job : checks)
    for (int page = 0; page < job.page_count; ++page) {
      const std::string& text = pages[size_t(job.first_page + page)];
      if (page == 0 || job.title_on_every_page) {
        EXPECT_NE(text.find(job.title), std::string::npos) << job.title << " page " << page + 1;
      }
      EXPECT_NE(text.find("Page " + std::to_string(page + 1)), std::string::npos) << job.title << " page " << page + 1;
    }

  // The text job: every non-empty line, in order.
  std::string text_pages;
  for (int page = 0; page < jobs[0]; ++page) text_pages += without_blanks(pages[size_t(page)]) + "\n";
  ASSERT_GT(printed.text_lines.size(), 100u);
  size_t at = 0;
  for (const std::string& line : printed.text_lines) {
    const std::string want = without_blanks(line);
    if (want.empty()) continue;
    const size_t found = text_pages.find(want, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
    at = found + want.size();
  }

  // The grid job: each printed line begins with a grid line's label and
  // holds that line's next cells; band after band they give every cell.
  ASSERT_FALSE(printed.grid_rows.empty());
  std::vector<std::vector<std::string>> seen(printed.grid_rows.size());
  for (int page = jobs[0]; page < jobs[0] + jobs[1]; ++page)
    for (const std::string& raw : split_on(pages[size_t(page)], '\n')) {
      const std::vector<std::string> words = split_on(squeezed(raw), ' ');
      for (size_t row = 0; row < printed.grid_rows.size(); ++row)
        if (words.size() > 1 && words[0] == printed.grid_rows[row][0])
          seen[row].insert(seen[row].end(), words.begin() + 1, words.end());
    }
  for (size_t row = 0; row < printed.grid_rows.size(); ++row) {
    const std::vector<std::string> cells(printed.grid_rows[row].begin() + 1, printed.grid_rows[row].end());
    EXPECT_EQ(seen[row], cells) << printed.grid_rows[row][0];
  }
}

}  // namespace

// The XML description of the screen with every control type: each type's
// own elements, in the screen's order.
TEST(GalleryXml, TheScreenWithEveryControlTypeIsDescribedAsItsGolden) {
  CScreenDoc doc;
  AddEveryControl(&doc);
  // Numbered as a screen being opened numbers them.
  CControl::ResetControlIdCounter(500);
  for (INT_PTR i = 0; i < doc.Controls().GetSize(); ++i) doc.Controls()[i]->AssignControlId();
  std::ostringstream out;
  WriteScreenXml(out, *doc.GetScreenSettings(), doc.Controls());
  const std::string golden = std::string(DELVO_SOURCE_ROOT) + "/host/tests/golden/every_control.xml";
  if (std::getenv("DELVO_UPDATE_GOLDENS")) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << out.str();
  }
  std::ifstream in(golden, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out.str(), expected);
}
