#pragma once
// A small model made in memory with something in every section a binary
// model file can hold: a few variables with equations, token strings,
// comments and units, values and slot kinds, lookup records and points, a
// text store, range and uses tables, two sketch views (one with item data of
// every kind), the word 29 record with two blocks, a protected block with a
// text, and the extra chunk. For the model file tests until models come from
// model text.
//
// Header-only: it is compiled into the test program that uses it, beside the
// engine library it calls.
#include <bit>
#include <cstring>
#include <string>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"

namespace delvo_test {

struct mini_model {
  model_db model = 0;
  int32_t population = 0;  // level: INTEG(births, 100)
  int32_t births = 0;      // auxiliary: population * birth rate
  int32_t birth_rate = 0;  // constant: 0.03
  int32_t label = 0;       // text: :IS: 'a text literal'
  uint32_t protected_text_offset = 0;
};

namespace mini_detail {

inline void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline handle_block words_block(std::initializer_list<uint32_t> words) {
  handle_block block = hblock_create(0, 0, false);
  for (uint32_t w : words) {
    uint32_t at = hblock_alloc(block, 4, false);
    hblock_words(block)[at] = w;
  }
  return block;
}

inline int32_t variable(model_db m, const char* name, uint8_t kind, const char* comment) {
  int32_t v = symtab_insert(m, name);
  var_kind_of(m, v) = kind;
  var_record(m, v)[VR_DESCRIPTOR] = 5;
  var_record(m, v)[VR_COMMENT] = cblock_add_string(model_word_of(m, MDB_COMMENTS), comment, 0);
  return v;
}

// root(code): child = reference to `v`, sibling = `right`, built by `make_right`.
template <class F>
inline uint32_t equation(model_db m, int32_t v, uint16_t root_code, const std::string& tokens, F&& make_right) {
  expr_build b;
  int32_t root = expr_add_node(&b, root_code, 0);
  int32_t left = expr_add_symbol(&b, NC_REFERENCE, v);
  expr_set_child(&b, root, left);
  expr_set_sibling(&b, root, make_right(b));
  uint32_t token_index = token_store(m, tokens);
  var_record(m, v)[VR_TOKENS] = token_index;
  uint32_t record = expr_store(m, &b, token_index);
  expr_link_to_variable(m, v, record);
  return record;
}

}  // namespace mini_detail

inline mini_model make_mini_model() {
  using namespace mini_detail;
  mini_model mm;
  model_db m = mm.model = model_create("mini", 1);
  model_parts* parts = model_parts_of(m);

  mm.population = variable(m, "population", KIND_LEVEL, "People alive");
  mm.births = variable(m, "births", KIND_AUXILIARY, "People born per year");
  mm.birth_rate = variable(m, "birth rate", KIND_CONSTANT, "Births per person and year");
  mm.label = variable(m, "label", KIND_TEXT, "A text");
  handle_block units = model_word_of(m, MDB_UNITS);
  uint32_t people = cblock_alloc_item(units, 12, true, 0);
  hblock_words(units)[people] = 0x01020304u;
  var_record(m, mm.population)[VR_UNITS] = people;

  std::string t;
  token_add_code(&t, NC_INTEG);
  token_add_index(&t, NC_REFERENCE, mm.births);
  token_add_byte(&t, NC_CHAR, ',');
  token_add_number(&t, 100.0f);
  token_add_text(&t, NC_COMMENT, "start value");
  token_add_byte(&t, NC_BLANKS, 3);
  equation(m, mm.population, NC_LEVEL_ROOT, t, [&](expr_build& b) {
    int32_t integ = expr_add_node(&b, NC_INTEG, 0);
    int32_t rate = expr_add_symbol(&b, NC_REFERENCE, mm.births);
    int32_t start = expr_add_number(&b, 100.0f);
    expr_set_child(&b, integ, rate);
    expr_set_sibling(&b, integ, start);
    return integ;
  });
  t.clear();
  token_add_index(&t, NC_REFERENCE, mm.population);
  token_add_code(&t, NC_MULTIPLY);
  token_add_index(&t, NC_REFERENCE, mm.birth_rate);
  equation(m, mm.births, NC_AUXILIARY_ROOT, t, [&](expr_build& b) {
    int32_t times = expr_add_node(&b, NC_MULTIPLY, 0);
    int32_t left = expr_add_symbol(&b, NC_REFERENCE, mm.population);
    int32_t right = expr_add_symbol(&b, NC_REFERENCE, mm.birth_rate);
    expr_set_child(&b, times, left);
    expr_set_sibling(&b, left, right);
    return times;
  });
  t.clear();
  token_add_number(&t, 0.03f);
  equation(m, mm.birth_rate, NC_CONSTANT_ROOT, t, [&](expr_build& b) { return expr_add_number(&b, 0.03f); });
  t.clear();
  token_add_text(&t, NC_TEXT, "a text literal");
  equation(m, mm.label, NC_TEXT_ROOT, t, [&](expr_build& b) { return expr_add_text(&b, "a text literal"); });

  // Value slots: one level, three others.
  model_word_of(m, MDB_LEVEL_SLOTS) = 1;
  model_word_of(m, MDB_OTHER_SLOTS) = 3;
  var_record(m, mm.population)[VR_SLOT] = 0;
  var_record(m, mm.births)[VR_SLOT] = 1;
  var_record(m, mm.birth_rate)[VR_SLOT] = 2;
  parts->values = {100.0f, 3.0f, 0.03f, std::bit_cast<float>(NA_BITS)};
  parts->slot_kinds = {KIND_LEVEL, KIND_AUXILIARY, KIND_CONSTANT, 0};
  model_word_of(m, MDB_VALUES) = 1;
  model_word_of(m, MDB_SLOT_KINDS) = 1;

  // Two lookup records (point counts 3 and 5) and their points.
  model_word_of(m, MDB_LOOKUP_COUNT) = 2;
  parts->lookup_records.assign(2 * LOOKUP_RECORD_BYTES, 0);
  for (uint32_t r = 0; r < 2; ++r) {
    put32(parts->lookup_records.data() + r * LOOKUP_RECORD_BYTES, 0x100 + r);
    put32(parts->lookup_records.data() + r * LOOKUP_RECORD_BYTES + 32, r == 0 ? 3 : 5);
  }
  model_word_of(m, MDB_LOOKUP_RECORDS) = 1;
  handle_block points = cblock_create(0, 0, false);
  uint32_t point = cblock_alloc_item(points, 8, true, 0);
  hblock_words(points)[point] = std::bit_cast<uint32_t>(1.5f);
  hblock_words(points)[point + 1] = std::bit_cast<uint32_t>(2.5f);
  model_set_block(m, MDB_LOOKUP_POINTS, points);
  handle_block texts = cblock_create(0, 0, false);
  cblock_add_string(texts, "text value", 0);
  model_set_block(m, MDB_TEXT_VALUES, texts);
  model_set_block(m, MDB_RANGE_TABLE, words_block({0x11111111u, 2, 0}));
  model_set_block(m, MDB_USES, words_block({0x22222222u, 0x33333333u}));

  // Sketch views: view 0 with items of every kind of data, view 1 absent.
  put32(reinterpret_cast<uint8_t*>(&model_byte_of(m, 144)), 2);  // the 16-bit count (and 0 beside it)
  model_word_of(m, MDB_SKETCH_VIEWS) = 1;
  parts->sketch_views.resize(2);
  sketch_view& view = parts->sketch_views[0];
  put32(view.record, 7);
  put32(view.record + 8, 0xA0B0C0D0u);
  view.record[64] = 4;   // four index entries
  view.record[66] = 10;  // room for ten
  view.record[125] = 1;  // item data follow
  view.items = cblock_create(0, 0, false);
  const uint8_t codes[] = {31, 42, 50};
  view.index_array.assign(10, 0);
  view.item_data.resize(4);
  for (int k = 1; k <= 3; ++k) {
    uint32_t item = cblock_alloc_item(view.items, 16, true, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(hblock_words(view.items) + item);
    bytes[0] = 0x34;
    bytes[1] = 0x12;
    bytes[2] = codes[k - 1];
    put32(bytes + 4, 0x55667788u + k);
    view.index_array[k] = static_cast<int32_t>(item);
  }
  view.item_data[1].sized.assign(12, 0);
  put32(view.item_data[1].sized.data(), 12);
  put32(view.item_data[1].sized.data() + 4, 0xCAFEF00Du);
  view.item_data[2].chunk = words_block({0x0BADBEEFu, 7});

  // The word 29 record with two entries and blocks in words 0 and 5.
  parts->optional_record.assign(124 + 2 * 12, 0);
  put32(parts->optional_record.data(), 1);
  put32(parts->optional_record.data() + 20, 1);
  put32(parts->optional_record.data() + 100, 2);
  put32(parts->optional_record.data() + 124, 0xE0E1E2E3u);
  parts->optional_blocks[0] = words_block({1, 2, 3});
  parts->optional_blocks[5] = words_block({5});
  model_word_of(m, MDB_OPTIONAL_BLOCKS) = 1;

  // The protected block: unprotected data with a text reported when loaded.
  handle_block secret = hblock_create(0, 0, false);
  hblock_alloc(secret, 8, false);  // the first data byte stays 0: no password
  uint32_t text_at = hblock_add_string(secret, "Made for the tests");
  mm.protected_text_offset = text_at * 4;
  hblock_words(secret)[1] = protected_check_word(secret, nullptr);
  model_set_block(m, MDB_PROTECTED, secret);
  model_word_of(m, MDB_PROTECTED_TEXT) = mm.protected_text_offset;

  // The extra chunk after the header.
  parts->extra_chunk = words_block({0x45585452u});
  put32(parts->info + 152, 1);
  return mm;
}

}  // namespace delvo_test
