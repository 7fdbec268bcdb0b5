// The engine settings block, its defaults, and the table that maps the keys
// of a settings file to its fields.
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/settings_icons.h"

// These two globals lie outside engine_settings, although the "name_format" row writes them.
// Assigning a fresh block therefore does not reset them, and set_default_settings clears them
// separately.
int32_t display_capitalize_by_kind = 0;
int32_t display_underscore_names = 0;

namespace {

constexpr uint32_t STORE_TEXT_SPARE = 3;  // spare bytes of a text in the settings text store
// The longest text the store takes: items keep their size in 16 bits.
constexpr size_t STORE_TEXT_MAX = CBLOCK_MAX_ITEM_BYTES - STORE_TEXT_SPARE - 8;

constexpr uint8_t XLS_ROW_LETTER = 'R';
constexpr uint8_t XLS_COLUMN_LETTER = 'C';
constexpr int32_t DEFAULT_GRAPH_DIVISIONS = 4;
constexpr int32_t DEFAULT_TOOLTIP_SECONDS = 5;
constexpr const char* DEFAULT_VARIABLE_FACE = "Times New Roman";
constexpr const char* DEFAULT_FIXED_FACE = "Courier New";

// Cuts a longer name at FONT_FACE_BYTES - 1 characters and fills the rest with zeros, so the
// result is terminated and holds no stale bytes. Being constexpr, it can help build the block at
// compile time.
constexpr void copy_face(char* out, const char* face) {
  int i = 0;
  for (; face[i] && i < FONT_FACE_BYTES - 1; ++i) out[i] = face[i];
  for (; i < FONT_FACE_BYTES; ++i) out[i] = 0;
}

// Every setting at its default; the font records get their sizes and faces
// from set_default_fonts.
constexpr engine_settings_block default_settings_block() {
  // Zeroes every field first, so only defaults other than zero need a line below. A new setting
  // with a nonzero default must be added here, as both the initial block and set_default_settings
  // come from this function.
  engine_settings_block b{};
  b.xls_options[0] = XLS_ROW_LETTER;
  b.xls_options[1] = XLS_COLUMN_LETTER;
  b.xls_options[3] = 2;  // there is no spreadsheet program here: read workbooks directly
  // Covers the first three options only; the fourth stays 0.
  for (int i = 0; i < 3; ++i) b.graphics_options[i] = 1;  // colour output everywhere
  copy_face(b.default_variable_face, DEFAULT_VARIABLE_FACE);
  copy_face(b.default_fixed_face, DEFAULT_FIXED_FACE);
  for (int i = 0; i < PALETTE_COUNT; ++i) b.palette[i] = DEFAULT_COLOUR_PALETTE[i];
  for (int i = 0; i < MARKER_COUNT; ++i) b.graph_marks[i] = DEFAULT_MARKERS[i];
  b.polarity_offset[0] = DEFAULT_POLARITY_OFFSET;
  b.arrowhead_size[0] = DEFAULT_ARROWHEAD_LENGTH;
  b.arrowhead_size[1] = DEFAULT_ARROWHEAD_WIDTH;
  b.graph_div[0] = b.graph_div[1] = DEFAULT_GRAPH_DIVISIONS;
  b.print_dimensions[0] = b.print_dimensions[1] = 10;  // inches
  b.embedded_mode = 1;
  b.tooltip_seconds = DEFAULT_TOOLTIP_SECONDS;
  // NA is defined as a bit pattern, so it is reinterpreted as a float rather than converted as a
  // number.
  b.initial_check[0] = b.initial_check[1] = __builtin_bit_cast(float, NA_BITS);
  b.data_time_tolerance = 0.0f;
  return b;
}

}  // namespace

// Filled at compile time, so code that runs during static initialisation already finds the
// defaults in place.
constinit engine_settings_block engine_settings = default_settings_block();
// 0 means there is no store yet. It is created on demand, by set_default_settings or by the first
// store text that is applied.
handle_block settings_text_store = 0;

