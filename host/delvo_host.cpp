// delvo-host: a stand-in host program that loads libDelvoU.so as the real
// host does: Dll_Init, a frame holding the view from Dll_GetView,
// Dll_OpenFile on the project, its messages through Dll_FilterMsg, then the
// actions in command-line order:
//
//   delvo-host [--type N] [--responder RULES] PROJECT [--send TEXT]...
//              [--run KIND] [--click X,Y]... [--button CAPTION]... [--get NAME]... [--string NAME]...
//              [--notices] [--png FILE] [--png-window FILE] [--design on|off] [--command ID]
//              [--drag PATH] [--rclick X,Y] [--key KEYS] [--key-ahead KEYS] [--display[=NAME]] [--windows]
//              [--links] [--check-paint]
//
// With --new, PROJECT is made instead (Dll_OpenFile's create mode: the
// project's folder, which must be new, its folders and an empty first
// screen), and the actions go on in it.
//
// Designer hosts (types 2 and 11) show the library's "Files" and
// "Properties" panes beside the screen (created from Dll_ViewOne and
// Dll_ViewTwo), the screen at the project's size in a viewport that scrolls
// it (host/designer_layout.h); the browser plug-in hosts (3, 9, 10) may run without a
// project, and then show the plug-in's banner.
//
// --send is an engine command (CommandProc code 7), --run a run kind (code
// 5), --click a left click at a point of the frame's client area (injected
// as the mouse's own input; "shift+X,Y" or "ctrl+X,Y" hold the key), --button
// the same click at the centre of the one shown button with that caption
// (in the screen or the panes; refused when a user could not click it), --get
// a value (code 107, printed as name, tab, value), --string a string
// variable of the project (code 104/93, printed the same way), --notices the number of
// the engine's result notices the screen view has received so far (printed
// as "engine notices", tab, number), --png the screen view as it shows the
// current screen, --png-window the frame's client area with the panes. The
// designer's actions: --design switches design mode,
// --command chooses an item of the host's menus by path ("File/Save") or
// number (through Dll_OnCmdMsg, then to the view when nothing took it),
// refused when the library greys or disables it and a failure when nothing
// took it (either is reported, the actions after it go on and the exit
// status is 1); File/Open opens another project (the file dialog) and File's
// recent files ("File/1 PATH", the library's list of what a designer
// opened, newest first) open theirs again, File/New Project, New Screen and New
// Mini Screen make them (the file dialog names them); --drag presses the left button at the
// first point of X1,Y1,X2,Y2,... and releases it at the last, --rclick
// clicks the right button, --key presses keys ("ctrl+c", "delete",
// "escape", "left"; modifiers held while the key goes down and up);
// --key-ahead presses keys while the action before it is still at work
// (queued behind that action's input, as keys typed while the program is
// busy: the user's Esc that stops a script a click started);
// --display shows the frame on an X display (a designer's with its menu
// bar, a project that sets "Use Custom Menu" with the bar of its
// custom.menu, whose items run through Dll_DoMenuCommand) and lets the user
// work in it until it is closed (the frame is then
// hidden, not destroyed), then goes on with the actions after it.
// --links prints each seam member of the engine the library bound and
// whether it is filled (a check of the build).
// --check-paint compares, after every action and whenever the display's
// loop goes idle after input, what a display shows of each window with a
// full repaint; a difference is written to standard error and the exit
// status is 1.
// --list-commands prints every command of the host's menus and of the
// library's own (its menu resources), read from the menus themselves.
// Everything the
// library showed (message boxes, dialogs) is written to standard error from
// the responder's record. The exit status is 0 when the project opened and
// every action succeeded, 1 when something failed, 2 for a wrong command
// line.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "engine/foundation/na_value.h"
#include "platform/files/paths.h"
#include "platform/framework/afx_recent_files.h"
#include "platform/framework/afx_view.h"
#include "platform/framework/afxwin.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/help.h"
#include "platform/text/shown_input.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/window/input_injection.h"
#include "platform/window/paint_check.h"
#include "platform/window/surface.h"
#include "host/custom_menu_bar.h"
#include "host/designer_layout.h"
#include "host/display/display.h"
#include "host/host_frame.h"
#include "host/host_menus.h"
#include "host/save_failures.h"
#include "host/window_picture.h"

