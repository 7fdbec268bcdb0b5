#pragma once
// The file open and save dialogs as windows, for a display: a folder's
// entries, the name typed or picked, the file types. Used only when a
// presenter is installed and no rule answered; headless the responder's
// picks stand for the user.
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/window.h"

struct plat_file_dialog_setup {
  HWND owner = nullptr;
  std::u16string caption;
  bool save = false;
  std::string folder;  // native, where the dialog starts
  std::u16string name;  // the name it starts with
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // (description, patterns)
  int filter_index = 1;  // 1-based
  // A folder is chosen instead of a file: the list shows folders only, and
  // OK takes the folder typed, or the one shown when nothing is typed.
  bool folders = false;
  // Called with the full path of what the user chose (and the filter index
  // in force): 1 chosen, the dialog ends; 0 refused (the caller said why),
  // the dialog stays; -1 failed, the dialog ends as cancelled.
  std::function<int(const std::u16string& path, int filter_index)> accept;
};

// IDOK when a choice was accepted, else IDCANCEL.
INT_PTR plat_file_dialog_window(const plat_file_dialog_setup& setup);
