// The variable list and run set of the Table and Stats tools.
#include "engine/analysis/table_variables.h"

#include <cstdarg>
#include <cstring>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trace.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/labels_scope.h"
#include "engine/analysis/run_compare.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/grid_output.h"

namespace {

void give_names(model_db model, tree_node* node) {
  char** names = nullptr;
  // An index the model does not accept gets no names, and a negative count becomes 0, so callers
  // need only test element_count > 0.
  const int n = model_valid_index(model, node->variable)
                    ? variable_element_names(model, node->variable, &names, ELEMENTS_PROPER)
                    : 0;
  node->element_names = names;
  node->element_count = n > 0 ? n : 0;
}

// The one-entry array points at the node's own text without copying it, so the text must live as
// long as the names. A node without text is left as it was.
void give_own_name(tree_node* node) {
  if (!node->text) return;
  char** own = static_cast<char**>(scratch_alloc(sizeof(char*)));
  own[0] = node->text;
  node->element_names = own;
  node->element_count = 1;
}

// Null when the workbench belongs to another model, holds no variable, or its variable yields no
// element names.
tree_node* workbench_node(model_db model) {
  if (workbench.model != model || workbench.variable <= 0) return nullptr;
  tree_node* root = new_tree_node(workbench.variable);
  give_names(model, root);
  return root->element_count > 0 ? root : nullptr;
}

// A flat list pruned by kind under a root of its own.
tree_node* prune_list(tree_node* list) {
  // Pruning may drop the first node, so the list hangs under a temporary root and callers must go
  // on with the returned head.
  tree_node holder{};
  holder.child = list;
  prune_tree_by_kind(&holder);
  return holder.child;
}

}  // namespace

namespace {

// The kind filter and the walked model of a list's build, given back after
// it: the next tree built starts from its own.
struct list_build_scope {
  uint8_t filter[9];
  model_db model;
  // The old model is taken in the initializer, before the body overwrites it. `kinds` must hold at
  // least nine bytes.
  list_build_scope(model_db walked, const uint8_t* kinds) : model(tree_build.model) {
    std::memcpy(filter, kind_filter, sizeof filter);
    std::memcpy(kind_filter, kinds, sizeof filter);
    tree_build.model = walked;
  }
  ~list_build_scope() {
    std::memcpy(kind_filter, filter, sizeof filter);
    tree_build.model = model;
  }
};

}  // namespace

tree_node* build_table_variable_list(model_db model, const table_list_request& q, std::string* title,
                                     int* shown_scope) {
  if (title) title->clear();
  if (shown_scope) *shown_scope = q.scope;
  if (!model) return nullptr;
  // Stays in force until the function returns, so pruning below sees the request's filter and
  // every early return restores the old one.
  list_build_scope scope(model, q.kind_filter);
  if (q.range_mode) {
    std::vector<run_value_row> rows;
    if (q.first_run < 0 || !collect_run_value_rows(q.first_run, &rows, q.range_low, q.range_high)) return nullptr;
    tree_node* first = nullptr;
    tree_node* last = nullptr;
    for (const run_value_row& row : rows) {
      tree_node* node = new_tree_node(row.variable, row.element.c_str());
      give_own_name(node);
      (last ? last->next : first) = node;
      last = node;
    }
    return first;
  }
  if (q.scope == 3 || q.scope == 4 || q.scope == 5) {
    tree_node* root = nullptr;
    char* scope_title = nullptr;
    const int n = build_variable_scope_list(&root, q.scope, &scope_title);
    // The title may still be set when the list turns out empty and null is returned.
    if (n == 0 && shown_scope) *shown_scope = -1;
    if (title && scope_title) *title = scope_title;
    return root && root->element_count > 0 ? root : nullptr;
  }
  if (q.scope == TABLE_SCOPE_CAUSES) {
    tree_node* root = workbench_node(model);
    if (!root) return nullptr;
    const int n = root->element_count;
    char** names = root->element_names;
    // The document serves as a list builder: the element names are written first, then tracing
    // appends what their equations use.
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    set_document_line_tag(workbench.variable);
    for (int i = 0; i < n; ++i) docprintf("%s\n", names[i]);
    tree_node* elements = document_line_list();
    // Remembers the boundary before tracing adds lines; everything after this node is a cause.
    tree_node* last_element = tree_list_last(elements);
    for (int i = 0; i < n; ++i) mark_equation_causes(names[i], q.cause_options[0], q.cause_options[1]);
    tree_node* used = last_element ? last_element->next : document_line_list();
    // Cut in two so that ordering and pruning touch only the causes; the elements stay in front
    // when the halves are rejoined.
    if (last_element) last_element->next = nullptr;
    used = prune_list(order_variable_nodes(used, elements));
    for (tree_node* node = elements; node; node = node->next) give_own_name(node);
    for (tree_node* node = used; node; node = node->next) give_own_name(node);
    if (!elements) return used;
    tree_list_last(elements)->next = used;
    return elements;
  }
  if (q.scope == TABLE_SCOPE_USES) {
    tree_node* root = workbench_node(model);
    if (!root) return nullptr;
    clear_tree_marks();
    expand_uses_tree(root, 1);
    tree_node* users = root->child;
    // The users are detached from the root and later linked as its siblings, which makes the
    // result a flat list headed by the workbench variable.
    root->child = nullptr;
    users = prune_list(order_variable_nodes(users, nullptr));
    for (tree_node* node = users; node; node = node->next) {
      node->child = nullptr;
      give_names(model, node);
    }
    root->next = users;
    return root;
  }
  if (shown_scope) *shown_scope = -1;
  return workbench_node(model);
}