namespace {

using init_fn = int (*)(CWinApp*, int, int);
using view_fn = CWnd* (*)();
using filter_fn = int (*)(MSG*);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using pane_fn = CRuntimeClass* (*)(CString*);
using cmd_msg_fn = int (*)(UINT, int, void*, void*);

struct action {
  enum kind_t { send, run, click, button, get, string, notices, png, design, command, drag, rclick, key, key_ahead, png_window, display, windows, links } kind;
  std::string text;
};

const char* const usage_line =
    "usage: delvo-host [--type N] [--responder RULES] PROJECT [--send TEXT]... [--run KIND] [--click X,Y]...\n"
    "                  [--button CAPTION]... [--get NAME]... [--string NAME]... [--notices] [--png FILE] [--png-window FILE]\n"
    "                  [--design on|off] [--command ID]\n"
    "                  [--drag X1,Y1,X2,Y2...] [--rclick X,Y] [--key KEYS] [--key-ahead KEYS] [--display[=NAME]]\n"
    "                  [--windows] [--links]\n"
    "                  [--check-paint] [--verbose]\n"
    "       delvo-host [--type N] [--responder RULES] --new PROJECT [actions]...\n"
    "       delvo-host --list-commands\n";

const char* const help_text =
    "Loads the Delvo library as its host program does, opens PROJECT (a .qnp project or a package)\n"
    "and carries out the actions in the order given. Designers (types 2 and 11) show the Files and\n"
    "Properties panes beside the screen; the browser plug-in hosts (3, 9, 10) may run without PROJECT.\n"
    "\n"
    "  --type N          the application type passed to Dll_Init: 2 designer (1 and 7 the older ones),\n"
    "                    11 designer with the network library, 5 runtime player (the default), 12 with the\n"
    "                    network library, 10 player in a web browser, 3 and 9 plug-in hosts, 4 and 8 hosts\n"
    "                    without message boxes\n"
    "  --responder RULES answers the library's dialogs and message boxes by the rules in file RULES\n"
    "  --send TEXT       sends TEXT to the engine as a command (CommandProc code 7)\n"
    "  --run KIND        starts a run of kind KIND (CommandProc code 5): 1 one interval of a stepped run,\n"
    "                    2 a run to the end, 3 ends a stepped run, 4 one game interval, 5 a game to the end,\n"
    "                    6 a Flexitune run\n"
    "  --click X,Y       clicks the left button at X,Y of the window's client area (the mouse's own input);\n"
    "                    a command button whose command failed is reported, the actions after it go on\n"
    "                    and the exit status is 1 (also for --button)\n"
    "  --button CAPTION  clicks the shown button captioned CAPTION ('&' left out) at its centre, in the screen\n"
    "                    or the panes, as --click does (the \"...\" beside Model in the Properties pane; the\n"
    "                    screen's command buttons); refused when none or several show it, or it is disabled\n"
    "                    or covered\n"
    "  --get NAME        prints the value of NAME as name, tab, value (CommandProc code 107)\n"
    "  --string NAME     prints the project's string variable NAME as name, tab, text (code 104/93)\n"
    "  --notices         prints the engine's result notices the screen view has had, as \"engine notices\",\n"
    "                    tab, number\n"
    "  --png FILE        saves the screen view (the screen as it is shown) as a PNG picture\n"
    "  --png-window FILE saves the frame's client area (the screen with the designer's panes) as a PNG picture\n"
    "  --design on|off   switches design mode (the designer hosts, --type 1, 2, 7 or 11)\n"
    "  --command ID      chooses an item of the designers' menus by path (File/Save) or number; a greyed\n"
    "                    item or a command the library disables is refused, and one nothing handles fails;\n"
    "                    either is reported, the actions after it go on and the exit status is 1; File/Open\n"
    "                    opens another project, and File lists what a designer opened, newest first, to\n"
    "                    open again (\"File/1 PATH\", or 57616 for the first); File/New Project, New Screen and\n"
    "                    New Mini Screen make them, named in the file dialog\n"
    "  --drag X1,Y1,...  presses the left button at the first point, moves through the others and releases\n"
    "                    it at the last (the whole gesture is queued before it is handled)\n"
    "  --rclick X,Y      clicks the right button at X,Y\n"
    "  --key KEYS        presses keys: a name or letter with modifiers, as ctrl+c, shift+left, delete,\n"
    "                    escape; --click also takes shift+X,Y and ctrl+X,Y\n"
    "  --key-ahead KEYS  presses keys while the action before it is still at work, queued behind its input\n"
    "                    as keys typed while the program is busy (escape stops a script the click started)\n"
    "  --display         shows the window on the X display ($DISPLAY; --display=NAME another) until the user\n"
    "                    closes it, then goes on with the actions after it\n"
    "  --windows         prints the frame's title as \"frame\", tab, title, then the caption of every other\n"
    "                    window shown (a property sheet, a mini screen) as \"window\", tab, caption; one\n"
    "                    without a caption (a notice) with a second tab and the texts of its items\n"
    "  --links           prints every link between the engine's layers as \"engine link\", tab, its name, tab,\n"
    "                    1 when the engine as started fills it or 0 when it is empty (a check of the build)\n"
    "  --check-paint     after every action (and on the display, whenever input has been handled) compares\n"
    "                    what a display shows of each window with a full repaint; a difference is reported\n"
    "                    with both pictures ($DELVO_PAINT_CHECK_DIR, else delvo-paint-check in the\n"
    "                    temporary folder) and makes the exit status 1\n"
    "  --new             makes PROJECT, a new project file (.qnp) in a folder that does not exist yet,\n"
    "                    with its folders and an empty first screen, Main.QNN, then carries out the\n"
    "                    actions; its model is chosen with the \"...\" beside Model in the designers'\n"
    "                    Properties pane (--button ...): one of its MODEL folder's .qpm files, or a .qpm\n"
    "                    file typed with its folder, which is copied into the MODEL folder\n"
    "  --verbose         prints a menu's items below each menu shown, and a dialog's items below the dialog:\n"
    "                    number, caption, place in the dialog (x,y width x height), \"hidden\" when not shown\n"
    "  --list-commands   prints every command number of the host's menus and of the library's menus, tab,\n"
    "                    its caption (with the menu it is in), then ends\n"
    "  -h, --help        shows this help\n"
    "\n"
    "Relative paths mean the folder delvo-host was started in.\n"
    "\n"
    "The responder's RULES file: one rule a line, '#' starts a comment; later lines win.\n"
    "  when KIND [template N] [module NAME] [caption \"PATTERN\"] [text \"PATTERN\"] [times N] ACTION...\n"
    "  KIND: message box, dialog, file open, file save, overwrite prompt, colour, font, folder, menu,\n"
    "        combo drop-down, property sheet, print, any; PATTERN: '*' any run, '?' one character, no case\n"
    "  ACTION: press ID, answer ID, set ID \"TEXT\", choose ID N, choose ID \"TEXT\", pick \"PATH\",\n"
    "          pick colour N, pick font \"FACE\" HEIGHT WEIGHT, menu ID; ID a number or IDOK, IDCANCEL, IDYES,\n"
    "          IDNO, ...\n"
    "  strict on|off     an unanswered dialog ends with IDCANCEL\n"
    "  e.g. when message box caption \"Save*\" press IDYES\n"
    "       when dialog template 241 set 515 \"text\" press IDOK\n"
    "\n"
    "What the library showed (message boxes, dialogs) is written to standard error.\n"
    "Exit status: 0 the project opened and every action succeeded, 1 something failed,\n"
    "2 wrong command line.\n";

// The dialogs told when they end, by what was chosen in them.
bool told_by_choice(const plat_ui_event& e) { return e.kind == PLAT_UI_COLOUR || e.kind == PLAT_UI_FONT; }

// A dialog's items, one line each as a user would find them: number,
// caption, place within the dialog's window and whether it is shown.
std::string dialog_items(HWND dialog) {
  RECT outer{};
  GetWindowRect(dialog, &outer);
  std::string out;
  for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(item, &r);
    std::u16string caption(size_t(std::max(GetWindowTextLengthW(item), 0)) + 1, u'\0');
    caption.resize(size_t(std::max(GetWindowTextW(item, caption.data(), int(caption.size())), 0)));
    for (char16_t& c : caption)
      if (c == u'\r' || c == u'\n') c = u' ';
    out += "  item " + std::to_string(GetDlgCtrlID(item)) + " \"" + plat_utf16_to_utf8(caption) + "\" " +
           std::to_string(r.left - outer.left) + "," + std::to_string(r.top - outer.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
           ((GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE) ? "" : " hidden") + "\n";
  }
  return out;
}

// One line for what the library showed: its kind, the dialog's template or
// the menu's number, and a box's text or a window's title (a menu of the
// bar its name there; a colour or font dialog the colour or font chosen).
// A menu's items (one line each below it) only when asked for. `ended`:
// the line of a dialog told by its choice, which it names; that dialog's
// items are listed (asked for) as it shows, under its caption.
std::string event_line(const plat_ui_event& e, bool verbose, bool ended) {
  std::string line = "[" + e.kind;
  const bool dropdown = e.kind == PLAT_UI_DROPDOWN, menu = e.kind == PLAT_UI_MENU,
             colour = ended && told_by_choice(e);
  if (e.template_id) line += " " + std::to_string(e.template_id);
  line += "]";
  static const std::u16string cancelled = u"cancelled";
  // A drop-down's caption is only its control's number, which is shown.
  const std::u16string& shown = colour ? (e.chosen.empty() ? cancelled : e.chosen)
                                : menu ? e.caption
                                : dropdown || !e.text.empty() ? e.text
                                                              : e.caption;
  if (!shown.empty()) line += " " + plat_utf16_to_utf8(shown);
  line += "\n";
  if (menu && verbose && !e.text.empty()) {
    std::string items = plat_utf16_to_utf8(e.text);
    if (items.back() != '\n') items += "\n";
    for (size_t at = 0; at < items.size();) {
      const size_t end = items.find('\n', at);
      line += "  " + items.substr(at, end - at + 1);
      at = end + 1;
    }
  }
  if (verbose && !ended && e.window && IsWindow(e.window) && !menu && !dropdown) line += dialog_items(e.window);
  return line;
}

// The application types a host declares: 2 and 11 designers, 5, 10 and 12
// runtime players, 3 and 9 the plug-in hosts, 4 and 8 hosts without message
// boxes (1 and 7 design hosts of the older kind).
bool known_type(int type) { return type >= 1 && type <= 12 && type != 6; }

// What the project argument names, when it is no project file or package:
// the message to show, else empty.
std::string not_a_project(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::string();  // missing: the library names it
  const std::string takes = "delvo-host opens a project file (.qnp) or a package (.dpk)";
  if (S_ISDIR(st.st_mode)) return path + " is a folder: " + takes;
  const size_t dot = path.rfind('.'), slash = path.rfind('/');
  std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot) : "";
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".qnp" || ext == ".dpk" || ext == ".dat" || ext == ".qnn") return std::string();
  return path + " is not a project: " + takes;
}

