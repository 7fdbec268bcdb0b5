// TrvInfo: shows an external-link library's embedded object in a maximised
// window. The options let it run without a person at the screen.
#include <cstdio>

#include "infoview/trvinfo_app.h"
#include "infoview/trvinfo_options.h"

CTrvInfoExeApp theApp;

int main(int argc, char** argv) {
  trvinfo_options options;
  std::string error;
  if (!trvinfo_parse_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "TrvInfo: %s\n%s", error.c_str(), trvinfo_usage);
    return 2;
  }
  if (options.help) {
    std::fputs(trvinfo_usage, stdout);
    std::fputs(trvinfo_help, stdout);
    return 0;
  }
  if (!trvinfo_apply_options(options, &error)) {
    std::fprintf(stderr, "TrvInfo: %s\n", error.c_str());
    return 1;
  }
  AfxWinMain();
  return 0;
}
