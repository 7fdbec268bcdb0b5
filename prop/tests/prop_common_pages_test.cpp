// The common pages as a designer uses them on the screen: tab-order
// numbering by clicks on the controls while the sheet stays pinned, and a
// look chosen on "Appearance" that the control shows at once, as a display
// shows it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/toolbar.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

using delvo_test::act;

class CommonPages : public PropHost {
 protected:
  // The project's script functions, for "&Script...".
  CommonPages() { scripts_in_project = true; }
  // The sheet of the control of `type` opened by a double click on it.
  void open_sheet_of(int type) {
    const placed& p = place_of(type);
    advance(1000);
    double_click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet()));
  }
  void pin_sheet() {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
    HWND pins = FindWindowExW(tabs, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_TRUE(pins != nullptr);
    RECT pin{};
    ASSERT_TRUE(SendMessageW(pins, TB_GETITEMRECT, 0, LPARAM(&pin)));
    advance(1000);
    click_at(pins, (pin.left + pin.right) / 2, (pin.top + pin.bottom) / 2);
    ASSERT_TRUE(SendMessageW(pins, TB_ISBUTTONPRESSED, 500, 0));
  }
  // The control of `type` clicked once on the screen.
  void click_control(int type) { click_control(place_of(type)); }
  void click_control(const placed& p) {
    advance(1000);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
  }
  // The colour a window of the sheet shows at its item `id` (a third in
  // from its left, half way down), as the display shows it.
  COLORREF sheet_pixel(HWND item) {
    RECT outer{}, r{};
    GetWindowRect(sheet(), &outer);
    GetWindowRect(item, &r);
    cairo_surface_t* image = plat_window_image(sheet());
    if (!image) return CLR_INVALID;
    cairo_surface_flush(image);
    const int x = r.left + (r.right - r.left) / 3 - outer.left, y = (r.top + r.bottom) / 2 - outer.top;
    const uint32_t rgb = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                            y * cairo_image_surface_get_stride(image) + x * 4);
    cairo_surface_destroy(image);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // The pixels of the control of `type` as the display shows them (its
  // inside, clear of a selection's frame).
  std::vector<uint32_t> picture_of(int type) {
    const placed& p = place_of(type);
    std::vector<uint32_t> out;
    cairo_surface_t* image = view_image();
    if (!image) return out;
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = p.y + 3; y < p.y + p.height - 3; ++y)
      for (int x = p.x + 3; x < p.x + p.width - 3; ++x)
        out.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    cairo_surface_destroy(image);
    return out;
  }
};

// With the sheet pinned on the command button's "General" page, the button
// numbered 1 and "Tab-Order:" pressed, each control clicked next takes the
// next number, which the page shows at once: 2, 3, 4, 5 (a number was
// handed out at every second load, and a control of the type shown loads
// the page once, another type twice: the second slider kept its 1000, "2,
// 3, 1000, 4"). The page shown again,
// or the last control clicked again, gives no number.
TEST_F(CommonPages, EachControlClickedTakesTheNextTabOrderNumber) {
  open_designer();
  open_sheet_of(3);
  if (HasFatalFailure()) return;
  pin_sheet();
  if (HasFatalFailure()) return;
  ASSERT_EQ(tab_captions()[1], u"General");
  type_into(1327, u"1");
  ASSERT_EQ(block(3)->nClipboardIndex, 1);
  advance(1000);
  click_item(1329);
  EXPECT_FALSE(IsWindowEnabled(page_item(1327)));
  // The edit box, both sliders (the second of a type the sheet shows
  // already) and the static text.
  std::vector<placed> clicked;
  for (const placed& p : start_screen_controls())
    if (p.type == 5 || p.type == 10) clicked.push_back(p);
  clicked.push_back(place_of(12));
  ASSERT_EQ(clicked.size(), 4u);
  std::vector<std::u16string> shown;
  std::vector<int> numbers;
  for (const placed& p : clicked) {
    click_control(p);
    shown.push_back(item_text(page_item(1327)));
    numbers.push_back(reinterpret_cast<PROP_CONTROL*>(
                          SendMessageW(ChildWindowFromPoint(view->GetSafeHwnd(), POINT{p.x + 2, p.y + 2}),
                                       WM_USER + 50, 0, 0))
                          ->nClipboardIndex);
  }
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"2", u"3", u"4", u"5"}));
  EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5}));
  // The same control again, and the page left and shown again.
  click_control(12);
  advance(1000);
  click_tab(2);
  advance(1000);
  click_tab(1);
  EXPECT_EQ(block(12)->nClipboardIndex, 5);
  EXPECT_EQ(item_text(page_item(1327)), u"5");
  // Numbering off: the next control keeps its number.
  const int before = block(2)->nClipboardIndex;
  advance(1000);
  click_item(1329);
  click_control(2);
  EXPECT_EQ(block(2)->nClipboardIndex, before);
  EXPECT_TRUE(IsWindowEnabled(page_item(1327)));
}

