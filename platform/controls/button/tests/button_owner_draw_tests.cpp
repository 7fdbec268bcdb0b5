// Owner-drawn buttons: what the parent's WM_DRAWITEM receives for each
// change of state, and the colour messages of the other kinds.
#include <functional>

#include "platform/controls/button/tests/button_fixture.h"

namespace {

using button_test::fixture;

// Checks what an owner-drawn button asks of its parent and which colour message each kind of
// button sends. Both tests put a hook on the window messages and watch what arrives at the parent.
// The first collects an action and state pair for each WM_DRAWITEM and compares the list with a
// table, one fresh button per row. The second answers the colour messages with a red brush, then
// looks in the message log and at one pixel to see whether the brush was used. The hook must be in
// place before a button paints.
struct drawn {
  UINT action;
  UINT state;
};
bool operator==(const drawn& a, const drawn& b) { return a.action == b.action && a.state == b.state; }
// Lets a failed comparison print the pairs. The state is a set of flags, so it prints in hex; the
// stream goes back to decimal for whatever is written after it.
std::ostream& operator<<(std::ostream& os, const drawn& d) {
  return os << "{action " << d.action << ", state 0x" << std::hex << d.state << std::dec << "}";
}

class ButtonOwnerDraw : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    // Returning an empty optional leaves a message unanswered by the hook, so just the parent's
    // WM_DRAWITEM gets TRUE from here.
    window_test::hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (h != parent || m != WM_DRAWITEM) return std::nullopt;
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      seen.push_back(drawn{dis->itemAction, dis->itemState});
      // The record describes the button whatever the action.
      EXPECT_EQ(w, WPARAM(42));
      EXPECT_EQ(dis->CtlType, ODT_BUTTON);
      EXPECT_EQ(dis->CtlID, 42u);
      EXPECT_EQ(dis->itemID, 0u);
      EXPECT_EQ(dis->itemData, 0u);
      EXPECT_NE(dis->hDC, nullptr);
      // Holds if nothing draws inside the button's creation, because current is assigned from the
      // value that creation returns.
      EXPECT_EQ(dis->hwndItem, current);
      EXPECT_EQ(dis->rcItem.left, 0);
      EXPECT_EQ(dis->rcItem.top, 0);
      // The rectangle is in the button's own coordinates: RECT{10, 10, 90, 34} gives 90 - 10 = 80
      // wide and 34 - 10 = 24 high, starting at 0, 0.
      EXPECT_EQ(dis->rcItem.right, 80);
      EXPECT_EQ(dis->rcItem.bottom, 24);
      return TRUE;
    };
  }
  std::vector<drawn> seen;
  HWND current{};
};

