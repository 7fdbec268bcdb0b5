// Damaged and hostile binary model files: each case is one patch of a good
// file; each must fail with its numbered message, leave nothing behind and
// never reach a fatal allocation.
#include <functional>

#include "engine/foundation/expr.h"
#include "engine/foundation/expr_checks.h"
#include "engine/foundation/tests/model_file_test_support.h"

namespace {

using delvo_test::bytes_u16;
using delvo_test::bytes_u32;
using delvo_test::file_section;
using delvo_test::find_section;

// Where things are in the good file.
struct layout {
  std::string path;
  const std::string* bytes;  // of the good file
  std::vector<file_section> sections;
  uint64_t size;
  const delvo_test::mini_model* mini;
  model_db model;

  uint64_t at(const std::string& section) const { return find_section(sections, section).offset; }
  // Byte offset of word `word` of variable `v`'s record.
  uint64_t record(int32_t v, uint32_t word) const { return at("database") + 4ull * (static_cast<uint32_t>(v) + word); }
  // Byte offset of variable `v`'s first expression record, and of its node n.
  uint64_t expression(int32_t v) const { return at("equations") + 4ull * var_record(model, v)[VR_EQUATION]; }
  uint64_t node(int32_t v, uint32_t n) const { return expression(v) + EXPR_HEADER_BYTES + EXPR_NODE_BYTES * n; }
  uint64_t tokens(int32_t v) const { return at("tokens") + 4ull * var_record(model, v)[VR_TOKENS]; }
  void u32(uint64_t offset, uint32_t value) const { delvo_test::patch_file_u32(path, offset, value); }
  void u16(uint64_t offset, uint16_t value) const { delvo_test::patch_file_u16(path, offset, value); }
  void cut(uint64_t size) const { delvo_test::truncate_file(path, size); }
};

struct damage {
  const char* what;
  std::function<void(const layout&)> patch;
  std::vector<int> messages;
};

class ModelFileDamageTest : public ModelFileTest {
 protected:
  // Loads patched `bytes` of a good file, expecting them loaded exactly when
  // `sound` and refused with 1700 alone otherwise; both outcomes are counted
  // so that a test can see it met each.
  void expect_load(const std::string& bytes, bool sound) {
    const std::string path = dir.file("patched.qmf");
    delvo_test::write_file_bytes(path, bytes);
    clear_shown_messages();
    model_db m = load(path, LOAD_WHOLE);
    EXPECT_EQ(m != 0, sound);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), sound ? std::vector<int>{} : std::vector<int>{1700});
    if (m) release(m);
    ++(sound ? loaded_ : refused_);
  }
  // The token string of births' equation, population * birth rate.
  std::string births_tokens() const {
    std::string t;
    token_add_index(&t, NC_REFERENCE, mini.population);
    token_add_code(&t, NC_MULTIPLY);
    token_add_index(&t, NC_REFERENCE, mini.birth_rate);
    return t;
  }
  // A new auxiliary `name` of the mini model whose equation is a copy of
  // births' own, with the token string `tokens`.
  int32_t births_copy(const char* name, const std::string& tokens) {
    const int32_t v = delvo_test::mini_detail::variable(mini.model, name, KIND_AUXILIARY, "");
    delvo_test::mini_detail::equation(mini.model, v, NC_AUXILIARY_ROOT, tokens, [&](expr_build& b) {
      const int32_t times = expr_add_node(&b, NC_MULTIPLY, 0);
      const int32_t left = expr_add_symbol(&b, NC_REFERENCE, mini.population);
      const int32_t right = expr_add_symbol(&b, NC_REFERENCE, mini.birth_rate);
      expr_set_child(&b, times, left);
      expr_set_sibling(&b, left, right);
      return times;
    });
    return v;
  }
  void expect_both_met() const {
    EXPECT_GT(refused_, 0);
    EXPECT_GT(loaded_, 0);
  }
  int refused_ = 0;
  int loaded_ = 0;
};

// The tree check's test of a symbol: it names no variable (0) or a record
// of the model whose words are `context`.
bool symbol_sound(const expr_node* node, const void* context) {
  const uint16_t code = node_code(node);
  if (code > 0xFF || node_code_class(code) != NODE_SYMBOL || node_token_form(code) == TOKEN_OPERAND) return true;
  return node_field(node) == 0 ||
         model_record_at(static_cast<const uint32_t*>(context), static_cast<int32_t>(node_field(node)));
}