// Why `path` (whole) cannot be made as a new project, or nothing: it
// names a project file whose folder is still to be made.
std::string not_a_new_project(const std::string& path) {
  const std::string makes = "--new makes a project file (.qnp) in a new folder";
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".qnp" || dot == 0) return path + " is not a project file's name: " + makes;
  struct stat st;
  const std::string folder = path.substr(0, slash);
  if (stat(folder.c_str(), &st) == 0) return folder + " exists: " + makes;
  return std::string();
}

int usage(const std::string& problem) {
  std::fprintf(stderr, "delvo-host: %s\n%s", plat_shown_input(problem).c_str(), usage_line);
  return 2;
}

// The host's application object keeps the recent-file list the File menu
// shows (for this session: a test's run leaves nothing behind).
class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"delvo-host") { AfxSetRecentFileList(this, &recent); }
  ~host_app() override { AfxSetRecentFileList(this, nullptr); }
  CRecentFileList recent{4};
};

// The screen view's window and the engine's result notices it received
// (the engine posts WM_USER with wParam 1 to its call-back window).
HWND g_view = nullptr;
int g_notices = 0;

filter_fn g_filter = nullptr;
open_fn g_open = nullptr;
command_fn g_command = nullptr;
HWND g_frame = nullptr;
// A designer's frame: the screen's viewport and the panes beside it.
designer_layout* g_layout = nullptr;
// The paint check (--check-paint) found a difference.
bool g_paint_mismatch = false;

// Every message goes through the menus' accelerators (nonzero: one took
// it) and then the library's filter; the engine's notices to the view are
// counted on the way.
int host_filter(MSG* msg) {
  if (msg->hwnd && msg->hwnd == g_view && msg->message == WM_USER && msg->wParam == 1) ++g_notices;
  if (host_menu_accelerator(*msg)) return 1;
  g_filter(msg);
  return 0;
}

// Whether the library showed an error (a message box with the stop sign,
// or a screen file it could not read) so far.
bool stopped_while_opening() {
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX &&
        ((e.icon & MB_ICONMASK) == MB_ICONSTOP || e.text.compare(0, 13, u"Invalid file.") == 0))
      return true;
  return false;
}

// The library's refusal of a model that is not packaged, which it shows
// with an OK button only.
constexpr std::u16string_view unpackaged_model_refusal = u"Delvo now only opens packaged Trevik models (.qpm).";

// The notice of a button one of whose commands failed (its template).
constexpr int button_failure_notice = 194;
constexpr std::u16string_view button_failure_caption = u"Error executing commands";

// Whether the library refused the model asked for among the events from
// `from` on.
bool refused_model(const std::vector<plat_ui_event>& log, size_t from) {
  return box_begins(log, from, {unpackaged_model_refusal});
}

