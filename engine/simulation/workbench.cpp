// Choosing the workbench variable and filling the variable selection list.
#include "engine/simulation/workbench.h"

#include <algorithm>
#include <cstring>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_wildcard.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/tool_windows.h"

// Turns a reference typed as text into the workbench selection or a filled selection list, and
// restores that selection after a model is loaded. select_workbench_variable parses the text and
// looks its name up: a variable replaces the shared workbench record, while a range or group has
// its variables gathered and handed to fill_variable_list, which drops hidden ones before
// fill_panel_long_list stores and shows the names. A chosen variable is also written to the
// model's settings as text, which init_workbench_variable later feeds back through the same
// parser. The link records start empty, so their function pointers are tested before use.
workbench_selection workbench;
std::vector<panel_list_entry> panel_long_list;
workbench_services workbench_links = {};
panel_list_services panel_list_links = {};

namespace {

constexpr int MSG_NO_VARIABLE = 2049;
constexpr int MSG_NO_MATCH = 2050;
constexpr int MSG_RANGE_UNUSED = 2051;
constexpr int MSG_EMPTY_GROUP = 2052;
constexpr uint16_t HIDDEN = 0x2000;

bool kind_in(uint8_t kind, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
// Wider than listed_kind by 15, 27, 28 and 29: variables of these kinds can be chosen by name, but
// the list for selector 0 and the search by range leave them out.
bool workbench_kind(uint8_t kind) { return kind_in(kind, {0, 5, 8, 11, 15, 17, 22, 23, 24, 26, 27, 28, 29}); }
bool listed_kind(uint8_t kind) { return kind_in(kind, {0, 5, 8, 11, 17, 22, 23, 24, 26}); }

// The subscript ranges of a variable, by position.
std::vector<int32_t> ranges_of(model_db model, int32_t variable) {
  subscript_descriptor d;
  // A variable without a readable descriptor, or with a mask for one, counts as unsubscripted: its
  // selection gets no choices and its name no brackets.
  if (!read_subscript_descriptor(model, var_record(model, variable)[VR_DESCRIPTOR], &d) || d.is_mask()) return {};
  return std::vector<int32_t>(d.families, d.families + d.dimensions);
}

bool same_family(model_db model, int32_t a, int32_t b) {
  int32_t head = family_head_of(model, a);
  // A head of 0 means no family, so two symbols that both lack one do not match.
  return head != 0 && head == family_head_of(model, b);
}

std::vector<int32_t> all_variables(model_db model) {
  std::vector<int32_t> out;
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; i < count; ++i) out.push_back(list[i]);
  return out;
}

int32_t lookup(model_db model, const std::string& name) {
  int32_t index = symtab_lookup(model, name.c_str());
  return index > 0 ? index : 0;
}

}  // namespace

int fill_panel_long_list(const std::vector<std::string>& names, bool selected) {
  // The panel's list is made inactive by the first empty list only; a list
  // filled again makes the next empty one count.
  static bool made_inactive = false;
  panel_long_list.clear();
  for (const std::string& n : names) panel_long_list.push_back({n, selected});
  if (names.empty()) {
    if (!made_inactive && panel_list_links.make_inactive) panel_list_links.make_inactive();
    // Marked even when no service is installed yet; only a list with names clears it again.
    made_inactive = true;
    return 0;
  }
  made_inactive = false;
  if (panel_list_links.show) panel_list_links.show(panel_long_list, selected);
  return static_cast<int>(panel_long_list.size());
}

void fill_variable_list(model_db model, const std::vector<int32_t>& variables, bool selected) {
  std::vector<std::string> names;
  // The list shows every given variable that is not hidden.
  for (int32_t v : variables)
    if (!(var_flags_of(model, v) & HIDDEN)) names.push_back(var_name(model, v));
  fill_panel_long_list(names, selected);
}

// Membership is kept in each variable's own record, so the whole variable list is walked. `out`
// may be null for a mere count, and is appended to without being cleared.
int group_members(model_db model, int32_t group, std::vector<int32_t>* out) {
  int count = 0;
  for (int32_t v : all_variables(model)) {
    uint8_t kind = var_kind_of(model, v);
    if (!kind_in(kind, {0, 5, 8, 11, 17, 22, 23, 24, 26, 28, 29})) continue;
    if (static_cast<int32_t>(var_record(model, v)[VR_GROUP]) != group) continue;
    if (out) out->push_back(v);
    ++count;
  }
  return count;
}

