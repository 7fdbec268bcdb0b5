// The Document tool on the workbench variable: the equations of its chosen
// elements, its units, range, group and comment, then its causes with
// their comments and their values in the first run shown.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/cause_order.h"
#include "engine/analysis/cause_trace.h"
#include "engine/analysis/document_internal.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/document_tool.h"
#include "engine/analysis/labels_elements.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_tokens.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_display.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/workbench.h"

namespace document_detail {
// Defined in document_write.cpp, so the signature must stay the same there.
void write_variable_parts(const document_request& r, int32_t v, bool to_file);
}

namespace {

// Bounds the walk along a variable's equation records, so a chain that loops back on itself still
// ends.
constexpr uint32_t LONGEST_CHAIN = 65536;
constexpr int MOST_LOOKUP_POINTS = 4096;
// The values and causes stand indented under the variable.
constexpr const char* VALUE_INDENT = "          ";
constexpr const char* CLOSING_STARS = "**************************************************************\n";

// A cause variable and the element references of it that the chosen
// elements' equations name.
struct cause_group {
  // The texts are kept without trailing blanks or line ends and without duplicates, in the order
  // in which they were first met.
  int32_t variable;
  std::vector<std::string> elements;
};

// The first run selected for display, opened when needed (closed again by
// the destructor); -1 none.
struct first_shown_run {
  int run = -1;
  bool opened = false;
  first_shown_run() {
    std::vector<std::string> names;
    std::vector<char> kinds;
    if (collect_selected_runs(&names, &kinds) <= 0 || names.empty()) return;
    // Asked before opening, because afterwards the run would be found in either case. A run that
    // was loaded already keeps opened false, and the destructor then leaves it loaded for its
    // other users.
    opened = find_loaded_run(names[0].c_str()) < 0;
    run = open_run_file(names[0].c_str());
    if (run < 0) opened = false;
  }
  ~first_shown_run() {
    if (opened) close_loaded_run(run);
  }
};

// The element part of a reference: "stock[north]" gives "[north]", and a name without a bracket
// gives an empty string.
std::string subscripts_of(const std::string& reference) {
  const size_t open = reference.find('[');
  return open == std::string::npos ? std::string() : reference.substr(open);
}

// Prints the values of one group's elements in `run`. A lookup gets a line of points per element;
// other kinds get one comma-separated list on the current line. When the flag for the variable's
// kind is off nothing is printed, so a name the caller has already written stands alone.
void write_values(model_db model, const cause_group& g, int run, bool constants_and_lookups, bool others) {
  const uint8_t kind = var_kind_of(model, g.variable);
  if (kind == KIND_LOOKUP) {
    if (!constants_and_lookups) return;
    std::vector<float> x(MOST_LOOKUP_POINTS), y(MOST_LOOKUP_POINTS);
    for (const std::string& element : g.elements) {
      docprintf("\n");
      docprintf("%s", VALUE_INDENT);
      const std::string subscripts = subscripts_of(element);
      if (!subscripts.empty()) docprintf("%s ", subscripts.c_str());
      docprintf("( ");
      // The count is held to the buffer size, as the loop below indexes x and y with it. Zero or a
      // negative count prints " -- )" in place of points.
      const int n = std::min(read_run_lookup_points(element.c_str(), run, x.data(), y.data()), MOST_LOOKUP_POINTS);
      if (n <= 0) {
        docprintf(" -- )\n");
        continue;
      }
      for (int i = 0; i < n; ++i) docprintf("(%g,%g) ", double(x[size_t(i)]), double(y[size_t(i)]));
      docprintf(")\n");
    }
    return;
  }
  const bool constant = kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
  // Constants answer to one flag and the remaining kinds to the other. The comparison relies on
  // the order of the kind codes: those above KIND_INITIAL print no values here.
  if (constant ? !constants_and_lookups : !(others && kind <= KIND_INITIAL)) return;
  bool first = true;
  for (const std::string& element : g.elements) {
    if (!first) docprintf(", ");
    first = false;
    float value = 0;
    const std::string subscripts = subscripts_of(element);
    // A failed read and a stored NA look the same in the output: "---" after the equals sign.
    if (run_value_at_time(element.c_str(), nullptr, run, &value, nullptr, 0) == 1 && !is_na(value))
      docprintf(" %s=%g", subscripts.c_str(), double(value));
    else
      docprintf(" %s=---", subscripts.c_str());
  }
}

}  // namespace

