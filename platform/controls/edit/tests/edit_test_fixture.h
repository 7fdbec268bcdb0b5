/*
 * Gives the edit control tests a host window, a way to create controls in it, and helpers that
 * type into them and read them back. A test makes an edit, focuses it, passes steps to run, and
 * then compares text_of, sel_of or notes with what it expects. Notifications are picked out of the
 * message log that the base fixture supplies, so clear marks where the counting starts. Fonts
 * placed in the shared list are deleted at teardown.
 */
#pragma once
// A host window with edit controls in it, the notifications they send to it,
// and injected typing.
#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "tests/support/platform_scope.h"

namespace edit_test {

using namespace window_test;

inline const char* note_name(UINT code) {
  switch (code) {
    case EN_SETFOCUS: return "EN_SETFOCUS";
    case EN_KILLFOCUS: return "EN_KILLFOCUS";
    case EN_CHANGE: return "EN_CHANGE";
    case EN_UPDATE: return "EN_UPDATE";
    case EN_MAXTEXT: return "EN_MAXTEXT";
    case EN_HSCROLL: return "EN_HSCROLL";
    case EN_VSCROLL: return "EN_VSCROLL";
    // An unlisted code still shows up in the result, so an unexpected notification fails a
    // comparison instead of vanishing.
    default: return "?";
  }
}

// One input step: text typed, or a key pressed with modifiers held.
struct step {
  // Empty text and a zero key each mean there is none; a step with both would type the text first.
  std::u16string text;
  UINT vk = 0;
  bool shift = false;
  bool ctrl = false;
};
inline step type(std::u16string s) { return step{std::move(s)}; }
inline step key(UINT vk) { return step{u"", vk}; }
inline step shift_key(UINT vk) { return step{u"", vk, true}; }
inline step ctrl_key(UINT vk) { return step{u"", vk, false, true}; }
inline step ctrl_shift_key(UINT vk) { return step{u"", vk, true, true}; }

class edit_fixture : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    plat_clipboard_clear();
    top = make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 240});
    pump_until_idle();
    // Cleared last, so the host's own creation leaves nothing in the log.
    clear();
  }

  // The rectangle is in the host's client coordinates and is turned into a size: the default, 10
  // to 210 by 10 to 34, gives 200 by 24. Every edit gets the id 100, which notes checks, so edits
  // are told apart by handle. A failed creation returns null.
  HWND make_edit(DWORD style, const char16_t* text = u"", RECT r = RECT{10, 10, 210, 34}, HFONT font = nullptr) {
    HWND h = CreateWindowExW(0, u"Edit", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, top, reinterpret_cast<HMENU>(intptr_t(100)), nullptr, nullptr);
    if (h) {
      names()[h] = "edit";
      if (font) SendMessageW(h, WM_SETFONT, WPARAM(font), TRUE);
    }
    return h;
  }

  // The notifications `edit` sent to the host since the log was cleared.
  std::vector<std::string> notes(HWND edit) const {
    std::vector<std::string> out;
    for (const entry& e : log())
      if (e.hwnd == top && e.message == WM_COMMAND && e.lparam == LPARAM(edit)) {
        EXPECT_EQ(LOWORD(e.wparam), 100);
        out.push_back(note_name(HIWORD(e.wparam)));
      }
    return out;
  }

  // Asks for the length first and leaves room for the terminator: "ab" needs a buffer of 3, and
  // the 2 returned by WM_GETTEXT trims it off again.
  static std::u16string text_of(HWND edit) {
    int n = int(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    std::u16string s(size_t(n) + 1, u'\0');
    int got = int(SendMessageW(edit, WM_GETTEXT, WPARAM(s.size()), LPARAM(s.data())));
    s.resize(size_t(got));
    return s;
  }

  // Reads through the pointers rather than the packed result, so positions above 65535 come back
  // whole.
  static std::pair<DWORD, DWORD> sel_of(HWND edit) {
    DWORD a = 0, b = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    return {a, b};
  }

  // Input goes to whichever window has the focus. The queue is drained after each step, so a step
  // sees the full effect of the one before. Modifiers go down before the key and come up in
  // reverse order, so none stays held for the next step.
  static void run(const std::vector<step>& steps) {
    for (const step& s : steps) {
      if (!s.text.empty()) plat_inject_text(s.text);
      if (s.vk) {
        if (s.ctrl) plat_inject_key(VK_CONTROL, true);
        if (s.shift) plat_inject_key(VK_SHIFT, true);
        plat_inject_keypress(s.vk);
        if (s.shift) plat_inject_key(VK_SHIFT, false);
        if (s.ctrl) plat_inject_key(VK_CONTROL, false);
      }
      pump_until_idle();
    }
  }

  static size_t beeps() { return plat_input_recorded().beeps.size(); }

  // A fixed-pitch font and the width of one of its characters.
  HFONT mono(int* char_width) {
    HFONT f = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    fonts.push_back(f);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{};
    GetTextExtentPoint32W(dc, u"0", 1, &sz);
    // The font has to leave the context before it can be deleted at teardown.
    SelectObject(dc, old);
    DeleteDC(dc);
    *char_width = sz.cx;
    return f;
  }

  void TearDown() override {
    // The base teardown runs first, so the fonts still exist while it works.
    fixture::TearDown();
    for (HFONT f : fonts) DeleteObject(f);
    fonts.clear();
    plat_clipboard_clear();
  }

  // Parent of new edits and the window whose WM_COMMANDs notes reads; a test may point it at
  // another host.
  HWND top{};
  std::vector<HFONT> fonts;
  delvo_test::scoped_manual_clock clock;
};

}  // namespace edit_test
