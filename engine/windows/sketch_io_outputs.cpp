// Graphs, reports and tool outputs shown inside a sketch: the output is made
// in the sketch surface at its object's box, kept off the live list, and
// closed through the common close command.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_window.h"

namespace {

// The tool called `name` in any of the tool grids, row by row.
tool_record* tool_named(const std::string& name) {
  if (name.empty()) return nullptr;
  for (tool_grid& grid : tool_grids)
    for (auto& slot : grid.slots)
      if (slot && name_compare(slot->name.c_str(), name.c_str()) == 0) return slot.get();
  return nullptr;
}

// Where the variable reference at the front of a tool object's text ends:
// the variable's display name and its subscripts in brackets.
size_t reference_end(const std::string& text, const char* name) {
  size_t end = name && std::strncmp(text.c_str(), name, std::strlen(name)) == 0 ? std::strlen(name) : 0;
  if (end && end < text.size() && text[end] == '[') {
    size_t close = text.find(']', end);
    end = close == std::string::npos ? text.size() : close + 1;
  }
  return end;
}

// A tool object's text: a variable reference, one separator, the tool's
// name. The reference becomes the workbench variable without the tools that
// follow it being run again, then the tool runs.
void run_sketch_tool(model_db model, const std::string& text, int32_t variable) {
  const char* shown = variable ? variable_display_name(model, variable, NAME_QUOTES_REMOVE_MARKS) : nullptr;
  size_t end = reference_end(text, shown);
  std::string tool;
  if (end) {
    tool = end < text.size() ? text.substr(end + 1) : "";
    const char* name = variable_display_name(model, variable, NAME_QUOTES_KEEP);
    std::string reference = std::string(name ? name : "") + text.substr(std::strlen(shown), end - std::strlen(shown));
    select_workbench_variable(reference.c_str(), 0, -1, -2, 0, 0);
  } else {
    size_t start = text.find_first_not_of(",| ");
    tool = start == std::string::npos ? "" : text.substr(start);
  }
  if (tool_record* found = tool_named(tool)) run_tool(found, nullptr);
}

constexpr int PRINT_LOCK_MS = 5000;

// Sketch frames anywhere below the top-level windows.
BOOL collect_sketch_frame(HWND window, LPARAM list) {
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == sketch_parent_proc)
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

BOOL collect_below(HWND top, LPARAM list) {
  collect_sketch_frame(top, list);
  EnumChildWindows(top, collect_sketch_frame, list);
  return TRUE;
}

struct nesting_raise {
  nesting_raise() { ++engine_call_nesting; }
  ~nesting_raise() { --engine_call_nesting; }
};

}  // namespace

sketch_live_list_guard::sketch_live_list_guard() {
  for (int i = 0; i < live_output_count(); ++i) kept_.push_back(live_output_at(i));
}

sketch_live_list_guard::~sketch_live_list_guard() {
  // Outputs made inside a sketch are redrawn with it, never on their own.
  std::vector<output_record*> added;
  for (int i = 0; i < live_output_count(); ++i) {
    output_record* r = live_output_at(i);
    bool kept = false;
    for (output_record* k : kept_) kept = kept || k == r;
    if (!kept) added.push_back(r);
  }
  for (output_record* r : added) live_output_remove(r);
}

HWND show_sketch_io_output(output_record* record, const uint8_t* node, const std::string& text, int32_t variable,
                           const RECT& box, HWND old_window, bool refresh_only) {
  sketch_fields* sk = sketch_of(record);
  uint8_t kind = node[20];
  if (old_window && !IsWindow(old_window)) old_window = nullptr;
  if (old_window) {
    // The window follows its object when the view scrolls or zooms.
    SetWindowPos(old_window, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A tool's output is made again only when the view is made anew: a
    // scroll step must not run the tool.
    if (refresh_only && kind == 2) return old_window;
  }
  set_sketch_output_rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  HWND container = sk->surface;
  pending_output_container = container;
  {
    nesting_raise nesting;
    if (kind == 1) {
      // Refreshing shows again only what follows the run (work in progress).
      if (!text.empty()) show_custom_graph(text.c_str(), 0, refresh_only ? 1 : 0);
    } else if (kind == 2) {
      run_sketch_tool(sk->model, text, variable);
    }
  }
  HWND made = pending_output_container != container ? pending_output_container : nullptr;
  pending_output_container = nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  take_sketch_output_rect(&x, &y, &w, &h);  // an unused rectangle is not left for the next output
  if (!made) return old_window;
  if (old_window && old_window != made) PostMessageW(old_window, WM_COMMAND, OUTPUT_CMD_CLOSE, -1);
  return made;
}

bool print_sketch_io_output(output_record* record, HWND window, const RECT& box) {
  if (!window || !IsWindow(window) || !is_engine_output_window(window)) return false;
  output_record* shown = output_of_window(window);
  gfx_context* c = record->context;
  if (!shown || shown == record || !shown->draw || !c) return false;
  if (!lock_output(shown, PRINT_LOCK_MS, false)) return false;
  // The output draws itself into the object's box as into a page of that size.
  int saved = SaveDC(c->dc);
  IntersectClipRect(c->dc, box.left, box.top, box.right, box.bottom);
  OffsetViewportOrgEx(c->dc, box.left, box.top, nullptr);
  int32_t width = c->fixed_width, height = c->fixed_height;
  c->fixed_width = box.right - box.left;
  c->fixed_height = box.bottom - box.top;
  gfx_context* before = shown->context;
  shown->context = c;
  shown->draw(shown);
  shown->context = before;
  c->fixed_width = width;
  c->fixed_height = height;
  RestoreDC(c->dc, saved);
  unlock_output(shown);
  return true;
}

void refresh_sketch_io_windows() {
  output_record* record = current_sketch_record;
  if (record && sketch_of(record)->io_state != 0) update_sketch_io_windows(record, true);
}

void refresh_host_sketch_windows() {
  std::vector<HWND> frames;
  EnumWindows(collect_below, reinterpret_cast<LPARAM>(&frames));
  for (HWND frame : frames) {
    if (!IsWindow(frame)) continue;
    if (HWND host = GetParent(frame)) InvalidateRect(host, nullptr, TRUE);
    output_record* record = output_of_window(frame);
    if (record && record->kind == OUTPUT_KIND_SKETCH && sketch_of(record)->io_state != 0)
      update_sketch_io_windows(record, false);
  }
}