// Works in two passes: the first gathers equation positions and causes, the second prints. An
// invalid workbench variable returns before begin_output is called, so no output is started.
void write_workbench_document(const document_request& r) {
  model_db model = r.model;
  const document_options& o = r.options;
  const int32_t wb = workbench.variable;
  if (!model_valid_index(model, wb)) return;
  char** names = nullptr;
  const int count = variable_element_names(model, wb, &names, ELEMENTS_PROPER);
  std::vector<std::string> elements;
  for (int i = 0; i < count && names; ++i)
    if (names[i]) elements.emplace_back(names[i]);
  // Without element names the variable's own name stands in, so the loops below have at least one
  // reference to work on.
  if (elements.empty()) elements.emplace_back(var_name(model, wb));

  // The causes of the chosen elements and the equations that define them
  // are collected in a line list first; the output document follows.
  const bool causes = o.comments_of_causes || o.values_of_others || o.values_of_constants;
  std::vector<int> positions;
  std::vector<cause_group> groups;
  {
    begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    for (const std::string& element : elements) {
      const int at = mark_equation_causes(element.c_str(), -1, 0);
      // Elements defined by the same equation share one position, so that equation is printed
      // once. A negative result adds no position.
      if (at >= 0 && std::find(positions.begin(), positions.end(), at) == positions.end()) positions.push_back(at);
      if (causes) mark_equation_causes(element.c_str(), 1, 1);
    }
    // The texts are copied into strings here because the nodes are scratch memory and the groups
    // are needed until the end of the printing.
    for (tree_node* n = order_variable_nodes(document_line_list(), nullptr); n; n = n->next) {
      // The variable itself may turn up among its causes; it is skipped, as its own values are
      // written separately below.
      if (n->variable == wb || !model_valid_index(model, n->variable)) continue;
      auto at = std::find_if(groups.begin(), groups.end(), [&](const cause_group& g) { return g.variable == n->variable; });
      if (at == groups.end()) {
        groups.push_back({n->variable, {}});
        // push_back may move the vector's storage, so the iterator is taken anew before it is
        // used.
        at = groups.end() - 1;
      }
      // A node without a text names the whole variable. Trailing blanks and line ends are cut so
      // that equal references compare equal in the search below.
      std::string text = n->text ? n->text : var_name(model, n->variable);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      if (std::find(at->elements.begin(), at->elements.end(), text) == at->elements.end()) at->elements.push_back(text);
    }
  }
  // Has to follow the collecting pass, which uses the document machinery for its line list.
  if (r.begin_output) r.begin_output();

  if (o.equations) {
    uint32_t record = var_record(model, wb)[VR_EQUATION];
    bool first = true;
    // `position` counts records from the head of the chain, to match the positions gathered above.
    // With positions 0 and 2, a chain of four records prints its first and third; with no
    // positions at all every valid record is printed.
    for (int position = 0; record && position < int(LONGEST_CHAIN); ++position) {
      if (!expr_check_store_record(model, record)) break;
      const uint32_t* words = expr_record(model, record);
      const uint32_t next = expr_next_record(words);
      if (positions.empty() || std::find(positions.begin(), positions.end(), position) != positions.end()) {
        if (!first) docprintf("\n");
        first = false;
        // Form 0 prints the equation's own token string when the record has one; the other forms,
        // and records without tokens, are rendered from the record.
        if (expr_token_string(words) && o.equation_form == 0)
          print_token_string(model, expr_token_string(words));
        else
          print_equation_record(model, record);
      }
      // A record that names itself as next ends the chain; without this test it would be printed
      // again until the limit.
      if (next == record) break;
      record = next;
    }
  } else {
    docprintf("%s - ", variable_display_name(model, wb, NAME_QUOTES_KEEP));
  }
  document_detail::write_variable_parts(r, wb, false);

  if (o.values_from_runs || !groups.empty()) {
    // Lives to the end of this block, so a run opened here stays open while the variable and its
    // causes are printed and is closed after them.
    first_shown_run shown;
    if (o.values_from_runs && shown.run >= 0) {
      cause_group own{wb, elements};
      if (*document_current_line()) docprintf("\n");
      docprintf("%s", VALUE_INDENT);
      // Both flags are on: the variable's own values do not depend on the options that select its
      // causes' values.
      write_values(model, own, shown.run, true, true);
    }
    for (const cause_group& g : groups) {
      docprintf("\n");
      docprintf("%s", VALUE_INDENT);
      // Without a run the causes are still listed by name, and their comments can still follow.
      if (shown.run >= 0) {
        std::string name = variable_display_name(model, g.variable, NAME_QUOTES_KEEP);
        docprintf("%s", name.c_str());
        write_values(model, g, shown.run, o.values_of_constants, o.values_of_others);
      } else {
        docprintf("%s", variable_display_name(model, g.variable, NAME_QUOTES_KEEP));
      }
      const std::string comment = document_comment(model, g.variable);
      if (o.comments_of_causes && !comment.empty()) {
        docprintf(" - ");
        docprint_indented_text(comment.c_str(), 2, 0);
      }
    }
    // The loop starts each cause with a line break rather than ending it with one, so the last
    // line may still be open here.
    if (*document_current_line()) docprintf("\n");
  }
  docprintf("%s", CLOSING_STARS);
}
