// The input source stack: nesting, line ends, cut and continued lines, code
// pages and the refusal of binary files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/container_format.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/windows/ui_services.h"
#include "platform/text/codepage.h"
#include "tests/support/temp_dir.h"

namespace {

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    input_position.state = 0;
  }
  void TearDown() override {
    input_close_all();
    codepage_responder = nullptr;
    lang_file_load(1, nullptr);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    return dir.file(name);
  }

  // Every line of the current source through input_file_read_line.
  static std::vector<std::string> read_all(int continuation = 0) {
    std::vector<std::string> lines;
    while (input_file_read_line(continuation) != 0) lines.emplace_back(input_line());
    return lines;
  }

  // Every whole line through input_next_line.
  static std::vector<std::string> next_all(int skip_blank, int continuation_char) {
    std::vector<std::string> lines;
    while (input_next_line(skip_blank, continuation_char) != 0) lines.emplace_back(input_line());
    return lines;
  }

  // The message shown for a report of message `number` at `level`.
  static bool shown(int level, const std::string& text) {
    for (const auto& m : shown_messages())
      if (m.level == level && m.text.rfind(text, 0) == 0) return true;
    return false;
  }

  static int index_of_codepage(uint32_t codepage) {
    for (int i = 1; i < 20; ++i)
      if (codepage_of_choice(i) == codepage) return i;
    return -1;
  }

  static bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
      if (n == 0 || i + n > s.size()) return false;
      for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      i += n;
    }
    return true;
  }

  delvo_test::temp_dir dir;
  delvo_test::temp_dir log_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
};

TEST_F(TextInputTest, SixthNestedFileIsRefusedAndTheFiveStayIntact) {
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    std::string n = std::to_string(i);
    paths.push_back(write("f" + n + ".txt", "f" + n + " one\nf" + n + " two\n"));
  }
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(input_file_push(paths[i].c_str(), 0, -1), 1);
    ASSERT_EQ(input_file_read_line(0), 1);
  }
  EXPECT_EQ(input_file_push(paths[5].c_str(), 0, -1), 0);
  EXPECT_TRUE(shown(LEVEL_ERROR, message_text(1921)));
  EXPECT_EQ(input_depth(), 5);
  EXPECT_EQ(input_push_lines(nullptr, 0, 0), 0);

  for (int i = 4; i >= 0; --i) {
    std::string n = std::to_string(i);
    EXPECT_STREQ(input_position.file_name, paths[i].c_str());
    EXPECT_EQ(input_position.line_number, 1);
    ASSERT_EQ(input_file_read_line(0), 1);
    EXPECT_EQ(std::string(input_line()), "f" + n + " two\n");
    EXPECT_EQ(input_file_pop(), i > 0 ? 1 : 0);
  }
  EXPECT_EQ(input_depth(), 0);
  EXPECT_EQ(input_position.file_name, nullptr);
}

TEST_F(TextInputTest, ByteOrderMarkIsSkippedOnlyAtTheStartOfTheFile) {
  struct bom_case {
    const char* what;
    std::string bytes;
    int64_t offset;
    std::string first_line;
  } cases[] = {
      {"mark at offset 0", "\xEF\xBB\xBF" "abc\n", 0, "abc\n"},
      {"no mark", "abc\n", 0, "abc\n"},
      {"mark after the offset", "xx\xEF\xBB\xBF" "ab\n", 2, "\xEF\xBB\xBF" "ab\n"},
  };
  for (const auto& c : cases) {
    std::string path = write("bom.txt", c.bytes);
    ASSERT_EQ(input_file_push(path.c_str(), c.offset, 0), 1) << c.what;
    ASSERT_EQ(input_file_read_line(0), 1) << c.what;
    EXPECT_EQ(std::string(input_line()), c.first_line) << c.what;
    input_file_pop();
  }
}

TEST_F(TextInputTest, ByteOrderMarkMeansUtf8AndRewindStartsAfterIt) {
  codepage_responder = [](const char*) -> int {
    ADD_FAILURE() << "a file marked as UTF-8 needs no question";
    return -1;
  };
  std::string path = write("bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\nx\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, 0), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"caf\xC3\xA9\n", "x\n"}));
  EXPECT_EQ(input_file_rewind(), 1);
  EXPECT_EQ(input_line_number(), 0);
  ASSERT_EQ(input_file_read_line(0), 1);
  EXPECT_EQ(std::string(input_line()), "caf\xC3\xA9\n");
  EXPECT_EQ(input_line_number(), 1);
}

TEST_F(TextInputTest, LineEndsAndDroppedBytes) {
  struct ends_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"LF CR", "a\n\rb\n\r", {"a\n", "b\n"}},
      {"CR alone", "a\rb\r", {"a\n", "b\n"}},
      {"mixed with empty lines", "a\r\n\r\nb\n\nc", {"a\n", "\n", "b\n", "\n", "c\n"}},
      {"two CRs are two line ends", "a\r\rb", {"a\n", "\n", "b\n"}},
      {"NUL and Ctrl-Z dropped", std::string("a\0b\x1A\n\x1A", 6), {"ab\n"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    std::string path = write("ends.txt", c.bytes);
    ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1) << c.what;
    EXPECT_EQ(read_all(), c.lines) << c.what;
    EXPECT_STREQ(input_line(), "\x01") << c.what;
    input_file_pop();
  }
}

