// The interface's variable attributes (1-15), each a string list: units,
// comment, equations, causes and uses one level deep, subscripts, elements,
// declared bounds, kind name and group.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/simulation/interface_lists.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/equations/render_tokens.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/equations/units_values.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/declared_range.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/interface_entry.h"

namespace {

// Answers attribute queries about one variable, range or element of the current model as a string
// list in the caller's buffer. Both exports reorder their arguments into attribute_entry, which
// bounds the attribute number and runs attribute_list inside the interface_entry frame;
// interface_attribute_list reaches the same code without that frame. attribute_list resolves the
// name and picks a case, helpers gather symbols or text, and a string_list_writer lays them out.
// The result is the size the whole list needs, so 1 means a list without entries.
constexpr int32_t KIND_TABLE_ORPHAN = 13;
constexpr int FIRST_ATTRIBUTE = 1;
constexpr int LAST_ATTRIBUTE = 15;

// Which arguments of a stateful call count as causes; attributes 4, 6 and 7 use these modes in
// this order. For x = INTEG(a - b, c), ALL_CAUSES finds a, b and c, NOT_FIRST_ARGUMENTS finds c,
// and NOT_FURTHER_ARGUMENTS finds a and b.
enum causes_mode { ALL_CAUSES, NOT_FIRST_ARGUMENTS, NOT_FURTHER_ARGUMENTS };

bool ordinary(uint8_t kind) { return kind <= 30; }

// Built-ins that keep state between time steps: their first argument is what
// they integrate or delay, the others set their start or timing.
bool stateful(uint16_t code) {
  switch (code) {
    case NC_INTEG: case NC_ACTIVE_INITIAL: case NC_DELAY_MATERIAL: case NC_DELAY_INFORMATION:
    case NC_DELAY_FIXED: case NC_SAMPLE_IF_TRUE:
      return true;
    default:
      return false;
  }
}

// Nodes from NODE_FIRST_OPERAND_CODE up to 164 carry a symbol that take_symbol reads; from 165 on
// a node is passed over and nothing is collected from it.
constexpr uint16_t FIRST_LEAF_CODE = 165;

// Sorting brings repeats of a variable together, which std::unique needs because it drops only
// neighbouring equal indices.
std::vector<int32_t> sorted_by_name(model_db model, std::vector<int32_t> list) {
  std::sort(list.begin(), list.end(),
            [&](int32_t a, int32_t b) { return name_compare(var_name(model, a), var_name(model, b)) < 0; });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}


void take_symbol(model_db model, const expr_node* node, std::vector<int32_t>* out) {
  const int32_t v = node_symbol(node);
  if (model_valid_index(model, v) && *var_name(model, v) && ordinary(var_kind_of(model, v))) out->push_back(v);
}

// Collects the ordinary variables named at `node`, its siblings and below.
void collect(model_db model, const expr_span& span, const expr_node* node, causes_mode mode, int depth,
             std::vector<int32_t>* out) {
  // The loop walks siblings and the recursion walks children, so depth grows with nesting alone.
  // Anything nested 4096 levels deep or more is left out without an error.
  for (; node && depth < 4096; node = node_next_sibling_in(span, node)) {
    const uint16_t code = node_code(node);
    if (code >= FIRST_LEAF_CODE) continue;
    if (code >= NODE_FIRST_OPERAND_CODE) {
      take_symbol(model, node, out);
      continue;
    }
    const expr_node* child = node_first_child_in(span, node);
    if (stateful(code) && mode != ALL_CAUSES && child) {
      // Starting at the second child skips the first argument; the loop of the called collect then
      // covers the rest as siblings.
      if (mode == NOT_FIRST_ARGUMENTS) {
        collect(model, span, node_next_sibling_in(span, child), mode, depth + 1, out);
      } else if (node_code(child) >= NODE_FIRST_OPERAND_CODE) {
        // The operand is taken directly because collect on it would walk on to its siblings, the
        // further arguments. For the same reason the branch below starts at the first child of the
        // argument and not at the argument itself.
        if (node_code(child) < FIRST_LEAF_CODE) take_symbol(model, child, out);
      } else {
        collect(model, span, node_first_child_in(span, child), mode, depth + 1, out);
      }
      continue;
    }
    collect(model, span, child, mode, depth + 1, out);
  }
}

// The variables met in the variable's equations (itself aside), sorted by
// name, each once.
std::vector<int32_t> causes_of(model_db model, int32_t variable, causes_mode mode) {
  std::vector<int32_t> found;
  uint32_t guard = 0;
  // The equations form a chain of store records ended by index 0. The guard ends the walk after
  // 65536 records should the chain run in a circle, and a record that fails its check ends it
  // early, keeping the causes found so far.
  for (uint32_t e = var_record(model, variable)[VR_EQUATION]; e && guard < 65536; ++guard) {
    if (!expr_check_store_record(model, e)) break;
    const uint32_t* record = expr_record(model, e);
    const expr_span span{record, expr_record_bytes(model, e)};
    collect(model, span, expr_root(record), mode, 0, &found);
    e = expr_next_record(record);
  }
  found.erase(std::remove(found.begin(), found.end(), variable), found.end());
  return sorted_by_name(model, found);
}

// The ordinary variables subscripted by the family of a range or element.
std::vector<int32_t> subscripted_by(model_db model, int32_t symbol) {
  // Comparing family heads rather than the symbols themselves lets a range or element match a
  // variable declared over another range of the same family.
  const int32_t head = family_head_of(model, symbol);
  std::vector<int32_t> out;
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; list && i < variable_count(model); ++i) {
    const int32_t v = list[i];
    if (!*var_name(model, v) || !ordinary(var_kind_of(model, v))) continue;
    subscript_descriptor d;
    if (!read_subscript_descriptor(model, var_record(model, v)[VR_DESCRIPTOR], &d) || d.is_mask()) continue;
    for (uint16_t k = 0; k < d.dimensions; ++k)
      if (family_head_of(model, d.families[k]) == head) {
        out.push_back(v);
        // One matching dimension is enough; going on would list a variable twice when two of its
        // dimensions share the family.
        break;
      }
  }
  return out;
}

