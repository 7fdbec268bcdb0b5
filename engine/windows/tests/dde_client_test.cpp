// The DDE client: the parsers of spreadsheet answers (good and damaged
// blocks as tables of cases), and conversations with a test window posing as
// a server and with the engine's own server after a run.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dde_server.h"
#include "engine/windows/dialog_links.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"

namespace {

// ---- parsers ----

struct block_writer {
  std::vector<uint8_t> bytes;
  // Writes the low byte first whatever the host's byte order, so 0x0406 goes out as 06 04.
  void u16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  // Copies the eight bytes as the host holds them, so the blocks come out right only where doubles
  // are stored low byte first, as u16 writes its words.
  void f64(double d) {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    bytes.insert(bytes.end(), b, b + 8);
  }
  void text(const std::string& t) { bytes.insert(bytes.end(), t.begin(), t.end()); }
};

// An XlTable block of rows x columns followed by `records`.
std::vector<uint8_t> xltable(uint16_t rows, uint16_t columns, const std::vector<uint8_t>& records) {
  // The eight header bytes are the record type 16, its size 4 and the two dimensions. Nothing
  // compares the dimensions with the records that follow, which is what lets the damaged cases
  // claim more cells than they carry.
  block_writer w;
  w.u16(16);
  w.u16(4);
  w.u16(rows);
  w.u16(columns);
  w.bytes.insert(w.bytes.end(), records.begin(), records.end());
  return w.bytes;
}
std::vector<uint8_t> floats_record(std::vector<double> values) {
  block_writer w;
  w.u16(1);
  // The size counts bytes, eight for each value, and is cut to 16 bits. One record therefore holds
  // at most 8191 values (65528 bytes); 8192 would wrap to a size of 0.
  w.u16(uint16_t(8 * values.size()));
  for (double v : values) w.f64(v);
  return w.bytes;
}

class DdeParsers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(lang_file_load(0, nullptr), 1); }
  void TearDown() override {
    // This global is switched on in the middle of a test. Resetting it here keeps a failed
    // assertion there from changing how the next test's cells are read.
    cells_as_text = false;
    lang_file_load(1, nullptr);
  }
};

