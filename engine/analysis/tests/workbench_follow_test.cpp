// The engine started as a host starts it, its Tree Diagram shown in a host
// window by a WORKBENCH command: a click on a name in the tree makes that
// variable the workbench variable, and the tree in the host window is made
// again around it. A custom graph shown there and closed leaves its
// definition with no output shown. An x range dragged with Shift on a strip
// graph along a time base becomes the span the tools show. A time base
// chosen by command carries the strip graph's series at once, and every
// graph drawn along time draws along that time base.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/analysis/graph_output.h"
#include "engine/analysis/strip_output.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/output_record.h"
#include "platform/window/input_injection.h"
#include "platform/win32/visual_types.h"
#include "tests/support/started_engine.h"
#include "tests/support/user_input.h"

namespace {

const char* const tree_model =
    "Population = INTEG(births - deaths, 100) ~ People ~ |\n"
    "births = Population * birth rate ~ People/Year ~ |\n"
    "birth rate = 0.1 ~ 1/Year ~ |\n"
    "deaths = Population / life time ~ People/Year ~ |\n"
    "life time = 50 ~ Year ~ |\n"
    "FINAL TIME = 10 ~ Year ~ |\nINITIAL TIME = 0 ~ Year ~ |\nSAVEPER = 1 ~ Year ~ |\nTIME STEP = 1 ~ Year ~ |\n";

LRESULT host_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class WorkbenchFollowTest : public delvo_test::started_engine_test<> {
 protected:
  void SetUp() override {
    started_engine_test::SetUp();
    swap_remembered_tool_windows(&outer_tool_windows);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = host_proc;
    wc.lpszClassName = u"WorkbenchFollowHost";
    RegisterClassExW(&wc);
    host = CreateWindowExW(0, u"WorkbenchFollowHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    forget_tool_windows(0);
    if (host) DestroyWindow(host);
    swap_remembered_tool_windows(&outer_tool_windows);
    started_engine_test::TearDown();
  }
  // A tool command into the host window, as a host sends it.
  int show_in_host(const char* command) {
    return r1t2y3u4(0, 0, intptr_t(handle_id(host)), 0, engine_mask(command));
  }
  // The engine's output shown in the host window (null none).
  // Painted, so that its names are in place where the user sees them.
  output_record* shown() const {
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (output_record* r = output_of_window(child)) {
        UpdateWindow(child);
        return r;
      }
    return nullptr;
  }
  static std::vector<std::string> spot_texts(output_record* r) {
    std::vector<std::string> texts;
    for (uint32_t i = r->hot_spots; i;) {
      const output_hot_spot* spot = output_hot_spot_at(r, i);
      if (spot->text) texts.emplace_back(hblock_at(r->items, spot->text));
      i = spot->next;
    }
    return texts;
  }
  // Clicks the middle of the tree's name `text`; false when it shows none.
  static bool click_name(output_record* r, const std::string& text) {
    for (uint32_t i = r->hot_spots; i;) {
      const output_hot_spot* spot = output_hot_spot_at(r, i);
      if (spot->text && text == hblock_at(r->items, spot->text)) {
        delvo_test::click(r->window, {(spot->left + spot->right) / 2, (spot->top + spot->bottom) / 2});
        return true;
      }
      i = spot->next;
    }
    return false;
  }

  // Writes the model with the section's definitions and settings lines,
  // compiled, and loads it.
  void load_with_section(const std::string& text, const std::string& definitions, const std::string& lines) {
    const std::string path = folder.file("sectioned.qmf");
    const std::string marker = "///---\\\\\\\r\n";
    const std::string section = marker + definitions + settings_section(lines).substr(marker.size());
    model_builder::build_options options;
    options.compile = true;
    std::string error;
    ASSERT_TRUE(model_builder::write_model_from_text(text, "sectioned.mdl", path, section, &error, options)) << error;
    ASSERT_EQ(send("SPECIAL>LOADMODEL|" + path), 1);
  }

  // Population's strip graph after a run of the model with years from 1990
  // (the settings `lines` stored with it, `commands` sent after the run),
  // its axis checked to run along the years from 1990 to 2000; null none.
  output_record* strip_along_years(const std::string& lines, const std::string& commands) {
    load_with_section(std::string(tree_model) + "years = TIME BASE(1990, 1) ~ Year ~ |\n", "", lines);
    EXPECT_EQ(send("SIMULATE>RUNNAME|" + folder.file("run") + "&MENU>RUN"), 1);
    EXPECT_EQ(send("SPECIAL>SETWBITEM|Population" + commands), 1);
    EXPECT_EQ(show_in_host("WORKBENCH>Strip Graph"), 1);
    output_record* strip = shown();
    const output_axis_range* axis = strip ? output_axis_range_of(strip) : nullptr;
    if (!axis) {
      ADD_FAILURE() << "no strip graph with an axis";
      return nullptr;
    }
    EXPECT_STREQ(hblock_at(strip->items, uint32_t(axis->x_name)), "years");
    EXPECT_FLOAT_EQ(axis->x_min, 1990);
    EXPECT_FLOAT_EQ(axis->x_max, 2000);
    return strip;
  }

  HWND host = nullptr;
  std::vector<remembered_tool_window> outer_tool_windows;
};

TEST_F(WorkbenchFollowTest, AClickOnANameInTheTreeRedrawsTheTreeAroundIt) {
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(tree_model, "tree")), 1);
  ASSERT_EQ(send("SPECIAL>SETWBITEM|Population"), 1);
  ASSERT_EQ(show_in_host("WORKBENCH>Tree Diagram"), 1);
  output_record* first = shown();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->kind, OUTPUT_KIND_TREE);
  const std::vector<std::string> before = spot_texts(first);
  EXPECT_EQ(std::string(output_title(first)).find("Population"), 0u) << output_title(first);

  ASSERT_TRUE(click_name(first, "deaths")) << ::testing::PrintToString(before);
  EXPECT_EQ(workbench_variable_name(-1), "deaths");
  output_record* again = shown();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(output_title(again)).find("deaths"), 0u) << output_title(again);
  const std::vector<std::string> after = spot_texts(again);
  // The loop through Population comes back to the new root, shown in
  // parentheses where the old tree showed the old root so.
  const auto has = [](const std::vector<std::string>& texts, const char* text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(before, "(Population)") && !has(before, "(deaths)")) << ::testing::PrintToString(before);
  EXPECT_TRUE(has(after, "(deaths)") && !has(after, "(Population)")) << ::testing::PrintToString(after);
}