std::string comment_of(model_db model, int32_t variable) {
  const uint32_t index = var_record(model, variable)[VR_COMMENT];
  const uint32_t* w = index ? hblock_words(model_word_of(model, MDB_COMMENTS)) : nullptr;
  // Both the index and the capacity count 32-bit words from the start of the block, so an index
  // outside the item area gives an empty comment.
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return "";
  const char* text = reinterpret_cast<const char*>(w + index);
  // The scan stops at the end of the block even without a terminator: with capacity 100 and index
  // 90, at most 40 bytes are read.
  return std::string(text, strnlen(text, (size_t{w[HB_CAPACITY_WORD]} - index) * 4));
}

// An equation as one line: rendered, its lines joined with one blank.
std::string equation_text(model_db model, uint32_t e, const uint32_t* record) {
  std::string text;
  {
    render_capture capture;
    // A record that has a token string is printed from it; otherwise the equation is rendered from
    // the record.
    if (expr_token_string(record))
      print_token_string(model, expr_token_string(record));
    else
      print_equation_record(model, e);
    text = capture.text();
  }
  std::string joined;
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // Drops leading and repeated blanks once line ends and tabs have become blanks, so "a =", a
    // line end, a tab and "b" give "a = b".
    if (c == ' ' && (blank || joined.empty())) continue;
    blank = c == ' ';
    joined += c;
  }
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  return joined;
}

// The six significant digits of %g hide the widening from float to double: 0.1f is written as 0.1,
// while 1234567 becomes 1.23457e+06.
std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  return text;
}

