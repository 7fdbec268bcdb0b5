// Every kind's property sheet (the Meter's has its own tests), answered by
// the responder: one entry changed on the kind's first page, then OK, Cancel,
// or Apply followed by Cancel. OK and Apply change the record and the
// drawing; Cancel changes neither (the pages edit copies).
#include <gtest/gtest.h>

#include "anim/kind_table.h"
#include "anim/kinds/bar_pages.h"
#include "anim/kinds/speedo_pages.h"
#include "anim/kinds/jump_text_page.h"
#include "anim/tests/anim_test_support.h"
#include "tests/support/responder_rules.h"

namespace {

using anim_test::anim_ptr;

using delvo_test::act;

struct sheet_case {
  const char16_t* kind;
  const char16_t* caption;
  float value;  // the value drawn before and after
  plat_ui_action edit;  // on the sheet's first page, as a user would
  bool draws = true;    // false: the kind draws nothing without its picture
};

plat_ui_action type(int id, const char16_t* text) { return act(plat_ui_action::set_text, id, text); }

std::vector<sheet_case> sheet_cases() {
  return {
      {u"Bar", u"Bar Control", 3, type(IDC_BAR_TO, u"4")},
      {u"Multi-Coloured Bar", u"Multi-Coloured Bar", 10, type(IDC_STRIPE_BOUND_FIRST + 1, u"5")},
      {u"Speedo", u"Speedo Control", 50, type(IDC_SPEEDO_TO, u"100")},
      {u"3D Meter", u"3D Meter Control", 2.5f, type(2143, u"5")},
      {u"Compass", u"Compass Control", 0, type(2101, u"30")},
      {u"Digital Counter", u"Digital Counter", 42, type(2086, u"2")},
      {u"Histogram", u"Histogram Control", 30, type(2181, u"50")},
      {u"Oscilloscope", u"Oscilloscope Control", 20, type(2171, u"50")},
      {u"Pie", u"Pie Control", 3, type(2161, u"5")},
      {u"Custom Shaped Bar", u"Custom Shape Control", 50, type(IDC_BAR_TO, u"100"), false},
      {u"Graphic Triple Trigger", u"Graphic Triple Trigger", 0, act(plat_ui_action::choose_item, 2040, u"Large Face")},
      {u"Text", u"Animtation Text", 0, act(plat_ui_action::press, IDC_TEXT_NEW_ROW)},
  };
}

// The picture of a copy of `a` given `value`: a fresh copy each time, so
// the scrolling kinds start from an empty history.
std::vector<uint32_t> drawing(CAnimBase* a, float value) {
  anim_ptr copy(a->Clone(nullptr));
  CString name = u"Value";
  copy->SetValue(value, &name);
  HBITMAP picture = anim_test::DrawKind(copy.get(), 110, 90);
  std::vector<uint32_t> pixels;
  if (!picture) return pixels;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, picture);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 110; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  return pixels;
}

TEST(AnimKindSheets, OkAndApplyChangeTheKindAndCancelChangesNothing) {
  plat_responder_set_strict(true);
  struct ending {
    const char* name;
    std::vector<int> buttons;
    INT_PTR result;
    bool changes;
  } endings[] = {
      {"OK", {IDOK}, IDOK, true},
      {"Cancel", {IDCANCEL}, IDCANCEL, false},
      {"Apply then Cancel", {ID_APPLY_NOW, IDCANCEL}, IDCANCEL, true},
  };
  for (const sheet_case& c : sheet_cases()) {
    for (const ending& e : endings) {
      SCOPED_TRACE(CString(c.kind).ToUtf8() + ", " + e.name);
      anim_ptr a(CreateAnimationByName(c.kind));
      ASSERT_NE(a, nullptr);
      const std::vector<uint8_t> record_before = anim_test::Store(a.get());
      const std::vector<uint32_t> drawn_before = drawing(a.get(), c.value);
      plat_responder_clear_rules();
      plat_responder_clear_log();
      std::vector<plat_ui_action> actions{c.edit};
      for (int id : e.buttons) actions.push_back(act(plat_ui_action::press, id));
      plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, actions, c.caption));
      EXPECT_EQ(a->EditProperties(nullptr), e.result);
      EXPECT_TRUE(plat_responder_unanswered().empty());
      EXPECT_EQ(anim_test::Store(a.get()) != record_before, e.changes);
      if (c.draws) {
        EXPECT_EQ(drawing(a.get(), c.value) != drawn_before, e.changes);
      }
    }
  }
  plat_responder_clear_rules();
  plat_responder_set_strict(false);
}

}  // namespace