TEST_F(WorkbenchFollowTest, AClosedCustomGraphLeavesItsDefinitionWithNoOutput) {
  load_with_section(tree_model, ":GRAPH growth\r\n:VAR Population\r\n", "");
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + folder.file("run") + "&MENU>RUN"), 1);
  graph_set* set = graph_set_at(current_graph_set());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->items.size(), 1u);
  const uint32_t definition = set->items[0];

  ASSERT_EQ(show_in_host("CUSTOM>growth"), 1);
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown_output(set, definition), shown());
  // The host empties its window, as it does before it shows another.
  ASSERT_EQ(show_in_host(""), 1);
  EXPECT_EQ(shown(), nullptr);
  EXPECT_EQ(shown_output(set, definition), nullptr);
}

TEST_F(WorkbenchFollowTest, AnXRangeDraggedAlongATimeBaseBecomesTheToolsTimeSpan) {
  // Years from 1990, one a time unit; the time axis runs along them.
  output_record* strip = strip_along_years("4:years\n", "");
  ASSERT_TRUE(strip && !HasFailure());
  const output_axis_range* axis = output_axis_range_of(strip);
  // From a fifth of the axis to three fifths: years 1992 to 1996.
  const int left = axis->x_start, width = axis->x_end - axis->x_start;
  const int y = (strip->client_height > 0 ? strip->client_height : 200) / 2;
  plat_inject_key(VK_SHIFT, true);
  delvo_test::drag(strip->window, {{left + width / 5, y}, {left + width * 2 / 5, y}, {left + width * 3 / 5, y}});
  plat_inject_key(VK_SHIFT, false);
  const model_settings& s = model_parts_of(current_model)->settings;
  EXPECT_NEAR(s.start_time, 2, 0.2);
  EXPECT_NEAR(s.stop_time, 6, 0.2);
}

// As after a reload with the time base stored: the axis along the years and
// the run's series on it, one point a saved time.
TEST_F(WorkbenchFollowTest, ATimeBaseChosenByCommandCarriesTheStripGraphsSeries) {
  output_record* strip = strip_along_years("", "&TIMEAXIS>TIMEBASE|years");
  ASSERT_NE(strip, nullptr);
  const strip_output* s = strip_of(strip);
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->series.empty());
  EXPECT_EQ(s->series[0].points, 11);
}

// The Graph tool and a custom graph along the years, as the strip graph and
// the table show them: the axis runs from 1990 to 2000 and each saved time
// lies where its year does, not at its Time value.
TEST_F(WorkbenchFollowTest, GraphsAlongATimeBaseDrawTheirSeriesOnIt) {
  const struct {
    const char* name;
    const char* definitions;  // the model's custom graphs
    const char* command;      // what the host shows
  } cases[] = {
      {"the Graph tool", "", "WORKBENCH>Graph"},
      {"a custom graph", ":GRAPH growth\r\n:X-AXIS years\r\n:VAR Population\r\n", "CUSTOM>growth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load_with_section(std::string(tree_model) + "years = TIME BASE(1990, 1) ~ Year ~ |\n", c.definitions, "");
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + folder.file("run") + "&MENU>RUN"), 1);
    ASSERT_EQ(send("SPECIAL>SETWBITEM|Population&TIMEAXIS>TIMEBASE|years"), 1);
    ASSERT_EQ(show_in_host(c.command), 1);
    output_record* shown_graph = shown();
    const graph_output* g = shown_graph ? graph_of(shown_graph) : nullptr;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x_variable, "years");
    EXPECT_DOUBLE_EQ(g->x_min, 1990);
    EXPECT_DOUBLE_EQ(g->x_max, 2000);
    // Eleven saved times from the left edge to the right, a tenth apart.
    ASSERT_FALSE(g->polylines.empty());
    const series_polyline& line = g->polylines[0];
    ASSERT_EQ(line.points, 11);
    EXPECT_EQ(line.x.front(), 0);
    EXPECT_EQ(line.x[5], 5000);
    EXPECT_EQ(line.x[10], 10000);
    ASSERT_EQ(show_in_host(""), 1);
  }
}

}  // namespace