// The element subscripts of a variable: "[a,b]" (mode 2) or "name[a,b]"
// (mode 0), the last position running fastest.
void add_elements(string_list_writer& list, model_db model, int32_t variable, bool with_name) {
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, var_record(model, variable)[VR_DESCRIPTOR], &d) || d.dimensions == 0 ||
      d.is_mask())
    return;
  std::vector<std::vector<std::string>> names(d.dimensions);
  for (uint16_t k = 0; k < d.dimensions; ++k)
    for (int32_t e : range_elements(model, d.families[k])) names[k].push_back(var_name(model, e));
  // A dimension without elements leaves no combination to write, and names[k][0] below would be
  // out of range.
  for (const auto& n : names)
    if (n.empty()) return;
  std::vector<size_t> at(d.dimensions, 0);
  // At most 1000000 entries are added, whatever the product of the dimension sizes.
  for (uint32_t guard = 0; guard < 1000000; ++guard) {
    std::string entry = with_name ? var_name(model, variable) : "";
    entry += "[";
    for (uint16_t k = 0; k < d.dimensions; ++k) entry += (k ? "," : "") + names[k][at[k]];
    list.add(entry + "]");
    // Counts up like an odometer: the last position advances, and one that reaches its size
    // returns to 0 and carries to the left. Elements a, b and x, y give [a,x], [a,y], [b,x],
    // [b,y]; then the first position wraps too, k becomes -1 and the loop ends.
    int k = d.dimensions - 1;
    while (k >= 0 && ++at[size_t(k)] == names[size_t(k)].size()) at[size_t(k--)] = 0;
    if (k < 0) break;
  }
}

void add_names(string_list_writer& list, model_db model, const std::vector<int32_t>& symbols) {
  for (int32_t s : symbols) list.add(var_name(model, s));
}

// For these kinds attribute 15 stays without an entry even when the record holds a group index.
bool no_group_kind(uint8_t kind) {
  return kind == 0 || kind == KIND_FUNCTION_143 || kind == KIND_FUNCTION_147 || kind == KIND_FUNCTION_148 ||
         kind == KIND_FUNCTION_159 || kind == KIND_FUNCTION_160 || kind == KIND_FUNCTION_161 ||
         kind == KIND_FUNCTION_163;
}

