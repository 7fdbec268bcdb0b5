#pragma once
// The engine's settings file: a text in INI form, read whole into a key table
// on request, looked up key by key while it is loaded, then freed. Sections
// have no meaning: the first line of a key counts wherever it stands.
//
// Lines: an empty line or one beginning with "[" is skipped; one beginning
// with "!" or ";" is a value without a key; any other line is split at its
// first "=" into key and value as they stand (without "=": a value without a
// key). The file is read as UTF-8 when it is valid UTF-8, else as code page
// 1252.
#include <string>
#include <utility>
#include <vector>

// 1, or -1 when a key table is already loaded (reported at level 10 unless
// `report` is -1) or the file cannot be read (message 1902 at level 8 when
// `report` is 0). `reserved` is not read.
int read_ini_file(const char* file_name, int reserved, int report);
// 1 when the result is not empty: the value of the first key equal to `key`
// (case ignored), or `def` (null: "") when there is none or its value is
// empty; the result goes to ini_value_buffer(). Without a loaded key table:
// 0, and the buffer keeps what it held.
int ini_value(const char* key, const char* def);
// The result of the last ini_value.
const char* ini_value_buffer();
// Frees the key table unless `mode` is 3.
void free_ini_table(int mode);
bool ini_table_loaded();

// The values of LangFile and ExternalFunctionLibrary: from the loaded key
// table, else as kept by the last apply_ini_settings; empty when never named.
// (lang_file_setting() of lang_file.h gives LangFile too.)
std::string settings_lang_file();
std::string settings_external_function_library();
// The value of BackupPath (the folder that backups of overwritten files go
// to), kept the same way; empty when never named.
std::string settings_backup_path();
// The byte of CloseXLS, kept the same way (0 when never named): whether the
// spreadsheet programs the engine started are asked to quit when it ends.
int settings_close_spreadsheets();
// Called by apply_ini_settings while the key table is loaded.
void keep_named_settings();

// What SPECIAL>READINI does with a settings file: keeps fields 3 and 4 of
// history_comment, reads the file, sets the default settings and fonts,
// applies the settings table, calls `while_loaded` (may be null; for example
// to open the external function library the file names), frees the key table
// and puts the two fields back. A file that cannot be read changes nothing.
// 1 when the file was read, 0 when not (an empty name: 1, nothing done).
int reload_engine_settings(const char* file_name, void (*while_loaded)());

// The settings file SPECIAL>READINI read last ("" none), which the option
// dialogs write their changes back to.
std::string last_settings_file();
void remember_settings_file(const char* file_name);
// Writes `keys` (key, value in the reader's form) into a settings file: the
// first line of each key replaced, missing keys added at the end, other
// lines kept; through a temporary file renamed over it. False when it
// cannot be written.
bool write_settings_keys(const std::string& file_name, const std::vector<std::pair<std::string, std::string>>& keys);
