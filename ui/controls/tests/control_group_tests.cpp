// The control-group table: the group's current member is the button
// clicked last, drawn with its own colours; a click on another member
// moves the look to it; a destroyed member leaves its group (every group it
// was current in) without one.
#include <cairo.h>

#include "platform/window/surface.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

class control_group : public controls_test {
 protected:
  test_screen screen;

  CCommandBtn* AddButton(int left, const char16_t* caption) {
    auto* button = new CCommandBtn;
    button->nLeft = left;
    button->nTop = 20;
    button->nWidth = 100;
    button->nHeight = 40;
    button->m_prop.strWindowText = caption;
    button->m_prop.bInGroup = 1;
    button->m_prop.bActOnConditions = 1;  // the look of the group's current member
    button->m_prop.nGroupKey = 7;
    button->m_fill[0].clrFill = RGB(200, 200, 200);
    button->m_fill[2].clrFill = RGB(220, 40, 40);  // the group's current member
    screen.doc()->AddControl(button);
    return button;
  }
  // The colour the display shows near the button's top-left corner, inside
  // its edge and away from its caption.
  COLORREF ShownColour(CControl* button) {
    cairo_surface_t* image = plat_window_image(screen.frame.GetSafeHwnd());
    if (!image) return CLR_INVALID;
    RECT outer{};
    ::GetWindowRect(screen.frame.GetSafeHwnd(), &outer);
    POINT at{6, 6};
    ::ClientToScreen(button->GetSafeHwnd(), &at);
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) +
                               (at.y - outer.top) * cairo_image_surface_get_stride(image);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[at.x - outer.left];
    cairo_surface_destroy(image);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
};

TEST_F(control_group, the_button_clicked_last_is_the_groups_and_shows_it) {
  CCommandBtn* first = AddButton(20, u"First");
  CCommandBtn* second = AddButton(160, u"Second");
  screen.view->CreateScreenControls(FALSE);
  screen.show();
  // Each registered itself as its window was made.
  EXPECT_TRUE(GetGroupControl(7) == first || GetGroupControl(7) == second);
  EXPECT_EQ(GetGroupControl(8), nullptr);

  click_at(first, POINT{50, 30});
  EXPECT_EQ(GetGroupControl(7), first);
  EXPECT_EQ(ShownColour(first), RGB(220, 40, 40));
  EXPECT_EQ(ShownColour(second), RGB(200, 200, 200));

  click_at(second, POINT{50, 30});
  EXPECT_EQ(GetGroupControl(7), second);
  EXPECT_EQ(ShownColour(first), RGB(200, 200, 200));
  EXPECT_EQ(ShownColour(second), RGB(220, 40, 40));

  // The current member goes: the group has none, and the next click
  // registers the clicked one under the same key.
  screen.doc()->RemoveControl(second);
  EXPECT_EQ(GetGroupControl(7), nullptr);
  click_at(first, POINT{50, 30});
  EXPECT_EQ(GetGroupControl(7), first);
  // A control registered under two keys and then destroyed leaves neither
  // entry pointing at it.
  SetGroupControl(9, first);
  ForgetGroupControl(first);
  EXPECT_EQ(GetGroupControl(9), nullptr);
  EXPECT_EQ(GetGroupControl(7), nullptr);
}

}  // namespace
