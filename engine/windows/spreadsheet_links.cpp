// Spreadsheet links: resolving the file, opening links and reading ranges.
#include "engine/windows/spreadsheet_links.h"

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
#include "engine/windows/dde_client.h"
#include "engine/import/excel_automation.h"
#include "engine/import/workbook.h"
#include "engine/simulation/run_series.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/spreadsheet_dde_link.h"

// Turns a file name or a "?" alias into a path, opens a link to one of its sheets and reads ranges
// through that link. A link is an index into the DDE conversation table: an entry with a workbook
// pointer is read from the cached sheet, one without goes to the program over DDE. Range requests
// choose between the two by that pointer, not by the kind passed in. The aliases live in the
// model's settings, so a file chosen once is found again by later opens.
int current_data_source = 0;

namespace {

constexpr int MSG_ALIAS_EQUALS = 946;
constexpr int MSG_CHOOSE_FILE = 947;
constexpr int MSG_FILE_NOT_FOUND = 948;
constexpr int MSG_LINK_FAILED = 950;

// An alias entry "name=file" matches `name` over the name's length followed
// by "=", case ignored.
bool alias_matches(const std::string& entry, const char* name) {
  // For "?pop" n is 4, so "?pop=a.xls" matches, while "?po" finds a "p" where the "=" must be. The
  // size test keeps entry[n] inside the entry.
  size_t n = std::strlen(name);
  return entry.size() > n && entry[n] == '=' && name_compare_n(entry.c_str(), name, static_cast<int>(n)) == 0;
}

bool file_exists(const char* path, int disk_only) { return path && *path && vfile_exists(path, disk_only) > 0; }

}  // namespace

int spreadsheet_access_mode() { return engine_settings.xls_options[3]; }

const char* spread_alias_file(model_db model, const char* name) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || !name) return "";
  // The first match wins. The text handed back is a scratch copy, so it does not depend on the
  // list staying as it is.
  for (const std::string& entry : parts->settings.spread_aliases)
    if (alias_matches(entry, name)) return scratch_strdup(entry.c_str() + std::strlen(name) + 1);
  return "";
}

void set_spread_alias(model_db model, const char* name, const char* file) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts || !name) return;
  auto& list = parts->settings.spread_aliases;
  // Running from the back keeps the indexes still to come valid after an erase, and removes
  // duplicates of the name too.
  for (size_t i = list.size(); i-- > 0;)
    if (alias_matches(list[i], name)) list.erase(list.begin() + static_cast<ptrdiff_t>(i));
  if (file && *file) list.push_back(std::string(name) + "=" + file);
}