TEST_F(TextInputTest, NoSourceGivesTheEndMarker) {
  EXPECT_EQ(input_file_read_line(0), 0);
  EXPECT_STREQ(input_line(), "\x01");
  EXPECT_EQ(input_file_rewind(), -1);
  EXPECT_EQ(input_file_pop(), 0);
}

TEST_F(TextInputTest, LongLinesAreCutAt509BytesAndJoinedAgain) {
  struct cut_case {
    size_t length;
    std::vector<int> results;
    std::vector<size_t> pieces;  // content bytes of each piece
  } cases[] = {
      {509, {1}, {509}},
      {510, {-1, 1}, {509, 1}},
      {600, {-1, 1}, {509, 91}},
      {1100, {-1, -1, 1}, {509, 509, 82}},
  };
  for (const auto& c : cases) {
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    std::string path = write("long.txt", text + "\nnext\n");
    ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1);
    size_t at = 0;
    for (size_t k = 0; k < c.results.size(); ++k) {
      ASSERT_EQ(input_file_read_line(0), c.results[k]) << c.length << " piece " << k;
      EXPECT_EQ(std::string(input_line()), text.substr(at, c.pieces[k]) + "\n") << c.length << " piece " << k;
      at += c.pieces[k];
      EXPECT_EQ(input_line_number(), 1) << "the rest of a cut line is no new line";
    }
    ASSERT_EQ(input_file_read_line(0), 1);
    EXPECT_STREQ(input_line(), "next\n");
    EXPECT_EQ(input_line_number(), 2);

    ASSERT_EQ(input_file_rewind(), 1);
    EXPECT_EQ(next_all(0, 0), (std::vector<std::string>{text, "next"})) << c.length;
    input_file_pop();
  }
}

TEST_F(TextInputTest, ContinuationModeJoinsBackslashLines) {
  struct continuation_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"backslash joins and one tab goes", "abc\\\n\t\tdef\n", {"abc\tdef\n"}},
      {"three backslashes stay", "abc\\\\\\\ndef\n", {"abc\\\\\\\n", "def\n"}},
      {"two backslashes join", "abc\\\\\ndef\n", {"abc\\def\n"}},
      {"CR LF continued", "a\\\r\nb\r\n", {"ab\n"}},
      {"backslash inside stays", "a\\b\n", {"a\\b\n"}},
  };
  for (const auto& c : cases) {
    std::string path = write("cont.txt", c.bytes);
    ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1) << c.what;
    EXPECT_EQ(read_all(1), c.lines) << c.what;
    input_file_pop();
  }
}

TEST_F(TextInputTest, ContinuationModeCutsWithoutLineBreak) {
  std::string text(600, 'q');
  std::string path = write("cont.txt", text + "\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1);
  ASSERT_EQ(input_file_read_line(1), -1);
  EXPECT_EQ(std::string(input_line()), std::string(509, 'q'));
  ASSERT_EQ(input_file_read_line(1), 1);
  EXPECT_EQ(std::string(input_line()), std::string(91, 'q') + "\n");
}

TEST_F(TextInputTest, NextLineJoinsContinuedLinesAndSkipsBlankLines) {
  struct next_case {
    const char* what;
    std::string bytes;
    int skip_blank;
    int continuation;
    std::vector<std::string> lines;
  } cases[] = {
      {"blank before the backslash is kept", "first part \\\nsecond\nthird\n", 1, '\\',
       {"first part second", "third"}},
      {"several continued lines", "a\\\nb\\\nc\n", 0, '\\', {"abc"}},
      {"continuation at the end of the file", "a\\\n", 0, '\\', {"a"}},
      {"no continuation character", "a\\\nb\n", 0, 0, {"a\\", "b"}},
      {"blank lines skipped, trailing blanks gone", "\n  \t\nx  \t\n\ny\n", 1, 0, {"x", "y"}},
      {"blank lines kept", "\n  \nx  \n", 0, 0, {"", "  ", "x  "}},
  };
  for (const auto& c : cases) {
    std::string path = write("next.txt", c.bytes);
    ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1) << c.what;
    EXPECT_EQ(next_all(c.skip_blank, c.continuation), c.lines) << c.what;
    input_file_pop();
  }
}

