// The system colours, brushes and pens the engine keeps, the screen's
// measurements, and the multi-monitor functions bound by name at run time.
#include <cstring>

#include "engine/windows/window_classes.h"
#include "platform/win32/monitors.h"

engine_colours_t engine_colours{};
engine_screen_t engine_screen{};

namespace {

// The names looked up, in this order; the last one is the wide form on the
// NT family and the narrow form elsewhere.
constexpr int MONITOR_FUNCTION_COUNT = 7;
const char* const MONITOR_FUNCTION_NAMES[MONITOR_FUNCTION_COUNT] = {
    "GetSystemMetrics",    "MonitorFromWindow",   "MonitorFromRect", "MonitorFromPoint",
    "EnumDisplayMonitors", "EnumDisplayDevicesW", "GetMonitorInfoW"};

// The platform's own functions by name: the system library the engine would
// search on Windows.
void* platform_monitor_lookup(const char* name) {
  struct entry {
    const char* name;
    void* address;
  };
  static const entry TABLE[] = {
      {"GetSystemMetrics", reinterpret_cast<void*>(&GetSystemMetrics)},
      {"MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow)},
      {"MonitorFromRect", reinterpret_cast<void*>(&MonitorFromRect)},
      {"MonitorFromPoint", reinterpret_cast<void*>(&MonitorFromPoint)},
      {"EnumDisplayMonitors", reinterpret_cast<void*>(&EnumDisplayMonitors)},
      {"EnumDisplayDevicesW", reinterpret_cast<void*>(&EnumDisplayDevicesW)},
      {"GetMonitorInfoW", reinterpret_cast<void*>(&GetMonitorInfoW)},
  };
  for (const entry& e : TABLE)
    if (strcmp(e.name, name) == 0) return e.address;
  return nullptr;
}

monitor_lookup_fn monitor_lookup = platform_monitor_lookup;
bool monitors_bound = false;
void* monitor_functions[MONITOR_FUNCTION_COUNT] = {};

void replace_brush(HBRUSH& brush, COLORREF colour) {
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(colour);
}

}  // namespace

int bind_monitor_functions() {
  if (monitors_bound) return monitor_functions[MONITOR_FUNCTION_COUNT - 1] ? 1 : 0;
  engine_is_nt = (GetVersion() & 0x80000000u) ? 0 : 1;
  monitors_bound = true;
  for (int i = 0; i < MONITOR_FUNCTION_COUNT; ++i) {
    const char* name = MONITOR_FUNCTION_NAMES[i];
    if (i == MONITOR_FUNCTION_COUNT - 1 && !engine_is_nt) name = "GetMonitorInfoA";
    monitor_functions[i] = monitor_lookup ? monitor_lookup(name) : nullptr;
    if (!monitor_functions[i]) {
      // All or none: a partial set would mix monitors with the primary screen.
      for (void*& f : monitor_functions) f = nullptr;
      return 0;
    }
  }
  return 1;
}

void set_monitor_function_lookup(monitor_lookup_fn lookup) {
  monitor_lookup = lookup ? lookup : platform_monitor_lookup;
  monitors_bound = false;
  for (void*& f : monitor_functions) f = nullptr;
}

system_metrics_fn bound_system_metrics() {
  return monitors_bound ? reinterpret_cast<system_metrics_fn>(monitor_functions[0]) : nullptr;
}

void load_system_colours() {
  engine_colours.button_face = GetSysColor(COLOR_BTNFACE);
  engine_colours.button_shadow = GetSysColor(COLOR_BTNSHADOW);
  replace_brush(engine_colours.shadow_brush, engine_colours.button_shadow);
  replace_brush(engine_colours.face_brush, engine_colours.button_face);
  engine_colours.window = GetSysColor(COLOR_WINDOW);
  replace_brush(engine_colours.window_brush, engine_colours.window);
  engine_colours.highlight = GetSysColor(COLOR_HIGHLIGHT);
  replace_brush(engine_colours.highlight_brush, engine_colours.highlight);
  engine_colours.button_text = GetSysColor(COLOR_BTNTEXT);
  engine_colours.window_text = GetSysColor(COLOR_WINDOWTEXT);
  engine_colours.highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT);

  engine_colours.black_brush = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  engine_colours.white_brush = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  engine_colours.null_brush = reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  engine_colours.black_pen = reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN));
  engine_colours.white_pen = reinterpret_cast<HPEN>(GetStockObject(WHITE_PEN));
  engine_colours.null_pen = reinterpret_cast<HPEN>(GetStockObject(NULL_PEN));
  engine_colours.device_default_font = reinterpret_cast<HFONT>(GetStockObject(DEVICE_DEFAULT_FONT));
  engine_colours.system_font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));

  if (engine_colours.shadow_pen) DeleteObject(engine_colours.shadow_pen);
  engine_colours.shadow_pen = CreatePen(PS_SOLID, 1, engine_colours.button_shadow);
}

void measure_screen() {
  // A memory context answers the device questions (resolution, sizes) as
  // the screen's does; a context on the screen would make a drawing surface
  // the size of the screen that nothing draws on.
  if (!engine_screen.dc) engine_screen.dc = CreateCompatibleDC(nullptr);
  load_system_colours();

  if (bind_monitor_functions()) {
    system_metrics_fn metrics = bound_system_metrics();
    engine_screen.origin_x = metrics(SM_XVIRTUALSCREEN);
    engine_screen.origin_y = metrics(SM_YVIRTUALSCREEN);
    engine_screen.width = metrics(SM_CXVIRTUALSCREEN) + engine_screen.origin_x;
    engine_screen.height = metrics(SM_CYVIRTUALSCREEN) + engine_screen.origin_y;
  } else {
    engine_screen.origin_x = engine_screen.origin_y = 0;
    engine_screen.width = GetSystemMetrics(SM_CXSCREEN);
    engine_screen.height = GetSystemMetrics(SM_CYSCREEN);
  }
  if (engine_screen.width <= 0) engine_screen.width = GetDeviceCaps(engine_screen.dc, HORZRES);
  if (engine_screen.height <= 0) engine_screen.height = GetDeviceCaps(engine_screen.dc, VERTRES);
  engine_screen.dpi_y = GetDeviceCaps(engine_screen.dc, LOGPIXELSY);
  engine_screen.dpi_x = GetDeviceCaps(engine_screen.dc, LOGPIXELSX);
}

void release_screen_dc() {
  if (engine_screen.dc) DeleteDC(engine_screen.dc);
  engine_screen.dc = nullptr;
}
