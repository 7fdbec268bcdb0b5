// Design mode: the control menu through the responder, clicks handed to
// the view; and pictures loaded through the picture loader.
#include "platform/responder/responder.h"
#include "tests/support/responder_rules.h"
#include "ui/controls/dib.h"
#include "ui/controls/run_data.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

using delvo_test::act;
using delvo_test::rule;

// Fixture for tests that answer menus through the responder. Its rules are set by free functions
// and not held by the test, so TearDown clears them to keep them from answering a later test's
// menu. The base then deletes the design state that a test may have created.
class control_design : public controls_test {
 protected:
  test_screen screen;
  void TearDown() override {
    plat_responder_clear_rules();
    controls_test::TearDown();
  }
};

TEST_F(control_design, the_control_menu_lists_its_items_and_the_view_carries_the_choice_out) {
  auto* b = new CCommandBtn;
  b->nWidth = 60;
  b->nHeight = 25;
  b->m_prop.strWindowText = u"A caption that is long";
  screen.doc()->AddControl(b);
  screen.view->CreateScreenControls(FALSE);
  CreateDesignState()->bDesignMode = 1;
  screen.show();
  // The rule must be in place before the right click, because the menu opens and is answered while
  // click_at pumps messages.
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 32828)}));
  // The log may already hold entries, so the test counts from here instead of expecting a fixed
  // size.
  const size_t before = plat_responder_log().size();
  click_at(b, {5, 5}, plat_mouse_button::right);
  const auto log = plat_responder_log();
  ASSERT_EQ(log.size(), before + 1);  // one click, one menu
  EXPECT_EQ(log.back().template_id, 130);
  EXPECT_EQ(CString(log.back().text).ToUtf8(),
            "Cu&t\n&Copy\n&Paste\nSize to Content\n&Properties...");
  EXPECT_EQ(screen.view->m_nLastMenuCommand, 32828u);
  EXPECT_EQ(screen.view->m_pLastMenuControl, b);
  EXPECT_GT(b->nWidth, 60);  // sized to its caption
  // Outside design mode a right click shows nothing.
  screen.view->SwitchDesignMode(FALSE);
  const size_t shown = plat_responder_log().size();
  click_at(b, {5, 5}, plat_mouse_button::right);
  // The menu rule is still set, so a menu opened here would be answered and logged, and the count
  // would grow.
  EXPECT_EQ(plat_responder_log().size(), shown);
}

TEST_F(control_design, moving_snaps_the_corner_and_tab_order_editing_freezes_it) {
  auto* b = new CCommandBtn;
  screen.doc()->AddControl(b);
  screen.view->CreateScreenControls(FALSE);
  // The corner goes to the nearest multiple of 15: 22 is 7 from 15 and 8 from 30, so left becomes
  // 15, while 23 is nearer to 30. The width stays 72 - 22 = 50.
  EXPECT_TRUE(b->MoveControl(CRect(22, 23, 72, 48), TRUE));
  EXPECT_EQ(b->nLeft, 15);
  EXPECT_EQ(b->nTop, 30);
  EXPECT_EQ(b->nWidth, 50);
  b->m_prop.bTabOrderEditing = TRUE;
  // While the tab order is edited the move is refused with FALSE and the position stays as it was.
  EXPECT_FALSE(b->MoveControl(CRect(100, 100, 150, 125), FALSE));
  EXPECT_EQ(b->nLeft, 15);
}

TEST_F(control_design, a_placed_button_takes_the_default_look_of_the_profile) {
  // A wide font record: five 32-bit numbers, eight bytes, a 32-unit face.
  std::vector<BYTE> wide(92, 0);
  // The numbers are little-endian: F2 FF FF FF is -14. The weight is the fifth number, at offset
  // 16, where BC 02 reads as 0x02BC = 700.
  wide[0] = 0xF2;  // height -14
  wide[1] = wide[2] = wide[3] = 0xFF;
  wide[16] = 0xBC;  // weight 700
  wide[17] = 0x02;
  const char face[] = "Serif";
  // The face starts after 20 + 8 = 28 bytes. Each character takes two bytes, and the high one
  // stays 0 for these letters, so 28 + 64 gives the length of 92.
  for (int i = 0; face[i]; ++i) wide[28 + 2 * i] = static_cast<BYTE>(face[i]);
  services.binaries[u"commandbtnfont"] = wide;
  services.profile[u"commandbtnclrFont"] = 0x0000FF;
  services.profile[u"commandbtnbDefault"] = 1;
  services.profile[u"commandbtnbUpdateOthers"] = 0;
  CCommandBtn b;
  b.PlaceAt(CPoint(30, 40));
  // The size comes from the button's defaults: 60 by 25 from the given point gives a right edge of
  // 90 and a bottom of 65.
  EXPECT_EQ(b.GetControlRect(), CRect(30, 40, 90, 65));
  EXPECT_EQ(b.m_prop.strWindowText, CString(u"Button"));
  EXPECT_EQ(b.m_prop.bUpdateOthers, 0);
  // The profile holds one font and one colour, and all three looks of the button receive them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.m_font[i].lf.lfHeight, -14);
    EXPECT_EQ(b.m_font[i].lf.lfWeight, 700);
    EXPECT_EQ(CString(b.m_font[i].lf.lfFaceName), CString(u"Serif"));
    EXPECT_EQ(b.m_font[i].colour, 0x0000FFu);
    EXPECT_EQ(b.m_fill[i].fDefaultClr, 1);
  }
  // Any other length is not a font.
  services.binaries[u"commandbtnfont"] = std::vector<BYTE>(50, 1);
  CCommandBtn other;
  // Kept from before the placing, to show that the 50-byte record leaves the font's height as it
  // was.
  const LOGFONTW before = other.m_font[0].lf;
  other.PlaceAt(CPoint(0, 0));
  EXPECT_EQ(other.m_font[0].lf.lfHeight, before.lfHeight);
  // The narrow record: the same head, a 32-byte face.
  std::vector<BYTE> narrow(wide.begin(), wide.begin() + 28);
  // 28 bytes of head and a face of 32 single bytes make 60, and the length alone tells this record
  // from the wide one.
  narrow.resize(60, 0);
  for (int i = 0; face[i]; ++i) narrow[28 + i] = static_cast<BYTE>(face[i]);
  services.binaries[u"commandbtnfont"] = narrow;
  CCommandBtn from_narrow;
  from_narrow.PlaceAt(CPoint(0, 0));
  EXPECT_EQ(from_narrow.m_font[0].lf.lfHeight, -14);
  EXPECT_EQ(from_narrow.m_font[0].lf.lfWeight, 700);
  EXPECT_EQ(CString(from_narrow.m_font[0].lf.lfFaceName), CString(u"Serif"));
}