TEST_F(TextInputTest, NextLineSetsTheTokenCursorAndTheEcho) {
  std::string long_line = std::string(197, 'a') + "\xC3\xA9" + std::string(100, 'b');
  std::string path = write("echo.txt", "short\n" + long_line + "\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1);
  ASSERT_EQ(input_next_line(1, 0), 1);
  EXPECT_EQ(input_position.token_cursor, input_line());
  EXPECT_EQ(input_position.line_start, input_line());
  EXPECT_STREQ(input_position.echo_line, "short");
  EXPECT_EQ(input_position.state, 1);
  ASSERT_EQ(input_next_line(1, 0), 1);
  // 198 bytes would split the two-byte character: the echo stops before it.
  EXPECT_EQ(std::string(input_position.echo_line), std::string(197, 'a'));
  EXPECT_EQ(input_position.line_number, 2);
  input_file_pop();
  EXPECT_EQ(input_position.state, 0);
}

TEST_F(TextInputTest, ArraysOfLines) {
  std::string long_line(600, 'z');
  const char* lines[] = {"one", "two\\", "three", long_line.c_str()};
  ASSERT_EQ(input_push_lines(lines, 4, 0), 1);
  EXPECT_EQ(input_file_rewind(), -1);
  ASSERT_EQ(input_file_read_line(0), 1);
  EXPECT_STREQ(input_line(), "one\n");
  EXPECT_EQ(input_next_line(0, '\\'), 1);
  EXPECT_STREQ(input_line(), "twothree");
  ASSERT_EQ(input_file_read_line(0), 1);
  EXPECT_EQ(input_line(), lines[3]) << "a line longer than the buffer is handed out in place";
  EXPECT_EQ(input_file_read_line(0), 0);
  input_file_pop();

  ASSERT_EQ(input_push_lines(lines, 3, 1), 1);
  ASSERT_EQ(input_file_read_line(0), 1);
  EXPECT_EQ(input_line(), lines[0]) << "verbatim lines are handed out as they are";
  EXPECT_EQ(next_all(1, 0), (std::vector<std::string>{"two\\", "three"}));
  EXPECT_STREQ(lines[1], "two\\");
}

TEST_F(TextInputTest, CodePageIsAskedAtTheFirstHighByte) {
  int index_1252 = index_of_codepage(1252);
  ASSERT_GT(index_1252, 1);
  struct answer_case {
    const char* what;
    int answer;
    std::vector<std::string> lines;
  } cases[] = {
      {"Windows-1252 chosen", index_1252, {"plain\n", "caf\xC3\xA9\n", "\xC3\xBC" "ber\n"}},
      {"cancelled", -1, {"plain\n", "caf\xE9\n", "\xFC" "ber\n"}},
      {"first entry", 0, {"plain\n", "caf\xE9\n", "\xFC" "ber\n"}},
      {"UTF-8 entry", 1, {"plain\n", "caf\xE9\n", "\xFC" "ber\n"}},
  };
  for (const auto& c : cases) {
    int asked = 0;
    std::string title;
    codepage_responder = [&](const char* t) {
      ++asked;
      title = t;
      return c.answer;
    };
    std::string path = write("cp.txt", "plain\ncaf\xE9\n\xFC" "ber\n");
    ASSERT_EQ(input_file_push(path.c_str(), 0, 0), 1) << c.what;
    EXPECT_EQ(read_all(), c.lines) << c.what;
    EXPECT_EQ(asked, 1) << c.what << ": the answer holds for the whole file";
    EXPECT_EQ(title, message_text(2554)) << c.what;
    input_file_pop();
  }
}

TEST_F(TextInputTest, KnownCodePageNeedsNoQuestionAndUtf8NoConversion) {
  codepage_responder = [](const char*) -> int {
    ADD_FAILURE() << "no question expected";
    return -1;
  };
  std::string path = write("cp.txt", "caf\xE9\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, 1252), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"caf\xC3\xA9\n"}));
  input_file_pop();
  ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"caf\xE9\n"}));
}

