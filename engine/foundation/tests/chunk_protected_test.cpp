// The protected block: its checksum covers all of up to 8000 data words and
// the first 7994 of more; a password-protected block asks for the password
// (message 1698) and refuses a wrong or cancelled one without a message.
#include "engine/foundation/tests/chunk_test_support.h"

namespace {

using ChunkProtectedTest = ChunkTest;

// A protected block of `data_words` words; the first data byte is 0 unless a
// password is given. Written to `path` with its check word.
void write_protected(const std::string& path, uint32_t data_words, const char* password) {
  handle_block block = hblock_create(0, 0, false);
  uint32_t at = hblock_alloc(block, data_words * 4, false);
  uint32_t* w = hblock_words(block);
  for (uint32_t i = 0; i < data_words; ++i) w[at + i] = (i + 1) << 8;
  if (password) w[at] = 1;
  w[1] = protected_check_word(block, password);
  int slot = vfile_create(path.c_str(), 0);
  EXPECT_EQ(write_protected_block(block, slot), 1);
  vfile_close(slot);
  hblock_destroy(block);
}

handle_block read_protected(const std::string& path) {
  int slot = vfile_open(path.c_str(), VF_RDONLY);
  handle_block block = read_protected_block(slot, 0);
  vfile_close(slot);
  return block;
}

TEST_F(ChunkProtectedTest, ChecksumCoversUpTo8000WordsWholeAndOnly7994OfMore) {
  const struct {
    uint32_t data_words;
    uint32_t changed_word;  // a data word changed after the check word was made
    bool accepted;
  } cases[] = {
      {8000, 7999, false},
      {9000, 7993, false},
      {9000, 7994, true},
      {9000, 8999, true},
      {12, 11, false},
  };
  std::string path = dir.file("protected.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data_words << " words, word " << c.changed_word << " changed");
    write_protected(path, c.data_words, nullptr);
    handle_block intact = read_protected(path);
    ASSERT_NE(intact, 0u);
    EXPECT_NE(hblock_words(intact)[1], HBLOCK_CHECK) << "the check word is kept";
    hblock_destroy(intact);

    delvo_test::patch_file_u32(path, CHUNK_HEAD_BYTES + 4ull * c.changed_word, 0xFFFFFFFFu);
    note_free_handles();
    handle_block changed = read_protected(path);
    EXPECT_EQ(changed != 0, c.accepted);
    hblock_destroy(changed);
    EXPECT_TRUE(no_block_left());
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(ChunkProtectedTest, PasswordIsAskedForAndChecked) {
  std::string path = dir.file("password.bin");
  write_protected(path, 20, "secret");
  std::string prompt;
  const char* answer = nullptr;
  text_responder = [&](const char* asked, const char*) {
    prompt = asked;
    return answer;
  };
  const struct {
    const char* answer;
    bool accepted;
  } cases[] = {{"secret", true}, {"Secret", false}, {"", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "(cancelled)");
    answer = c.answer;
    prompt.clear();
    handle_block block = read_protected(path);
    EXPECT_EQ(block != 0, c.accepted);
    EXPECT_EQ(prompt, message_text(1698));
    hblock_destroy(block);
  }
  EXPECT_TRUE(shown_numbers(LEVEL_ERROR).empty());
}

}  // namespace
