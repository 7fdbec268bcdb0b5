// Values at one time: the elements of a variable laid out as tables, one
// subscript position across, one down, a header line whenever the layout
// changes.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_tool.h"
#include "engine/analysis/table_variables.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/run_values.h"
#include "engine/windows/grid_output.h"

namespace {

// Lays out the elements of one variable at a single time as two-dimensional tables.
// table_at_one_time parses the names of consecutive nodes into parsed_element records and walks
// them in listed order, cutting off one group at a time: neighbours that agree before one
// subscript position become one table row. header_shape carries the last header from group to
// group, so a new one is written only when the layout differs or an outer subscript has moved.
// Elements that form no group become single lines. Only neighbours are compared, so the result
// depends on the order of the list.
struct parsed_element {
  std::string full;  // as listed
  std::string name;
  std::vector<std::string> subscripts;
};

// Layout of the last header line written, to be compared with that of each new group. A row of -1
// means that no subscript runs down the table.
struct header_shape {
  bool written = false;
  size_t count = 0;
  int column = -1, row = -1;
  std::vector<std::string> columns;
};

// The first position at which two elements of one shape differ, -1 none.
int first_difference(const parsed_element& a, const parsed_element& b) {
  for (size_t i = 0; i < a.subscripts.size() && i < b.subscripts.size(); ++i)
    if (a.subscripts[i] != b.subscripts[i]) return int(i);
  return -1;
}

// The name of the range of the element: the family it heads, else the
// first range that lists it; "*" for a name that is no subscript element.
std::string range_name_of(model_db model, const std::string& element) {
  const int32_t e = symtab_lookup(model, element.c_str());
  if (e <= 0 || !model_valid_index(model, e)) return "*";
  const int32_t* list = variable_list(model);
  int32_t found = 0;
  for (int32_t i = 0; list && i < variable_count(model); ++i) {
    const int32_t r = list[i];
    if (!model_valid_index(model, r) || var_kind_of(model, r) != KIND_RANGE) continue;
    const std::vector<int32_t> members = range_elements(model, r);
    if (std::find(members.begin(), members.end(), e) == members.end()) continue;
    // A range that heads its family ends the search at once. Any other range is only a fallback,
    // the first one found staying, because a head may still come later in the list.
    if (range_family_head(model, r) == r) {
      found = r;
      break;
    }
    if (!found) found = r;
  }
  const char* name = found > 0 ? variable_display_name(model, found, 0) : nullptr;
  return name && *name ? name : "*";
}

float value_at(model_db model, const std::string& reference, int run, float time) {
  float v = na_value();
  if (run < 0 || !run_value_at_time(reference.c_str(), time_axis_name(model), run, &v, &time, 1)) return na_value();
  return v;
}

}  // namespace

std::string append_subscript_list(const std::string& name, const std::vector<std::string>& subscripts) {
  if (subscripts.empty()) return name;
  std::string out = name + "[";
  for (size_t i = 0; i < subscripts.size(); ++i) out += (i ? "," : "") + subscripts[i];
  return out + "]";
}

