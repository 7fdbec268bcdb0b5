// File/New Project, New Screen and New Mini Screen (see host_new_files.h).
#include "host/host_new_files.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/message_box.h"

namespace {

// What each command asks for: the dialog's title and filter, the extension
// a name without one gets, the project query of the folder it goes in (0:
// anywhere) and the create mode's kind.
struct new_row {
  UINT id;
  const char16_t* title;
  const char16_t* filter;
  const char16_t* extension;
  int folder_query;
  int kind;
};
constexpr new_row rows[] = {
    {command_new_project, u"New Project", u"Delvo Projects (*.qnp)\0*.qnp\0", u"qnp", 0, 0},
    {command_new_screen, u"New Screen", u"Screens (*.qnn)\0*.qnn\0", u"QNN", 23, 2},
    {command_new_mini_screen, u"New Mini Screen", u"Screens (*.qnn)\0*.qnn\0", u"QNN", 13, 1},
};

const new_row* row_of(UINT id) {
  for (const new_row& r : rows)
    if (r.id == id) return &r;
  return nullptr;
}

// A text the project gives ("\" between a path's parts) in this system's
// form; empty when it gives none.
std::string project_text(const host_command_route& route, int query) {
  CString text;
  if (!route.command || route.command(104, query, &text) < 1 || text.IsEmpty()) return std::string();
  std::string path = text.ToUtf8();
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The project's folder for screens or mini screens, made when it is not
// there yet (a project need not have made its mini screens' folder).
std::string project_folder(const host_command_route& route, int query) {
  const std::string folder = plat_full_path(project_text(route, query));
  if (!folder.empty() && !plat_is_directory(folder)) plat_create_directory(folder);
  return plat_real_path(plat_native_path(folder));
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void tell(const host_command_route& route, const std::u16string& text) {
  MessageBoxW(route.frame, text.c_str(), u"Delvo", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool host_new_command(UINT id) { return row_of(id) != nullptr; }

bool host_new_enabled(UINT id, const host_command_route& route) {
  const new_row* row = row_of(id);
  if (!row || !route.make) return false;
  // A screen goes into the project open.
  return row->folder_query == 0 || !project_text(route, 8).empty();
}

bool host_new_run(UINT id, const host_command_route& route) {
  const new_row* row = row_of(id);
  if (!row || !route.make) return false;
  const std::string folder = row->folder_query ? project_folder(route, row->folder_query) : std::string();
  const std::u16string start = plat_utf8_to_utf16(folder);
  char16_t chosen[1024] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = route.frame;
  ofn.lpstrTitle = row->title;
  ofn.lpstrFilter = row->filter;
  ofn.lpstrDefExt = row->extension;
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = 1024;
  ofn.Flags = OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&ofn)) return true;
  std::string path = plat_full_path(plat_utf16_to_utf8(chosen));
  const std::string name = name_of(path);
  if (row->folder_query == 0) {
    // A project is a folder of its own: one chosen among other files gets
    // a new folder of its name there.
    if (plat_is_directory(folder_of(path))) path = folder_of(path) + "/" + name.substr(0, name.rfind('.')) + "/" + name;
    route.make(plat_utf8_to_utf16(path).c_str(), row->kind);
    return true;
  }
  // A screen lives in its folder of the project, which names it alone.
  if (plat_real_path(plat_native_path(folder_of(path))) != folder) {
    tell(route, u"A new screen is made in the project's folder " + start + u": " +
                    plat_utf8_to_utf16(name) + u" was not made in " + plat_utf8_to_utf16(folder_of(path)) + u".");
    return true;
  }
  route.make(plat_utf8_to_utf16(name).c_str(), row->kind);
  return true;
}