// A font (Bold 14) and a fill colour chosen on the command button's
// "Appearance" page show on the button at once, as the display shows it,
// in design mode and once design mode is left; what the button shows then
// is what it shows once the screen is saved and opened again. (The button
// clicked in design mode kept the look of a focused button, which the page
// does not edit, until the screen was opened again.) The font dialog opens
// over the sheet.
TEST_F(CommonPages, ALookChosenOnAppearanceShowsAtOnce) {
  open_designer();
  open_sheet_of(3);
  if (HasFatalFailure()) return;
  advance(1000);
  click_tab(2);
  ASSERT_EQ(tab_captions()[2], u"Appearance");
  const std::vector<uint32_t> plain = picture_of(3);
  ASSERT_FALSE(plain.empty());

  HWND owner = nullptr;
  RECT font_place{}, sheet_place{};
  plat_responder_add(delvo_test::rule(
      PLAT_UI_FONT,
      {delvo_test::run([&](HWND font) {
         owner = GetWindow(font, GW_OWNER);
         GetWindowRect(font, &font_place);
         GetWindowRect(sheet(), &sheet_place);
         HWND styles = GetDlgItem(font, FONT_DIALOG_STYLE_COMBO);
         const int bold = int(SendMessageW(styles, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Bold")));
         EXPECT_TRUE(delvo_test::choose_entry(font, FONT_DIALOG_STYLE_COMBO, bold));
         EXPECT_TRUE(delvo_test::type_into(font, FONT_DIALOG_SIZE_COMBO, u"14"));
       }),
       act(plat_ui_action::press, IDOK)},
      {}, 1));
  advance(1000);
  click_item(1011);
  plat_responder_clear_rules();
  const PROP_FILL* looks = reinterpret_cast<PROP_FILL*>(block(3)->pAppearance);
  ASSERT_TRUE(looks && looks[0].pFont);
  EXPECT_EQ(looks[0].pFont->lf.lfWeight, FW_BOLD);
  EXPECT_EQ(looks[0].pFont->lf.lfHeight, -19);  // 14 points at 96 dpi
  EXPECT_EQ(item_text(page_item(1008)), u"14");
  EXPECT_EQ(owner, sheet());
  const POINT middle{(font_place.left + font_place.right) / 2, (font_place.top + font_place.bottom) / 2};
  EXPECT_TRUE(PtInRect(&sheet_place, middle)) << "the font dialog opened at " << font_place.left << ","
                                              << font_place.top;
  const std::vector<uint32_t> bold = picture_of(3);
  EXPECT_NE(bold, plain) << "the font chosen does not show";

  // The fill: "More Colours..." in the picker, the colour typed.
  const COLORREF fill = RGB(200, 60, 30);
  plat_ui_action more = act(plat_ui_action::choose_item);
  more.index = CColourPicker::more_entry;
  plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {more}, {}, 1));
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR,
                                      {act(plat_ui_action::set_text, COLOR_RED, u"200"),
                                       act(plat_ui_action::set_text, COLOR_GREEN, u"60"),
                                       act(plat_ui_action::set_text, COLOR_BLUE, u"30"),
                                       act(plat_ui_action::answer, IDOK)},
                                      {}, 1));
  advance(1000);
  click_item(1014);
  plat_responder_clear_rules();
  EXPECT_EQ(looks[0].clrFill, fill);
  const placed& p = place_of(3);
  EXPECT_EQ(view_pixel(p.x + 6, p.y + 6), fill) << "the fill chosen does not show";

  // Design mode left (Ctrl+T): the button shows what was chosen.
  view->SendMessage(WM_COMMAND, 32815, 0);
  pump();
  const std::vector<uint32_t> running = picture_of(3);
  EXPECT_EQ(view_pixel(p.x + 6, p.y + 6), fill);
  EXPECT_NE(running, plain);
  view->SendMessage(WM_COMMAND, 32815, 1);
  pump();
  ASSERT_TRUE(save_and_reopen_screen());
  view->SendMessage(WM_COMMAND, 32815, 0);
  pump();
  EXPECT_EQ(picture_of(3), running) << "the button shows otherwise once the screen is opened again";
}

