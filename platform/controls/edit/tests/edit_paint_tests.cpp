// The look of edit controls: one picture of the common styles, compared with
// its golden image.
#include "platform/controls/edit/tests/edit_test_fixture.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

using namespace edit_test;

namespace {

// Draws nine edit controls with different styles in one host window and compares the host's
// surface with a stored picture, so a change in text, alignment, wrapping or selection drawing
// fails one test. Selections and focus are set before the queue is drained, because the comparison
// reads what has been painted by then.
class EditPaint : public edit_fixture {};

TEST_F(EditPaint, StylesAgainstTheirGolden) {
  register_class(u"EditHost", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_3DFACE + 1)));
  HWND host = make("host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0, 0, u"EditHost");
  top = host;  // the edits below are the host's
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Shell Dlg");
  // TearDown deletes what is in this list, so the test must not delete the font itself.
  fonts.push_back(font);
  struct item {
    DWORD style;
    const char16_t* text;
    RECT r;
  };
  const item items[] = {
      {ES_AUTOHSCROLL, u"Single line text", {10, 10, 150, 30}},
      {ES_AUTOHSCROLL | ES_PASSWORD, u"secret", {10, 40, 150, 60}},
      {ES_AUTOHSCROLL | ES_READONLY, u"Read-only", {10, 70, 150, 90}},
      {ES_AUTOHSCROLL | WS_DISABLED, u"Disabled", {10, 100, 150, 120}},
      {ES_AUTOHSCROLL, u"Selected text", {10, 130, 150, 150}},
      {ES_AUTOHSCROLL | ES_NOHIDESEL, u"Kept selection", {10, 160, 150, 180}},
      {ES_MULTILINE, u"A multiline edit wraps its words at the right edge.\r\nTab\tstop.", {160, 10, 290, 100}},
      {ES_AUTOHSCROLL | ES_RIGHT | ES_MULTILINE, u"right", {160, 110, 290, 130}},
      {ES_AUTOHSCROLL | ES_CENTER | ES_MULTILINE, u"centre", {160, 140, 290, 160}},
  };
  std::vector<HWND> edits;
  for (const item& it : items) edits.push_back(make_edit(it.style, it.text, it.r, font));
  // Units 0 to 8 cover "Selected"; in the next edit 5 to 14 cover "selection", which ES_NOHIDESEL
  // keeps visible without the focus.
  SendMessageW(edits[4], EM_SETSEL, 0, 8);
  SendMessageW(edits[5], EM_SETSEL, 5, 14);
  SetFocus(edits[4]);
  pump_until_idle();
  cairo_surface_t* surface = plat_window_surface(host, nullptr);
  // Stops here, since the comparison needs a surface to read.
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(surface, "edit_styles"));
}

}  // namespace