// Each word of each node of the equation record of `size` bytes at `at` in
// `good`, patched in turn to links, operands (also `variable` and `other`)
// and codes a damaged file may hold; `judge` gets the patched file and
// whether the tree check calls the patched record sound.
template <class Judge>
void patch_each_node_word(const std::string& good, uint64_t at, uint32_t size, int32_t variable, int32_t other,
                          const uint32_t* model_words, Judge judge) {
  const auto nodes = static_cast<int32_t>((size - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES);
  for (int32_t n = 0; n < nodes; ++n) {
    const uint64_t node_at = at + EXPR_HEADER_BYTES + EXPR_NODE_BYTES * static_cast<uint32_t>(n);
    const uint32_t head = bytes_u32(good, node_at);
    const int32_t ahead = nodes - n;
    std::vector<std::pair<uint32_t, uint32_t>> patches;  // (offset in the node, word)
    for (int32_t sibling : {0, 1, 2, -1, ahead - 1, ahead, 0x7FFF})
      patches.emplace_back(0, (head & 0xFFFFu) | static_cast<uint32_t>(sibling) << 16);
    for (int32_t field : {0, 1, 2, -1, ahead - 1, ahead, variable, other, 45})
      patches.emplace_back(4, static_cast<uint32_t>(field));
    for (uint32_t code : {uint32_t{NC_COMMENT}, uint32_t{NC_IGNORE}, uint32_t{NC_TEXT}, uint32_t{NC_REFERENCE},
                          uint32_t{NC_DATA_CALL}, uint32_t{NC_ADD}, 0x1FFu})
      patches.emplace_back(0, (head & 0xFFFF0000u) | code);
    for (const auto& [offset, word] : patches) {
      SCOPED_TRACE(testing::Message() << "variable " << variable << ", node " << n << ", word " << offset / 4
                                      << " = " << word);
      std::string bytes = good;
      delvo_test::put_bytes_u32(bytes, node_at + offset, word);
      std::vector<uint32_t> record((size + 3) / 4);
      std::memcpy(record.data(), bytes.data() + at, size);
      judge(bytes, expr_check_tree(record.data(), size, symbol_sound, model_words));
    }
  }
}

TEST_F(ModelFileDamageTest, EveryDamageFailsWithItsMessageAndLeavesNothing) {
  make_mini();
  std::string good_path = write_whole(mini.model, "good.qmf", "settings line\n");
  std::string good = delvo_test::read_file_bytes(good_path);
  model_db sound = load(good_path, LOAD_WHOLE);
  ASSERT_NE(sound, 0u) << "the good file loads";
  release(sound);
  const int32_t pop = mini.population;
  const int32_t births = mini.births;

  const damage cases[] = {
      // Chunks
      {"database signature", [](const layout& l) { l.u32(l.at("database") + 4, 0); }, {1699}},
      {"database used length between two records",
       [](const layout& l) { l.u32(l.at("database") + 12, bytes_u32(*l.bytes, l.at("database") + 12) - 3); },
       {1700}},
      {"names chunk longer than the file", [](const layout& l) { l.u32(l.at("names") + 8, 0x10000000u); }, {1697}},
      {"names free chain starting before the items", [](const layout& l) { l.u32(l.at("names") + 20, 3); }, {1695}},
      {"extra chunk cut inside its header", [](const layout& l) { l.cut(l.at("extra") + 10); }, {1696}},
      {"file cut inside the equations", [](const layout& l) { l.cut(l.at("equations") + 30); }, {1697}},
      {"sketch item chunk signature", [](const layout& l) { l.u32(l.at("view 0 item 2") + 4, 1); }, {1699}},
      {"sketch item sized block length", [](const layout& l) { l.u32(l.at("view 0 item 1"), 3); }, {1701}},
      // Counts against the file
      {"variable count beyond the records", [](const layout& l) { l.u32(l.at("database") + 4 * 33, 100000); },
       {1700}},
      {"slot counts beyond the file", [](const layout& l) { l.u32(l.at("database") + 4 * 5, 0x40000000u); }, {1697}},
      {"lookup count beyond the file", [](const layout& l) { l.u32(l.at("database") + 4 * 9, 0x10000000u); },
       {1697}},
      {"word 29 entries beyond the file", [](const layout& l) { l.u32(l.at("optional record") + 100, 0x7FFFFFFFu); },
       {1697}},
      {"sketch view count beyond the file", [](const layout& l) { l.u16(l.at("database") + 144, 0xFFFF); }, {1697}},
      // Offsets
      {"value offset beyond the file", [](const layout& l) { l.u32(CFH_VALUES, static_cast<uint32_t>(l.size + 100)); },
       {1700}},
      {"text offset beyond the file", [](const layout& l) { l.u32(CFH_TEXT_SECTION, static_cast<uint32_t>(l.size + 1)); },
       {1700}},
      {"text offset inside the model part", [](const layout& l) { l.u32(CFH_TEXT_SECTION, 200); }, {1700}},
      // Indices of the variable records
      {"variable list entry that is no record", [](const layout& l) { l.u32(l.at("variable list"), 45); }, {1700}},
      {"name index beyond the name store", [pop](const layout& l) { l.u32(l.record(pop, VR_NAME), 9999); }, {1700}},
      {"name index inside a name", [pop](const layout& l) {
         l.u32(l.record(pop, VR_NAME), var_record(l.model, pop)[VR_NAME] + 1);
       }, {1700}},
      {"equation index that is no record", [births](const layout& l) { l.u32(l.record(births, VR_EQUATION), 3); },
       {1700}},
      {"token index beyond the store", [births](const layout& l) { l.u32(l.record(births, VR_TOKENS), 0x7FFFFF); },
       {1700}},
      {"units index", [pop](const layout& l) { l.u32(l.record(pop, VR_UNITS), 9999); }, {1700}},
      {"descriptor index", [pop](const layout& l) { l.u32(l.record(pop, VR_DESCRIPTOR), 100000); }, {1700}},
      {"comment index inside the store but no text", [pop](const layout& l) { l.u32(l.record(pop, VR_COMMENT), 8); },
       {1700}},
      {"group that is no record", [pop](const layout& l) { l.u32(l.record(pop, VR_GROUP), 45); }, {1700}},
      {"root group that is no record", [](const layout& l) { l.u32(l.at("database") + 4 * 7, 50); }, {1700}},
      // Expression records and token strings
      {"child offset leaving the record", [pop](const layout& l) { l.u32(l.node(pop, 0) + 4, 1000); }, {1700}},
      {"sibling offset pointing backwards", [pop](const layout& l) { l.u16(l.node(pop, 1) + 2, 0xFFFF); }, {1700}},
      {"node reached twice", [births](const layout& l) { l.u16(l.node(births, 1) + 2, 1); }, {1700}},
      {"symbol naming no variable", [births](const layout& l) { l.u32(l.node(births, 1) + 4, 45); }, {1700}},
      {"text literal beyond the record", [](const layout& l) {
         l.u32(l.node(l.mini->label, 2) + 4, 4000);
       }, {1700}},
      {"equation chain in a circle", [births](const layout& l) {
         l.u32(l.expression(births), var_record(l.model, births)[VR_EQUATION]);
       }, {1700}},
      {"token string without its end", [births](const layout& l) {
         // Character tokens fill the whole item: no 0 ends it.
         uint64_t at = l.tokens(births);
         delvo_test::patch_file(l.path, at, std::string(bytes_u16(*l.bytes, at - 2), '\xAD'));
       }, {1700}},
      {"token naming no variable", [births](const layout& l) { l.u32(l.tokens(births) + 1, 45); }, {1700}},
      {"one-token string naming no variable", [births](const layout& l) {
         // A variable's units are usually one index and the ending 0.
         l.u32(l.tokens(births) + 1, 45);
         delvo_test::patch_file(l.path, l.tokens(births) + 5, std::string(1, '\0'));
       }, {1700}},
      // Sketch views
      {"sketch index count beyond its capacity", [](const layout& l) { l.u16(l.at("sketch views") + 64, 11); },
       {1700}},
      {"sketch item index outside the items", [](const layout& l) { l.u32(l.at("view 0 indices") + 4, 9999); },
       {1700}},
      // The protected block refuses without a message of its own
      {"protected block checksum", [](const layout& l) { l.u32(l.at("protected") + 24, 0x12345678u); }, {}},
      {"protected text beyond the block", [](const layout& l) { l.u32(l.at("database") + 4 * 31, 100000); }, {1700}},
  };
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    clear_shown_messages();
    layout l;
    l.path = dir.file("damaged.qmf");
    l.bytes = &good;
    l.sections = delvo_test::map_model_file(good);
    l.size = good.size();
    l.mini = &mini;
    l.model = mini.model;
    delvo_test::write_file_bytes(l.path, good);
    d.patch(l);
    note_free_handles();
    EXPECT_EQ(load(l.path, LOAD_WHOLE), 0u);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), d.messages);
    EXPECT_TRUE(shown_numbers(LEVEL_FATAL).empty());
    expect_nothing_left();
  }
}

