// The chart's window, series list, colours, paging and repainting.
#include "platform/chart/chart_ctrl.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/win32/clipboard.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"

namespace chart {

namespace {

// FromHandle compares a window's class with this name before it trusts the pointer kept in the
// window.
constexpr char16_t chart_class[] = u"DelvoChart";

// The palettes the graphs choose by number: 0 the chart's own, 1 pastel,
// 2 grey scale. Colours of the first are distinct on screen and in print.
const std::vector<COLORREF>& palette_by_number(int n) {
  // In the order the pie pages list them: TeeChart, Excel, Victorian,
  // Pastel, Solid, Classic, Web, Modern, Rainbow, WindowsXP, Default,
  // MacOS, WinVista, Opera, Warm, Cool, BlackIsBack.
  static const std::vector<COLORREF> standard = {
      RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(255, 255, 0), RGB(0, 0, 255),   RGB(255, 128, 0), RGB(128, 128, 128),
      RGB(255, 0, 255), RGB(0, 128, 128), RGB(0, 0, 128),   RGB(128, 0, 0),   RGB(0, 255, 0),   RGB(128, 128, 0),
      RGB(128, 0, 128), RGB(192, 192, 192), RGB(0, 255, 255), RGB(0, 0, 0)};
  // Built on the first call and kept, so the returned reference stays valid. The position in the
  // table is the palette number; 0 and 10 share the same colours.
  static const std::vector<COLORREF> palettes[17] = {
      standard,
      {RGB(255, 179, 186), RGB(255, 223, 186), RGB(255, 255, 186), RGB(186, 255, 201), RGB(186, 225, 255),
       RGB(218, 186, 255), RGB(255, 186, 243), RGB(200, 200, 200)},
      {RGB(32, 32, 32), RGB(80, 80, 80), RGB(128, 128, 128), RGB(176, 176, 176), RGB(224, 224, 224)},
      {RGB(250, 200, 210), RGB(250, 225, 175), RGB(245, 245, 200), RGB(200, 240, 200), RGB(200, 225, 250),
       RGB(225, 205, 245), RGB(250, 205, 230), RGB(220, 220, 220)},
      {RGB(230, 0, 0), RGB(0, 0, 230), RGB(0, 150, 0), RGB(250, 190, 0), RGB(150, 0, 150), RGB(0, 150, 150),
       RGB(250, 100, 0), RGB(90, 90, 90)},
      {RGB(128, 0, 0), RGB(0, 0, 128), RGB(0, 128, 0), RGB(128, 128, 0), RGB(128, 0, 128), RGB(0, 128, 128),
       RGB(192, 192, 192), RGB(64, 64, 64)},
      {RGB(0, 100, 200), RGB(250, 150, 0), RGB(50, 150, 50), RGB(200, 0, 50), RGB(150, 100, 200), RGB(0, 150, 150),
       RGB(250, 200, 0), RGB(100, 100, 100)},
      {RGB(70, 130, 180), RGB(230, 150, 120), RGB(140, 190, 140), RGB(220, 165, 30), RGB(145, 110, 220),
       RGB(95, 160, 160), RGB(205, 90, 90), RGB(120, 135, 150)},
      {RGB(255, 0, 0), RGB(255, 128, 0), RGB(255, 230, 0), RGB(0, 200, 0), RGB(0, 160, 255), RGB(0, 0, 255),
       RGB(140, 0, 210)},
      {RGB(0, 85, 225), RGB(60, 150, 250), RGB(250, 150, 0), RGB(50, 165, 50), RGB(215, 40, 40), RGB(160, 160, 160),
       RGB(250, 220, 90), RGB(120, 80, 170)},
      standard,
      {RGB(0, 120, 250), RGB(250, 150, 0), RGB(50, 200, 90), RGB(250, 60, 50), RGB(175, 80, 220), RGB(90, 200, 250),
       RGB(250, 205, 0), RGB(140, 140, 145)},
      {RGB(30, 75, 125), RGB(80, 130, 190), RGB(190, 80, 75), RGB(155, 185, 90), RGB(130, 100, 160),
       RGB(75, 170, 200), RGB(245, 150, 70), RGB(125, 125, 125)},
      {RGB(200, 0, 0), RGB(250, 100, 100), RGB(150, 0, 0), RGB(250, 200, 200), RGB(100, 0, 0), RGB(250, 150, 150),
       RGB(50, 50, 50), RGB(200, 200, 200)},
      {RGB(250, 0, 0), RGB(250, 80, 0), RGB(250, 160, 0), RGB(250, 210, 0), RGB(200, 60, 40), RGB(230, 120, 60),
       RGB(180, 30, 30), RGB(250, 230, 120)},
      {RGB(0, 0, 250), RGB(0, 130, 250), RGB(0, 200, 250), RGB(0, 160, 160), RGB(0, 100, 180), RGB(100, 150, 250),
       RGB(0, 64, 128), RGB(140, 200, 250)},
      {RGB(0, 0, 0), RGB(64, 64, 64), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192), RGB(32, 32, 32),
       RGB(224, 224, 224), RGB(96, 96, 96)},
  };
  // A number outside 0 to 16 falls back to palette 0.
  return palettes[n >= 0 && n < 17 ? n : 0];
}

// The cursors a series may ask for over its points, by their numbers in the
// series' list (3, the chart's own, and those without a system cursor give
// none).
LPCWSTR cursor_resource(int n) {
  switch (n) {
    case 0: return IDC_APPSTARTING;
    case 1: return IDC_ARROW;
    case 2: return IDC_CROSS;
    case 4: case 10: case 13: return IDC_SIZEALL;
    case 5: case 19: return IDC_HAND;
    case 6: return IDC_HELP;
    case 7: case 18: return IDC_WAIT;
    case 8: case 15: return IDC_SIZENS;
    case 9: return IDC_IBEAM;
    case 11: case 12: return IDC_NO;
    case 14: return IDC_SIZENESW;
    case 16: return IDC_SIZENWSE;
    case 17: case 21: return IDC_SIZEWE;
    case 20: return IDC_UPARROW;
    default: return nullptr;
  }
}

}  // namespace

