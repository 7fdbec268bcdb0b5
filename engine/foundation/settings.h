#pragma once
// The engine's options: one block of global settings with their defaults,
// and the table through which a settings file overrides them key by key.
// Fields are named after their keys; a comment gives what a field is known
// to do. Reading the file itself: settings_file.h.
#include <cstdint>

#include "engine/foundation/memory.h"
#include "engine/foundation/settings_colours.h"
#include "engine/foundation/settings_fonts.h"

// The display of names in the model database: names capitalised by the kind
// of their variable, and blanks shown as underscores (1). Key "name_format",
// fields 1 and 2.
extern int32_t display_capitalize_by_kind;
extern int32_t display_underscore_names;

constexpr int SETTINGS_FONT_COUNT = 17;

// Sketch sizes that go with the default fonts.
constexpr int32_t DEFAULT_POLARITY_OFFSET = 14;
constexpr int32_t DEFAULT_ARROWHEAD_LENGTH = 14;
constexpr int32_t DEFAULT_ARROWHEAD_WIDTH = 8;

struct engine_settings_block {
  uint8_t print_options[4];   // date stamp, ask for print options, orientation, stamp position
  uint8_t size_options[4];    // field 2 ask for the export size; field 3 picture size bits
  uint8_t xls_options[4];     // row letter, column letter, decimal comma, spreadsheet access mode
  float print_dimensions[2];  // custom printed width and height, inches
  char* print_text;           // "print_text_hndl": the page stamp text, or null
  char* printer_name;         // null: the system's default printer
  int32_t var_dim[4];
  font_desc fonts[SETTINGS_FONT_COUNT];
  char default_variable_face[FONT_FACE_BYTES];
  uint8_t graphics_options[4];  // colour output on screen, printer, metafile
  uint8_t screen_opt2[4];
  uint8_t other_opt;
  uint8_t name_format[2];             // fields 3 and 4 (1 and 2: the display settings above)
  uint8_t size_centimeter[2];         // field 1: sizes shown in centimetres
  uint8_t macro_warning_new_over[4];  // 1 show macros; 2 is the reporter's quiet byte; 4 ask before replacing a run file
  uint8_t history_comment[4];         // fields 3 and 4 survive a re-read of the settings file
  uint8_t raw_scaling_flag[4];
  uint8_t fs_settings[3];
  float fs_settings2;
  uint8_t compile_options[3];
  float time_slop[3];
  float max_x_gap;
  int32_t palette[PALETTE_COUNT];  // GraphClr, GraphClr2, PltClr1-3, SketchClr
  char default_fixed_face[FONT_FACE_BYTES];
  uint32_t analysis_tool_set;  // items of the settings text store (0 none)
  uint32_t sketch_tool_set;
  uint32_t new_model;
  uint8_t mode_options[3];  // field 1: set while a command file loads a model
  uint8_t advanced_opt[3];
  uint8_t screen_options[4];  // field 2 is not read from the file
  int32_t polarity_offset[3];
  uint8_t sketch_def_appear[4];
  uint8_t sketch_opt3[2];      // field 2: comments shown on hover
  int32_t arrowhead_size[3];   // length, width
  int32_t init_rate_size[4];
  int32_t graph_div[2];        // horizontal and vertical grid divisions
  int32_t init_shape_size[3];
  uint8_t type_shape[3];       // field 1 is not read from the file
  uint8_t type_shape2[2];
  char graph_marks[MARKER_COUNT];  // GraphMark1-3: one marker character per series
  // "InitialValueCheck": the absolute and the relative tolerance of the
  // second computation of the initial values; NA (the default) unset.
  float initial_check[2];
  // "DataTimeTolerance": within it a time read for a dataset counts as a
  // time already on its axis; 0 (the default) lets the spacing of the times
  // read so far decide.
  float data_time_tolerance;

  // Kept here but never read from the file.
  uint8_t print_range;   // 0 whole output, 1 selection, 2 all views of a sketch
  char* print_title;     // or null
  uint8_t missing_as_blank;  // number texts show the missing value as " " instead of "--"
  uint8_t embedded_mode;
  int32_t tooltip_seconds;
};
extern engine_settings_block engine_settings;

// The settings text store: a C handle block of texts (tool-set names, the
// new-model name, the current model's file name). Created by the first
// set_default_settings.
extern handle_block settings_text_store;
// The text of an item of the store; "" for item 0 or no store.
const char* settings_text(uint32_t item);

// Sets every setting to its default (fonts: set_default_fonts), frees the
// texts the settings held, sets the icon settings to their defaults, and
// creates the settings text store on its first call.
void set_default_settings();
// Frees the texts and the text store (shutdown).
void free_engine_settings();

// True when number texts exchange "." and "," (the decimal-comma setting).
bool decimal_comma_on();

// ---- the settings table ----
enum setting_type : int32_t {
  SETTING_INT = 0,        // "%d"
  SETTING_BYTE = 1,       // "%d", low 8 bits
  SETTING_LONG = 2,       // "%ld", 32 bits
  SETTING_FACE = 3,       // text of at most 31 bytes
  SETTING_FLOAT = 4,      // "%g", or the missing value when the field begins "NA"
  SETTING_OWN_TEXT = 5,   // text in a block of its own (char*)
  SETTING_STORE_TEXT = 6, // item of the settings text store (uint32_t)
  SETTING_FONT = 7,       // font text into a font_desc
};

// Where one field of a row goes: the address and the width of what is there
// (bytes: 1 or 4 for numbers; 0 no target, the field is read and dropped).
struct setting_target {
  void* address;
  int32_t bytes;
};

struct ini_setting_row {
  int32_t type;
  const char* key;
  int32_t field_count;
  setting_target targets[4];
};

constexpr int INI_SETTINGS_ROWS = 53;
// The rows, in the order they are applied.
const ini_setting_row* ini_settings_table();

// Reads up to four fields of `value` into the row's targets: fields are
// separated by blanks, tabs, carriage returns and line feeds; a field in
// double quotes runs to the next double quote without a backslash before it
// and loses its quotes. A field that does not read leaves its target as it
// was. Returns the number of fields found.
int apply_setting_value(const ini_setting_row& row, const char* value);

// Applies every row of the table from the loaded settings file, then the
// icon settings; a nonzero quiet byte becomes 1. Also keeps the values of
// LangFile and ExternalFunctionLibrary (settings_file.h).
void apply_ini_settings();