// The load walks every node of every record with tests of its own: it
// refuses a record exactly when the tree check does (links that leave the
// record or point back, nodes reached twice, texts beyond the record,
// symbols that name no variable), whatever the links, operands and codes
// of each node are patched to.
TEST_F(ModelFileDamageTest, TheLoadRefusesExactlyTheTreesTheTreeCheckRefuses) {
  make_mini();
  const std::string good_path = write_whole(mini.model, "good.qmf");
  const std::string good = delvo_test::read_file_bytes(good_path);
  const std::vector<file_section> sections = delvo_test::map_model_file(good);
  const uint32_t* model_words = hblock_words(mini.model);
  for (int32_t variable : {mini.births, mini.label, mini.population}) {
    const uint32_t index = var_record(mini.model, variable)[VR_EQUATION];
    const uint32_t size = expr_record_bytes(mini.model, index);
    const uint64_t at = find_section(sections, "equations").offset + 4ull * index;
    patch_each_node_word(good, at, size, variable, mini.population, model_words,
                         [&](const std::string& bytes, bool sound) { expect_load(bytes, sound); });
  }
  expect_both_met();
}


// An item store whose used length stops short of its items: its items are
// still found to the end of the block, and the check's states of them are
// kept for every item found (they were kept for the used words only, so a
// chain's record beyond them was marked outside the states).
TEST_F(ModelFileDamageTest, AnEquationStoreUsedShortOfItsItemsIsCheckedInsideItsStates) {
  make_mini();
  const std::string path = write_whole(mini.model, "short.qmf");
  const std::vector<file_section> sections = delvo_test::map_model_file(delvo_test::read_file_bytes(path));
  const uint32_t first = var_record(mini.model, mini.births)[VR_EQUATION];
  ASSERT_GT(first, HBLOCK_HEADER_WORDS + 1);
  delvo_test::patch_file_u32(path, find_section(sections, "equations").offset + 12, HBLOCK_HEADER_WORDS + 1);
  clear_shown_messages();
  model_db m = load(path, LOAD_WHOLE);
  ASSERT_NE(m, 0u);
  EXPECT_TRUE(shown_numbers(LEVEL_ERROR).empty());
  EXPECT_EQ(var_record(m, mini.births)[VR_EQUATION], first);
}