// Whether a button's command failed among the events from `from` on (the
// library says so in its notice).
bool button_failed(const std::vector<plat_ui_event>& log, size_t from) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].kind == PLAT_UI_DIALOG && log[i].template_id == button_failure_notice &&
        (log[i].caption == button_failure_caption || log[i].text == button_failure_caption))
      return true;
  return false;
}

// --list-commands: the host's menus, then every menu the library holds.
int print_commands() {
  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  if (!lib) {
    std::fprintf(stderr, "delvo-host: cannot load DelvoU.dll: %s\n", plat_load_error().c_str());
    return 1;
  }
  HMENU bar = host_menu_bar_create();
  std::printf("The host's menus:\n%s", host_menu_commands(bar).c_str());
  DestroyMenu(bar);
  std::printf("The library's menus:\n");
  for (WORD number : plat_resource_numbers(lib, PLAT_RT_MENU)) {
    HMENU menu = LoadMenuW(lib, MAKEINTRESOURCEW(number));
    std::printf("%s", host_menu_commands(menu).c_str());
    if (menu) DestroyMenu(menu);
  }
  std::fflush(stdout);
  FreeLibrary(lib);
  return 0;
}

// The host's loop: every waiting message through the library's filter.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (host_filter(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The project's custom menu bar, when it sets "Use Custom Menu" and its
// screen folder's "custom.menu" holds items; else null.
HMENU project_menu_bar(command_fn command) {
  if (command(104, 118, nullptr) != 1) return nullptr;
  CString screens;
  if (command(104, 23, &screens) < 1 || screens.IsEmpty()) return nullptr;
  return custom_menu_bar_create((screens + u"custom.menu").GetString());
}

// A designer's screen takes the project's design size (640 x 480 when it
// gives none), and the frame holds it and the panes.
void fit_designer() {
  if (!g_layout || !g_layout->has_panes() || !g_command) return;
  int width = g_command(104, 126, nullptr), height = g_command(104, 127, nullptr);
  if (width <= 0 || height <= 0) {
    width = 640;
    height = 480;
  }
  g_layout->fit(width, height);
}

// A shown menu bar made again, its File menu listing the recent files anew.
void renew_menu_bar() {
  if (HMENU old = g_frame ? GetMenu(g_frame) : nullptr) {
    SetMenu(g_frame, host_menu_bar_create());
    DestroyMenu(old);
  }
}

// File/Open and the recent files: the project opened as the command line's
// is.
void open_from_menu(const char16_t* path) {
  if (!g_open) return;
  const int opened = g_open(path, 0, 0, 0);
  if (opened != 1) std::fprintf(stderr, "delvo-host: %s was not opened (%d)\n", plat_utf16_to_utf8(path).c_str(), opened);
  fit_designer();
  renew_menu_bar();
}

// File/New: a project, screen or mini screen made by the library's create
// mode (which says itself what it could not make).
void make_from_menu(const char16_t* path, int kind) {
  if (!g_open) return;
  g_open(path, 1, kind, 0);
  if (kind == 0) fit_designer();
  renew_menu_bar();
}

// The shown buttons below `parent` whose caption, its '&' left out, is
// `caption`.
void find_buttons(HWND parent, const std::u16string& caption, std::vector<HWND>* found) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    char16_t kind[16] = {};
    const int n = GetClassNameW(child, kind, 16);
    std::u16string text(size_t(GetWindowTextLengthW(child)) + 1, u'\0');
    text.resize(size_t(std::max(0, GetWindowTextW(child, text.data(), int(text.size())))));
    std::erase(text, u'&');
    std::u16string folded(kind, size_t(std::max(0, n)));
    for (char16_t& c : folded) c = c < 128 ? char16_t(std::tolower(int(c))) : c;
    if (folded == u"button" && text == caption) found->push_back(child);
    find_buttons(child, caption, found);
  }
}

// "X1,Y1,X2,Y2,...": the points (an even count, at least one pair).
// The designer hosts (Dll_Init's application types 1, 2, 7 and 11).
bool IsDesignerType(int type) { return type == 1 || type == 2 || type == 7 || type == 11; }

bool parse_points(const std::string& text, std::vector<POINT>* out) {
  std::vector<int> numbers;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    numbers.push_back(int(v));
    p = end;
    if (*p == ',') ++p;
    else if (*p) return false;
  }
  if (numbers.empty() || numbers.size() % 2) return false;
  for (size_t i = 0; i < numbers.size(); i += 2) out->push_back(POINT{numbers[i], numbers[i + 1]});
  return true;
}

// "ctrl+shift+rest": the modifier keys and the rest.
std::string take_modifiers(const std::string& text, std::vector<UINT>* modifiers) {
  std::string rest = text;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) return rest;
    std::string head = rest.substr(0, plus);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (head == "shift") modifiers->push_back(VK_SHIFT);
    else if (head == "ctrl" || head == "control") modifiers->push_back(VK_CONTROL);
    else if (head == "alt") modifiers->push_back(VK_MENU);
    else return rest;
    rest = rest.substr(plus + 1);
  }
}

// A key's virtual-key code by name or letter; 0 for none.
UINT key_code(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return UINT(std::toupper(static_cast<unsigned char>(name[0])));
  static const struct {
    const char* name;
    UINT vk;
  } names[] = {{"delete", VK_DELETE}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"left", VK_LEFT},
               {"right", VK_RIGHT},   {"up", VK_UP},         {"down", VK_DOWN},  {"tab", VK_TAB},
               {"enter", VK_RETURN},  {"return", VK_RETURN}, {"space", VK_SPACE}, {"f5", VK_F5}};
  for (const auto& n : names)
    if (name == n.name) return n.vk;
  return 0;
}