TEST_F(ButtonOwnerDraw, DrawItemRecordsForEachChange) {
  using action = std::function<void(HWND)>;
  const action none = [](HWND) {};
  // Builds an action that sends one message. The values are captured by copy, since the action
  // runs long after send has returned.
  auto send = [](UINT m, WPARAM w = 0, LPARAM l = 0) { return [=](HWND b) { SendMessageW(b, m, w, l); }; };
  // The setup is pumped and its records dropped before act runs, so expected lists what act alone
  // causes.
  struct draw_case {
    const char* what;
    action setup;
    action act;
    std::vector<drawn> expected;
  };
  const draw_case cases[] = {
      {"pressed", none, send(BM_SETSTATE, TRUE), {{ODA_SELECT, ODS_SELECTED}}},
      {"focused", none, [](HWND b) { SetFocus(b); }, {{ODA_FOCUS, ODS_FOCUS}}},
      {"released while focused",
       [](HWND b) {
         SetFocus(b);
         SendMessageW(b, BM_SETSTATE, TRUE, 0);
       },
       send(BM_SETSTATE, FALSE), {{ODA_SELECT, ODS_FOCUS}}},
      {"focus lost", [](HWND b) { SetFocus(b); }, [this](HWND) { SetFocus(parent); }, {{ODA_FOCUS, 0}}},
      {"disabled", none, [](HWND b) { EnableWindow(b, FALSE); }, {{ODA_DRAWENTIRE, ODS_DISABLED}}},
      {"made the default", none, send(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE), {{ODA_DRAWENTIRE, ODS_DEFAULT}}},
      {"the default, focused and pressed", send(BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE),
       [](HWND b) {
         // Two changes without pumping in between must still give two records: each draws on its
         // own, and the second carries the focus and default flags along with the new
         // ODS_SELECTED.
         SetFocus(b);
         SendMessageW(b, BM_SETSTATE, TRUE, 0);
       },
       {{ODA_FOCUS, ODS_FOCUS | ODS_DEFAULT}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS | ODS_DEFAULT}}},
      {"a mouse click", none,
       [](HWND b) {
         plat_inject_click(at(b));
       },
       {{ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}}},
      {"redrawn unchanged state says nothing", none, send(BM_SETSTATE, FALSE), {}},
  };
  for (const draw_case& c : cases) {
    SCOPED_TRACE(c.what);
    advance(1000);
    seen.clear();
    current = button("od", BS_OWNERDRAW, RECT{10, 10, 90, 34}, 42);
    pump_until_idle();
    // A new button draws itself whole once, with no state flags set, whatever the row goes on to
    // do.
    const std::vector<drawn> first_paint{{ODA_DRAWENTIRE, 0}};
    EXPECT_EQ(seen, first_paint);
    c.setup(current);
    pump_until_idle();
    seen.clear();
    c.act(current);
    // What the change drew, taken before the thread goes idle: after input
    // the paint check repaints every window in full there, which is no
    // change of the button's.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    EXPECT_EQ(seen, c.expected);
    pump_until_idle();
    // Takes the focus away so the next button starts without it. Records drawn here still pass the
    // hook's checks, as current keeps naming this button, and seen is cleared at the top of the
    // loop.
    SetFocus(parent);
    DestroyWindow(current);
    pump_until_idle();
  }
}

// The parent chooses the background and text colour of check boxes, radio
// buttons and group boxes (WM_CTLCOLORSTATIC); push buttons ask with
// WM_CTLCOLORBTN and keep their face.
TEST_F(ButtonOwnerDraw, ColourMessagesReachTheParent) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  window_test::hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Both messages get the same brush, so the pixel shows whether a kind uses the answer: the
    // push button asks too, yet must keep COLOR_BTNFACE.
    if (h == parent && (m == WM_CTLCOLORSTATIC || m == WM_CTLCOLORBTN)) return reinterpret_cast<LRESULT>(red);
    return std::nullopt;
  };
  struct colour_case {
    const char* what;
    DWORD style;
    UINT message;
    POINT probe;  // a background pixel of the button
    COLORREF colour;
  };
  const colour_case cases[] = {
      {"check box", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC, {70, 2}, RGB(255, 0, 0)},
      {"radio button", BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC, {70, 2}, RGB(255, 0, 0)},
      {"group box caption", BS_GROUPBOX, WM_CTLCOLORSTATIC, {6, 2}, RGB(255, 0, 0)},
      {"push button", BS_PUSHBUTTON, WM_CTLCOLORBTN, {5, 12}, GetSysColor(COLOR_BTNFACE)},
      {"owner draw fills with the parent's brush first", BS_OWNERDRAW, WM_CTLCOLORBTN, {40, 12}, RGB(255, 0, 0)},
  };
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the log so that a message from an earlier row cannot count for this one.
    window_test::clear();
    HWND b = button("b", c.style, RECT{10, 10, 110, 34}, 7, u"Go");
    pump_until_idle();
    bool asked = false;
    for (const window_test::entry& e : window_test::log())
      asked = asked || (e.hwnd == parent && e.message == c.message && reinterpret_cast<HWND>(e.lparam) == b);
    EXPECT_TRUE(asked);
    // The pixel is read after pumping, when the button has painted. The DC covers the client area,
    // so the probe counts from the button's corner.
    HDC dc = GetDC(b);
    EXPECT_EQ(GetPixel(dc, c.probe.x, c.probe.y), c.colour);
    ReleaseDC(b, dc);
    DestroyWindow(b);
  }
  // The hook refers to the local brush, so it is removed before the brush is deleted and the test
  // returns.
  window_test::hook() = nullptr;
  DeleteObject(red);
}

}  // namespace
