// Text files in every encoding, read and written byte for byte; growable
// buffers and the thread's error text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_text.h"
#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"

namespace {

using lines = std::vector<std::u16string>;

// Checks TextFile against exact bytes, so that an error made alike in reading and writing cannot
// hide. The fixture's helpers cover the two directions: one stores raw bytes and returns the lines
// decoded from them, the other writes text and returns the bytes on disk. The table tests feed
// rows through these helpers or through a TextFile of their own. Further tests cover marks when
// appending, the error text after failed opens, and the growable buffers that also carry the lines
// read.
struct TextFiles : ::testing::Test {
  delvo_test::temp_dir dir;
  std::u16string path(const std::string& name) { return plat_utf8_to_utf16(dir.file(name)); }

  lines read_all(const std::string& bytes, DWORD flags, int* encoding = nullptr, int buffer = 0) {
    dir.write("in.txt", bytes);
    TextFile f;
    EXPECT_EQ(f.Open(path("in.txt").c_str(), TEXTFILE_READ, flags, buffer), 0);
    // Open has already settled the encoding from the mark, so it can be asked for before a line is
    // read.
    if (encoding) *encoding = f.GetEncoding();
    lines out;
    // Starts as null; ReadLine provides the buffer and reuses it for later lines, so each line is
    // copied into the result before the next call.
    char16_t* line = nullptr;
    // A value that ReadLine must overwrite: the check for 0 after the loop would fail if the call
    // at the end of the file left it alone.
    int used = 7;
    while (f.ReadLine(&used, &line) == 0) out.push_back(line);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(f.ReadLine(&used, &line), -1);  // the end stays the end
    // The line buffer belongs to the caller and outlives the reader's calls, so it is freed here.
    FreeGrowBuffer(line);
    return out;
  }

