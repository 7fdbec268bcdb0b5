// Shared steps of the sensitivity and save-list dialogs.
#include "engine/windows/sensitivity_dialog_support.h"

#include <cstdarg>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/long_list.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"

namespace sens_dialog {

namespace {

// Reads and sets dialog items by id, and moves lists of lines between a file and a long list
// control. The list helpers all go through list_message, which answers -1 when the dialog has no
// such control; the ones that return something turn that into zero lines, an empty text or no
// selection. write_lines asks its question before it creates the file, so a No leaves the disk
// untouched.
constexpr int MSG_REPLACE = 1276, MSG_NOT_WRITTEN = 1277;

LRESULT list_message(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND list = GetDlgItem(dialog, id);
  return list ? SendMessageW(list, message, wparam, lparam) : -1;
}

}  // namespace

std::string text_of(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return {};
  // Three bytes for each unit of the reported length plus four: a length of 10 gives 34 bytes. The
  // zero fill keeps the result terminated even when nothing is copied.
  std::vector<char> buffer(size_t(utf8_window_text_length(item)) * 3 + 4, '\0');
  utf8_get_dlg_item_text(dialog, id, buffer.data(), int(buffer.size()));
  return buffer.data();
}

void set_text(HWND dialog, int id, const std::string& text) { utf8_set_dlg_item_text(dialog, id, text.c_str()); }

int line_count(HWND dialog, int id) {
  const LRESULT n = list_message(dialog, id, LL_COUNT, 0, 0);
  return n > 0 ? int(n) : 0;
}

std::string line_at(HWND dialog, int id, int index) {
  const LRESULT length = list_message(dialog, id, LL_TEXT_LENGTH, WPARAM(index), 0);
  if (length < 0) return {};
  // The extra byte leaves room for a terminator, and the resize below takes it off again.
  std::string text(size_t(length) + 1, '\0');
  list_message(dialog, id, LL_GET_TEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(size_t(length));
  return text;
}

std::vector<std::string> lines_of(HWND dialog, int id) {
  std::vector<std::string> lines;
  const int n = line_count(dialog, id);
  for (int i = 0; i < n; ++i) lines.push_back(line_at(dialog, id, i));
  return lines;
}

void add_line(HWND dialog, int id, const std::string& text) {
  list_message(dialog, id, LL_ADD, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void clear_lines(HWND dialog, int id) { list_message(dialog, id, LL_RESET, 0, 0); }

int selected_line(HWND dialog, int id) {
  const LRESULT caret = list_message(dialog, id, LL_SELECTION, 0, 0);
  // A caret at or past the line count is no selection: with 3 lines only 0 to 2 pass, and in an
  // empty list none do.
  return caret >= 0 && caret < line_count(dialog, id) ? int(caret) : -1;
}

void delete_line(HWND dialog, int id, int index) {
  // The -1 of selected_line can be passed straight in and deletes nothing.
  if (index >= 0) list_message(dialog, id, LL_DELETE, WPARAM(index), 0);
}

bool read_lines(const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  const int slot = vfile_open(path.c_str(), VF_RDONLY);
  if (slot < 0) return false;
  std::string all;
  char buffer[4096];
  // The blocks are joined before splitting, so a line that crosses a 4096-byte boundary stays
  // whole.
  for (int32_t n; (n = vfile_read(slot, buffer, sizeof buffer)) > 0;) all.append(buffer, size_t(n));
  vfile_close(slot);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    // A last line without a line feed runs to the end of the text; `at` then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines->push_back(line);
    at = end + 1;
  }
  return true;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines, bool typed) {
  const bool on_disk = vfile_exists(path.c_str(), 1) == VF_ON_DISK;
  const bool ask = on_disk && (typed || vfile_exists(path.c_str(), 0) >= VF_IN_MEMORY);
  if (ask && !ask_yes_no(message_text(MSG_REPLACE), path.c_str())) return false;
  const int slot = vfile_create(path.c_str(), 0);
  if (slot < 0) {
    show_error(MSG_NOT_WRITTEN, path.c_str());
    return false;
  }
  bool ok = true;
  for (const std::string& line : lines) {
    const std::string text = line + "\n";
    // After the first short write `ok` stays false, and the && skips the writes that remain.
    ok = ok && vfile_write(slot, text.data(), int32_t(text.size())) == int32_t(text.size());
  }
  // A half-written file never replaces the old one.
  if (!ok) {
    vfile_discard(slot);
  } else {
    ok = vfile_close(slot) == 1;
  }
  if (!ok) show_error(MSG_NOT_WRITTEN, path.c_str());
  return ok;
}

void show_error(int message, ...) {
  va_list args;
  va_start(args, message);
  const std::string text = format_text_v(message_text(message), args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign in a path is not read as a format.
  run_with_error_recovery([&] { report_message(LEVEL_RECOVER, "%s", text.c_str()); });
}

}  // namespace sens_dialog
