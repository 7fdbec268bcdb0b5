// The file dialogs' window (see file_dialog_window.h). The list shows
// "[..]", the folders as "[name]" and the files matching the chosen type;
// a double click opens a folder or takes a file. What is typed into the
// name box on OK: a folder opens it, a pattern ("*.csv") filters the list,
// anything else is the choice, relative to the folder shown.
#include "platform/msgbox/file_dialog_window.h"

#include <algorithm>
#include <filesystem>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/files/paths.h"
#include "platform/files/wildcard.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// The template built in plat_file_dialog_window and the handlers in dialog_proc find the controls
// by these ids, so both must use the same ones.
constexpr int id_folder = 1088, id_list = 1120, id_name = 1152, id_types = 1136;

// Lives on the stack of plat_file_dialog_window while the dialog runs; the window reaches it
// through GWLP_USERDATA.
struct state {
  const plat_file_dialog_setup* setup = nullptr;
  std::string folder;
  std::u16string patterns;  // ";"-separated
  int filter_index = 1;
  // Positions match the list box rows one for one, which is how a selected row is turned back into
  // a name.
  std::vector<std::pair<bool, std::u16string>> entries;  // (folder?, name) in list order
};

std::u16string text_of(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  // One unit more than the length leaves room for the NUL, and the resize then cuts the string to
  // what was copied: "abc" needs 4 units and ends with 3.
  std::u16string text(size_t(GetWindowTextLengthW(item)) + 1, u'\0');
  text.resize(size_t(GetWindowTextW(item, text.data(), int(text.size()))));
  return text;
}

// Tries each part between semicolons, without its leading spaces: for "*.txt; *.csv" and "a.csv"
// the first part fails and the second, trimmed to "*.csv", is tried. A wholly empty pattern string
// accepts every name, but blank parts among semicolons match nothing.
bool matches(const std::u16string& patterns, const std::u16string& name) {
  size_t start = 0;
  for (;;) {
    size_t semi = patterns.find(u';', start);
    std::u16string p = patterns.substr(start, semi == std::u16string::npos ? std::u16string::npos : semi - start);
    while (!p.empty() && p.front() == u' ') p.erase(p.begin());
    if (!p.empty() && plat_wildcard_match(p, name)) return true;
    if (semi == std::u16string::npos) return patterns.empty();
    start = semi + 1;
  }
}

// Compares case-folded forms, so capitals do not sort apart from small letters.
bool before(const std::u16string& a, const std::u16string& b) { return plat_fold_utf16(a) < plat_fold_utf16(b); }

// Rebuilds the list box and s.entries together from the folder and patterns in `s`; changing one
// without the other would make rows point at the wrong names.
void fill(HWND dialog, state& s) {
  SetDlgItemTextW(dialog, id_folder, plat_utf8_to_utf16(s.folder).c_str());
  HWND list = GetDlgItem(dialog, id_list);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  s.entries.clear();
  std::vector<std::u16string> folders, files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and the list then holds at most "..".
  for (const auto& e : std::filesystem::directory_iterator(s.folder, error)) {
    std::u16string name = plat_utf8_to_utf16(e.path().filename().string());
    if (!name.empty() && name[0] == u'.') continue;  // hidden
    std::error_code kind_error;
    // An entry whose kind cannot be determined counts as not a folder, so it goes through the
    // pattern test like a file.
    if (e.is_directory(kind_error)) folders.push_back(name);
    else if (!s.setup->folders && matches(s.patterns, name)) files.push_back(name);
  }
  std::sort(folders.begin(), folders.end(), before);
  std::sort(files.begin(), files.end(), before);
  // Added after sorting so that it stays on top; the root has no parent to offer.
  if (s.folder != "/") s.entries.emplace_back(true, u"..");
  for (auto& f : folders) s.entries.emplace_back(true, f);
  for (auto& f : files) s.entries.emplace_back(false, f);
  // The brackets exist only in the displayed text; entries keep the bare name, which is what gets
  // joined to the path.
  for (const auto& [is_folder, name] : s.entries) {
    std::u16string shown = is_folder ? u"[" + name + u"]" : name;
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
  }
}

// Leaves the patterns alone, so a filter typed by the user stays in force in the next folder.
void open_folder(HWND dialog, state& s, const std::string& folder) {
  s.folder = plat_full_path(folder);
  fill(dialog, s);
}