// Finds the cursor for a mouse position by turning each point into pixels with the axes' shown
// range and comparing distances. The answer 3 means no cursor of a series' own, and
// cursor_resource has no entry for it.
int CChartCtrl::CursorAt(int x, int y) const {
  const CChartAxis& bottom = *axes_[axis_bottom];
  // An empty range would divide by zero below.
  if (bottom.shown_max <= bottom.shown_min || bottom.end_pixel <= bottom.start_pixel) return 3;
  // The last series drawn is on top.
  for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
    const CChartSeries& s = **it;
    // Pies and radars do not place their points on these axes, so the pixel sums below would not
    // fit them.
    if (s.cursor == 3 || s.cls == class_pie || s.cls == class_radar) continue;
    const CChartAxis& a = *axes_[s.vertical_axis == 1 ? axis_right : axis_left];
    if (a.shown_max <= a.shown_min) continue;
    // How far the mouse may be from the point in each direction: a marker of 10 by 6 gives 10
    // pixels, and tiny markers still give 4.
    const int reach = std::max(4, std::max(s.marker.width, s.marker.height));
    for (const chart_point& p : s.points) {
      if (is_missing(p.y)) continue;
      const double px = bottom.start_pixel + (p.x - bottom.shown_min) / (bottom.shown_max - bottom.shown_min) *
                                                 (bottom.end_pixel - bottom.start_pixel);
      // Pixels grow downwards, so values are measured up from end_pixel: for a range of 0 to 100
      // on pixels 20 to 220, y = 25 lands at 220 - 0.25 * 200 = 170.
      const double py = a.end_pixel - (p.y - a.shown_min) / (a.shown_max - a.shown_min) * (a.end_pixel - a.start_pixel);
      if (std::abs(px - x) <= reach && std::abs(py - y) <= reach) return s.cursor;
    }
  }
  return 3;
}

