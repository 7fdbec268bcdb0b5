// What a window paints over and what paints over it in the shared surface:
// a repaint of one window (as a display shows it, without the whole window
// drawn again) leaves the same pixels as a fresh full paint; frames of
// children come back after their parent paints over them; where siblings
// overlap, one shows in every paint and the other is cut away, or a
// transparent one is drawn over the other.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/tests/window_pixels.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/window/surface.h"

using namespace window_test;

namespace {

using WindowCovering = fixture;

// Transparent edits (a hollow brush from the parent, WS_EX_TRANSPARENT, as
// the screens' edit boxes are) whose text changes, on a parent with a
// background and, beside them, an opaque child the parent's repaint
// passes over. After the pump, or after a redraw at once, the pixels are
// those of a full paint: the old text is gone, nothing else is lost.
TEST_F(WindowCovering, ATransparentChildRepaintedAloneLooksAsAFullPaint) {
  register_class(u"FaceWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  static HWND opaque = nullptr;
  hook() = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CTLCOLOREDIT) return LRESULT(GetStockObject(HOLLOW_BRUSH));
    if (m == WM_PAINT && h == opaque) {  // a picture of its own, all over
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH b = CreateSolidBrush(RGB(0, 0, 200));
      RECT all{0, 0, 40, 26};
      FillRect(dc, &all, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    return std::nullopt;
  };
  struct change_case {
    const char* what;
    DWORD parent_style;
    bool at_once;  // RedrawWindow with RDW_UPDATENOW on each edit
  };
  const change_case cases[] = {
      {"painted by the pump", 0, false},
      {"painted by the pump, parent with WS_CLIPCHILDREN", WS_CLIPCHILDREN, false},
      {"redrawn at once", 0, true},
      {"redrawn at once, parent with WS_CLIPCHILDREN", WS_CLIPCHILDREN, true},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND p = make("p", WS_POPUP | WS_VISIBLE | c.parent_style, RECT{0, 0, 120, 70}, nullptr, 0, 0, u"FaceWnd");
    HWND first = CreateWindowExW(WS_EX_TRANSPARENT, u"Edit", u"1234", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 50, 20,
                                 p, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(WS_EX_TRANSPARENT, u"Edit", u"55", WS_CHILD | WS_VISIBLE | WS_BORDER, 60, 40, 50, 20,
                                  p, nullptr, nullptr, nullptr);
    // Between the two edits: the parent's one update rectangle covers it.
    opaque = make("opaque", WS_CHILD | WS_VISIBLE, RECT{60, 4, 100, 30}, p, 1);
    pump_until_idle();
    cairo_surface_destroy(plat_window_image(p));
    SetWindowTextW(first, u"8888");
    SetWindowTextW(second, u"-1");
    if (c.at_once)
      for (HWND e : {first, second}) RedrawWindow(e, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pump_until_idle();
    EXPECT_EQ(unlike_a_full_paint(p), 0);
    EXPECT_EQ(client_pixel(opaque, 20, 13), RGB(0, 0, 200));
    DestroyWindow(p);
  }
  opaque = nullptr;
}

// A parent that paints over its children's frames has them drawn again:
// a border under a parent repainted alone, and one two levels down under a
// borderless middle window when the whole window is drawn.
TEST_F(WindowCovering, ChildFramesComeBackAfterTheParentPaintsOverThem) {
  register_class(u"FaceWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  HWND top = make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 80}, nullptr, 0, 0, u"FaceWnd");
  HWND middle = make("middle", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 80}, top, 1, 0, u"FaceWnd");
  HWND boxed = make("boxed", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 40, 30}, middle, 2, 0, u"FaceWnd");
  HWND plain_parent = make("plain", WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 80}, nullptr, 0, 0, u"FaceWnd");
  HWND under_plain = make("under", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 40, 30}, plain_parent, 3, 0,
                          u"FaceWnd");
  pump_until_idle();
  const COLORREF black = RGB(0, 0, 0);

  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(frame_pixel(boxed, 0, 0), black) << "through a borderless middle window";

  InvalidateRect(plain_parent, nullptr, TRUE);
  pump_until_idle();
  EXPECT_EQ(frame_pixel(under_plain, 0, 0), black) << "after the parent painted alone";
  EXPECT_EQ(frame_pixel(under_plain, 29, 19), black);
}

// Two overlapping siblings, the first created above the second: where
// they meet, one shows and the other's drawing is cut away there, whether
// it draws in a paint or at any time. The one above shows, unless it is
// transparent (what lies under it shows through), or the one below lies
// within it (held, as by a group box) or shares only its edge (dialog
// items rounded up from dialog units) and is not marked WS_CLIPSIBLINGS.
TEST_F(WindowCovering, WhereSiblingsMeetOneShowsAndTheOtherIsCutAway) {
  struct sibling_case {
    const char* what;
    RECT lower_rect;
    DWORD lower_style, upper_ex;
    bool lower_shows;
  };
  const COLORREF upper_colour = RGB(0, 160, 0), lower_colour = RGB(200, 0, 0);
  const RECT across{20, 20, 50, 50}, within{20, 20, 35, 35}, edge{39, 20, 55, 35};
  const sibling_case cases[] = {
      {"lower across the upper's edge", across, 0, 0, false},
      {"lower across it, with WS_CLIPSIBLINGS", across, WS_CLIPSIBLINGS, 0, false},
      {"upper transparent", across, WS_CLIPSIBLINGS, WS_EX_TRANSPARENT, true},
      {"lower within the upper", within, 0, 0, true},
      {"lower within it, with WS_CLIPSIBLINGS", within, WS_CLIPSIBLINGS, 0, false},
      {"lower sharing the upper's last column", edge, 0, 0, true},
      {"lower sharing it, with WS_CLIPSIBLINGS", edge, WS_CLIPSIBLINGS, 0, false},
  };
  for (const sibling_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 60});
    const RECT upper_rect{10, 10, 40, 40};
    HWND upper = make("upper", WS_CHILD | WS_VISIBLE, upper_rect, p, 1, c.upper_ex);
    HWND lower = make("lower", WS_CHILD | WS_VISIBLE | c.lower_style, c.lower_rect, p, 2);
    ASSERT_EQ(GetWindow(p, GW_CHILD), upper);
    pump_until_idle();
    const POINT probe{c.lower_rect.left, c.lower_rect.top + 5};  // in both (parent coordinates)
    // Each drawn last once; a transparent window is drawn over (it shows
    // what lies under it only as painted before it), so only once there.
    for (int round = c.upper_ex ? 1 : 0; round < 2; ++round) {
      fill_client(round ? upper : lower, RECT{0, 0, 30, 30}, round ? upper_colour : lower_colour);
      fill_client(round ? lower : upper, RECT{0, 0, 30, 30}, round ? lower_colour : upper_colour);
      EXPECT_EQ(client_pixel(p, probe.x, probe.y), c.lower_shows ? lower_colour : upper_colour);
      EXPECT_EQ(client_pixel(p, 12, 12), upper_colour) << "the upper alone";
    }
    // The mouse finds the one that shows (a transparent window takes it
    // all the same: it only lets the picture beneath show through).
    EXPECT_EQ(WindowFromPoint(probe), c.lower_shows && !c.upper_ex ? lower : upper);
    // The cut-away part is not visible to the other's context either.
    HWND cut = c.lower_shows ? upper : lower;
    const RECT& cut_rect = c.lower_shows ? upper_rect : c.lower_rect;
    HDC dc = GetDC(cut);
    EXPECT_EQ(PtVisible(dc, probe.x - cut_rect.left, probe.y - cut_rect.top), c.upper_ex ? TRUE : FALSE);
    ReleaseDC(cut, dc);
    DestroyWindow(p);
  }
}

