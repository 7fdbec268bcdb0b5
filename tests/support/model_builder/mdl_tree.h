#pragma once
// The parsed form of one equation before it enters a model: a tree that uses
// the engine's node codes and shapes already, but whose symbols are still
// names (the model assigns their indices when the tree is stored), and the
// equation's token list, the text as written, likewise with names.
//
// Every node's sibling belongs to the node: for operators and keyword forms it
// is the second operand, for calls the argument list, for a subscripted
// reference its subscripts, and for the items of a chained list (subscripts,
// lookup points, range elements) the next item. So a node's value is always
// the node with its child and sibling subtrees, and copying that copies it
// whole.
#include <cstdint>
#include <string>
#include <vector>

namespace model_builder {

struct pnode {
  uint16_t code = 0;
  int32_t child = -1;
  int32_t sibling = -1;
  std::string name;  // symbol nodes (codes 130 to 164): the symbol's name as stored
  float number = 0;  // code 166
  std::string text;  // code 170
};

struct ptree {
  std::vector<pnode> nodes;
  int32_t root = -1;

  pnode& at(int32_t node) { return nodes.at(static_cast<size_t>(node)); }
  const pnode& at(int32_t node) const { return nodes.at(static_cast<size_t>(node)); }
  int32_t add(uint16_t code);
  int32_t add_symbol(uint16_t code, const std::string& name);
  int32_t add_number(float value);
  int32_t add_text(const std::string& text);
  // A node with the given child and sibling (-1 for none).
  int32_t add_pair(uint16_t code, int32_t child, int32_t sibling);
  // Copies `node` of `from` (with its child and sibling subtrees) into this
  // tree; the index of the copy, -1 for -1.
  int32_t copy_from(const ptree& from, int32_t node);
  int32_t copy(int32_t node) { return copy_from(*this, node); }
  // The last node of the sibling chain that starts at `node`.
  int32_t chain_end(int32_t node) const;
};

// Builds a list nested to the left with separator nodes of `code` (48): one
// item stands alone, more make (((a, b), c), d). -1 for no items.
int32_t make_left_list(ptree* tree, const std::vector<int32_t>& items, uint16_t code);
// Links the items into a sibling chain; the first item, -1 for none.
int32_t make_chain(ptree* tree, const std::vector<int32_t>& items);
// The items of a list nested to the left with code `code`, in order.
std::vector<int32_t> left_list_items(const ptree& tree, int32_t node, uint16_t code);

// One token of a token string. Index tokens carry the symbol's name; the
// model resolves it when the string is stored.
struct ptoken {
  uint8_t code = 0;
  std::string name;  // index tokens (149, 143, 135, ...)
  float number = 0;  // 166
  std::string text;  // 169, 170, 187
  uint8_t byte = 0;  // 173 (a character), 185 (a count of blanks)
};

void token_code(std::vector<ptoken>* tokens, uint8_t code);
void token_name(std::vector<ptoken>* tokens, uint8_t code, const std::string& name);
void token_number(std::vector<ptoken>* tokens, float value);
void token_text(std::vector<ptoken>* tokens, uint8_t code, const std::string& text);
// Blanks, tabs and line breaks as their tokens (185 with a count, 186, 174).
void token_space(std::vector<ptoken>* tokens, const std::string& space);

// The shape of a tree in one line, for tests and diagnostics: each node as its
// code, ":" and its payload (symbol name, number in "%g" or ":NA:", 'text'),
// then its child in parentheses, then "," and its sibling. `x = a + b` is
// "17(149:x),35(149:a),149:b".
std::string tree_shape(const ptree& tree, int32_t node);
std::string tree_shape(const ptree& tree);

// The missing value as a float.
float na_value();
bool is_na(float value);

}  // namespace model_builder
