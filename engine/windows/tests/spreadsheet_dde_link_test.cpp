// Spreadsheet links over DDE with a test window posing as the spreadsheet
// program (or 1-2-3): the System topic opens the workbook, the range comes
// back as an XlTable (or WK1) block. Without such a window the link fails
// once with 950 and later links of that kind fail at once; paths the
// commands cannot hold are refused before anything is sent; a program that
// never answers costs the open wait or the range wait on the clock; CloseXLS
// decides whether started programs are asked to quit.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "engine/import/cell_reference.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dialog_links.h"
#include "engine/windows/spreadsheet_dde_link.h"
#include "engine/windows/spreadsheet_links.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"

namespace {

// Plays the spreadsheet side of a DDE conversation and checks what the engine sends, what it makes
// of the replies and how long it waits for them. A window hook passes the DDE messages of the
// test's program window to serve, which records topics, commands and requested ranges and answers
// according to application_, opened_ and silent_. A test creates program_ and sets workbook_topic_
// before opening a link, then requests a range over the conversation number it got and closes it.
// Tests that wait install the manual clock, and TearDown puts the global hook, clock and start
// flags back.
class SpreadsheetDdeLink : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    install_dialog_links();
    spreadsheet_start_flags = 0;
    window_test::register_class(u"FakeSpreadsheet");
    // The hook sees the messages of the test windows first. nullopt lets the normal window
    // procedure run, while 0 ends the message here. Until a test creates program_ it is null, so
    // no window matches and nobody answers. For DDE messages wParam is the sender's window, which
    // serve needs for its replies.
    window_test::hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (h != program_ || m < WM_DDE_INITIATE || m > WM_DDE_EXECUTE) return std::nullopt;
      serve(m, reinterpret_cast<HWND>(w), l);
      return 0;
    };
    book_ = dir.file("book.xls");
    // The file holds just an x; the cell values the tests compare come from serve.
    std::ofstream(book_) << "x";
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the windows are destroyed and before
    // the fixture itself goes.
    window_test::hook() = nullptr;
    remove_dialog_links();
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    pump_until_idle();
    // clock_ is a member of the fixture, so the platform must let go of it before the fixture is
    // destroyed.
    plat_set_clock(nullptr);
    // A leftover "not found" bit would make the next test's links fail at once.
    spreadsheet_start_flags = 0;
    unregister_window_classes();
    CommandTest::TearDown();
  }
  static std::string atom_text(ATOM atom) {
    // Atom names hold at most 255 characters, so 300 is enough. An unknown atom gives length 0 and
    // so an empty string.
    char16_t name[300] = {};
    return plat_utf16_to_utf8(std::u16string_view(name, GlobalGetAtomNameW(atom, name, 300)));
  }
  // The program: "Excel" answers its System topic always and the workbook's
  // topic once it was opened; a range request gets a 2 x 2 XlTable.
  void serve(UINT m, HWND client, LPARAM l) {
    if (m == WM_DDE_INITIATE) {
      // WM_DDE_INITIATE carries its two atoms directly in lParam, the application in the low word
      // and the topic in the high word.
      const std::string app = atom_text(LOWORD(uintptr_t(l))), topic = atom_text(HIWORD(uintptr_t(l)));
      // Topics are recorded whether or not they are answered, so an empty list proves that nothing
      // was asked.
      topics_.push_back(topic);
      // "*" poses as both programs.
      const bool answer = (app == application_ || application_ == "*") &&
                          (topic == "System" || (opened_ && topic == workbook_topic_));
      // The acknowledgement of an initiate is sent, not posted, because the client collects
      // answers while its own initiate call is still running. It repeats the requested names in
      // new atoms, which lets "*" answer under either name.
      if (answer)
        SendMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(program_),
                     MAKELPARAM(GlobalAddAtomW(plat_utf8_to_utf16(app).c_str()),
                                GlobalAddAtomW(plat_utf8_to_utf16(topic).c_str())));
      return;
    }
    if (m == WM_DDE_EXECUTE) {
      HGLOBAL block = reinterpret_cast<HGLOBAL>(l);
      const auto* text = static_cast<const char16_t*>(GlobalLock(block));
      // A lock that fails means the client freed the command block too early; the marker text then
      // shows up in the command comparison.
      const std::string command = text ? plat_utf16_to_utf8(text) : "(freed before it was read)";
      GlobalUnlock(block);
      commands_.push_back(command);
      if (silent_) return;  // neither opened nor acknowledged
      // Either program's open command counts, and once set opened_ stays set, so the workbook's
      // topic is answered from then on.
      opened_ |= command == "[Open(\"" + book_ + "\")]" || command == "[run({FILE-OPEN \"" + book_ + "\"})]";
      // The acknowledgement hands the same block back, which tells the client that the program has
      // finished reading it.
      PostMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(program_),
                   PackDDElParam(WM_DDE_ACK, DDE_FACK, reinterpret_cast<UINT_PTR>(block)));
      return;
    }
    if (m == WM_DDE_REQUEST) {
      UINT_PTR format = 0, atom = 0;
      UnpackDDElParam(m, l, &format, &atom);
      requested_ = atom_text(ATOM(atom));
      requested_format_ = UINT(format);
      if (silent_) {
        // A request that gets no reply still leaves its atom and packed lParam with the receiver,
        // so they are released here. In the answering path the atom travels back with the data.
        GlobalDeleteAtom(ATOM(atom));
        FreeDDElParam(m, l);
        return;
      }
      // The reply's layout follows application_, not the requested format; the tests check
      // requested_format_ separately.
      const std::vector<uint8_t> xl = application_ == "Excel" ? xltable_answer() : wk1_answer();
      // The 4 bytes ahead of the table are the DDE data header: a status word, then the clipboard
      // format.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + xl.size());
      uint8_t* at = static_cast<uint8_t*>(GlobalLock(block));
      // DDE_FRELEASE makes the receiver free the block, so it is not freed here; DDE_FRESPONSE
      // marks it as the answer to a request.
      const WORD status = DDE_FRELEASE | DDE_FRESPONSE;
      const short cf = short(format);
      std::memcpy(at, &status, 2);
      std::memcpy(at + 2, &cf, 2);
      std::memcpy(at + 4, xl.data(), xl.size());
      GlobalUnlock(block);
      PostMessageW(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(program_),
                   PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom));
    }
  }
  // Low byte first: 0x0406 goes out as 06 04.
  static void put16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  static void put_double(std::vector<uint8_t>& out, double v) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }
  // Two rows and two columns: 1 2 / 3 4.
  static std::vector<uint8_t> xltable_answer() {
    std::vector<uint8_t> xl;
    // A table record (16) of 4 bytes gives 2 rows and 2 columns; a float record (1) of 32 bytes
    // follows, which is 4 values of 8 bytes. The values run row by row.
    for (uint16_t w : {16, 4, 2, 2, 1, 32}) put16(xl, w);
    for (double v : {1.0, 2.0, 3.0, 4.0}) put_double(xl, v);
    return xl;
  }
  // One column of two rows: 5 / 6.
  static std::vector<uint8_t> wk1_answer() {
    std::vector<uint8_t> wk;
    // The opening record: type 0, length 2, then the version word.
    for (uint16_t w : {0, 2, 0x0406}) put16(wk, w);
    for (uint16_t row : {0, 1}) {
      // A number record: type 14 with 13 bytes, made up of 1 for the cell format, 2 for the
      // column, 2 for the row and 8 for the value.
      put16(wk, 14);
      put16(wk, 13);
      wk.push_back(0);
      put16(wk, 0);
      put16(wk, row);
      put_double(wk, 5.0 + row);
    }
    // The end record, type 1 with no content.
    put16(wk, 1);
    put16(wk, 0);
    return wk;
  }
  // Counts the shown messages by a piece of their wording, since the number 950 itself is not
  // looked at.
  int count_950() {
    int n = 0;
    for (const auto& m : shown_messages()) n += m.text.find("link to") != std::string::npos;
    return n;
  }
  std::string application_ = "Excel", book_, workbook_topic_, requested_;
  UINT requested_format_ = 0;
  HWND program_ = nullptr;
  bool opened_ = false, silent_ = false;
  std::vector<std::string> commands_, topics_;
  plat_manual_clock clock_;
};