int32_t attribute_list(int attribute, char* buffer, int64_t length, const char* name) {
  model_db model = current_model;
  if (!model || !name) return -1;
  // The name is settled before the attribute number is looked at, so an unknown name gives -1 for
  // a bad attribute too, and the buffer is left untouched.
  const int32_t v = symtab_lookup(model, name);
  if (v <= 0 || !model_valid_index(model, v)) return -1;
  const uint8_t kind = var_kind_of(model, v);
  const bool is_ordinary = ordinary(kind);
  if (!is_ordinary && kind != KIND_RANGE && kind != KIND_ELEMENT) return -1;
  string_list_writer list(buffer, length);
  // Comes before the early returns below, so a caller with at least two bytes of buffer reads an
  // empty list there and not old contents.
  list.clear_start();
  if (attribute < FIRST_ATTRIBUTE || attribute > LAST_ATTRIBUTE) return 1;
  // Attributes 5, 8, 9, 10, 14 and 15 also answer for ranges and elements; for the ones named here
  // those symbols get a list without entries.
  const bool ordinary_only = attribute == 1 || attribute == 2 || attribute == 3 || attribute == 4 ||
                             attribute == 6 || attribute == 7 || (attribute >= 11 && attribute <= 13);
  if (ordinary_only && !is_ordinary) return 1;
  switch (attribute) {
    case 1:
      list.add(units_text(model, var_record(model, v)[VR_UNITS]));
      break;
    case 2:
      // The comment is the one attribute added with cut set. With 10 bytes and a comment of 20
      // characters, the first 8 are written and closed with two zeros, while the result is still
      // 22.
      list.add(comment_of(model, v), true);
      break;
    case 3: {
      uint32_t guard = 0;
      for (uint32_t e = var_record(model, v)[VR_EQUATION]; e && guard < 65536; ++guard) {
        if (!expr_check_store_record(model, e)) break;
        const uint32_t* record = expr_record(model, e);
        const uint32_t next = expr_next_record(record);
        list.add(equation_text(model, e, record));
        e = next;
      }
      break;
    }
    case 4: add_names(list, model, causes_of(model, v, ALL_CAUSES)); break;
    case 6: add_names(list, model, causes_of(model, v, NOT_FIRST_ARGUMENTS)); break;
    case 7: add_names(list, model, causes_of(model, v, NOT_FURTHER_ARGUMENTS)); break;
    case 5:
      add_names(list, model, sorted_by_name(model, is_ordinary ? variable_users(model, v) : subscripted_by(model, v)));
      break;
    case 8:
      // A variable without subscripts gets one empty entry, size 2, which differs from a list
      // without entries, size 1.
      if (is_ordinary) {
        subscript_descriptor d;
        if (read_subscript_descriptor(model, var_record(model, v)[VR_DESCRIPTOR], &d) && d.dimensions > 0) {
          std::string text = "[";
          for (uint16_t k = 0; k < d.dimensions; ++k)
            text += std::string(k ? "," : "") + var_name(model, d.families[k]);
          list.add(text + "]");
        } else {
          list.add("");
        }
      } else {
        list.add(var_name(model, family_head_of(model, v)));
      }
      break;
    case 9:
    case 10: {
      // The flag works in two ways: for a variable, attribute 10 puts the name before each
      // subscript, while for a range or element it keeps only symbols with VF_SELECTED.
      const bool selected_only = attribute == 10;
      if (is_ordinary)
        add_elements(list, model, v, selected_only);
      else if (kind == KIND_RANGE) {
        for (int32_t e : range_elements(model, v))
          if (!selected_only || (var_flags_of(model, e) & VF_SELECTED)) list.add(var_name(model, e));
      } else if (!selected_only || (var_flags_of(model, v) & VF_SELECTED)) {
        list.add(var_name(model, v));
      }
      break;
    }
    case 11:
    case 12: {
      float minimum, maximum;
      if (declared_range(model, v, &minimum, &maximum)) {
        const float value = attribute == 11 ? minimum : maximum;
        // A missing bound adds no entry, so the caller sees size 1 and not a number.
        if (!is_na(value)) list.add(number_text(value));
      }
      break;
    }
    case 13:
      // Declared ranges carry no increment here: the increment is missing.
      break;
    case 14: {
      const kind_table_row* table = kind_table();
      const char* text = table[0].name;
      // Elements take a fixed row. The search for other kinds does not stop at a match, so the
      // last matching row decides; KIND_CONSTANT_EQ is looked up as KIND_CONSTANT, and a kind
      // without a row keeps the name of row 0.
      if (kind == KIND_ELEMENT)
        text = table[KIND_TABLE_ORPHAN].name;
      else
        for (int i = 0; i < KIND_TABLE_ROWS; ++i)
          if (table[i].kind == (kind == KIND_CONSTANT_EQ ? int(KIND_CONSTANT) : int(kind))) text = table[i].name;
      list.add(text);
      break;
    }
    case 15: {
      const int32_t group = int32_t(var_record(model, v)[VR_GROUP]);
      // Variables outside any group of the model's own sit in its root group.
      if (!no_group_kind(kind) && group > 0 && group != int32_t(model_word_of(model, MDB_ROOT_GROUP)) &&
          model_valid_index(model, group))
        list.add(var_name(model, group));
      break;
    }
  }
  return list.result();
}

int32_t attribute_entry(intptr_t attribute, intptr_t buffer, intptr_t name, intptr_t length) {
  return interface_entry(-1, true, true, [&] {
    // The bound is applied at full pointer width, before narrowing to int. Otherwise a value such
    // as 4294967297 could turn into attribute 1; here it becomes 16, which attribute_list answers
    // with size 1.
    const int a = attribute < 0 || attribute > LAST_ATTRIBUTE + 1 ? LAST_ATTRIBUTE + 1 : int(attribute);
    return attribute_list(a, interface_pointer<char>(buffer), length, interface_text(name));
  });
}

}  // namespace

DELVO_EXPORT int32_t r7e6m4w3(intptr_t attribute, intptr_t buffer, intptr_t name, intptr_t length) {
  return attribute_entry(attribute, buffer, name, length);
}
DELVO_EXPORT int32_t q9d7c8x1(intptr_t buffer, intptr_t length, intptr_t attribute, intptr_t name, intptr_t) {
  return attribute_entry(attribute, buffer, name, length);
}

// Takes no lock, starts no engine and catches no exception, so the caller must already be inside
// an engine call and be ready for what the body throws.
int32_t interface_attribute_list(int attribute, char* buffer, int64_t length, const char* name) {
  const int a = attribute < 0 || attribute > LAST_ATTRIBUTE + 1 ? LAST_ATTRIBUTE + 1 : attribute;
  return attribute_list(a, buffer, length, name);
}
