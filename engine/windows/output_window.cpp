// Output windows: where they are created, how they are found among a host's
// children, the common commands and the unlinking of a closing output.
#include "engine/windows/output_window.h"

#include <string>
#include <vector>

#include "engine/foundation/tool_sets.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/window_classes.h"

// Creates, finds, notifies and closes the child windows that show engine outputs. A window counts
// as an output by its window procedure alone, so the search through a host's children needs no
// list of its own. create_output_window places the window in a pending sketch container, or else
// in the current host after asking the outputs there to close. Closing keeps a fixed order: the
// record is unlinked while its window still exists, then freed, and the window goes last.
HWND pending_output_container = nullptr;
output_window_services output_window_links = {};

namespace {

constexpr int TEARDOWN_WAIT_MS = 10000;
constexpr DWORD ALWAYS_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;

WNDPROC procedure_of(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

// A wrapper is known by having null_proc as its procedure, and only the direct parent is looked
// at. `wrapper` is written only when the answer is true.
bool in_tool_wrapper(HWND window, HWND* wrapper) {
  HWND parent = window ? GetParent(window) : nullptr;
  if (parent && procedure_of(parent) == null_proc) {
    if (wrapper) *wrapper = parent;
    return true;
  }
  return false;
}

// The engine output windows inside `parent`, its children and the outputs
// inside tool wrappers among them, in child order.
std::vector<HWND> outputs_inside(HWND parent) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (is_engine_output_window(child)) {
      found.push_back(child);
    } else if (procedure_of(child) == null_proc) {
      // The search goes one level down: an output nested deeper than a wrapper's own children is
      // not found.
      for (HWND inner = GetWindow(child, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT))
        if (is_engine_output_window(inner)) found.push_back(inner);
    }
  }
  return found;
}

void notify_outputs(engine_window parent, int kind) { notify_engine_output_windows(make_handle<HWND>(parent), kind); }

}  // namespace

// The procedures are compared by address, so a window that has been subclassed with another
// procedure no longer counts as an output.
bool is_engine_output_window(HWND window) {
  if (!window || !IsWindow(window)) return false;
  WNDPROC proc = procedure_of(window);
  return proc == graphics_proc || proc == text_proc || proc == spread_proc || proc == sketch_parent_proc;
}

void notify_engine_output_windows(HWND parent, int kind) {
  if (!parent || !IsWindow(parent)) return;
  if (kind == NOTIFY_OUTPUT_CLOSE) {
    // One after the other until none is left; a frozen output stays, and is
    // asked once only.
    std::vector<HWND> asked;
    // The children are listed afresh on every pass, because a close can destroy windows and an
    // earlier list would then hold dead handles. With A frozen and B not, the passes ask A, then
    // B, then find nothing new and stop.
    for (;;) {
      HWND next = nullptr;
      for (HWND window : outputs_inside(parent)) {
        bool seen = false;
        for (HWND a : asked) seen = seen || a == window;
        if (!seen) {
          next = window;
          break;
        }
      }
      if (!next) break;
      asked.push_back(next);
      SendMessageW(next, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
    }
    return;
  }
  std::vector<HWND> outputs = outputs_inside(parent);
  if (outputs.empty()) return;
  if (kind == NOTIFY_OUTPUT_PRINT)
    SendMessageW(outputs.front(), WM_COMMAND, OUTPUT_CMD_PRINT, 0);
  else if (kind == NOTIFY_OUTPUT_EXPORT)
    SendMessageW(outputs.front(), WM_COMMAND, OUTPUT_CMD_COPY, 0);
  else
    SendMessageW(outputs.front(), WM_USER, 0, 0);
}

namespace {

// The message is posted, so the caller does not wait for the host to handle it; a window that is
// already gone drops it silently.
void post_to_host_window(engine_window window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  HWND target = make_handle<HWND>(window);
  if (IsWindow(target)) PostMessageW(target, message, WPARAM(wparam), LPARAM(lparam));
}

}  // namespace

void install_output_window_notifier() {
  output_window_notifier = notify_outputs;
  host_window_poster = post_to_host_window;
}

HWND output_host_window() { return output_target_window ? make_handle<HWND>(output_target_window) : nullptr; }

// Not a plain query: the outputs in the host are asked to close before it is measured. The four
// results are written only when the answer is 1.
int host_window_client_rect(int* x, int* y, int* width, int* height) {
  HWND host = output_host_window();
  if (!host || !IsWindow(host)) return 0;
  notify_output_windows(output_target_window, NOTIFY_OUTPUT_CLOSE);
  RECT client{};
  GetClientRect(host, &client);
  *x = 0;
  *y = 0;
  *width = client.right;
  *height = client.bottom;
  return 1;
}

HWND create_output_window(output_record* record, const char16_t* class_name, const char* title, int, int, int,
                          int, DWORD style) {
  std::u16string wide_title = utf8_counted_to_wide(title, -1);
  auto title16 = reinterpret_cast<LPCWSTR>(wide_title.c_str());
  style |= ALWAYS_STYLE;
  RECT place{};
  // The rectangle is asked for last because it is handed out once; without a pending container it
  // must not be used up. When none is handed out, the host window is used instead.
  if (pending_output_container && output_window_links.take_sketch_output_rect &&
      output_window_links.take_sketch_output_rect(&place)) {
    HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(class_name), title16, style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, pending_output_container,
                                  nullptr, nullptr, record);
    // A failed creation does not fall back to the host: null is returned, and the record and the
    // pending container stay as they were.
    if (window) {
      record->notify_window = pending_output_container;
      record->window = window;
      pending_output_container = window;
    }
    return window;
  }
  HWND host = output_host_window();
  int left = 0, top = 0, width = 0, height = 0;
  if (!host_window_client_rect(&left, &top, &width, &height)) return nullptr;
  HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(class_name), title16, style, left, top, width, height,
                                host, nullptr, nullptr, record);
  // Set only after CreateWindowExW has returned, so messages handled during creation must reach
  // the record through the creation parameter.
  if (window) record->window = window;
  return window;
}

