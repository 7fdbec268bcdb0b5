// The Strip Graph tool: the variables it lists around the workbench
// variable, their grouping into strips and windows, and the strip output
// records.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trace.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/labels_scope.h"
#include "engine/analysis/strip_output.h"
#include "engine/analysis/strip_windows.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/gfx_context.h"
#include "engine/foundation/ui_questions.h"

strip_analysis_parameters strip_analysis;
int32_t strip_height_cache = 0;

namespace {

constexpr int MSG_TOO_MANY_WINDOWS = 1704;
constexpr int MSG_STRIP_NOT_MADE = 1705;

// Serves both as the record's destroy callback and as a step of free_strip_output. The tail
// pointer is cleared after the delete, so a second call deletes null, which does nothing.
void destroy_strip(output_record* record) {
  auto** data = static_cast<strip_output**>(output_tail(record));
  delete *data;
  *data = nullptr;
}

// The element names of a variable into the node.
void give_element_names(model_db model, tree_node* node) {
  char** names = nullptr;
  node->element_count = variable_element_names(model, node->variable, &names, ELEMENTS_PROPER);
  // Names are kept only with a positive count; readers test the pointer as well as the count.
  node->element_names = node->element_count > 0 ? names : nullptr;
}

const char* comment_of_variable(model_db model, int32_t variable) {
  // Index 0 or a model without a comment block gives null. The text returned lies inside the
  // model's block, so it is not the caller's to change or free.
  const uint32_t index = var_record(model, variable)[VR_COMMENT];
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  if (index == 0 || comments == 0) return nullptr;
  return hblock_at(comments, index);
}

}  // namespace

// The initialiser list saves the walk options before the body overwrites them, and the filter is
// saved before the new kinds are copied in. The state is global, so nested scopes must end in
// reverse order.
tree_walk_scope::tree_walk_scope(const uint8_t kinds[9], int initial, int dynamic)
    : saved_initial(tree_build.initial_inputs), saved_dynamic(tree_build.dynamic_inputs) {
  std::memcpy(saved_kinds, kind_filter, sizeof saved_kinds);
  std::memcpy(kind_filter, kinds, sizeof saved_kinds);
  tree_build.initial_inputs = initial;
  tree_build.dynamic_inputs = dynamic;
}

tree_walk_scope::~tree_walk_scope() {
  std::memcpy(kind_filter, saved_kinds, sizeof saved_kinds);
  tree_build.initial_inputs = saved_initial;
  tree_build.dynamic_inputs = saved_dynamic;
}

output_record* new_strip_output(uint8_t kind) {
  // The tail holds just a pointer; the strip data is a separate heap object, because its vectors
  // and strings need real construction and destruction.
  output_record* record = new_output_record(sizeof(strip_output*), kind);
  if (!record) return nullptr;
  *static_cast<strip_output**>(output_tail(record)) = new strip_output;
  record->destroy = destroy_strip;
  return record;
}

strip_output* strip_of(output_record* record) {
  // The kind is checked before the tail is read, since the tail of another kind of record does not
  // hold a strip_output pointer.
  if (!record || (record->kind != OUTPUT_KIND_STRIP && record->kind != OUTPUT_KIND_SENSITIVITY)) return nullptr;
  return *static_cast<strip_output**>(output_tail(record));
}

void free_strip_output(output_record* record) {
  if (!record) return;
  destroy_strip(record);
  free_output_record(record);
}

