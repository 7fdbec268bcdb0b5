#pragma once
// delvosim-run's analysis tools: after the run, earlier runs are opened
// beside it (--with RUNFILE, repeated), the workbench variable is set
// (--var VARIABLE) and the tool NAME of the engine's tool set, or the
// model's graph definition for CUSTOM:NAME, is run into a host window of
// the runner's own through the tool-command export, as a host runs it; the
// window is then saved as a PNG picture (--png FILE), or, for a text or grid
// output, written by its own save command with the save dialog answered by
// the --out FILE (then the run's table goes to standard output). With
// --pdf FILE the window is also printed on the PDF printer into FILE, and
// with --gtx FILE exported in the graphics transfer format. With --live the
// tool is a work-in-progress definition (CUSTOM:NAME): the run itself goes
// through the tool-command export into the host window, the graph follows
// it there at every saved step, and the window is saved once the run ends.
#include <string>
#include <vector>

#include "platform/loader/loader.h"

struct tool_picture_request {
  std::string tool, variable, png;
  std::string out;  // the text or grid output's file (taken from --out when there is no --png)
  std::string pdf;  // the window printed on the PDF printer into this file
  std::string gtx;  // the window exported in the graphics transfer format
  std::vector<std::string> with;
  bool live = false;  // the window follows the run (a work-in-progress definition)
  bool display = false;  // the window shown on the display until closed, before anything is saved
  bool wanted() const { return !tool.empty(); }
};

// Reads argv[*i] when it is one of the tool options (and its value);
// false when it is none. A missing value sets `problem`.
bool parse_tool_option(int argc, char** argv, int* i, tool_picture_request* request, std::string* problem);
// With --tool and no --png, --out names the tool's file: moved from the
// table's `out` into the request.
void take_tool_out(tool_picture_request* request, std::string* table_out);
// What is missing from the request, or "" when it is whole.
std::string tool_request_problem(const tool_picture_request& request);
// Runs the request on the engine `module`; "" on success, else what failed
// (a tool the engine does not know among it). A tool that ends with a notice
// instead of a window succeeds, the notice in `notice`.
std::string make_tool_picture(HMODULE module, const tool_picture_request& request, std::string* notice);
// With --live: simulates with `menu_command` (MENU>RUN) through the
// tool-command export into a host window, every saved step shown, then
// saves the window as the request asks. "" on success, else what failed.
std::string run_with_live_picture(HMODULE module, const tool_picture_request& request,
                                  const std::string& menu_command, std::string* notice);
