// The sector view: for each group one "A FUNCTION OF" equation naming what
// its members use from other groups, and one for each of those variables
// naming its own group's sector.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/analysis/document_internal.h"
#include "engine/analysis/document_tool.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_display.h"

namespace {

// Bounds on the record chain and on recursion, so that a looping chain or a very deep expression
// still ends.
constexpr uint32_t LONGEST_CHAIN = 65536;
constexpr int DEEPEST_WALK = 4096;

// Collects the variables one group uses from other groups; `found` keeps them in order of first
// use and `seen` keeps out repeats.
struct sector_walk {
  model_db model;
  int32_t group;
  std::vector<int32_t>* found;
  std::unordered_set<int32_t>* seen;
  void take(int32_t v) {
    if (!model_valid_index(model, v)) return;
    const uint8_t kind = var_kind_of(model, v);
    if (kind == KIND_RANGE || kind == KIND_ELEMENT) return;
    if (static_cast<int32_t>(var_record(model, v)[VR_GROUP]) == group) return;
    if (seen->insert(v).second) found->push_back(v);
  }
  // Siblings are followed by the loop and children by recursion, so depth counts nesting only and
  // a long operand list costs no stack.
  void walk(const expr_span& span, const expr_node* node, int depth) {
    if (depth > DEEPEST_WALK) return;
    while (node) {
      const uint16_t code = node_code(node);
      const expr_node* next = node_next_sibling_in(span, node);
      // Ends this sibling level, so what an initial root holds adds nothing to the list.
      if (code == NC_INITIAL_ROOT) return;
      if (code == NC_REFERENCE) {
        take(node_symbol(node));
        node = next;
        continue;
      }
      // Takes the variable itself and leaves the level, so the nodes after it are not visited.
      if (code == NC_SUBSCRIPTED) {
        take(node_symbol(node));
        return;
      }
      if (code < NODE_FIRST_OPERAND_CODE) walk(span, node_first_child_in(span, node), depth + 1);
      node = next;
    }
  }
};

}  // namespace

std::string sector_name(const char* group_name) {
  // The first character goes whatever it is: ".water.supply" becomes "water supply sector" in
  // quotes. A null or empty name gives " sector".
  std::string name = group_name && *group_name ? group_name + 1 : "";
  std::replace(name.begin(), name.end(), '.', ' ');
  return "\"" + name + " sector\"";
}

void write_sector_view(model_db model, FILE* file) {
  if (!file) return;
  std::unordered_set<int32_t> outside;
  const std::vector<int32_t> alphabetical = document_alphabetical(model);
  for (int32_t g : document_groups(model)) {
    std::vector<int32_t> found;
    std::unordered_set<int32_t> seen;
    sector_walk w{model, g, &found, &seen};
    for (int32_t v : alphabetical) {
      if (static_cast<int32_t>(var_record(model, v)[VR_GROUP]) != g || var_kind_of(model, v) == KIND_MACRO) continue;
      uint32_t record = var_record(model, v)[VR_EQUATION];
      // A variable may have several equation records; the chain ends at 0, at a record that fails
      // the check or at one that names itself as next.
      for (uint32_t count = 0; record && count < LONGEST_CHAIN; ++count) {
        if (!expr_check_store_record(model, record)) break;
        const uint32_t* words = expr_record(model, record);
        const uint32_t next = expr_next_record(words);
        w.walk(expr_span{words, expr_record_bytes(model, record)}, expr_root(words), 0);
        if (next == record) break;
        record = next;
      }
    }
    std::fprintf(file, "%s = A FUNCTION OF(\n", sector_name(var_name(model, g)).c_str());
    for (size_t i = 0; i < found.size(); ++i) {
      // Gathered over all groups, so a variable used by several groups still gets one equation in
      // the loop below.
      outside.insert(found[i]);
      // The last name takes no comma; a group that uses nothing from outside gets an empty list.
      std::fprintf(file, "%s%s\n", variable_display_name(model, found[i], NAME_QUOTES_KEEP),
                   i + 1 < found.size() ? "," : "");
    }
    std::fprintf(file, ")~~|\n");
  }
  for (int32_t v : alphabetical) {
    if (!outside.count(v)) continue;
    const int32_t group = static_cast<int32_t>(var_record(model, v)[VR_GROUP]);
    const char* group_name = model_valid_index(model, group) ? var_name(model, group) : "";
    std::fprintf(file, "%s = A FUNCTION OF(%s)~~|\n", variable_display_name(model, v, NAME_QUOTES_KEEP),
                 sector_name(group_name).c_str());
  }
}
