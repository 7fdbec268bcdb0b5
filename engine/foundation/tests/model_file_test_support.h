#pragma once
// Shared fixture of the binary model file tests: the mini model written as a
// file, loaded models freed afterwards, and a deep comparison of a loaded
// model with the model it was written from.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/tests/chunk_test_support.h"
#include "tests/support/mini_model.h"

class ModelFileTest : public ChunkTest {
 protected:
  void TearDown() override {
    for (model_db m : models_) model_free(m);
    if (mini.model) model_free(mini.model);
    ChunkTest::TearDown();
  }

  // Makes the mini model (kept until the test ends).
  void make_mini() { mini = delvo_test::make_mini_model(); }

  // Writes a model as a whole binary model, with a text section after the
  // model part when `text` is not empty; the path written.
  std::string write_whole(model_db model, const std::string& name, const std::string& text = "") {
    std::string path = dir.file(name);
    int slot = write_binary_model_file(model, -1, path.c_str(), MODEL_FILE_WHOLE);
    EXPECT_GE(slot, 0);
    if (slot < 0) return path;
    if (!text.empty()) {
      int64_t at = vfile_seek(slot, 0, 1);
      EXPECT_EQ(vfile_write(slot, text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
      put_le32(model_parts_of(model)->info + CFH_TEXT_SECTION, static_cast<uint32_t>(at));
      EXPECT_EQ(rewrite_model_file_header(model, slot, 0), 1);
    }
    EXPECT_EQ(vfile_close(slot), 1);
    return path;
  }

  model_db load(const std::string& path, int mode) {
    model_db m = load_binary_model(path.c_str(), mode);
    if (m) models_.push_back(m);
    return m;
  }
  void release(model_db m) {
    std::erase(models_, m);
    model_free(m);
  }

  static std::vector<uint32_t> float_bits(const std::vector<float>& values) {
    std::vector<uint32_t> bits;
    for (float v : values) bits.push_back(std::bit_cast<uint32_t>(v));
    return bits;
  }
  static std::vector<uint32_t> used_words(handle_block block) {
    const uint32_t* w = hblock_words(block);
    if (!w) return {};
    return std::vector<uint32_t>(w + 5, w + w[3]);
  }

  // Everything a load in `mode` takes from the file of `original` is in
  // `loaded`, as it was. The symbol-level modes leave out equations, tokens
  // and comments (so the records' references to them), sketch views, the
  // word 29 record and the protected block; mode 0 also the values, lookups
  // and text store. Sketch items of code 48 and above come back with code 0.
  static void expect_same_model(model_db original, model_db loaded, int mode) {
    bool whole = mode >= LOAD_WHOLE;
    const uint32_t* o = hblock_words(original);
    const uint32_t* l = hblock_words(loaded);
    ASSERT_EQ(o[3], l[3]);
    std::vector<uint32_t> expected(o + MDB_FIRST_RECORD, o + o[3]);
    if (!whole) {
      for_each_record_slot(original, [&](int32_t index) {
        for (uint32_t word : {VR_EQUATION, VR_TOKENS, VR_COMMENT}) expected[index - MDB_FIRST_RECORD + word] = 0;
      });
    }
    EXPECT_EQ(expected, std::vector<uint32_t>(l + MDB_FIRST_RECORD, l + l[3])) << "variable records";
    for (uint32_t word : {MDB_LEVEL_SLOTS, MDB_ROOT_GROUP, MDB_OTHER_SLOTS, MDB_LOOKUP_COUNT, MDB_PROTECTED_TEXT,
                          MDB_VARIABLE_COUNT})
      EXPECT_EQ(o[word], l[word]) << "word " << word;
    model_parts* op = model_parts_of(original);
    model_parts* lp = model_parts_of(loaded);
    uint32_t count = o[MDB_VARIABLE_COUNT];
    EXPECT_EQ(std::vector<int32_t>(op->variable_list.begin(), op->variable_list.begin() + count),
              std::vector<int32_t>(lp->variable_list.begin(), lp->variable_list.begin() + count));
    for (uint32_t i = 0; i < count; ++i) {
      int32_t v = lp->variable_list[i];
      EXPECT_STREQ(var_name(loaded, v), var_name(original, v));
      EXPECT_EQ(symtab_lookup(loaded, var_name(original, v)), v) << "the name table is rebuilt";
    }
    std::vector<uint32_t> stores = {MDB_NAMES, MDB_DESCRIPTORS, MDB_UNITS, MDB_RANGE_TABLE, MDB_USES};
    if (mode != LOAD_SYMBOLS_KEEP_OPEN) stores.insert(stores.end(), {MDB_LOOKUP_POINTS, MDB_TEXT_VALUES});
    if (whole) stores.insert(stores.end(), {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_PROTECTED});
    for (uint32_t word : stores) {
      EXPECT_EQ(o[word] != 0, l[word] != 0) << "store " << word;
      if (!o[word] || !l[word]) continue;
      EXPECT_EQ(used_words(o[word]), used_words(l[word])) << "store " << word;
      EXPECT_EQ(hblock_words(o[word])[0], hblock_words(l[word])[0]) << "kind of store " << word;
      EXPECT_EQ(hblock_words(o[word])[1], hblock_words(l[word])[1]) << "signature or check word of store " << word;
    }
    EXPECT_EQ(op->slot_kinds, lp->slot_kinds);
    if (mode != LOAD_SYMBOLS) {
      EXPECT_EQ(used_words(op->extra_chunk), used_words(lp->extra_chunk));
    }
    if (mode != LOAD_SYMBOLS_KEEP_OPEN) {
      EXPECT_EQ(float_bits(op->values), float_bits(lp->values)) << "values";
      EXPECT_EQ(op->lookup_records, lp->lookup_records);
    }
    if (!whole) return;
    EXPECT_EQ(op->optional_record, lp->optional_record);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(used_words(op->optional_blocks[i]), used_words(lp->optional_blocks[i]));
    ASSERT_EQ(op->sketch_views.size(), lp->sketch_views.size());
    for (size_t v = 0; v < op->sketch_views.size(); ++v) {
      const sketch_view& ov = op->sketch_views[v];
      const sketch_view& lv = lp->sketch_views[v];
      EXPECT_EQ(std::memcmp(ov.record, lv.record, SKETCH_VIEW_BYTES), 0);
      EXPECT_EQ(ov.index_array, lv.index_array);
      std::vector<uint32_t> items = used_words(ov.items);
      for (size_t k = 1; k < ov.index_array.size(); ++k) {
        uint32_t index = static_cast<uint32_t>(ov.index_array[k]);
        if (index == 0) continue;
        auto* code = reinterpret_cast<uint8_t*>(&items[index - 5]) + 2;
        if (*code >= 48) *code = 0;
      }
      EXPECT_EQ(items, used_words(lv.items));
      ASSERT_EQ(ov.item_data.size(), lv.item_data.size());
      for (size_t k = 0; k < ov.item_data.size(); ++k) {
        EXPECT_EQ(ov.item_data[k].sized, lv.item_data[k].sized) << k;
        EXPECT_EQ(used_words(ov.item_data[k].chunk), used_words(lv.item_data[k].chunk)) << k;
      }
    }
  }

  delvo_test::mini_model mini;

 private:
  std::vector<model_db> models_;
};
