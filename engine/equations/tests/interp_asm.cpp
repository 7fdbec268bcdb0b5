/*
 * Turns instruction text into code words and places them, with data and texts, in a zeroed word
 * array installed as the interpreter's global arena. The assembler makes one pass over the tokens,
 * emitting words and noting label positions, then patches the skips once all labels are known. A
 * test adds maps and texts first, writes their offsets into its code text, then adds blocks and
 * may have them verified. Because the arena is global, only one test_arena can be in use at a
 * time.
 */
#include "engine/equations/tests/interp_asm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/equations/builtins.h"
#include "engine/windows/ui_services.h"

namespace {

std::vector<std::string> tokens_of(const std::string& text) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ';' || c == '\n' || c == ',') c = ' ';
  std::istringstream in(spaced);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Base 0 accepts decimal, 0x and leading-0 octal, and the whole token must be consumed. Negative
// numbers wrap to 32 bits, so a skip of -4 becomes 0xFFFFFFFC.
bool parse_int(const std::string& t, uint32_t& word) {
  char* end = nullptr;
  long long v = std::strtoll(t.c_str(), &end, 0);
  if (t.empty() || *end) return false;
  word = uint32_t(int64_t(v));
  return true;
}

bool parse_float(const std::string& t, uint32_t& word) {
  if (t == "NA") {
    word = NA_BITS;
    return true;
  }
  char* end = nullptr;
  float v = std::strtof(t.c_str(), &end);
  if (t.empty() || *end) return false;
  word = float_word(v);
  return true;
}

}  // namespace

// Words are appended, so out may already hold a block header; on failure the words emitted so far
// stay in it.
bool assemble_code(const std::string& text, std::vector<uint32_t>& out, std::string* error) {
  std::vector<std::string> tokens = tokens_of(text);
  std::map<std::string, size_t> labels;
  std::vector<std::pair<size_t, std::string>> fixups;
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  for (size_t i = 0; i < tokens.size();) {
    const std::string& t = tokens[i];
    if (t.back() == ':') {
      labels[t.substr(0, t.size() - 1)] = out.size();
      ++i;
      continue;
    }
    if (t == "END") {
      out.push_back(0);
      ++i;
      continue;
    }
    if (t == "WORD") {
      uint32_t w = 0;
      if (i + 1 >= tokens.size() || !parse_int(tokens[i + 1], w)) return fail("WORD without a number");
      out.push_back(w);
      i += 2;
      continue;
    }
    int op = opcode_by_name(t.c_str());
    if (op < 0) return fail("unknown instruction " + t);
    out.push_back(uint32_t(op));
    ++i;
    const char* kinds = opcode_table[op].operands;
    // The length depends on M, so a fixed operand string cannot drive it: VECTOR 1 3 1 3 has M = 1
    // and so one count, 3. The body then assembles as ordinary instructions.
    if (op == OP_VECTOR) {
      // kind, slot, M and the M counts
      uint32_t header[3];
      for (int k = 0; k < 3; ++k)
        if (i >= tokens.size() || !parse_int(tokens[i++], header[k])) return fail("bad VECTOR header");
      out.insert(out.end(), header, header + 3);
      for (uint32_t k = 0; k < header[2]; ++k) {
        uint32_t w = 0;
        if (i >= tokens.size() || !parse_int(tokens[i++], w)) return fail("bad VECTOR counts");
        out.push_back(w);
      }
      continue;
    }
    for (size_t k = 0; kinds[k]; ++k) {
      if (i >= tokens.size()) return fail("missing operand of " + t);
      const std::string& o = tokens[i++];
      uint32_t w = 0;
      if (kinds[k] == 's' && o[0] == '>') {
        fixups.push_back({out.size(), o.substr(1)});
      } else if (kinds[k] == 'f' ? !parse_float(o, w) : !parse_int(o, w)) {
        return fail("bad operand " + o + " of " + t);
      }
      out.push_back(w);
    }
  }
  for (auto& [at, label] : fixups) {
    auto it = labels.find(label);
    if (it == labels.end()) return fail("no label " + label);
    // Skips count from the word after the operand: with the operand at 3 and the label at 9, the
    // word becomes 5. Only the difference matters, so a header before the code changes nothing.
    out[at] = uint32_t(int32_t(it->second) - int32_t(at) - 1);
  }
  return true;
}

test_arena::test_arena() : words_(SIZE, 0) {
  run_arena& ar = interp_arena;
  ar = run_arena{};
  ar.words = words_.data();
  ar.size = SIZE;
  ar.value_vector = VALUES;
  ar.rate_vector = RATES;
  ar.vector_results = RESULTS;
  ar.cells_begin = VALUES;
  ar.cells_end = RESULTS + VECTOR_RESULT_SLOTS;
  ar.settle_begin = VALUES + 1;
  ar.settle_end = RATES;
  ar.lookup_records = LOOKUPS;
  ar.lookup_count = 4;
  ar.text_slots = TEXT_SLOTS;
  ar.text_slot_count = 4;
  ar.descriptors = DESCRIPTORS;
  ar.descriptor_count = 4;
  ar.state_count = 16;
  check_.arena = &interp_arena;
  // Empty text slots name an empty text, so that the layout verifies.
  uint32_t empty = add_text("");
  for (uint32_t i = 0; i < 4; ++i) words_[TEXT_SLOTS + i] = empty;
}

// The global arena points into words_, so it is cleared before that vector is freed.
test_arena::~test_arena() { reset_interp_state(); interp_arena = run_arena{}; }

uint32_t test_arena::add_data(const std::vector<uint32_t>& data) {
  uint32_t at = data_end_;
  for (uint32_t w : data) words_[data_end_++] = w;
  EXPECT_LE(data_end_, CODE) << "test data overflow";
  return at;
}

uint32_t test_arena::add_text(const std::string& text) {
  uint32_t at = data_end_;
  std::memcpy(&words_[at], text.c_str(), text.size() + 1);
  // Leaves room for the terminating NUL: 3 characters fill one word, 4 need two, and an empty text
  // still takes one.
  data_end_ += uint32_t(text.size() / 4 + 1);
  return at;
}

uint32_t test_arena::add_block(const std::vector<uint32_t>& counts, const std::string& code) {
  // A block starts with the number of its counts: {2, 3} gives 2, 2, 3, then the code and the
  // closing 0.
  std::vector<uint32_t> out{uint32_t(counts.size())};
  out.insert(out.end(), counts.begin(), counts.end());
  std::string error;
  if (!assemble_code(code, out, &error)) {
    ADD_FAILURE() << error << " in: " << code;
    // Code begins at CODE, so 0 can never be a block's offset and is free to mark failure.
    return 0;
  }
  out.push_back(0);
  uint32_t at = code_end_;
  for (uint32_t w : out) words_[code_end_++] = w;
  return at;
}

uint32_t test_arena::add_verified(const std::vector<uint32_t>& counts, const std::string& code) {
  uint32_t block = add_block(counts, code);
  if (block && !verify(block)) {
    std::string why = shown_messages().empty() ? "" : shown_messages().back().text;
    ADD_FAILURE() << "refused: " << code << " (" << why << ")";
    return 0;
  }
  return block;
}
