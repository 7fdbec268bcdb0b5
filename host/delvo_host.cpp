// delvo-host: a stand-in host program that loads libDelvoU.so as the real
// host does: Dll_Init, a frame holding the view from Dll_GetView,
// Dll_OpenFile on the project, its messages through Dll_FilterMsg, then the
// actions in command-line order:
//
//   delvo-host [--type N] [--responder RULES] PROJECT [--send TEXT]...
//              [--run KIND] [--click X,Y]... [--get NAME]... [--notices]
//              [--png FILE]
//
// --send is an engine command (CommandProc code 7), --run a run kind (code
// 5), --click a left click at a point of the frame's client area (injected
// as the mouse's own input), --get a value (code 107, printed as name, tab,
// value), --notices the number of the engine's result notices the screen
// view has received so far (printed as "engine notices", tab, number), --png
// the screen view as it shows the current screen. Everything the
// library showed (message boxes, dialogs) is written to standard error from
// the responder's record. The exit status is 0 when the project opened and
// every action succeeded, 1 when something failed, 2 for a wrong command
// line.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "engine/foundation/na_value.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/window/input_injection.h"
#include "platform/window/surface.h"

namespace {

using init_fn = int (*)(CWinApp*, int, int);
using view_fn = CWnd* (*)();
using filter_fn = int (*)(MSG*);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);

struct action {
  enum kind_t { send, run, click, get, notices, png } kind;
  std::string text;
};

const char* const usage_line =
    "usage: delvo-host [--type N] [--responder RULES] PROJECT [--send TEXT]... [--run KIND] [--click X,Y]...\n"
    "                  [--get NAME]... [--notices] [--png FILE]\n";

const char* const help_text =
    "Loads the Delvo library as its host program does, opens PROJECT (a .qnp project or a package)\n"
    "and carries out the actions in the order given.\n"
    "\n"
    "  --type N          the application type passed to Dll_Init (default 5, runtime player)\n"
    "  --responder RULES answers the library's dialogs and message boxes by the rules in file RULES\n"
    "  --send TEXT       sends TEXT to the engine as a command (CommandProc code 7)\n"
    "  --run KIND        starts a run of kind KIND (CommandProc code 5)\n"
    "  --click X,Y       clicks the left button at X,Y of the window's client area (the mouse's own input)\n"
    "  --get NAME        prints the value of NAME as name, tab, value (CommandProc code 107)\n"
    "  --notices         prints the engine's result notices the screen view has had, as \"engine notices\",\n"
    "                    tab, number\n"
    "  --png FILE        saves the screen view (the screen as it is shown) as a PNG picture\n"
    "  -h, --help        shows this help\n"
    "\n"
    "What the library showed (message boxes, dialogs) is written to standard error.\n"
    "Exit status: 0 the project opened and every action succeeded, 1 something failed,\n"
    "2 wrong command line.\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "delvo-host: %s\n%s", problem.c_str(), usage_line);
  return 2;
}

class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"delvo-host") {}
};

// The screen view's window and the engine's result notices it received
// (the engine posts WM_USER with wParam 1 to its call-back window).
HWND g_view = nullptr;
int g_notices = 0;

// The host's loop: every waiting message through the library's filter.
void pump(filter_fn filter) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.hwnd && msg.hwnd == g_view && msg.message == WM_USER && msg.wParam == 1) ++g_notices;
    filter(&msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The top-level window `frame` brought up to date, cut to `part`'s client
// area when a part is given.
bool write_png(HWND frame, HWND part, const std::string& path) {
  cairo_surface_t* image = plat_window_image(frame);
  if (!image) return false;
  if (part) {
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(part, &client);
    POINT origin{0, 0};
    ClientToScreen(part, &origin);
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
    cairo_t* cr = cairo_create(cut);
    cairo_set_source_surface(cr, image, -(origin.x - outer.left), -(origin.y - outer.top));
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    image = cut;
  }
  const bool ok = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int type = 5;
  std::string rules, project;
  std::vector<action> actions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_line, stdout);
      std::fputs(help_text, stdout);
      return 0;
    }
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--type" && (v = value())) type = std::atoi(v);
    else if (arg == "--responder" && (v = value())) rules = v;
    else if (arg == "--send" && (v = value())) actions.push_back({action::send, v});
    else if (arg == "--run" && (v = value())) actions.push_back({action::run, v});
    else if (arg == "--get" && (v = value())) actions.push_back({action::get, v});
    else if (arg == "--click" && (v = value())) actions.push_back({action::click, v});
    else if (arg == "--notices") actions.push_back({action::notices, ""});
    else if (arg == "--png" && (v = value())) actions.push_back({action::png, v});
    else if (!arg.empty() && arg[0] != '-' && project.empty()) project = arg;
    else if (arg == "--type" || arg == "--responder" || arg == "--send" || arg == "--run" || arg == "--get" ||
             arg == "--click" || arg == "--png")
      return usage(arg + " needs a value");
    else if (!arg.empty() && arg[0] == '-') return usage("unknown option " + arg);
    else return usage("only one project, not also \"" + arg + "\"");
  }
  if (project.empty()) return usage("no project given");

  plat_responder_install();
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
  if (!init || !get_view || !filter || !open || !command) {
    std::fprintf(stderr, "delvo-host: DelvoU.dll lacks an entry of the host interface\n");
    return 1;
  }

  int status = 0;
  {
    host_app app;
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                   nullptr);
    app.m_pMainWnd = &frame;
    init(&app, type, 0);
    if (CWnd* view = get_view()) {
      // The view fills the frame's client area, as a host places it.
      RECT r{};
      GetClientRect(frame.GetSafeHwnd(), &r);
      view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
      g_view = view->GetSafeHwnd();
      // The view exists: it registers with the engine (and, for designers,
      // makes the design state).
      view->SendMessage(WM_USER + 21, 0, 0);
    }
    pump(filter);

    const std::u16string path = plat_utf8_to_utf16(project);
    const int opened = open(path.c_str(), 0, 0, 0);
    pump(filter);
    if (opened != 1) {
      std::fprintf(stderr, "delvo-host: %s was not opened (%d)\n", project.c_str(), opened);
      status = 1;
    }
    for (const action& a : actions) {
      if (status != 0) break;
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
        case action::click: {
          int x = 0, y = 0;
          if (std::sscanf(a.text.c_str(), "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "delvo-host: --click takes X,Y, not \"%s\"\n", a.text.c_str());
            status = 1;
            break;
          }
          POINT at{x, y};
          ClientToScreen(frame.GetSafeHwnd(), &at);
          plat_inject_click(at);
          break;
        }
        case action::notices: std::printf("engine notices\t%d\n", g_notices); break;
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
        case action::png:
          if (!write_png(frame.GetSafeHwnd(), g_view, a.text)) {
            std::fprintf(stderr, "delvo-host: cannot write %s\n", a.text.c_str());
            status = 1;
          }
          break;
      }
      pump(filter);
    }
    for (const plat_ui_event& e : plat_responder_log())
      std::fprintf(stderr, "[%s] %s\n", e.kind.c_str(), plat_utf16_to_utf8(e.text).c_str());
    std::fflush(stdout);
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
  }
  FreeLibrary(lib);
  return status;
}
