// Binary model files: a whole model written and loaded back as it was, the
// model part of run files in the symbol-level modes, the checks of the kind
// letter and the version, lost comments, the text section, and a password.
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/tests/model_file_test_support.h"

namespace {

using delvo_test::bytes_u16;
using delvo_test::bytes_u32;
using delvo_test::read_file_bytes;

// A round trip alone would pass if the writer and the loader shared one mistake, so this test
// first checks the raw bytes of the file and only then loads it and compares the two models.
TEST_F(ModelFileTest, WholeModelLoadsAsItWasWritten) {
  make_mini();
  std::string path = write_whole(mini.model, "mini.qmf", "line one\nline two\n");
  std::string bytes = read_file_bytes(path);
  // The length 4 is given so that exactly four bytes are compared. The escape \x17 ends before the
  // H, which is no hexadecimal digit, so the H is a byte of its own.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x7F\xF7\x17H", 4));
  EXPECT_EQ(bytes_u16(bytes, CFH_FORMAT), 101);
  EXPECT_EQ(bytes_u16(bytes, CFH_VERSION), 300);
  EXPECT_EQ(bytes_u32(bytes, CFH_LARGEST_LOOKUP), 5u);

  // The sections lie back to back, and the header's offsets name where the
  // later ones begin and where the model part ends.
  auto sections = delvo_test::map_model_file(bytes);
  // Starts at 1 because each section is held against the end of the one before it; a gap or an
  // overlap fails under the name of the later section.
  for (size_t i = 1; i < sections.size(); ++i)
    EXPECT_EQ(sections[i].offset, sections[i - 1].offset + sections[i - 1].size) << sections[i].name;
  EXPECT_EQ(bytes_u32(bytes, CFH_VALUES), delvo_test::find_section(sections, "values").offset);
  EXPECT_EQ(bytes_u32(bytes, CFH_LOOKUPS), delvo_test::find_section(sections, "lookups").offset);
  EXPECT_EQ(bytes_u32(bytes, CFH_TEXT_STORE), delvo_test::find_section(sections, "text values").offset);
  EXPECT_EQ(bytes_u32(bytes, CFH_MODEL_END), delvo_test::find_section(sections, "text").offset);
  // A whole model has no extra text section, so this offset stays 0; kind "P" in OffsetsOfRunKinds
  // is the case that fills it.
  EXPECT_EQ(bytes_u32(bytes, CFH_EXTRA_TEXT), 0u);

  // Loaded without the extension, which the whole-model modes add.
  std::string stem = path.substr(0, path.size() - 4);
  // The four characters cut off are ".qmf", so "mini.qmf" is asked for as "mini".
  model_db loaded = load(stem, LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  expect_same_model(mini.model, loaded, LOAD_WHOLE);
  // The token fields are indices into each model's own store, so they are resolved through their
  // own model and compared as text.
  for (int32_t v : {mini.population, mini.births, mini.birth_rate, mini.label}) {
    EXPECT_EQ(token_store_text(loaded, var_record(loaded, v)[VR_TOKENS]),
              token_store_text(mini.model, var_record(mini.model, v)[VR_TOKENS]));
  }
  // The loop above would also pass if both texts were wrong in the same way; a literal text rules
  // that out.
  EXPECT_EQ(token_store_text(loaded, var_record(loaded, mini.births)[VR_TOKENS]), "population*birth rate");
  EXPECT_TRUE(shown_text(6, "Made for the tests")) << "the protected block's text is shown";
  EXPECT_TRUE(shown_numbers(LEVEL_ERROR).empty());
  // Both sides are truth values, so the check holds whether or not a reader is installed: a set
  // must exist with one and must not exist without one.
  EXPECT_EQ(model_byte_of(loaded, MDB_BYTE_GRAPH_SET) != 0, embedded_graph_reader != nullptr)
      << "the definitions reader, when installed, makes the model's set";
  EXPECT_EQ(input_depth(), 0) << "the text section's input is closed again";
  EXPECT_TRUE(no_file_open());
}

// One run file is loaded in three modes: both symbol modes take it and the whole-model mode
// refuses it.
TEST_F(ModelFileTest, RunFileModelPartLoadsAtTheSymbolLevel) {
  make_mini();
  model_parts_of(mini.model)->info[CFH_KIND] = 'R';
  std::string path = dir.file("run.qdf");
  // With the handle -1 the writer opens the path itself and returns the open handle. The header is
  // then rewritten through that handle, so the close has to come last and is left to the caller.
  int slot = write_binary_model_file(mini.model, -1, path.c_str(), MODEL_FILE_RUN_PART);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(rewrite_model_file_header(mini.model, slot, 0), 1);
  vfile_close(slot);
  EXPECT_EQ(model_word_of(mini.model, MDB_SKETCH_VIEWS), 1u) << "the model keeps its sketch views";
  // Byte 144 holds the 16-bit count of sketch views, 2 in the mini model. Writing only the run
  // part must change neither this count nor the views, since the same model is used for the
  // comparisons below.
  EXPECT_EQ(get_le16(&model_byte_of(mini.model, 144)), 2);

  model_db kept_open = load(path, LOAD_SYMBOLS_KEEP_OPEN);
  ASSERT_NE(kept_open, 0u);
  expect_same_model(mini.model, kept_open, LOAD_SYMBOLS_KEEP_OPEN);
  // These parts are not loaded at the symbol level, so their words must be 0. The units index of a
  // record stays usable, but its equation and comment indices have to be cleared with their
  // stores.
  for (uint32_t word : {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_PROTECTED, MDB_SKETCH_VIEWS,
                        MDB_OPTIONAL_BLOCKS, MDB_VALUES, MDB_LOOKUP_RECORDS})
    EXPECT_EQ(model_word_of(kept_open, word), 0u) << word;
  EXPECT_EQ(var_name(kept_open, mini.births), std::string("births"));
  EXPECT_NE(var_record(kept_open, mini.population)[VR_UNITS], 0u);
  EXPECT_EQ(var_record(kept_open, mini.births)[VR_EQUATION], 0u) << "no equation store to point into";
  EXPECT_EQ(var_record(kept_open, mini.births)[VR_COMMENT], 0u) << "no comment store to point into";
  // The handle left open now belongs to the caller. It is kept both in the model's parts and in
  // its header bytes, and the two must agree; it is closed here so that the later check for open
  // files can hold.
  int open_slot = model_parts_of(kept_open)->header_file_handle;
  vfile_slot_info info;
  EXPECT_TRUE(vfile_inspect_slot(open_slot, &info)) << "mode 0 keeps the file open";
  EXPECT_EQ(static_cast<int>(get_le32(model_parts_of(kept_open)->info + CFH_FILE_HANDLE)), open_slot);
  vfile_close(open_slot);

  model_db symbols = load(path, LOAD_SYMBOLS);
  ASSERT_NE(symbols, 0u);
  expect_same_model(mini.model, symbols, LOAD_SYMBOLS);
  EXPECT_EQ(model_parts_of(symbols)->extra_chunk, 0u) << "mode 1 frees the extra chunk";
  EXPECT_TRUE(no_file_open());

  // The file has just loaded in both symbol modes, so message 1694 comes from asking for a whole
  // model and not from damage.
  EXPECT_EQ(load(path, LOAD_WHOLE), 0u);
  EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{1694});
}

TEST_F(ModelFileTest, OffsetsOfRunKinds) {
  make_mini();
  // Kind "A" ends the model part before the equations: every offset is its end.
  // Kind "P" has its extra text section where the model part ends.
  const struct {
    char kind;
    std::vector<uint32_t> at_end;
    bool values_loaded;
  } cases[] = {{'A', {CFH_VALUES, CFH_LOOKUPS, CFH_TEXT_STORE, CFH_MODEL_END}, false},
               {'P', {CFH_EXTRA_TEXT, CFH_MODEL_END}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    model_parts_of(mini.model)->info[CFH_KIND] = static_cast<uint8_t>(c.kind);
    std::string path = dir.file("run.qdf");
    int slot = write_binary_model_file(mini.model, -1, path.c_str(), MODEL_FILE_RUN_PART);
    ASSERT_GE(slot, 0);
    // Seeking by 0 from the current position only reports it: here, the end of what the writer
    // wrote. It is taken before the header is rewritten, which works elsewhere in the file.
    int64_t end = vfile_seek(slot, 0, 1);
    EXPECT_EQ(rewrite_model_file_header(mini.model, slot, 0), 1);
    vfile_close(slot);
    std::string bytes = read_file_bytes(path);
    for (uint32_t field : c.at_end) EXPECT_EQ(bytes_u32(bytes, field), static_cast<uint32_t>(end)) << field;
    model_db loaded = load(path, LOAD_SYMBOLS);
    ASSERT_NE(loaded, 0u);
    // For kind "A" the values offset equals the end of the model part, so there is nothing to load
    // and the word stays 0. Kind "P" brings its values even at the symbol level.
    EXPECT_EQ(model_word_of(loaded, MDB_VALUES) != 0, c.values_loaded);
  }
}

TEST_F(ModelFileTest, RunFileModelPartGoesToAMemoryFileUnlessTheModelForbidsIt) {
  make_mini();
  model_parts_of(mini.model)->info[CFH_KIND] = 'R';
  // This setting is global and would carry over into later tests, so it is put back to 0 at the
  // end.
  memory_file_mode = 1;
  for (bool forbidden : {false, true}) {
    SCOPED_TRACE(forbidden);
    // A nonzero byte 173 keeps the file on disk although memory files are switched on. The load
    // takes the same path in both cases and must find the file wherever it lies.
    model_byte_of(mini.model, MDB_BYTE_STATE_173) = forbidden ? 1 : 0;
    std::string path = dir.file(forbidden ? "disk.qdf" : "memory.qdf");
    int slot = write_binary_model_file(mini.model, -1, path.c_str(), MODEL_FILE_RUN_PART);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(rewrite_model_file_header(mini.model, slot, 0), 1);
    EXPECT_EQ(vfile_close(slot), 1);
    EXPECT_EQ(vfile_exists(path.c_str(), 0), forbidden ? VF_ON_DISK : VF_IN_MEMORY);
    model_db loaded = load(path, LOAD_SYMBOLS);
    ASSERT_NE(loaded, 0u);
    expect_same_model(mini.model, loaded, LOAD_SYMBOLS);
  }
  memory_file_mode = 0;
}

TEST_F(ModelFileTest, FailedWritesLeaveNoModelFile) {
  make_mini();
  // A handle that cannot be written: the header is short; the writer leaves
  // the handle it was given open.
  std::string existing = dir.file("existing.qmf");
  delvo_test::write_file_bytes(existing, "old");
  int read_only = vfile_open(existing.c_str(), VF_RDONLY);
  EXPECT_EQ(write_binary_model_file(mini.model, read_only, existing.c_str(), MODEL_FILE_WHOLE), -1);
  EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{1689});
  vfile_slot_info info;
  EXPECT_TRUE(vfile_inspect_slot(read_only, &info));
  vfile_close(read_only);

  // A model whose sketch-view count names more views than it has.
  clear_shown_messages();
  // Noted before the write that is to fail, so that the check after it can tell what that write
  // left behind.
  note_free_handles();
  // The model has two views, so a count of 3 makes the writer fail on the third, after it has
  // begun the file. The count stays wrong for the second failing write below as well.
  put_le16(&model_byte_of(mini.model, 144), 3);
  std::string path = dir.file("broken.qmf");
  EXPECT_EQ(write_binary_model_file(mini.model, -1, path.c_str(), MODEL_FILE_WHOLE), -1);
  EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{1691});
  EXPECT_EQ(vfile_exists(path.c_str(), 0), VF_ABSENT);
  expect_nothing_left();

