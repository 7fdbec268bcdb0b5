// Registration of the engine's window classes at start-up and their removal
// at shutdown, with the platform flags read from the system's version.
#include "engine/windows/window_classes.h"

#include <string_view>

#include "engine/windows/colour_button.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dde_server.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/lang_bitmaps.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_slider.h"
#include "engine/windows/small_dialogs.h"
#include "engine/windows/status_queue.h"
#include "engine/windows/tooltip.h"
#include "platform/win32/icons.h"
#include "platform/win32/monitors.h"
#include "platform/window/classes.h"

int engine_is_nt = 1;
int engine_version_mark = 2;

namespace {

enum class cursor_kind { none, arrow, hourglass, size_ns };
// Backgrounds: a system colour index + 1, 0 for none, or the tooltip's
// background, which depends on the version mark.
constexpr int BG_NONE = 0;
constexpr int BG_FACE = COLOR_BTNFACE + 1;
constexpr int BG_WINDOW = COLOR_WINDOW + 1;
constexpr int BG_TOOLTIP = -1;

struct class_row {
  const char16_t* name;
  UINT style;
  int extra_bytes;
  cursor_kind cursor;
  int icon;  // engine icon number, 0 none
  int background;
  WNDPROC proc;
  int code;  // returned when the registration fails
};

const class_row CLASS_TABLE[] = {
    {u"Trevik_application", 0, 0, cursor_kind::arrow, 2, BG_NONE, null_proc, -2},
    {u"Trevik_wip", 0, 0, cursor_kind::hourglass, 0, BG_NONE, wip_proc, -3},
    {u"Trevik_toolwrap", CS_DBLCLKS, 0, cursor_kind::arrow, 0, BG_NONE, null_proc, -6},
    {u"Trevik_colorbutton", 0, 6, cursor_kind::none, 0, BG_FACE, colorbutton_proc, -11},
    {u"Trevik_text", 0, 4, cursor_kind::arrow, 0, BG_WINDOW, text_proc, -12},
    {u"Trevik_spread", 0, 4, cursor_kind::arrow, 0, BG_WINDOW, spread_proc, -13},
    {u"Trevik_graphics", 0, 4, cursor_kind::arrow, 0, BG_NONE, graphics_proc, -15},
    {u"Trevik_scaler", 0, 0, cursor_kind::arrow, 0, BG_FACE, null_proc, -16},
    {u"Trevik_color", 0, 0, cursor_kind::arrow, 0, BG_FACE, coloring_proc, -17},
    {u"Trevik_font", 0, 0, cursor_kind::arrow, 0, BG_FACE, dispfont_proc, -18},
    {u"Trevik_lookup", 0, 0, cursor_kind::none, 0, BG_WINDOW, lookup_proc, -19},
    {u"Trevik_guage", 0, 0, cursor_kind::arrow, 0, BG_WINDOW, null_proc, -20},
    {u"Trevik_colorcircle", 0, 4, cursor_kind::arrow, 0, BG_WINDOW, null_proc, -20},
    {u"Trevik_liltable", 0, 4, cursor_kind::arrow, 0, BG_WINDOW, null_proc, -21},
    {u"Trevik_ctext", 0, 4, cursor_kind::arrow, 0, BG_FACE, ctext_proc, -22},
    {u"Trevik_tslider", 0, 4, cursor_kind::arrow, 0, BG_NONE, tslider_proc, -23},
    {u"Trevik_qslider", 0, 4, cursor_kind::arrow, 0, BG_NONE, null_proc, -235},
    {u"Trevik_divider", 0, 0, cursor_kind::size_ns, 0, BG_WINDOW, divider_proc, -238},
    {u"Trevik_sketch_parent", 0, 8, cursor_kind::arrow, 8, BG_WINDOW, sketch_parent_proc, -25},
    {u"Trevik_sketch", CS_DBLCLKS | CS_CLASSDC, 8, cursor_kind::arrow, 0, BG_NONE, sketch_proc, -27},
    {u"Trevik_ddeserver", 0, 0, cursor_kind::arrow, 0, BG_WINDOW, ddeserver_proc, -28},
    {u"Trevik_ddeclient", 0, 0, cursor_kind::arrow, 0, BG_WINDOW, ddeclient_proc, -29},
    {u"Trevik_longlist", CS_DBLCLKS, 8, cursor_kind::arrow, 0, BG_WINDOW, longlist_proc, -30},
    {u"Trevik_tooltip", 0, 4, cursor_kind::arrow, 0, BG_TOOLTIP, ttooltip_proc, -35},
};

// The engine's classes belong to no module of their own here: the library is
// loaded by the host, and a null instance names the process's classes.
HINSTANCE const ENGINE_INSTANCE = nullptr;

HCURSOR class_cursor(cursor_kind kind) {
  switch (kind) {
    case cursor_kind::arrow: return LoadCursorW(nullptr, IDC_ARROW);
    case cursor_kind::hourglass: return LoadCursorW(nullptr, IDC_WAIT);
    case cursor_kind::size_ns: return LoadCursorW(nullptr, IDC_SIZENS);
    default: return nullptr;
  }
}

}  // namespace

