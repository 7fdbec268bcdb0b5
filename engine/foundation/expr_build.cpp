// Building expression records (the engine's own equations and test models),
// storing them in the equation store and linking them to their variable.
#include <atomic>
#include <bit>
#include <cstring>

#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

// Nodes are counted in whole groups of EXPR_NODE_WORDS, so a number equal to the count is already
// outside.
bool valid_node(const expr_build* build, int32_t node) {
  return node >= 0 && static_cast<size_t>(node) < build->words.size() / EXPR_NODE_WORDS;
}

// A link that would point backwards, or outside the record, is refused: every
// walker relies on children and siblings lying behind their node.
bool link_ok(expr_build* build, int32_t from, int32_t to, int32_t limit) {
  // The strict `to > from` also refuses a node linked to itself. A refusal sets `failed`, which is
  // never cleared here and makes expr_store return 0 for the whole build.
  if (valid_node(build, from) && valid_node(build, to) && to > from && to - from <= limit) return true;
  build->failed = true;
  report_message(LEVEL_INTERNAL, "EXB1113 bad link %d -> %d", from, to);
  return false;
}

}  // namespace

// Returns the node's position in the list, which the link functions take. The code fills the low
// half of the first word; the high half stays 0, meaning no sibling, until expr_set_sibling fills
// it.
int32_t expr_add_node(expr_build* build, uint16_t code, uint32_t field) {
  int32_t number = static_cast<int32_t>(build->words.size() / EXPR_NODE_WORDS);
  build->words.push_back(code);
  build->words.push_back(field);
  return number;
}

int32_t expr_add_symbol(expr_build* build, uint16_t code, int32_t variable) {
  return expr_add_node(build, code, static_cast<uint32_t>(variable));
}

int32_t expr_add_number(expr_build* build, float value) {
  return expr_add_node(build, NC_NUMBER, std::bit_cast<uint32_t>(value));
}

// The operand stays 0 for now: where the text will lie is known only once all nodes exist, so
// expr_build_words fills it in. A null text is kept as an empty one.
int32_t expr_add_text(expr_build* build, const char* text) {
  int32_t node = expr_add_node(build, NC_TEXT, 0);
  build->texts.emplace_back(node, text ? text : "");
  return node;
}

void expr_set_child(expr_build* build, int32_t parent, int32_t child) {
  if (!link_ok(build, parent, child, INT32_MAX)) return;
  uint32_t* node = &build->words[static_cast<size_t>(parent) * EXPR_NODE_WORDS];
  // From this code on the second word holds an operand, which a child link would overwrite.
  if ((node[0] & 0xFFFFu) >= NODE_FIRST_OPERAND_CODE) {
    build->failed = true;
    report_message(LEVEL_INTERNAL, "EXB1114 code %u carries no child", node[0] & 0xFFFFu);
    return;
  }
  // Links are distances, not node numbers: parent 2 with child 5 stores 3.
  node[1] = static_cast<uint32_t>(child - parent);
}

void expr_set_sibling(expr_build* build, int32_t node, int32_t sibling) {
  // The distance must fit the upper half of the node's first word, hence the tighter limit than
  // for a child.
  if (!link_ok(build, node, sibling, INT16_MAX)) return;
  uint32_t& word = build->words[static_cast<size_t>(node) * EXPR_NODE_WORDS];
  word = (word & 0xFFFFu) | (static_cast<uint32_t>(sibling - node) << 16);
}

// Lays the record out as header, nodes, then the texts, each with its ending 0. Header words other
// than the token string stay 0.
std::vector<uint32_t> expr_build_words(const expr_build* build, uint32_t token_string) {
  std::vector<uint8_t> bytes(EXPR_HEADER_BYTES + build->words.size() * 4, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(EXPR_TOKENS * 4, token_string);
  for (size_t i = 0; i < build->words.size(); ++i) put32(EXPR_HEADER_BYTES + 4 * i, build->words[i]);
  for (const auto& [node, text] : build->texts) {
    size_t node_at = EXPR_HEADER_BYTES + static_cast<size_t>(node) * EXPR_NODE_BYTES;
    // Must come before the insert, while the size is still where this text will start. The offset
    // counts from the node itself: a node at byte 40 with its text at byte 72 stores 32.
    put32(node_at + 4, static_cast<uint32_t>(bytes.size() - node_at));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  // Rounds up to whole words, the spare bytes staying 0: 13 bytes take 4 words.
  std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

namespace expr_detail {
std::atomic<uint32_t> store_generation{1};
}

void expr_store_changed() { expr_detail::store_generation.fetch_add(1, std::memory_order_relaxed); }

uint32_t expr_store(model_db model, const expr_build* build, uint32_t token_string) {
  expr_store_changed();
  if (build->failed || build->words.empty() || !hblock_words(model)) return 0;
  std::vector<uint32_t> words = expr_build_words(build, token_string);
  handle_block store = model_word_of(model, MDB_EQUATIONS);
  uint32_t index = cblock_alloc_item(store, static_cast<uint32_t>(words.size() * 4), true, 0);
  // The store's address is taken after the allocation, so it holds even if allocating moved the
  // block.
  if (index) std::memcpy(hblock_words(store) + index, words.data(), words.size() * 4);
  return index;
}

// Appends at the end of the variable's chain, keeping the order of linking. Record 0, expr_store's
// failure result, is ignored, so its result can be passed on unchecked.
void expr_link_to_variable(model_db model, int32_t variable, uint32_t record) {
  if (!record || variable <= 0) return;
  expr_store_changed();
  uint32_t* at = &var_record(model, variable)[VR_EQUATION];
  if (*at == 0) {
    *at = record;
    return;
  }
  uint32_t last = *at;
  // The chain is short; a damaged one (a cycle) ends after as many steps as
  // the store has words.
  handle_block store = model_word_of(model, MDB_EQUATIONS);
  uint32_t limit = hblock_words(store)[HB_CAPACITY_WORD];
  for (uint32_t steps = 0; steps < limit; ++steps) {
    uint32_t* words = expr_record_mut(model, last);
    if (!words) return;
    if (words[EXPR_NEXT] == 0) {
      words[EXPR_NEXT] = record;
      return;
    }
    last = words[EXPR_NEXT];
  }
}

void expr_free_variable_equations(model_db model, int32_t variable) {
  uint32_t* m = hblock_words(model);
  if (!m || variable <= 0) return;
  expr_store_changed();
  handle_block equations = m[MDB_EQUATIONS];
  handle_block tokens = m[MDB_TOKENS];
  uint32_t index = var_record(model, variable)[VR_EQUATION];
  // The head is cleared before anything is freed, so the variable doesn't keep an index to a freed
  // record.
  var_record(model, variable)[VR_EQUATION] = 0;
  uint32_t limit = equations ? hblock_words(equations)[HB_CAPACITY_WORD] : 0;
  for (uint32_t steps = 0; index && steps < limit; ++steps) {
    const uint32_t* words = expr_record(model, index);
    if (!words) break;
    // Read before the record is freed, since the link lies inside it.
    uint32_t next = words[EXPR_NEXT];
    if (words[EXPR_TOKENS] && tokens) cblock_free_item(tokens, words[EXPR_TOKENS]);
    cblock_free_item(equations, index);
    index = next;
  }
}