TEST_F(DdeParsers, XlTableCellsAndDamagedBlocks) {
  // 2 x 2: 1.5, then a blank of 3.
  std::vector<uint8_t> records = floats_record({1.5});
  // A blank record's payload is a count of cells and not one entry per cell. The count of 3, with
  // the single float before it, fills the four cells of the 2 x 2 block.
  block_writer blank;
  blank.u16(5);
  blank.u16(2);
  blank.u16(3);
  records.insert(records.end(), blank.bytes.begin(), blank.bytes.end());
  // Both temporary blocks live until the end of the full expression, so the pointer stays valid
  // during the call, and the size taken from the second equals that of the first.
  value_table* t = parse_xltable_block(xltable(2, 2, records).data(), xltable(2, 2, records).size(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->series_count, 2);
  EXPECT_FLOAT_EQ(value_table_cell(t, 0, 0, 0), 1.5f);
  EXPECT_TRUE(is_na(value_table_cell(t, 0, 1, 1)));
  // Cells run along a row first: 1.5 takes row 0, column 0, and the blanks start at row 0, column
  // 1. That first blank is the marked cell, although two more follow it in row 1.
  EXPECT_EQ(t->bad_column, 1);
  EXPECT_EQ(t->bad_row, 0);

  // Strings: numbers by the whole-number rule, others leave NA and mark.
  block_writer strings;
  strings.u16(2);
  // The size of 6 covers two strings, each a length byte and two characters.
  strings.u16(6);
  strings.bytes.push_back(2);
  strings.text("42");
  strings.bytes.push_back(2);
  strings.text("ab");
  std::vector<uint8_t> b = xltable(1, 2, strings.bytes);
  t = parse_xltable_block(b.data(), b.size(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(value_table_cell(t, 0, 0, 0), 42.0f);
  EXPECT_EQ(t->bad_column, 1);

  // The record is well formed in itself, with a size that matches its payload; only its type makes
  // the parser refuse the whole block.
  block_writer type7;
  type7.u16(7);
  type7.u16(2);
  type7.u16(0);
  block_writer lying;  // says 16 bytes, holds 8
  lying.u16(1);
  lying.u16(16);
  lying.f64(1);
  block_writer short_value;  // a float record of 4 bytes
  short_value.u16(1);
  short_value.u16(4);
  short_value.u16(0);
  short_value.u16(0);
  block_writer long_string;  // the length byte claims more than the record
  long_string.u16(2);
  long_string.u16(3);
  long_string.bytes.push_back(200);
  long_string.text("ab");
  // Type 1 stands where type 16 is needed. The size and the payload would pass for a 1 x 1 header,
  // so only the type can give the block away.
  block_writer not_table;
  not_table.u16(1);
  not_table.u16(4);
  not_table.u16(1);
  not_table.u16(1);
  struct bad_case {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"a type-7 record", xltable(2, 2, type7.bytes)},
      {"a lying record size", xltable(2, 2, lying.bytes)},
      {"a short float", xltable(2, 2, short_value.bytes)},
      {"a string past its record", xltable(2, 2, long_string.bytes)},
      {"no table record first", not_table.bytes},
      {"no rows", xltable(0, 2, {})},
      {"a cut header", std::vector<uint8_t>{16, 0, 4}},
      {"too many cells", xltable(65535, 65535, {})},
  };
  // One bad record refuses the whole block: the answer is null and not a partly filled table. For
  // the largest shape, 65535 x 65535 is 4294836225 cells, which still fits an unsigned 32-bit
  // count, but their size in bytes does not.
  for (const auto& c : cases) EXPECT_EQ(parse_xltable_block(c.block.data(), c.block.size(), 0), nullptr) << c.what;
}

TEST_F(DdeParsers, Wk1CellsBoundedByTheirRecords) {
  // Frames the cells between an opening record (type 0, two bytes of version) and a closing one
  // (type 1, no payload). The version therefore always sits at bytes 4 and 5, which the
  // wrong-version case below relies on.
  auto wk1 = [](const std::vector<std::vector<uint8_t>>& cells) {
    block_writer w;
    w.u16(0);
    w.u16(2);
    w.u16(0x0406);
    for (const auto& c : cells) w.bytes.insert(w.bytes.end(), c.begin(), c.end());
    w.u16(1);
    w.u16(0);
    return w.bytes;
  };
  auto number = [](uint16_t column, uint16_t row, double v) {
    block_writer w;
    w.u16(14);
    // Thirteen bytes of payload: one leading byte, two each for column and row, and eight for the
    // double.
    w.u16(13);
    w.bytes.push_back(0);
    w.u16(column);
    w.u16(row);
    w.f64(v);
    return w.bytes;
  };
  auto label = [](uint16_t column, uint16_t row, const std::string& text, bool with_zero) {
    block_writer w;
    w.u16(15);
    // The size counts the leading byte, column and row (5), the text, and the zero byte only when
    // one is written. "'12" with its zero gives 9. Without the zero, the record size is the only
    // thing that ends the text.
    w.u16(uint16_t(5 + text.size() + (with_zero ? 1 : 0)));
    w.bytes.push_back(0);
    w.u16(column);
    w.u16(row);
    w.text(text);
    if (with_zero) w.bytes.push_back(0);
    return w.bytes;
  };
  // The cells are given out of order and leave gaps, so the table's shape has to come from the
  // smallest and largest column and row met, and each cell is stored relative to that corner.
  // Column 3, row 6 becomes series 1, position 1.
  std::vector<uint8_t> b = wk1({number(2, 5, 1), number(4, 9, 2), label(3, 6, "'12", true), label(2, 7, "'x", false)});
  value_table* t = parse_wk1_block(b.data(), b.size(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->series_count, 5);   // rows 5 to 9
  EXPECT_EQ(t->series_length, 3);  // columns 2 to 4
  EXPECT_FLOAT_EQ(value_table_cell(t, 0, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(value_table_cell(t, 0, 4, 2), 2.0f);
  // The label "'12" counts as a number once its leading apostrophe is passed over.
  EXPECT_FLOAT_EQ(value_table_cell(t, 0, 1, 1), 12.0f);
  // The label without its zero byte ends with its record.
  EXPECT_EQ(t->bad_column, 0);
  // The mark is relative to the table's corner too: file row 7 less the first row 5 is 2.
  // Positions that have no record at all are not what gets marked here.
  EXPECT_EQ(t->bad_row, 2);
  cells_as_text = true;
  t = parse_wk1_block(b.data(), b.size(), 0);
  ASSERT_NE(t, nullptr);
  // In text mode the values are string pointers, stored series by series with three to a series,
  // so series 2, position 0 is element 6. The apostrophe is kept here, unlike in the numeric
  // reading.
  EXPECT_STREQ(static_cast<char**>(t->values)[2 * 3 + 0], "'x");

  std::vector<uint8_t> wrong_version = b;
  // Byte 5 is the high byte of the version, so 0x0406 becomes 0x0306 while every record stays
  // whole.
  wrong_version[5] = 3;
  EXPECT_EQ(parse_wk1_block(wrong_version.data(), wrong_version.size(), 0), nullptr);
  // Twelve bytes hold the opening record (6), the number's type and size (4) and only two of its
  // thirteen payload bytes.
  std::vector<uint8_t> cut(b.begin(), b.begin() + 12);  // the first record cut short
  EXPECT_EQ(parse_wk1_block(cut.data(), cut.size(), 0), nullptr);
}

TEST_F(DdeParsers, TextBlocks) {
  // With orientation 0 each line is a series; with 1 the same text is transposed, so 1 2 / 3 4 is
  // stored as 1 3 2 4. A final line end opens no further row, but an empty line between two others
  // counts as a row with a missing cell. The mark names the first unreadable cell and stays at -1,
  // -1 when there is none.
  struct text_case {
    const char* text;
    int orientation;
    int32_t count, length;
    std::vector<float> values;  // NA as -1
    int32_t bad_column, bad_row;
  } cases[] = {
      {"1\t2\r\n3\t4\r\n", 0, 2, 2, {1, 2, 3, 4}, -1, -1},
      {"1\t2\r\n3\t4\r\n", 1, 2, 2, {1, 3, 2, 4}, -1, -1},
      {"1\tx", 0, 1, 2, {1, -1}, 1, 0},
      {"\t\t\n", 0, 1, 3, {-1, -1, -1}, 0, 0},
      {"5\n\n6", 0, 3, 1, {5, -1, 6}, 0, 1},
      {"", 0, 1, 1, {-1}, -1, -1},  // no cell is read
  };
  for (const auto& c : cases) {
    value_table* t = parse_text_block(c.text, std::strlen(c.text), c.orientation);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->series_count, c.count) << c.text;
    EXPECT_EQ(t->series_length, c.length) << c.text;
    const float* v = static_cast<const float*>(t->values);
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(is_na(v[i]) ? -1.0f : v[i], c.values[i]) << c.text << " cell " << i;
    EXPECT_EQ(t->bad_column, c.bad_column) << c.text;
    EXPECT_EQ(t->bad_row, c.bad_row) << c.text;
  }
}

// ---- conversations ----

class DdeClient : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    install_dialog_links();
    window_test::register_class(u"FakeServer");
    // Answers only for the fake server's window and only for DDE messages; an empty result leaves
    // the rest to the usual handling. fake_ is still null at this point, so nothing is taken until
    // a test creates the window.
    window_test::hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (h != fake_ || m < WM_DDE_INITIATE || m > WM_DDE_EXECUTE) return std::nullopt;
      serve(m, reinterpret_cast<HWND>(w), l);
      return 0;
    };
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture and has to go before the windows are destroyed,
    // since their last messages would otherwise still be served.
    window_test::hook() = nullptr;
    remove_dialog_links();
    pump_until_idle();
    // The list can name windows that a test has already closed, hence the check before each one is
    // destroyed.
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    pump_until_idle();
    // The clock is a member of the fixture, so the global pointer to it must be dropped before the
    // fixture is.
    plat_set_clock(nullptr);
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // The test server: answers "Fake", gives "a" and "b" and never "c".
  void serve(UINT m, HWND client, LPARAM l) {
    // The acknowledgement is sent and not posted, so it reaches the client while its initiate is
    // still under way. It carries two fresh atoms, and it names Sheet1 whatever topic was asked
    // for.
    if (m == WM_DDE_INITIATE) {
      char16_t name[32] = {};
      GlobalGetAtomNameW(LOWORD(uintptr_t(l)), name, 32);
      if (std::u16string(name) == u"Fake")
        SendMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(fake_),
                     MAKELPARAM(GlobalAddAtomW(u"Fake"), GlobalAddAtomW(u"Sheet1")));
      return;
    }
    if (m == WM_DDE_REQUEST) {
      UINT_PTR format = 0, atom = 0;
      UnpackDDElParam(m, l, &format, &atom);
      char16_t name[32] = {};
      GlobalGetAtomNameW(ATOM(atom), name, 32);
      std::string item = plat_utf16_to_utf8(name);
      // Frees the atom and stays silent, so the client can only get past this item by its time
      // limit.
      if (item == "c") {
        GlobalDeleteAtom(ATOM(atom));
        return;
      }
      std::string value = "value of " + item;
      // Four bytes of header (status, then format) come before the text and its zero: "value of a"
      // needs 4 + 10 + 1 = 15 bytes.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + value.size() + 1);
      uint8_t* at = static_cast<uint8_t*>(GlobalLock(block));
      // DDE_FRELEASE hands the block to the receiver to free, and DDE_FRESPONSE says that it
      // answers a request and not an advise loop.
      WORD status = DDE_FRELEASE | DDE_FRESPONSE;
      short cf = 1;
      std::memcpy(at, &status, 2);
      std::memcpy(at + 2, &cf, 2);
      std::memcpy(at + 4, value.c_str(), value.size() + 1);
      GlobalUnlock(block);
      // The request's item atom travels back with the data, so it is not deleted on this path as
      // it is for "c".
      PostMessageW(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(data_from_ ? data_from_ : fake_),
                   PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom));
      return;
    }
    if (m == WM_DDE_TERMINATE) terminated_ = true;
  }
  plat_manual_clock clock_;
  HWND fake_ = nullptr;
  HWND data_from_ = nullptr;  // a stranger sends the data instead
  bool terminated_ = false;
};

