/*
 * Turns the command line into a trvinfo_options value and then applies that value to the platform
 * layer. Parsing only fills the struct and stops at the first error. Applying sets the screen
 * size, loads the rule file and last adds a rule that saves the main dialog as a picture and
 * closes it. Parse first, and apply before the dialog runs, so that the rule is in place when it
 * appears.
 */
#include "infoview/trvinfo_options.h"

#include <cstdio>
#include <cstring>

#include "infoview/resource.h"
#include "platform/gdi/png.h"
#include "platform/responder/responder.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/metrics.h"
#include "platform/window/surface.h"

const char* const trvinfo_usage = "usage: TrvInfo [--responder FILE] [--png FILE] [--screen WxH]\n";
const char* const trvinfo_help =
    "Loads the external-link library beside the program and shows its embedded object in a\n"
    "maximised window.\n"
    "\n"
    "  --responder FILE  answers dialogs and message boxes by the rules in FILE\n"
    "  --png FILE        saves the window as a PNG picture once it is shown, then ends\n"
    "  --screen WxH      the screen's size in pixels, 100 to 16384 each (the window fills it)\n"
    "  -h, --help        shows this help\n"
    "\n"
    "Exit status: 0 done, 1 the rule file could not be read, 2 wrong command line.\n";

bool trvinfo_parse_options(int argc, char** argv, trvinfo_options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Help ends the parsing at once, so arguments after it are not checked.
      o->help = true;
      return true;
    }
    if (arg != "--responder" && arg != "--png" && arg != "--screen") {
      *error = "unknown option " + arg;
      return false;
    }
    if (i + 1 >= argc) {
      *error = arg + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    if (arg == "--responder") {
      o->responder = value;
    } else if (arg == "--png") {
      o->png = value;
    } else {
      int w = 0, h = 0;
      char tail = 0;
      // The %c catches anything behind the height: "800x600" converts two fields and passes,
      // "800x600a" converts three and "800" only one, so both are refused.
      if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 100 || h < 100 || w > 16384 || h > 16384) {
        *error = std::string("not a screen size: ") + value + " (give WxH, 100 to 16384 each)";
        return false;
      }
      o->screen_width = w;
      o->screen_height = h;
    }
  }
  return true;
}

bool trvinfo_apply_options(const trvinfo_options& o, std::string* error) {
  // Width 0 means the option was not given, as the parser accepts nothing below 100.
  if (o.screen_width) plat_set_screen_size(o.screen_width, o.screen_height);
  if (!o.responder.empty() && !plat_responder_load_file(o.responder.c_str(), error)) return false;
  if (!o.png.empty()) {
    // Newest rule, so it wins for the main dialog; the file's rules still
    // answer everything else.
    plat_ui_rule rule;
    rule.kind = PLAT_UI_DIALOG;
    rule.template_id = IDD_TRVINFOEXE_DIALOG;
    plat_ui_action save;
    save.type = plat_ui_action::run;
    const std::string path = o.png;
    // The lambda holds its own copy of the path, because it runs later, when the options may be
    // gone.
    save.call = [path](HWND dialog) {
      cairo_surface_t* image = plat_window_image(dialog);
      if (!image || !save_png(image, path)) std::fprintf(stderr, "TrvInfo: could not write %s\n", path.c_str());
      plat_window_image_free(image);
      // Posted even when saving failed, so a run without a person still ends.
      PostMessageW(dialog, WM_CLOSE, 0, 0);
    };
    rule.actions.push_back(save);
    plat_responder_add(rule);
  }
  return true;
}