namespace {

// Short name for the table rows, which keep the addresses of these fields. The block must
// therefore be changed in place, never moved to another object.
engine_settings_block& s = engine_settings;

// Stands for a position that is read from the value but stored nowhere, so that later fields still
// reach their own targets.
constexpr setting_target none() { return {nullptr, 0}; }
// The overload chosen by the field's type records its width. That lets one row mix widths:
// "name_format" fills two 32-bit globals and two fields of the block through the same SETTING_BYTE
// path.
constexpr setting_target at(uint8_t& v) { return {&v, 1}; }
constexpr setting_target at(char& v) { return {&v, 1}; }
constexpr setting_target at(int8_t& v) { return {&v, 1}; }
constexpr setting_target at(int32_t& v) { return {&v, 4}; }
constexpr setting_target at(uint32_t& v) { return {&v, 4}; }
constexpr setting_target at(float& v) { return {&v, 4}; }
constexpr setting_target at(char*& v) { return {&v, sizeof(char*)}; }
constexpr setting_target at(font_desc& v) { return {&v, sizeof(font_desc)}; }
constexpr setting_target face(char* v) { return {v, FONT_FACE_BYTES}; }

// The rows in the order they are applied. A row whose field has no target
// still takes that field of the value.
const ini_setting_row SETTINGS_TABLE[INI_SETTINGS_ROWS] = {
    {SETTING_BYTE, "print_options", 4,
     {at(s.print_options[0]), at(s.print_options[1]), at(s.print_options[2]), at(s.print_options[3])}},
    {SETTING_BYTE, "size_options", 4,
     {at(s.size_options[0]), at(s.size_options[1]), at(s.size_options[2]), at(s.size_options[3])}},
    {SETTING_BYTE, "XlsOptions", 4,
     {at(s.xls_options[0]), at(s.xls_options[1]), at(s.xls_options[2]), at(s.xls_options[3])}},
    {SETTING_FLOAT, "print_dimensions", 2, {at(s.print_dimensions[0]), at(s.print_dimensions[1])}},
    {SETTING_OWN_TEXT, "print_text_hndl", 1, {at(s.print_text)}},
    {SETTING_OWN_TEXT, "printer_name", 1, {at(s.printer_name)}},
    {SETTING_INT, "VarDim", 4, {at(s.var_dim[0]), at(s.var_dim[1]), at(s.var_dim[2]), at(s.var_dim[3])}},
    {SETTING_FONT, "DefaultFonts", 4, {at(s.fonts[2]), at(s.fonts[4]), at(s.fonts[15]), at(s.fonts[6])}},
    {SETTING_FONT, "GraphFonts", 3, {at(s.fonts[13]), at(s.fonts[11]), at(s.fonts[12])}},
    {SETTING_FONT, "GraphLegendFonts", 3, {at(s.fonts[8]), at(s.fonts[9]), at(s.fonts[10])}},
    {SETTING_FONT, "PrintFonts", 4, {at(s.fonts[1]), at(s.fonts[0]), at(s.fonts[3]), at(s.fonts[7])}},
    {SETTING_FONT, "DefaultFont2", 3, {at(s.fonts[14]), at(s.fonts[16]), at(s.fonts[5])}},
    {SETTING_FACE, "DefaultVariableFace", 1, {face(s.default_variable_face)}},
    {SETTING_BYTE, "GraphicsOptions", 4,
     {at(s.graphics_options[0]), at(s.graphics_options[1]), at(s.graphics_options[2]), at(s.graphics_options[3])}},
    {SETTING_BYTE, "ScreenOpt2", 4,
     {at(s.screen_opt2[0]), at(s.screen_opt2[1]), at(s.screen_opt2[2]), at(s.screen_opt2[3])}},
    {SETTING_BYTE, "OtherOpt", 1, {at(s.other_opt)}},
    {SETTING_BYTE, "name_format", 4,
     {at(display_capitalize_by_kind), at(display_underscore_names), at(s.name_format[0]), at(s.name_format[1])}},
    {SETTING_BYTE, "size_centimeter", 2, {at(s.size_centimeter[0]), at(s.size_centimeter[1])}},
    {SETTING_BYTE, "MacroWarningNewOver", 4,
     {at(s.macro_warning_new_over[0]), at(message_quiet), at(s.macro_warning_new_over[2]),
      at(s.macro_warning_new_over[3])}},
    {SETTING_BYTE, "history_comment", 4,
     {at(s.history_comment[0]), at(s.history_comment[1]), at(s.history_comment[2]), at(s.history_comment[3])}},
    {SETTING_BYTE, "raw_scaling_flag", 4,
     {at(s.raw_scaling_flag[0]), at(s.raw_scaling_flag[1]), at(s.raw_scaling_flag[2]), at(s.raw_scaling_flag[3])}},
    {SETTING_BYTE, "FSSettings", 3, {at(s.fs_settings[0]), at(s.fs_settings[1]), at(s.fs_settings[2])}},
    {SETTING_FLOAT, "FSSettings2", 1, {at(s.fs_settings2)}},
    {SETTING_BYTE, "compile_options", 3,
     {at(s.compile_options[0]), at(s.compile_options[1]), at(s.compile_options[2])}},
    {SETTING_FLOAT, "TimeSlop", 3, {at(s.time_slop[0]), at(s.time_slop[1]), at(s.time_slop[2])}},
    {SETTING_FLOAT, "MAX_X_GAP", 1, {at(s.max_x_gap)}},
    {SETTING_LONG, "GraphClr", 3, {at(s.palette[12]), at(s.palette[13]), at(s.palette[14])}},
    {SETTING_LONG, "GraphClr2", 3, {at(s.palette[20]), at(s.palette[21]), at(s.palette[19])}},
    {SETTING_LONG, "PltClr1", 4, {at(s.palette[0]), at(s.palette[1]), at(s.palette[2]), at(s.palette[3])}},
    {SETTING_LONG, "PltClr2", 4, {at(s.palette[4]), at(s.palette[5]), at(s.palette[6]), at(s.palette[7])}},
    {SETTING_LONG, "PltClr3", 4, {at(s.palette[8]), at(s.palette[9]), at(s.palette[10]), at(s.palette[11])}},
    {SETTING_LONG, "SketchClr", 4, {at(s.palette[18]), at(s.palette[15]), at(s.palette[16]), at(s.palette[17])}},
    {SETTING_FACE, "DefaultFixedFace", 1, {face(s.default_fixed_face)}},
    {SETTING_STORE_TEXT, "AnalysisToolSet", 1, {at(s.analysis_tool_set)}},
    {SETTING_STORE_TEXT, "SketchToolSet", 1, {at(s.sketch_tool_set)}},
    {SETTING_BYTE, "Mode_Options", 3, {at(s.mode_options[0]), at(s.mode_options[1]), at(s.mode_options[2])}},
    {SETTING_BYTE, "AdvancedOpt", 3, {at(s.advanced_opt[0]), at(s.advanced_opt[1]), at(s.advanced_opt[2])}},
    {SETTING_STORE_TEXT, "NewModel", 1, {at(s.new_model)}},
    {SETTING_BYTE, "Screen_Options", 4,
     {at(s.screen_options[0]), none(), at(s.screen_options[2]), at(s.screen_options[3])}},
    {SETTING_INT, "PolarityOffset", 3,
     {at(s.polarity_offset[0]), at(s.polarity_offset[1]), at(s.polarity_offset[2])}},
    {SETTING_BYTE, "SketchDefAppear", 4,
     {at(s.sketch_def_appear[0]), at(s.sketch_def_appear[1]), at(s.sketch_def_appear[2]),
      at(s.sketch_def_appear[3])}},
    {SETTING_BYTE, "SketchOpt3", 2, {at(s.sketch_opt3[0]), at(s.sketch_opt3[1])}},
    {SETTING_INT, "ArrowheadSize", 3, {at(s.arrowhead_size[0]), at(s.arrowhead_size[1]), at(s.arrowhead_size[2])}},
    {SETTING_INT, "Init_rate_size", 4,
     {at(s.init_rate_size[0]), at(s.init_rate_size[1]), at(s.init_rate_size[2]), at(s.init_rate_size[3])}},
    {SETTING_INT, "GraphDiv", 2, {at(s.graph_div[0]), at(s.graph_div[1])}},
    {SETTING_INT, "Init_shape_size", 3,
     {at(s.init_shape_size[0]), at(s.init_shape_size[1]), at(s.init_shape_size[2])}},
    {SETTING_BYTE, "TypeShape", 3, {none(), at(s.type_shape[1]), at(s.type_shape[2])}},
    {SETTING_BYTE, "TypeShape2", 2, {at(s.type_shape2[0]), at(s.type_shape2[1])}},
    {SETTING_FLOAT, "InitialValueCheck", 2, {at(s.initial_check[0]), at(s.initial_check[1])}},
    {SETTING_FLOAT, "DataTimeTolerance", 1, {at(s.data_time_tolerance)}},
    {SETTING_BYTE, "GraphMark1", 4,
     {at(s.graph_marks[0]), at(s.graph_marks[1]), at(s.graph_marks[2]), at(s.graph_marks[3])}},
    {SETTING_BYTE, "GraphMark2", 4,
     {at(s.graph_marks[4]), at(s.graph_marks[5]), at(s.graph_marks[6]), at(s.graph_marks[7])}},
    {SETTING_BYTE, "GraphMark3", 4,
     {at(s.graph_marks[8]), at(s.graph_marks[9]), at(s.graph_marks[10]), at(s.graph_marks[11])}},
};

// Takes the pointer by reference and clears it, so a repeated call does nothing and no stale
// pointer remains in the settings.
void free_text(char*& text) {
  if (text) mem_free(text);
  text = nullptr;
}

// The item number is cleared even when there is no store, since it means nothing without one.
void free_store_item(uint32_t& item) {
  if (item && settings_text_store) cblock_free_item(settings_text_store, item);
  item = 0;
}

// Copies the characters without their terminator; the zero at the end comes from the extra byte of
// the zeroed allocation. The result belongs to the caller and is released with free_text.
char* own_copy(const std::string& text) {
  char* copy = static_cast<char*>(mem_calloc(text.size() + 1));
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

// The next field of a value: see apply_setting_value. False at the end.
bool next_value_field(const char*& p, std::string& field) {
  // Commas are not separators. The value 4 "Courier New" 7 splits into three fields: 4, Courier
  // New and 7.
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (separator(*p)) ++p;
  // Only separators were left, so there is no field. This differs from a quoted empty field, which
  // returns true with an empty text.
  if (!*p) return false;
  // A quoted field may hold separators and runs to the next quote that has no backslash before it.
  // The backslash itself is kept in the field, as nothing here removes it.
  if (*p == '"') {
    const char* start = ++p;
    while (*p && !(*p == '"' && p[-1] != '\\')) ++p;
    field.assign(start, static_cast<size_t>(p - start));
    // Steps over the closing quote. If there is none, the field has taken the rest of the value
    // and p stays on the final zero, so the next call reports the end.
    if (*p) ++p;
    return true;
  }
  // An unquoted field has at least one character, because the separators were skipped and the end
  // was ruled out above.
  const char* start = p;
  while (*p && !separator(*p)) ++p;
  field.assign(start, static_cast<size_t>(p - start));
  return true;
}

// The width recorded in the target decides the store: one byte takes the low 8 bits, and anything
// else takes the 4 bytes of the int as they are, for signed and unsigned fields alike.
void store_number(const setting_target& t, int32_t value) {
  if (t.bytes == 1)
    *static_cast<uint8_t*>(t.address) = static_cast<uint8_t>(value);
  else
    std::memcpy(t.address, &value, sizeof value);
}

// Converts one field and stores it at its target. A number that cannot be parsed leaves the
// earlier value in place.
void apply_field(int type, const setting_target& t, const std::string& field) {
  // The caller has already consumed the field, so returning here drops it without shifting the
  // ones after it.
  if (!t.address) return;
  int32_t number = 0;
  switch (type) {
    case SETTING_INT:
    case SETTING_LONG:
      if (text_scanf(field.c_str(), "%d", &number) == 1) store_number(t, number);
      break;
    case SETTING_BYTE:
      // The mask matters for 32-bit targets, which would otherwise keep the full number: -1 is
      // stored as 255 and 300 as 44.
      if (text_scanf(field.c_str(), "%d", &number) == 1) store_number(t, number & 0xFF);
      break;
    case SETTING_FACE: {
      // set_font_face works on a whole font record while the target is a bare character array, so
      // the face is made in a temporary record and then copied out at full length.
      font_desc scratch{};
      set_font_face(&scratch, field.c_str());
      std::memcpy(t.address, scratch.face, FONT_FACE_BYTES);
      break;
    }
    case SETTING_FLOAT: {
      float value = 0;
      // Tested before the number scan. Just the first two characters are compared, in upper case,
      // so any field that begins with NA sets the NA value.
      if (field.compare(0, 2, "NA") == 0)
        *static_cast<float*>(t.address) = std::bit_cast<float>(NA_BITS);
      else if (text_scanf(field.c_str(), "%g", &value) == 1)
        *static_cast<float*>(t.address) = value;
      break;
    }
    case SETTING_OWN_TEXT: {
      // A field that is just a newline leaves the setting unchanged. It can only come from a
      // quoted field, as an unquoted newline is a separator.
      if (field == "\n") break;
      char*& text = *static_cast<char**>(t.address);
      free_text(text);
      // An empty field ends up as a null pointer, since the old text was released just above;
      // readers of the field must allow for null.
      if (!field.empty()) text = own_copy(field);
      break;
    }
    case SETTING_STORE_TEXT: {
      // A text over the limit is skipped whole rather than cut, so the earlier text stays.
      if (field == "\n" || field.size() > STORE_TEXT_MAX) break;
      if (!settings_text_store) settings_text_store = cblock_create(0, 0, false);
      uint32_t& item = *static_cast<uint32_t*>(t.address);
      // The returned item number replaces the old one in the setting, which is why the target is
      // taken by reference.
      item = cblock_replace_string(settings_text_store, item, field.c_str(), STORE_TEXT_SPARE);
      break;
    }
    case SETTING_FONT: {
      auto* record = static_cast<font_desc*>(t.address);
      parse_font_spec(record, field.c_str(), record, nullptr);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Gives an empty string, not null, when there is no item or no store. Any other result points to
// text held by the store, so do not keep it past set_default_settings or free_engine_settings.
const char* settings_text(uint32_t item) {
  if (!item || !settings_text_store) return "";
  return hblock_at(settings_text_store, item);
}

const ini_setting_row* ini_settings_table() { return SETTINGS_TABLE; }

// Gives the fields of the value to the row's targets by position and returns how many fields were
// read, including those that were dropped or could not be parsed. With "1 2" for "Screen_Options",
// 1 is stored, 2 meets the empty target and is dropped, the last two options keep their values,
// and the result is 2.
int apply_setting_value(const ini_setting_row& row, const char* value) {
  const char* p = value ? value : "";
  std::string field;
  int found = 0;
  // The count is tested first, so fields beyond the row's own are ignored.
  while (found < row.field_count && next_value_field(p, field)) {
    apply_field(row.type, row.targets[found], field);
    ++found;
  }
  return found;
}

// Overlays the file's values on the current ones without resetting anything first. Settings whose
// keys are absent keep what they had, so call set_default_settings beforehand to start from the
// defaults.
void apply_ini_settings() {
  for (const ini_setting_row& row : SETTINGS_TABLE) {
    if (!ini_value(row.key, "")) continue;
    // Works on a copy, so the text being split cannot change if something called while applying
    // the row reuses the shared buffer.
    std::string value = ini_value_buffer();
    apply_setting_value(row, value.c_str());
  }
  read_icon_settings();
  // The "MacroWarningNewOver" row can leave any value from 0 to 255 here; every nonzero one
  // becomes 1.
  if (message_quiet) message_quiet = 1;
  keep_named_settings();
}

// Texts and store items must be released before the block is assigned, because the assignment
// overwrites the only pointers and item numbers that lead to them.
void set_default_settings() {
  free_text(engine_settings.print_text);
  free_text(engine_settings.printer_name);
  free_text(engine_settings.print_title);
  free_store_item(engine_settings.analysis_tool_set);
  free_store_item(engine_settings.sketch_tool_set);
  free_store_item(engine_settings.new_model);
  // Assigned in place, so the addresses held by SETTINGS_TABLE stay valid.
  engine_settings = default_settings_block();
  display_capitalize_by_kind = 0;
  display_underscore_names = 0;
  message_quiet = 0;
  icon_settings_defaults();
  // An existing store is kept and reused; only its three settings items were freed above.
  if (!settings_text_store) settings_text_store = cblock_create(0, 0, false);
}

// Releases the memory the settings own but leaves numbers, fonts and colours as they are.
// Everything released is also cleared, so a second call does no harm and a later store text
// creates a new store.
void free_engine_settings() {
  free_text(engine_settings.print_text);
  free_text(engine_settings.printer_name);
  free_text(engine_settings.print_title);
  // Clearing the numbers is enough here, since destroying the store below releases all its items
  // at once.
  engine_settings.analysis_tool_set = engine_settings.sketch_tool_set = engine_settings.new_model = 0;
  if (settings_text_store) hblock_destroy(settings_text_store);
  settings_text_store = 0;
}

// Reads the third field of the "XlsOptions" row, which is 0 by default.
bool decimal_comma_on() { return engine_settings.xls_options[2] != 0; }
