#pragma once
// The resource compiler: readable per-module resource sources (dialogs,
// strings, menus, bitmaps, icons, cursors and raw kinds) become one C++ file
// per module that fills the module's resource table when it loads. The
// source format is described in rc_reader.cpp and docs/platform.md.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/source/source_text.h"

namespace rc {

using tool_source::compile_error;
using tool_source::source_pos;
using tool_source::where;

// A resource's type or name: a number (1-65535) or a name.
struct resource_id {
  uint16_t number = 0;
  std::u16string name;
  bool operator<(const resource_id& o) const { return number != o.number ? number < o.number : name < o.name; }
  bool operator==(const resource_id& o) const { return number == o.number && name == o.name; }
  std::string text() const;  // "102" or "\"NAME\""
};

// Resource types by number.
constexpr uint16_t RT_CURSOR = 1;
constexpr uint16_t RT_BITMAP = 2;
constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_MENU = 4;
constexpr uint16_t RT_DIALOG = 5;
constexpr uint16_t RT_STRING = 6;
constexpr uint16_t RT_RCDATA = 10;
constexpr uint16_t RT_GROUP_CURSOR = 12;
constexpr uint16_t RT_GROUP_ICON = 14;
constexpr uint16_t RT_DLGINIT = 240;

struct dialog_control {
  source_pos pos;
  uint16_t class_ordinal = 0;  // 0x80-0x85, or 0 with class_name
  std::u16string class_name;
  std::u16string text;
  uint16_t text_ordinal = 0;  // a numbered text ({0xFFFF, n}) when non-zero
  int id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0, ex_style = 0;
  std::u16string class_display() const;  // "Button", or the name
};

struct dialog_resource {
  source_pos pos;
  resource_id id;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0, ex_style = 0;
  std::u16string caption;
  uint16_t points = 0;
  std::u16string face;  // DS_SETFONT when not empty
  std::vector<dialog_control> controls;
};

struct menu_item {
  std::u16string text;
  uint16_t id = 0;
  uint16_t flags = 0;  // MF_GRAYED, MF_CHECKED, ... as stored in a template
  bool popup = false;
  bool separator = false;
  std::vector<menu_item> children;
};

struct menu_resource {
  source_pos pos;
  resource_id id;
  std::vector<menu_item> items;
};

// One compiled resource: its bytes as the module's table keeps them.
struct compiled_resource {
  source_pos pos;
  resource_id type;
  resource_id name;
  std::vector<uint8_t> bytes;
};

struct module_source {
  std::map<uint16_t, std::u16string> strings;  // by string id
  std::map<uint16_t, source_pos> string_pos;
  std::vector<dialog_resource> dialogs;
  std::vector<menu_resource> menus;
  std::vector<compiled_resource> others;  // bitmaps, icons, cursors, raw kinds, DLGINIT
};

// Reads a source file (UTF-8) into `out`; files that the source names are
// read relative to its folder. Throws compile_error.
void read_source(const std::string& path, module_source& out);
void read_source_text(const std::string& text, const std::string& file_label, const std::string& folder,
                      module_source& out);

// Every resource of the module, in the table's form (strings in blocks of
// 16, menus and dialogs as templates), sorted by type and name.
std::vector<compiled_resource> compile(const module_source& source);
std::vector<uint8_t> dialog_template(const dialog_resource& d);
std::vector<uint8_t> menu_template(const menu_resource& m);

// The C++ file that registers the table.
std::string write_table_source(const std::vector<compiled_resource>& resources, const std::string& module);

// Pixel pictures (rc_images.cpp): rows of characters, each character a
// colour from the picture's palette ("none" is transparent).
struct picture {
  source_pos pos;
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
  std::map<char, int64_t> palette;  // 0x00RRGGBB, or -1 transparent
  std::vector<std::string> rows;
};
std::vector<uint8_t> picture_dib(const picture& p);       // a DIB (header, 32-bit pixels)
std::vector<uint8_t> picture_icon_file(const picture& p, bool cursor);  // a .ico or .cur file

// The template checker: compares the module's templates with the table of
// template numbers, control ids, classes and styles. Returns one line per
// difference (empty: the module agrees with the table).
std::vector<std::string> check_templates(const module_source& source, const std::string& module,
                                         const std::string& table_text, const std::string& table_label);

// Numbers: decimal, 0x hex, negative, the names of rc_names.cpp (IDOK, WS_*,
// ...) and the source's own `define`s, joined by '|'.
int64_t parse_value(const std::string& word, const std::map<std::string, int64_t>& defines, const source_pos& pos);
bool known_name(const std::string& word, int64_t* value);

}  // namespace rc
