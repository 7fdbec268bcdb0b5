// The check button: clicks and keys toggle it into its constant (or the
// work-in-progress flag), it follows its constant after a change, its
// verbs and queries, its drawing, and its record and description.
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/run_data.h"
#include "ui/controls/tests/value_control_support.h"

namespace {

using namespace value_tests;

// Fixture for the check button tests. The screen member is built before SetUp installs the
// recording services and outlives TearDown, which removes them, so its window comes and goes
// without them. Tests of state alone use a local CCheckButton with no window. Tests of clicks,
// updates and drawing go through Add and CreateScreenControls.
class check_button : public controls_test {
 protected:
  test_screen screen;
  // Hands the new button to the screen's document, and no test deletes it. It has no window yet: a
  // test that needs one calls CreateScreenControls afterwards.
  CCheckButton* Add() {
    auto* b = new CCheckButton;
    b->nLeft = 10;
    b->nTop = 10;
    b->nWidth = 95;
    b->nHeight = 17;
    b->m_check.strParameter = u"switch";
    screen.doc()->AddControl(b);
    return b;
  }
};

TEST_F(check_button, a_toggle_sets_its_constant_as_the_state_and_mode_say) {
  struct row {
    int check;
    BOOL disabled, design;
    int status;
    const char16_t* game;
    int expected_check;
    const char16_t* set;  // the constant written, or null for none
  } rows[] = {
      {0, 0, 0, 0, u"", 1, u"switch"},
      {1, 0, 0, 0, u"", 0, u"switch"},
      {7, 0, 0, 0, u"", 1, u"switch"},            // anything but 1 is unchecked
      {0, 1, 0, 0, u"", 0, nullptr},              // disabled: nothing
      {0, 1, 1, 0, u"", 1, u"switch"},            // in design mode it toggles
      {0, 0, 0, 5, u"", 1, u"switch"},            // a game without a game constant
      {0, 0, 0, 5, u"game switch", 1, u"game switch"},
      {0, 0, 0, 3, u"game switch", 1, u"switch"},  // no game running
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.check << r.disabled << r.design << r.status);
    // The recorder lives for the whole test, so it is emptied per row; otherwise the size checks
    // below would count the earlier rows' writes.
    services.values.clear();
    services.scripts.clear();
    services.status = r.status;
    CCheckButton b;
    b.m_check.strParameter = u"switch";
    b.m_check.strGameParameter = r.game;
    b.m_check.nCheck = r.check;
    b.bDisabled = r.disabled;
    b.bDesignMode = r.design;
    b.m_prop.strScriptFunc = u"OnSwitch";
    b.Toggle();
    EXPECT_EQ(b.m_check.nCheck, r.expected_check);
    if (r.set) {
      // Exactly one write is allowed, so a game constant replaces the ordinary one and is not set
      // beside it. The assertion also guards begin() below against an empty map.
      ASSERT_EQ(services.values.size(), 1u);
      EXPECT_EQ(services.values.begin()->first, std::u16string(r.set));
      EXPECT_EQ(services.values.begin()->second, float(r.expected_check));
    } else {
      EXPECT_TRUE(services.values.empty());
    }
    // The script runs outside design mode, after a toggle.
    EXPECT_EQ(services.scripts.size(), r.set && !r.design ? 1u : 0u);
  }
}

