// Styles changed by message, and the colours the parent chooses.
#include "platform/controls/edit/tests/edit_test_fixture.h"
#include "platform/window/surface.h"

using namespace edit_test;

namespace {

// Covers what can change after an edit control exists: its read-only and password states, the font
// it was given, and the colours its parent answers with. The message tests look at both the style
// bits and the behaviour that follows from them. The colour test answers through the fixture's
// hook and then reads a pixel from the painted surface.
class EditStyles : public edit_fixture {};

TEST_F(EditStyles, ReadOnlyByMessage) {
  HWND e = make_edit(0, u"ab");
  SetFocus(e);
  SendMessageW(e, EM_SETSEL, 2, 2);
  EXPECT_TRUE(SendMessageW(e, EM_SETREADONLY, TRUE, 0));
  EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
  run({type(u"x")});
  EXPECT_EQ(text_of(e), u"ab");
  SendMessageW(e, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
  // The same keystroke that was refused above now goes in, at the caret still standing after "ab".
  run({type(u"x")});
  EXPECT_EQ(text_of(e), u"abx");
}

TEST_F(EditStyles, PasswordCharacterByMessage) {
  HWND e = make_edit(ES_PASSWORD, u"pw");
  EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
  SendMessageW(e, EM_SETPASSWORDCHAR, u'#', 0);
  EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'#');
  SendMessageW(e, EM_SETSEL, 0, -1);
  SendMessageW(e, WM_COPY, 0, 0);
  // SetUp emptied the clipboard, so any text here would have come from the masked control.
  EXPECT_FALSE(plat_clipboard_has_text());
  SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);  // shown again, and copied again
  EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD);
  // The selection made before the first copy still stands, so nothing needs selecting again.
  SendMessageW(e, WM_COPY, 0, 0);
  EXPECT_EQ(plat_clipboard_text(), u"pw");
  HWND multi = make_edit(ES_MULTILINE | ES_PASSWORD, u"shown", RECT{10, 50, 210, 100});
  // A multiline edit takes no password character, even with ES_PASSWORD among its styles.
  EXPECT_EQ(SendMessageW(multi, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(EditStyles, ItsOwnerMayDeleteTheFontFirst) {
  HFONT f = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HWND e = make_edit(ES_AUTOHSCROLL, u"text", RECT{10, 10, 110, 34}, f);
  SetFocus(e);
  pump_until_idle();
  EXPECT_TRUE(DeleteObject(f));  // the control does not hold it selected
  // Forces a repaint after the font is gone, so both drawing and typing have to cope with the
  // deleted handle.
  InvalidateRect(e, nullptr, TRUE);
  run({key(VK_END), type(u"more")});
  EXPECT_EQ(text_of(e), u"textmore");
}

TEST_F(EditStyles, TheParentChoosesTheColours) {
  struct colour_case {
    const char* what;
    DWORD style;
    UINT asked;
  };
  const colour_case cases[] = {
      {"editable", 0, WM_CTLCOLOREDIT},
      {"read-only", ES_READONLY, WM_CTLCOLORSTATIC},
      {"disabled", WS_DISABLED, WM_CTLCOLORSTATIC},
  };
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  hook() = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Returning nullopt leaves a message to its usual handling; only the two colour questions sent
    // to the host are answered here.
    if (h != top || (m != WM_CTLCOLOREDIT && m != WM_CTLCOLORSTATIC)) return std::nullopt;
    SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
    return LRESULT(red);
  };
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(c.style, u"", RECT{10, 10, 110, 34});
    // Drops the messages of creation, so the trace holds only what painting asks, which must be
    // one question of the right kind.
    clear();
    pump_until_idle();
    EXPECT_EQ(trace({WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC}),
              std::vector<std::string>{std::string("top:") + plat_message_name(c.asked)});
    POINT origin{};
    cairo_surface_t* s = plat_window_surface(e, &origin);
    ASSERT_NE(s, nullptr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(s);
    // The stride is in bytes, so the row is found before the cast to pixels. Point (50, 12) is the
    // middle of the 100 by 24 control, and its empty text leaves only background there.
    auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 (origin.y + 12) * cairo_image_surface_get_stride(s));
    EXPECT_EQ(px[origin.x + 50] & 0xFFFFFF, 0xFF0000u);
    DestroyWindow(e);
  }
  // The hook refers to this test's locals and must go before they do.
  hook() = nullptr;
  DeleteObject(red);
}

}  // namespace
