// Parsed equation trees and token lists.
#include "tests/support/model_builder/mdl_tree.h"

#include <bit>
#include <cstdio>

namespace model_builder {

namespace {
// Equation trees live in one growing vector whose nodes refer to each other by index, with -1 for
// no link. The adders append a node and hand back its index, and the list helpers then join nodes
// through child and sibling links or read such lists back. Copying appends fresh nodes and leaves
// the source links as they were. Token helpers append to the caller's list in text order, and the
// shape functions walk a tree into one line.
constexpr uint32_t NA_FLOAT_BITS = 0xF6800000u;
}

float na_value() { return std::bit_cast<float>(NA_FLOAT_BITS); }
// Compares bits rather than values, so exactly one pattern counts as missing. It is an ordinary
// finite float, not a NaN, and would pass through arithmetic unnoticed if a caller skipped this
// test.
bool is_na(float value) { return std::bit_cast<uint32_t>(value) == NA_FLOAT_BITS; }

// The index stays valid as the tree grows, but push_back may move the vector, so a reference from
// at() must not be held across an add.
int32_t ptree::add(uint16_t code) {
  pnode node;
  node.code = code;
  nodes.push_back(node);
  return static_cast<int32_t>(nodes.size() - 1);
}

int32_t ptree::add_symbol(uint16_t code, const std::string& name) {
  int32_t node = add(code);
  at(node).name = name;
  return node;
}

int32_t ptree::add_number(float value) {
  int32_t node = add(166);
  at(node).number = value;
  return node;
}

int32_t ptree::add_text(const std::string& text) {
  int32_t node = add(170);
  at(node).text = text;
  return node;
}

int32_t ptree::add_pair(uint16_t code, int32_t child, int32_t sibling) {
  int32_t node = add(code);
  at(node).child = child;
  at(node).sibling = sibling;
  return node;
}

// The copies land in preorder. Links are set only on new nodes, so copying within one tree cannot
// disturb the chain being followed.
int32_t ptree::copy_from(const ptree& from, int32_t node) {
  // Siblings are followed in a loop (chains of lookup points grow long);
  // children by recursion, as deep as the expression.
  int32_t first = -1;
  int32_t previous = -1;
  while (node >= 0) {
    pnode copy = from.at(node);  // by value: `from` may be this tree
    int32_t child = copy.child;
    int32_t next = copy.sibling;
    // The old links are indices into `from`; they are cleared so that a leaf or the last sibling
    // ends in -1 here.
    copy.child = -1;
    copy.sibling = -1;
    nodes.push_back(copy);
    int32_t made = static_cast<int32_t>(nodes.size() - 1);
    if (child >= 0) {
      // The recursion grows `nodes`, so the parent is looked up by index only after it returns.
      int32_t child_copy = copy_from(from, child);
      at(made).child = child_copy;
    }
    if (previous >= 0)
      at(previous).sibling = made;
    else
      first = made;
    previous = made;
    node = next;
  }
  return first;
}

// Gives -1 back for -1.
int32_t ptree::chain_end(int32_t node) const {
  while (node >= 0 && at(node).sibling >= 0) node = at(node).sibling;
  return node;
}

int32_t make_left_list(ptree* tree, const std::vector<int32_t>& items, uint16_t code) {
  if (items.empty()) return -1;
  int32_t list = items[0];
  // The list so far becomes the child and the next item the sibling: a, b, c give a node over (a,
  // b), then a node whose child is that one and whose sibling is c.
  for (size_t i = 1; i < items.size(); ++i) list = tree->add_pair(code, list, items[i]);
  return list;
}

int32_t make_chain(ptree* tree, const std::vector<int32_t>& items) {
  // Linking at the chain's end keeps the siblings an item already has. Items must be real,
  // distinct nodes: -1 makes at() throw, and a repeated item would close the chain into a loop.
  for (size_t i = 1; i < items.size(); ++i) tree->at(tree->chain_end(items[i - 1])).sibling = items[i];
  return items.empty() ? -1 : items[0];
}

// Undoes make_left_list. The outermost node holds the last item, so the walk down the children
// meets c, b, a and the result is turned round. A node of another code is a list of one, and -1
// gives none.
std::vector<int32_t> left_list_items(const ptree& tree, int32_t node, uint16_t code) {
  std::vector<int32_t> reversed;
  while (node >= 0 && tree.at(node).code == code) {
    if (tree.at(node).sibling >= 0) reversed.push_back(tree.at(node).sibling);
    node = tree.at(node).child;
  }
  if (node >= 0) reversed.push_back(node);
  return std::vector<int32_t>(reversed.rbegin(), reversed.rend());
}

void token_code(std::vector<ptoken>* tokens, uint8_t code) {
  ptoken token;
  token.code = code;
  tokens->push_back(token);
}

void token_name(std::vector<ptoken>* tokens, uint8_t code, const std::string& name) {
  ptoken token;
  token.code = code;
  token.name = name;
  tokens->push_back(token);
}

void token_number(std::vector<ptoken>* tokens, float value) {
  ptoken token;
  token.code = 166;
  token.number = value;
  tokens->push_back(token);
}

void token_text(std::vector<ptoken>* tokens, uint8_t code, const std::string& text) {
  ptoken token;
  token.code = code;
  token.text = text;
  tokens->push_back(token);
}

void token_space(std::vector<ptoken>* tokens, const std::string& space) {
  size_t i = 0;
  while (i < space.size()) {
    char c = space[i];
    if (c == ' ') {
      // The count must fit the token's one byte, so 300 blanks become two tokens, 255 and 45.
      size_t run = 0;
      while (i < space.size() && space[i] == ' ' && run < 255) ++i, ++run;
      ptoken token;
      token.code = 185;
      token.byte = static_cast<uint8_t>(run);
      tokens->push_back(token);
      continue;
    }
    if (c == '\t') token_code(tokens, 186);
    if (c == '\n') token_code(tokens, 174);
    ++i;  // carriage returns go with their line feed
  }
}

namespace {

std::string number_text(float value) {
  if (is_na(value)) return ":NA:";
  char buffer[32];
  // "%g" keeps six significant digits, so numbers that differ only beyond those print alike.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

// Starts at `node` and goes on through its siblings, so the shape of an inner node includes what
// follows it in its chain.
void append_shape(const ptree& tree, int32_t node, std::string* out) {
  while (node >= 0) {
    const pnode& n = tree.at(node);
    *out += std::to_string(n.code);
    if (n.code == 166)
      *out += ":" + number_text(n.number);
    else if (n.code == 170)
      *out += ":'" + n.text + "'";
    else if (n.code >= 130 && n.code <= 164)
      *out += ":" + n.name;
    if (n.child >= 0) {
      *out += "(";
      append_shape(tree, n.child, out);
      *out += ")";
    }
    if (n.sibling >= 0) *out += ",";
    node = n.sibling;
  }
}

}  // namespace

std::string tree_shape(const ptree& tree, int32_t node) {
  std::string out;
  append_shape(tree, node, &out);
  return out;
}

std::string tree_shape(const ptree& tree) { return tree_shape(tree, tree.root); }

}  // namespace model_builder