TEST_F(check_button, the_work_in_progress_button_flips_the_projects_flag_not_a_constant) {
  CCheckButton b;
  b.m_check.bToggleWIP = 1;
  // The recorder answers by code and ignores the sub-code, so both the query (56) and the write
  // (55) get 1.
  services.answers[104] = 1;  // the flag is set
  b.Toggle();
  EXPECT_TRUE(services.values.empty());
  bool asked = false, set = false;
  // This checks the order as well as the presence of the calls: set copies asked, so a 55 that
  // comes before any 56 leaves set false.
  for (const auto& c : services.calls) {
    if (c.code == 104 && c.sub == 56) asked = true;
    if (c.code == 104 && c.sub == 55) set = asked;
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(set);
}

TEST_F(check_button, a_click_inside_toggles_and_one_released_outside_does_not) {
  CCheckButton* b = Add();
  screen.view->CreateScreenControls(FALSE);
  ASSERT_TRUE(b->GetSafeHwnd());
  screen.show();
  click_at(b, {5, 5});
  EXPECT_EQ(b->m_check.nCheck, 1);
  // Indexing a missing name would insert 0, so the 1 here proves that the click wrote the
  // constant.
  EXPECT_EQ(services.values[u"switch"], 1.0f);
  // Pressed on it, released away from it.
  POINT on{5, 5}, away{300, 5};
  ::ClientToScreen(b->GetSafeHwnd(), &on);
  ::ClientToScreen(b->GetSafeHwnd(), &away);
  // The press lands inside the button and the release at x = 300, far past its width of 95. The
  // state must stay 1.
  plat_inject_mouse_button(plat_mouse_button::left, true, on);
  plat_inject_mouse_move(away);
  plat_inject_mouse_button(plat_mouse_button::left, false, away);
  pump_until_idle();
  EXPECT_EQ(b->m_check.nCheck, 1);
  // The space bar where it has the focus.
  plat_inject_keypress(VK_SPACE);
  // The test never sets the focus itself; the key reaches the button only if the mouse presses
  // above left the focus there.
  pump_until_idle();
  EXPECT_EQ(b->m_check.nCheck, 0);
  // The earlier click left 1 under this name, so 0 is a real second write and not the default of a
  // missing entry.
  EXPECT_EQ(services.values[u"switch"], 0.0f);
}

TEST_F(check_button, it_follows_its_constant_after_a_change) {
  CCheckButton* b = Add();
  screen.view->CreateScreenControls(FALSE);
  struct row {
    bool present;
    float value;
    int expected;
  } rows[] = {{true, 1.0f, 1}, {true, 0.0f, 0}, {true, 7.9f, 7}, {false, 0, 7}, {true, CONTROL_NA, 7}};
  // One button serves all rows, so each starts from the state the last one left. The value 7.9 is
  // cut to 7, and the missing constant and CONTROL_NA must then both leave that 7 alone.
  for (const row& r : rows) {
    // Without the erase, the row with no constant would still find the previous row's value.
    services.values.erase(u"switch");
    if (r.present) services.values[u"switch"] = r.value;
    b->UpdateOthers(102);
    EXPECT_EQ(b->m_check.nCheck, r.expected) << r.value;
  }
}

TEST_F(check_button, verbs_and_queries) {
  CCheckButton b;
  struct row {
    const char16_t* verb;
    const char16_t* arg;
    int answer, check;
  } rows[] = {
      {u"SetChecked", u"", 1, 1},  {u"setunticked", u"", 1, 0}, {u"SetTicked", u"", 1, 1},
      {u"SetUnChecked", u"", 1, 0}, {u"SetValue", u"0.9", 1, 0}, {u"Value", u"3.7", 1, 3},
      {u"SetValue", u"abc", 1, 3},  // not a number: nothing changes
      {u"NoSuchVerb", u"", 0, 3},
  };
  // The rows build on each other: check is the state after the verb, and the last three rows all
  // end at 3. Fractions are cut, not rounded, so 0.9 gives 0 and 3.7 gives 3. The answer tells
  // whether the verb is known, which is why a bad number still answers 1.
  for (const row& r : rows) {
    EXPECT_EQ(Verb(b, r.verb, r.arg), r.answer) << CString(r.verb).ToUtf8();
    EXPECT_EQ(b.m_check.nCheck, r.check) << CString(r.verb).ToUtf8();
  }
  EXPECT_TRUE(services.values.empty());  // verbs change only the state
  for (const char16_t* q : {u"GetChecked", u"GetTicked", u"GetValue", u"value"}) {
    const query_answer a = Query(b, q);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.number, 3.0f);
  }
  EXPECT_EQ(Query(b, u"Count").result, 0);
}

TEST_F(check_button, the_box_is_drawn_ticked_only_when_checked) {
  CCheckButton* b = Add();
  b->m_prop.strWindowText = u"";
  screen.view->CreateScreenControls(FALSE);
  // Draws the button in the given state into a memory bitmap and returns the pixels around the
  // box, so that two states can be compared without fixing any colours.
  auto draw = [&](int check) {
    b->m_check.nCheck = check;
    CDC* screen_dc = CDC::FromHandle(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(screen_dc);
    CBitmap bitmap;
    // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    bitmap.CreateCompatibleBitmap(screen_dc, 95, 17);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    DRAWITEMSTRUCT item{};
    item.hDC = dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 95, 17};
    item.hwndItem = b->GetSafeHwnd();
    b->DrawControlItem(&item);
    std::vector<COLORREF> box;
    for (int y = 2; y < 15; ++y)
      for (int x = 3; x < 17; ++x) box.push_back(dc.GetPixel(x, y));
    // The bitmap must be out of the DC before it is destroyed, and being declared later it goes
    // before the DC does.
    dc.SelectObject(old);
    return box;
  };
  const std::vector<COLORREF> unchecked = draw(0);
  // Drawing follows the same rule as toggling: only 1 counts as checked, so 7 looks like 0.
  EXPECT_EQ(draw(7), unchecked);
  EXPECT_NE(draw(1), unchecked);
}

TEST_F(check_button, a_button_saved_and_loaded_equals_itself_and_its_description_is_the_golden) {
  CCheckButton b;
  b.nControlID = 640;
  b.nLeft = 12;
  b.nTop = 34;
  // The angle brackets and the ampersand have to be escaped in the XML description.
  b.m_prop.strWindowText = u"Use <policy> & wait";
  b.m_check.nCheck = 1;
  b.m_check.nID = 9;
  b.m_check.strParameter = u"policy switch";
  b.m_check.strGameParameter = u"game switch";
  const std::vector<BYTE> bytes = StoreObject(&b);
  auto loaded = LoadObject<CCheckButton>(bytes);
  ASSERT_TRUE(loaded);
  // Comparing the bytes of a second save covers every stored field without naming each one.
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
  // The loaded button must point at its own m_check, not at that of the button it was saved from.
  EXPECT_EQ(loaded->m_prop.pTypeData, &loaded->m_check);
  ExpectXmlGolden(*loaded, "check_button");
}

TEST_F(check_button, damaged_records_raise_the_archive_exception_and_add_nothing) {
  auto* b = new CCheckButton;
  b->m_check.strParameter = u"switch";
  const std::vector<BYTE> whole = StoredListBytes(b);
  delete b;
  // The cuts lose the last byte, the last 30 bytes and half the record, so reading stops at
  // different depths. The record must be longer than 30 bytes or the unsigned subtraction would
  // wrap.
  for (size_t cut : {whole.size() - 1, whole.size() - 30, whole.size() / 2})
    EXPECT_TRUE(LoadFailsCleanly(std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)))) << cut;
}

}  // namespace
