// Sets of simultaneous equations: membership, and the block that solves a
// finished set together.
#include <algorithm>

#include "engine/equations/ordering.h"

bool in_simultaneous_set(int32_t variable) {
  return std::find(ordering.sim_set.begin(), ordering.sim_set.end(), variable) != ordering.sim_set.end();
}

void emit_simultaneous_block(model_db model) {
  if (!ordering_generation || !ordering.list) return;
  order_entry block;
  block.kind = OE_SIMULTANEOUS;
  block.variable = ordering.sim_set.empty() ? 0 : ordering.sim_set.front();
  // Only the variable that starts a set can be its anchor, so with an anchor
  // its first equation leads the members.
  block.anchored = ordering.sim_anchor != 0;
  std::vector<order_entry>* outer = ordering.list;
  std::vector<order_entry> members;
  ordering.list = &members;
  for (int32_t member : ordering.sim_set) emit_equations(model, member, ORDER_WHOLE);
  ordering.list = outer;
  std::vector<std::vector<order_entry>>& blocks = ordered_lists.blocks;
  blocks.push_back(std::move(members));
  block.members.data = blocks.back().data();
  block.members.count = static_cast<uint32_t>(blocks.back().size());
  outer->push_back(block);
}
