// Spreadsheet links: resolving the file, opening links and reading ranges.
#include "engine/import/spreadsheet_links.h"

#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_lines_data.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/vfile.h"
#include "engine/import/cell_reference.h"
#include "engine/import/dde_conversations.h"
#include "engine/import/excel_automation.h"
#include "engine/import/workbook.h"
#include "engine/simulation/run_series.h"
#include "engine/windows/utf8_convert.h"
#include "platform/win32/common_dialogs.h"

// Turns a file name or alias into an existing path, opens a workbook sheet from it and hands out
// ranges of that sheet. Opening yields an index into dde_conversations, which dde_request_range
// then takes to find the sheet again. Only direct links get that far; the other kinds end in an
// error once the path and workbook kind are settled. Aliases live in the model's settings, so a
// file chosen in the dialog is found there the next time.
int current_data_source = 0;

namespace {

constexpr int MSG_ALIAS_EQUALS = 946;
constexpr int MSG_CHOOSE_FILE = 947;
constexpr int MSG_FILE_NOT_FOUND = 948;
constexpr int MSG_LINK_FAILED = 950;

const char* dialog_prompt(const char* title, int lotus) {
  std::u16string wide_title = utf8_counted_to_wide(title, -1);
  // The filter text contains null characters, so its length is given explicitly; built from the
  // pointer alone it would stop at the first one. The dialog expects the list to end with an extra
  // null, which the push_back below guarantees.
  std::u16string filter = lotus ? std::u16string(u"1-2-3 files (*.wk*)\0*.wk*\0", 26)
                                : std::u16string(u"Spreadsheets (*.xls*)\0*.xls*\0All files\0*.*\0", 44);
  filter.push_back(u'\0');
  char16_t path[1024] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = reinterpret_cast<LPCWSTR>(filter.c_str());
  ofn.lpstrFile = reinterpret_cast<LPWSTR>(path);
  ofn.nMaxFile = 1024;
  ofn.lpstrTitle = reinterpret_cast<LPCWSTR>(wide_title.c_str());
  // OFN_NOCHANGEDIR keeps the dialog from leaving the process in another current folder, which
  // would change how relative paths resolve.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return "";
  return scratch_wide_to_utf8(path);
}

// An alias entry "name=file" matches `name` over the name's length followed
// by "=", case ignored.
bool alias_matches(const std::string& entry, const char* name) {
  // For the name "?sales", n is 6 and the entry "?sales=a.xls" has its "=" at index 6.
  // "?sales2=b.xls" has a "2" there and does not match.
  size_t n = std::strlen(name);
  return entry.size() > n && entry[n] == '=' && name_compare_n(entry.c_str(), name, static_cast<int>(n)) == 0;
}

bool file_exists(const char* path, int disk_only) { return path && *path && vfile_exists(path, disk_only) > 0; }

}  // namespace

const char* (*spreadsheet_file_prompt)(const char* title, int lotus) = dialog_prompt;

int spreadsheet_access_mode() { return engine_settings.xls_options[3]; }

const char* spread_alias_file(model_db model, const char* name) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || !name) return "";
  for (const std::string& entry : parts->settings.spread_aliases)
    if (alias_matches(entry, name)) return scratch_strdup(entry.c_str() + std::strlen(name) + 1);
  return "";
}

void set_spread_alias(model_db model, const char* name, const char* file) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || !name) return;
  auto& list = parts->settings.spread_aliases;
  // Walking backwards keeps the indices still to be visited valid after an erase, and removes
  // duplicates of the name too.
  for (size_t i = list.size(); i-- > 0;)
    if (alias_matches(list[i], name)) list.erase(list.begin() + static_cast<ptrdiff_t>(i));
  if (file && *file) list.push_back(std::string(name) + "=" + file);
}

int open_direct_link(const char* path, const char* sheet) {
  int mode = cells_as_text ? 1 : 0;
  for (size_t i = 0; i < dde_conversations.size(); ++i) {
    const dde_conversation& c = dde_conversations[i];
    // Text and number readings of one sheet are separate links, so the mode has to agree as well
    // as path and sheet.
    if (c.direct && c.direct->text_mode == mode && name_compare(c.application.c_str(), path) == 0 &&
        name_compare(c.topic.c_str(), sheet) == 0)
      return static_cast<int>(i);
  }
  // The workbook reader takes its mode from this global. It is put back before the result is
  // tested, so a failed open does not leave the mode changed.
  int saved = sheet_text_mode;
  sheet_text_mode = mode;
  sheet_data* data = open_workbook_sheet(path, sheet);
  sheet_text_mode = saved;
  if (!data) return -1;
  int slot = dde_new_conversation_slot();
  // The reference is taken only after the slot exists, because adding an entry may move the
  // vector's elements.
  dde_conversation& c = dde_conversations[static_cast<size_t>(slot)];
  c.direct = data;
  c.application = path;
  c.topic = sheet;
  return slot;
}

