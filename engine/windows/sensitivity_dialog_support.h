#pragma once
// What the sensitivity and save-list dialogs share: item texts, the long
// list of lines, reading a file's lines and writing lines to a file with
// the overwrite question, and errors shown while the dialog stays open.
#include <string>
#include <vector>

#include "platform/win32/window.h"

namespace sens_dialog {

std::string text_of(HWND dialog, int id);
void set_text(HWND dialog, int id, const std::string& text);

// The long list `id` of a dialog.
int line_count(HWND dialog, int id);
std::string line_at(HWND dialog, int id, int index);
std::vector<std::string> lines_of(HWND dialog, int id);
void add_line(HWND dialog, int id, const std::string& text);
void clear_lines(HWND dialog, int id);
int selected_line(HWND dialog, int id);
void delete_line(HWND dialog, int id, int index);

// The non-empty lines of a file (a trailing CR dropped); false when it
// could not be opened.
bool read_lines(const std::string& path, std::vector<std::string>* lines);
// Writes the lines, each ended by a line feed, to `path` through a
// temporary file renamed over the old one. Asks before replacing a disk
// file when `typed` is set, or when the name stands for a packaged member
// and a disk file of that name exists; false on No and on failure (1277).
bool write_lines(const std::string& path, const std::vector<std::string>& lines, bool typed);

// An error the dialog shows and stays open after (the message is logged and
// shown as any error, but never leaves the dialog).
void show_error(int message, ...);

}  // namespace sens_dialog
