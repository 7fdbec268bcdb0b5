// delvosim-run's sketch pictures: a view shown in a host window as a host
// shows it, SKETCH commands sent to it, the window saved as PNG.
#include "host/delvosim_run_sketch.h"


#include <cstdint>
#include <cstdlib>

#include "engine/simulation/interface_exports.h"
#include "host/display/display.h"
#include "host/host_window.h"
#include "platform/gdi/png.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "platform/win32/window.h"

namespace {

using tool_command_fn = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
using show_sketch_fn = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
constexpr int SKETCH_HOST_WIDTH = 800, SKETCH_HOST_HEIGHT = 600;

// In the command make_sketch_picture builds, "|" stands between the command and the view name, so
// a name may not hold one itself.
bool plain_text(const std::string& text) { return text.find_first_of("|&") == std::string::npos; }

// The whole text has to be used up: "12" gives true, while "12a" stops at the "a" and gives false
// with 12 already stored, so callers must go by the result and not by the value. A leading sign or
// blank is accepted, as strtol does.
bool whole_number(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return *end == 0;
}

}  // namespace

bool parse_sketch_option(int argc, char** argv, int* i, sketch_picture_request* request, std::string* problem) {
  std::string arg = argv[*i];
  if (arg != "--sketch" && arg != "--sketch-cmd") return false;
  if (*i + 1 >= argc) {
    *problem = arg + " needs a value";
    return true;
  }
  std::string value = argv[++*i];
  // The last --sketch wins, while the commands pile up in the order given, which is the order they
  // are sent in.
  if (arg == "--sketch")
    request->view = value;
  else
    request->commands.push_back(value);
  return true;
}

std::string sketch_request_problem(const sketch_picture_request& r, const std::string& png) {
  // A request with neither view nor commands is no problem, so this can be asked on every run.
  if (!r.wanted()) return r.commands.empty() ? "" : "--sketch-cmd goes with --sketch";
  if (png.empty() && !r.display) return "--sketch needs --png FILE (or --display)";
  long number = 0;
  if (!whole_number(r.view, &number) && !plain_text(r.view)) return "the view name holds \"|\" or \"&\"";
  return "";
}

std::string make_sketch_picture(HMODULE module, const sketch_picture_request& r, const std::string& png) {
  auto show = reinterpret_cast<show_sketch_fn>(plat_get_proc_address(module, "f0s0g4c1"));
  auto tool_command = reinterpret_cast<tool_command_fn>(plat_get_proc_address(module, "e1r2t3y4"));
  // Both entries are checked before the window is made, so this return has nothing to clean up.
  if (!show || !tool_command) return "the engine library has no sketch entry";
  HWND host = make_plain_host_window(u"DelvosimRunSketchHost", u"delvosim-run sketch", 0, 0, SKETCH_HOST_WIDTH,
                                     SKETCH_HOST_HEIGHT);
  if (!host) return "could not make a host window";
  // The engine gets the window as this masked number, not as the HWND, and the show call and each
  // command must be given the same one.
  const intptr_t window = engine_mask(intptr_t(handle_id(host)));
  long number = 0;
  bool by_number = whole_number(r.view, &number);
  // A view chosen by name: the first view is shown, then the name chosen.
  std::string problem;
  // With "3" view 3 is shown directly; with "Main" view 1 is shown first, so that the window has a
  // sketch to receive the command that picks the name.
  if (show(0, window, by_number ? number : 1, 1, 100) == 0) {
    problem = "the model has no sketch view " + r.view;
  } else {
    std::vector<std::string> commands;
    // Goes ahead of the user's commands so that they act on the chosen view: "Main" with
    // SKETCH>ZOOM|50 sends SKETCH>CHOOSEVIEW|Main, then the zoom.
    if (!by_number) commands.push_back("SKETCH>CHOOSEVIEW|" + r.view);
    commands.insert(commands.end(), r.commands.begin(), r.commands.end());
    for (const std::string& text : commands) {
      tool_command(0, reinterpret_cast<intptr_t>(text.c_str()), 0, window, 0);
      // Lets the window handle what one command set off before the next is sent.
      pump_until_idle();
    }
    pump_until_idle();
    if (r.display) host_display_run(host);
    // The user may have closed the window while it was on the display, and then there is nothing
    // left to picture.
    if (!png.empty() && IsWindow(host)) {
      cairo_surface_t* image = plat_window_image(host);
      if (!image || !save_png(image, png)) problem = "could not write \"" + png + "\"";
      plat_window_image_free(image);
    }
  }
  // Reached when the view could not be shown as well, so the window does not outlive the call on
  // either path; the pump after it handles the messages still waiting.
  if (IsWindow(host)) DestroyWindow(host);
  pump_until_idle();
  return problem;
}