  std::string write_all(int kind, DWORD extra, const std::u16string& text, int* used = nullptr, int buffer = 0) {
    TextFile f;
    EXPECT_EQ(f.Open(path("out.txt").c_str(), TEXTFILE_CREATE, DWORD(kind) | extra, buffer), 0);
    EXPECT_EQ(f.WriteText(used, text.c_str()), 0);
    // Closing flushes what is still buffered; reading the file back earlier could miss bytes.
    EXPECT_EQ(f.Close(), 0);
    return dir.read("out.txt");
  }
};

TEST_F(TextFiles, ReadingByMarkAndByGivenEncoding) {
  // Byte strings containing zeros are given with a length, since a plain literal would end at the
  // first zero. Literals are split after a hex escape where the next letter, such as "a", would
  // otherwise be taken as another hex digit.
  struct row {
    const char* what;
    std::string bytes;
    DWORD flags;
    lines expected;
    // What GetEncoding must report after opening. An empty file opened with TEXTFILE_AUTO has no
    // byte to decide by and stays TEXTFILE_AUTO.
    int encoding;
  } rows[] = {
      {"UTF-8 mark recognised", "\xEF\xBB\xBF" "a\r\nb", TEXTFILE_AUTO, {u"a", u"b"}, TEXTFILE_UTF8},
      {"UTF-8 given, mark skipped", "\xEF\xBB\xBF" "a\r\nb", TEXTFILE_UTF8, {u"a", u"b"}, TEXTFILE_UTF8},
      {"UTF-8 given, mark kept", "\xEF\xBB\xBF" "a\r\nb", TEXTFILE_UTF8 | TEXTFILE_KEEP_MARK, {u"\uFEFFa", u"b"},
       TEXTFILE_UTF8},
      {"UTF-16LE mark", std::string("\xFF\xFE" "a\0\n\0", 6), TEXTFILE_AUTO, {u"a"}, TEXTFILE_UTF16LE},
      {"UTF-16BE mark, CR LF", std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), TEXTFILE_AUTO, {u"a", u"b"},
       TEXTFILE_UTF16BE},
      {"UTF-16LE given without a mark", std::string("h\0i\0", 4), TEXTFILE_UTF16LE, {u"hi"}, TEXTFILE_UTF16LE},
      {"a partial mark is ANSI", "\xFF" "A", TEXTFILE_AUTO, {u"\u00FFA"}, TEXTFILE_ANSI},
      {"ANSI is code page 1252", "\x80 caf\xE9\n", TEXTFILE_AUTO, {u"\u20AC caf\u00E9"}, TEXTFILE_ANSI},
      {"empty file", "", TEXTFILE_AUTO, {}, TEXTFILE_AUTO},
      {"only the CR before LF goes", "a\r\rb\r\n", TEXTFILE_ANSI, {u"a\r\rb"}, TEXTFILE_ANSI},
      {"last line without an end", "one\nlast", TEXTFILE_ANSI, {u"one", u"last"}, TEXTFILE_ANSI},
      {"a CR ending the file goes", "x\r", TEXTFILE_ANSI, {u"x"}, TEXTFILE_ANSI},
      {"UTF-8 cut short at the line end", "x\xE2\ny", TEXTFILE_UTF8, {u"x\uFFFD", u"y"}, TEXTFILE_UTF8},
      {"UTF-8 bytes F8-FF", "\xF8\xFF", TEXTFILE_UTF8, {u"\uFFFD\uFFFD"}, TEXTFILE_UTF8},
      {"UTF-8 four bytes as a pair", "\xF0\x90\x80\x80", TEXTFILE_UTF8, {u"\U00010000"}, TEXTFILE_UTF8},
      {"UTF-8 beyond U+10FFFF clamps", "\xF7\xBF\xBF\xBF", TEXTFILE_UTF8, {u"\U0010FFFF"}, TEXTFILE_UTF8},
      {"UTF-16 with an odd last byte", std::string("\xFF\xFE" "a\0\n\0b\0X", 9), TEXTFILE_AUTO, {u"a", u"b"},
       TEXTFILE_UTF16LE},
      {"UTF-16 with only an odd byte", std::string("\xFF\xFE" "X", 3), TEXTFILE_AUTO, {}, TEXTFILE_UTF16LE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Set to a value no row expects, so a helper that failed to fill it would be noticed.
    int encoding = -1;
    EXPECT_EQ(read_all(r.bytes, r.flags, &encoding), r.expected);
    EXPECT_EQ(encoding, r.encoding);
  }
  // A line far longer than the reader's buffer comes whole.
  std::string longer(5000, 'z');
  // The second copy has no line feed, so the end of the file must also deliver a line gathered
  // over many refills.
  EXPECT_EQ(read_all(longer + "\n" + longer, TEXTFILE_ANSI, nullptr, 16),
            (lines{std::u16string(5000, u'z'), std::u16string(5000, u'z')}));
}

// Unlike ReadLine, which removes a CR only before a line feed or at the end of the file, ReadChar
// drops them wherever they stand.
TEST_F(TextFiles, ReadCharSkipsEveryCarriageReturn) {
  struct row {
    std::string bytes;
    DWORD flags;
    // One entry for each call, ending with -1 for the end of the file. A character beyond U+FFFF
    // arrives as one code, 0x10000, not as a pair, and a UTF-8 sequence cut off by the end of the
    // file gives -1 instead of a replacement character.
    std::vector<int> codes;
  } rows[] = {
      {"a\r\rb\r\n", TEXTFILE_ANSI, {'a', 'b', '\n', -1}},
      {"\xE9", TEXTFILE_ANSI, {0xE9, -1}},  // no code page conversion
      {"\xF0\x90\x80\x80" "\xE2\x82", TEXTFILE_UTF8, {0x10000, -1}},
      {std::string("\xFE\xFF\0\r\x20\xAC", 6), TEXTFILE_AUTO, {0x20AC, -1}},
  };
  for (const row& r : rows) {
    dir.write("c.txt", r.bytes);
    TextFile f;
    ASSERT_EQ(f.Open(path("c.txt").c_str(), TEXTFILE_READ, r.flags), 0);
    std::vector<int> got;
    for (size_t i = 0; i < r.codes.size(); ++i) got.push_back(f.ReadChar());
    EXPECT_EQ(got, r.codes);
  }
}

TEST_F(TextFiles, WritingEachEncodingByteForByte) {
  struct row {
    const char* what;
    // The encoding and the option bits are kept apart here and joined by write_all into the flags
    // for Open.
    int kind;
    DWORD extra;
    std::u16string text;
    std::string bytes;
  } rows[] = {
      {"UTF-8, LF as CR LF", TEXTFILE_UTF8, 0, u"x\ny", "\xEF\xBB\xBF" "x\r\ny"},
      {"UTF-8, LF as it stands", TEXTFILE_UTF8, TEXTFILE_RAW_LINE_FEEDS, u"x\ny", "\xEF\xBB\xBF" "x\ny"},
      {"a CR in the text stays", TEXTFILE_UTF8, 0, u"a\r\n", "\xEF\xBB\xBF" "a\r\r\n"},
      {"UTF-8 U+FFFF", TEXTFILE_UTF8, 0, u"\uFFFF", "\xEF\xBB\xBF\xEF\xBF\xBF"},
      {"UTF-8 a pair", TEXTFILE_UTF8, 0, u"\U00010000", "\xEF\xBB\xBF\xF0\x90\x80\x80"},
      {"UTF-8 a lone high surrogate at the end", TEXTFILE_UTF8, 0, u"a\xD800", "\xEF\xBB\xBF" "a\xEF\xBF\xBD"},
      {"UTF-8 a lone high surrogate keeps what follows", TEXTFILE_UTF8, 0, u"\xD800z", "\xEF\xBB\xBF\xEF\xBF\xBDz"},
      {"UTF-16LE", TEXTFILE_UTF16LE, 0, u"a\n", std::string("\xFF\xFE" "a\0\r\0\n\0", 8)},
      {"UTF-16BE", TEXTFILE_UTF16BE, 0, u"a\u20AC", std::string("\xFE\xFF\0a\x20\xAC", 6)},
      {"ANSI, no mark", TEXTFILE_ANSI, 0, u"\u20AC\u00E9\n", "\x80\xE9\r\n"},
      {"kind 0 writes ANSI", TEXTFILE_AUTO, 0, u"ok", "ok"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(write_all(r.kind, r.extra, r.text), r.bytes);
    // The bytes must not depend on where the buffer happens to fill up, even inside a character or
    // a line end.
    EXPECT_EQ(write_all(r.kind, r.extra, r.text, nullptr, 3), r.bytes);  // through a tiny buffer
  }
  int used = 0;
  // The snowman is not in the ANSI code page, so "?" takes its place and the flag reports it.
  EXPECT_EQ(write_all(TEXTFILE_ANSI, 0, u"\u2603", &used), "?");
  EXPECT_EQ(used, 1);
  // The flag still holds 1 from the call before; UTF-8 needs no replacement, so WriteText must set
  // it back to 0.
  EXPECT_EQ(write_all(TEXTFILE_UTF8, 0, u"\u2603", &used), "\xEF\xBB\xBF\xE2\x98\x83");
  EXPECT_EQ(used, 0);
}

TEST_F(TextFiles, MarksOnlyBeforeTheFirstText) {
  // One object serves all three openings, which works because Close returns it to the unopened
  // state.
  TextFile f;
  ASSERT_EQ(f.Open(path("n.txt").c_str(), TEXTFILE_CREATE, TEXTFILE_UTF8), 0);
  f.Close();
  EXPECT_EQ(dir.read("n.txt"), "");  // created and closed: no mark

  // The file exists but is empty, so the mark is still due and goes in front of "one".
  ASSERT_EQ(f.Open(path("n.txt").c_str(), TEXTFILE_APPEND, TEXTFILE_UTF8), 0);
  f.WriteText(nullptr, u"one\n");
  f.Close();
  // The name in other letter case must reach the same file. It now has contents, so no second mark
  // may appear in the middle.
  ASSERT_EQ(f.Open(path("N.TXT").c_str(), TEXTFILE_APPEND, TEXTFILE_UTF8), 0);
  f.WriteChar(nullptr, 't');
  // A single line feed becomes CR LF just as it does within a text.
  f.WriteChar(nullptr, '\n');
  f.Printf(nullptr, u"%d-%s", 2, u"x");
  f.Printf(nullptr, MSG_TEXTFILE_READ, 5, u"p", u"t");
  f.Close();
  EXPECT_EQ(dir.read("n.txt"), "\xEF\xBB\xBF" "one\r\nt\r\n2-xError 5 reading \"p\": t");
}

TEST_F(TextFiles, EveryEncodingRoundTrips) {
  // Holds characters of two, three and four UTF-8 bytes, an empty line and a last line without an
  // end. ANSI is left out of the loop because it has no code for U+1F600.
  std::u16string text = u"first \u00E9\u20AC\nsecond \U0001F600\n\nlast";
  for (int kind : {TEXTFILE_UTF8, TEXTFILE_UTF16LE, TEXTFILE_UTF16BE}) {
    std::string bytes = write_all(kind, 0, text);
    int encoding = 0;
    EXPECT_EQ(read_all(bytes, TEXTFILE_AUTO, &encoding), (lines{u"first \u00E9\u20AC", u"second \U0001F600", u"", u"last"}));
    EXPECT_EQ(encoding, kind);
  }
}

TEST_F(TextFiles, FailuresLeaveTheThreadsErrorText) {
  TextFile f;
  std::u16string missing = path("missing.txt");
  EXPECT_EQ(f.Open(missing.c_str(), TEXTFILE_READ, TEXTFILE_AUTO), -2);
  // The failed open leaves the object closed, so the same object can be tried again below.
  EXPECT_FALSE(f.IsOpen());
  ASSERT_NE(GetLastErrorText(), nullptr);
  EXPECT_EQ(std::u16string(GetLastErrorText()),
            u"Cannot open \"" + missing + u"\" for reading (error 2): The system cannot find the file specified.");
  // The directory is missing, not just the file, which gives error 3 and the wording for writing.
  std::u16string nowhere = path("none/out.txt");
  EXPECT_EQ(f.Open(nowhere.c_str(), TEXTFILE_CREATE, TEXTFILE_UTF8), -2);
  EXPECT_EQ(std::u16string(GetLastErrorText()),
            u"Cannot open \"" + nowhere + u"\" for writing (error 3): The system cannot find the path specified.");
  EXPECT_EQ(f.Open(path("x.txt").c_str(), TEXTFILE_CREATE, 9), -2);  // no such encoding
  // With nothing open, reading and writing both return -2, which keeps misuse apart from the end
  // of the file, -1.
  EXPECT_EQ(f.ReadChar(), -2);
  EXPECT_EQ(f.WriteText(nullptr, u"x"), -2);
}

TEST(GrowBuffers, GrowInStepsOf1024AndKeepTheirContents) {
  char* b = static_cast<char*>(GrowBuffer(nullptr, 1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GrowBufferCapacity(b), 1024u);
  b[0] = 'k';
  // The request just fits the first step, so the pointer stays the same and only the recorded
  // length changes.
  EXPECT_EQ(GrowBuffer(b, 1024), b);
  EXPECT_EQ(GrowBufferLength(b), 1024u);
  // One byte more moves to the next step, 2048. The block may move, so the returned pointer must
  // replace the old one.
  b = static_cast<char*>(GrowBuffer(b, 1025));
  EXPECT_EQ(GrowBufferCapacity(b), 2048u);
  EXPECT_EQ(b[0], 'k');
  EXPECT_EQ(GrowBuffer(b, 10), b);  // never shrinks
  EXPECT_EQ(GrowBufferCapacity(b), 2048u);
  // A request that cannot be met returns null and leaves the old buffer with the caller, who still
  // frees it below. Assigning the result to b here would lose it.
  EXPECT_EQ(GrowBuffer(b, 0x7FFFFFFF), nullptr);
  FreeGrowBuffer(b);
  FreeGrowBuffer(nullptr);
  // Null is copied as an empty string. This copy is released with free, not with FreeGrowBuffer.
  char16_t* w = DupWideString(nullptr);
  EXPECT_EQ(std::u16string(w), u"");
  free(w);
}

}  // namespace
