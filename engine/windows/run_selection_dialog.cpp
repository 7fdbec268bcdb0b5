// The run selection dialog. It keeps no run data of its own: the left list
// is rebuilt from the folder and the right list from the displayed runs
// whenever either changes.
#include "engine/windows/run_selection_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/windows/dialog_children.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

namespace {

// Drives a modal box with two list boxes and a row of buttons under each. Commands arrive in
// runs_sel_proc, which reads the selected rows back as text, turns that text into run or file
// names and hands them to the run engine. Changes to the displayed runs come back through
// show_run_list, which needs modal_dialog, set while the box is open and null otherwise. The
// engine reports trouble by throwing engine_recovery, so calls that may throw it while a button is
// handled are caught here. The links at the end of the code must be installed before the engine
// can open the box or refresh it.
constexpr int TEMPLATE_RUNS = 159;
constexpr int ID_FILES = 1067, ID_FILE_INFO = 1068, ID_REMOVE = 1069, ID_CLOSE = 1070, ID_DELETE = 1074,
              ID_RUNS = 1076, ID_LOAD = 1077, ID_RUN_INFO = 1078, ID_BROWSE = 1079;
constexpr int MSG_ALL_LOADED = 1034, MSG_DELETE_SOME = 1035, MSG_DELETE_ALL = 1036, MSG_SELECT_FIRST = 1037,
              MSG_CANNOT_READ = 1038, MSG_RUN = 1039, MSG_COMMENT = 1040, MSG_INFORMATION = 1041,
              MSG_INFORMATION_MORE = 1042, MSG_PAYOFF = 1043, MSG_LOAD_TITLE = 1044;
constexpr int LEVEL_INFORMATION = 6;
constexpr size_t MAX_RUN_FILES = 100000;  // a folder listing stops there

// Set once WM_INITDIALOG has fitted the box and cleared on WM_DESTROY. While it is null,
// show_run_list and refresh_run_file_list do nothing.
HWND modal_dialog = nullptr;
// True between a negative count in show_run_list, which disables both lists, and the next
// activation, which rebuilds and enables them.
bool stale = false;
std::string last_chosen;  // the file last chosen through the file dialog

// Reports without leaving the dialog through the recovery point.
template <class... A>
void report_in_dialog(int level, int number, A... args) {
  try {
    report_numbered(level, number, args...);
  } catch (const engine_recovery&) {
  }
}

// A run file's name as the lists show it: no folder, no run-file extension.
std::string bare_name(const std::string& path) {
  // Either slash ends the folder part, and the size test keeps a name that is nothing but the
  // extension. "C:\runs\base.qdf" gives "base", while ".qdf" stays ".qdf".
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  if (name.size() > 4 && name_compare(name.c_str() + name.size() - 4, ".qdf") == 0) name.resize(name.size() - 4);
  return name;
}

std::string list_text(HWND dialog, int id, int index) {
  // The wide call counts UTF-16 units, and one unit needs at most three UTF-8 bytes. A 10-unit row
  // therefore gets 31 bytes, the last for the terminator. A bad index gives LB_ERR, which is
  // negative, and so an empty string.
  const LRESULT length = SendDlgItemMessageW(dialog, id, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length < 0) return {};
  std::vector<char> buffer(size_t(length) * 3 + 1, '\0');
  utf8_send_dlg_item_message(dialog, id, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

std::vector<int> selected_items(HWND dialog, int id) {
  // LB_ERR is negative too, so a list box without multiple selection yields no items. The result
  // is then cut to what LB_GETSELITEMS really delivered, so no filler zeros pass for row 0.
  const LRESULT count = SendDlgItemMessageW(dialog, id, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return {};
  std::vector<int> items(size_t(count), 0);
  const LRESULT got = SendDlgItemMessageW(dialog, id, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(items.data()));
  items.resize(size_t(std::max<LRESULT>(0, std::min(got, count))));
  return items;
}

void add_item(HWND dialog, int id, const std::string& text) {
  utf8_send_dlg_item_message(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void fill_runs(HWND dialog, const std::vector<std::string>& runs, int32_t selected) {
  SendDlgItemMessageW(dialog, ID_RUNS, LB_RESETCONTENT, 0, 0);
  for (const std::string& run : runs) add_item(dialog, ID_RUNS, bare_name(run));
  // The selection is always a leading block: with selected = 2 and five runs, rows 0 and 1 are
  // marked. LB_SETSEL sends no LBN_SELCHANGE, so refilling the list does not lead back into
  // select_runs.
  for (int32_t i = 0; i < selected && i < int32_t(runs.size()); ++i)
    SendDlgItemMessageW(dialog, ID_RUNS, LB_SETSEL, TRUE, LPARAM(i));
}

void refresh_displayed(HWND dialog) { fill_runs(dialog, displayed_runs(), displayed_selected_count()); }

bool is_displayed(const std::string& bare) {
  // Both sides are compared as bare names, so a displayed run counts as present whatever folder
  // its path names.
  for (const std::string& run : displayed_runs())
    if (name_compare(bare_name(run).c_str(), bare.c_str()) == 0) return true;
  return false;
}

// The run files of the folder: the virtual file layer's members and the
// files on disk, sorted, without the displayed runs.
void list_run_files(HWND dialog) {
  SendDlgItemMessageW(dialog, ID_FILES, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> names;
  char** members = nullptr;
  const int member_count = vfile_list_members(FT_QDF, &members);
  for (int i = 0; i < member_count && members; ++i)
    if (members[i]) names.push_back(members[i]);
  // The error_code forms keep a missing or unreadable folder from throwing; the walk just ends and
  // the names gathered so far are listed.
  std::error_code error;
  const char* folder = current_directory();
  for (std::filesystem::directory_iterator it(folder ? folder : ".", error), end; !error && it != end; it.increment(error)) {
    // The limit counts the virtual members gathered above as well as the files on disk.
    if (names.size() >= MAX_RUN_FILES) break;
    const std::string file = it->path().filename().string();
    // Disk names lose their extension here because is_displayed and the list rows work with bare
    // names.
    if (file.size() > 4 && name_compare(file.c_str() + file.size() - 4, ".qdf") == 0 && it->is_regular_file(error))
      names.push_back(file.substr(0, file.size() - 4));
  }
  // Sorting must come first, since std::unique drops only neighbouring duplicates. A run present
  // both as a virtual member and on disk is then listed once. Both steps use name_compare so that
  // they agree on which names are equal.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return name_compare(a.c_str(), b.c_str()) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return name_compare(a.c_str(), b.c_str()) == 0; }),
              names.end());
  for (const std::string& name : names)
    if (!is_displayed(name)) add_item(dialog, ID_FILES, name);
}

void select_runs(HWND dialog, int mode) {
  std::vector<std::string> names;
  // The row texts are copied before set_runs1 is called, because row numbers would mean nothing if
  // the list were refilled during that call.
  for (int item : selected_items(dialog, ID_RUNS)) names.push_back(list_text(dialog, ID_RUNS, item));
  set_runs1(mode, names);
  // A negative mode can change which runs are displayed, and the file list leaves those out, so it
  // has to be rebuilt.
  if (mode < 0) list_run_files(dialog);
}

void load_selected_files(HWND dialog) {
  std::vector<int> items = selected_items(dialog, ID_FILES);
  // Goes from the last selected row to the first, because deleting a row shifts the ones below it.
  // With rows 1 and 3 selected, removing 3 first leaves 1 valid; the other way round, row 3 would
  // have become row 2.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const std::string name = list_text(dialog, ID_FILES, *it);
    // Stays 0 when the load throws, so that file keeps its row and the loop goes on with the next
    // one.
    int loaded = 0;
    try {
      loaded = load_run_into_list(name.c_str(), 0);
    } catch (const engine_recovery&) {
    }
    if (loaded) SendDlgItemMessageW(dialog, ID_FILES, LB_DELETESTRING, WPARAM(*it), 0);
  }
}

void delete_run_files(HWND dialog) {
  const std::vector<int> items = selected_items(dialog, ID_FILES);
  if (items.empty()) return;
  std::vector<std::string> doomed;
  int loaded = 0;
  std::string last;
  // Splits the selection: files of loaded runs are just counted, the others are collected in
  // doomed. The last name seen is kept for the question asked below.
  for (int item : items) {
    last = list_text(dialog, ID_FILES, item);
    const std::string file = add_standard_extension(last.c_str(), FT_QDF, 0);
    if (find_loaded_run(file.c_str()) >= 0) ++loaded;
    else doomed.push_back(file);
  }
  const int count = int(items.size());
  if (doomed.empty()) {
    report_in_dialog(LEVEL_RECOVER, MSG_ALL_LOADED);
    return;
  }
  // With no loaded run among them, the question gets the last name and the number of other files.
  // Otherwise it gets three counts: for five selected files of which two are loaded, these are 2,
  // 5 and 3.
  const int yes = loaded == 0 ? ask_yes_no(message_text(MSG_DELETE_ALL), last.c_str(), count - 1)
                              : ask_yes_no(message_text(MSG_DELETE_SOME), loaded, count, count - loaded);
  if (yes == 1)
    for (const std::string& file : doomed) prepare_file_for_write(file.c_str(), 0);
  list_run_files(dialog);
}

// The command summary and the run comment kept in a run's comment chunk:
// its first item holds the index of each. False when the chunk does not
// hold them whole.
bool comment_texts(handle_block chunk, std::string* first, std::string* second) {
  if (!chunk) return false;
  // Finds where the first item of a comment chunk lies by allocating one in a throwaway block and
  // keeping its index. This runs once, on the first call. It holds as long as the probe is created
  // and allocated the same way as the real chunks, so the sizes here must follow theirs.
  static const uint32_t head = [] {
    handle_block probe = cblock_create(128, 0, false);
    const uint32_t index = cblock_alloc_item(probe, 24, true, 0);
    hblock_destroy(probe);
    return index;
  }();
  const std::vector<uint32_t> words = block_words(chunk);
  // Two index words are read, at head and head + 1, so both must lie inside the block.
  if (head + 1 >= words.size()) return false;
  auto text_at = [&](uint32_t index, std::string* out) {
    // Index 0 means there is no text. An index past the block is refused, and memchr looks for the
    // terminator within the remaining words only, so a damaged chunk cannot cause a read beyond
    // its end.
    if (index == 0 || index >= words.size()) return false;
    const char* start = reinterpret_cast<const char*>(words.data() + index);
    const size_t room = (words.size() - index) * sizeof(uint32_t);
    const void* end = std::memchr(start, 0, room);
    if (!end) return false;
    out->assign(start, static_cast<const char*>(end));
    return true;
  };
  // The first text is required, while the second is optional: when it cannot be read it is emptied
  // and the result is still true.
  return text_at(words[head], first) && (text_at(words[head + 1], second) || (second->clear(), true));
}

void show_run_information(HWND dialog, int list) {
  const std::vector<int> items = selected_items(dialog, list);
  if (items.empty()) {
    report_in_dialog(LEVEL_RECOVER, MSG_SELECT_FIRST);
    return;
  }
  // Only the first selected row is described, even when several are selected.
  const std::string name = list_text(dialog, list, items[0]);
  const std::string file = add_standard_extension(name.c_str(), FT_QDF, 0);
  // The flags are reset before the file is opened, and close_unkept_runs follows on both the
  // failing and the normal path, so a new exit after this point needs that call as well.
  reset_run_keep_flags();
  const loaded_run* r = get_loaded_run(open_run_file(file.c_str()));
  if (!r) {
    close_unkept_runs(0);
    report_in_dialog(LEVEL_RECOVER, MSG_CANNOT_READ);
    return;
  }
  std::string text = format_text(message_text(MSG_RUN), name.c_str());
  // One byte longer than the stamp and zero-filled, so the copied text is terminated even when the
  // stamp uses its full width.
  char comment[RFH_STAMP_BYTES + 1] = {};
  std::memcpy(comment, r->header + RFH_STAMP, RFH_STAMP_BYTES);
  text += format_text(message_text(MSG_COMMENT), comment);
  std::string first, second;
  if (comment_texts(r->comment_chunk, &first, &second)) {
    text += format_text(message_text(MSG_INFORMATION), first.c_str());
    if (!second.empty()) text += format_text(message_text(MSG_INFORMATION_MORE), second.c_str());
  }
  if (r->kind != 'A' && r->payoff != 0) text += format_text(message_text(MSG_PAYOFF), double(r->payoff));
  // Everything needed from r has been copied into text by now; r must not be used after this call.
  close_unkept_runs(0);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  try {
    // The text goes through "%s" because run names and comments may contain percent signs, which
    // would otherwise be read as format directives.
    report_message(LEVEL_INFORMATION, "%s", text.c_str());
  } catch (const engine_recovery&) {
  }
}

void browse_for_run(HWND dialog) {
  const char* chosen = file_dialog_for_file_type(message_text(MSG_LOAD_TITLE), last_chosen.c_str(), FT_QDF);
  if (!chosen || !*chosen) return;
  // Stored before loading, so the next browse starts from this file even if the load throws.
  last_chosen = chosen;
  try {
    load_run_into_list(last_chosen.c_str(), 0);
  } catch (const engine_recovery&) {
  }
  list_run_files(dialog);
}

// The file list in the left half and the displayed runs in the right half,
// each down to its row of buttons; Close under them when the form has it.
void layout(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const int W = client.right, H = client.bottom, gap = 6;
  // These rectangles are read before anything moves. The file list keeps its top edge, so repeated
  // resizing does not make the layout drift.
  const RECT close = dialog_child_rect(dialog, ID_CLOSE), button = dialog_child_rect(dialog, ID_LOAD), top = dialog_child_rect(dialog, ID_FILES);
  const int close_h = GetDlgItem(dialog, ID_CLOSE) ? close.bottom - close.top + gap : 0;
  const int bh = button.bottom - button.top, bw = button.right - button.left;
  const int row_y = H - gap - close_h - bh;
  // Three gaps are taken off: left, middle and right. At W = 600 each half is 291; the right list
  // starts at 303 and ends at 594, leaving 6.
  const int half = (W - 3 * gap) / 2;
  auto move = [&](int id, int x, int y, int w, int h) {
    if (HWND child = GetDlgItem(dialog, id)) MoveWindow(child, x, y, std::max(0, w), std::max(0, h), TRUE);
  };
  move(ID_FILES, gap, top.top, half, row_y - gap - top.top);
  move(ID_RUNS, 2 * gap + half, top.top, half, row_y - gap - top.top);
  // Spreads three buttons over a half, but at least two pixels apart. With half = 291 the step is
  // 97 for a 75-wide button and 122 for a 120-wide one, where the row outgrows its half.
  const int step = std::max(bw + 2, half / 3);
  int x = gap;
  for (int id : {ID_LOAD, ID_DELETE, ID_FILE_INFO}) move(id, x, row_y, bw, bh), x += step;
  x = 2 * gap + half;
  for (int id : {ID_REMOVE, ID_RUN_INFO, ID_BROWSE}) move(id, x, row_y, bw, bh), x += step;
  if (close_h) move(ID_CLOSE, (W - (close.right - close.left)) / 2, H - gap - (close.bottom - close.top),
                    close.right - close.left, close.bottom - close.top);
  InvalidateRect(dialog, nullptr, TRUE);
}

void install_shown(const std::vector<std::string>& runs, int32_t selected) {
  // The count is the size of the list and so never negative: this path refills the list and never
  // marks it stale.
  show_run_list(runs, int32_t(runs.size()), selected);
}

}  // namespace

extern "C" INT_PTR runs_sel_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, -2)) return FALSE;
      modal_dialog = dialog;
      stale = false;
      refresh_displayed(dialog);
      list_run_files(dialog);
      layout(dialog);
      return TRUE;
    case WM_ACTIVATE:
      // Rebuilding waits until the user returns to the box, so the run data is not read while it
      // is marked as changing.
      if (LOWORD(wparam) != WA_INACTIVE && stale) {
        EnableWindow(GetDlgItem(dialog, ID_RUNS), TRUE);
        EnableWindow(GetDlgItem(dialog, ID_FILES), TRUE);
        refresh_displayed(dialog);
        list_run_files(dialog);
        last_chosen.clear();
        stale = false;
      }
      return FALSE;
    case WM_SIZE:
      layout(dialog);
      return TRUE;
    case WM_DESTROY:
      if (modal_dialog == dialog) modal_dialog = nullptr;
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case ID_FILES:
          if (code == LBN_DBLCLK) load_selected_files(dialog);
          return TRUE;
        case ID_LOAD:
          load_selected_files(dialog);
          return TRUE;
        case ID_RUNS:
          if (code == LBN_SELCHANGE) {
            select_runs(dialog, 1);
          } else if (code == LBN_DBLCLK) {
            const std::vector<int> items = selected_items(dialog, ID_RUNS);
            // A double click removes a run only when the top row is the sole selection.
            if (items.size() == 1 && items[0] == 0) select_runs(dialog, -2);
          }
          return TRUE;
        case ID_REMOVE:
          select_runs(dialog, -2);
          return TRUE;
        case ID_FILE_INFO:
          show_run_information(dialog, ID_FILES);
          return TRUE;
        case ID_RUN_INFO:
          show_run_information(dialog, ID_RUNS);
          return TRUE;
        case ID_DELETE:
          delete_run_files(dialog);
          return TRUE;
        case ID_BROWSE:
          browse_for_run(dialog);
          return TRUE;
        case ID_CLOSE:
        case IDCANCEL:
          // Close and Cancel both end with IDOK, which is positive, so open_runs_dialog returns 1
          // for either.
          EndDialog(dialog, IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

int open_runs_dialog() {
  const INT_PTR result = lang_dialog_box(TEMPLATE_RUNS, dialog_owner_window(nullptr), runs_sel_proc, 0);
  modal_dialog = nullptr;
  return result > 0 ? 1 : 0;
}

void show_run_list(const std::vector<std::string>& runs, int32_t count, int32_t selected) {
  if (!modal_dialog) return;
  // A negative count leaves the old rows in place but disabled, since they may no longer match the
  // runs; runs and selected are ignored.
  if (count < 0) {
    stale = true;
    EnableWindow(GetDlgItem(modal_dialog, ID_RUNS), FALSE);
    EnableWindow(GetDlgItem(modal_dialog, ID_FILES), FALSE);
    return;
  }
  fill_runs(modal_dialog, runs, selected);
}

int refresh_run_file_list() {
  if (!modal_dialog) return 0;
  list_run_files(modal_dialog);
  return 1;
}

void install_run_selection_links() {
  displayed_runs_shown = install_shown;
  run_selection_opener = open_runs_dialog;
}
void remove_run_selection_links() {
  // Each link is cleared only if it still points here, so a handler installed by someone else in
  // the meantime survives.
  if (displayed_runs_shown == install_shown) displayed_runs_shown = nullptr;
  if (run_selection_opener == open_runs_dialog) run_selection_opener = nullptr;
}
