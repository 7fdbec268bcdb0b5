// delvo-gallery FOLDER: draws the gallery's windows headless and writes them
// as PNG files into FOLDER (made when it is missing), for a person to look
// at; with --display they are then shown on the X display one after
// another. Exit status 0 done, 1 when a picture could not be drawn or
// written, 2 for a wrong command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/display/display.h"
#include "host/display/picture_viewer.h"
#include "host/gallery/gallery_scenes.h"
#include "platform/files/paths.h"
#include "platform/text/shown_input.h"

namespace {

const char* const usage_line = "usage: delvo-gallery [--display] FOLDER\n";

const char* const help_text =
    "Draws the gallery of windows headless (the standard and common controls, charts, a grid,\n"
    "command buttons, the engine's dialogs and its graph, text and grid outputs after a run of the\n"
    "sample model) and writes them as PNG pictures, with the engine's outputs printed into\n"
    "engine_outputs.pdf, into FOLDER. FOLDER is made when it does not exist.\n"
    "\n"
    "  --display     then shows the pictures on the X display ($DISPLAY; --display=NAME another),\n"
    "                one after another (Right, Space or a click: the next; Left: back; Esc: done)\n"
    "  -h, --help    shows this help\n"
    "\n"
    "Exit status: 0 done, 1 a picture could not be drawn or written, 2 wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  bool display = false;
  std::string display_name;
  if (argc == 3 && host_display_option(argv[1], &display_name)) {
    display = true;
    argv[1] = argv[2];
    argc = 2;
  }
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage_line, stdout);
    std::fputs(help_text, stdout);
    return 0;
  }
  if (argc != 2 || (argv[1][0] == '-' && argv[1][1] == '-')) {
    if (argc == 2)
      std::fprintf(stderr, "delvo-gallery: unknown option %s\n", plat_shown_input(argv[1]).c_str());
    else
      std::fputs("delvo-gallery: give one folder\n", stderr);
    std::fputs(usage_line, stderr);
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  if (error) {
    std::fprintf(stderr, "delvo-gallery: could not make the folder %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::string error_text;
  if (display && !host_display_open(display_name, &error_text)) {
    std::fprintf(stderr, "delvo-gallery: %s\n", error_text.c_str());
    return 1;
  }
  const bool written = gallery_write(argv[1]);
  if (display) {
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
      if (entry.path().extension() == ".png") pictures.push_back(entry.path().string());
    std::sort(pictures.begin(), pictures.end());
    host_show_pictures(pictures);
    host_display_close();
  }
  return written ? 0 : 1;
}
