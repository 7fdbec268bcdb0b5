#pragma once
// The language catalogue: the readable sources of the engine's language file
// (messages, character tables, dialog templates, cursors and bitmaps) and the
// compiler that turns them into the binary file the engine loads.
//
// Every source line is one of:
//   # comment                      (first non-blank character '#')
//   <number> <args> <text>         a message (see messages.cpp)
//   <keyword> ...                  a character-table rule (chartables.cpp) or
//                                  the start of a dialog, cursor or bitmap
//                                  block, which runs to a line "end"
// so any catalogue file may hold any kind of entry; the file names only
// organise the catalogue for people.
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/source/source_text.h"

namespace langc {

constexpr int CHAR_COUNT = 1416;  // code points U+0000..U+0587
constexpr uint32_t CHECK_VALUE = 0xBF4C37A1u;
constexpr uint32_t FILE_TYPE = 101;
constexpr uint32_t HEADER_BYTES = 60;
constexpr uint32_t TABLE_BYTES = 3 * 2 * CHAR_COUNT + CHAR_COUNT;  // 9912
constexpr uint32_t RECORD_HEAD_BYTES = 12;
// Message numbers above this are refused: the offset table holds one word per
// number up to the highest, so a typo must not blow the file up.
constexpr uint32_t MAX_MESSAGE_NUMBER = 999999;
constexpr uint32_t MAX_RESOURCE_INDEX = 65535;

constexpr uint32_t KIND_CURSOR = 8;
constexpr uint32_t KIND_DIALOG = 9;
constexpr uint32_t KIND_BITMAP = 10;

// Class bits.
constexpr uint8_t CLASS_UPPER = 1;
constexpr uint8_t CLASS_LOWER = 2;
constexpr uint8_t CLASS_DIGIT = 4;
constexpr uint8_t CLASS_BLANK = 8;
constexpr uint8_t CLASS_START = 16;
constexpr uint8_t CLASS_NAME = 32;

using tool_source::compile_error;
using tool_source::source_pos;
using tool_source::where;

struct message_entry {
  std::string text;  // UTF-8, escapes resolved, conversions normalised
  source_pos pos;
};

struct char_tables {
  std::array<uint16_t, CHAR_COUNT> lower{};
  std::array<uint16_t, CHAR_COUNT> upper{};
  std::array<uint16_t, CHAR_COUNT> sort{};
  std::array<uint8_t, CHAR_COUNT> classes{};
  // Where each mapping entry was set, so that two rules that disagree are
  // reported instead of the later one silently winning.
  std::array<int, CHAR_COUNT> lower_rule{};
  std::array<int, CHAR_COUNT> upper_rule{};
  std::array<int, CHAR_COUNT> sort_rule{};
  std::vector<source_pos> rules;  // rule number - 1 -> position
  char_tables();
};

// A resource whose payload still needs the messages (dialogs check that the
// texts they name exist).
struct resource_entry {
  uint32_t kind = 0;
  std::vector<uint8_t> payload;
  source_pos pos;
  std::string summary;                     // one line for the resource map
  std::vector<uint32_t> message_refs;      // message numbers the payload names
};

struct catalogue {
  std::map<uint32_t, message_entry> messages;
  char_tables tables;
  std::map<uint32_t, resource_entry> resources;
  std::vector<std::string> errors;
};

struct source_text {
  std::string name;  // shown in error messages
  std::string text;
};

struct build_options {
  std::array<uint8_t, 4> version{6, 0, 2, 0};
};

struct build_result {
  bool ok = false;
  std::vector<std::string> errors;
  std::vector<uint8_t> image;   // the whole language file
  std::string resource_map;     // readable index of the resources
};

// ---- the stages ----
// Reads one source into the catalogue; faults go to cat.errors.
void read_source(catalogue& cat, const source_text& source);
// Cross checks after all sources: dialog texts exist, sort weights derived.
void finish_catalogue(catalogue& cat);
std::vector<uint8_t> write_image(const catalogue& cat, const build_options& options);
std::string resource_map(const catalogue& cat);

// All stages at once.
build_result compile_sources(const std::vector<source_text>& sources, const build_options& options);
// Writes bytes to a temporary name beside `path` and renames it into place.
bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// ---- the parts, used by read_source ----
struct block_line {
  std::string text;
  source_pos pos;
};
void read_message_line(catalogue& cat, const std::string& line, const source_pos& pos);
// Checks the printf conversions of `text` against the declared argument
// types; returns the text with `l` length modifiers removed, or throws.
std::string check_conversions(const std::string& text, const std::string& types, uint32_t number,
                              const source_pos& pos);
bool is_table_rule(const std::string& keyword);
void read_table_rule(char_tables& tables, const std::vector<std::string>& words, const source_pos& pos);
void derive_sort_weights(char_tables& tables);
resource_entry read_dialog(const block_line& head, const std::vector<block_line>& body, uint32_t* index);
resource_entry read_cursor(const block_line& head, const std::vector<block_line>& body, uint32_t* index);
resource_entry read_bitmap(const block_line& head, const std::vector<block_line>& body, uint32_t* index);

// ---- small shared helpers ----
std::vector<std::string> split_words(const std::string& line);
// Decimal or 0x hex, within [low, high]; throws with `what` in the text.
int64_t parse_number(const std::string& word, int64_t low, int64_t high, const char* what,
                     const source_pos& pos);

}  // namespace langc