// Returns nodes linked through next, which is how plan_strip_entries walks them. The model must be
// the one the workbench variable belongs to, as that variable's index is used in it.
tree_node* strip_variable_list(model_db model, int selection, int initial, int dynamic, char** subject) {
  if (!model || !workbench.variable || workbench.model != model) return nullptr;
  clear_tree_marks();
  tree_node* root = new_tree_node(workbench.variable);
  if (selection >= SCOPE_ALL_VARIABLES && selection <= SCOPE_SKETCH_VIEW) {
    if (build_variable_scope_list(&root, selection, subject) > 0) return root;
    // An empty scope still counts as a result when the root itself carries elements.
    return root && root->element_count > 0 ? root : nullptr;
  }
  give_element_names(model, root);
  if (root->element_count <= 0) return nullptr;
  if (selection == 0) {
    // The causes are gathered as document lines: the element names are printed first, tagged with
    // the workbench variable, then the causes of each element are marked, and the line list is
    // ordered into nodes.
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    for (int k = 0; k < root->element_count; ++k) {
      set_document_line_tag(workbench.variable);
      docprintf("%s\n", root->element_names[k]);
    }
    for (int k = 0; k < root->element_count; ++k) mark_equation_causes(root->element_names[k], initial, dynamic);
    // The stack node stands in as a parent for the pruning. The head is read back from it
    // afterwards, because the first node may be among those removed.
    tree_node holder{};
    holder.child = order_variable_nodes(document_line_list(), nullptr);
    prune_tree_by_kind(&holder);
    return holder.child;
  }
  if (selection == 1) {
    expand_uses_tree(root, 1);
    for (tree_node* child = root->child; child; child = child->next) give_element_names(model, child);
    root->child = order_variable_nodes(root->child, nullptr);
    prune_tree_by_kind(root);
    // The uses hang below the root as children, but callers follow next only. Moving them there
    // gives one flat list: the workbench variable first, then its uses.
    root->next = root->child;
    root->child = nullptr;
    return root;
  }
  return root;
}

std::vector<int> spread_entries(int count, int windows) {
  std::vector<int> sizes;
  // Each window takes the ceiling of what is left over the windows left, so larger windows come
  // first: 7 entries over 3 windows give 3, then 2 of the remaining 4, then 2. With fewer entries
  // than windows the loop stops early and no empty window is listed.
  for (int left = windows; left > 0 && count > 0; --left) {
    const int take = std::min(count, (count + left - 1) / left);
    sizes.push_back(take);
    count -= take;
  }
  return sizes;
}

// Keeps the order of the list within each group. Invalid variables and kinds without a group are
// skipped, so the result can be empty.
strip_window_plan plan_strip_entries(model_db model, tree_node* list, bool show_comments, bool lookups_as_strips,
                                     bool constants_as_strips) {
  strip_window_plan plan;
  for (tree_node* node = list; node; node = node->next) {
    if (!model_valid_index(model, node->variable)) continue;
    const int kind = var_kind_of(model, node->variable);
    std::vector<strip_entry>* group = kind >= 1 && kind <= 21   ? &plan.series
                                      : kind >= 22 && kind <= 25 ? (constants_as_strips ? &plan.series : &plan.constants)
                                      : kind == KIND_LOOKUP      ? (lookups_as_strips ? &plan.lookups : nullptr)
                                                                 : nullptr;
    if (!group) continue;
    std::string comment;
    if (show_comments) {
      if (const char* text = comment_of_variable(model, node->variable)) {
        // Works on a copy because collapse_blanks is handed a writable buffer, and the model's own
        // text must stay as it is.
        std::string copy = text;
        comment = collapse_blanks(copy.data());
      }
    }
    std::vector<std::string> names;
    for (int k = 0; node->element_names && k < node->element_count; ++k)
      if (node->element_names[k]) names.emplace_back(node->element_names[k]);
    // A variable without element names still gets one entry, under its node text or else its
    // display name.
    if (names.empty()) names.emplace_back(node->text ? node->text : variable_display_name(model, node->variable, 0));
    for (const std::string& name : names) group->push_back({name, comment});
  }
  return plan;
}

