// A custom colour a user adds in the property editor's colour chooser is
// offered by the designer's "Set Font": the colour chooser its colour
// button opens shows it in its custom swatch, in the same session and after
// the settings are read again from their file. Every dialog is answered
// through the items a user sees.
#include <gtest/gtest.h>

#include <cairo.h>

#include "common/screen_settings.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/common_dialogs.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_host.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace custom_colours {

using delvo_test::act;

constexpr COLORREF added = RGB(12, 150, 90);
constexpr int slot = COLOUR_DIALOG_CUSTOM_FIRST + 5;

// The colour a dialog shows at the middle of its item `id`.
COLORREF shown_at(HWND dialog, int id) {
  RECT outer{}, item{};
  GetWindowRect(dialog, &outer);
  GetWindowRect(GetDlgItem(dialog, id), &item);
  cairo_surface_t* image = plat_window_image(dialog);
  if (!image) return CLR_INVALID;
  cairo_surface_flush(image);
  const int x = (item.left + item.right) / 2 - outer.left, y = (item.top + item.bottom) / 2 - outer.top;
  const uint32_t rgb = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                          y * cairo_image_surface_get_stride(image) + x * 4);
  cairo_surface_destroy(image);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class CustomColours : public PropHost {
 protected:
  PROP_SCREEN* screen() { return reinterpret_cast<PROP_SCREEN*>(SendMessageW(view->GetSafeHwnd(), WM_USER + 50, 0, 0)); }
  // The static text selected with a click, "Set Font" chosen, the chooser's
  // colour button clicked: the colour of the custom swatch its colour
  // chooser shows. Both choosers are cancelled.
  COLORREF swatch_in_the_font_chooser() {
    const placed& p = place_of(12);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
    advance(1000);
    COLORREF seen = CLR_INVALID;
    plat_responder_add(delvo_test::rule(
        PLAT_UI_COLOUR,
        {delvo_test::run([&](HWND chooser) { seen = shown_at(chooser, slot); }), act(plat_ui_action::answer, IDCANCEL)},
        {}, 1));
    plat_responder_add(delvo_test::rule(
        PLAT_UI_FONT,
        {delvo_test::run([](HWND font) { EXPECT_TRUE(delvo_test::click_item(font, 4002)); }),
         act(plat_ui_action::answer, IDCANCEL)},
        {}, 1));
    plat_responder_clear_log();
    view->SendMessage(WM_COMMAND, 32845, 0);  // "Set Font", as the host's menu sends it
    pump();
    bool asked = false;
    for (const plat_ui_event& e : plat_responder_log()) asked = asked || e.kind == PLAT_UI_COLOUR;
    EXPECT_TRUE(asked) << "the font chooser's colour button opened no colour chooser";
    return seen;
  }
  delvo_test::scoped_registry registry;
};

TEST_F(CustomColours, AColourAddedInThePropertyEditorIsOfferedBySetFont) {
  open_designer();
  ASSERT_NE(swatch_in_the_font_chooser(), added);

  // The screen's fill colour: "More Colours..." in the palette, a custom
  // slot clicked, the colour typed and added, OK.
  properties_of_screen();
  click_tab(3);
  click_item(1107);  // the screen's own colour, not the default window's
  plat_ui_action more = act(plat_ui_action::choose_item);
  more.index = CColourPicker::more_entry;
  plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {more}, {}, 1));
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR,
                                      {act(plat_ui_action::press, slot), act(plat_ui_action::set_text, COLOR_RED, u"12"),
                                       act(plat_ui_action::set_text, COLOR_GREEN, u"150"),
                                       act(plat_ui_action::set_text, COLOR_BLUE, u"90"),
                                       act(plat_ui_action::press, COLOR_ADD), act(plat_ui_action::answer, IDOK)},
                                      {}, 1));
  click_item(1108);
  EXPECT_EQ(screen()->FillColour, added);

  EXPECT_EQ(swatch_in_the_font_chooser(), added);
  // As after a restart: the settings read again from their file.
  registry.reload();
  EXPECT_EQ(swatch_in_the_font_chooser(), added);
}

}  // namespace custom_colours
}  // namespace prop_test