// A name starting with a slash or backslash, or with a colon second as in "c:", stands by itself.
// Otherwise it goes under the folder, with the root handled apart to avoid a double slash: "/" and
// "tmp" give "/tmp", "/home" and "a" give "/home/a".
std::string joined(const std::string& folder, const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))) return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// OK, or a double click on a file: what the name box says.
void take_name(HWND dialog, state& s) {
  const std::u16string typed = text_of(dialog, id_name);
  if (s.setup->folders) {
    const std::string path = typed.empty() ? s.folder : plat_full_path(joined(s.folder, plat_utf16_to_utf8(typed)));
    // The filter index is 0 because a folder dialog has no type list.
    const int verdict = s.setup->accept(plat_utf8_to_utf16(path), 0);
    if (verdict != 0) EndDialog(dialog, verdict > 0 ? IDOK : IDCANCEL);
    return;
  }
  if (typed.empty()) return;
  // Tested before the text is treated as a path. The typed pattern replaces the chosen type's
  // patterns until a type is selected again, while filter_index keeps its value.
  if (typed.find_first_of(u"*?") != std::u16string::npos) {
    s.patterns = typed;
    fill(dialog, s);
    return;
  }
  const std::string path = plat_full_path(joined(s.folder, plat_utf16_to_utf8(typed)));
  if (plat_is_directory(path)) {
    // Emptied because the text was relative to the old folder: left in place, "sub" would mean
    // "sub" inside "sub" on the next OK.
    SetDlgItemTextW(dialog, id_name, u"");
    open_folder(dialog, s, path);
    return;
  }
  const int verdict = s.setup->accept(plat_utf8_to_utf16(path), s.filter_index);
  if (verdict != 0) EndDialog(dialog, verdict > 0 ? IDOK : IDCANCEL);
}

// `index` is 1-based. Anything outside the filters, such as 0 when the combo box has no selection
// (CB_GETCURSEL gives -1, plus 1) or 1 with no filters at all, falls back to "*.*".
void choose_type(HWND dialog, state& s, int index) {
  const auto& filters = s.setup->filters;
  s.filter_index = index;
  s.patterns = index >= 1 && index <= int(filters.size()) ? filters[size_t(index - 1)].second : u"*.*";
  fill(dialog, s);
}

INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<state*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<state*>(lparam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
      HWND types = GetDlgItem(dialog, id_types);
      for (const auto& f : s->setup->filters) SendMessageW(types, CB_ADDSTRING, 0, LPARAM(f.first.c_str()));
      // The upper bound is at least 1 because std::clamp needs its bounds in order; with no
      // filters the index becomes 1.
      const int index = std::clamp(s->setup->filter_index, 1, std::max<int>(int(s->setup->filters.size()), 1));
      SendMessageW(types, CB_SETCURSEL, WPARAM(index - 1), 0);
      // CB_SETCURSEL sends no CBN_SELCHANGE, so the first fill of the list has to be asked for
      // here.
      choose_type(dialog, *s, index);
      SetDlgItemTextW(dialog, id_name, s->setup->name.c_str());
      SetFocus(GetDlgItem(dialog, id_name));
      // FALSE keeps the focus just set on the name box; TRUE would let the dialog manager choose
      // the control.
      return FALSE;
    }
    case WM_COMMAND: {
      // No state is stored until WM_INITDIALOG, so commands arriving earlier are left unhandled.
      if (!s) break;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == IDOK) {
        take_name(dialog, *s);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id == id_types && code == CBN_SELCHANGE) {
        choose_type(dialog, *s, int(SendDlgItemMessageW(dialog, id_types, CB_GETCURSEL, 0, 0)) + 1);
        return TRUE;
      }
      if (id == id_list && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        const LRESULT k = SendDlgItemMessageW(dialog, id_list, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives a negative value when nothing is selected.
        if (k < 0 || size_t(k) >= s->entries.size()) return TRUE;
        // Copied because opening a folder clears and refills entries.
        const auto entry = s->entries[size_t(k)];
        // A file's name goes into the box even on a double click, since take_name reads its choice
        // from there; that way it follows the same path as OK.
        if (!entry.first) SetDlgItemTextW(dialog, id_name, entry.second.c_str());
        if (code == LBN_DBLCLK) {
          if (entry.first) open_folder(dialog, *s, joined(s->folder, plat_utf16_to_utf8(entry.second)));
          else take_name(dialog, *s);
        }
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

INT_PTR plat_file_dialog_window(const plat_file_dialog_setup& setup) {
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 280, 156, setup.caption);
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 7, 8, 40, 10, -1, u"Look in:");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 50, 8, 223, 10, id_folder);
  // There is no sorting style here: the box must keep the order in which fill adds the rows.
  t.item(DLG_CLASS_LISTBOX, WS_VISIBLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7,
         21, 266, 88, id_list);
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 7, 117, 50, 10, -1, setup.folders ? u"F&older:" : u"File &name:");
  t.item(DLG_CLASS_EDIT, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 115, 150, 12, id_name);
  if (!setup.folders) {
    t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 7, 136, 50, 10, -1, u"Files of &type:");
    t.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 134, 150, 80, id_types);
  }
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 220, 114, 53, 14, IDOK,
         setup.folders ? u"OK" : setup.save ? u"&Save" : u"&Open");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 220, 133, 53, 14, IDCANCEL, u"Cancel");
  state s;
  s.setup = &setup;
  // A starting folder that is empty or does not exist is replaced by the current directory.
  s.folder = plat_is_directory(setup.folder) ? plat_full_path(setup.folder) : plat_current_directory();
  // The dialog is modal, so `s` and `setup`, which it uses by pointer, stay alive until it ends.
  const INT_PTR r = plat_dialog_box_indirect(nullptr, t.bytes(), t.size(), setup.owner, dialog_proc, LPARAM(&s));
  return r == IDOK ? IDOK : IDCANCEL;
}
