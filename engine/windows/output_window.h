#pragma once
// Output windows: created inside the host application's window or inside a
// container a sketch provides, never top-level; found again among a host's
// children by their window procedure; closed through the common commands.
#include "engine/windows/output_record.h"

// The container the next output is created in (set by the sketch right
// before it runs a tool, cleared by it); on success it becomes the new window.
extern HWND pending_output_container;

// What later parts provide to the output windows. Each is null until its
// part installs it.
struct output_window_services {
  // The rectangle the sketch left for the next output, handed out once.
  bool (*take_sketch_output_rect)(RECT* rect);
  // Removes the record from the item slots of the current graph set.
  void (*forget_graph_set_item)(output_record* record);
};
extern output_window_services output_window_links;

// The host window outputs are created in now (the current tool or sketch
// host), null none.
HWND output_host_window();
// Closes the engine outputs in the host window and gives its client area as
// 0, 0, width, height. 0 without a host window.
int host_window_client_rect(int* x, int* y, int* width, int* height);

// A child window of `class_name` for the record (WS_CHILD, WS_VISIBLE,
// WS_CLIPSIBLINGS and WS_BORDER added): inside the pending container at the
// sketch's rectangle, else filling the host window. The position and size
// given are always replaced. The record is the creation parameter. Null
// without either place.
HWND create_output_window(output_record* record, const char16_t* class_name, const char* title, int x, int y,
                          int width, int height, DWORD style);
// Destroys the output's tool wrapper window when it sits in one, else the
// window itself.
void destroy_output_window(HWND window);
// 1 with the wrapper's screen left and top and the window's width and height
// inside a tool wrapper; 0 with only the width and height otherwise.
// placement: left, top, width, height.
int output_window_placement(const output_record* record, int32_t placement[4]);
// Unlinks a closing output: its lock (with `release_lock`, up to 10 s), the
// live list, the remembered tool window of its host, its tool's current
// output (which keeps the window's placement) or the graph set's slots. 1.
int detach_output_record(output_record* record, bool release_lock);

// Whether `window` is an engine output window (graph, text, grid, sketch).
bool is_engine_output_window(HWND window);
// Sends the engine output windows inside `parent` the close command (kind
// 0, each in turn), print (1) or copy (2) to the first one, else WM_USER.
void notify_engine_output_windows(HWND parent, int kind);

// Lets the command interpreter's output-window bookkeeping reach the
// windows (done when the engine registers its window classes).
void install_output_window_notifier();

// The common commands: 122 freeze, 123 unfreeze, 493 toggle (repaints).
// True when `id` was one of them; the answer in `result`.
bool output_freeze_command(HWND window, output_record* record, int id, LRESULT* result);
// Command 492: nothing while frozen (0); else detaches the record, runs its
// destroy callback and frees it (`own_free`, or free_output_record when
// null; with `destroy_frees` a destroy callback frees instead), clears the
// window's word and destroys the window. 1.
int close_output_window(HWND window, output_record* record, output_action_fn own_free, bool destroy_frees);
