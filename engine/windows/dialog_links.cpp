// The engine's dialogs behind the seams of the file layer, the subscript
// selection and the SPECIAL commands.
#include "engine/windows/dialog_links.h"

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/bar_graph_tool.h"
#include "engine/analysis/document_tool.h"
#include "engine/analysis/graph_definition.h"
#include "engine/analysis/graph_output.h"
#include "engine/analysis/outline_tool.h"
#include "engine/analysis/tree_diagram_tool.h"
#include "engine/analysis/graph_tool.h"
#include "engine/analysis/custom_table.h"
#include "engine/analysis/gantt.h"
#include "engine/analysis/loops_tool.h"
#include "engine/analysis/strip_output.h"
#include "engine/analysis/runs_compare_tool.h"
#include "engine/analysis/stats_tool.h"
#include "engine/analysis/table_tool.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/workbench_refresh.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/vfile.h"
#include "engine/import/table_convert.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dde_server.h"
#include "engine/windows/spreadsheet_dde_link.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/run_selection_dialog.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/subscript_dialogs.h"
#include "engine/windows/table_settings_dialog.h"
#include "engine/windows/text_view.h"
#include "engine/windows/variable_chooser.h"

namespace {

// A run was added: the DDE server's advise loops, then the outputs shown in
// sketches.
void displayed_runs_now_changed() {
  dde_server_transmit();
  refresh_host_sketch_windows();
}

const char* choose_variable(const char* prompt) {
  return select_variable_dialog(prompt && *prompt && *prompt != ' ' ? prompt : nullptr, nullptr, 0, 1, 0, nullptr);
}

// A name the user selected in a graph becomes the workbench variable, and
// the tools that follow it are refreshed.
void offer_graph_text(const char* text, int start, int end) { select_workbench_variable(text, start, end, 0, 0, 1); }

// The model name around a press in a graph's text: names hold blanks, so
// the whole field is taken as the text windows take it.
void graph_word_bounds(const char* text, int offset, int* start, int* end) {
  int32_t from = offset, to = offset;
  word_bounds_at(text, offset, -1, &from, &to);
  *start = from;
  *end = to;
}

// A custom graph's window that closes leaves its definition with no output
// shown.
void forget_shown_definition(output_record* record) { graph_set_item_index(record); }

// Menu command 525: the print options of no output in particular.
int general_print_options() { return print_options_dialog(nullptr); }

}  // namespace

void install_dialog_links() {
  vfile_links.file_dialog = file_dialog_for_file_type;
  vfile_links.save_dialog = save_dialog_for_file_type;
  table_settings_dialog = run_table_settings_dialog;
  subscript_dialog_runner = run_subscript_dialog;
  special_links.select_variable = choose_variable;
  install_sketch_links();
  displayed_runs_changed = displayed_runs_now_changed;
  register_spreadsheet_clipboard_formats();
  dde_data_event();
  dde_server_start();
  install_axis_request_link();
  install_graph_tool();
  install_loops_tool();
  install_document_tool();
  install_outline_tool();
  install_tree_diagram_tool();
  install_bar_graph_tool();
  install_strip_graph_tools();
  install_custom_graph_builders();
  install_table_tool();
  install_stats_tool();
  install_runs_compare_tool();
  install_gantt_tool();
  install_custom_table_builder();
  install_live_graph_updates();
  chain_sketch_rerun_redraw();
  install_units_check_tool();
  install_panel_list_links();
  install_run_selection_links();
  print_options_opener = general_print_options;
  graph_window_links.select_workbench_variable = offer_graph_text;
  graph_window_links.word_bounds_at = graph_word_bounds;
  output_window_links.forget_graph_set_item = forget_shown_definition;
  install_workbench_refresh();
}

void remove_dialog_links() {
  if (vfile_links.file_dialog == file_dialog_for_file_type) vfile_links.file_dialog = nullptr;
  if (vfile_links.save_dialog == save_dialog_for_file_type) vfile_links.save_dialog = nullptr;
  if (table_settings_dialog == run_table_settings_dialog) table_settings_dialog = nullptr;
  if (subscript_dialog_runner == run_subscript_dialog) subscript_dialog_runner = nullptr;
  if (special_links.select_variable == choose_variable) special_links.select_variable = nullptr;
  remove_sketch_links();
  unchain_sketch_rerun_redraw();
  if (displayed_runs_changed == displayed_runs_now_changed) displayed_runs_changed = nullptr;
  dde_server_stop();
  quit_started_spreadsheets(0);
  dde_client_shutdown();
  remove_axis_request_link();
  remove_panel_list_links();
  remove_run_selection_links();
  if (print_options_opener == general_print_options) print_options_opener = nullptr;
  if (graph_window_links.select_workbench_variable == offer_graph_text)
    graph_window_links.select_workbench_variable = nullptr;
  if (graph_window_links.word_bounds_at == graph_word_bounds) graph_window_links.word_bounds_at = nullptr;
  if (output_window_links.forget_graph_set_item == forget_shown_definition)
    output_window_links.forget_graph_set_item = nullptr;
  remove_workbench_refresh();
}
