#pragma once
// The backup of a file that is about to be overwritten: the file is renamed,
// into the BackupPath folder when the settings name one, else beside itself
// with "2" in front of its extension ("model.mdl" to "model.2mdl", "notes"
// to "notes.2").
#include <string>

// 1 when the file was renamed (`out` the backup's name) or does not exist
// (`out` empty); 0 when no rename succeeded (2129 reported, `out` the name
// tried). An old backup is replaced only by a rename that succeeds. When the
// backup folder cannot take it, 2128 is reported (a box, not a return to
// the command) and the backup goes beside the file.
int rename_to_backup(const char* file, std::string* out);
// The backup name beside the file.
std::string backup_name_beside(const std::string& file);
