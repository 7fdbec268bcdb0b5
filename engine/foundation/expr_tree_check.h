#pragma once
// The walk of the record checks (expr_check_record, expr_check_tree), as a
// template so that the load's check of a model file has its test of each
// node inline: it walks every node of every record a file holds.
#include <cstdint>
#include <cstring>

#include "engine/foundation/expr.h"

// Marks for a record of more than 256 nodes, kept on the calling thread
// between calls: `capacity` bytes, cleared.
uint8_t* expr_check_large_marks(uint32_t capacity);

// A text literal at byte offset `offset` from node `number`: inside the
// record, behind the node, with its NUL before the record ends.
inline bool expr_text_inside(const uint32_t* record, uint32_t size_bytes, uint32_t number, int32_t offset) {
  int64_t at = int64_t{EXPR_HEADER_BYTES} + int64_t{number} * EXPR_NODE_BYTES + offset;
  if (offset < static_cast<int32_t>(EXPR_NODE_BYTES) || at >= size_bytes) return false;
  const char* bytes = reinterpret_cast<const char*>(record);
  for (int64_t i = at; i < size_bytes; ++i)
    if (bytes[i] == 0) return true;
  return false;
}

// Every link points forward, so a node is reached only from nodes before it:
// one pass in node order meets each reached node after every node that
// reaches it, and a node reached a second time is a shared one, refused with
// `shared_refused`. `node_sound(node)` is asked of every node reached.
template <class F>
bool expr_check_walk(const uint32_t* record, uint32_t size_bytes, bool shared_refused, F&& node_sound) {
  const uint32_t capacity =
      size_bytes < EXPR_HEADER_BYTES ? 0 : (size_bytes - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  if (!record || capacity == 0) return false;
  // Most records are small.
  uint8_t small_marks[256];
  uint8_t* reached = small_marks;
  if (capacity <= sizeof small_marks) {
    std::memset(small_marks, 0, capacity);
  } else {
    reached = expr_check_large_marks(capacity);
  }
  reached[0] = 1;
  uint32_t last = 0;
  for (uint32_t number = 0; number <= last; ++number) {
    if (!reached[number]) continue;
    const expr_node* node = expr_root(record) + number * EXPR_NODE_WORDS;
    int32_t links[2] = {node_sibling_offset(node), node_child_offset(node)};
    for (int32_t offset : links) {
      if (offset == 0) continue;
      if (offset < 0 || int64_t{number} + offset >= capacity) return false;
      uint32_t target = number + static_cast<uint32_t>(offset);
      if (reached[target] && shared_refused) return false;
      reached[target] = 1;
      if (target > last) last = target;
    }
    if (node_code(node) == NC_TEXT &&
        !expr_text_inside(record, size_bytes, number, static_cast<int32_t>(node_field(node))))
      return false;
    if (!node_sound(node)) return false;
  }
  return true;
}
