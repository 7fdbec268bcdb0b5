// "Export Range": the end must lie between the start and the highest time,
// the start between the lowest time and the end (both limits included); a
// refused entry keeps the dialog open with the framework's message.
#include <gtest/gtest.h>

#include <string>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "tests/support/responder_rules.h"
#include "ui/projects/export_range_dialog.h"
#include "tests/support/user_input.h"

namespace {

TEST(ExportRange, TheTimesMustLieInsideTheRunAndInOrder) {
  plat_responder_install();
  struct row {
    const char16_t* start;
    const char16_t* end;
    bool accepted;
  } rows[] = {
      {u"2", u"8", true},
      {u"5", u"5", true},    // equal start and end
      {u"0", u"10", true},   // the limits themselves
      {u"6", u"4", false},   // the end before the start
      {u"-1", u"4", false},  // before the first time
      {u"2", u"11", false},  // after the last time
      {u"two", u"8", false},  // not a number
  };
  for (const row& r : rows) {
    SCOPED_TRACE(CString(r.start).ToUtf8() + " .. " + CString(r.end).ToUtf8());
    plat_responder_clear_rules();
    plat_responder_clear_log();
    bool refused = false;
    plat_ui_rule rule = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
      SetWindowTextW(GetDlgItem(d, CExportRangeDialog::IDC_START), r.start);
      SetWindowTextW(GetDlgItem(d, CExportRangeDialog::IDC_END), r.end);
      delvo_test::click_item(d, IDOK);
      refused = false;
      for (const plat_ui_event& e : plat_responder_log()) refused = refused || e.kind == PLAT_UI_MESSAGE_BOX;
      if (refused) delvo_test::click_item(d, IDCANCEL);
    })});
    rule.template_id = CExportRangeDialog::IDD;
    plat_responder_add(rule);
    CExportRangeDialog dialog;
    dialog.m_fLowest = 0;
    dialog.m_fHighest = 10;
    dialog.m_fStart = 0;
    dialog.m_fEnd = 10;
    EXPECT_EQ(dialog.DoModal(), r.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(refused, !r.accepted);
    if (r.accepted) {
      EXPECT_FLOAT_EQ(dialog.m_fStart, std::stof(CString(r.start).ToUtf8()));
      EXPECT_FLOAT_EQ(dialog.m_fEnd, std::stof(CString(r.end).ToUtf8()));
    }
  }
  plat_responder_clear_rules();
}

}  // namespace
