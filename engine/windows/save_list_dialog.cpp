// The save-list dialog: the variables a run or an export keeps, one
// reference a line.
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/long_list.h"
#include "engine/windows/sensitivity_dialog_support.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/variable_chooser.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

using namespace sens_dialog;

// Edits a list of variable names held in the dialog's list control and reads or writes it as a
// text file with one name a line. A name travels from the entry field into the list through
// add_variable and back through edit_variable. The shared sensitivity_dialog record carries the
// file name and the state bits between the handlers, the writer and save_list_dialog. Text still
// in the entry field has to be settled by save_list_take_pending before the list is written.
constexpr int TEMPLATE_SAVE_LIST = 196;
enum : int {
  ID_ADD = 1082, ID_NEW = 1083, ID_DELETE = 1084, ID_FILE = 1085, ID_LIST = 1086, ID_EDIT = 1087, ID_OPEN = 1088,
  ID_VARIABLE = 1089, ID_CHOOSE = 1090,
};
constexpr int MSG_NO_NAME = 1275, MSG_DISCARD = 1280, MSG_PENDING = 1285, MSG_CHOOSE_TITLE = 1286,
              MSG_OPEN_TITLE = 1287;

// True while show_file sets the name field. Setting the text raises EN_CHANGE, which would
// otherwise be taken for typing and set bit 1 of the state.
bool filling = false;

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  // Without this test a string of blanks would reach substr with npos and throw. "  a b" followed
  // by a tab gives "a b": first is 2, the last kept index is 4, so three characters are taken.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

void show_file(HWND dialog, const std::string& name) {
  filling = true;
  set_text(dialog, ID_FILE, name);
  filling = false;
}

void take_file(HWND dialog, const std::string& name) {
  std::vector<std::string> lines;
  // A file that cannot be read leaves both the list and the state as they were, so at start-up the
  // state stays 1.
  if (!read_lines(name, &lines)) return;
  for (const std::string& line : lines) add_line(dialog, ID_LIST, line);
  // State 0 means the list matches the named file. Bit 2 is set when lines change; bit 1 marks a
  // new list or a retyped file name and is handed to write_lines. Opening a list, adding a name
  // and then retyping the file name goes 0, 2, 3.
  sensitivity_dialog.state = 0;
}

bool may_discard() {
  // Asks only when bit 2 is set; an untouched list is dropped without a question.
  return !(sensitivity_dialog.state & 2) || ask_yes_no("%s", message_text(MSG_DISCARD)) == 1;
}

void add_variable(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_VARIABLE));
  if (name.empty()) return;
  add_line(dialog, ID_LIST, name);
  set_text(dialog, ID_VARIABLE, "");
  sensitivity_dialog.state |= 2;
}

void edit_variable(HWND dialog) {
  // The entry field is about to be overwritten, so its text is settled first. The selected row is
  // read afterwards, because a yes adds a line to the list.
  if (!save_list_take_pending(dialog)) return;
  const int selected = selected_line(dialog, ID_LIST);
  if (selected < 0) return;
  set_text(dialog, ID_VARIABLE, line_at(dialog, ID_LIST, selected));
  // The line moves rather than being copied: it is out of the list until it is added again.
  delete_line(dialog, ID_LIST, selected);
  sensitivity_dialog.state |= 2;
}

void new_list(HWND dialog) {
  if (!may_discard()) return;
  // Bit 1 is set although the file name stays in its field, since the emptied list no longer comes
  // from that file.
  sensitivity_dialog.state = 1;
  clear_lines(dialog, ID_LIST);
  set_text(dialog, ID_VARIABLE, "");
}

void open_list(HWND dialog) {
  if (!may_discard()) return;
  const char* chosen = file_dialog_for_file_type(message_text(MSG_OPEN_TITLE), text_of(dialog, ID_FILE).c_str(),
                                                 FT_LST);
  if (!chosen) return;
  // Copied at once, so the name does not depend on the returned buffer during the calls that
  // follow.
  const std::string name = chosen;
  clear_lines(dialog, ID_LIST);
  set_text(dialog, ID_VARIABLE, "");
  show_file(dialog, name);
  sensitivity_dialog.file = name;
  take_file(dialog, name);
  sensitivity_dialog.state = 0;
}