int open_spreadsheet_link(const char* sheet, model_db model, const char* file, int kind, int no_prompt,
                          int* workbook) {
  if (!sheet) sheet = "";
  std::string path;
  if (file && *file && *file != '?') {
    // A bare name lies in the model's folder, not the process's.
    char* full = nullptr;
    path_split(nullptr, file, nullptr, nullptr, &full);
    path = path_qualify(full ? full : file, 0);
  } else {
    const char* alias = file && *file ? file : "?";
    // Entries are stored as "name=file", so an "=" inside the name would make the split between
    // name and file ambiguous.
    if (std::strchr(alias, '=')) {
      report_numbered(LEVEL_ERROR, MSG_ALIAS_EQUALS, alias);
      return -1;
    }
    // An alias whose file is known is used without asking, so a run set up
    // without questions still finds what the compile pass was told.
    path = spread_alias_file(model, alias);
    // A remembered file that no longer exists counts as unknown and leads to the question, or to
    // -1 when asking is not allowed.
    if (!file_exists(path.c_str(), 0)) {
      if (no_prompt) return -1;
      std::string title = format_text(message_text(MSG_CHOOSE_FILE), alias + 1);
      // Asks again until the chosen file exists; an empty answer means cancelled and leaves the
      // alias list untouched.
      do {
        path = spreadsheet_file_prompt ? spreadsheet_file_prompt(title.c_str(), kind == LINK_123) : "";
        if (path.empty()) return -1;
      } while (!file_exists(path.c_str(), 0));
      set_spread_alias(model, alias, path.c_str());
    }
  }
  // Only a direct read can take a file of the virtual file layer as it is.
  if (!file_exists(path.c_str(), kind == LINK_DIRECT ? 0 : 1)) {
    report_numbered(LEVEL_ERROR, MSG_FILE_NOT_FOUND, path.c_str());
    return -1;
  }
  // Registered only once the file is known to exist, and for every kind, even those that fail
  // below.
  current_data_source = data_source_index(path.c_str());
  if (workbook) *workbook = workbook_kind(path.c_str(), kind);
  if (kind == LINK_DIRECT) return open_direct_link(path.c_str(), sheet);
  // No spreadsheet program runs here: the automation and conversation roads
  // fail as a program that cannot be reached does.
  char* name = nullptr;
  path_split(nullptr, path.c_str(), nullptr, &name, nullptr);
  report_numbered(LEVEL_ERROR, MSG_LINK_FAILED, kind == LINK_123 ? "123w" : "Excel", name ? name : path.c_str());
  return -1;
}

value_table* dde_request_range(int conversation, const char* range, int /*kind*/, int orientation) {
  if (conversation < 0 || static_cast<size_t>(conversation) >= dde_conversations.size() || !range) return nullptr;
  const dde_conversation& c = dde_conversations[static_cast<size_t>(conversation)];
  if (!c.direct) return nullptr;
  // A sheet read as text is always asked for with orientation 0, whatever the caller passed.
  range_result* r = read_sheet_range(c.direct, range, c.direct->text_mode ? 0 : orientation);
  if (!r) return nullptr;
  auto* table = static_cast<value_table*>(scratch_alloc(sizeof(value_table)));
  *table = value_table{};
  table->values = r->values;
  table->series_count = r->first_dimension;
  table->series_length = r->second_dimension;
  return table;
}

int close_spreadsheet_links(int all) {
  int closed = 0;
  for (size_t i = dde_conversations.size(); i-- > 0;) {
    // Closing an entry may shrink the vector by more than one, so the index is checked again
    // before use.
    if (i >= dde_conversations.size()) continue;
    const dde_conversation& c = dde_conversations[i];
    if (c.direct && !all) continue;
    // An entry with no sheet, automation object or window is a free slot and is not counted.
    if (!c.direct && !c.automation && !c.partner_window && !c.own_window) continue;
    if (dde_close_conversation(static_cast<int>(i), all)) ++closed;
  }
  // The cache goes after the links, since direct links point at its sheets.
  if (all) close_workbooks();
  release_excel_objects();
  return closed;
}
