// delvosim-run's analysis tools: runs a tool into a host window and saves
// that window as a PNG picture.
#include "host/delvosim_run_tool.h"


#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/output_commands.h"
#include "host/host_window.h"
#include "host/display/display.h"
#include "platform/files/file_copy.h"
#include "platform/gdi/png.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "platform/win32/window.h"

namespace {

using tool_command_fn = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
constexpr int HOST_WIDTH = 640, HOST_HEIGHT = 440;

// The host window the tool draws into: its client area is the picture.
HWND make_host_window() {
  return make_plain_host_window(u"DelvosimRunHost", u"delvosim-run", 0, 0, HOST_WIDTH, HOST_HEIGHT);
}

bool plain(const std::string& text) { return text.find_first_of("|&") == std::string::npos; }

using information_fn = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);
using messages_fn = int (*)(char*, int, int);

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Information item `item` of the engine as its list of names.
std::vector<std::string> information_list(HMODULE module, int item) {
  auto information = reinterpret_cast<information_fn>(plat_get_proc_address(module, "s1w9d4s3"));
  std::vector<std::string> names;
  if (!information) return names;
  const int32_t length = information(item, 0, 0, 0);
  if (length <= 0) return names;
  std::vector<char> list(static_cast<size_t>(length) + 1, 0);
  information(item, 0, reinterpret_cast<intptr_t>(list.data()), length);
  for (const char* at = list.data(); *at; at += std::strlen(at) + 1) names.emplace_back(at);
  return names;
}

// "" when the engine knows the tool (a tool of its tool set, or for
// CUSTOM:NAME a definition of the model's), else why not. The engine finds
// tools by name ignoring case.
std::string unknown_tool(HMODULE module, const std::string& tool) {
  const bool custom = tool.rfind("CUSTOM:", 0) == 0;
  const std::string name = custom ? tool.substr(7) : tool;
  for (const std::string& known : information_list(module, custom ? 9 : 7))
    if (same_name(known, name)) return "";
  return custom ? "the model has no graph definition named \"" + name + "\""
                : "there is no tool named \"" + name + "\" in the tool set";
}

// What the engine showed since the last time it was asked ("" nothing).
std::string shown_messages(HMODULE module) {
  auto messages = reinterpret_cast<messages_fn>(plat_get_proc_address(module, "trevik_shown_messages"));
  if (!messages) return "";
  const int length = messages(nullptr, 0, 0);
  if (length <= 0) return "";
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  messages(text.data(), static_cast<int>(text.size()), 1);
  return text.data();
}

// The highest level of what the engine showed since it was last asked.
int shown_messages_level(HMODULE module) {
  auto level = reinterpret_cast<int (*)()>(plat_get_proc_address(module, "trevik_shown_messages_level"));
  return level ? level() : 0;
}

// The engine's recover level: a message shown at it or above is a refusal.
constexpr int refusal_level = 8;

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The output's save command, its save dialog answered with `path` (and a
// question about replacing it with yes). "" when the file was written.
std::string save_output(HWND window, const tool_picture_request& r, const std::string& path, int command) {
  std::remove(path.c_str());
  plat_ui_action pick;
  pick.type = plat_ui_action::pick_path;
  pick.text = plat_utf8_to_utf16(path);
  plat_ui_rule save;
  save.kind = PLAT_UI_FILE_SAVE;
  save.actions = {pick};
  save.times = 1;
  plat_responder_add(save);
  SendMessageW(window, WM_COMMAND, command, 0);
  pump_until_idle();
  plat_responder_clear_rules();
  return file_exists(path) ? "" : "the output of " + r.tool + " was not saved as \"" + path + "\"";
}