table_runs::~table_runs() { close(); }

void table_runs::close() {
  // Runs that were loaded beforehand are not in `opened` and stay loaded. Clearing the list makes
  // a second close, such as the destructor's, do nothing.
  for (int run : opened) close_loaded_run(run);
  opened.clear();
}

// `runs` and `shown` are appended to, so start with an empty `t`. True means runs were selected,
// even if none of them opened.
bool open_selected_runs(table_runs* t) {
  if (collect_selected_runs(&t->names, &t->kinds) <= 0) return false;
  for (const std::string& name : t->names) {
    // Must be asked before opening, since afterwards a run opened here could not be told from one
    // already loaded.
    const bool loaded = find_loaded_run(name.c_str()) >= 0;
    const int run = open_run_file(name.c_str());
    if (run >= 0 && !loaded) t->opened.push_back(run);
    // A failed run keeps its place, so `runs`, `shown` and `names` share one index.
    t->runs.push_back(run);
    const char* shown = run >= 0 ? loaded_run_name(run) : nullptr;
    t->shown.push_back(shown ? shown : name);
  }
  return true;
}

std::string run_colour_escape(int i) {
  std::string e = "\\";
  // Colours repeat after twelve: run 10 gives ':', run 11 gives ';' and run 12 gives '0' again.
  e += char('0' + i % 12);
  e += "\\";
  return e;
}

void docprintf_coloured(grid_output* grid, int colour, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text_v(format, args);
  va_end(args);
  // One call may add several grid lines or none; all those beyond this count get the colour.
  const size_t before = grid ? grid->lines.size() : 0;
  // Passed as an argument, so a percent sign in the finished text is not read as a format.
  docprintf("%s", text.c_str());
  if (grid)
    for (size_t i = before; i < grid->lines.size(); ++i) grid->lines[i].colour = uint8_t(colour);
}

int node_element_names(const tree_node* node, char*** names) {
  if (node->element_count > 0) {
    *names = node->element_names;
    return node->element_count;
  }
  // Shared by all calls: read the name before asking for another node that has only its text.
  static char* own[1];
  own[0] = node->text;
  *names = own;
  return node->text ? 1 : 0;
}

std::string element_label(const char* name, bool short_label) {
  if (!short_label) return name;
  // "sales[north]" becomes "[north]"; a name without a bracket is returned whole.
  const char* bracket = std::strchr(name, '[');
  return bracket ? bracket : name;
}