  // Failing over an existing model file leaves the old file as it was.
  std::string kept = dir.file("kept.qmf");
  delvo_test::write_file_bytes(kept, "old model");
  EXPECT_EQ(write_binary_model_file(mini.model, -1, kept.c_str(), MODEL_FILE_WHOLE), -1);
  EXPECT_EQ(read_file_bytes(kept), "old model");
  expect_nothing_left();
  // The true count is put back because the fixture still holds this model.
  put_le16(&model_byte_of(mini.model, 144), 2);
}

TEST_F(ModelFileTest, VersionsAndIdentifiers) {
  make_mini();
  std::string good = read_file_bytes(write_whole(mini.model, "mini.qmf"));
  const struct {
    uint32_t field;
    uint16_t value;
    bool loads;
    std::vector<int> messages;
    const char* named;  // in the message
  } cases[] = {
      {CFH_VERSION, 400, true, {}, ""},
      {CFH_VERSION, 500, false, {1692}, "patched.qmf has the format version 500"},
      {CFH_FORMAT, 77, false, {1693}, ""},
  };
  // Each case patches one 16-bit field in a fresh copy of the good bytes, so no case sees the
  // damage of another. Version 400 loads here in native byte order, though the conversion of
  // foreign files takes only 300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    clear_shown_messages();
    std::string path = dir.file("patched.qmf");
    std::string bytes = good;
    delvo_test::put_bytes_u16(bytes, c.field, c.value);
    delvo_test::write_file_bytes(path, bytes);
    note_free_handles();
    model_db loaded = load(path, LOAD_WHOLE);
    EXPECT_EQ(loaded != 0, c.loads);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), c.messages);
    // Cases with an empty text expect nothing particular in the message, so the second half lets
    // them pass.
    EXPECT_TRUE(shown_text(LEVEL_ERROR, c.named) || !*c.named);
    // Released before the check, or the loaded model itself would count as something left behind.
    if (loaded) release(loaded);
    expect_nothing_left();
  }
}

