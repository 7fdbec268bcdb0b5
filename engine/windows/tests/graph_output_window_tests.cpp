// A prepared graph output in its window: it opens inside the host, prints
// on one page, and exports a transfer file whose records read back with
// the series' polyline and the title's text among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/graph_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/tests/printing_host_fixture.h"
#include "engine/windows/transfer_format.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

using graph_output_windows = printing_host_fixture;

TEST_F(graph_output_windows, opens_prints_one_page_and_exports_its_records) {
  output_record* r = new_graph_output();
  graph_output* g = graph_of(r);
  graph_font_template(g->fonts);
  g->graph_title = "Population";
  g->x_label = "Time";
  g->series_labels = {"Population : base"};
  set_output_title(r, "Graph for Population");
  // One series of three points: 0, 5, 10 paired in order with 1, 4, 9. It is passed in ready-made,
  // next to empty lists for the other inputs.
  const std::vector<preset_series> presets{{{0, 5, 10}, {1, 4, 9}}};
  ASSERT_EQ(prepare_graph_series(r, 0, {}, {}, &presets, true), 1);
  ASSERT_EQ(r->prepare(r), 1);
  // The window is expected only once the record's own prepare has run. A null here ends the test,
  // because the messages and the export below all go to this window.
  ASSERT_NE(r->window, nullptr);
  EXPECT_EQ(GetParent(r->window), host);
  set_output_drawable(r);
  pump_until_idle();

  EXPECT_EQ(SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  const std::vector<std::string> log = plat_recording_printer_log();
  // Entries are compared whole, so one start of page 1 and none of page 2 means the graph took a
  // single page.
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartPage 1"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartPage 2"), 0);

  std::string gtx = prints_.file("graph.gtx");
  ASSERT_EQ(export_graph_output(r->window, r, gtx.c_str()), 1);
  transfer_file t;
  ASSERT_TRUE(read_transfer_file(gtx.c_str(), &t));
  // Stops the test on an empty list, since back() on an empty vector is undefined.
  ASSERT_FALSE(t.records.empty());
  EXPECT_EQ(t.records.back().kind, TRANSFER_END);
  bool polyline = false, title = false;
  for (const auto& record : t.records) {
    // Both flags are only ever switched on, so a single matching record anywhere in the file is
    // enough and later records can't clear it.
    polyline |= record.kind == TRANSFER_POLYLINE;
    title |= record.kind == TRANSFER_TEXT && record.text.find("Population") != std::string::npos;
  }
  EXPECT_TRUE(polyline);
  EXPECT_TRUE(title);
  // The window closes while its host still exists, and the pump handles messages left over from
  // closing before the fixture is torn down.
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  pump_until_idle();
}

}  // namespace
