// The Document and Graph tools over the sketch's selection: the variables
// the sketch marks are documented or graphed (the Graph tool's in panels by
// their units), a selection of nothing but the workbench variable gives the
// workbench variable, and a cumulative panel is labelled with its units
// times the time axis's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/document_tool.h"
#include "engine/analysis/graph_output.h"
#include "engine/analysis/graph_tool.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/analysis/text_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/output_record.h"
#include "engine/windows/variable_scope_links.h"
#include "engine/windows/window_classes.h"
#include "tests/support/shown_errors.h"

namespace {

// Runs the Document and Graph tools on a small shop model, with the sketch's part played by two
// lists of names. A test fills selected_names and view_names, the hook mark_named turns them into
// marks by variable number, and the tool run then decides what to write or draw. The base fixture
// installs that hook and chooses stock as the workbench variable; the derived one adds the graph
// tool, a host window and a finished run. The hook, the lists, the tool table and the target
// window are global, so each TearDown puts them back.
constexpr int GRAPH_TOOL = 6;  // "Graph" in the tool table

// The units matter to the graph tests: inflow and sales share Widget/Month, revenue has
// Dollar/Month, and stock in Widget over a time axis in Month gives Widget*Month.
const char* const SHOP_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow - sales, 10) ~ Widget ~ Goods on the shelf. |\n"
    "inflow = 4 ~ Widget/Month ~ Goods arriving. |\n"
    "sales = stock / 5 ~ Widget/Month ~ Goods sold. |\n"
    "price = 3 ~ Dollar/Widget ~ The price. |\n"
    "revenue = sales * price ~ Dollar/Month ~ Money in. |\n"
    "FINAL TIME = 4 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// The names the stand-in sketch marks (its selection, or its whole view).
std::vector<std::string> selected_names, view_names;

// Marks are indexed by variable number. Names the model doesn't know, and numbers outside the
// array, are passed over; existing marks are left alone.
void mark_named(bool selected_only, uint8_t* marked, size_t size) {
  for (const std::string& name : selected_only ? selected_names : view_names) {
    const int32_t v = symtab_lookup(current_model, name.c_str());
    if (v > 0 && size_t(v) < size) marked[v] = 1;
  }
}

LRESULT host_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class SketchScopeTools : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Copied before the hook is replaced, so TearDown can restore the complete set of links.
    saved_links_ = variable_scope_links;
    variable_scope_links.mark_sketch_variables = mark_named;
    ASSERT_EQ(load(write_model("shop.qmf", settings_section(""), SHOP_MODEL)), 1);
    // The tools fall back to this variable when the selection holds nothing else, so the cases
    // below expect stock there.
    ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  }
  void TearDown() override {
    variable_scope_links = saved_links_;
    selected_names.clear();
    view_names.clear();
    CommandTest::TearDown();
  }
  // The Document tool's text for a scope.
  std::vector<std::string> document(int scope) {
    // A new record with default options for each call, so no case inherits the scope of the one
    // before.
    tool_record record;
    record.name = "Document";
    document_options* o = document_options_of(&record);
    *o = default_document_options();
    o->scope = uint8_t(scope);
    const size_t before = open_text_outputs().size();
    EXPECT_EQ(document_tool_run(&record, nullptr), 1) << delvo_test::shown_errors_text();
    // Exactly one new output is expected. Otherwise back() could be an older text, or there might
    // be none at all.
    if (open_text_outputs().size() != before + 1) return {};
    text_output* out = open_text_outputs().back();
    std::vector<std::string> lines = out->lines;
    // Text not yet ended by a line break is kept in partial, so without this the last line could
    // be missing.
    if (!out->partial.empty()) lines.push_back(out->partial);
    free_text_output(out);
    return lines;
  }
  static bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
    // rfind with position 0 can match only at the start of the line, so a variable merely
    // mentioned in another's equation doesn't count as documented.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  variable_scope_services saved_links_{};
};

TEST_F(SketchScopeTools, DocumentWritesTheSketchsVariables) {
  struct scope_case {
    const char* what;
    int scope;
    std::vector<std::string> selected, view, shown, left_out;
  };
  // Each case has names that must be absent as well as present. inflow is in neither list, so
  // finding it would mean that the tool went beyond the marks.
  const scope_case cases[] = {
      {"the selected variables", DOCUMENT_SCOPE_SKETCH_SELECTED, {"sales", "price"}, {"sales", "price", "revenue"},
       {"sales = ", "price = "}, {"revenue = ", "inflow = "}},
      {"the whole view", DOCUMENT_SCOPE_SKETCH_VIEW, {"sales"}, {"sales", "price", "revenue"},
       {"sales = ", "price = ", "revenue = "}, {"inflow = "}},
      {"only the workbench variable selected: the workbench document", DOCUMENT_SCOPE_SKETCH_SELECTED, {"stock"},
       {"stock"}, {"stock = "}, {"sales = ", "price = "}},
  };
  for (const scope_case& c : cases) {
    SCOPED_TRACE(c.what);
    selected_names = c.selected;
    view_names = c.view;
    const std::vector<std::string> lines = document(c.scope);
    for (const std::string& s : c.shown) EXPECT_TRUE(has_line_starting(lines, s)) << s;
    for (const std::string& s : c.left_out) EXPECT_FALSE(has_line_starting(lines, s)) << s;
  }
}

