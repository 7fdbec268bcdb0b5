// The run data export dialog: what the export commands take as arguments,
// chosen on one page.
#include "engine/windows/export_dialog.h"

#include <cstdint>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_names.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Runs the run data export page and turns it into the eight arguments of an export. One file-level
// state feeds it: export_dialog_prepare resets that state, the dialog procedure fills the controls
// from it, and the handlers write choices back. The arguments are collected on OK, while the
// controls still exist, and the dialog ends with the format code. Because the state is shared and
// reset on each start, the page serves one dialog at a time.
constexpr int EXPORT_TEMPLATE = 157;
enum : int {
  ID_EXTRA_ON = 486, ID_EXTRA = 487, ID_APPEND = 488, ID_DAT = 489, ID_DLIST = 490, ID_TAB = 491, ID_WK1 = 492,
  ID_XLS = 493, ID_RUN = 494, ID_COMMA = 495, ID_BROWSE_OUTPUT = 496, ID_OUTPUT = 497, ID_START = 498,
  ID_INTERVAL = 499, ID_NO_TIME = 504, ID_BROWSE_LIST = 506, ID_EDIT_LIST = 507, ID_SAVE_LIST = 508,
  ID_ELEMENTS = 509, ID_NAMES = 510, ID_TIMES = 511, ID_TRANSPOSE = 512, ID_END = 513, ID_CODE_PAGE = 1747,
  ID_CSV = 1821,
};
constexpr int MSG_CHOOSE_OUTPUT = 1955, MSG_CHOOSE_LIST = 1956, MSG_CHOOSE_CODE_PAGE = 2553;

// The radio button of each format code.
constexpr int FORMAT_BUTTONS[] = {ID_DAT, ID_TAB, ID_WK1, ID_XLS, ID_DLIST, ID_CSV};
// Runs parallel to FORMAT_BUTTONS, both indexed by format code: code 4 is the ID_DLIST button and
// FT_TXT. A new format needs an entry in both and a change to the literal limits of 6 and 5 below.
constexpr int FORMAT_TYPES[] = {FT_DAT, FT_TAB, FT_WK1, FT_XLS, FT_TXT, FT_CSV};

// The code pages offered; worksheets in BIFF2 cannot say UTF-8, so the XLS
// format starts at the third and offers none before it.
struct code_page {
  uint32_t number;
  const char* name;
};
constexpr code_page CODE_PAGES[] = {{65001, "UTF-8"},
                                    {0, "System"},
                                    {1252, "Windows Latin 1"},
                                    {1250, "Windows Central European"},
                                    {1251, "Windows Cyrillic"}};
constexpr int CODE_PAGE_COUNT = int(sizeof CODE_PAGES / sizeof CODE_PAGES[0]);
constexpr int XLS_CODE_PAGE = 2;

// `format` and `code_page` are indexes into the tables above, not file types or code page numbers.
// `filling` is true while the procedure itself writes the edits, so that their change notices are
// not taken for typing.
struct export_dialog_state {
  std::string run;
  int format = 0;
  int code_page = 0;
  bool browsed = false;
  bool filling = false;
  std::vector<std::string> arguments;
};
export_dialog_state state;

// Cuts at the last dot only when it stands after the last slash: "runs/base.x" gives "runs/base",
// while "v1.2/base" stays whole because its dot belongs to the folder.
std::string without_extension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

std::string item_text(HWND dialog, int id) {
  char text[1024] = {};
  utf8_get_dlg_item_text(dialog, id, text, sizeof text);
  return text;
}

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void show_code_page(HWND dialog) { utf8_set_dlg_item_text(dialog, ID_CODE_PAGE, CODE_PAGES[state.code_page].name); }