void destroy_output_window(HWND window) {
  if (!window || !IsWindow(window)) return;
  HWND wrapper = nullptr;
  // Destroying the wrapper destroys the output inside it too, as Windows destroys child windows
  // with their parent.
  DestroyWindow(in_tool_wrapper(window, &wrapper) ? wrapper : window);
}

// Left and top are written only inside a wrapper, so a caller that needs them otherwise fills them
// in beforehand. Without a window the width and height are 0.
int output_window_placement(const output_record* record, int32_t placement[4]) {
  RECT client{};
  if (record->window) GetClientRect(record->window, &client);
  placement[2] = client.right;
  placement[3] = client.bottom;
  HWND wrapper = nullptr;
  if (!in_tool_wrapper(record->window, &wrapper)) return 0;
  RECT outer{};
  GetWindowRect(wrapper, &outer);
  placement[0] = outer.left;
  placement[1] = outer.top;
  return 1;
}

// Must run while record->window still exists, since the host and the placement are read from it.
int detach_output_record(output_record* record, bool release_lock) {
  if (release_lock) {
    // Teardown goes on after the wait even without the lock.
    bool held = lock_output(record, TEARDOWN_WAIT_MS, true) != 0;
    record->drawable = 0;
    if (held) unlock_output(record);
  }
  live_output_remove(record);
  if (!remembered_tool_windows().empty() && record->window) {
    HWND parent = GetParent(record->window);
    if (parent) forget_tool_windows(handle_id(parent));
  }
  tool_grid& grid = tool_grids[0];
  for (auto& slot : grid.slots) {
    tool_record* tool = slot.get();
    if (!tool || tool->current_output != record) continue;
    // The tool's old left and top go in first, because output_window_placement leaves them alone
    // outside a wrapper; only the size is then renewed.
    int32_t placement[4] = {tool->placement[0], tool->placement[1], 0, 0};
    output_window_placement(record, placement);
    for (int i = 0; i < 4; ++i) tool->placement[i] = static_cast<int16_t>(placement[i]);
    tool->current_output = nullptr;
    return 1;
  }
  // Reached only when no tool in the first grid has this record as its current output.
  if (output_window_links.forget_graph_set_item) output_window_links.forget_graph_set_item(record);
  return 1;
}

bool output_freeze_command(HWND window, output_record* record, int id, LRESULT* result) {
  switch (id) {
    case OUTPUT_CMD_FREEZE: record->frozen = 1; *result = 1; return true;
    case OUTPUT_CMD_UNFREEZE: record->frozen = 0; *result = 0; return true;
    // The answer is 1 in both directions, so the caller cannot tell the new state from it; only
    // this command repaints.
    case OUTPUT_CMD_TOGGLE_FROZEN:
      record->frozen = !record->frozen;
      InvalidateRect(window, nullptr, FALSE);
      *result = 1;
      return true;
    default: return false;
  }
}

int close_output_window(HWND window, output_record* record, output_action_fn own_free, bool destroy_frees) {
  if (!record) return 0;
  if (record->frozen) return 0;
  detach_output_record(record, true);
  // The window lets go of the record before the record is freed, so messages sent during
  // DestroyWindow do not find a dangling pointer.
  set_output_of_window(window, nullptr);
  if (record->destroy && destroy_frees) {
    record->destroy(record);
  } else {
    // Here the callback only cleans up and the free function follows; with `destroy_frees` the
    // callback is the one that frees, and freeing again would be a double free.
    if (record->destroy) record->destroy(record);
    (own_free ? own_free : free_output_record)(record);
  }
  destroy_output_window(window);
  return 1;
}