strip_window_counts plan_strip_windows(int T, int C, int L, int S, int maximum_windows, double scale, int K) {
  strip_window_counts w;
  // Both are used as divisors below, so neither may be zero.
  S = std::max(1, S);
  K = std::max(1, K);
  w.shown_series = T, w.shown_constants = C, w.shown_lookups = L;
  // The single-window layout needs both a legible scale and few enough series. T = 0 passes the
  // second test too, which is how constants alone or lookups alone get here.
  if (scale >= 0.6 && T <= S) {
    // One window takes every series strip and the constants; the lookups
    // have their own. Without series the constants stand alone.
    if (T) w.series = {T};
    if (C && !T) w.constants = {C};
    w.constants_with_series = C && T;
    w.lookups = spread_entries(L, (L + S - 1) / S);
    return w;
  }
  // Windows needed per kind, rounded up. With T = 10, C = 5, L = 3, S = 4 and K = 2 this gives 3,
  // 3 and 1, so 7 windows are compared with the maximum.
  const int Wt = (T + S - 1) / S, Wc = C ? 1 + (C - 1) / K : 0, Wl = (L + S - 1) / S;
  int wt = Wt, wc = Wc, wl = Wl;
  if (Wt + Wc + Wl > std::max(1, maximum_windows)) {
    const int answer = ask_yes_no_cancel(message_text(MSG_TOO_MANY_WINDOWS), Wt + Wc + Wl);
    // Negative means cancel and 0 means No. A positive answer falls through and keeps the full
    // counts, so the maximum is exceeded with the user's consent.
    if (answer < 0) {
      w.cancelled = true;
      return w;
    }
    if (answer == 0) {
      wt = Wt ? 1 : 0, wc = Wc ? 1 : 0, wl = Wl ? 1 : 0;
      // With one window per kind, the entries beyond its capacity are dropped. In the example
      // above 4 series, 2 constants and 3 lookups remain.
      w.shown_series = std::min(T, S), w.shown_constants = std::min(C, K), w.shown_lookups = std::min(L, S);
    }
  }
  w.series = spread_entries(w.shown_series, wt);
  w.constants = spread_entries(w.shown_constants, wc);
  w.lookups = spread_entries(w.shown_lookups, wl);
  return w;
}