// The sheet closed by its caption's close button hides (numbering ends
// with it) and shows again with the same pages from a control's
// "Properties..." menu.
TEST_F(CommonPages, TheCloseButtonHidesTheSheetUntilAskedAgain) {
  open_designer();
  open_sheet_of(3);
  if (HasFatalFailure()) return;
  const std::vector<std::u16string> pages = tab_captions();
  advance(1000);
  click_item(1329);  // numbering on
  ASSERT_FALSE(IsWindowEnabled(page_item(1327)));
  // The close button: the point of the caption that answers HTCLOSE.
  RECT r{};
  GetWindowRect(sheet(), &r);
  POINT close{-1, -1};
  for (int y = r.top; y < r.top + 30 && close.x < 0; ++y)
    for (int x = r.right - 1; x > r.right - 80 && close.x < 0; --x)
      if (SendMessageW(sheet(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) close = POINT{x - 2, y + 2};
  ASSERT_GE(close.x, 0) << "no close button on the caption";
  advance(1000);
  plat_inject_click(close);
  pump();
  ASSERT_TRUE(sheet() != nullptr);
  EXPECT_FALSE(IsWindowVisible(sheet()));
  // The check button's menu: "Properties...".
  const placed& p = place_of(2);
  advance(1000);
  plat_responder_add(delvo_test::rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 32819)}, u"", 1));
  delvo_test::click(view->GetSafeHwnd(), POINT{p.x + p.width / 2, p.y + p.height / 2}, plat_mouse_button::right);
  pump();
  ASSERT_TRUE(IsWindowVisible(sheet()));
  EXPECT_EQ(tab_captions().size(), 5u);
  EXPECT_EQ(tab_captions()[1], pages[1]);
  // Numbering ended with the close: the check button keeps its number.
  EXPECT_TRUE(IsWindowEnabled(page_item(1327)));
  EXPECT_EQ(block(2)->nClipboardIndex, 1000);
}

// "&Script..." on "General" opens the script command dialog, whose
// function chosen is the control's script; on "Appearance" the condition
// "Button was the last one clicked" edits the last-clicked look, which the
// page shows again for that condition once the screen is opened again.
TEST_F(CommonPages, TheScriptAndTheLastClickedLookAreKept) {
  // The project's scripts, which the script dialog lists, load unasked
  // only from a folder the trust rule accepts.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  open_designer();
  open_sheet_of(3);
  if (HasFatalFailure()) return;
  std::u16string chosen;
  plat_ui_rule script = delvo_test::rule(PLAT_UI_DIALOG,
                                         {delvo_test::run([&](HWND d) {
                                            EXPECT_TRUE(delvo_test::choose_entry(d, 1218, 0));
                                            char16_t text[128] = {};
                                            GetWindowTextW(GetDlgItem(d, 1218), text, 127);
                                            chosen = text;
                                          }),
                                          act(plat_ui_action::press, IDOK)},
                                         u"", 1);
  script.template_id = 173;
  script.module = "PropU";
  plat_responder_add(script);
  advance(1000);
  click_item(1090);
  plat_responder_clear_rules();
  ASSERT_FALSE(chosen.empty()) << "no script function listed";
  EXPECT_EQ(block(3)->strScriptFunc, CString(chosen.c_str()));

  advance(1000);
  click_tab(2);
  advance(1000);
  click_item(1437);  // "Act on conditions"
  ASSERT_TRUE(IsWindowEnabled(page_item(1436)));
  choose(1436, 1);
  plat_ui_action pick = act(plat_ui_action::choose_item);
  pick.index = 7;
  plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {pick}, {}, 1));
  advance(1000);
  click_item(1014);
  const COLORREF colour = CColourPicker::palette[7];
  const PROP_FILL* looks = reinterpret_cast<PROP_FILL*>(block(3)->pAppearance);
  EXPECT_EQ(looks[2].clrFill, colour);
  EXPECT_NE(looks[0].clrFill, colour);

  ASSERT_TRUE(save_and_reopen_screen());
  open_sheet_of(3);
  if (HasFatalFailure()) return;
  EXPECT_EQ(item_text(page_item(1090)), u"&Script...");
  EXPECT_EQ(block(3)->strScriptFunc, CString(chosen.c_str()));
  advance(1000);
  click_tab(2);
  EXPECT_EQ(SendMessageW(page_item(1437), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_NE(sheet_pixel(page_item(1014)), colour);
  choose(1436, 1);
  EXPECT_EQ(sheet_pixel(page_item(1014)), colour);
}

}  // namespace
}  // namespace prop_test
