// Records of the host windows that show tool output, and the callback window.
#include "engine/simulation/tool_windows.h"

#include "engine/equations/run_arena.h"
#include "engine/foundation/output_commands.h"
#include "engine/simulation/command.h"

// Keeps two lists, the host windows with the command each one shows and the latest messages meant
// for host windows, along with the globals that tool commands share. A request to close, print,
// export or refresh is first written to the message list and then handed to the installed
// notifier, so the record exists even when no window layer is present. Closing can lead back into
// the window list, and a repeated command can change it, so the code that walks or reruns entries
// first swaps the list out and puts it back afterwards.
engine_window engine_parent_window = 0;
engine_window current_tool_window = 0;
engine_window output_target_window = 0;
uint8_t embedded_drawing_flag = 0;
uint8_t remembered_command_ran = 0;
uint8_t interactive_request_in_progress = 0;
void (*output_window_notifier)(engine_window parent, int kind) = nullptr;
void (*host_window_poster)(engine_window window, uint32_t message, intptr_t wparam, intptr_t lparam) = nullptr;

namespace {

constexpr uint32_t WM_USER_MESSAGE = 0x0400;
constexpr uint32_t WM_COMMAND_MESSAGE = 0x0111;

std::vector<remembered_tool_window>& store() {
  static std::vector<remembered_tool_window> windows;
  return windows;
}
std::vector<posted_window_message>& posted() {
  static std::vector<posted_window_message> messages;
  return messages;
}
engine_window registered_callback = 0;

constexpr size_t KEPT_MESSAGES = 64;

void post(engine_window window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  std::vector<posted_window_message>& kept = posted();
  // Drops the oldest message to make room, so the 65th pushes out the first.
  if (kept.size() >= KEPT_MESSAGES) kept.erase(kept.begin());
  kept.push_back({window, message, wparam, lparam});
}

}  // namespace

// Takes the first free entry and does not look for the window among the others, so a window
// remembered twice has two entries; forget_tool_windows clears both.
void remember_tool_window(const char* text, engine_window window) {
  auto& windows = store();
  remembered_tool_window* slot = nullptr;
  for (auto& entry : windows)
    if (entry.window == 0) {
      slot = &entry;
      break;
    }
  // The address is taken after the list has grown, as growing may move the entries.
  if (!slot) slot = &windows.emplace_back();
  slot->window = window;
  slot->text = text ? text : "";
}

void forget_tool_windows(engine_window window) {
  // The walk works on the store set aside: closing outputs may forget
  // entries of the store itself.
  std::vector<remembered_tool_window> walk;
  // While the walk runs the store is empty, so a nested call from notify_output_windows finds
  // nothing to clear and cannot disturb the loop.
  walk.swap(store());
  for (auto& entry : walk) {
    if (entry.window == 0) continue;
    if (window == 0) {
      notify_output_windows(entry.window, NOTIFY_OUTPUT_CLOSE);
      // Entries are marked free and not erased, which lets remember_tool_window use them again.
      entry.window = 0;
      entry.text.clear();
    } else if (entry.window == window) {
      entry.window = 0;
      entry.text.clear();
    }
  }
  // Puts the walked list back; entries added to the store during the walk leave with the local
  // list.
  walk.swap(store());
}

const std::vector<remembered_tool_window>& remembered_tool_windows() { return store(); }
void swap_remembered_tool_windows(std::vector<remembered_tool_window>* other) { store().swap(*other); }

void notify_output_windows(engine_window parent, int kind) {
  if (parent == 0) return;
  switch (kind) {
    case NOTIFY_OUTPUT_CLOSE:
      post(parent, WM_COMMAND_MESSAGE, OUTPUT_CMD_CLOSE, 0);
      if (output_window_notifier) output_window_notifier(parent, kind);
      // The call names one window, so it only clears entries and does not send another close.
      if (flexitune_state != 0) forget_tool_windows(parent);
      break;
    case NOTIFY_OUTPUT_PRINT:
      post(parent, WM_COMMAND_MESSAGE, OUTPUT_CMD_PRINT, 0);
      if (output_window_notifier) output_window_notifier(parent, kind);
      break;
    case NOTIFY_OUTPUT_EXPORT:
      post(parent, WM_COMMAND_MESSAGE, OUTPUT_CMD_COPY, 0);
      if (output_window_notifier) output_window_notifier(parent, kind);
      break;
    default:
      // Serves NOTIFY_OUTPUT_REFRESH and also any kind not listed above.
      post(parent, WM_USER_MESSAGE, 0, 0);
      if (output_window_notifier) output_window_notifier(parent, kind);
  }
}

void set_callback_window(engine_window window) { registered_callback = window; }
engine_window callback_window() { return registered_callback; }

int notify_callback_window() {
  if (registered_callback == 0) return 1;
  post(registered_callback, WM_USER_MESSAGE, 1, -1);
  // The message is already in the list here, so it can be read back when no poster is installed.
  if (host_window_poster) host_window_poster(registered_callback, WM_USER_MESSAGE, 1, -1);
  return 1;
}

const std::vector<posted_window_message>& posted_window_messages() { return posted(); }
void clear_posted_window_messages() { posted().clear(); }

void rerun_tool_window(const remembered_tool_window& entry) {
  std::vector<remembered_tool_window> set_aside;
  // Swapping vectors leaves their elements where they are, so an entry that belongs to the store
  // stays valid while set_aside holds it.
  swap_remembered_tool_windows(&set_aside);
  const engine_window kept_window = current_tool_window;
  current_tool_window = entry.window;
  try {
    run_command_text(entry.text.c_str());
  } catch (...) {
    // Both the window and the store must be back before the exception goes on, or the caller would
    // continue with the temporary list.
    current_tool_window = kept_window;
    swap_remembered_tool_windows(&set_aside);
    throw;
  }
  current_tool_window = kept_window;
  // Whatever the command remembered in the temporary store is dropped here, and the list is again
  // as it was before the call.
  swap_remembered_tool_windows(&set_aside);
}