void choose_variable(HWND dialog) {
  const char* chosen = select_variable_dialog(message_text(MSG_CHOOSE_TITLE), nullptr, 0, 1, 0, nullptr);
  // Only fills the entry field; the list and its state change when the name is added.
  if (chosen) set_text(dialog, ID_VARIABLE, chosen);
}

}  // namespace

bool save_list_take_pending(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_VARIABLE));
  if (name.empty()) return true;
  const int answer = ask_yes_no_cancel(message_text(MSG_PENDING), name.c_str());
  // Cancel is negative and stops the caller. No, which is 0, drops the text, and any other answer
  // adds it to the list.
  if (answer < 0) return false;
  if (answer == 0)
    set_text(dialog, ID_VARIABLE, "");
  else
    add_variable(dialog);
  return true;
}

bool write_save_list(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_FILE));
  if (name.empty()) {
    show_error(MSG_NO_NAME);
    SetFocus(GetDlgItem(dialog, ID_FILE));
    return false;
  }
  const std::string path = add_standard_extension(name.c_str(), FT_LST, 0);
  // Stored before writing because save_list_dialog returns this name, extension included, once the
  // dialog ends with IDOK.
  sensitivity_dialog.file = path;
  return write_lines(path, lines_of(dialog, ID_LIST), (sensitivity_dialog.state & 1) != 0);
}

INT_PTR save_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, sensitivity_dialog.page ? 1 : 0)) return FALSE;
      // With no file given, the name is derived from the current model's file; without a model the
      // field stays empty.
      if (sensitivity_dialog.file.empty() && !current_model_file().empty())
        sensitivity_dialog.file = add_standard_extension(current_model_file().c_str(), FT_LST, 1);
      // Must precede take_file, which lowers the state to 0 when the file could be read.
      sensitivity_dialog.state = 1;
      if (!sensitivity_dialog.file.empty()) {
        show_file(dialog, sensitivity_dialog.file);
        take_file(dialog, sensitivity_dialog.file);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case ID_ADD: add_variable(dialog); return TRUE;
        case ID_DELETE: {
          const int selected = selected_line(dialog, ID_LIST);
          if (selected >= 0) {
            delete_line(dialog, ID_LIST, selected);
            sensitivity_dialog.state |= 2;
          }
          return TRUE;
        }
        case ID_EDIT: edit_variable(dialog); return TRUE;
        case ID_LIST:
          if (code == LLN_ACTIVATE) edit_variable(dialog);
          return TRUE;
        case ID_NEW: new_list(dialog); return TRUE;
        case ID_OPEN: open_list(dialog); return TRUE;
        case ID_CHOOSE: choose_variable(dialog); return TRUE;
        case ID_FILE:
          if (code == EN_CHANGE && !filling) sensitivity_dialog.state |= 1;
          return TRUE;
        case IDOK:
          // The order matters: pending text enters the list before it is written. If the user
          // cancels or the write fails, the dialog stays open.
          if (save_list_take_pending(dialog) && write_save_list(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

const char* save_list_dialog(const char* path) {
  sensitivity_dialog.page = 0;
  // A null or empty path becomes an empty name, which lets WM_INITDIALOG supply the default.
  sensitivity_dialog.file = path && *path ? add_standard_extension(path, FT_LST, 0) : "";
  const INT_PTR answer = lang_dialog_box(TEMPLATE_SAVE_LIST, nullptr, save_list_proc, 0);
  if (answer != IDOK) return nullptr;
  // Returns a scratch copy, so the result does not change when a later dialog reuses the shared
  // record. Any ending other than IDOK gives null.
  return scratch_strdup(sensitivity_dialog.file.c_str());
}
