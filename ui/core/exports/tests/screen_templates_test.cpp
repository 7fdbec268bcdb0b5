// Screens that take part of themselves from other screens, inside
// libDelvoU.so with the real core and engine as the runtime player shows
// them: a template's background, command lists and controls, and controls
// linked from another screen.
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/window/surface.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace screen_templates_test {

// The colour the view shows at (x, y) of its client area, as 0xRRGGBB.
uint32_t shown_pixel(HWND view, int x, int y) {
  POINT origin{};
  cairo_surface_t* surface = plat_window_surface(view, &origin);
  if (!surface) return 0xFFFFFFFFu;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(data + (origin.y + y) * stride)[origin.x + x] & 0xFFFFFF;
}

std::string caption_of(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return CString(text).ToUtf8();
}

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

class ScreenTemplates : public sample_host::SampleLibraryHost {
 protected:
  // Where the three buttons of the start screen stand: its own, the one
  // linked from Parts.QNN and the template's.
  static constexpr RECT own{10, 10, 130, 40}, linked{10, 60, 130, 90}, from_template{10, 110, 130, 140};

  static delvo_test::screen_button button(const char* caption, const RECT& r, std::vector<delvo_test::screen_command> commands) {
    delvo_test::screen_button b;
    b.caption = caption;
    b.x = r.left;
    b.y = r.top;
    b.width = r.right - r.left;
    b.height = r.bottom - r.top;
    b.commands = std::move(commands);
    return b;
  }

  static delvo_test::screen_command set(const std::string& assignment) {
    return {7, 0, "SIMULATE>SETVAL|" + assignment};
  }

  void ProjectWritten(const std::string& folder) override {
    // The start screen: red of its own, its template's green, background,
    // command lists and button, and a button of Parts.QNN whose id is its
    // own button's (a link to a screen that is not there shows nothing).
    delvo_test::screen_spec main;
    main.fill = 0x0000FF;
    main.activation = {set("normal life expectancy=75")};
    main.buttons = {button("Own", own, {{2, 0, "Other.QNN"}})};
    main.links = {{500, "Parts.QNN"}, {500, "Gone.QNN"}};
    main.template_screen = "Template.QNN";
    main.copy_background = main.copy_controls = main.copy_activation = main.copy_deactivation = true;
    delvo_test::screen_spec parent;
    parent.fill = 0x408000;  // RGB(0, 128, 64)
    parent.activation = {set("birth rate=0.07")};
    parent.deactivation = {set("birth rate=0.01")};
    parent.buttons = {button("From template", from_template, {set("normal life expectancy=60")})};
    delvo_test::screen_spec parts;
    parts.buttons = {button("Linked", linked, {set("birth rate=0.06")})};
    // The next screen's template is not there.
    delvo_test::screen_spec other;
    other.template_screen = "Gone.QNN";
    other.copy_all = true;
    ASSERT_TRUE(delvo_test::write_screen_file(folder + "SCREENS/Main.QNN", main));
    ASSERT_TRUE(delvo_test::write_screen_file(folder + "SCREENS/Template.QNN", parent));
    ASSERT_TRUE(delvo_test::write_screen_file(folder + "SCREENS/Parts.QNN", parts));
    ASSERT_TRUE(delvo_test::write_screen_file(folder + "SCREENS/Other.QNN", other));
  }

  HWND view() {
    auto get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
    return get_view ? get_view()->GetSafeHwnd() : nullptr;
  }

  HWND at_centre(const RECT& r) { return window_at((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  void click_centre(const RECT& r) {
    plat_inject_click(at((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    pump();
  }
};

TEST_F(ScreenTemplates, AScreenShowsItsTemplateAndItsLinkedControlsUntilItIsLeft) {
  // Both activation lists ran: the screen's own and its template's.
  EXPECT_FLOAT_EQ(value(u"normal life expectancy"), 75.0f);
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.07f);
  // The template's background, not the screen's own red.
  EXPECT_EQ(shown_pixel(view(), 400, 300), rgb(0, 128, 64));
  // Three buttons: the screen's own keeps its id; the linked one, whose id
  // it already has, and the template's get ids of their own.
  HWND mine = at_centre(own), link = at_centre(linked), copied = at_centre(from_template);
  EXPECT_EQ(caption_of(mine), "Own");
  EXPECT_EQ(caption_of(link), "Linked");
  EXPECT_EQ(caption_of(copied), "From template");
  EXPECT_EQ(GetDlgCtrlID(mine), 500);
  EXPECT_GE(GetDlgCtrlID(link), 500);
  EXPECT_GE(GetDlgCtrlID(copied), 500);
  EXPECT_NE(GetDlgCtrlID(link), 500);
  EXPECT_NE(GetDlgCtrlID(copied), 500);
  EXPECT_NE(GetDlgCtrlID(link), GetDlgCtrlID(copied));
  // The copies do what their originals do.
  click_centre(from_template);
  EXPECT_FLOAT_EQ(value(u"normal life expectancy"), 60.0f);
  click_centre(linked);
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.06f);
  // Leaving runs the template's deactivation list, and the copies go with
  // the screen. The next screen, whose template is missing, shows the
  // default background and runs nothing of the template before.
  click_centre(own);
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.01f);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(shown_pixel(view(), 400, 300), rgb(GetRValue(face), GetGValue(face), GetBValue(face)));
  EXPECT_EQ(at_centre(linked), view());
  EXPECT_EQ(at_centre(from_template), view());
  // The missing screens were passed over without a word.
  for (const plat_ui_event& e : plat_responder_log()) ADD_FAILURE() << "shown: " << CString(e.text).ToUtf8();
}

}  // namespace screen_templates_test
