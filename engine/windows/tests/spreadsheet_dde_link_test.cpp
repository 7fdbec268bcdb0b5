// Spreadsheet links over DDE with a test window posing as the spreadsheet
// program: the System topic opens the workbook, the range comes back as an
// XlTable block. Without such a window the link fails once with 950 and
// later links of that kind fail at once; paths the commands cannot hold are
// refused before anything is sent.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/import/cell_reference.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dialog_links.h"
#include "engine/windows/spreadsheet_dde_link.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"

namespace {

class SpreadsheetDdeLink : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    install_dialog_links();
    spreadsheet_start_flags = 0;
    window_test::register_class(u"FakeSpreadsheet");
    window_test::hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (h != program_ || m < WM_DDE_INITIATE || m > WM_DDE_EXECUTE) return std::nullopt;
      serve(m, reinterpret_cast<HWND>(w), l);
      return 0;
    };
    book_ = dir.file("book.xls");
    std::ofstream(book_) << "x";
  }
  void TearDown() override {
    window_test::hook() = nullptr;
    remove_dialog_links();
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    pump_until_idle();
    plat_set_clock(nullptr);
    spreadsheet_start_flags = 0;
    unregister_window_classes();
    CommandTest::TearDown();
  }
  static std::string atom_text(ATOM atom) {
    char16_t name[300] = {};
    return plat_utf16_to_utf8(std::u16string_view(name, GlobalGetAtomNameW(atom, name, 300)));
  }
  // The program: "Excel" answers its System topic always and the workbook's
  // topic once it was opened; a range request gets a 2 x 2 XlTable.
  void serve(UINT m, HWND client, LPARAM l) {
    if (m == WM_DDE_INITIATE) {
      const std::string app = atom_text(LOWORD(uintptr_t(l))), topic = atom_text(HIWORD(uintptr_t(l)));
      topics_.push_back(topic);
      const bool answer = app == "Excel" && (topic == "System" || (opened_ && topic == workbook_topic_));
      if (answer)
        SendMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(program_),
                     MAKELPARAM(GlobalAddAtomW(u"Excel"), GlobalAddAtomW(plat_utf8_to_utf16(topic).c_str())));
      return;
    }
    if (m == WM_DDE_EXECUTE) {
      HGLOBAL block = reinterpret_cast<HGLOBAL>(l);
      const std::string command = plat_utf16_to_utf8(static_cast<const char16_t*>(GlobalLock(block)));
      GlobalUnlock(block);
      commands_.push_back(command);
      opened_ |= command == "[Open(\"" + book_ + "\")]";
      PostMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(program_),
                   PackDDElParam(WM_DDE_ACK, DDE_FACK, reinterpret_cast<UINT_PTR>(block)));
      return;
    }
    if (m == WM_DDE_REQUEST) {
      UINT_PTR format = 0, atom = 0;
      UnpackDDElParam(m, l, &format, &atom);
      requested_ = atom_text(ATOM(atom));
      requested_format_ = UINT(format);
      const uint16_t words[] = {16, 4, 2, 2, 1, 32};
      std::vector<uint8_t> xl(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + 12);
      for (double v : {1.0, 2.0, 3.0, 4.0}) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        xl.insert(xl.end(), b, b + 8);
      }
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + xl.size());
      uint8_t* at = static_cast<uint8_t*>(GlobalLock(block));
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
  int count_950() {
    int n = 0;
    for (const auto& m : shown_messages()) n += m.text.find("link to") != std::string::npos;
    return n;
  }
  std::string book_, workbook_topic_, requested_;
  UINT requested_format_ = 0;
  HWND program_ = nullptr;
  bool opened_ = false;
  std::vector<std::string> commands_, topics_;
  plat_manual_clock clock_;
};

TEST_F(SpreadsheetDdeLink, TheProgramOpensTheWorkbookAndAnswersTheRange) {
  program_ = window_test::make("excel", WS_OVERLAPPED, RECT{0, 0, 5, 5}, nullptr, 0, 0, u"FakeSpreadsheet");
  workbook_topic_ = book_.substr(0, book_.rfind('/') + 1) + "[book.xls]Sheet1";
  const int c = open_dde_spreadsheet_link(0, book_.c_str(), "Sheet1");
  ASSERT_GE(c, 0);
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0], "[Open(\"" + book_ + "\")]");
  EXPECT_EQ(spreadsheet_start_flags, 0);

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
  for (const char* bad : {"/tmp/a\"b.xls", "/tmp/a[1].xls", "/tmp/a].xls"}) {
    clear_shown_messages();
    EXPECT_EQ(open_dde_spreadsheet_link(0, bad, "Sheet1"), -1) << bad;
    EXPECT_EQ(count_950(), 1) << bad;
  }
  EXPECT_TRUE(topics_.empty()) << "nothing was asked";
  EXPECT_TRUE(commands_.empty());
}

}  // namespace
