// The settings file: read into a key table, looked up by key, freed.
#include "engine/foundation/settings_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "platform/text/unicode.h"

namespace {

constexpr int MSG_SETTINGS_FILE_UNREADABLE = 1902;
constexpr int FALLBACK_CODEPAGE = 1252;  // files that are not valid UTF-8
constexpr int32_t READ_CHUNK = 65536;

struct ini_entry {
  bool has_key;
  std::string key;
  std::string value;
};

struct ini_table {
  // Kept apart from the entries, because a file without any usable line still counts as loaded.
  bool loaded = false;
  std::vector<ini_entry> entries;
};

ini_table table;
// Holds a copy of the value, so the result of ini_value outlives the key table and lasts until a
// later lookup replaces it.
std::string value_buffer;
std::string kept_lang_file;
std::string kept_external_library;
std::string kept_backup_path;
std::string kept_close_spreadsheets;

// The code page the file's text is in: UTF-8 when it is valid UTF-8, else
// the Windows code page settings files were written in before UTF-8.
int file_codepage(const char* path) {
  int slot = vfile_open(path, VF_RDONLY | VF_BINARY);
  // The same -1 stands for UTF-8 and for a file that does not open; read_ini_file learns of the
  // failure from input_file_push instead.
  if (slot < 0) return -1;
  std::string bytes;
  std::vector<char> chunk(READ_CHUNK);
  int32_t n;
  while ((n = vfile_read(slot, chunk.data(), READ_CHUNK)) > 0) bytes.append(chunk.data(), static_cast<size_t>(n));
  vfile_close(slot);
  return plat_utf8_valid(bytes) ? -1 : FALLBACK_CODEPAGE;
}

void store_line(const char* line) {
  if (*line == 0 || *line == '[') return;
  ini_entry entry{};
  // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". A line such as ";a=1"
  // gets no key and can never be found by name.
  const char* equals = (*line == '!' || *line == ';') ? nullptr : std::strchr(line, '=');
  if (equals) {
    entry.has_key = true;
    entry.key.assign(line, static_cast<size_t>(equals - line));
    entry.value.assign(equals + 1);
  } else {
    entry.value.assign(line);
  }
  table.entries.push_back(std::move(entry));
}

const ini_entry* find_entry(const char* key) {
  // Entries stand in file order, so the first of several equal keys is returned.
  for (const ini_entry& e : table.entries)
    if (e.has_key && name_compare(e.key.c_str(), key) == 0) return &e;
  return nullptr;
}

std::string named_value(const char* key) {
  const ini_entry* e = find_entry(key);
  return e ? e->value : std::string();
}

// Frees the key table when a settings reload ends, also by an exception.
class key_table_scope {
 public:
  ~key_table_scope() { free_ini_table(0); }
};

}  // namespace

int read_ini_file(const char* file_name, int, int report) {
  if (table.loaded) {
    if (report != -1) report_message(LEVEL_INTERNAL, "read_ini_file");
    return -1;
  }
  const char* name = file_name ? file_name : "";
  // Set before the file is opened, so every failure path below must free the table; otherwise all
  // later reads would be refused as already loaded.
  table.loaded = true;
  int codepage = *name ? file_codepage(name) : -1;
  if (!*name || !input_file_push(name, 0, codepage)) {
    free_ini_table(0);
    if (report == 0) report_numbered(LEVEL_RECOVER, MSG_SETTINGS_FILE_UNREADABLE, name);
    return -1;
  }
  try {
    // Whole lines: a line longer than the input buffer comes joined, not as
    // two entries.
    while (input_next_line(0, 0) != 0) store_line(input_line());
  } catch (...) {
    // The input stack and the table are both restored before the exception goes on, so a later
    // read can start afresh.
    input_file_pop();
    free_ini_table(0);
    throw;
  }
  input_file_pop();
  // The table stays loaded on success, and the caller must free it before the next read.
  return 1;
}

int ini_value(const char* key, const char* def) {
  if (!table.loaded) return 0;
  const ini_entry* e = key ? find_entry(key) : nullptr;
  if (e && !e->value.empty())
    value_buffer = e->value;
  else
    value_buffer = def ? def : "";
  return value_buffer.empty() ? 0 : 1;
}

const char* ini_value_buffer() { return value_buffer.c_str(); }

void free_ini_table(int mode) {
  if (mode == 3) return;
  // Assigning a fresh table drops the entries and clears the loaded flag together.
  table = ini_table{};
}

bool ini_table_loaded() { return table.loaded; }

void keep_named_settings() {
  if (!table.loaded) return;
  // A key the file lacks gives an empty text, so a value kept from an earlier file is cleared, not
  // carried over.
  kept_lang_file = named_value("LangFile");
  kept_external_library = named_value("ExternalFunctionLibrary");
  kept_backup_path = named_value("BackupPath");
  kept_close_spreadsheets = named_value("CloseXLS");
}

std::string settings_lang_file() { return table.loaded ? named_value("LangFile") : kept_lang_file; }

std::string settings_external_function_library() {
  return table.loaded ? named_value("ExternalFunctionLibrary") : kept_external_library;
}

std::string lang_file_setting() { return settings_lang_file(); }

std::string settings_backup_path() { return table.loaded ? named_value("BackupPath") : kept_backup_path; }

int settings_close_spreadsheets() {
  const std::string value = table.loaded ? named_value("CloseXLS") : kept_close_spreadsheets;
  // Only the low byte counts: "256" gives 0 and "-1" gives 255. Text that does not start with a
  // number gives 0.
  return std::atoi(value.c_str()) & 0xFF;
}

int reload_engine_settings(const char* file_name, void (*while_loaded)()) {
  if (!file_name || !*file_name) return 1;
  uint8_t kept[2] = {engine_settings.history_comment[2], engine_settings.history_comment[3]};
  if (read_ini_file(file_name, 0, 0) != 1) return 0;
  // Reached only after a successful read, so a failed one leaves the previously remembered name in
  // place.
  remember_settings_file(file_name);
  {
    key_table_scope scope;
    // Defaults come before the table is applied, because a field missing from the file leaves its
    // target untouched and would otherwise keep its value from before the reload.
    set_default_settings();
    set_default_fonts();
    apply_ini_settings();
    // Runs while the scope still holds the key table, so the callback can look up keys and sees
    // the new settings already applied.
    if (while_loaded) while_loaded();
  }
  engine_settings.history_comment[2] = kept[0];
  engine_settings.history_comment[3] = kept[1];
  return 1;
}
