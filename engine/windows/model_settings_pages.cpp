// One procedure for the model settings pages. Passwords are taken only when
// both entries are equal and fit; an entry that is too long is refused, not
// cut, and the page stays open with its error mark.
#include "engine/windows/model_settings_pages.h"

#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/ui_questions.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/model_settings_actions.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

// Runs one dialog procedure for four settings pages, all editing the record this pointer names.
// The host must set it before a page is created, since with null the procedure handles no message.
// WM_INITDIALOG fills the controls from the record; edits then stay in the controls, except that a
// change in a password field is marked in the record at once. SETTINGS_APPLY sends the controls
// back through apply_page, whose result tells the sheet whether the page may close. Until then
// entries move between the list and the two edit fields.
model_settings_record* settings_pages_record = nullptr;

namespace {

constexpr int ID_GRAPH_LIST = 1006, ID_ENTRY_LIST = 1732, ID_FLAG_870 = 870;
constexpr int ID_INFO_LINE = 860, ID_INFO_TEXT = 861, ID_SECOND_FLAG = 862, ID_FLAG_863 = 863, ID_FLAG_865 = 865,
              ID_FLAG_866 = 866, ID_PASSWORD = 867, ID_PASSWORD_AGAIN = 875, ID_FLAG_871 = 871, ID_FLAG_872 = 872;
constexpr int ID_ADD = 1728, ID_DELETE = 1729, ID_VALUE = 1730, ID_BROWSE = 1731, ID_VALUE_LIST = 1733,
              ID_NAME = 1734;
constexpr int ID_WRITE_CONSTANTS = 873, ID_WRITE_DATA_NAMES = 874;
constexpr int MSG_REPLACE_EDITED = 1871, MSG_BROWSE_TITLE = 1872, MSG_PASSWORDS_DIFFER = 1880;
constexpr int ENTRY_LIMIT = 510;
// Stands in the fields for a password that is set; the stored password itself is never put into a
// control.
constexpr const char* HIDDEN_PASSWORD = "****";

enum class page_kind { graphs, entries, flags, information };

// The first control found decides, and information is what remains, so a page with none of the
// three is handled as the information page.
page_kind kind_of(HWND page) {
  if (GetDlgItem(page, ID_GRAPH_LIST)) return page_kind::graphs;
  if (GetDlgItem(page, ID_ENTRY_LIST)) return page_kind::entries;
  if (GetDlgItem(page, ID_FLAG_870)) return page_kind::flags;
  return page_kind::information;
}

bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The text of a field; false when it holds more than `limit` bytes.
bool field_text(HWND page, int id, int limit, std::string* out) {
  // Room for one byte over the limit and the terminator, so that an overlong text can be told from
  // one that just fits: with limit 99 the buffer has 101 bytes, and a count of 100 returns false.
  std::vector<char> buffer(size_t(limit) + 2, '\0');
  const int got = utf8_get_dlg_item_text(page, id, buffer.data(), int(buffer.size()));
  out->assign(buffer.data(), size_t(got > 0 ? got : 0));
  return got <= limit;
}

void report_on_page(int number) {
  try {
    report_numbered(LEVEL_RECOVER, number);
  } catch (const engine_recovery&) {
  }
}

void init_page(HWND page, model_settings_record& r) {
  switch (kind_of(page)) {
    case page_kind::graphs:
      for (const std::string& name : copy_model_graph_sets(r))
        utf8_send_dlg_item_message(page, ID_GRAPH_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      break;
    case page_kind::entries:
      for (const std::string& entry : r.entries)
        utf8_send_dlg_item_message(page, ID_ENTRY_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      break;
    case page_kind::flags:
      // These three boxes show the opposite of their bits: flags of 2 leave 870 unchecked and 871
      // and 872 checked, and flags of 0 check all three. The boxes after them show their bits
      // directly.
      check(page, ID_FLAG_870, !(r.flags & 2));
      check(page, ID_FLAG_871, !(r.flags & 4));
      check(page, ID_FLAG_872, !(r.flags & 64));
      check(page, ID_FLAG_866, r.flags & 16);
      check(page, ID_FLAG_865, r.flags & 128);
      check(page, ID_SECOND_FLAG, r.second_flags & 1);
      break;
    case page_kind::information: {
      utf8_set_dlg_item_text(page, ID_INFO_LINE, model_settings_figures().c_str());
      EnableWindow(GetDlgItem(page, ID_PASSWORD), r.passwords_allowed);
      EnableWindow(GetDlgItem(page, ID_PASSWORD_AGAIN), r.passwords_allowed);
      // Setting the text makes the edit control send EN_CHANGE during the call, and the procedure
      // answers by setting the state to 2. That is why the state is put back to 1 at the end of
      // this case; otherwise an apply would store the asterisks as the password.
      if (r.password_state == 1) {
        utf8_set_dlg_item_text(page, ID_PASSWORD, HIDDEN_PASSWORD);
        utf8_set_dlg_item_text(page, ID_PASSWORD_AGAIN, HIDDEN_PASSWORD);
      }
      check(page, ID_FLAG_863, r.flags & 1);
      utf8_set_dlg_item_text(page, ID_INFO_TEXT, r.information.c_str());
      EnableWindow(GetDlgItem(page, ID_INFO_TEXT), !r.information_read_only);
      // Filling the fields is no change by the user.
      if (r.password_state == 2) r.password_state = 1;
      break;
    }
  }
}

void add_entry(HWND page) {
  std::string name, value;
  field_text(page, ID_NAME, ENTRY_LIMIT, &name);
  field_text(page, ID_VALUE, ENTRY_LIMIT, &value);
  size_t skip = 0;
  while (skip < name.size() && name[skip] == '?') ++skip;
  std::string entry = "?" + name.substr(skip) + "=" + value;
  // The cut falls on the end of the value first: a name and a value of 300 bytes each make 602
  // bytes, of which the last 92 go.
  if (entry.size() > size_t(ENTRY_LIMIT)) entry.resize(size_t(ENTRY_LIMIT));
  // A name that is empty or only question marks adds nothing, though the fields are still emptied.
  // This lets apply_page call here without testing the fields.
  if (name.size() > skip)
    utf8_send_dlg_item_message(page, ID_ENTRY_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  utf8_set_dlg_item_text(page, ID_NAME, "");
  utf8_set_dlg_item_text(page, ID_VALUE, "");
}

// 1731: a file for the entry's value, named from the model's folder when it
// lies inside it.
void browse_for_value(HWND page) {
  const char* chosen = file_dialog_for_file_type(message_text(MSG_BROWSE_TITLE), nullptr, FT_QMF);
  if (!chosen) return;
  const std::string path = chosen;
  utf8_set_dlg_item_text(page, ID_VALUE, path_relative_to(nullptr, path.c_str()));
}

// A double click takes the chosen entry back into the fields (split at its
// first "="), asking first when an entry is being edited there.
void take_entry_back(HWND page, int list) {
  const LRESULT selected = SendDlgItemMessageW(page, list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives LB_ERR, which is -1, when no line is selected.
  if (selected < 0) return;
  std::string edited;
  field_text(page, ID_NAME, ENTRY_LIMIT, &edited);
  // Any answer but yes leaves both the list and the fields as they were.
  if (!edited.empty() && ask_yes_no(message_text(MSG_REPLACE_EDITED), edited.c_str()) != 1) return;
  std::vector<char> text(size_t(utf8_send_dlg_item_message(page, list, LB_GETTEXTLEN, WPARAM(selected), 0)) + 1);
  utf8_send_dlg_item_message(page, list, LB_GETTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text.data()));
  const std::string entry = text.data();
  // "?gamma=a=b" splits into "?gamma" and "a=b". Without an equals sign the whole text becomes the
  // name and the value is emptied.
  const size_t equals = entry.find('=');
  utf8_set_dlg_item_text(page, ID_NAME, entry.substr(0, equals).c_str());
  utf8_set_dlg_item_text(page, ID_VALUE, equals == std::string::npos ? "" : entry.substr(equals + 1).c_str());
  // The entry now lives only in the fields; Add or an apply puts it back at the list's end, or in
  // its sorted place if the list sorts.
  SendDlgItemMessageW(page, list, LB_DELETESTRING, WPARAM(selected), 0);
}

}  // namespace

// Defined here because the cloned blocks are plain handles, which the vector's own destructor
// would not release.
model_settings_record::~model_settings_record() { free_settings_graph_sets(*this); }

namespace {

// The page's apply: 1 stored, 0 refused (the page stays open).
int apply_page(HWND page, model_settings_record& r) {
  switch (kind_of(page)) {
    case page_kind::graphs:
      return 1;
    case page_kind::entries: {
      // Takes an entry still standing in the fields as if Add had been pressed. It must run before
      // the list is read, or that entry would be missing from the record.
      add_entry(page);
      r.entries.clear();
      const int n = int(SendDlgItemMessageW(page, ID_ENTRY_LIST, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        std::vector<char> text(size_t(utf8_send_dlg_item_message(page, ID_ENTRY_LIST, LB_GETTEXTLEN, WPARAM(i), 0)) + 1);
        utf8_send_dlg_item_message(page, ID_ENTRY_LIST, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        r.entries.emplace_back(text.data());
      }
      // Set by each apply of this page, even when the entries came out the same.
      r.entries_edited = true;
      return 1;
    }
    case page_kind::flags: {
      // Clears just the five bits this page shows, so bit 1 of the information page survives.
      // Flags of 11 become 9; with 870, 872 and 866 checked and the other two not, 4 and 16 are
      // added, giving 29.
      uint8_t flags = uint8_t(r.flags & ~(2 | 4 | 64 | 16 | 128));
      if (!checked(page, ID_FLAG_870)) flags |= 2;
      if (!checked(page, ID_FLAG_871)) flags |= 4;
      if (!checked(page, ID_FLAG_872)) flags |= 64;
      if (checked(page, ID_FLAG_866)) flags |= 16;
      if (checked(page, ID_FLAG_865)) flags |= 128;
      r.flags = flags;
      r.second_flags = uint8_t((r.second_flags & ~1) | (checked(page, ID_SECOND_FLAG) ? 1 : 0));
      return 1;
    }
    case page_kind::information: {
      // Only a changed password is read. In state 1 the fields hold the asterisks, and reading
      // them would replace the real password.
      if (r.password_state == 2) {
        std::string first, second;
        // The single & runs both reads even when the first text is too long.
        const bool fits = field_text(page, ID_PASSWORD, PASSWORD_LIMIT, &first) &
                          field_text(page, ID_PASSWORD_AGAIN, PASSWORD_LIMIT, &second);
        if (!fits || first != second) {
          report_on_page(MSG_PASSWORDS_DIFFER);
          // Returning here leaves the flag and the information text unstored as well. The state
          // stays 2, so the next apply compares the fields again.
          r.error = true;
          return 0;
        }
        r.password = first;
        // Two empty fields remove the password.
        r.password_state = first.empty() ? 0 : 1;
      }
      r.error = false;
      r.flags = uint8_t((r.flags & ~1) | (checked(page, ID_FLAG_863) ? 1 : 0));
      if (!r.information_read_only) {
        const int length = int(SendDlgItemMessageW(page, ID_INFO_TEXT, WM_GETTEXTLENGTH, 0, 0));
        // The length is in UTF-16 units, each needing at most 3 bytes in UTF-8 (a surrogate pair
        // takes 4 for two units), plus the terminator: 10 units give 31 bytes.
        std::vector<char> text(size_t(3 * (length > 0 ? length : 0) + 1), '\0');
        utf8_get_dlg_item_text(page, ID_INFO_TEXT, text.data(), int(text.size()));
        r.information = text.data();
      }
      return 1;
    }
  }
  return 1;
}

}  // namespace

INT_PTR model_password_proc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  model_settings_record* r = settings_pages_record;
  if (!r) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(page, 0)) return FALSE;
      init_page(page, *r);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == IDOK || id == IDCANCEL) {
        // The sheet holding the page decides.
        if (HWND sheet = GetParent(GetParent(page))) SendMessageW(sheet, WM_COMMAND, wparam, 0);
        return TRUE;
      }
      if ((id == ID_PASSWORD || id == ID_PASSWORD_AGAIN) && code == EN_CHANGE) {
        // Also reached while init_page fills the fields, which then sets the state back.
        r->password_state = 2;
        return TRUE;
      }
      if (id == SETTINGS_APPLY) {
        // A dialog procedure's return value only says that the message was handled; the sender of
        // SETTINGS_APPLY gets its answer from DWLP_MSGRESULT, so the 1 or 0 must go there.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, apply_page(page, *r));
        return TRUE;
      }
      if (id == ID_ADD) {
        add_entry(page);
        return TRUE;
      }
      if (id == ID_BROWSE) {
        browse_for_value(page);
        return TRUE;
      }
      if ((id == ID_ENTRY_LIST || id == ID_VALUE_LIST) && code == LBN_DBLCLK) {
        take_entry_back(page, id);
        return TRUE;
      }
      if (id == ID_WRITE_CONSTANTS) {
        write_constants_as_changes();
        return TRUE;
      }
      if (id == ID_WRITE_DATA_NAMES) {
        write_data_slot_names();
        return TRUE;
      }
      if (id == ID_DELETE) {
        const LRESULT selected = SendDlgItemMessageW(page, ID_ENTRY_LIST, LB_GETCURSEL, 0, 0);
        // Deletes from the list alone; the record's entries change only at the next apply.
        if (selected >= 0) SendDlgItemMessageW(page, ID_ENTRY_LIST, LB_DELETESTRING, WPARAM(selected), 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