// Works in two phases: a probe output and a measuring context settle how many entries each window
// gets, then the windows are made one after another from the trimmed plan. It returns 0 when there
// is nothing to show or no probe. The runs must already be open, because their names and number
// come from the current run scope.
int build_strip_windows(tool_record* tool, const strip_options& o, tree_node* list, const char* subject) {
  model_db model = current_model;
  const std::string title = format_text("%s: %s", subject ? subject : "", tool ? tool->name.c_str() : "");
  strip_window_plan plan = plan_strip_entries(model, list, o.show_comments, true, false);
  // Spectrum and autocorrelation apply to series only; a list of nothing but constants and lookups
  // then ends at the empty test below.
  if (o.analysis != 0) {
    plan.constants.clear();
    plan.lookups.clear();
  }
  std::vector<std::string> run_names = strip_tool_run_names();
  const int R = int(run_names.size()), S = std::max(1, o.strips_per_window);
  const int T = int(plan.series.size()), C = int(plan.constants.size()), L = int(plan.lookups.size());
  if (T + C + L == 0) return 0;

  // How the entries fall into windows, measured on a context of the screen
  // unless the tool draws elsewhere.
  strip_output_owner probe = new_measuring_strip(OUTPUT_KIND_STRIP, o);
  if (!probe) return 0;
  strip_output* p = strip_of(probe.get());
  measuring_context measure(tool_drawing_context());
  int page_w = 1000, page_h = 1000;
  gfx_page_size(measure.c, &page_w, &page_h);
  int fw = 0, fh = 0;
  const double scale = fit_strip_fonts(measure.c, p, T, C, R, &fw, &fh, 0);
  // Read after the fit, which sets up the context, and before measure.close() clears the pointer.
  const int line = measure.c ? measure.c->line_height : 16;
  // Constants a window holds at 60 % of their height; when not one block of
  // run values fits, one a window, so that every constant is still shown.
  int K = int((page_h / std::max(1, ((R + 1) / 2) * (line + 4))) / 0.6);
  if (K <= 0) K = 1;
  const strip_window_counts plan_counts = plan_strip_windows(T, C, L, S, o.maximum_windows, scale, K);
  if (plan_counts.cancelled) return -1;
  // Cuts the plan to the entries the user agreed to. The window sizes add up to these lengths, so
  // the running positions below stay inside the vectors.
  plan.series.resize(size_t(plan_counts.shown_series));
  plan.constants.resize(size_t(plan_counts.shown_constants));
  plan.lookups.resize(size_t(plan_counts.shown_lookups));
  const std::vector<int>& series_sizes = plan_counts.series;
  const std::vector<int>& constant_sizes = plan_counts.constants;
  const std::vector<int>& lookup_sizes = plan_counts.lookups;
  const bool constants_with_series = plan_counts.constants_with_series;
  measure.close();
  probe.reset();

  int result = 0;
  // Positions carried from window to window, so each one continues where the last of its kind
  // stopped.
  size_t next_series = 0, next_constant = 0, next_lookup = 0;
  // Makes one window. The record stays owned here until prepare succeeds, so an early exit frees
  // it together with its strip data.
  auto make = [&](int series, int constants, int lookups) {
    std::unique_ptr<output_record, void (*)(output_record*)> record(new_strip_output(OUTPUT_KIND_STRIP),
                                                                    free_strip_output);
    if (!record) return;
    strip_output* s = strip_of(record.get());
    set_output_title(record.get(), title.c_str());
    record->prepare = prepare_strip_output;
    record->draw = draw_strip_output;
    record->refresh = refresh_strip_output;
    s->points_mode = o.points_mode;
    s->show_comments = o.show_comments;
    s->analysis_mode = o.analysis;
    s->strip_width = o.strip_width;
    s->strip_height = o.strip_height;
    std::memcpy(s->fonts, o.fonts, sizeof s->fonts);
    s->lookup_window = lookups > 0;
    const std::vector<strip_entry>& from = lookups > 0 ? plan.lookups : plan.series;
    size_t& at = lookups > 0 ? next_lookup : next_series;
    // A window holds series or lookups, not both, so one of the two counts is zero and the larger
    // is the number of strips. The reference moves the matching position on.
    for (int k = 0; k < std::max(series, lookups); ++k, ++at) {
      s->strips.push_back(from[at].text);
      s->strip_comments.push_back(from[at].comment);
    }
    for (int k = 0; k < constants; ++k, ++next_constant) {
      s->constants.push_back(plan.constants[next_constant].text);
      s->constant_comments.push_back(plan.constants[next_constant].comment);
    }
    s->run_names = run_names;
    // Filled before prepare, which fits the fonts to the strip, constant and run counts now in the
    // output.
    fill_strip_content(model, lookups > 0, record.get());
    result = record->prepare(record.get());
    if (result) {
      set_output_drawable(record.get());
      // From here the record outlives this function, so the owner lets go of it. When several
      // windows are made, the last successful one stays current.
      if (tool) tool->current_output = record.get();
      record.release();
    } else {
      // The output goes before the report, which may not come back.
      record.reset();
      report_numbered(LEVEL_RECOVER, MSG_STRIP_NOT_MADE);
    }
  };
  // Constants join the series only in the single-window layout. Then constant_sizes is empty, so
  // they are not shown a second time.
  for (size_t w = 0; w < series_sizes.size(); ++w)
    make(series_sizes[w], w == 0 && constants_with_series ? int(plan.constants.size()) : 0, 0);
  for (int size : constant_sizes) make(0, size, 0);
  for (int size : lookup_sizes) make(0, 0, size);
  return result;
}

int strip_graph_run(tool_record* tool, const char*) {
  model_db model = current_model;
  if (!tool || !model || !workbench.variable) return 0;
  strip_options o{};
  // Copies no more than both sides hold; options missing from a shorter record stay zero.
  std::memcpy(&o, tool->options.data(), std::min(sizeof o, tool->options.size()));
  // Must precede the listing, which depends on the kind filter and walk options set here. The old
  // ones return on every exit below.
  tree_walk_scope walk(o.kinds, o.initial_inputs, o.dynamic_inputs);
  char* scope_title = nullptr;
  tree_node* list = strip_variable_list(model, o.selection, o.initial_inputs, o.dynamic_inputs, &scope_title);
  if (!list) return 0;
  // Opened only once there is something to list. The destructor closes the runs this scope opened
  // after the windows have been built.
  strip_run_scope runs;
  if (!runs.open()) return 0;
  strip_analysis.maximum_lag = o.maximum_lag;
  strip_analysis.remove_mean = o.remove_mean;
  const std::string subject = scope_title ? scope_title : workbench_variable_name(0);
  // Folds a cancel (-1) and a failed or empty build (0) into the same answer, no output made.
  return build_strip_windows(tool, o, list, subject.c_str()) > 0 ? 1 : 0;
}