TEST_F(SpreadsheetDdeLink, TheProgramOpensTheWorkbookAndAnswersTheRange) {
  program_ = window_test::make("excel", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  // Excel's topic puts the file name in brackets between folder and sheet: /x/book.xls becomes
  // /x/[book.xls]Sheet1.
  workbook_topic_ = book_.substr(0, book_.rfind('/') + 1) + "[book.xls]Sheet1";
  const int c = open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1");
  ASSERT_GE(c, 0);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0], "[Open(\"" + book_ + "\")]");
  EXPECT_EQ(spreadsheet_start_flags, 0);

  // The arguments after the program are first column, sheet, first row, last row, last column and
  // the reference style, so 1, "", 1, 2, 2 means rows 1 to 2 of columns 1 to 2.
  const char* range = format_range_reference(0, 1, "", 1, 2, 2, 0);
  EXPECT_STREQ(range, "R1C1:R2C2");
  value_table* t = dde_request_range(c, range, 0, 1);
  EXPECT_EQ(requested_, "R1C1:R2C2");
  EXPECT_EQ(requested_format_, dde_format_xltable);
  ASSERT_NE(t, nullptr);
  // Columns as series: 1, 3, then 2, 4.
  const float* v = static_cast<const float*>(t->values);
  EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 3, 2, 4}));
  dde_close_conversation(c, 1);
}

