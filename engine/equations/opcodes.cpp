#include "engine/equations/opcodes.h"

#include <cstring>

namespace {

constexpr uint8_t count_operand_words(const char* letters) {
  uint8_t n = 0;
  for (; *letters; ++letters)
    if (*letters != 'V') ++n;
  return n;
}

constexpr std::array<opcode_info, 256> make_opcode_table() {
  std::array<opcode_info, 256> t{};
#define DELVO_OPCODE_ROW(code, op_name, ops, args, init_args, result, where, family, meaning) \
  if (t[code].name) throw "opcode listed twice";                                          \
  t[code] = opcode_info{#op_name, ops, args, init_args, result, where, family, count_operand_words(ops), meaning};
  DELVO_OPCODES(DELVO_OPCODE_ROW)
#undef DELVO_OPCODE_ROW
  return t;
}

}  // namespace

constexpr std::array<opcode_info, 256> opcode_table_value = make_opcode_table();
const std::array<opcode_info, 256> opcode_table = opcode_table_value;

static_assert(!opcode_table_value[0].name, "0 ends a block and is no instruction");
// 4 and 6 test constraints (runs in the constraint mode only).
static_assert(!opcode_table_value[2].name && !opcode_table_value[12].name && !opcode_table_value[103].name &&
                  !opcode_table_value[253].name,
              "opcodes without an instruction stay invalid");

const char* opcode_name(uint32_t word) { return opcode_valid(word) ? opcode_table[word].name : "?"; }

int opcode_by_name(const char* name) {
  for (int i = 1; i < 256; ++i)
    if (opcode_table[i].name && std::strcmp(opcode_table[i].name, name) == 0) return i;
  return -1;
}