// What the chosen format allows.
void format_chosen(HWND dialog, int format) {
  // Recorded first because the output browser, the code page list and OK all read the format from
  // the state, not from the buttons.
  state.format = format;
  for (int f = 0; f < 6; ++f) CheckDlgButton(dialog, FORMAT_BUTTONS[f], f == format ? BST_CHECKED : BST_UNCHECKED);
  const bool dat = format == 0, dlist = format == 4, text_table = format == 1 || format == 4 || format == 5;
  enable(dialog, ID_CODE_PAGE, format != 2);
  // Choosing XLS sets the page to index 2, even when a later one had been picked before. Going on
  // to another format keeps that index, since it is valid in the full list too.
  if (format == 3) {
    state.code_page = XLS_CODE_PAGE;
    show_code_page(dialog);
  }
  enable(dialog, ID_COMMA, text_table);
  enable(dialog, ID_ELEMENTS, !dat);
  enable(dialog, ID_NAMES, !dat);
  enable(dialog, ID_EXTRA_ON, text_table);
  enable(dialog, ID_EXTRA, text_table);
  enable(dialog, ID_TRANSPOSE, !dat && !dlist);
  enable(dialog, ID_TIMES, !dat && !dlist);
  enable(dialog, ID_NO_TIME, !dat && !dlist);
}

bool checked(HWND dialog, int id) {
  // A box that the format has disabled counts as unchecked though its tick stays visible. A
  // transpose tick set under TAB is thus ignored under DAT and counts again when TAB returns.
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED && IsWindowEnabled(GetDlgItem(dialog, id));
}

void browse_output(HWND dialog) {
  const int type = FORMAT_TYPES[state.format];
  const char* extension = extension_of_type(type);
  if (!extension) extension = "";
  const int dialog_type = file_dialog_type_of_extension(extension);
  // The dialog takes its types as two 32-bit masks, so type 37 becomes bit 5 of `high`. With type
  // -1 both masks stay 0 and no filter is offered. FD_SAVE asks no overwrite question.
  const uint32_t low = dialog_type >= 0 && dialog_type < 32 ? 1u << dialog_type : 0;
  const uint32_t high = dialog_type >= 32 ? 1u << (dialog_type - 32) : 0;
  const char* chosen = file_dialog(message_text(MSG_CHOOSE_OUTPUT), item_text(dialog, ID_OUTPUT).c_str(), FD_SAVE,
                                   low, high, low, high, nullptr, extension);
  if (!chosen) return;
  utf8_set_dlg_item_text(dialog, ID_OUTPUT, chosen);
  state.browsed = true;
}

void browse_save_list(HWND dialog) {
  const char* chosen = file_dialog_for_file_type(message_text(MSG_CHOOSE_LIST), item_text(dialog, ID_SAVE_LIST).c_str(),
                                                 FT_LST);
  if (chosen) utf8_set_dlg_item_text(dialog, ID_SAVE_LIST, chosen);
}

// The save-list editor on the list named (a new list without one); the list
// written becomes the export's.
void edit_save_list(HWND dialog) {
  const char* written = save_list_dialog(item_text(dialog, ID_SAVE_LIST).c_str());
  if (written) utf8_set_dlg_item_text(dialog, ID_SAVE_LIST, written);
}

void choose_code_page() {
  // List positions are shifted by `first`. Under XLS the list has three names, and choice 1
  // becomes index 3, the page 1250. An answer outside the list leaves the page as it was.
  const int first = state.format == 3 ? XLS_CODE_PAGE : 0;
  const char* names[CODE_PAGE_COUNT];
  for (int i = first; i < CODE_PAGE_COUNT; ++i) names[i - first] = CODE_PAGES[i].name;
  const int choice = ask_user_list_choice(message_text(MSG_CHOOSE_CODE_PAGE), names, CODE_PAGE_COUNT - first,
                                          std::max(state.code_page - first, 0));
  if (choice >= 0 && choice < CODE_PAGE_COUNT - first) state.code_page = choice + first;
}