// Adds what a graph needs on top of the model: the installed tool, registered window classes, a
// window to hold the output and a run with data. panels() then makes one graph and reduces it to
// its labels and series counts.
class SketchScopeGraphs : public SketchScopeTools {
 protected:
  void SetUp() override {
    SketchScopeTools::SetUp();
    // Has to be read before install_graph_tool replaces the table entry, or TearDown would restore
    // the wrong handler.
    saved_handler_ = tool_table[GRAPH_TOOL].handler;
    install_graph_tool();
    ASSERT_EQ(register_window_classes(), 1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = host_proc;
    wc.lpszClassName = u"ScopeGraphHost";
    RegisterClassExW(&wc);
    host_ = CreateWindowExW(0, u"ScopeGraphHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    // The run comes last in the set-up because it needs the loaded model, and the graphs draw
    // their series from it.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("shop") + "&MENU>RUN").c_str()), 1)
        << delvo_test::shown_errors_text();
  }
  void TearDown() override {
    // Cleared before the host window is destroyed, so the global never names a window that no
    // longer exists.
    output_target_window = 0;
    if (host_) DestroyWindow(host_);
    unregister_window_classes();
    tool_table[GRAPH_TOOL].handler = saved_handler_;
    SketchScopeTools::TearDown();
  }
  struct panel {
    std::string label;
    int series;
  };
  // The graph's panels for the selection bits and type.
  std::vector<panel> panels(uint8_t selection, uint8_t type) {
    tool_record tool;
    tool.name = "Graph";
    // Fills the record's options with their defaults; the cast on the next line relies on that.
    graph_tool_setup(0, &tool, nullptr, nullptr);
    graph_options* o = reinterpret_cast<graph_options*>(tool.options.data());
    o->variable_selection = selection;
    o->graph_type = type;
    // Directs the tool's output to the host window. It is set on each call, so a call doesn't
    // depend on what an earlier graph left there.
    output_target_window = handle_id(host_);
    std::vector<panel> out;
    EXPECT_EQ(run_graph_tool(&tool, ""), 1) << delvo_test::shown_errors_text();
    auto* made = static_cast<output_record*>(tool.current_output);
    if (!made) return out;
    // The labels and counts are copied out while the graph still exists, before the command below
    // is sent to its window.
    for (const graph_panel& p : graph_of(made)->panels) out.push_back({p.label, p.series_count});
    SendMessageW(made->window, WM_COMMAND, 492, 0);
    return out;
  }
  tool_handler saved_handler_ = nullptr;
  HWND host_{};
};

TEST_F(SketchScopeGraphs, SelectedVariablesShareAPanelByTheirUnits) {
  selected_names = {"inflow", "revenue", "sales"};
  struct panels_case {
    const char* what;
    uint8_t selection, type;
    std::vector<std::string> labels;
    std::vector<int> series;
  };
  // Bit 2 takes the selected variables, 4 gives each its own panel and 8 puts all in one. Grouping
  // by units moves sales up beside inflow, hence series counts of 2 and 1 although revenue was
  // named between them. The single panel takes the first variable's units as its label.
  const panels_case cases[] = {
      {"the workbench variable without the selection bit", 0, 0, {"Widget"}, {1}},
      {"equal units move together", 2, 0, {"Widget/Month", "Dollar/Month"}, {2, 1}},
      {"a panel per variable", 2 | 4, 0, {"Widget/Month", "Dollar/Month", "Widget/Month"}, {1, 1, 1}},
      {"one panel for all", 2 | 8, 0, {"Widget/Month"}, {3}},
      {"cumulative: the units times the time axis's", 0, 1, {"Widget*Month"}, {1}},
  };
  for (const panels_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<panel> got = panels(c.selection, c.type);
    // Stops here on a wrong number of panels, since the loop indexes the expected labels and
    // counts by the panels found.
    ASSERT_EQ(got.size(), c.labels.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].label, c.labels[i]) << i;
      EXPECT_EQ(got[i].series, c.series[i]) << i;
    }
  }
  // Only the workbench variable selected: the workbench variable alone.
  selected_names = {"stock"};
  // Bit 2 is set, yet the one selected name is the workbench variable itself, so the result
  // matches the case without the bit: one panel labelled Widget.
  const std::vector<panel> alone = panels(2, 0);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].label, "Widget");
}

}  // namespace