TEST_F(TextInputTest, UnknownCodePageReadsWithoutConversion) {
  ASSERT_FALSE(plat_codepage_known(12345));
  std::string path = write("cp.txt", "caf\xE9\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, 12345), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"caf\xE9\n"}));
}

// A text in Arabic, Central European and Korean (ISO) code pages, each
// read through the choice that names it.
TEST_F(TextInputTest, ChosenCodePagesReadTheirTexts) {
  const struct {
    int choice;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {3, "\xE3\xD1\xCD\xC8\xC7\n", {"\u0645\u0631\u062D\u0628\u0627\n"}},
      {5, "\xA3\xF3" "d\xBC\n", {"\u0141\u00F3d\u017A\n"}},
      {16, "\x1B$)C\x0EGQ19>n\x0F\nabc \x0EGQ\x0F\n", {"\uD55C\uAD6D\uC5B4\n", "abc \uD55C\n"}},
  };
  for (const auto& c : cases) {
    codepage_responder = [&](const char*) { return c.choice; };
    std::string path = write("cp.txt", c.bytes);
    // A seven-bit text (ISO Korean) passes for UTF-8 and asks nothing: its
    // code page is given.
    const bool seven_bit = c.bytes.find_first_of(std::string(1, '\x1B')) != std::string::npos;
    ASSERT_EQ(input_file_push(path.c_str(), 0, seven_bit ? int32_t(codepage_of_choice(c.choice)) : 0), 1) << c.choice;
    EXPECT_EQ(read_all(), c.lines) << "choice " << c.choice;
    input_file_pop();
  }
}

TEST_F(TextInputTest, EveryEntryOfTheCodePageListReadsHighBytes) {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  std::string path = write("high.txt", bytes + "\n" + bytes + bytes + bytes + "\nend\n");
  for (int choice = 2; choice < 20; ++choice) {
    codepage_responder = [choice](const char*) { return choice; };
    ASSERT_EQ(input_file_push(path.c_str(), 0, 0), 1);
    std::vector<std::string> lines = next_all(0, 0);
    ASSERT_EQ(lines.size(), 3u) << "entry " << choice;
    EXPECT_EQ(lines[2], "end") << "entry " << choice;
    if (plat_codepage_known(codepage_of_choice(choice))) {
      EXPECT_TRUE(valid_utf8(lines[0])) << "entry " << choice;
      EXPECT_TRUE(valid_utf8(lines[1])) << "entry " << choice;
    }
    input_file_pop();
  }
}

TEST_F(TextInputTest, ConvertedLinesLongerThanTheBufferContinueWithWholeCharacters) {
  // 400 bytes of 1252 text grow to 800 bytes of UTF-8.
  std::string latin(400, '\xE9');
  std::string utf8;
  for (int i = 0; i < 400; ++i) utf8 += "\xC3\xA9";
  std::string path = write("wide.txt", latin + "\r\n\r\nnext\r\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, 1252), 1);
  ASSERT_EQ(input_file_read_line(0), -1);
  std::string first = input_line();
  EXPECT_LE(first.size(), 510u);
  EXPECT_EQ(first.back(), '\n');
  EXPECT_TRUE(valid_utf8(first));
  ASSERT_EQ(input_file_rewind(), 1);
  EXPECT_EQ(next_all(0, 0), (std::vector<std::string>{utf8, "", "next"}));
}

TEST_F(TextInputTest, BinaryFilesAreRefused) {
  std::string container;
  for (int i = 0; i < 8; ++i) container += static_cast<char>(packaged_container_stored_signature(i));
  struct binary_case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"chunk file", std::string("\x7F\xF7\x17H and more", 13)},
      {"packaged container", container + "rest"},
  };
  for (const auto& c : cases) {
    clear_shown_messages();
    std::string path = write("model.bin", c.bytes);
    EXPECT_EQ(input_file_push(path.c_str(), 0, -1), 0) << c.what;
    EXPECT_EQ(input_depth(), 0) << c.what;
    EXPECT_TRUE(shown(LEVEL_ERROR, format_text(message_text(2309), path.c_str()))) << c.what;
  }
  std::string path = write("short.txt", "\x7F\xF7");
  EXPECT_EQ(input_file_push(path.c_str(), 0, -1), 1) << "two bytes are no chunk file";
}

TEST_F(TextInputTest, MissingFileLeavesTheStackAsItWas) {
  std::string path = write("a.txt", "a\n");
  ASSERT_EQ(input_file_push(path.c_str(), 0, -1), 1);
  EXPECT_EQ(input_file_push(dir.file("missing.txt").c_str(), 0, -1), 0);
  EXPECT_EQ(input_depth(), 1);
  EXPECT_STREQ(input_position.file_name, path.c_str());
  ASSERT_EQ(input_file_read_line(0), 1);
  EXPECT_STREQ(input_line(), "a\n");
}

TEST_F(TextInputTest, OffsetStartsReadingInsideTheFile) {
  std::string path = write("off.txt", "skip\nkeep\n");
  ASSERT_EQ(input_file_push(path.c_str(), 5, -1), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"keep\n"}));
  ASSERT_EQ(input_file_rewind(), 1);
  EXPECT_EQ(read_all(), (std::vector<std::string>{"keep\n"}));
}

}  // namespace
