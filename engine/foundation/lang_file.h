#pragma once
// The language file: every numbered message text, the dialog templates, the
// bitmaps and cursors, and the character tables with which the engine compares
// and classifies text. Read whole into memory at start-up; resources are read
// on demand by index from the file, which stays open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t LANG_CHECK = 0xBF4C37A1u;
constexpr uint32_t LANG_FILE_TYPE = 101;
constexpr uint32_t LANG_HEADER_BYTES = 60;
constexpr int LANG_CHAR_COUNT = 1416;  // code points U+0000..U+0587
// Three 16-bit tables and one byte table.
constexpr uint32_t LANG_TABLE_BYTES = 3 * 2 * LANG_CHAR_COUNT + LANG_CHAR_COUNT;  // 9912

// Character-class bits.
constexpr uint8_t CC_LETTER_UPPER = 1;
constexpr uint8_t CC_LETTER_LOWER = 2;
constexpr uint8_t CC_DIGIT = 4;
constexpr uint8_t CC_BLANK = 8;
constexpr uint8_t CC_NAME_START = 16;
constexpr uint8_t CC_NAME_CHAR = 32;

// Resource kinds.
constexpr uint32_t LANG_RES_CURSOR = 8;
constexpr uint32_t LANG_RES_DIALOG = 9;
constexpr uint32_t LANG_RES_BITMAP = 10;

// "en06000200.qrf"
std::string lang_file_default_name();

// mode 0: first load (from the engine folder, or `file_name` when given);
// mode -1: replace by `file_name` or the LangFile setting, same counts only;
// mode 1: free. 1 success, 0 failure (nothing changes).
// Mode 0 with a name while a file is loaded replaces it, as mode -1 does. A
// bare file name is looked for in the engine's folder.
int lang_file_load(int mode, const char* file_name);
bool lang_file_loaded();
// The value of the LangFile setting, which names a replacement language
// file; empty while no settings file named one (settings_file.cpp).
std::string lang_file_setting();
// Called after every successful load or replacement, so that texts taken from
// messages (the keyword texts of the symbol table) can be rebuilt.
void lang_file_set_change_hook(void (*hook)());
// The handle block of the resources loaded from the file (0 when none).
uint32_t lang_resource_block();
int32_t lang_message_count();
int32_t lang_resource_count();

// Format of message n; the empty text when out of range or nothing is loaded.
const char* message_text(int n);
// The second part of a text of two (description, then pattern), which follows
// the first part's zero byte; "" when the text has no second part.
const char* message_text_second(int n);

// The character tables. Before a language file is loaded these are built-in
// ASCII tables, so that comparisons work (ASCII only) at any time.
const uint16_t* lang_lower_table();
const uint16_t* lang_upper_table();
const uint16_t* lang_sort_table();
const uint8_t* lang_class_table();

// A resource record: head (kind, payload length, check value) and payload in
// one block from mem_calloc, freed by the caller with mem_free; null on failure.
struct lang_resource_head {
  uint32_t kind;
  uint32_t length;
  uint32_t check;
};
void* lang_resource_load(int index, uint32_t kind);

// A DLGTEMPLATE with its items in UTF-16, as the dialog manager expects.
// `record` (freed here) or, when null, resource `index` is used. Empty on failure.
std::vector<uint8_t> lang_dialog_template(void* record, int index);

// The parts of a packed bitmap: a BITMAPINFOHEADER, the colour table (or with
// bit-field compression the three masks) and the pixels. Checks every size
// against `length`; false for anything that would not fit or that no loader
// draws (other planes, bit counts or compressions).
struct bitmap_parts {
  int32_t width;
  int32_t height;        // negative: rows stored top-down
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;  // 0 plain, 3 bit fields
  uint32_t colour_count; // entries of the colour table
  uint32_t masks[3];     // red, green, blue with compression 3, else 0
  const uint8_t* colours;  // colour_count entries of blue, green, red, 0
  const uint8_t* pixels;
  uint32_t row_bytes;      // each row padded to a multiple of 4 bytes
  uint32_t pixel_bytes;
};
bool bitmap_info_parts(const uint8_t* header, size_t length, bitmap_parts* parts);

// The engine library's own resource id for a cursor number: 101-148 give
// 5004-5051, 1149 gives 5052, 280 gives 5053, the standard arrow 32512 gives
// 5002 and the hourglass 32514 gives 5003; 0 for any other number.
int engine_cursor_resource_id(int number);
