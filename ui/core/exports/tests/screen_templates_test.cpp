// Screens that take part of themselves from other screens, inside
// libDelvoU.so with the real core and engine as the runtime player shows
// them: a template's background, command lists and controls, controls
// linked from another screen, and a background picture in each placement,
// as the player scales it and as a partial repaint shows it.
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/png.h"
#include "platform/win32/metrics.h"
#include "platform/window/paint_check.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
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

// The view's client area as drawn, a new image.
cairo_surface_t* shown_view(HWND view) {
  POINT origin{};
  cairo_surface_t* whole = plat_window_surface(view, &origin);
  RECT r{};
  GetClientRect(view, &r);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.right, r.bottom);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, whole, -origin.x, -origin.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return image;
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
  static constexpr RECT own{10, 10, 70, 40}, linked{10, 60, 70, 90}, from_template{10, 110, 70, 140};
  // The template's blue rectangle.
  static constexpr RECT shape{80, 42, 100, 58};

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
    main.copy_background = main.copy_controls = main.copy_activation = main.copy_deactivation = main.copy_shapes =
        true;
    delvo_test::screen_spec parent;
    parent.fill = 0x408000;  // RGB(0, 128, 64)
    parent.activation = {set("birth rate=0.07")};
    parent.deactivation = {set("birth rate=0.01")};
    parent.buttons = {button("From template", from_template, {set("normal life expectancy=60")})};
    parent.shapes = {{shape.left, shape.top, shape.right, shape.bottom, 0xC00000}};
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
  // The template's background, not the screen's own red, and its shape.
  EXPECT_EQ(shown_pixel(view(), 400, 300), rgb(0, 128, 64));
  EXPECT_EQ(shown_pixel(view(), 90, 50), rgb(0, 0, 192));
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
  EXPECT_EQ(shown_pixel(view(), 90, 50), rgb(GetRValue(face), GetGValue(face), GetBValue(face)));
  // The missing screens were passed over without a word.
  for (const plat_ui_event& e : plat_responder_log()) ADD_FAILURE() << "shown: " << CString(e.text).ToUtf8();
}

// The same project in a player that scales its screens by 2 across and 1.5
// down (laid out for 144 by 128 on a display of 288 by 192, it resizes),
// with screens of a background picture of 12 by 8 pixels, four coloured
// quarters with a black top-left pixel, on a blue-grey screen of 96 by 64.
class ScreenPictures : public ScreenTemplates {
 protected:
  delvo_test::sample_project Project() const override {
    delvo_test::sample_project p;
    p.screen_x = 144;
    p.screen_y = 128;
    p.extra_properties = "resize=1\r\n";
    return p;
  }

  void ProjectWritten(const std::string& folder) override {
    ScreenTemplates::ProjectWritten(folder);
    plat_set_screen_size(288, 192);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 12, 8);
    cairo_t* cr = cairo_create(picture);
    const int quarters[4][3] = {{204, 0, 0}, {0, 153, 0}, {0, 0, 204}, {230, 204, 0}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr, quarters[i][0] / 255.0, quarters[i][1] / 255.0, quarters[i][2] / 255.0);
      cairo_rectangle(cr, (i % 2) * 6, (i / 2) * 4, 6, 4);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::filesystem::create_directories(folder + "IMAGES");
    ASSERT_TRUE(save_png(picture, folder + "IMAGES/quarters.png"));
    cairo_surface_destroy(picture);
    for (int placement = 1; placement <= 7; ++placement) {
      delvo_test::screen_spec screen;
      screen.fill = 0xC8B4A0;  // RGB(160, 180, 200)
      screen.picture = "quarters.png";
      screen.picture_placement = placement;
      ASSERT_TRUE(delvo_test::write_screen_file(folder + "SCREENS/Picture" + std::to_string(placement) + ".QNN", screen));
    }
  }

  void TearDown() override {
    SampleLibraryHost::TearDown();
    plat_set_screen_size(1280, 1024);
  }

  // Opens the screen as the host opens one by name, in a view of the size
  // given.
  void show(int placement, int width = 96, int height = 64) {
    MoveWindow(view(), 0, 0, width, height, TRUE);
    const std::u16string name = u"Picture" + std::u16string(1, char16_t(u'0' + placement)) + u".QNN";
    ASSERT_EQ(open(name.c_str(), 0, 0, 0), 1);
    pump();
    UpdateWindow(view());
  }
};

HWND child_captioned(HWND parent, const std::string& caption) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (caption_of(c) == caption) return c;
  return nullptr;
}

TEST_F(ScreenPictures, TheCopiesFromATemplateAndALinkScaleWithTheScreen) {
  const struct {
    const char* caption;
    RECT scaled;
  } rows[] = {{"Own", {20, 15, 140, 60}}, {"Linked", {20, 90, 140, 135}}, {"From template", {20, 165, 140, 210}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    HWND button = child_captioned(view(), row.caption);
    ASSERT_TRUE(button != nullptr);
    RECT r{};
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, view(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, row.scaled.left);
    EXPECT_EQ(r.top, row.scaled.top);
    EXPECT_EQ(r.right, row.scaled.right);
    EXPECT_EQ(r.bottom, row.scaled.bottom);
  }
  // The template's shape, (80, 42)-(100, 58), lies at (160, 63)-(200, 87).
  EXPECT_EQ(shown_pixel(view(), 195, 84), rgb(0, 0, 192));
  EXPECT_EQ(shown_pixel(view(), 205, 84), rgb(0, 128, 64));
}

TEST_F(ScreenPictures, EachPlacementDrawsThePictureWhereItSaysAndAPartialRepaintAgrees) {
  const struct {
    int placement;
    const char* golden;
    int width = 96, height = 64;
  } rows[] = {
      {1, "screen_picture_tiled"},       {2, "screen_picture_centred"},     {3, "screen_picture_top_left"},
      {4, "screen_picture_top_right"},   {5, "screen_picture_bottom_left"}, {6, "screen_picture_bottom_right"},
      // Larger than its window, a centred picture starts above and left of it.
      {2, "screen_picture_centred_in_less", 16, 8},
      {7, "screen_picture_stretched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.golden);
    show(row.placement, row.width, row.height);
    cairo_surface_t* image = shown_view(view());
    EXPECT_TRUE(delvo_test::matches_golden(image, row.golden));
    cairo_surface_destroy(image);
    // Boxes that cut through the picture and the tiles' seams, repainted
    // alone, show what the whole repaint shows.
    for (const RECT& box : {RECT{5, 3, 31, 17}, RECT{40, 20, 57, 45}, RECT{70, 50, 96, 64}}) {
      InvalidateRect(view(), &box, TRUE);
      UpdateWindow(view());
      EXPECT_TRUE(plat_paint_check_compare()) << box.left << "," << box.top;
    }
  }
  // The stretched picture keeps the size of its first paint when the
  // window grows.
  MoveWindow(view(), 0, 0, 120, 80, TRUE);
  UpdateWindow(view());
  EXPECT_EQ(shown_pixel(view(), 95, 63), rgb(230, 204, 0));
  EXPECT_EQ(shown_pixel(view(), 100, 70), rgb(160, 180, 200));
  EXPECT_TRUE(plat_paint_check_compare());
}

}  // namespace screen_templates_test
