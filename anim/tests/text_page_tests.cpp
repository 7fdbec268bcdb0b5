// The Text animation's "Ranges" page, answered by the responder: cells
// edited in its grid (minimum and maximum with their fractions, a text that
// would replace a multi-line one asks first), and a row added in the same
// sitting takes its background colour; Cancel keeps none of it.
#include <gtest/gtest.h>

#include "anim/kinds/jump_text.h"
#include "anim/kinds/jump_text_page.h"
#include "anim/tests/anim_test_support.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

// The page of the open sheet.
CAnimTextPage* text_page(HWND sheet) {
  auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
  return s ? dynamic_cast<CAnimTextPage*>(s->GetPage(0)) : nullptr;
}

// The centre of cell (row, column) of the page's grid.
POINT cell_centre(CAnimTextPage* page, int row, int column) {
  RECT r{};
  page->m_grid.GetCellRect(row, column, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Cell (row, column) opened by a double click, typed over and left with
// Enter.
void edit_cell(CAnimTextPage* page, int row, int column, const char16_t* text) {
  delvo_test::double_click(page->m_grid.GetSafeHwnd(), cell_centre(page, row, column));
  delvo_test::type_text(text);
  delvo_test::press_key(VK_RETURN);
}

CJumpText* entry(const char16_t* text) {
  auto* e = new CJumpText;
  e->m_strText = text;
  return e;
}

TEST(AnimTextPage, CellsKeepTheirFractionsAndMultiLineTextsAskFirst) {
  plat_responder_set_strict(true);
  struct row {
    int answer;  // to the multi-line question (0: none asked)
    int end;
    const char16_t* text;  // the second entry's text afterwards
    double min, max;       // the first entry's bounds afterwards
  } rows[] = {
      {IDYES, IDOK, u"One line", 2.75, 12.5},
      {IDNO, IDOK, u"Two\r\nlines", 2.75, 12.5},
      {IDYES, IDCANCEL, u"Two\r\nlines", 0, 10},
  };
  for (const row& r : rows) {
    CAnimJumpText text;
    text.m_entries.Add(entry(u"First"));
    text.m_entries.Add(entry(u"Two\r\nlines"));
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, r.answer)}));
    plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::run([&](HWND sheet) {
                                          CAnimTextPage* page = text_page(sheet);
                                          ASSERT_NE(page, nullptr);
                                          edit_cell(page, 1, 2, u"2.75");
                                          edit_cell(page, 1, 3, u"12.5");
                                          edit_cell(page, 2, 1, u"One line");
                                          // The grid shows a multi-line text's first line.
                                          EXPECT_EQ(page->m_grid.GetItemText(2, 1), std::u16string(
                                                                                        r.answer == IDYES ? u"One line"
                                                                                                          : u"Two"));
                                          anim_test::Click(sheet, r.end);
                                        })}));
    EXPECT_EQ(text.EditProperties(nullptr), r.end);
    ASSERT_EQ(text.m_entries.GetSize(), 2);
    EXPECT_EQ(text.m_entries[0]->m_dMin, r.min);
    EXPECT_EQ(text.m_entries[0]->m_dMax, r.max);
    EXPECT_EQ(text.m_entries[1]->m_strText, CString(r.text));
    // The question was asked whenever a multi-line text was typed over.
    int asked = 0;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == PLAT_UI_MESSAGE_BOX) ++asked;
    EXPECT_EQ(asked, 1);
  }
  plat_responder_clear_rules();
  plat_responder_set_strict(false);
}

TEST(AnimTextPage, ARowAddedInTheSameSittingTakesItsBackgroundColour) {
  plat_responder_set_strict(true);
  plat_responder_clear_rules();
  plat_ui_action pick = delvo_test::act(plat_ui_action::pick_colour);
  pick.value = RGB(10, 200, 30);
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {pick}));
  plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::run([&](HWND sheet) {
                                        CAnimTextPage* page = text_page(sheet);
                                        ASSERT_NE(page, nullptr);
                                        anim_test::Click(sheet, IDC_TEXT_NEW_ROW);
                                        delvo_test::click(page->m_grid.GetSafeHwnd(), cell_centre(page, 1, 1));
                                        anim_test::Click(sheet, IDC_TEXT_BACK_COLOUR);
                                        anim_test::Click(sheet, IDOK);
                                      })}));
  CAnimJumpText text;
  EXPECT_EQ(text.EditProperties(nullptr), IDOK);
  ASSERT_EQ(text.m_entries.GetSize(), 1);
  EXPECT_EQ(text.m_entries[0]->m_crBackground, RGB(10, 200, 30));
  EXPECT_EQ(text.m_entries[0]->m_strText, CString(u"Enter Text Here"));
  plat_responder_clear_rules();
  plat_responder_set_strict(false);
}

}  // namespace