// For x[r1,c1], x[r1,c2], x[r2,c1], x[r2,c2] the first two elements differ at position 1, so
// column is 1. The group ends at x[r2,c1], which differs at 0, so row is 0. The header puts range
// names at both positions, over the cells c1 and c2, and row r1 follows. The second group has the
// same layout and adds only row r2.
const tree_node* table_at_one_time(model_db model, grid_output* grid, const tree_node* first, float time,
                                   const std::vector<int>& runs, int standard_form, const char* pattern) {
  // The elements of this node and the following nodes of its variable.
  std::vector<parsed_element> elements;
  // The caller's loop steps on from the node returned, so this must be the last node consumed and
  // not the one after it.
  const tree_node* last = first;
  for (const tree_node* node = first; node && node->variable == first->variable; node = node->next) {
    last = node;
    char** names = nullptr;
    const int n = node_element_names(node, &names);
    for (int i = 0; i < n; ++i) {
      if (!names[i]) continue;
      var_reference* r = parse_variable_reference(names[i], nullptr, true, false);
      // A name that does not parse as one whole reference is left out of the table without a
      // message.
      if (!r || r->incomplete || r->text_follows) continue;
      parsed_element e;
      e.full = names[i];
      e.name = r->name;
      for (int32_t k = 0; k < r->subscript_count; ++k) e.subscripts.emplace_back(r->subscripts[k]);
      elements.push_back(std::move(e));
    }
    // Nodes without a positive variable number are taken one at a time; the loop's equality test
    // would otherwise join them.
    if (first->variable <= 0) break;
  }
  header_shape last_header;
  bool force_header = false;
  size_t i = 0;
  while (i < elements.size()) {
    const parsed_element& e = elements[i];
    const size_t shape = e.subscripts.size();
    size_t end = i + 1;
    int column = -1, row = -1;
    bool next_forced = false;
    // A group needs a neighbour with as many subscripts that differs somewhere. A scalar, a change
    // of shape or a repeated name leaves column at -1 and is written as a single line.
    if (end < elements.size() && elements[end].subscripts.size() == shape && shape > 0 &&
        first_difference(e, elements[end]) >= 0) {
      column = first_difference(e, elements[end]);
      while (end < elements.size() && elements[end].subscripts.size() == shape &&
             std::equal(e.subscripts.begin(), e.subscripts.begin() + column, elements[end].subscripts.begin()))
        ++end;
      const bool follows = end < elements.size() && elements[end].subscripts.size() == shape;
      // The group ended because a subscript before column changed, so with a follower differs is
      // less than column.
      const int differs = follows ? first_difference(e, elements[end]) : -1;
      row = differs;
      if (!follows) {
        // The last group of a shape has no follower to show which subscript runs down, so it takes
        // the row position of the header above.
        row = last_header.written ? last_header.row : -1;
      } else if (last_header.written && last_header.row >= 0 && differs < last_header.row) {
        // When x[a1,r2,c1] is followed by x[a2,r1,c1], the difference is at 0 while the rows run
        // at 1. This group still belongs to the table above, but the next one needs a header that
        // names a2.
        row = last_header.row;
        next_forced = true;
      }
      // An inherited row position can fall on the column position. One subscript cannot run both
      // ways, so the rows then go without a label.
      if (row == column) row = -1;
    }
    const size_t count = end - i;
    if (count >= 2) {
      std::vector<std::string> columns;
      for (size_t k = i; k < end; ++k) columns.push_back(elements[k].subscripts[size_t(column)]);
      const bool same = last_header.written && last_header.count == count && last_header.column == column &&
                        last_header.row == row && last_header.columns == columns && !force_header;
      if (!same) {
        // Positions other than row and column keep the element's own subscript, so that the header
        // tells which slice the table shows.
        std::vector<std::string> shown = e.subscripts;
        if (row >= 0) shown[size_t(row)] = range_name_of(model, e.subscripts[size_t(row)]);
        shown[size_t(column)] = range_name_of(model, e.subscripts[size_t(column)]);
        // The cells only point into columns, which must be complete by now and outlive the call
        // below.
        std::vector<const char*> cells;
        for (const std::string& c : columns) cells.push_back(c.c_str());
        grid_add_line(grid, append_subscript_list(e.name, shown).c_str(), cells.data(), nullptr, nullptr,
                      int(cells.size()), 0, nullptr, 0, 0);
        last_header = header_shape{true, count, column, row, columns};
      }
      // Set after the header test, because the flag is meant for the next group and not for this
      // one.
      force_header = next_forced;
      for (size_t k = 0; k < runs.size(); ++k) {
        std::vector<float> values;
        for (size_t m = i; m < end; ++m) values.push_back(value_at(model, elements[m].full, runs[k], time));
        // Only the first run's line carries the row label; the lines of further runs follow
        // unlabelled, with colour k + 1.
        const std::string label = k == 0 && row >= 0 ? e.subscripts[size_t(row)] : std::string();
        grid_add_line(grid, label.c_str(), nullptr, values.data(), nullptr, int(values.size()), standard_form,
                      pattern, 0, int(k) + 1);
      }
    } else {
      for (size_t k = 0; k < runs.size(); ++k) {
        const float v = value_at(model, e.full, runs[k], time);
        const std::string label = k == 0 ? append_subscript_list(e.name, e.subscripts) : std::string();
        docprintf_coloured(grid, int(k) + 1, "%s\t%s\n", label.c_str(),
                           is_na(v) ? "--" : format_number_by_pattern(pattern, standard_form ? 0 : 1, v));
      }
    }
    i = end;
  }
  return last;
}