int fill_variables_by_kind(model_db model, int selector) {
  std::vector<int32_t> found;
  for (int32_t v : all_variables(model)) {
    uint8_t kind = var_kind_of(model, v);
    // Selector 0 stands for all listed kinds, so kind 0 cannot be asked for alone; its symbols are
    // taken there only when they have a name.
    bool take = selector == 0 ? listed_kind(kind) && (kind != 0 || *var_name(model, v))
                              : kind == selector || (selector == KIND_CONSTANT && kind == KIND_CONSTANT_EQ);
    if (take) found.push_back(v);
  }
  fill_variable_list(model, found, false);
  // Counted before hidden variables are dropped, so it can exceed the number of names shown.
  return static_cast<int>(found.size());
}

int fill_variables_matching(model_db model, const char* pattern, bool ranges_too, bool quiet) {
  if (!pattern || !*pattern) return 0;
  std::string p = pattern;
  // The pattern is compared in its spaced form: "birth_rate" is matched as "birth rate".
  for (char& c : p) if (c == '_') c = ' ';
  std::vector<int32_t> found;
  for (int32_t v : all_variables(model)) {
    uint8_t kind = var_kind_of(model, v);
    const char* name = var_name(model, v);
    bool kind_ok = kind_in(kind, {5, 8, 11, 15, 17, 22, 23, 24, 26, 28, 29}) || (ranges_too && kind == KIND_RANGE) ||
                   (kind == 0 && *name);
    if (!kind_ok) continue;
    // The opening quote of a quoted name is skipped unless the pattern starts with one too, so
    // such names are also found by patterns typed without quotes.
    if (name[0] == '"' && p[0] != '"') ++name;
    if (wildcard_match(name, p.c_str())) found.push_back(v);
  }
  // Returning before the fill keeps the previous list on show when nothing matches.
  if (found.empty()) {
    if (!quiet) report_numbered(LEVEL_RECOVER, MSG_NO_MATCH);
    return 0;
  }
  fill_variable_list(model, found, true);
  return static_cast<int>(found.size());
}

// Tries the name as a variable, then as a range (mode 1 only), then as a group. An unused range
// ends the search with 0, without trying a group.
int select_workbench_variable(const char* text, int start, int end, int mode, int, int name_scan) {
  model_db model = current_model;
  if (!text || !model) return 0;
  std::string t = text;
  size_t last = end < 0 || size_t(end) > t.size() ? t.size() : size_t(end);
  // With 10 characters, start 3 and end 20, `last` is cut to 10 and 7 characters remain. A
  // negative start, or one at or past `last`, leaves an empty text and so the result 0.
  t = start >= 0 && size_t(start) < last ? t.substr(size_t(start), last - size_t(start)) : std::string();
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  if (t.empty()) return 0;
  // Works on what the step above left: "(<Time>)" became "<Time>" there and becomes "Time" here.
  if (!t.empty() && (t[0] == '<' || t[0] == '(')) {
    char close = t[0] == '<' ? '>' : ')';
    t.erase(0, 1);
    size_t at = t.rfind(close);
    if (at != std::string::npos) t.erase(at, 1);
  }
  var_reference ref{};
  if (!parse_variable_reference(t.data(), &ref, true, false)) return 0;
  std::string name = ref.name;
  int32_t symbol = lookup(model, name);
  uint8_t kind = symbol ? var_kind_of(model, symbol) : 0;

  // The symbol has to be tested as well, because an unknown name also has kind 0, which is a
  // workbench kind.
  if (symbol && workbench_kind(kind)) {
    workbench_selection chosen;
    chosen.model = model;
    chosen.variable = symbol;
    // The text says nothing of the time base, so it is carried over before the whole record is
    // replaced.
    chosen.time_base = workbench.time_base;
    std::vector<int32_t> ranges = ranges_of(model, symbol);
    chosen.choices.assign(ranges.size(), 0);
    for (int32_t i = 0; !name_scan && i < ref.subscript_count; ++i) {
      int32_t element = lookup(model, ref.subscripts[i]);
      if (!element) continue;
      uint8_t element_kind = var_kind_of(model, element);
      if (element_kind != KIND_ELEMENT && element_kind != KIND_RANGE) continue;
      // A subscript is placed by its family, not by its order in the text: if the second
      // position's range alone shares the family of p1, "x[p1]" gives the choices {0, p1}.
      for (size_t position = 0; position < ranges.size(); ++position)
        if (same_family(model, element, ranges[position])) {
          chosen.choices[position] = element;
          break;
        }
    }
    workbench = chosen;
    // The name is built from the shared record, so this must follow the assignment above.
    model_parts_of(model)->settings.workbench_variable = workbench_variable_name(-1);
    // Mode -2 does neither step, -1 only tells the window, 0 does both, and 1 only refreshes the
    // tools.
    if (mode == 0 || mode == -1) notify_callback_window();
    if (mode >= 0 && workbench_links.refresh_tools) workbench_links.refresh_tools();
    return 1;
  }
  if (symbol && kind == KIND_RANGE && mode == 1) {
    std::vector<int32_t> found;
    for (int32_t v : all_variables(model)) {
      if (!listed_kind(var_kind_of(model, v))) continue;
      // The range itself must stand at a position; sharing its family is not enough. Stopping at
      // the first hit keeps a variable that uses it twice from being listed twice.
      for (int32_t r : ranges_of(model, v))
        if (r == symbol) {
          found.push_back(v);
          break;
        }
    }
    if (found.empty()) {
      report_numbered(LEVEL_RECOVER, MSG_RANGE_UNUSED, name.c_str());
      return 0;
    }
    fill_variable_list(model, found, true);
    return static_cast<int>(found.size());
  }
  // A name that is not itself a group is tried with a leading dot, so "stocks" finds ".stocks".
  // That symbol can be of another kind, hence the check that follows.
  int32_t group = symbol && kind == KIND_GROUP ? symbol : lookup(model, "." + name);
  if (group && var_kind_of(model, group) == KIND_GROUP) {
    std::vector<int32_t> members;
    if (!group_members(model, group, &members)) {
      report_numbered(LEVEL_RECOVER, MSG_EMPTY_GROUP);
      return 0;
    }
    fill_variable_list(model, members, true);
    return static_cast<int>(members.size());
  }
  return 0;
}