// Links the window to its CChartCtrl. The pointer handed over by Create is stored on WM_NCCREATE
// and cleared on WM_NCDESTROY; outside that span, messages get the default handling.
LRESULT chart_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CChartCtrl* c = CChartCtrl::FromHandle(hwnd);
  if (message == WM_NCCREATE) {
    c = static_cast<CChartCtrl*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    // The handle is set here rather than in Create, because messages such as WM_SIZE arrive before
    // CreateWindowExW returns.
    if (c) c->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
  }
  if (!c) return DefWindowProcW(hwnd, message, wparam, lparam);
  // The key state passed to the mouse callbacks: 1 for Shift, 4 for Control, 5 for both. A
  // negative GetKeyState means the key is down.
  const int shift = (GetKeyState(int(VK_SHIFT)) < 0 ? 1 : 0) | (GetKeyState(int(VK_CONTROL)) < 0 ? 4 : 0);
  switch (message) {
    case WM_NCDESTROY:
      // Both directions are cut, so the object can outlive its window, its destructor will not
      // destroy the window again, and Create may be called anew.
      SetWindowLongPtrW(hwnd, 0, 0);
      c->hwnd_ = HWND{};
      break;
    case WM_SIZE:
      c->width_ = LOWORD(lparam);
      c->height_ = HIWORD(lparam);
      c->invalidate();
      return 0;
    // Reports the background as erased, which avoids a flash of background before WM_PAINT draws.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      c->Draw(dc, RECT{0, 0, c->width_, c->height_});
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      // Buttons are numbered as bits: 1 left, 2 right, 4 middle.
      if (c->on_mouse_down)
        c->on_mouse_down(message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4, shift,
                         GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_SETCURSOR: {
      // Over anything but the client area the default handling picks the cursor.
      if (LOWORD(lparam) != HTCLIENT) break;
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(hwnd, &at);
      // TRUE stops the default handling from putting another cursor back. Without a cursor id the
      // message goes on to it.
      if (const LPCWSTR id = cursor_resource(c->CursorAt(at.x, at.y))) {
        SetCursor(LoadCursorW(HINSTANCE{}, id));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
      if (c->on_mouse_up)
        c->on_mouse_up(message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4, shift, GET_X_LPARAM(lparam),
                       GET_Y_LPARAM(lparam));
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Gives numbered properties the addresses of the fields, so an axis should stay where it was
// built; reset makes each one a separate heap object for the chart.
CChartAxis::CChartAxis() {
  bind(2, &automatic_min);
  bind(3, &automatic_max);
  bind(4, &minimum);
  bind(5, &maximum);
  bind(6, &increment);
  bind(7, &visible);
}

CChartCtrl::CChartCtrl() {
  // The window class is shared by all charts and registered once, even when several threads create
  // their first chart together.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = chart_window_proc;
    // Room for the one pointer that the window keeps at offset 0.
    wc.cbWndExtra = int(sizeof(void*));
    wc.lpszClassName = chart_class;
    plat_register_builtin_class(wc);
  });
  // Runs before the link is entered below, so a chart found through FromLink already has its axes
  // and titles.
  reset();
  std::lock_guard<std::mutex> lock(links_mutex());
  // Guarded by the same lock as the map, so two charts built at once get different numbers.
  // Numbering starts at 1.
  static int32_t next_link = 1;
  link_ = next_link++;
  links()[link_] = this;
}

// A static inside a function is made on first use, so a chart may be built during static
// initialisation in any order. The same holds for links().
std::mutex& CChartCtrl::links_mutex() {
  static std::mutex m;
  return m;
}

std::map<int32_t, CChartCtrl*>& CChartCtrl::links() {
  static std::map<int32_t, CChartCtrl*> m;
  return m;
}

// The lock covers only the lookup. The caller must see to it that the chart lives as long as the
// returned pointer is used.
CChartCtrl* CChartCtrl::FromLink(int32_t link) {
  std::lock_guard<std::mutex> lock(links_mutex());
  const auto it = links().find(link);
  return it == links().end() ? nullptr : it->second;
}

CChartCtrl::~CChartCtrl() {
  {
    // The inner block frees the lock before DestroyWindow below, which runs window procedures.
    std::lock_guard<std::mutex> lock(links_mutex());
    links().erase(link_);
  }
  if (hwnd_) {
    HWND h = hwnd_;
    // Cleared before DestroyWindow, so the messages it sends get the default handling instead of
    // reaching an object that is being destroyed.
    SetWindowLongPtrW(h, 0, 0);
    hwnd_ = HWND{};
    DestroyWindow(h);
  }
}

// Puts the chart's contents and settings back to their defaults. Axes, titles and series are
// replaced, so references taken earlier from Axis, Title or Series are no longer valid. It asks
// for no repaint itself.
void CChartCtrl::reset() {
  series_.clear();
  series_edits.clear();
  for (auto& a : axes_) a = std::make_unique<CChartAxis>();
  for (auto& t : titles_) t = std::make_unique<CChartTitle>();
  legend_position = legend_right;
  legend_style = 0;
  legend_visible = true;
  legend_property_14 = 1;
  view_3d = false;
  depth_percent = 15;
  palette = palette_by_number(0);
  points_per_page = 0;
  current_page = 1;
  legend_.clear();
  // The bag is emptied before the bindings are made again below.
  clear_bag();
  object(15).bind(1, &legend_position);
  object(15).bind(10, &legend_style);
  object(15).bind(14, &legend_property_14);
  object(15).bind(2, &legend_visible);
  object(41).bind(1, &view_3d);
  object(41).bind(2, &depth_percent);
}

// The class is checked first, because offset 0 holds a chart pointer only in windows of this
// class. The result is also null before WM_NCCREATE has stored the pointer and after the chart has
// let go of its window.
CChartCtrl* CChartCtrl::FromHandle(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  WCHAR name[32] = {};
  GetClassNameW(hwnd, name, 32);
  if (std::u16string(name) != chart_class) return nullptr;
  return reinterpret_cast<CChartCtrl*>(GetWindowLongPtrW(hwnd, 0));
}

BOOL CChartCtrl::Create(HWND owner, UINT id) {
  // One chart has at most one window at a time, and it needs an owner to be a child of.
  if (hwnd_ || !owner) return FALSE;
  RECT r{};
  GetClientRect(owner, &r);
  width_ = r.right, height_ = r.bottom;
  HWND h = CreateWindowExW(0, chart_class, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, owner,
                           reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, this);
  return h ? TRUE : FALSE;
}

// Also works without a window, in which case the size serves MakeBitmap. Both sides are kept at 1
// or more.
void CChartCtrl::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (hwnd_) MoveWindow(hwnd_, 0, 0, width_, height_, TRUE);
}

// Throws on a bad index, and the methods that take a series number rely on this check.
CChartSeries& CChartCtrl::Series(int index) {
  if (index < 0 || index >= SeriesCount()) throw chart_error("no series " + std::to_string(index));
  return *series_[size_t(index)];
}

const CChartSeries& CChartCtrl::Series(int index) const {
  if (index < 0 || index >= SeriesCount()) throw chart_error("no series " + std::to_string(index));
  return *series_[size_t(index)];
}

int CChartCtrl::AddSeries(int32_t cls) {
  if (!known_class(cls)) throw chart_error("unknown series class " + std::to_string(cls));
  // Each series is its own heap object, so references to it survive when the list grows.
  series_.push_back(std::make_unique<CChartSeries>(cls));
  if (cls == class_bar || cls == class_horiz_bar) series_.back()->bar_border = true;
  changed();
  return SeriesCount() - 1;
}

void CChartCtrl::RemoveSeries(int index) {
  // Called only for its range check, which must come before the iterator is formed. Later series
  // then move down: after removing 1, the old 2 is 1.
  Series(index);
  series_.erase(series_.begin() + index);
  changed();
}

// Lays the stored edits over the series with the same key. Bits in `fields` tell which values an
// edit carries, and the others keep what the series has. The edits stay stored, so they can be
// applied again to series built anew.
void CChartCtrl::ApplySeriesEdits() {
  for (auto& s : series_) {
    // A series without a key takes no edits, even if one is stored under an empty key.
    const auto it = s->key.empty() ? series_edits.end() : series_edits.find(s->key);
    if (it == series_edits.end()) continue;
    const series_edit& e = it->second;
    if (e.fields & series_edit::edit_title) s->title = e.title;
    // An unknown class is skipped, while the rest of the edit still applies.
    if ((e.fields & series_edit::edit_class) && known_class(e.cls)) {
      s->cls = e.cls;
      // Follows the new class: turning a bar into a pie switches a colour per point on, and
      // turning it back switches it off.
      s->colour_each = e.cls == class_pie;
    }
    if (e.fields & series_edit::edit_colour) s->colour = e.colour;
    if (e.fields & series_edit::edit_active) s->active = e.active;
    if (e.fields & series_edit::edit_low_title) s->low_title = e.low_title;
    if (e.fields & series_edit::edit_low_colour) s->low_pen.colour = e.low_colour;
    if (e.fields & series_edit::edit_low_visible) s->low_pen.visible = e.low_visible;
  }
  changed();
}

void CChartCtrl::RemoveAllSeries() {
  series_.clear();
  changed();
}

// The way in for each kind of point. Series throws on a bad number before anything changes; the
// result is the new point's index.
int CChartCtrl::add_point(int series, const chart_point& p) {
  CChartSeries& s = Series(series);
  s.points.push_back(p);
  changed();
  return s.count() - 1;
}

int CChartCtrl::AddXY(int series, double x, double y, const std::u16string& label, COLORREF colour) {
  // The numbers stand in the order x, y, low, radius, end; the other Add methods fill the ones
  // they need and leave the rest 0.
  return add_point(series, chart_point{x, y, 0, 0, 0, label, colour});
}

int CChartCtrl::AddPie(int series, double value, const std::u16string& label, COLORREF colour) {
  // The x value is the count before adding, so slices are numbered 0, 1, 2 and so on.
  return add_point(series, chart_point{double(Series(series).count()), value, 0, 0, 0, label, colour});
}

int CChartCtrl::AddHighLow(int series, double x, double high, double low, const std::u16string& label,
                           COLORREF colour) {
  return add_point(series, chart_point{x, high, low, 0, 0, label, colour});
}

int CChartCtrl::AddBubble(int series, double x, double y, double radius, const std::u16string& label,
                          COLORREF colour) {
  return add_point(series, chart_point{x, y, 0, radius, 0, label, colour});
}

int CChartCtrl::AddGantt(int series, double start, double end, double y, const std::u16string& label) {
  // The start is kept as x and the end in a field of its own, with y naming the row.
  return add_point(series, chart_point{start, y, 0, 0, end, label, default_colour});
}

void CChartCtrl::Clear(int series) {
  Series(series).points.clear();
  changed();
}

CChartAxis& CChartCtrl::Axis(int id) {
  if (id < 0 || id > 5) throw chart_error("no axis " + std::to_string(id));
  return *axes_[id];
}

CChartTitle& CChartCtrl::Title(int id) {
  if (id < 0 || id > 4) throw chart_error("no title " + std::to_string(id));
  return *titles_[id];
}

void CChartCtrl::SetPalette(int number) {
  palette = palette_by_number(number);
  changed();
}

COLORREF CChartCtrl::auto_colour(int index) const {
  // Starts over when the colours run out: with the 16 standard ones, index 17 gives colour 1. An
  // empty palette gives red.
  return palette.empty() ? RGB(255, 0, 0) : palette[size_t(index) % palette.size()];
}

void CChartCtrl::assign_colours() {
  for (int i = 0; i < SeriesCount(); ++i) {
    CChartSeries& s = *series_[size_t(i)];
    // The result goes into a separate field, so `colour` stays at its default and a later palette
    // change still reaches the series.
    s.shown_colour = s.colour == default_colour ? auto_colour(i) : s.colour;
  }
}

// The longest series decides, rounded up: 25 points at 10 per page give (25 + 9) / 10 = 3. Without
// paging or points there is still one page.
int CChartCtrl::PageCount() const {
  if (points_per_page <= 0) return 1;
  int most = 0;
  for (const auto& s : series_) most = std::max(most, s->count());
  return std::max(1, (most + points_per_page - 1) / points_per_page);
}

void CChartCtrl::NextPage() {
  // Pages count from 1. Turning one only asks for a repaint and does not go through changed(), as
  // the contents stay the same.
  if (current_page < PageCount()) ++current_page, invalidate();
}

void CChartCtrl::PreviousPage() {
  if (current_page > 1) --current_page, invalidate();
}

// While off, changes request no repaint; switching it on asks for one to catch up.
void CChartCtrl::SetAutoRepaint(bool on) {
  auto_repaint_ = on;
  if (on) invalidate();
}

// Paints at once, even while automatic repainting is off.
void CChartCtrl::Repaint() {
  if (hwnd_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
}

// To be called after each change of the contents: it drops foreign_state_ as well as asking for a
// repaint, which invalidate alone does not.
void CChartCtrl::changed() {
  foreign_state_.clear();
  invalidate();
}

void CChartCtrl::invalidate() {
  // This only marks the window, so many changes in a row can end in a single WM_PAINT.
  if (hwnd_ && auto_repaint_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Draws the chart at its current size into a new 32-bit bitmap, which the caller must delete. No
// window is needed. A null result means that the DC or the bitmap could not be made.
HBITMAP CChartCtrl::MakeBitmap() {
  HDC dc = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(width_, height_, 1, 32, nullptr);
  if (!dc || !bm) {
    if (dc) DeleteDC(dc);
    if (bm) DeleteObject(bm);
    return HBITMAP{};
  }
  HGDIOBJ old = SelectObject(dc, bm);
  Draw(dc, RECT{0, 0, width_, height_});
  // The bitmap must be out of the DC before others can use it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

BOOL CChartCtrl::CopyToClipboard() {
  HBITMAP bm = MakeBitmap();
  if (!bm) return FALSE;
  if (!OpenClipboard(hwnd_)) {
    DeleteObject(bm);
    return FALSE;
  }
  EmptyClipboard();
  // On success the clipboard owns the bitmap and it must not be deleted here; on failure it is
  // still ours.
  const bool ok = SetClipboardData(CF_BITMAP, reinterpret_cast<HANDLE>(bm)) != nullptr;
  if (!ok) DeleteObject(bm);
  CloseClipboard();
  return ok ? TRUE : FALSE;
}

}  // namespace chart
