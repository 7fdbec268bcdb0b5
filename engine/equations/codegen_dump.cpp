// A readable text of generated code, derived from the opcode table, for
// diagnostics and for tests that compare code with a golden text.
#include <bit>
#include <cstdio>

#include "engine/equations/codegen.h"

namespace {

// Prints a block as one LOOPS line and then one line per instruction. code_block_text reads the
// loop header and hands the rest to body_text, which takes operand kinds from opcode_table and
// calls itself for nested vector bodies. Cells and range maps print by area and slot, so the text
// does not depend on where the arena lies.
std::string cell_name(const code_pool& pool, uint32_t at) {
  const run_arena& a = pool.arena;
  char text[32];
  if (at >= a.vector_results && at < a.vector_results + VECTOR_RESULT_SLOTS)
    std::snprintf(text, sizeof text, "VR%u", at - a.vector_results);
  else if (at >= a.rate_vector && at < a.vector_results)
    std::snprintf(text, sizeof text, "R%u", at - a.rate_vector);
  else if (at >= a.value_vector && at < a.rate_vector)
    std::snprintf(text, sizeof text, "V%u", at - a.value_vector);
  else
    std::snprintf(text, sizeof text, "@%u", at);
  return text;
}

std::string map_name(const code_pool& pool, uint32_t at) {
  // A map offset of 0 never matches a slot and prints as @0; where slots share an offset, the
  // lowest one names it.
  for (size_t slot = 0; slot < pool.range_maps.size(); ++slot)
    if (pool.range_maps[slot] == at && at != 0) return std::string("M").append(std::to_string(slot));
  return std::string("@").append(std::to_string(at));
}

// Appends the instructions from `pc` up to its 0 word; returns the position
// behind that word.
size_t body_text(const code_pool& pool, size_t pc, std::string& out) {
  const std::vector<uint32_t>& w = pool.words;
  while (pc < w.size() && w[pc] != 0) {
    uint32_t op = w[pc];
    if (!opcode_valid(op)) {
      out += "WORD " + std::to_string(op) + "\n";
      // An unknown word has no known length, so reading resumes at the very next word.
      ++pc;
      continue;
    }
    const opcode_info& info = opcode_table[op];
    out += info.name;
    if (op == OP_VECTOR) {
      uint32_t loops = pc + 3 < w.size() ? w[pc + 3] : 0;
      for (uint32_t i = 0; i < 3 + loops && pc + 1 + i < w.size(); ++i)
        out.append(" ").append(std::to_string(w[pc + 1 + i]));
      out += "\n";
      // The vector's header is the opcode, three words and its loop words: with 2 loops the body
      // starts at pc + 6. The nested call consumes the body's own 0 word, so the outer body goes
      // on behind it.
      pc = body_text(pool, pc + 4 + loops, out);
      out += "END\n";
      continue;
    }
    for (uint32_t i = 0; i < info.operand_count && pc + 1 + i < w.size(); ++i) {
      uint32_t v = w[pc + 1 + i];
      char kind = info.operands[i];
      if (kind == 'f') {
        char text[32];
        std::snprintf(text, sizeof text, " %g", static_cast<double>(std::bit_cast<float>(v)));
        out += text;
      } else if (kind == 'a' || kind == 'w') {
        out.append(" ").append(cell_name(pool, v));
      } else if (kind == 'T') {
        out.append(" ").append(map_name(pool, v));
      } else if (kind == 'n') {
        out.append(" ").append(std::to_string(static_cast<int32_t>(v)));
      } else {
        out.append(" ").append(std::to_string(v));
      }
    }
    out += "\n";
    // Stepping over the operands keeps a 0 among them from being taken for the end of the body.
    pc += 1 + info.operand_count;
  }
  return pc + 1;
}

}  // namespace

std::string code_block_text(const code_pool& pool, uint32_t block) {
  std::string out;
  // Offset 0 names no block, so it gives an empty text, as does an offset past the pool's end.
  if (block == 0 || block >= pool.words.size()) return out;
  uint32_t loops = pool.words[block];
  out += "LOOPS";
  for (uint32_t i = 0; i < loops && block + 1 + i < pool.words.size(); ++i)
    out.append(" ").append(std::to_string(pool.words[block + 1 + i]));
  out += "\n";
  body_text(pool, block + 1 + loops, out);
  return out;
}