// The output printed on the PDF printer, its job moved to `path`. The
// printer and the print folder of the profile are put back afterwards.
std::string print_output(HWND window, const tool_picture_request& r, const std::string& path) {
  char folder_template[] = "/tmp/delvosim-run-print-XXXXXX";
  const char* folder = mkdtemp(folder_template);
  if (!folder) return "no folder for the print job";
  const char* const ini = "win.ini";
  const std::string none = "\x01";
  const std::string old_folder = plat_profile_string(ini, "Printing", "Folder", none);
  const std::string old_device = plat_profile_string(ini, "windows", "device", none);
  plat_profile_write(ini, "Printing", "Folder", folder);
  plat_profile_write(ini, "windows", "device", std::string(PLAT_PDF_PRINTER) + "," + PLAT_PDF_DRIVER + ",FILE:");
  const bool printed = SendMessageW(window, WM_COMMAND, OUTPUT_CMD_PRINT, 0) == 1;
  pump_until_idle();
  auto put_back = [&](const char* section, const char* key, const std::string& old) {
    if (old == none)
      plat_write_private_profile_string(section, key, nullptr, ini);
    else
      plat_profile_write(ini, section, key, old);
  };
  put_back("Printing", "Folder", old_folder);
  put_back("windows", "device", old_device);
  std::error_code error;
  std::string job;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf") job = entry.path().string();
  // Copied over the target, not removed first and renamed: a device or FIFO
  // named as the output is written into and stays what it is.
  const bool moved = !job.empty() && plat_copy_file(job, path, false) == 0;
  std::filesystem::remove_all(folder, error);
  if (!printed || !moved) return "the output of " + r.tool + " was not printed into \"" + path + "\"";
  return "";
}

// Saves the host window's output as the request asks, then closes the
// outputs and the window. "" when everything was written; what the engine
// said meanwhile goes to `notice`.
std::string save_and_close(HMODULE module, HWND host, const tool_picture_request& r, tool_command_fn tool_command,
                           std::string* notice) {
  const intptr_t window = engine_mask(intptr_t(handle_id(host)));
  std::string problem;
  if (r.display && GetWindow(host, GW_CHILD)) {
    host_display_run(host);
    // Closed by the user: its outputs went with it.
    if (!IsWindow(host)) {
      pump_until_idle();
      return "";
    }
  }
  // What the engine said while the tool made its output reaches the user
  // whether or not a window came of it. A tool that made no window wrote
  // nothing of what was asked, and an error (the recover level and above)
  // fails the command; a warning beside a window does not.
  const int said_level = shown_messages_level(module);
  *notice = shown_messages(module);
  if (!GetWindow(host, GW_CHILD)) {
    const std::string& asked = !r.png.empty() ? r.png : r.out;
    problem = "the tool " + r.tool + " made no window" + (asked.empty() ? "" : ", so \"" + asked + "\" was not written");
  } else if (r.png.empty() && r.out.empty()) {
  } else if (r.png.empty()) {
    problem = save_output(GetWindow(host, GW_CHILD), r, r.out, OUTPUT_CMD_EXPORT);
  } else {
    cairo_surface_t* image = plat_window_image(host);
    if (!image || !save_png(image, r.png)) problem = "could not write \"" + r.png + "\"";
    plat_window_image_free(image);
  }
  if (problem.empty() && !r.gtx.empty()) problem = save_output(GetWindow(host, GW_CHILD), r, r.gtx, OUTPUT_CMD_EXPORT);
  if (problem.empty() && !r.pdf.empty()) problem = print_output(GetWindow(host, GW_CHILD), r, r.pdf);
  // What was asked for is written; an error the engine showed beside it
  // still fails the command.
  if (problem.empty() && said_level >= refusal_level) problem = "the engine reported an error while the tool " + r.tool + " worked";
  // An empty tool command closes the outputs in the window.
  tool_command(0, reinterpret_cast<intptr_t>(""), 0, window, 0);
  DestroyWindow(host);
  pump_until_idle();
  return problem;
}

}  // namespace

bool parse_tool_option(int argc, char** argv, int* i, tool_picture_request* request, std::string* problem) {
  std::string arg = argv[*i];
  if (arg == "--live") {
    request->live = true;
    return true;
  }
  std::string* target = arg == "--tool"  ? &request->tool
                        : arg == "--var" ? &request->variable
                        : arg == "--png" ? &request->png
                        : arg == "--pdf" ? &request->pdf
                        : arg == "--gtx" ? &request->gtx
                                         : nullptr;
  if (!target && arg != "--with") return false;
  if (*i + 1 >= argc) {
    *problem = arg + " needs a value";
    return true;
  }
  std::string value = argv[++*i];
  if (target)
    *target = value;
  else
    request->with.push_back(value);
  return true;
}

