#pragma once
// The engine's open and save dialogs: filters from the language file's table
// of 38 dialog file types, the initial folder and name, the extension rules
// and the remembered working folder.
#include <cstdint>
#include <string>

constexpr int FILE_DIALOG_TYPE_COUNT = 38;

enum file_dialog_mode {
  FD_OPEN = 0,
  FD_OPEN_ALSO = 1,
  FD_SAVE = 2,
  FD_SAVE_CONFIRM = 3,          // asks before replacing an existing file
  FD_SAVE_CONFIRM_VERSION = 4,  // and gives the model-version types their extensions
  FD_OPEN_FOLDER = 5,           // returns the chosen file's folder
  FD_OPEN_MANY = 6,             // multiple selection
};

// The chosen path (UTF-8, scratch memory), or null when cancelled.
// `types_low` holds bits of dialog types 0-31, `types_high` bits of 32-37
// (bit t - 32); the default type is one bit of either. A custom pattern adds
// a filter of its own, the default when no default type is named. The
// extension hint (without point) is used when a name without extension is
// kept under no filter. Mode 6 with several files returns a block: 8 zero
// bytes, then the folder and each name in UTF-16, each ended by a zero
// character, and an empty string.
const char* file_dialog(const char* title, const char* initial_name, int mode, uint32_t types_low,
                        uint32_t types_high, uint32_t default_low, uint32_t default_high, const char* custom_pattern,
                        const char* extension_hint);

// The message of dialog type `type` (its description, then after its zero
// byte the patterns), or 0 outside the table.
int file_dialog_type_message(int type);
// The dialog type whose first pattern is "*." and `extension` (no case), or -1.
int file_dialog_type_of_extension(const char* extension);

// The open dialog for one of the engine's file types (the extension table's),
// with its filter and all files: the file seam's dialog.
const char* file_dialog_for_file_type(const char* title, const char* proposed, int file_type);
// The save dialog for one: asks before replacing a file, and a name kept
// without extension gets the type's.
const char* save_dialog_for_file_type(const char* title, const char* proposed, int file_type);

// The remembered working folder ("" until the first chosen file); tests
// forget it.
const std::string& file_dialog_working_folder();
void file_dialog_forget_working_folder();