TEST_F(ModelFileTest, CommentBeyondTheCommentStoreIsDropped) {
  make_mini();
  std::string path = write_whole(mini.model, "mini.qmf");
  auto sections = delvo_test::map_model_file(read_file_bytes(path));
  uint64_t database = delvo_test::find_section(sections, "database").offset;
  // A variable's index is the word where its record starts in the database, so its comment field
  // lies at four times the sum of index and field. The value is far past the end of the comment
  // store: such an index costs only the comment, while one inside the store that meets no text
  // makes the load fail with 1700.
  delvo_test::patch_file_u32(path, database + 4ull * (mini.births + VR_COMMENT), 0x00100000u);
  model_db loaded = load(path, LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  EXPECT_EQ(var_record(loaded, mini.births)[VR_COMMENT], 0u);
  EXPECT_NE(var_record(loaded, mini.population)[VR_COMMENT], 0u);
}

// A file may hold a name and its quoted form as two records (insertion took
// them apart when their hashes fell into different buckets): after the load
// every name still finds its own record.
TEST_F(ModelFileTest, EveryNameFindsItsRecordAfterTheLoad) {
  make_mini();
  // Inserting the quoted name directly could return the record of population itself, so a record
  // is made under another name and its name index is then replaced.
  int32_t quoted = symtab_insert(mini.model, "placeholder");
  var_record(mini.model, quoted)[VR_NAME] =
      cblock_add_string(model_word_of(mini.model, MDB_NAMES), "\"population\"", 0);
  model_db loaded = load(write_whole(mini.model, "names.qmf"), LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  int named = 0;
  for_each_record_slot(loaded, [&](int32_t index) {
    const char* name = var_name(loaded, index);
    if (!*name) return;
    ++named;
    EXPECT_EQ(symtab_lookup(loaded, name), index) << name;
  });
  // Keeps the loop from passing because it met no names at all.
  EXPECT_GT(named, 5);
  EXPECT_EQ(symtab_lookup(loaded, "\"population\""), quoted);
  EXPECT_EQ(symtab_insert(loaded, "\"population\""), quoted) << "the same name comes first";
  EXPECT_EQ(symtab_insert(loaded, "Population"), mini.population);
}

TEST_F(ModelFileTest, WrongOrCancelledPasswordStopsTheLoadWithoutAMessage) {
  make_mini();
  handle_block secret = model_word_of(mini.model, MDB_PROTECTED);
  reinterpret_cast<uint8_t*>(hblock_words(secret))[20] = 1;  // password protected
  // The block holds a check word made from the password, against which the answer given at load
  // time is tested.
  hblock_words(secret)[1] = protected_check_word(secret, "open sesame");
  std::string path = write_whole(mini.model, "locked.qmf");
  const char* answer = nullptr;
  // The responder refers to the local variable, so each new value of answer changes the reply
  // without installing another responder.
  text_responder = [&](const char*, const char*) { return answer; };
  // The null pointer stands for a cancelled question, and "open Sesame" differs from the password
  // only in the case of one letter. The cast gives both list entries the same type, which the loop
  // needs.
  for (const char* given : {static_cast<const char*>(nullptr), "open Sesame"}) {
    answer = given;
    clear_shown_messages();
    note_free_handles();
    EXPECT_EQ(load(path, LOAD_WHOLE), 0u);
    EXPECT_TRUE(shown_numbers(LEVEL_ERROR).empty());
    expect_nothing_left();
  }
  // The same file loads with the right password, which shows that the refusals above were due to
  // the answers alone.
  answer = "open sesame";
  EXPECT_NE(load(path, LOAD_WHOLE), 0u);
}

TEST_F(ModelFileTest, ModelWithoutSections) {
  // A bare model: no sketch views, no word 29 record, no protected block.
  model_db bare = model_create("bare", 0);
  std::string path = write_whole(bare, "bare.qmf");
  model_db loaded = load(path, LOAD_WHOLE_3);
  ASSERT_NE(loaded, 0u);
  expect_same_model(bare, loaded, LOAD_WHOLE_3);
  EXPECT_EQ(model_word_of(loaded, MDB_PROTECTED), 0u);
  EXPECT_TRUE(model_parts_of(loaded)->sketch_views.empty());
  // This model was created here and is not the fixture's mini model, so the test frees it itself.
  model_free(bare);
}

}  // namespace