void take_tool_out(tool_picture_request* request, std::string* table_out) {
  if (request->wanted() && request->png.empty() && !table_out->empty()) {
    request->out = *table_out;
    table_out->clear();
  }
}

std::string tool_request_problem(const tool_picture_request& r) {
  if (!r.wanted())
    return r.png.empty() && r.variable.empty() && r.with.empty() && r.pdf.empty() && r.gtx.empty() && !r.live
               ? ""
               : "--var, --png, --pdf, --gtx, --with and --live go with --tool";
  if (r.live && (r.tool.rfind("CUSTOM:", 0) != 0 || r.png.empty()))
    return "--live shows a graph definition (--tool CUSTOM:NAME) and saves it with --png FILE";
  if (r.png.empty() && r.out.empty() && !r.display) return "--tool needs --png FILE or --out FILE (or --display)";
  if (!plain(r.tool) || !plain(r.variable)) return "the tool or variable holds \"|\" or \"&\"";
  for (const std::string& run : r.with)
    if (!plain(run)) return "--with " + run + " holds \"|\" or \"&\"";
  return "";
}

std::string make_tool_picture(HMODULE module, const tool_picture_request& r, std::string* notice) {
  auto command = reinterpret_cast<engine_command_fn>(plat_get_proc_address(module, "c4s5w8f9"));
  auto tool_command = reinterpret_cast<tool_command_fn>(plat_get_proc_address(module, "e1r2t3y4"));
  if (!command || !tool_command) return "the engine library has no tool-command entry";
  auto send = [&](const std::string& text) { return command(0, 0, engine_mask(text.c_str())) != 0; };
  const std::string unknown = unknown_tool(module, r.tool);
  if (!unknown.empty()) return unknown;
  for (const std::string& run : r.with)
    if (!send("SPECIAL>LOADRUN|" + run)) return "the engine could not open the run " + run;
  if (!r.variable.empty() && !send("SPECIAL>SETWBITEM|" + r.variable))
    return "the engine has no variable " + r.variable;
  HWND host = make_host_window();
  if (!host) return "could not make a host window";
  const std::string text =
      r.tool.rfind("CUSTOM:", 0) == 0 ? "CUSTOM>" + r.tool.substr(7) : "WORKBENCH>" + r.tool;
  const intptr_t window = engine_mask(intptr_t(handle_id(host)));
  // What the tool says is told apart from what came before it.
  shown_messages(module);
  tool_command(0, reinterpret_cast<intptr_t>(text.c_str()), 0, window, 0);
  pump_until_idle();
  return save_and_close(module, host, r, tool_command, notice);
}

std::string run_with_live_picture(HMODULE module, const tool_picture_request& r, const std::string& menu_command,
                                  std::string* notice) {
  auto tool_command = reinterpret_cast<tool_command_fn>(plat_get_proc_address(module, "e1r2t3y4"));
  if (!tool_command) return "the engine library has no tool-command entry";
  const std::string unknown = unknown_tool(module, r.tool);
  if (!unknown.empty()) return unknown;
  HWND host = make_host_window();
  if (!host) return "could not make a host window";
  // The run's status updates, and with them the live graphs' updates, come
  // at most every 100 ms: on a clock that moves a second at every reading
  // each saved step updates the graph, so that the picture is the same
  // however fast the machine runs.
  struct stepping_clock : plat_clock {
    uint64_t now = 0;
    uint64_t now_ms() override { return now += 1000; }
    void sleep_ms(uint64_t ms) override { now += ms; }
  } clock;
  plat_set_clock(&clock);
  const intptr_t window = engine_mask(intptr_t(handle_id(host)));
  const int32_t ran = tool_command(0, reinterpret_cast<intptr_t>(menu_command.c_str()), 0, window, 0);
  plat_set_clock(nullptr);
  pump_until_idle();
  if (ran != 1) {
    tool_command(0, reinterpret_cast<intptr_t>(""), 0, window, 0);
    DestroyWindow(host);
    pump_until_idle();
    return "the simulation failed";
  }
  return save_and_close(module, host, r, tool_command, notice);
}