// Variables whose own token strings (their units) hold the same bytes: the
// check takes a string whose bytes are those of one it found sound before,
// so the same string with one of its indices naming no variable must still
// be refused, whichever variable holds it.
TEST_F(ModelFileDamageTest, AUnitsStringLikeASoundOneButForAnIndexIsRefused) {
  make_mini();
  // Two indices and a code: past the usual one-index string.
  std::string units;
  token_add_index(&units, NC_REFERENCE, mini.population);
  token_add_code(&units, NC_DIVIDE);
  token_add_index(&units, NC_REFERENCE, mini.births);
  const int32_t holders[] = {mini.population, mini.births, mini.birth_rate};
  for (int32_t v : holders) var_record(mini.model, v)[VR_TOKENS] = token_store(mini.model, units);
  const std::string path = write_whole(mini.model, "units.qmf");
  const std::string good = delvo_test::read_file_bytes(path);
  const std::vector<file_section> sections = delvo_test::map_model_file(good);
  const uint64_t tokens = find_section(sections, "tokens").offset;
  clear_shown_messages();
  model_db sound = load(path, LOAD_WHOLE);
  ASSERT_NE(sound, 0u) << "the good file loads";
  release(sound);
  for (int32_t v : holders) {
    for (uint64_t index_at : {uint64_t{1}, uint64_t{7}}) {
      SCOPED_TRACE(testing::Message() << "variable " << v << ", index at byte " << index_at);
      delvo_test::write_file_bytes(path, good);
      delvo_test::patch_file_u32(path, tokens + 4ull * var_record(mini.model, v)[VR_TOKENS] + index_at, 45);
      clear_shown_messages();
      EXPECT_EQ(load(path, LOAD_WHOLE), 0u);
      EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{1700});
    }
  }
}

