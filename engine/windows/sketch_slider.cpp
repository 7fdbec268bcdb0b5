// The sketch's slider window: the input control's layout (scale above, value
// box below), a thumb along the scale, and dragging that sets the constant.
#include "engine/windows/sketch_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/simulation/command.h"
#include "engine/windows/sketch_input_layout.h"
#include "platform/win32/input.h"

namespace {

// The window's data. The layout comes first: the layout routine finds it
// through the window's user data.
struct slider_state {
  sketch_input_control layout{};
  double min = 0, max = 100, step = 0;
  int32_t variable = 0;
  float* slot = nullptr;
  double value = 0;  // shown: the slot's value, then each value set
  COLORREF background = RGB(255, 255, 255);
  bool dragging = false;
};

slider_state* state_of(HWND hwnd) { return reinterpret_cast<slider_state*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string format_value(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The scale's track: left end and width in client pixels.
void track(const slider_state* s, int* left, int* width) {
  *left = s->layout.scale_x + s->layout.extent1 / 2;
  *width = std::max(1, s->layout.remaining_width - s->layout.extent1);
}

void lay_out(HWND hwnd, slider_state* s) {
  RECT client{};
  GetClientRect(hwnd, &client);
  s->layout.layout_a = 0;
  layout_sketch_input_control(hwnd, nullptr, &s->layout, &client);
}

void paint(HWND hwnd, slider_state* s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  lay_out(hwnd, s);
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH back = CreateSolidBrush(s->background);
  FillRect(dc, &client, back);
  DeleteObject(back);
  const sketch_input_control& c = s->layout;
  // The scale: a sunken groove with the thumb at the value.
  int left = 0, width = 0;
  track(s, &left, &width);
  int mid = c.scale_y + c.extent2 / 2;
  RECT groove{left, mid - 1, left + width, mid + 2};
  DrawEdge(dc, &groove, EDGE_SUNKEN, BF_RECT);
  double value = s->slot ? s->value : s->min;
  double span = s->max - s->min;
  double at = span > 0 ? std::clamp((value - s->min) / span, 0.0, 1.0) : 0;
  int thumb_x = left + static_cast<int>(std::lround(at * width));
  int half = std::max(2, c.extent1 / 4);
  RECT thumb{thumb_x - half, c.scale_y, thumb_x + half + 1, c.scale_y + std::max(c.extent2, 4)};
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  // The value box.
  RECT box{c.box_x, c.box_y, c.box_x + c.box_width, c.box_y + c.box_height};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  if (s->slot) {
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::u16string text = widen(format_value(value));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old_font);
  }
  EndPaint(hwnd, &ps);
}

// Sets the constant through the command that sets a constant for the coming
// run: the value slot is not written here, so a value the command refuses
// changes nothing.
void drag_to(HWND hwnd, slider_state* s, int x) {
  int left = 0, width = 0;
  track(s, &left, &width);
  double value = slider_value_at(x, left, width, s->min, s->max, s->step);
  if (static_cast<float>(value) == static_cast<float>(s->value)) return;
  const char* name = variable_display_name(current_model, s->variable, NAME_QUOTES_KEEP);
  if (!name || !*name) return;
  std::string command = std::string("SIMULATE>SETVAL|") + name + "=" + format_value(value);
  if (run_command_text(command.c_str()) <= 0) return;
  s->value = value;
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

double slider_value_at(int x, int scale_left, int scale_width, double min, double max, double step) {
  if (scale_width <= 0 || !(max > min)) return min;
  double at = std::clamp(static_cast<double>(x - scale_left) / scale_width, 0.0, 1.0);
  double value = min + at * (max - min);
  if (step > 0) value = min + std::round((value - min) / step) * step;
  return std::clamp(value, min, max);
}

LRESULT tslider_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  slider_state* s = state_of(hwnd);
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new slider_state));
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete s;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
      break;
  }
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case SLIDER_SET_MIN:
    case SLIDER_SET_MAX:
    case SLIDER_SET_STEP:
      if (const auto* v = reinterpret_cast<const double*>(lparam)) {
        (message == SLIDER_SET_MIN ? s->min : message == SLIDER_SET_MAX ? s->max : s->step) = *v;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case SLIDER_SHOW:
      ShowWindow(hwnd, wparam ? SW_SHOW : SW_HIDE);
      return 0;
    case SLIDER_SET_SLOT:
      s->variable = static_cast<int32_t>(wparam);
      s->slot = reinterpret_cast<float*>(lparam);
      if (s->slot) s->value = *s->slot;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SLIDER_SET_BACKGROUND:
      s->background = static_cast<COLORREF>(wparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paint(hwnd, s);
      return 0;
    case WM_LBUTTONDOWN:
      // Without a value slot the slider is only the drawn frame.
      if (!s->slot) return 0;
      lay_out(hwnd, s);
      s->dragging = true;
      SetCapture(hwnd);
      drag_to(hwnd, s, static_cast<int16_t>(LOWORD(lparam)));
      return 0;
    case WM_MOUSEMOVE:
      if (s->dragging) drag_to(hwnd, s, static_cast<int16_t>(LOWORD(lparam)));
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (s->dragging) {
        s->dragging = false;
        if (message == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}