std::string workbench_variable_name(int) {
  model_db model = current_model;
  // A choice made in another model names nothing here.
  if (!model || workbench.model != model || workbench.variable <= 0) return "";
  std::string name = var_name(model, workbench.variable);
  if (workbench.choices.empty()) return name;
  name += '[';
  for (size_t i = 0; i < workbench.choices.size(); ++i) {
    if (i) name += ',';
    // With choices {0, north}, the variable stock gives "stock[?,north]".
    name += workbench.choices[i] ? var_name(model, workbench.choices[i]) : "?";
  }
  return name + ']';
}

// Leaves the variable and its choices alone. The time base stays 0 when the setting is empty,
// unknown, or names a variable of another kind.
void select_time_base(model_db model) {
  workbench.time_base = 0;
  workbench.model = model;
  const std::string& named = model_parts_of(model)->settings.time_axis_variable;
  int32_t symbol = named.empty() ? 0 : lookup(model, named);
  if (symbol && var_kind_of(model, symbol) == KIND_TIME_BASE) workbench.time_base = symbol;
}

void init_workbench_variable() {
  model_db model = current_model;
  workbench = {};
  if (!model) return;
  // Taken as a copy, because a successful selection rewrites this setting.
  std::string saved = model_parts_of(model)->settings.workbench_variable;
  if (!saved.empty()) select_workbench_variable(saved.c_str(), 0, -1, -2, 1, 0);
  // The variable is tested rather than the call's result: a saved name that leads to a group
  // returns a count but chooses no variable.
  if (!workbench.variable) {
    for (int32_t v : all_variables(model)) {
      uint8_t kind = var_kind_of(model, v);
      if (kind_in(kind, {5, 8, 11, 17, 22, 23, 24}) && !(var_flags_of(model, v) & HIDDEN)) {
        workbench.model = model;
        workbench.variable = v;
        workbench.choices.assign(ranges_of(model, v).size(), 0);
        model_parts_of(model)->settings.workbench_variable = workbench_variable_name(-1);
        break;
      }
    }
    if (!workbench.variable) {
      model_parts_of(model)->settings.workbench_variable.clear();
      report_numbered(LEVEL_ERROR, MSG_NO_VARIABLE);
    }
  }
  // Comes last because a selection replaces the whole record, time base included.
  select_time_base(model);
}
