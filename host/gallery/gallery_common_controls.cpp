// The gallery's window of the common controls: a trackbar, an up-down with
// its buddy, a progress bar, a tab control, a tree with check boxes, a
// toolbar, and a tooltip shown over the trackbar.
#include <string>

#include "host/gallery/gallery_scenes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/progress.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/toolbar.h"
#include "platform/win32/tooltips.h"
#include "platform/win32/trackbar.h"
#include "platform/win32/tree_view.h"
#include "platform/win32/updown.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

// Size of the client area; the caption and borders are added on top of it when the window is made.
constexpr int WIDTH = 440, HEIGHT = 260;

// Leaves every message to the default handling, so notifications from the controls get no answer
// of the gallery's own.
LRESULT common_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The static's initializer runs on the first call only. A failed registration is remembered as
// well: later calls return false without trying again.
bool common_class() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = common_proc;
    // Windows accepts a system colour index plus one in place of a brush handle; the added one
    // keeps colour index 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"DelvoGalleryCommon";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

// Makes one child control, null on failure. For a child window the menu argument carries the
// control's id, hence the cast of `id`. The font is a stock object, which nobody has to delete.
HWND make(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, HWND parent, int id) {
  HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  if (hwnd) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return hwnd;
}

// Three toolbar pictures: a filled square, a frame and a bar.
HIMAGELIST toolbar_pictures() {
  // The mask is needed for ImageList_AddMasked below, and the caller has to destroy the list.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
  HDC screen = GetDC(nullptr);
  // Made from the screen's DC, since a bitmap compatible with a fresh memory DC would be
  // monochrome. Its 48 pixels hold three pictures of 16.
  HBITMAP strip = CreateCompatibleBitmap(screen, 48, 16);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 48, 16};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255)), blue = CreateSolidBrush(RGB(0, 64, 192)),
         green = CreateSolidBrush(RGB(0, 128, 0)), red = CreateSolidBrush(RGB(192, 0, 0));
  FillRect(dc, &all, key);
  // Each shape sits in its own 16-pixel cell, three pixels from the cell's left edge: 0 + 3, 16 +
  // 3 and 32 + 3.
  RECT square{3, 3, 13, 13}, frame{19, 3, 29, 13}, bar{35, 6, 45, 10};
  FillRect(dc, &square, blue);
  FrameRect(dc, &frame, green);
  FillRect(dc, &bar, red);
  // The strip must be out of the DC before the image list reads it, and before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Cuts the strip into three images and makes the magenta pixels transparent. The list keeps its
  // own copy, so the strip can go afterwards.
  ImageList_AddMasked(list, strip, RGB(255, 0, 255));
  DeleteObject(strip);
  for (HBRUSH b : {key, blue, green, red}) DeleteObject(b);
  return list;
}

// Appends an item as the last child of `parent` and returns its handle, which serves as the parent
// of further items.
HTREEITEM tree_add(HWND tree, HTREEITEM parent, const char16_t* text, bool checked) {
  TVINSERTSTRUCTW is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_STATE;
  is.item.pszText = const_cast<LPWSTR>(text);
  is.item.stateMask = TVIS_STATEIMAGEMASK;
  // The check box is the item's state image: 1 is the empty box and 2 the ticked one, as 0 means
  // no state image. The macro moves the index into bits 12 to 15, so 2 becomes 0x2000.
  is.item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&is)));
}

}  // namespace