// Equations of one shape (the same codes and links, other variables) and
// token strings of one shape: the check takes what it found of the first of
// them for the others, and tests only their own indices. A later one that
// differs in one word of a node or one byte of its string must be refused
// exactly when the tree check or the token check refuses it alone.
TEST_F(ModelFileDamageTest, ARecordOrStringOfAShapeMetBeforeIsJudgedByItsOwnBytes) {
  make_mini();
  model_db m = mini.model;
  const int32_t births = mini.births;
  // Copies of births' equation, population * birth rate, made after it.
  std::vector<int32_t> copies;
  for (const char* name : {"births again", "births once more"}) {
    std::string t = births_tokens();
    token_add_byte(&t, NC_BLANKS, 2);
    token_add_text(&t, NC_COMMENT, "per year");
    copies.push_back(births_copy(name, t));
  }
  const std::string good_path = write_whole(m, "shapes.qmf");
  const std::string good = delvo_test::read_file_bytes(good_path);
  const std::vector<file_section> sections = delvo_test::map_model_file(good);
  clear_shown_messages();
  model_db sound_model = load(good_path, LOAD_WHOLE);
  ASSERT_NE(sound_model, 0u) << "the good file loads";
  release(sound_model);
  const uint32_t* model_words = hblock_words(m);
  auto index_sound = [](uint32_t index, const void* context) {
    return index == 0 || model_record_at(static_cast<const uint32_t*>(context), static_cast<int32_t>(index));
  };
  for (int32_t variable : copies) {
    // Each word of each node of the record, as the tree check judges it.
    const uint32_t index = var_record(m, variable)[VR_EQUATION];
    const uint32_t size = expr_record_bytes(m, index);
    const uint64_t at = find_section(sections, "equations").offset + 4ull * index;
    patch_each_node_word(good, at, size, variable, births, model_words,
                         [&](const std::string& bytes, bool sound) { expect_load(bytes, sound); });
    // Each byte of its token string, as the token check judges it.
    uint32_t length = 0;
    const uint32_t tokens = var_record(m, variable)[VR_TOKENS];
    ASSERT_NE(token_string_bytes(m, tokens, &length), nullptr);
    length = bytes_u16(good, find_section(sections, "tokens").offset + 4ull * tokens - 2);
    const uint64_t string_at = find_section(sections, "tokens").offset + 4ull * tokens;
    for (uint32_t i = 0; i < length; ++i) {
      for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{45}, uint8_t{NC_NUMBER}, uint8_t{0xFF}}) {
        SCOPED_TRACE(testing::Message() << "variable " << variable << ", token byte " << i << " = " << int{value});
        std::string bytes = good;
        bytes[string_at + i] = static_cast<char>(value);
        const auto* string = reinterpret_cast<const uint8_t*>(bytes.data() + string_at);
        expect_load(bytes, token_string_check(string, length, index_sound, model_words));
      }
    }
  }
  expect_both_met();
}

// Equations of one shape whose records hold token strings of their own
// (the variables' own strings hold none): the check takes the shape of the
// string that a record of the same shape held before, so each later string
// with one of its indices naming no variable must still be refused.
TEST_F(ModelFileDamageTest, AnEquationsOwnStringLikeASoundOneButForAnIndexIsRefused) {
  make_mini();
  model_db m = mini.model;
  std::vector<int32_t> copies;
  for (const char* name : {"births again", "births once more", "births a third time", "births a fourth time"}) {
    const int32_t v = births_copy(name, births_tokens());
    var_record(m, v)[VR_TOKENS] = 0;
    copies.push_back(v);
  }
  const std::string path = write_whole(m, "own strings.qmf");
  const std::string good = delvo_test::read_file_bytes(path);
  const uint64_t tokens = find_section(delvo_test::map_model_file(good), "tokens").offset;
  clear_shown_messages();
  model_db sound = load(path, LOAD_WHOLE);
  ASSERT_NE(sound, 0u) << "the good file loads";
  release(sound);
  for (int32_t v : copies) {
    const uint32_t string = expr_token_string(expr_record(m, var_record(m, v)[VR_EQUATION]));
    ASSERT_NE(string, 0u);
    for (uint64_t index_at : {uint64_t{1}, uint64_t{7}}) {
      SCOPED_TRACE(testing::Message() << "variable " << v << ", index at byte " << index_at);
      std::string bytes = good;
      delvo_test::put_bytes_u32(bytes, tokens + 4ull * string + index_at, 45);
      expect_load(bytes, false);
    }
  }
}

}  // namespace