// Siblings that did not meet when they last drew meet once one is moved,
// sized, shown or made: the one above cuts the other from then on.
TEST_F(WindowCovering, SiblingsThatComeToMeetCutEachOtherAtOnce) {
  struct change_case {
    const char* what;
    void (*change)(HWND upper, HWND lower);
  };
  const change_case cases[] = {
      {"the upper moved over the lower",
       [](HWND upper, HWND) { SetWindowPos(upper, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
      {"the upper grown over the lower",
       [](HWND upper, HWND) { SetWindowPos(upper, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER); }},
      {"a hidden window shown over the lower",
       [](HWND upper, HWND) {
         SetWindowPos(upper, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
         ShowWindow(upper, SW_SHOWNA);
       }},
  };
  const COLORREF upper_colour = RGB(0, 160, 0), lower_colour = RGB(200, 0, 0);
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 80});
    HWND upper = make("upper", WS_CHILD | WS_VISIBLE, RECT{0, 0, 15, 15}, p, 1);
    HWND lower = make("lower", WS_CHILD | WS_VISIBLE, RECT{30, 30, 60, 60}, p, 2);
    pump_until_idle();
    fill_client(lower, RECT{0, 0, 30, 30}, lower_colour);  // alone: nothing cut
    c.change(upper, lower);
    pump_until_idle();
    fill_client(upper, RECT{0, 0, 40, 40}, upper_colour);
    fill_client(lower, RECT{0, 0, 30, 30}, lower_colour);
    EXPECT_EQ(client_pixel(p, 33, 33), upper_colour);
    EXPECT_EQ(client_pixel(p, 55, 55), lower_colour);
    DestroyWindow(p);
  }
}

// Each window of `colours` paints itself all over in its colour (the map
// outlives the hook: the tests keep it static).
void paint_in_colours(std::map<HWND, COLORREF>& colours) {
  hook() = [&colours](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT || !colours.count(h)) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all{};
    GetClientRect(h, &all);
    HBRUSH b = CreateSolidBrush(colours[h]);
    FillRect(dc, &all, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
}

// Siblings that overlap, each repainted alone (as a display shows one
// window changed) and then the two in one paint: the pixels are always
// those of a full paint, whichever sibling shows where they meet.
TEST_F(WindowCovering, OverlappingSiblingsRepaintedAloneLookAsAFullPaint) {
  static std::map<HWND, COLORREF> colours;
  colours.clear();
  paint_in_colours(colours);
  struct overlap_case {
    const char* what;
    RECT upper, lower;
  };
  const overlap_case cases[] = {
      {"across an edge", RECT{10, 10, 60, 60}, RECT{40, 40, 90, 90}},
      {"the lower held within the upper", RECT{10, 10, 90, 90}, RECT{30, 30, 60, 50}},
      {"the upper within the lower", RECT{30, 30, 60, 50}, RECT{10, 10, 90, 90}},
      {"sharing an edge", RECT{10, 10, 50, 50}, RECT{49, 20, 90, 60}},
  };
  for (const overlap_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND upper = make("upper", WS_CHILD | WS_VISIBLE, c.upper, p, 1);
    HWND lower = make("lower", WS_CHILD | WS_VISIBLE, c.lower, p, 2);
    colours = {{upper, RGB(0, 160, 0)}, {lower, RGB(200, 0, 0)}};
    pump_until_idle();
    for (HWND alone : {upper, lower}) {
      SCOPED_TRACE(alone == upper ? "upper alone" : "lower alone");
      colours[alone] = colours[alone] ^ 0x303030;
      InvalidateRect(alone, nullptr, TRUE);
      pump_until_idle();
      EXPECT_EQ(unlike_a_full_paint(p), 0);
    }
    DestroyWindow(p);
  }
  colours.clear();
}

// A transparent sibling above an opaque one it overlaps (a text laid over a
// picture) is drawn over it: its mark shows there and, around the mark,
// the picture beneath, in a full paint, after either window is repainted
// alone (by the pump, or at once and then the pump) and so on a display. Where the one below
// lies within it, the one below still shows. The mouse finds the
// transparent one, as before.
TEST_F(WindowCovering, ATransparentSiblingIsDrawnOverTheOneBeneathIt) {
  register_class(u"FaceWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  // An opaque window fills its client area; a transparent one marks all
  // of it but a margin of 4 pixels, where what lies beneath shows.
  static std::map<HWND, COLORREF> colours;
  colours.clear();
  hook() = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT || !colours.count(h)) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{};
    GetClientRect(h, &r);
    if (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT) InflateRect(&r, -4, -4);
    HBRUSH b = CreateSolidBrush(colours[h]);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  struct over_case {
    const char* what;
    RECT upper, lower;
    DWORD lower_style;
    POINT mark, margin;  // in both windows: in the upper's mark, in its margin
    bool lower_shows;    // at `mark`
  };
  const over_case cases[] = {
      {"a text laid within a picture", RECT{30, 30, 60, 50}, RECT{10, 10, 90, 90}, 0, {45, 40}, {31, 31}, false},
      {"across the picture's edge", RECT{50, 50, 95, 95}, RECT{10, 10, 70, 70}, 0, {60, 60}, {52, 52}, false},
      {"within a picture with WS_CLIPSIBLINGS", RECT{30, 30, 60, 50}, RECT{10, 10, 90, 90}, WS_CLIPSIBLINGS,
       {45, 40}, {31, 31}, false},
      {"a picture held within it", RECT{10, 10, 90, 90}, RECT{30, 30, 60, 50}, 0, {45, 40}, {45, 40}, true},
  };
  const COLORREF upper_colour = RGB(0, 0, 200), lower_colour = RGB(200, 0, 0);
  for (const over_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, 0, u"FaceWnd");
    HWND upper = make("upper", WS_CHILD | WS_VISIBLE, c.upper, p, 1, WS_EX_TRANSPARENT);
    HWND lower = make("lower", WS_CHILD | WS_VISIBLE | c.lower_style, c.lower, p, 2);
    colours = {{upper, upper_colour}, {lower, lower_colour}};
    pump_until_idle();
    auto looks_right = [&](const char* after) {
      SCOPED_TRACE(after);
      EXPECT_EQ(client_surface_pixel(p, c.mark.x, c.mark.y), c.lower_shows ? colours[lower] : colours[upper]);
      EXPECT_EQ(client_surface_pixel(p, c.margin.x, c.margin.y), colours[lower]);
    };
    looks_right("shown");
    for (bool at_once : {false, true})
      for (HWND alone : {upper, lower}) {
        colours[alone] = colours[alone] ^ 0x303030;
        if (at_once)
          RedrawWindow(alone, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        else
          InvalidateRect(alone, nullptr, TRUE);
        pump_until_idle();
        looks_right(alone == upper ? (at_once ? "the upper at once" : "the upper alone")
                                   : (at_once ? "the lower at once" : "the lower alone"));
        EXPECT_EQ(unlike_a_full_paint(p), 0);
        looks_right("a full paint");
      }
    EXPECT_EQ(WindowFromPoint(c.mark), upper);
    DestroyWindow(p);
  }
  colours.clear();
}

// A child that only changes its place among its siblings shows something
// new only where it overlaps a sibling it passed: raised over the one it
// overlaps it paints and is seen there, lowered under it that sibling
// paints, and raised over siblings it does not touch nothing paints at all.
TEST_F(WindowCovering, ARestackedChildPaintsOnlyWhereItPassesASibling) {
  static std::map<HWND, COLORREF> colours;
  colours.clear();
  paint_in_colours(colours);
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 60});
  HWND a = make("a", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{10, 10, 40, 40}, p, 1);
  HWND b = make("b", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{20, 20, 50, 50}, p, 2);
  HWND c = make("c", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{60, 10, 90, 40}, p, 3);
  colours = {{a, RGB(200, 0, 0)}, {b, RGB(0, 160, 0)}, {c, RGB(0, 0, 200)}};
  pump_until_idle();
  ASSERT_EQ(client_pixel(p, 30, 30), colours[a]) << "the first made lies above";
  struct restack_case {
    const char* what;
    HWND child, after;
    std::set<std::string> painted;
    COLORREF in_overlap;
  };
  const restack_case cases[] = {
      {"raised over siblings it does not touch", c, HWND_TOP, {}, colours[a]},
      {"raised over the sibling it overlaps", b, HWND_TOP, {"b"}, colours[b]},
      {"lowered under it", b, HWND_BOTTOM, {"a"}, colours[a]},
  };
  for (const restack_case& r : cases) {
    SCOPED_TRACE(r.what);
    log().clear();
    SetWindowPos(r.child, r.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pump_until_idle();
    std::set<std::string> painted;
    for (const entry& e : log())
      if (e.message == WM_PAINT) painted.insert(names()[e.hwnd]);
    EXPECT_EQ(painted, r.painted);
    EXPECT_EQ(client_pixel(p, 30, 30), r.in_overlap);
  }
  DestroyWindow(p);
}

// A child hidden or moved shows its parent again where it stood.
TEST_F(WindowCovering, AHiddenOrMovedChildShowsItsParentWhereItStood) {
  register_class(u"FaceWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  struct away_case {
    const char* what;
    void (*act)(HWND);
  };
  const away_case cases[] = {
      {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }},
      {"moved", [](HWND c) { SetWindowPos(c, nullptr, 5, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
  };
  for (const away_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A frame and caption put the client away from the window's corner.
    HWND p = make("p", WS_POPUP | WS_VISIBLE | WS_CAPTION, RECT{100, 100, 220, 200}, nullptr, 0, 0, u"FaceWnd");
    HWND child = make("child", WS_CHILD | WS_VISIBLE, RECT{30, 5, 60, 25}, p, 1);
    pump_until_idle();
    fill_client(child, RECT{0, 0, 30, 20}, RGB(200, 0, 0));
    c.act(child);
    pump_until_idle();
    EXPECT_EQ(client_pixel(p, 45, 15), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(p);
  }
}

}  // namespace
