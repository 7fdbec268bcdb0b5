// TrvInfo: shows an external-link library's embedded object in a maximised
// window. The options let it run without a person at the screen.
#include <cstdio>
#include <vector>

#include "host/display/display.h"
#include "infoview/trvinfo_app.h"
#include "infoview/trvinfo_options.h"
#include "platform/text/shown_input.h"

CTrvInfoExeApp theApp;

int main(int argc, char** argv) {
  // --display[=NAME] shows the window on an X display; the rest are the
  // viewer's own options.
  std::vector<char*> args;
  bool display = false;
  std::string display_name;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && host_display_option(argv[i], &display_name)) display = true;
    else args.push_back(argv[i]);
  }
  trvinfo_options options;
  std::string error;
  if (!trvinfo_parse_options(int(args.size()), args.data(), &options, &error)) {
    std::fprintf(stderr, "TrvInfo: %s\n%s", plat_shown_input(error).c_str(), trvinfo_usage);
    return 2;
  }
  if (options.help) {
    std::fputs(trvinfo_usage, stdout);
    std::fputs(trvinfo_help, stdout);
    std::fputs("  --display         shows the window on the X display ($DISPLAY; --display=NAME another)\n", stdout);
    return 0;
  }
  if (display && !host_display_open(display_name, &error)) {
    std::fprintf(stderr, "TrvInfo: %s\n", error.c_str());
    return 1;
  }
  if (!trvinfo_apply_options(options, &error)) {
    std::fprintf(stderr, "TrvInfo: %s\n", error.c_str());
    return 1;
  }
  AfxWinMain();
  host_display_close();
  return 0;
}