// Knows a single picture of 20 by 10 pixels; the unequal sides would show up a width and height
// that were swapped. Any other name gets null, which stands for a file that cannot be loaded.
class picture_services : public recording_services {
 public:
  HBITMAP LoadImage(const CString& file) override {
    if (file != u"pic.bmp") return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }
};

TEST(dib, pictures_load_through_the_loader_and_tile_from_the_origin) {
  picture_services services;
  // This test has no fixture, so it installs the services itself and must remove them before the
  // local object goes out of scope.
  SetControlServices(&services);
  CDIB dib;
  EXPECT_EQ(dib.GetWidth(), -1);
  EXPECT_EQ(dib.GetHeight(), -1);
  EXPECT_FALSE(dib.LoadImageFile(u""));
  EXPECT_FALSE(dib.LoadImageFile(u"missing.bmp"));
  ASSERT_TRUE(dib.LoadImageFile(u"pic.bmp"));
  EXPECT_EQ(dib.GetWidth(), 20);
  EXPECT_EQ(dib.GetBitmapHeight(), 10);
  EXPECT_NE(dib.GetPalette(), nullptr);
  EXPECT_GT(dib.GetPaletteDepth(), 8);  // a halftone palette for true colour
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 100, 50);
  SelectObject(dc, target);
  CDC* cdc = CDC::FromHandle(dc);
  // Tiles cut off by the edge count too: 45 pixels across need three of 20, and 25 down need three
  // of 10.
  EXPECT_EQ(dib.DrawTiled(cdc, CRect(10, 10, 55, 35)), 9);  // 3 columns, 3 rows
  dib.SetDisplaySize(100, 50);
  EXPECT_TRUE(dib.Draw(cdc, 0, 0));
  // The target is still selected into this DC, so the DC has to go before the bitmap can be
  // deleted.
  DeleteDC(dc);
  DeleteObject(target);
  ReleaseDC(nullptr, screen);
  dib.DeleteObject();
  EXPECT_EQ(dib.GetWidth(), -1);
  SetControlServices(nullptr);
}

TEST(model_records, series_and_names) {
  CTrevikData plain(-1, u"base", u"Stock", u"Time", 0, 0);
  CTrevikData named(-1, u"base.qdf", u"Stock", u"Time", 0, 0);
  // A run name without an extension gets .QDF added, while one that has its own keeps it, lower
  // case included.
  EXPECT_EQ(plain.strRunFile, CString(u"base.QDF"));
  EXPECT_EQ(named.strRunFile, CString(u"base.qdf"));
  const float t[] = {0, 1, 2}, v[] = {10, 20, 30};
  plain.SetSeries(t, v, 3);
  struct row {
    float t;
    int result;
    float value;
  } rows[] = {{0.5f, 1, 10}, {1, 1, 20}, {2, 1, 30}, {2.5f, 0, -1}};
  for (const row& r : rows) {
    float value = -1;
    EXPECT_EQ(plain.GetValueAtTime(r.t, &value), r.result);
    EXPECT_EQ(value, r.value);
  }
  // Three points have the indexes 0 to 2, so 3 is the first one out of range and gives -1.
  EXPECT_EQ(plain.GetValue(3), -1);
  CTrevikVarData list;
  list.arrItems.Add(u"a");
  EXPECT_EQ(list.GetItem(1), CString());
  CTrevikData empty(-1, u"base", u"", u"Time", 0, 0);
  EXPECT_EQ(FetchTrevikData(&empty), -1);
}

}  // namespace
