// The engine's question dialogs: a choice from a list (template 240) and a
// text entry (242, or 269 with a second prompt line). Their procedures take
// their data from one record of the running question, so the templates need
// no parameter words.
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/input.h"

namespace {

constexpr int TEMPLATE_LIST_CHOICE = 240;
constexpr int TEMPLATE_TEXT = 242;
constexpr int TEMPLATE_TEXT_TWO_LINES = 269;

constexpr int ID_PROMPT = 1658;
constexpr int ID_LIST = 1660;
constexpr int ID_TEXT = 1660;
constexpr int ID_FIRST_FIELD = 1661;
constexpr int ID_SECOND_FIELD = 1659;

// The running question (questions do not nest: a dialog's own procedure never
// asks one).
struct list_question {
  const char* title;
  const char* const* names;
  int count;
  int preselection;
  int chosen;
};
struct text_question {
  const char* prompt;
  const char* default_text;
  const char* second_prompt;
  std::string entered;
};
list_question* list_now = nullptr;
text_question* text_now = nullptr;

// Lays the list dialog out in its client area: the prompt on top, the two
// buttons at the bottom, the list between them.
void layout_list_dialog(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  RECT unit{4, 10, 50, 14};  // margin, prompt height, button width, button height
  MapDialogRect(dialog, &unit);
  int margin = unit.left, prompt_h = unit.top, button_w = unit.right, button_h = unit.bottom;
  int width = client.right - 2 * margin;
  int buttons_y = client.bottom - margin - button_h;
  MoveWindow(GetDlgItem(dialog, ID_PROMPT), margin, margin, width, prompt_h, TRUE);
  int list_top = 2 * margin + prompt_h;
  MoveWindow(GetDlgItem(dialog, ID_LIST), margin, list_top, width, buttons_y - margin - list_top, TRUE);
  int gap = (client.right - 2 * button_w) / 3;
  MoveWindow(GetDlgItem(dialog, IDOK), gap, buttons_y, button_w, button_h, TRUE);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), 2 * gap + button_w, buttons_y, button_w, button_h, TRUE);
}

INT_PTR list_choice_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  list_question* q = list_now;
  if (!q) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      utf8_set_window_text(dialog, q->title);
      utf8_set_dlg_item_text(dialog, ID_PROMPT, q->title);
      for (int i = 0; i < q->count; ++i)
        utf8_send_dlg_item_message(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(q->names[i]));
      if (q->preselection >= 0 && q->preselection < q->count)
        SendDlgItemMessageW(dialog, ID_LIST, LB_SETCURSEL, WPARAM(q->preselection), 0);
      layout_list_dialog(dialog);
      return TRUE;
    case WM_SIZE:
      layout_list_dialog(dialog);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == ID_LIST && code == LBN_DBLCLK) id = IDOK;
      else if (id == ID_LIST) return FALSE;
      if (id == IDOK) {
        q->chosen = int(SendDlgItemMessageW(dialog, ID_LIST, LB_GETCURSEL, 0, 0));
        if (q->chosen < 0) return TRUE;  // nothing chosen yet: the dialog stays
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR text_entry_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  text_question* q = text_now;
  if (!q) return FALSE;
  int field = q->second_prompt ? ID_FIRST_FIELD : ID_TEXT;
  switch (message) {
    case WM_INITDIALOG: {
      utf8_set_dlg_item_text(dialog, ID_PROMPT, q->prompt);
      utf8_set_dlg_item_text(dialog, field, q->default_text ? q->default_text : "");
      if (q->second_prompt) {
        // The second line is shown, not edited.
        utf8_set_dlg_item_text(dialog, ID_SECOND_FIELD, q->second_prompt);
        SendDlgItemMessageW(dialog, ID_SECOND_FIELD, EM_SETREADONLY, TRUE, 0);
      }
      HWND edit = GetDlgItem(dialog, field);
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        int length = utf8_window_text_length(GetDlgItem(dialog, field));
        std::vector<char> buffer(size_t(length) + 1);
        int got = utf8_get_dlg_item_text(dialog, field, buffer.data(), length + 1);
        q->entered.assign(buffer.data(), size_t(got > 0 ? got : 0));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int ask_user_list_choice(const char* title, const char* const* names, int count, int preselection) {
  list_question q{title ? title : "", names, names ? count : 0, preselection, -1};
  list_question* outer = list_now;
  list_now = &q;
  INT_PTR result = lang_dialog_box(TEMPLATE_LIST_CHOICE, nullptr, list_choice_proc, 0);
  list_now = outer;
  return result == IDOK ? q.chosen : -1;
}

const char* ask_user_text_ex(HWND parent, const char* prompt, const char* default_text, const char* second_prompt) {
  text_question q{prompt ? prompt : "", default_text, second_prompt, {}};
  text_question* outer = text_now;
  text_now = &q;
  INT_PTR result =
      lang_dialog_box(second_prompt ? TEMPLATE_TEXT_TWO_LINES : TEMPLATE_TEXT, parent, text_entry_proc, 0);
  text_now = outer;
  if (result != IDOK) return nullptr;
  return scratch_strdup(q.entered.c_str());
}
