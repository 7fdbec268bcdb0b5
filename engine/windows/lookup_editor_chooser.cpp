// The lookup change dialog (template 230): the lookups of the model, one
// line per element, and the lookup editor for the line chosen.
#include <algorithm>
#include <string>

#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

namespace {

// Fills a list box with one line per lookup element and turns the selected line back into text,
// which drives everything else here. Selecting a line looks up its variable and shows that
// variable's comment, while OK or a double-click hands the whole line to the lookup editor. The
// variable to list travels from the opening call to the dialog procedure through a file-level
// variable that is set just before the dialog runs and cleared after it.
constexpr int TEMPLATE_LOOKUP_CHANGE = 230;
constexpr int ID_LIST = 1533;
constexpr int ID_INFORMATION = 515;
constexpr size_t MAX_LINE = 4096;

// The lookup to list (0: every lookup) while the dialog runs.
int32_t lookup_to_show = 0;

void list_lookup_lines(int32_t variable, HWND dialog) {
  model_db model = current_model;
  // Other kinds of variable are passed over here, so the caller can hand in the model's whole
  // variable list unfiltered.
  if (!model_valid_index(model, variable) || var_kind_of(model, variable) != KIND_LOOKUP) return;
  const uint32_t count = variable_element_count(model, variable);
  for (uint32_t offset = 0; offset < count; ++offset) {
    const std::string line = element_reference_name(model, variable, offset);
    utf8_send_dlg_item_message(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

std::string selected_line(HWND dialog) {
  const LRESULT sel = SendDlgItemMessageW(dialog, ID_LIST, LB_GETCURSEL, 0, 0);
  if (sel < 0) return "";
  const LRESULT length = SendDlgItemMessageW(dialog, ID_LIST, LB_GETTEXTLEN, WPARAM(sel), 0);
  // An error (negative), an empty line and a text of MAX_LINE units or more all count as no
  // selection.
  if (length <= 0 || size_t(length) >= MAX_LINE) return "";
  // The extra unit takes the terminating zero that LB_GETTEXT writes.
  std::u16string text(size_t(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, ID_LIST, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
  text.resize(size_t(length));
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair four for its two units.
  std::string line(size_t(length) * 3 + 1, '\0');
  line.resize(size_t(std::max(0, wide_to_utf8_buffer(text, line.data(), int(line.size())))));
  return line;
}

void show_comment(HWND dialog) {
  std::string name = selected_line(dialog);
  // The symbol table is asked for the bare name, so "name[a]" is cut to "name".
  name = name.substr(0, name.find_first_of("[="));
  const int32_t variable = current_model ? symtab_lookup(current_model, name.c_str()) : 0;
  std::string comment;
  if (variable > 0 && model_valid_index(current_model, variable)) {
    const uint32_t index = var_record(current_model, variable)[VR_COMMENT];
    const handle_block comments = model_word_of(current_model, MDB_COMMENTS);
    // Runs of white space shrink to one space and leading ones vanish: tab, "a", CR, LF, "b" gives
    // "a b".
    if (index && comments)
      for (const char* p = hblock_at(comments, index); *p; ++p)
        if (!(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') || (!comment.empty() && comment.back() != ' '))
          comment += (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
  }
  // Also runs with an empty comment, which clears the text of the line selected before.
  utf8_set_dlg_item_text(dialog, ID_INFORMATION, comment.c_str());
}

}  // namespace

extern "C" INT_PTR tab_change_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      SendDlgItemMessageW(dialog, ID_LIST, LB_RESETCONTENT, 0, 0);
      ensure_run_changes(0);
      model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
      if (lookup_to_show) list_lookup_lines(lookup_to_show, dialog);
      else if (parts)
        for (int32_t v : parts->variable_list) list_lookup_lines(v, dialog);
      return 1;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == ID_LIST && code == LBN_SELCHANGE) show_comment(dialog);
      if (id == IDOK || (id == ID_LIST && code == LBN_DBLCLK)) {
        const std::string line = selected_line(dialog);
        // The list stays open behind the editor, so several lookups can be edited in turn.
        if (!line.empty()) edit_lookup_by_name(line.c_str());
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    default: return 0;
  }
}

int open_lookup_change_dialog(int32_t variable) {
  if (game_state != 0) return 0;
  lookup_to_show = variable;
  const INT_PTR result = lang_dialog_box(TEMPLATE_LOOKUP_CHANGE, dialog_owner_window(nullptr), tab_change_proc, 0);
  lookup_to_show = 0;
  // A negative result, meaning that the dialog could not be created, is reported as 0.
  return result > 0 ? int(result) : 0;
}
