#pragma once
// A small assembler for hand-written instruction code, and a run arena with a
// fixed layout, so that tests can write golden code until code generation
// produces it.
//
// Text: instructions separated by ';' or new lines, each an opcode name
// followed by its operand words. Operands of kind f are floats ("2", "0.5",
// "NA"); all others are integers. A skip operand may be ">label", and
// "label:" marks the position of the next word. "VECTOR kind slot M counts..."
// opens a vector block whose body ends at "END" (the 0 word); "WORD n" emits a
// raw word. A block's own 0 word is added by add_block.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/equations/code_verify.h"
#include "engine/equations/run_arena.h"

// Appends the words of `text` to `out`; false with a description in `error`
// when the text does not assemble.
bool assemble_code(const std::string& text, std::vector<uint32_t>& out, std::string* error);

// A run arena of fixed layout, installed as the current one.
class test_arena {
 public:
  static constexpr uint32_t VALUES = 16;          // 64 value cells (slot 0 Time)
  static constexpr uint32_t RATES = 80;           // 16 rate cells
  static constexpr uint32_t RESULTS = 96;         // the 32 vector_results cells
  static constexpr uint32_t LOOKUPS = 128;        // 4 lookup records
  static constexpr uint32_t TEXT_SLOTS = 180;     // 4 text slots
  static constexpr uint32_t DESCRIPTORS = 184;    // 4 descriptors
  static constexpr uint32_t DATA = 200;           // maps, masks and texts from here
  static constexpr uint32_t CODE = 512;           // code from here
  static constexpr uint32_t SIZE = 1 << 16;

  test_arena();
  ~test_arena();

  float& value(uint32_t slot) { return cells()[VALUES + slot]; }
  float& result(uint32_t slot) { return cells()[RESULTS + slot]; }
  float* cells() { return reinterpret_cast<float*>(words_.data()); }
  uint32_t& word(uint32_t at) { return words_[at]; }

  // Puts words in the data area; returns their offset.
  uint32_t add_data(const std::vector<uint32_t>& data);
  uint32_t add_text(const std::string& text);
  // Assembles a block with the given element counts; returns its offset, or
  // 0 (with a test failure) when the text does not assemble.
  uint32_t add_block(const std::vector<uint32_t>& counts, const std::string& code);
  // add_block, then verify_code_block; returns the block or 0 when refused.
  uint32_t add_verified(const std::vector<uint32_t>& counts, const std::string& code);
  bool verify(uint32_t block) { return verify_code_block(check_, block); }
  code_check& check() { return check_; }

 private:
  std::vector<uint32_t> words_;
  uint32_t data_end_ = DATA;
  uint32_t code_end_ = CODE;
  code_check check_;
};

inline uint32_t float_word(float f) { return __builtin_bit_cast(uint32_t, f); }
