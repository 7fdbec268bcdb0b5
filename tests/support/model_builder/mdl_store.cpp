// The stored forms of parsed trees, token lists and units.
#include "tests/support/model_builder/mdl_assemble.h"

namespace model_builder {

// Nodes go into the record in preorder (a node, its child's subtree, then its
// sibling's), so every link points forward as walkers require. Siblings are
// followed in a loop, since chains of lookup points grow long.
int32_t model_assembler::emit(const ptree& tree, int32_t node, expr_build* build) {
  int32_t first = -1;
  int32_t previous = -1;
  // The siblings behind a subscripted reference are its subscripts, whose
  // names may be elements read from a workbook.
  bool subscripts = false;
  while (node >= 0) {
    const pnode& n = tree.at(node);
    int32_t made;
    if (n.code == 166)
      made = expr_add_number(build, n.number);
    else if (n.code == 170)
      made = expr_add_text(build, n.text.c_str());
    else if (n.code >= NODE_FIRST_OPERAND_CODE)
      made = expr_add_symbol(build, n.code, resolve(n.code, n.name, !subscripts));
    else
      made = expr_add_node(build, n.code, 0);
    if (n.child >= 0) expr_set_child(build, made, emit(tree, n.child, build));
    if (previous >= 0)
      expr_set_sibling(build, previous, made);
    else
      first = made;
    previous = made;
    subscripts = subscripts || n.code == 150;
    node = n.sibling;
  }
  return first;
}

uint32_t model_assembler::store_tree(const ptree& tree, uint32_t tokens, int line) {
  line_ = line;
  expr_build build;
  emit(tree, tree.root, &build);
  size_t bytes = expr_build_words(&build, tokens).size() * 4;
  if (build.failed || bytes > CBLOCK_MAX_ITEM_BYTES) {
    error(line, "the equation is too large for one expression record");
    failed_ = true;
    return 0;
  }
  uint32_t record = expr_store(model_, &build, tokens);
  if (record == 0) failed_ = true;
  return record;
}

uint32_t model_assembler::store_tokens(const std::vector<ptoken>& tokens, int line) {
  std::string bytes;
  for (const ptoken& token : tokens) {
    switch (node_token_form(token.code)) {
      case TOKEN_INDEX:
      case TOKEN_MARKED_INDEX:
        token_add_index(&bytes, token.code, resolve(token.code, token.name));
        break;
      case TOKEN_NUMBER:
        token_add_number(&bytes, token.number);
        break;
      case TOKEN_COMMENT:
      case TOKEN_LITERAL:
      case TOKEN_LINES:
        token_add_text(&bytes, token.code, token.text.c_str());
        break;
      case TOKEN_CHAR:
      case TOKEN_BLANKS:
        token_add_byte(&bytes, token.code, token.byte);
        break;
      default:
        token_add_code(&bytes, token.code);
    }
  }
  if (bytes.size() + 1 > CBLOCK_MAX_ITEM_BYTES) {
    error(line, "the text of the equation is too long for one token string");
    failed_ = true;
    return 0;
  }
  return token_store(model_, bytes);
}

// A units entry: a word left 0, the numerator and denominator counts (16 bits
// each), then the unit symbols, numerator first. No entry is shorter than the
// 12 bytes of one name.
uint32_t model_assembler::store_units(const parsed_units& units) {
  std::vector<uint32_t> words{0, static_cast<uint32_t>(units.numerator.size()) |
                                     static_cast<uint32_t>(units.denominator.size()) << 16};
  for (const auto* side : {&units.numerator, &units.denominator})
    for (const std::string& name : *side) words.push_back(static_cast<uint32_t>(unit(unit_symbol_name(name))));
  if (words.size() < 3) words.push_back(0);
  handle_block store = model_word_of(model_, MDB_UNITS);
  uint32_t index = cblock_alloc_item(store, static_cast<uint32_t>(words.size() * 4), true, 0);
  uint32_t* at = hblock_words(store) + index;
  for (size_t i = 0; i < words.size(); ++i) at[i] = words[i];
  return index;
}

}  // namespace model_builder