TEST_F(SpreadsheetDdeLink, WithoutTheProgramTheLinkFailsOnceWithItsMessage) {
  plat_set_clock(&clock_);
  EXPECT_EQ(open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1"), -1);
  EXPECT_EQ(count_950(), 1);
  // Bit 4 records that Excel could not be reached and bit 8 below does so for 1-2-3, which is why
  // one program's failure leaves the other to be tried.
  EXPECT_EQ(spreadsheet_start_flags, 4);
  EXPECT_TRUE(dde_conversation_table().empty());
  EXPECT_EQ(open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1"), -1);
  EXPECT_EQ(count_950(), 1) << "later links fail at once";
  // The other program's links are not blocked by it.
  EXPECT_EQ(open_dde_spreadsheet_link(1, book_.c_str(), ""), -1);
  EXPECT_EQ(spreadsheet_start_flags, 4 | 8);
  quit_started_spreadsheets(1);  // nothing was started: nothing to ask
}

TEST_F(SpreadsheetDdeLink, PathsThatWouldBreakTheCommandsAreRefused) {
  program_ = window_test::make("excel", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  // A quote would end the file name inside [Open("...")], and square brackets delimit both the
  // commands and the workbook part of a topic.
  for (const char* bad : {"/tmp/a\"b.xls", "/tmp/a[1].xls", "/tmp/a].xls"}) {
    clear_shown_messages();
    EXPECT_EQ(open_dde_spreadsheet_link(0, bad, "Sheet1"), -1) << bad;
    EXPECT_EQ(count_950(), 1) << bad;
  }
  EXPECT_TRUE(topics_.empty()) << "nothing was asked";
  EXPECT_TRUE(commands_.empty());
}

TEST_F(SpreadsheetDdeLink, The123ProgramOpensTheWorkbookAndAnswersWk1) {
  application_ = "123w";
  program_ = window_test::make("123", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  workbook_topic_ = book_;
  const int c = open_dde_spreadsheet_link(1, book_.c_str(), "A");
  ASSERT_GE(c, 0);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0], "[run({FILE-OPEN \"" + book_ + "\"})]");
  // The workbook's own topic is tried first. It goes unanswered while the workbook is closed, and
  // the open command then goes through System.
  EXPECT_EQ(topics_.front(), book_) << "1-2-3 topics are the full path";

  const char* range = format_range_reference(1, 1, "A", 1, 2, 1, 0);
  EXPECT_STREQ(range, "A:A1..A2");
  value_table* t = dde_request_range(c, range, 1, 1);
  EXPECT_EQ(requested_, "A:A1..A2");
  EXPECT_EQ(requested_format_, dde_format_wk1);
  ASSERT_NE(t, nullptr);
  // One column as one series: 5, 6.
  const float* v = static_cast<const float*>(t->values);
  EXPECT_EQ(std::vector<float>(v, v + 2), (std::vector<float>{5, 6}));
  dde_close_conversation(c, 1);
}

// The access mode of XlsOptions: 0 reads through automation, which no
// program offers here (950 with "Excel", nothing asked over DDE); any mode
// but 0 and 2 asks the program over DDE.
TEST_F(SpreadsheetDdeLink, TheAccessModeChoosesAutomationOrDde) {
  const uint8_t kept = engine_settings.xls_options[3];
  program_ = window_test::make("excel", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  workbook_topic_ = book_.substr(0, book_.rfind('/') + 1) + "[book.xls]Sheet1";
  engine_settings.xls_options[3] = 0;
  EXPECT_EQ(open_spreadsheet_link("Sheet1", 0, book_.c_str(), LINK_EXCEL, 1, nullptr), -1);
  EXPECT_EQ(count_950(), 1);
  bool names_excel = false;
  for (const auto& m : shown_messages()) names_excel |= m.text.find("Excel") != std::string::npos;
  EXPECT_TRUE(names_excel);
  EXPECT_TRUE(topics_.empty());
  engine_settings.xls_options[3] = 1;
  // Starts at -1 so that the 0 expected below shows the call filled it in.
  int workbook = -1;
  const int c = open_spreadsheet_link("Sheet1", 0, book_.c_str(), LINK_EXCEL, 1, &workbook);
  EXPECT_GE(c, 0);
  EXPECT_EQ(workbook, 0);
  EXPECT_EQ(commands_.size(), 1u);
  // EXPECT_GE does not end the test, so a failed link can reach this line and must not be closed.
  if (c >= 0) dde_close_conversation(c, 1);
  engine_settings.xls_options[3] = kept;
}

TEST_F(SpreadsheetDdeLink, RangesUseTheRowAndColumnLettersOfXlsOptions) {
  // The settings are shared by the whole test program, so the two letters are kept here and put
  // back at the end.
  const uint8_t kept[2] = {engine_settings.xls_options[0], engine_settings.xls_options[1]};
  engine_settings.xls_options[0] = 'Z';
  engine_settings.xls_options[1] = 'S';
  EXPECT_STREQ(format_range_reference(0, 27, "", 2, 5, 28, 0), "Z2S27:Z5S28");
  // One letter covers columns 1 to 26 and two letters the next 676, up to 702, so 703 is the first
  // with three: AAA. The last argument, 1, chooses letters over the row and column form.
  EXPECT_STREQ(format_range_reference(0, 703, "", 1, 1, 704, 1), "AAA1:AAB1") << "letters of any length";
  EXPECT_STREQ(format_range_reference(1, 26, "", 3, 3, 26, 0), "Z3..Z3") << "no sheet, no colon";
  engine_settings.xls_options[0] = kept[0];
  engine_settings.xls_options[1] = kept[1];
}

// A program that takes the open command but never acknowledges it costs the
// open wait; one that never answers a range costs the range wait. Both on
// the clock, so nothing hangs.
TEST_F(SpreadsheetDdeLink, AProgramThatNeverAnswersCostsItsWaitOnTheClock) {
  plat_set_clock(&clock_);
  program_ = window_test::make("excel", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  workbook_topic_ = book_.substr(0, book_.rfind('/') + 1) + "[book.xls]Sheet1";
  silent_ = true;
  uint64_t start = clock_.now;
  EXPECT_EQ(open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1"), -1);
  // The open wait ends between 4500 and 5000 ms of manual time. The command did arrive, so the
  // program counts as present and no start flag is set.
  EXPECT_GE(clock_.now - start, 4500u);
  EXPECT_LT(clock_.now - start, 5000u);
  EXPECT_EQ(commands_.size(), 1u);
  EXPECT_EQ(count_950(), 1);
  EXPECT_EQ(spreadsheet_start_flags, 0) << "the program was there: nothing to start";

  opened_ = true;  // the workbook's topic now answers, ranges do not
  // silent_ holds back replies to commands and requests but not to an initiate, so this link
  // connects straight to the workbook's topic.
  const int c = open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1");
  ASSERT_GE(c, 0);
  start = clock_.now;
  EXPECT_EQ(dde_request_range(c, "R1C1:R2C2", 0, 1), nullptr);
  EXPECT_GE(clock_.now - start, 15000u);
  EXPECT_LT(clock_.now - start, 15500u);
  dde_close_conversation(c, 1);
}

TEST_F(SpreadsheetDdeLink, CloseXlsDecidesWhetherStartedProgramsAreAskedToQuit) {
  plat_set_clock(&clock_);
  program_ = window_test::make("both", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  spreadsheet_start_flags = 1 | 2;  // as if the engine had started both
  auto set_close_xls = [this](const char* lines) {
    const std::string ini = dir.file("close.ini");
    std::ofstream(ini) << lines;
    ASSERT_EQ(read_ini_file(ini.c_str(), 0, 0), 1);
    keep_named_settings();
    free_ini_table(0);
  };
  struct quit_case {
    const char* settings;
    int force;
    std::vector<std::string> commands;
  };
  // CloseXLS=0 or no such line leaves the programs alone unless force is set. When they are asked,
  // 1-2-3 comes before Excel. The start flags are set once ahead of the loop, so the last case
  // also needs the forced quit before it to leave them set.
  const quit_case cases[] = {
      {"CloseXLS=0\n", 0, {}},
      {"Other=1\n", 0, {}},
      {"CloseXLS=0\n", 1, {"[run({QUIT})]", "[Quit()]"}},
      {"CloseXLS=1\n", 0, {"[run({QUIT})]", "[Quit()]"}},
  };
  for (const quit_case& q : cases) {
    SCOPED_TRACE(std::string(q.settings) + " force " + std::to_string(q.force));
    set_close_xls(q.settings);
    commands_.clear();
    const uint64_t start = clock_.now;
    // One window has to answer for both programs here, each under the name it is asked for.
    application_ = "*";
    quit_started_spreadsheets(q.force);
    EXPECT_EQ(commands_, q.commands);
    if (!q.commands.empty()) {
      EXPECT_GE(clock_.now - start, 250u) << "the pause after asking the program to quit";
    }
  }
  // The last case left CloseXLS=1 behind; reading an empty file afterwards keeps it from being the
  // last setting read.
  set_close_xls("");
}

}  // namespace