// The eight arguments of the export, as a command would give them.
void take_arguments(HWND dialog) {
  std::string options;
  if (checked(dialog, ID_TRANSPOSE)) options += '*';
  if (checked(dialog, ID_ELEMENTS)) options += '[';
  if (checked(dialog, ID_APPEND)) options += '+';
  if (checked(dialog, ID_NO_TIME)) options += '!';
  if (checked(dialog, ID_COMMA)) options += 'E';
  // The ':' part goes last, so no option letter follows its free text. Elements, append and comma
  // on a CSV export give "[+E", to which the extra name adds ":runs/base".
  if (checked(dialog, ID_EXTRA_ON)) options += ":" + item_text(dialog, ID_EXTRA);
  // The order is fixed: callers receive these by position. The last one is the code page's number,
  // so index 2 is passed as "1252".
  state.arguments = {state.run,
                     item_text(dialog, ID_OUTPUT),
                     item_text(dialog, ID_SAVE_LIST),
                     options,
                     item_text(dialog, ID_INTERVAL),
                     item_text(dialog, ID_START),
                     item_text(dialog, ID_END),
                     std::to_string(CODE_PAGES[state.code_page].number)};
}

}  // namespace

INT_PTR ds_exp_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      // Setting an edit's text sends EN_CHANGE. Without this flag, filling ID_EXTRA would tick
      // ID_EXTRA_ON as if the user had typed there.
      state.filling = true;
      const std::string stem = without_extension(state.run);
      utf8_set_dlg_item_text(dialog, ID_RUN, state.run.c_str());
      utf8_set_dlg_item_text(dialog, ID_OUTPUT, stem.c_str());
      utf8_set_dlg_item_text(dialog, ID_EXTRA, stem.c_str());
      state.filling = false;
      CheckDlgButton(dialog, ID_NAMES, BST_CHECKED);
      CheckDlgButton(dialog, ID_TIMES, BST_CHECKED);
      CheckDlgButton(dialog, ID_EXTRA_ON, BST_UNCHECKED);
      show_code_page(dialog);
      // Comes after the code page is shown, because a start format of XLS replaces both the page
      // and its text.
      format_chosen(dialog, state.format);
      SendDlgItemMessageW(dialog, ID_OUTPUT, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, ID_OUTPUT));
      // FALSE tells Windows to leave the focus where it was just set, on the output name with its
      // text selected, so typing replaces it.
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      for (int f = 0; f < 6; ++f)
        if (id == FORMAT_BUTTONS[f] && code == BN_CLICKED) {
          format_chosen(dialog, f);
          return TRUE;
        }
      switch (id) {
        case ID_EXTRA:
          if (code == EN_CHANGE && !state.filling) CheckDlgButton(dialog, ID_EXTRA_ON, BST_CHECKED);
          return TRUE;
        case ID_BROWSE_OUTPUT: browse_output(dialog); return TRUE;
        case ID_BROWSE_LIST: browse_save_list(dialog); return TRUE;
        case ID_EDIT_LIST: edit_save_list(dialog); return TRUE;
        case ID_CODE_PAGE:
          choose_code_page();
          show_code_page(dialog);
          return TRUE;
        case IDOK:
          take_arguments(dialog);
          // The arguments are read before this call, and the result is the format code 0 to 5.
          // Cancel ends with -1, since 0 is a valid format.
          EndDialog(dialog, state.format);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

void export_dialog_prepare(const std::string& run_name, int format) {
  // A fresh state keeps the arguments, code page and `browsed` of an earlier dialog from carrying
  // over.
  state = export_dialog_state{};
  state.run = run_name;
  state.format = format >= 0 && format < 6 ? format : 0;
}

int ask_export_arguments(const std::string& run_name, int format, std::vector<std::string>* arguments,
                         bool* browsed) {
  export_dialog_prepare(run_name, format);
  const INT_PTR answer = lang_dialog_box(EXPORT_TEMPLATE, nullptr, ds_exp_proc, 0);
  // Any answer outside the format codes counts as a cancel, and neither `arguments` nor `browsed`
  // is written.
  if (answer < 0 || answer > 5) return -1;
  *arguments = state.arguments;
  if (browsed) *browsed = state.browsed;
  return int(answer);
}