int open_direct_link(const char* path, const char* sheet) {
  // Text and number readings of one sheet are separate entries, so a number reader never gets a
  // link whose cells were loaded as text.
  int mode = cells_as_text ? 1 : 0;
  const std::vector<dde_conversation>& table = dde_conversation_table();
  for (size_t i = 0; i < table.size(); ++i) {
    const auto* data = static_cast<const sheet_data*>(table[i].workbook);
    if (data && data->text_mode == mode && name_compare(table[i].application.c_str(), path) == 0 &&
        name_compare(table[i].topic.c_str(), sheet) == 0)
      return static_cast<int>(i);
  }
  // sheet_text_mode is shared state; it is set for this one load and put back before the result is
  // tested, so a failed load restores it too.
  int saved = sheet_text_mode;
  sheet_text_mode = mode;
  sheet_data* data = open_workbook_sheet(path, sheet);
  sheet_text_mode = saved;
  if (!data) return -1;
  int slot = dde_new_conversation_slot();
  dde_conversation* c = dde_conversation_at(slot);
  if (!c) return -1;
  c->workbook = data;
  c->application = path;
  c->topic = sheet;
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
    // Entries are stored as "name=file", so a "=" inside the name would make them ambiguous.
    if (std::strchr(alias, '=')) {
      report_numbered(LEVEL_ERROR, MSG_ALIAS_EQUALS, alias);
      return -1;
    }
    // An alias whose file is known is used without asking, so a run set up
    // without questions still finds what the compile pass was told.
    path = spread_alias_file(model, alias);
    if (!file_exists(path.c_str(), 0)) {
      // A run that may not ask ends here with -1 and no message, as does a cancelled file dialog
      // below.
      if (no_prompt) return -1;
      std::string title = format_text(message_text(MSG_CHOOSE_FILE), alias + 1);
      // Asks again until the chosen file exists, so the alias stored afterwards names a real file.
      do {
        uint32_t type = kind == LINK_123 ? 1u << 12 : 1u << 11;
        const char* chosen = file_dialog(title.c_str(), nullptr, FD_OPEN, type, 0, type, 0, nullptr, nullptr);
        if (!chosen || !*chosen) return -1;
        path = chosen;
      } while (!file_exists(path.c_str(), 0));
      set_spread_alias(model, alias, path.c_str());
    }
  }
  // Only a direct read can take a file of the virtual file layer as it is.
  if (!file_exists(path.c_str(), kind == LINK_DIRECT ? 0 : 1)) {
    report_numbered(LEVEL_ERROR, MSG_FILE_NOT_FOUND, path.c_str());
    return -1;
  }
  // Set before the link is tried, so it keeps naming this file even when opening then fails.
  current_data_source = data_source_index(path.c_str());
  if (workbook) *workbook = workbook_kind(path.c_str(), kind);
  if (kind == LINK_DIRECT) return open_direct_link(path.c_str(), sheet);
  if (kind == LINK_EXCEL && spreadsheet_access_mode() == 0) {
    // Automation needs the spreadsheet program's objects, which nothing here
    // offers.
    char* name = nullptr;
    path_split(nullptr, path.c_str(), nullptr, &name, nullptr);
    report_numbered(LEVEL_ERROR, MSG_LINK_FAILED, "Excel", name ? name : path.c_str());
    return -1;
  }
  return open_dde_spreadsheet_link(kind, path.c_str(), sheet);
}

const char* link_range_text(int kind, int32_t first_column, const char* sheet, int32_t first_row, int32_t last_row,
                            int32_t last_column) {
  return format_range_reference(kind, first_column, sheet, first_row, last_row, last_column, 0);
}

value_table* spreadsheet_request_range(int conversation, const char* range, int kind, int orientation) {
  const dde_conversation* c = dde_conversation_at(conversation);
  if (!c || !range) return nullptr;
  if (!c->workbook) return dde_request_range(conversation, range, kind, orientation);
  auto* sheet = static_cast<sheet_data*>(c->workbook);
  // A sheet held as text is always read row by row, whatever orientation was asked for.
  range_result* r = read_sheet_range(sheet, range, sheet->text_mode ? 0 : orientation);
  if (!r) return nullptr;
  // The table is scratch memory and shares the values of the range result instead of copying them.
  // Both bad-cell fields stay at -1 for a direct link, so its callers must look for NA values
  // themselves.
  auto* table = static_cast<value_table*>(scratch_alloc(sizeof(value_table)));
  table->values = r->values;
  table->series_count = r->first_dimension;
  table->series_length = r->second_dimension;
  table->bad_column = -1;
  table->bad_row = -1;
  return table;
}

int close_spreadsheet_links(int all) {
  int closed = 0;
  for (size_t i = dde_conversation_table().size(); i-- > 0;) {
    const dde_conversation* c = dde_conversation_at(static_cast<int>(i));
    // Entries the host owns are left alone, and so are direct links unless the cache goes as well.
    if (!c || c->host_owned || (c->workbook && !all)) continue;
    // An entry with none of these four is free and must not be counted as closed.
    if (!c->workbook && !c->automation && !c->partner && !c->own) continue;
    if (dde_close_conversation(static_cast<int>(i), 1)) ++closed;
  }
  // The cache is dropped after the links, because direct links point at its sheets.
  if (all) close_workbooks();
  release_excel_objects();
  return closed;
}