// Presses KEYS ("ctrl+c", "escape"): the modifiers held while the key goes
// down and up. False, with the message, for a key without a name.
bool press_keys(const std::string& keys) {
  std::vector<UINT> modifiers;
  const UINT vk = key_code(take_modifiers(keys, &modifiers));
  if (!vk) {
    std::fprintf(stderr, "delvo-host: no key \"%s\"\n", keys.c_str());
    return false;
  }
  for (UINT m : modifiers) plat_inject_key(m, true);
  plat_inject_keypress(vk);
  for (UINT m : modifiers) plat_inject_key(m, false);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int type = 5;
  bool check_paint = false;
  std::string rules, project, display_name;
  std::vector<action> actions;
  bool list_commands = false;
  bool verbose = false;  // --verbose: a menu's items with the menu
  bool create = false;  // --new: PROJECT is made, not opened
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_line, stdout);
      std::fputs(help_text, stdout);
      std::printf("\nThe designers' menus (--command takes a path, as File/Save, or a number):\n%s",
                  host_menu_listing().c_str());
      return 0;
    }
    if (arg == "--list-commands") {
      list_commands = true;
      continue;
    }
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--type" && (v = value())) {
      char* end = nullptr;
      const long t = std::strtol(v, &end, 10);
      if (end == v || *end || !known_type(int(t)))
        return usage(std::string("--type takes an application type (1 to 12 but 6), not \"") + v + "\"");
      type = int(t);
    }
    else if (arg == "--responder" && (v = value())) rules = v;
    else if (arg == "--send" && (v = value())) actions.push_back({action::send, v});
    else if (arg == "--run" && (v = value())) {
      char* end = nullptr;
      const long kind = std::strtol(v, &end, 10);
      if (end == v || *end || kind < 1 || kind > 6)
        return usage(std::string("--run takes a run kind from 1 to 6, not \"") + v + "\"");
      actions.push_back({action::run, v});
    }
    else if (arg == "--get" && (v = value())) actions.push_back({action::get, v});
    else if (arg == "--string" && (v = value())) actions.push_back({action::string, v});
    else if (arg == "--click" && (v = value())) actions.push_back({action::click, v});
    else if (arg == "--button" && (v = value())) actions.push_back({action::button, v});
    else if (arg == "--notices") actions.push_back({action::notices, ""});
    else if (arg == "--windows") actions.push_back({action::windows, ""});
    else if (arg == "--links") actions.push_back({action::links, ""});
    else if (arg == "--png" && (v = value())) actions.push_back({action::png, v});
    else if (arg == "--png-window" && (v = value())) actions.push_back({action::png_window, v});
    else if (arg == "--design" && (v = value())) actions.push_back({action::design, v});
    else if (arg == "--command" && (v = value())) actions.push_back({action::command, v});
    else if (arg == "--drag" && (v = value())) actions.push_back({action::drag, v});
    else if (arg == "--rclick" && (v = value())) actions.push_back({action::rclick, v});
    else if (arg == "--key" && (v = value())) actions.push_back({action::key, v});
    else if (arg == "--key-ahead" && (v = value())) actions.push_back({action::key_ahead, v});
    else if (arg == "--check-paint") check_paint = true;
    else if (arg == "--new") create = true;
    else if (host_display_option(arg, &display_name)) actions.push_back({action::display, display_name});
    else if (!arg.empty() && arg[0] != '-' && project.empty()) project = arg;
    else if (arg == "--type" || arg == "--responder" || arg == "--send" || arg == "--run" || arg == "--get" ||
             arg == "--string" || arg == "--click" || arg == "--button" || arg == "--png" || arg == "--png-window" || arg == "--design" ||
             arg == "--command" || arg == "--drag" || arg == "--rclick" || arg == "--key" || arg == "--key-ahead")
      return usage(arg + " needs a value");
    else if (!arg.empty() && arg[0] == '-') return usage("unknown option " + arg);
    else return usage("only one project, not also \"" + arg + "\"");
  }
  if (list_commands) return print_commands();
  const bool plugin_host = type == 3 || type == 9 || type == 10;
  const bool designer = type == 2 || type == 11;
  if (project.empty() && !plugin_host) return usage("no project given");
  if (create && project.empty()) return usage("--new needs the new project's file");
  // The user's paths mean the folder the host was started in: they are made
  // whole before any library loads (and may move the current folder).
  if (!project.empty() && project.compare(0, 4, "http") != 0) {
    const std::string whole = plat_full_path(project);
    if (!whole.empty()) project = whole;
  }
  if (!project.empty()) {
    const std::string native = plat_native_path(project);
    const std::string problem = create ? not_a_new_project(project) : not_a_project(native.empty() ? project : native);
    if (!problem.empty()) {
      std::fprintf(stderr, "delvo-host: %s\n", problem.c_str());
      return 1;
    }
  }
  if (!rules.empty()) {
    const std::string whole = plat_full_path(rules);
    if (!whole.empty()) rules = whole;
  }
  for (const action& a : actions) {
    // The display first, so that every window the library makes shows.
    std::string error;
    if (a.kind == action::display && !host_display_open(a.text, &error)) {
      std::fprintf(stderr, "delvo-host: %s\n", error.c_str());
      return 1;
    }
  }

  if (check_paint) {
    const char* dir = std::getenv("DELVO_PAINT_CHECK_DIR");
    const std::string folder = dir && *dir ? std::string(dir) : (std::filesystem::temp_directory_path() / "delvo-paint-check").string();
    plat_paint_check_install(folder, [](const plat_paint_mismatch& m) {
      std::fprintf(stderr, "delvo-host: %s\n", m.message.c_str());
      g_paint_mismatch = true;
    });
  }

  plat_responder_install();
  // What the library shows is told as it happens (on a display too, where
  // the user works between two actions): each line when its thing shows,
  // a colour or font dialog's when it ends, since the line names the
  // colour or font chosen (with --verbose its items as it shows too).
  plat_responder_set_event_hook([verbose](const plat_ui_event& e, bool ended) {
    if (ended ? !told_by_choice(e) : told_by_choice(e) && !verbose) return;
    std::fputs(event_line(e, verbose, ended).c_str(), stderr);
    std::fflush(stderr);
  });
  if (!rules.empty()) {
    std::string error;
    if (!plat_responder_load_file(rules.c_str(), &error)) {
      std::fprintf(stderr, "delvo-host: %s: %s\n", rules.c_str(), error.c_str());
      return 1;
    }
  }

  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  if (!lib) {
    std::fprintf(stderr, "delvo-host: cannot load DelvoU.dll: %s\n", plat_load_error().c_str());
    return 1;
  }
  auto init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
  auto get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
  auto filter = reinterpret_cast<filter_fn>(GetProcAddress(lib, "Dll_FilterMsg"));
  auto open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
  auto command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
  auto route_command = reinterpret_cast<cmd_msg_fn>(GetProcAddress(lib, "Dll_OnCmdMsg"));
  auto view_one = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewOne"));
  auto view_two = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewTwo"));
  if (!init || !get_view || !filter || !open || !command || !route_command) {
    std::fprintf(stderr, "delvo-host: DelvoU.dll lacks an entry of the host interface\n");
    return 1;
  }

  g_filter = filter;
  int status = 0;
  bool refused = false;  // a --command not done, or a button's command that failed
  {
    host_app app;
    host_frame frame;
    // Designers get room for the two panes beside the screen, which keeps
    // the size it has in every other host.
    constexpr int files_width = 200;
    int properties_width = 270;
    // The frame paints its client area where nothing covers it (a frame
    // the user made larger than the screen and the panes): without a
    // brush it kept, across that area, the edges drawn at the sizes it
    // went through.
    frame.CreateEx(0,
                   AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1))),
                   u"Delvo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                   designer ? 800 + files_width + properties_width : 800, 600, nullptr, nullptr);
    app.m_pMainWnd = &frame;
    init(&app, type, 0);
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    // The least docking a designer needs: the screen where every host has
    // it (clicks name the same points), the Files and then the Properties
    // pane to its right.
    RECT screen_area = r;
    std::vector<CWnd*> panes;
    designer_layout layout;
    if (designer && view_one && view_two) {
      const int screen_right = r.right - files_width - properties_width;
      const RECT files{screen_right, 0, screen_right + files_width, r.bottom};
      const RECT properties{screen_right + files_width, 0, r.right, r.bottom};
      screen_area = RECT{0, 0, screen_right, r.bottom};
      int id = 0xE901;
      for (auto [get_pane, place] : {std::pair{view_one, files}, std::pair{view_two, properties}}) {
        CString title;
        CRuntimeClass* kind = get_pane(&title);
        CWnd* pane = kind ? dynamic_cast<CWnd*>(kind->CreateObject()) : nullptr;
        if (pane && pane->Create(nullptr, title.GetString(), WS_CHILD | WS_VISIBLE | WS_BORDER, place, &frame, id++))
          panes.push_back(pane);
        else
          delete pane;
        // The Properties form gets the width of its fields (beside its
        // scroll bar), not a part of them.
        if (auto* form = dynamic_cast<CFormView*>(pane); form && get_pane == view_two) {
          RECT outer{}, inner{};
          GetWindowRect(form->GetSafeHwnd(), &outer);
          GetClientRect(form->GetSafeHwnd(), &inner);
          const bool bar = (GetWindowLongW(form->GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL) != 0;
          const int frame_and_bar =
              (outer.right - outer.left) - inner.right + (bar ? 0 : GetSystemMetrics(SM_CXVSCROLL));
          properties_width = std::max(properties_width, int(form->GetTotalSize().cx) + frame_and_bar);
        }
      }
    }
    if (CWnd* view = get_view()) {
      // The view fills the frame's client area (left of a designer's
      // panes), as a host places it, in the viewport that scrolls it: a
      // frame made smaller than the screen shows scroll bars, in a player
      // too.
      CWnd* parent = layout.create_viewport(&frame, screen_area);
      RECT view_area = screen_area;
      if (parent != &frame) view_area = RECT{0, 0, screen_area.right - screen_area.left, screen_area.bottom - screen_area.top};
      view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, view_area, parent, 0xE900);
      g_view = view->GetSafeHwnd();
      const bool docked = panes.size() == 2;
      layout.attach(g_view, docked ? panes[0] : nullptr, docked ? panes[1] : nullptr, docked ? files_width : 0,
                    docked ? properties_width : 0);
      g_layout = &layout;
      frame.on_size = [] {
        if (g_layout) g_layout->arrange();
      };
      // The view exists: it registers with the engine (and, for designers,
      // makes the design state).
      view->SendMessage(WM_USER + 21, 0, 0);
    }
    g_open = open;
    g_command = command;
    g_frame = frame.GetSafeHwnd();
    host_menus_set_route({reinterpret_cast<int (*)(UINT, int, void*, void*)>(route_command), g_view,
                          frame.GetSafeHwnd(), open_from_menu, &app.recent, command,
                          reinterpret_cast<int (*)(COMMAND*)>(GetProcAddress(lib, "Dll_DoMenuCommand")),
                          make_from_menu});
    // The panes fill themselves when they are made; a project opened later
    // refreshes them.
    pump();

    const std::u16string path = plat_utf8_to_utf16(project);
    // A new project: the library's create mode makes it and its first
    // screen.
    const int opened = project.empty() ? 1 : open(path.c_str(), create ? 1 : 0, 0, 0);
    pump();
    // Opening sized the frame to the project's screen: a designer's
    // screen takes that size, the panes docked to its right.
    fit_designer();
    pump();
    if (opened != 1) {
      std::fprintf(stderr, "delvo-host: %s was not opened (%d)\n", project.c_str(), opened);
      status = 1;
    } else if (stopped_while_opening()) {
      // The project opened, but the library stopped on an error (a model
      // file that is missing, a screen it could not read): the user's
      // project needs mending.
      std::fprintf(stderr, "delvo-host: %s opened with errors\n", project.c_str());
      status = 1;
    } else if (save_failed(plat_responder_log(), 0)) {
      // A save made while the project opened (its activation script's)
      // could not be written: the user was told, the host fails as it
      // does for an action's save.
      std::fprintf(stderr, "delvo-host: a save made while %s opened could not be written\n", project.c_str());
      status = 1;
    }
    for (size_t i = 0; i < actions.size(); ++i) {
      const action& a = actions[i];
      if (status != 0) break;
      // What the library shows from here on is this action's doing.
      const size_t action_events = plat_responder_log().size();
      switch (a.kind) {
        case action::send: {
          const std::u16string text = plat_utf8_to_utf16(a.text);
          const int r = command(7, 0, const_cast<char16_t*>(text.c_str()));
          if (r != 1) {
            std::fprintf(stderr, "delvo-host: \"%s\" answered %d\n", a.text.c_str(), r);
            status = 1;
          }
          break;
        }
        case action::run: {
          const int r = command(5, std::atoi(a.text.c_str()), nullptr);
          if (r < 0) {
            std::fprintf(stderr, "delvo-host: run kind %s answered %d\n", a.text.c_str(), r);
            status = 1;
          }
          break;
        }
        case action::click:
        case action::rclick: {
          std::vector<UINT> modifiers;
          std::vector<POINT> points;
          if (!parse_points(take_modifiers(a.text, &modifiers), &points) || points.size() != 1) {
            std::fprintf(stderr, "delvo-host: a click takes X,Y, not \"%s\"\n", a.text.c_str());
            status = 1;
            break;
          }
          POINT at = points[0];
          ClientToScreen(frame.GetSafeHwnd(), &at);
          for (UINT m : modifiers) plat_inject_key(m, true);
          plat_inject_click(at, a.kind == action::rclick ? plat_mouse_button::right : plat_mouse_button::left);
          for (UINT m : modifiers) plat_inject_key(m, false);
          break;
        }
        case action::button: {
          std::vector<HWND> found;
          find_buttons(frame.GetSafeHwnd(), plat_utf8_to_utf16(a.text), &found);
          POINT at{};
          std::string why = found.empty()     ? "none is shown"
                            : found.size() > 1 ? std::to_string(found.size()) + " are shown"
                                               : plat_user_reach(frame.GetSafeHwnd(), found[0], &at);
          if (!why.empty()) {
            std::fprintf(stderr, "delvo-host: no click on the button \"%s\": %s\n", a.text.c_str(), why.c_str());
            status = 1;
            break;
          }
          plat_inject_click(at, plat_mouse_button::left);
          break;
        }
        case action::drag: {
          std::vector<POINT> points;
          if (!parse_points(a.text, &points)) {
            std::fprintf(stderr, "delvo-host: --drag takes X1,Y1,X2,Y2..., not \"%s\"\n", a.text.c_str());
            status = 1;
            break;
          }
          for (POINT& p : points) ClientToScreen(frame.GetSafeHwnd(), &p);
          // The whole gesture is queued first, as a hand makes it: a loop
          // that follows the mouse takes the moves itself.
          plat_inject_mouse_move(points.front());
          plat_inject_mouse_button(plat_mouse_button::left, true, points.front());
          for (size_t i = 1; i < points.size(); ++i) plat_inject_mouse_move(points[i]);
          plat_inject_mouse_button(plat_mouse_button::left, false, points.back());
          break;
        }
        case action::key:
          if (!press_keys(a.text)) status = 1;
          break;
        case action::key_ahead:
          // Pressed behind the action before it (below); the first action
          // has nothing to wait behind.
          if (i == 0 && !press_keys(a.text)) status = 1;
          break;
        case action::design: {
          if (a.text != "on" && a.text != "off") {
            std::fprintf(stderr, "delvo-host: --design takes on or off, not \"%s\"\n", a.text.c_str());
            status = 1;
            break;
          }
          if (!g_view || SendMessageW(g_view, WM_COMMAND, 32815, a.text == "on" ? 1 : 0) != 1) {
            std::fprintf(stderr, "delvo-host: design mode was not switched %s\n", a.text.c_str());
            status = 1;
          }
          break;
        }
        case action::command: {
          UINT id = 0;
          bool in_menus = false;
          if (!host_menu_command(a.text, &id, &in_menus)) {
            std::fprintf(stderr, "delvo-host: --command takes a menu path or a command number, not \"%s\"\n",
                         a.text.c_str());
            status = 1;
            break;
          }
          // An item of the menus is chosen as a user chooses it: only when
          // it is not greyed; any other number only when the library does
          // not say it is disabled. A refused command, or one nothing took,
          // is reported and the actions after it go on, as a user goes on
          // after a click that did nothing; the exit status is then 1.
          const host_command_state state = host_command_state_of(id);
          if (!state.enabled && (in_menus || state.reported)) {
            std::fprintf(stderr, "delvo-host: %s (%u) is %s: not done\n", host_menu_path(id).c_str(), id,
                         in_menus ? "greyed" : "disabled");
            refused = true;
            break;
          }
          if (!host_command_run(id)) {
            std::fprintf(stderr, "delvo-host: %s (%u) was not handled\n", host_menu_path(id).c_str(), id);
            refused = true;
          }
          break;
        }
        case action::display:
          // On the display the designers have their menu bar, and a
          // project that asks for its custom menu has that.
          if (!GetMenu(frame.GetSafeHwnd())) {
            HMENU bar = IsDesignerType(type) ? host_menu_bar_create() : project_menu_bar(command);
            if (bar) {
              RECT before{}, outer{};
              GetClientRect(frame.GetSafeHwnd(), &before);
              SetMenu(frame.GetSafeHwnd(), bar);
              RECT after{};
              GetClientRect(frame.GetSafeHwnd(), &after);
              GetWindowRect(frame.GetSafeHwnd(), &outer);
              SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, outer.right - outer.left,
                           outer.bottom - outer.top + before.bottom - after.bottom, SWP_NOMOVE | SWP_NOZORDER);
            }
          }
          if (!IsWindowVisible(frame.GetSafeHwnd())) frame.ShowWindow(SW_SHOW);
          host_display_run(frame.GetSafeHwnd(), host_filter);
          break;
        case action::notices: std::printf("engine notices\t%d\n", g_notices); break;
        case action::links: {
          // The engine the library bound, asked for its seams by its
          // diagnostic entry.
          HMODULE engine = GetModuleHandleW(u"delvosim.dll");
          auto list = engine ? reinterpret_cast<int (*)(char*, int)>(GetProcAddress(engine, "trevik_engine_links"))
                             : nullptr;
          if (!list) {
            std::fprintf(stderr, "delvo-host: --links: the library has bound no engine that lists its links\n");
            status = 1;
            break;
          }
          std::string text(size_t(list(nullptr, 0)) + 1, '\0');
          text.resize(size_t(list(text.data(), int(text.size()))));
          for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            std::printf("engine link\t%s\n", text.substr(at, end - at).c_str());
            at = end == std::string::npos ? text.size() : end + 1;
          }
          break;
        }
        case action::windows: {
          // The frame's title, then the top-level windows a user sees
          // besides the frame, top first.
          char16_t title[256] = {};
          GetWindowTextW(frame.GetSafeHwnd(), title, 256);
          std::printf("frame\t%s\n", plat_utf16_to_utf8(title).c_str());
          std::vector<HWND> shown;
          EnumWindows(
              [](HWND h, LPARAM list) -> BOOL {
                if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
                return TRUE;
              },
              LPARAM(&shown));
          for (HWND h : shown) {
            if (h == frame.GetSafeHwnd()) continue;
            char16_t caption[256] = {};
            GetWindowTextW(h, caption, 256);
            // A window without a caption (a notice) is known by what it
            // says: the texts of its shown items, after a second tab.
            std::string says;
            if (!caption[0])
              for (HWND item = GetWindow(h, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
                char16_t text[256] = {};
                if (IsWindowVisible(item) && GetWindowTextW(item, text, 256) > 0)
                  says += (says.empty() ? "\t" : " ") + plat_utf16_to_utf8(text);
              }
            std::printf("window\t%s%s\n", plat_utf16_to_utf8(caption).c_str(), says.c_str());
          }
          break;
        }
        case action::get: {
          DELVOVALUE record;
          record.strName = CString::FromUtf8(a.text);
          const int r = command(107, reinterpret_cast<intptr_t>(&record), nullptr);
          if (r == 1) {
            // The engine's missing value prints as NA.
            if (record.fValue == na_value()) std::printf("%s\tNA\n", a.text.c_str());
            else std::printf("%s\t%g\n", a.text.c_str(), double(record.fValue));
          } else {
            std::fprintf(stderr, "delvo-host: no value of %s (%d)\n", a.text.c_str(), r);
            status = 1;
          }
          break;
        }
        case action::string: {
          CString name = CString::FromUtf8(a.text), text;
          GENERALCONTAINER request;
          request.nCode = reinterpret_cast<intptr_t>(&name);
          request.pList = &text;
          command(104, 93, &request);
          std::printf("%s\t%s\n", a.text.c_str(), text.ToUtf8().c_str());
          break;
        }
        case action::png_window:
          if (!write_window_png(frame.GetSafeHwnd(), frame.GetSafeHwnd(), a.text)) {
            std::fprintf(stderr, "delvo-host: cannot write %s\n", a.text.c_str());
            status = 1;
          }
          break;
        case action::png:
          if (!write_window_png(frame.GetSafeHwnd(), g_view, a.text)) {
            std::fprintf(stderr, "delvo-host: cannot write %s\n", a.text.c_str());
            status = 1;
          }
          break;
      }
      // Keys typed ahead wait behind this action's input, to be taken while
      // it is still at work.
      for (size_t k = i + 1; status == 0 && k < actions.size() && actions[k].kind == action::key_ahead; ++k)
        if (!press_keys(actions[k].text)) status = 1;
      pump();
      // A model chosen by the action that the library refused fails it. A
      // button whose command failed is reported and the actions go on, as
      // a user goes on; the exit status is then 1.
      if (refused_model(plat_responder_log(), action_events)) {
        std::fprintf(stderr, "delvo-host: the model chosen was refused\n");
        status = 1;
      } else if (button_failed(plat_responder_log(), action_events)) {
        std::fprintf(stderr, "delvo-host: a command of the button failed\n");
        refused = true;
      }
      // So does a save the action made that could not be written.
      if (save_failed(plat_responder_log(), action_events)) status = 1;
      // What the action left on the screen, as a display shows it.
      if (check_paint) plat_paint_check_compare();
    }
    // A field still being edited (a title typed in the Properties pane) is
    // committed and saved when it loses the focus, as it does when the
    // window closes: here, so that the host still tells how that save went.
    const size_t before_leaving = plat_responder_log().size();
    SetFocus(frame.GetSafeHwnd());
    pump();
    if (save_failed(plat_responder_log(), before_leaving)) status = 1;
    // The help the library asked for (there is no help viewer).
    for (const plat_help_call& h : plat_help_calls()) {
      const bool context = h.html ? h.command == HH_HELP_CONTEXT : (h.command == HELP_CONTEXT || h.command == HELP_CONTEXTPOPUP);
      if (context)
        std::fprintf(stderr, "[help] %s context %lld\n", plat_utf16_to_utf8(h.file).c_str(), (long long)h.data);
      else
        std::fprintf(stderr, "[help] %s command %u\n", plat_utf16_to_utf8(h.file).c_str(), h.command);
    }
    // A rule that could not act as a user would is a failure, and in strict
    // mode so is a dialog the lint finds laid out wrong.
    for (const std::string& failure : plat_responder_failures()) {
      std::fprintf(stderr, "delvo-host: the responder: %s\n", failure.c_str());
      status = 1;
    }
    std::fflush(stdout);
    app.m_pMainWnd = nullptr;
    host_menus_set_route({});
    frame.on_size = nullptr;
    g_layout = nullptr;
    // The panes go with the frame's window; their objects are the host's.
    frame.DestroyWindow();
    for (CWnd* pane : panes) delete pane;
  }
  plat_paint_check_remove();
  host_display_close();
  FreeLibrary(lib);
  return g_paint_mismatch || refused ? 1 : status;
}