cairo_surface_t* gallery_common_controls_image() {
  if (!common_class()) return nullptr;
  RECT frame{0, 0, WIDTH, HEIGHT};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Grows the wanted client area to the outer window. Left and top turn negative, which is why the
  // size below is taken from differences.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND w = CreateWindowExW(0, u"DelvoGalleryCommon", u"Population model - common controls", style, 40, 40,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!w) return nullptr;

  HIMAGELIST pictures = toolbar_pictures();
  HWND bar = make(TOOLBARCLASSNAMEW, nullptr, TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER, 0, 0, WIDTH, 24, w, 200);
  // The toolbar only borrows the list, so it is destroyed at the end, after the window.
  SendMessageW(bar, TB_SETIMAGELIST, 0, LPARAM(pictures));
  // The first two numbers are picture index and command id. The second button starts pressed in,
  // and the last has no enabled state and so shows greyed.
  TBBUTTON buttons[] = {{0, 201, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                        {1, 202, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0},
                        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
                        {2, 203, 0, TBSTYLE_BUTTON, {}, 0, 0}};
  SendMessageW(bar, TB_ADDBUTTONSW, 4, LPARAM(buttons));

  HWND track = make(TRACKBAR_CLASSW, nullptr, TBS_AUTOTICKS | TBS_BOTH, 10, 34, 200, 36, w, 210);
  // The two range messages pass FALSE and leave the redraw to TBM_SETPOS. The range comes first
  // because a position is held within it.
  SendMessageW(track, TBM_SETRANGEMIN, FALSE, 0);
  SendMessageW(track, TBM_SETRANGEMAX, FALSE, 10);
  SendMessageW(track, TBM_SETPOS, TRUE, 7);

  HWND edit = make(u"Edit", u"", WS_BORDER | ES_AUTOHSCROLL, 10, 80, 80, 20, w, 211);
  HWND spin = make(UPDOWN_CLASSW, nullptr, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 90, 80, 16, 20, w, 212);
  // The buddy is set before the position, so that UDS_SETBUDDYINT has an edit box to write 1250
  // into. UDS_ALIGNRIGHT also moves the arrows to the buddy's right edge, whatever place they were
  // made at.
  SendMessageW(spin, UDM_SETBUDDY, WPARAM(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
  SendMessageW(spin, UDM_SETPOS32, 0, 1250);

  HWND progress = make(PROGRESS_CLASSW, nullptr, 0, 10, 112, 200, 18, w, 213);
  SendMessageW(progress, PBM_SETRANGE32, 0, 100);
  SendMessageW(progress, PBM_SETPOS, 60, 0);
  HWND smooth = make(PROGRESS_CLASSW, nullptr, PBS_SMOOTH, 10, 136, 200, 12, w, 214);
  // No range is sent here: a progress bar starts with 0 to 100, so 35 fills about a third.
  SendMessageW(smooth, PBM_SETPOS, 35, 0);

  HWND tabs = make(WC_TABCONTROLW, nullptr, 0, 10, 158, 200, 92, w, 215);
  for (const char16_t* t : {u"General", u"Looks", u"Advanced"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(t);
    // The current count is the index for the new tab, so each goes to the end: 0, 1, then 2.
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)), LPARAM(&item));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);

  HWND tree = make(WC_TREEVIEWW, nullptr, WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                   222, 34, 208, 216, w, 216);
  HTREEITEM model = tree_add(tree, TVI_ROOT, u"Population", true);
  tree_add(tree, model, u"Births", true);
  tree_add(tree, model, u"Deaths", false);
  HTREEITEM rates = tree_add(tree, model, u"Rates", false);
  tree_add(tree, rates, u"Birth rate", true);
  tree_add(tree, TVI_ROOT, u"Economy", false);
  // Expanded only after its children are in, as an item without children has nothing to open.
  // Rates itself stays closed, so its child is not seen.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(model));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(rates));

  // A tooltip over the trackbar, shown at once where the pointer rests.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, w, nullptr, nullptr,
                             nullptr);
  // With TTF_IDISHWND the tool's id is the trackbar's window handle. TTF_SUBCLASS is not set, so
  // the tooltip sees no mouse messages by itself and is handed one with TTM_RELAYEVENT.
  TTTOOLINFOW ti{sizeof ti, TTF_IDISHWND, w, reinterpret_cast<UINT_PTR>(track), {}, nullptr,
                 const_cast<LPWSTR>(u"Birth rate: 7 per thousand"), 0, nullptr};
  SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&ti));
  POINT rest{120, 50};
  ClientToScreen(track, &rest);
  plat_inject_mouse_move(rest);
  pump_until_idle();
  // ClientToScreen changed `rest` in place; the message needs client coordinates in its lParam and
  // screen coordinates in its point.
  POINT client{120, 50};
  MSG m{track, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), 0, rest};
  SendMessageW(tip, TTM_RELAYEVENT, 0, LPARAM(&m));
  SendMessageW(tip, TTM_POPUP, 0, 0);
  pump_until_idle();
  UpdateWindow(w);
  // The tip is a popup with a window of its own, not a child of `w`, so it is passed along
  // separately. Both must still exist here.
  cairo_surface_t* image = plat_window_image(w, tip);
  DestroyWindow(tip);
  DestroyWindow(w);
  ImageList_Destroy(pictures);
  // Works off what the destroyed windows left in the queue before the next scene starts.
  pump_until_idle();
  return image;
}