// The engine library's resource table (engine_icons.rc); referring to it
// links it in with this code, whichever binary that is.
extern const void* const delvo_resources_delvosim;

namespace {

// Found once: finding the module of an address searches the loaded
// objects' symbols and makes the holder's path canonical, and a sketch's
// toolbar looks up dozens of icons. The binary holding this code holds the
// table as long as this code is there.
HMODULE engine_module() {
  static HMODULE module = [] {
    HMODULE found = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(delvo_resources_delvosim), &found);
    return found;
  }();
  return module;
}

}  // namespace

HICON engine_icon(int number) {
  switch (number) {
    case 1: case 2: case 3: case 7: case 8:
      return LoadIconW(engine_module(), MAKEINTRESOURCEW(number));
    default:
      return nullptr;
  }
}

HICON engine_tool_icon(int number, int size) {
  HGDIOBJ image = LoadImageW(engine_module(), MAKEINTRESOURCEW(number), IMAGE_ICON, size, size, LR_SHARED);
  return image ? make_handle<HICON>(handle_id(image)) : HICON{};
}

HICON engine_icon_named(const char* name) {
  if (!name) return nullptr;
  if (std::string_view(name) == "AAAA_ICON") return LoadIconW(engine_module(), u"AAAA_ICON");
  if (std::string_view(name) == "TOOLSET_ARROW_ICON") return LoadIconW(engine_module(), u"TOOLSET_ARROW_ICON");
  return nullptr;
}

namespace {

void set_platform_flags() {
  DWORD version = GetVersion();
  int major = static_cast<int>(version & 0xFF);
  int minor = static_cast<int>((version >> 8) & 0xFF);
  engine_is_nt = (version & 0x80000000u) ? 0 : 1;
  if (major < 4)
    engine_version_mark = 0;
  else
    engine_version_mark = minor < 10 ? 1 : 2;
}

}  // namespace

int register_window_classes() {
  set_platform_flags();
  install_output_window_notifier();
  for (const class_row& row : CLASS_TABLE) {
    WNDCLASSW wc{};
    wc.style = row.style;
    wc.lpfnWndProc = row.proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = row.extra_bytes;
    wc.hInstance = ENGINE_INSTANCE;
    wc.hIcon = nullptr;
    wc.hCursor = class_cursor(row.cursor);
    int background = row.background;
    if (background == BG_TOOLTIP) background = (engine_version_mark ? COLOR_INFOBK : COLOR_WINDOW) + 1;
    wc.hbrBackground = make_handle<HBRUSH>(static_cast<uint32_t>(background));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = row.name;
    if (!RegisterClassW(&wc)) return row.code;
    // The icon is looked up when something first shows or asks for it.
    if (row.icon) plat_set_class_icon_source(ENGINE_INSTANCE, row.name, engine_icon, row.icon);
  }
  return 1;
}

void unregister_window_classes() {
  // The status window and the shared tooltip live as long as their classes:
  // a tooltip left by a hover kept its class from being registered again.
  reset_status_display();
  tooltip_destroy();
  // A class's icon, when it was made, goes with the class.
  for (const class_row& row : CLASS_TABLE) UnregisterClassW(row.name, ENGINE_INSTANCE);

  // The engine's other global drawing objects go with the classes.
  tooltip_release_font();
  free_font_bitmaps();
  for (HBRUSH* brush : {&engine_colours.shadow_brush, &engine_colours.face_brush, &engine_colours.window_brush,
                        &engine_colours.highlight_brush}) {
    if (*brush) DeleteObject(*brush);
    *brush = nullptr;
  }
  if (engine_colours.shadow_pen) DeleteObject(engine_colours.shadow_pen);
  engine_colours.shadow_pen = nullptr;
  release_screen_dc();
}
