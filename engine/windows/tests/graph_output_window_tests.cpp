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

class graph_output_windows : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    plat_profile_write("win.ini", "Printing", "Folder", prints_.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");
    plat_printers();
    plat_clear_recording_printer_log();
    set_chosen_printer(PLAT_RECORDING_PRINTER);
    clear_shown_messages();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    output_target_window = handle_id(host);
  }
  void TearDown() override {
    output_target_window = 0;
    window_test::fixture::TearDown();
    unregister_window_classes();
    set_chosen_printer(nullptr);
    plat_responder_clear_rules();
    lang_file_load(1, nullptr);
  }
  delvo_test::scoped_registry registry_;
  delvo_test::temp_dir prints_;
  HWND host{};
};

TEST_F(graph_output_windows, opens_prints_one_page_and_exports_its_records) {
  output_record* r = new_graph_output();
  graph_output* g = graph_of(r);
  graph_font_template(g->fonts);
  g->graph_title = "Population";
  g->x_label = "Time";
  g->series_labels = {"Population : base"};
  set_output_title(r, "Graph for Population");
  const std::vector<preset_series> presets{{{0, 5, 10}, {1, 4, 9}}};
  ASSERT_EQ(prepare_graph_series(r, 0, {}, {}, &presets, true), 1);
  ASSERT_EQ(r->prepare(r), 1);
  ASSERT_NE(r->window, nullptr);
  EXPECT_EQ(GetParent(r->window), host);
  set_output_drawable(r);
  pump_until_idle();

  EXPECT_EQ(SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0), 1);
  const std::vector<std::string> log = plat_recording_printer_log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartPage 1"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartPage 2"), 0);

  std::string gtx = prints_.file("graph.gtx");
  ASSERT_EQ(export_graph_output(r->window, r, gtx.c_str()), 1);
  transfer_file t;
  ASSERT_TRUE(read_transfer_file(gtx.c_str(), &t));
  ASSERT_FALSE(t.records.empty());
  EXPECT_EQ(t.records.back().kind, TRANSFER_END);
  bool polyline = false, title = false;
  for (const auto& record : t.records) {
    polyline |= record.kind == TRANSFER_POLYLINE;
    title |= record.kind == TRANSFER_TEXT && record.text.find("Population") != std::string::npos;
  }
  EXPECT_TRUE(polyline);
  EXPECT_TRUE(title);
  SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  pump_until_idle();
}

}  // namespace
