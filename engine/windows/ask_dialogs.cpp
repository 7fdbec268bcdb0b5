// The engine's question dialogs: a choice from a list (template 240) and a
// text entry (241 titled by its prompt, 242 with the prompt above one field,
// 269 with two fields). Their procedures take
// their data from one record of the running question, so the templates need
// no parameter words.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/input.h"

namespace {

constexpr int TEMPLATE_LIST_CHOICE = 240;
constexpr int TEMPLATE_TEXT_TITLED = 241;
constexpr int TEMPLATE_TEXT = 242;
constexpr int TEMPLATE_TEXT_TWO_FIELDS = 269;
constexpr int FIELD_BYTES = 512;

constexpr int ID_PROMPT = 1658;
constexpr int ID_LIST = 1660;
constexpr int ID_TEXT = 1660;
constexpr int ID_FIRST_FIELD = 1661;
constexpr int ID_SECOND_FIELD = 1659;
constexpr int ID_TITLE_FIELD = 515;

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
  const char* second_text;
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
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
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

// One procedure for the three text templates: with a prompt control (1658)
// the prompt goes there and the defaults into the one field (1660) or the
// two fields (1661, then 1659); without it the prompt is the window's title
// and the text goes into 515.
INT_PTR text_entry_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  text_question* q = text_now;
  if (!q) return FALSE;
  const bool with_prompt = GetDlgItem(dialog, ID_PROMPT) != nullptr;
  const bool two_fields = with_prompt && GetDlgItem(dialog, ID_SECOND_FIELD) != nullptr;
  std::vector<int> fields;
  if (!with_prompt)
    fields = {ID_TITLE_FIELD};
  else if (two_fields)
    fields = {ID_FIRST_FIELD, ID_SECOND_FIELD};
  else if (GetDlgItem(dialog, ID_TEXT))
    fields = {ID_TEXT};
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      if (with_prompt) {
        utf8_set_dlg_item_text(dialog, ID_PROMPT, q->prompt);
      } else {
        utf8_set_window_text(dialog, q->prompt);
      }
      const char* texts[2] = {q->default_text ? q->default_text : "", q->second_text ? q->second_text : ""};
      for (size_t i = 0; i < fields.size(); ++i) utf8_set_dlg_item_text(dialog, fields[i], texts[i]);
      if (fields.empty()) return TRUE;
      HWND edit = GetDlgItem(dialog, fields[0]);
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDOK || id == IDYES) {
        if (fields.empty()) {
          EndDialog(dialog, id);
          return TRUE;
        }
        // Each field at most 512 bytes; two fields give both texts, each
        // ended by its zero byte.
        q->entered.clear();
        for (int field : fields) {
          char buffer[FIELD_BYTES + 1] = {};
          int got = utf8_get_dlg_item_text(dialog, field, buffer, FIELD_BYTES + 1);
          q->entered.append(buffer, size_t(got > 0 ? got : 0));
          q->entered.push_back('\0');
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDNO) {
        EndDialog(dialog, IDNO);
        return TRUE;
      }
      if (id == IDCANCEL || id == IDABORT) {
        EndDialog(dialog, with_prompt ? 0 : id);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Runs one text template; the entered texts (each ended by a zero byte, in
// scratch memory) or null when the dialog gave 0.
const char* run_text_dialog(int template_id, HWND parent, const char* prompt, const char* default_text,
                            const char* second_text) {
  text_question q{prompt ? prompt : "", default_text, second_text, {}};
  text_question* outer = text_now;
  text_now = &q;
  INT_PTR result = lang_dialog_box(template_id, parent, text_entry_proc, 0);
  text_now = outer;
  if (result == 0 || result == -1 || result == IDCANCEL || result == IDNO) return nullptr;
  if (q.entered.empty()) q.entered.push_back('\0');
  char* copy = static_cast<char*>(scratch_alloc(q.entered.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, q.entered.data(), q.entered.size());
  copy[q.entered.size()] = '\0';
  return copy;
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

const char* ask_user_text_ex(HWND parent, const char* prompt, const char* default_text, const char* second_text) {
  return run_text_dialog(second_text ? TEMPLATE_TEXT_TWO_FIELDS : TEMPLATE_TEXT, parent, prompt, default_text,
                         second_text);
}

const char* ask_user_text_dialog(const char* prompt, const char* text) {
  return run_text_dialog(TEMPLATE_TEXT_TITLED, nullptr, prompt, text, nullptr);
}
