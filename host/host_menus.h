#pragma once
// delvo-host's menus: the designer's menu bar (File, Edit, View, Insert,
// Layout, Tools, Help) with the texts and accelerators of its commands; File
// lists the recent files above Exit ("&1 " and the path, newest first).
// The items of a project's custom menu bar (host/custom_menu_bar.h) run
// through the same route.
// Every item's state comes from the library through its update route
// (Dll_OnCmdMsg with CN_UPDATE_COMMAND_UI, else whether it has a handler);
// an item nothing handles is greyed. Items are named by path ("File/Save",
// "Layout/Align/Left": the texts without '&', '...' and the accelerator,
// without regard to case).
#include <string>

#include "common/control_records.h"
#include "platform/framework/afx_recent_files.h"
#include "platform/framework/afxwin.h"

// The library's command route (Dll_OnCmdMsg) and the screen view, which
// carries out what the route does not take.
// File/Open and the recent files open a project through `open`; the recent
// files listed are those of `recent`.
struct host_command_route {
  int (*route)(UINT id, int code, void* extra, void* info) = nullptr;
  HWND view = nullptr;
  HWND frame = nullptr;
  void (*open)(const char16_t* path) = nullptr;
  const CRecentFileList* recent = nullptr;
  // The library's requests (Tools/Subscript Name Mapping sends 124) and
  // its Dll_DoMenuCommand (the custom menu's items).
  int (*command)(int code, intptr_t sub, void* data) = nullptr;
  int (*do_menu)(COMMAND* command) = nullptr;
  // File/New: Dll_OpenFile's create mode with the name chosen and its kind.
  void (*make)(const char16_t* path, int kind) = nullptr;
};
void host_menus_set_route(const host_command_route& route);

// The menu bar, made anew (the caller gives it to the frame).
HMENU host_menu_bar_create();
// The command a path or a number names: true with its id; a number outside
// the menus is taken as it is (`in_menus` false).
bool host_menu_command(const std::string& text, UINT* id, bool* in_menus);
// The path of a command of the menus ("File/Save"), else its number.
std::string host_menu_path(UINT id);
// Every menu and its items, one a line, indented by level, with the
// command number and accelerator (for --help).
std::string host_menu_listing();
// Every command item of `menu` and its pop-ups, one a line: its number, a
// tab and its path as shown ("File/Save As..."), read from the menu itself.
std::string host_menu_commands(HMENU menu);

struct host_command_state {
  bool enabled = false;
  bool checked = false;
  bool reported = false;  // the library's update route gave the state
};
host_command_state host_command_state_of(UINT id);
// Runs a command as the menu item would (the host's own Exit and Design
// Mode, else the library's route, else the view): false when neither the
// host nor the library's route took it.
bool host_command_run(UINT id);
// WM_INITMENUPOPUP: the pop-up's items take their states.
void host_menu_update(HMENU popup);
// A key message that is one of the menus' accelerators for an enabled
// command: runs it and answers true (the key's release is then taken too).
// The frame's windows take them, and so do the modeless windows it owns
// (the property sheet: Ctrl+S saves from there), but for the arrow chords.
bool host_menu_accelerator(const MSG& msg);