TEST_F(DdeClient, ConversationsWithAServerThatAnswersSomeItems) {
  // Taken before any message is packed, so that the same count at the end shows that no packed
  // parameter was left behind, even by the refused and timed-out exchanges.
  const int pairs = plat_dde_pairs_alive();
  fake_ = window_test::make("fake", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeServer");
  // The fake server gives no answer to another application name, and a failed initiate must leave
  // no entry in the table.
  EXPECT_EQ(dde_initiate("Nobody", "Sheet1"), -1);
  EXPECT_TRUE(dde_conversation_table().empty());
  const int c = dde_initiate("Fake", "Sheet1");
  ASSERT_GE(c, 0);
  // A second initiate to the same application and topic gives the existing conversation again.
  EXPECT_EQ(dde_initiate("Fake", "Sheet1"), c);

  plat_set_clock(&clock_);
  const char* items[3] = {"a", "c", "b"};
  // The results start as non-null strings, so a null afterwards proves that the call itself wrote
  // it for the unanswered item.
  const char* results[3] = {"x", "x", "x"};
  // The 0 means that not every item was answered; the answers that did come are delivered all the
  // same.
  EXPECT_EQ(dde_vrequest(c, items, results, 3, 4500), 0);
  ASSERT_NE(results[0], nullptr);
  EXPECT_STREQ(results[0], "value of a");
  EXPECT_EQ(results[1], nullptr);
  ASSERT_NE(results[2], nullptr);
  EXPECT_STREQ(results[2], "value of b");
  // The unanswered item takes no room: "value of a" is 10 characters and a zero, so the third
  // result starts 11 bytes after the first.
  EXPECT_EQ(results[2], results[0] + std::strlen(results[0]) + 1) << "consecutive in the shared buffer";

  // Data from a window that is not the partner answer nothing.
  HWND stranger = window_test::make("stranger", WS_OVERLAPPED, RECT{0, 0, 5, 5});
  data_from_ = stranger;
  const char* one[1] = {"a"};
  EXPECT_EQ(dde_vrequest(c, one, results, 1, 4500), 0);
  EXPECT_EQ(results[0], nullptr);
  data_from_ = nullptr;

  // Unknown conversations.
  EXPECT_EQ(dde_vrequest(7, one, results, 1, 100), 0);
  EXPECT_EQ(dde_execute(-1, "x"), 0);
  EXPECT_EQ(dde_poke(7, "a", "1"), 0);
  // A peer that never acknowledges: the clock passes the limit; a positive
  // acknowledgement from a stranger meanwhile is not the partner's.
  PostMessageW(dde_conversation_at(c)->own, WM_DDE_ACK, reinterpret_cast<WPARAM>(stranger),
               PackDDElParam(WM_DDE_ACK, DDE_FACK, 0));
  EXPECT_EQ(dde_wait_execute(c, "[noop]", 15000), 0);
  EXPECT_EQ(plat_dde_pairs_alive(), pairs);

  EXPECT_EQ(dde_close_conversation(c, 1), 1);
  // The fake server hears of the close only when its posted messages are dispatched, so
  // terminated_ can be checked only after this.
  pump_until_idle();
  EXPECT_TRUE(terminated_);
  EXPECT_TRUE(dde_conversation_table().empty());
}

TEST_F(DdeClient, TheEnginesOwnServerAfterARun) {
  load_test_model();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1);
  const int c = dde_initiate("Trevik", "System");
  ASSERT_GE(c, 0);
  const char* items[2] = {"rate@END", "rate@END?0.5=half"};
  const char* results[2] = {};
  // Here 1 means that every item was answered, including the one whose value is given as its
  // label.
  EXPECT_EQ(dde_vrequest(c, items, results, 2, 4500), 1);
  EXPECT_STREQ(results[0], "0.5");
  EXPECT_STREQ(results[1], "half");
  EXPECT_EQ(dde_poke(c, "rate", "0.7"), 1);
  // The poke returns before its acknowledgement has been handled; pumping lets it arrive, and with
  // it the atom is released.
  pump_until_idle();
  EXPECT_TRUE(dde_conversation_at(c)->posted_atoms.empty()) << "the acknowledged poke's atom is freed";
  EXPECT_EQ(dde_wait_execute(c, "[SIMULATE>SETVAL|rate=0.2][SIMULATE>SETVAL|other rate=0.3]", 4500), 1);
  EXPECT_TRUE(dde_conversation_at(c)->posted_blocks.empty());
  EXPECT_FLOAT_EQ(value_of("other rate"), 0.3f);
  // The server ends the conversation: the client's side ends too.
  dde_server_stop();
  // The server's terminate is a message to the client's window, so the conversation leaves the
  // table only once it has been dispatched.
  pump_until_idle();
  EXPECT_TRUE(dde_conversation_table().empty());
}

}  // namespace
