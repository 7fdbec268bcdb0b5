// The option sets of the Strip Graph and Sensitivity Graph tools in
// tool-set files, and their place in the tool table.
#include <cstddef>
#include <cstring>

#include "engine/analysis/strip_output.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"

namespace {

// Supplies the setup handlers for the two graph tools and puts them into tool_table by kind. A
// handler works in three ways: without a record it just reports the size of its options, in mode 0
// it fills them with defaults and then reads a tool-set line over them, and in other modes it
// writes them if given a file. One descriptor table per tool drives both reading and writing, so
// the two stay in step. Mode 0 also sets the record's display word and run callback.
constexpr uint8_t KIND_STRIP_GRAPH = 3;
constexpr uint8_t KIND_SENSITIVITY_GRAPH = 4;
const uint8_t DEFAULT_KINDS[8] = {1, 1, 1, 1, 1, 1, 0, 0};

#define S(field, type) {int32_t(offsetof(strip_options, field)), type}
// Each entry pairs a field's byte offset with its stored type, and the entry with offset -1 ends
// the table. The compiler doesn't check the type against the field, so a field whose type changes
// needs its entry changed too.
const toptset_descriptor STRIP_LINE[] = {
    S(points_mode, TOPT_BYTE),     S(selection, TOPT_BYTE),      S(initial_inputs, TOPT_BYTE),
    S(dynamic_inputs, TOPT_BYTE),  S(analysis, TOPT_BYTE),       S(kinds[0], TOPT_BYTE),
    S(kinds[1], TOPT_BYTE),        S(kinds[2], TOPT_BYTE),       S(kinds[3], TOPT_BYTE),
    S(kinds[4], TOPT_BYTE),        S(kinds[5], TOPT_BYTE),       S(kinds[6], TOPT_BYTE),
    S(kinds[7], TOPT_BYTE),        S(strips_per_window, TOPT_INT), S(maximum_windows, TOPT_INT),
    S(show_comments, TOPT_BYTE),   S(fonts[0], TOPT_FONT),       S(fonts[1], TOPT_FONT),
    S(fonts[2], TOPT_FONT),        S(strip_width, TOPT_INT),     S(strip_height, TOPT_INT),
    S(maximum_lag, TOPT_FLOAT),    S(remove_mean, TOPT_BYTE),    {-1, 0},
};
#undef S

#define G(field, type) {int32_t(offsetof(sensitivity_graph_options, field)), type}
// Array elements are listed one by one, so a larger percents or colours array needs more entries
// here to be kept in the file.
const toptset_descriptor SENSITIVITY_LINE[] = {
    G(selection, TOPT_BYTE),       G(initial_inputs, TOPT_BYTE),   G(dynamic_inputs, TOPT_BYTE),
    G(kinds[0], TOPT_BYTE),        G(kinds[1], TOPT_BYTE),         G(kinds[2], TOPT_BYTE),
    G(kinds[3], TOPT_BYTE),        G(kinds[4], TOPT_BYTE),         G(kinds[5], TOPT_BYTE),
    G(kinds[6], TOPT_BYTE),        G(kinds[7], TOPT_BYTE),         G(strips_per_window, TOPT_INT),
    G(maximum_windows, TOPT_INT),  G(show_comments, TOPT_BYTE),    G(fonts[0], TOPT_FONT),
    G(fonts[1], TOPT_FONT),        G(fonts[2], TOPT_FONT),         G(strip_width, TOPT_INT),
    G(strip_height, TOPT_INT),     G(show_bands, TOPT_BYTE),       G(percents[0], TOPT_INT),
    G(percents[1], TOPT_INT),      G(percents[2], TOPT_INT),       G(percents[3], TOPT_INT),
    G(percents[4], TOPT_INT),      G(percents[5], TOPT_INT),       G(percents[6], TOPT_INT),
    G(percents[7], TOPT_INT),      G(colours[0], TOPT_LONG),       G(colours[1], TOPT_LONG),
    G(colours[2], TOPT_LONG),      G(colours[3], TOPT_LONG),       G(colours[4], TOPT_LONG),
    G(colours[5], TOPT_LONG),      G(colours[6], TOPT_LONG),       G(colours[7], TOPT_LONG),
    G(simulation_colour, TOPT_LONG), G(mean_colour, TOPT_LONG),    G(show_mean, TOPT_BYTE),
    G(hide_base, TOPT_BYTE),       {-1, 0},
};
#undef G

void default_fonts(font_desc fonts[STRIP_FONT_COUNT]) {
  // Sizes fall with the index; the font fit relies on this, since it moves to the next index when
  // the strips come out too low.
  static const int8_t sizes[STRIP_FONT_COUNT] = {12, 10, 8};
  for (int i = 0; i < STRIP_FONT_COUNT; ++i) {
    fonts[i] = font_desc{};
    set_font_face(&fonts[i], engine_settings.default_variable_face);
    fonts[i].colour = -1;
    fonts[i].size = sizes[i];
  }
}

// A count read as 0 or below would leave the windows no room.
void at_least_one(int32_t* value) {
  if (*value <= 0) *value = 1;
}

}  // namespace

// The size is returned in every mode, and a null record is the way to ask for it alone.
int strip_graph_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(strip_options));
  strip_options* o = tool_options_of<strip_options>(record);
  if (mode == 0) {
    // Fields without a default below, such as points_mode and show_comments, start at zero.
    std::memset(o, 0, sizeof *o);
    default_fonts(o->fonts);
    o->selection = 4;
    o->initial_inputs = o->dynamic_inputs = 1;
    std::memcpy(o->kinds, DEFAULT_KINDS, sizeof DEFAULT_KINDS);
    o->strips_per_window = 6;
    o->maximum_windows = 2;
    o->strip_width = 60;
    o->strip_height = 25;
    o->maximum_lag = 40;
    // The line is read over the defaults, which stand as they are when there is no next line.
    if (input_next_line(0, 0)) read_toptset(input_line(), o, STRIP_LINE);
    // The counts are corrected after reading, because the line can bring in a zero or negative
    // value.
    at_least_one(&o->strips_per_window);
    at_least_one(&o->maximum_windows);
    // The word depends on the options just read, so it must follow them. Selection 1 in points
    // mode gives 0x10 + 0x30, hence 0x001E0040; the default selection 4 without points gives
    // 0x001E0020.
    const uint32_t low = o->selection == 0 ? 0x00 : o->selection == 1 ? 0x10 : 0x20;
    record->display_word = 0x001E0000u | (o->points_mode ? low + 0x30 : low);
    record->callback = strip_graph_run;
  } else if (out) {
    write_toptset(out, o, STRIP_LINE);
  }
  return int(sizeof(strip_options));
}

// Follows the same three ways as the strip graph handler, with larger strips and the band settings
// as further defaults.
int sensitivity_graph_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(sensitivity_graph_options));
  sensitivity_graph_options* o = tool_options_of<sensitivity_graph_options>(record);
  if (mode == 0) {
    std::memset(o, 0, sizeof *o);
    default_fonts(o->fonts);
    o->selection = 4;
    o->initial_inputs = o->dynamic_inputs = 1;
    std::memcpy(o->kinds, DEFAULT_KINDS, sizeof DEFAULT_KINDS);
    o->strips_per_window = 6;
    o->maximum_windows = 2;
    o->strip_width = 152;
    o->strip_height = 66;
    static const int32_t percents[4] = {500, 750, 950, 1000};
    static const int32_t colours[4] = {0x0080FFFF, 0x0000FF00, 0x00FF0000, 0x00808080};
    // The first four slots get a percentage and a colour; the remaining ones are filled with 0 and
    // 0x00FFFFFF, so the later slots have defined values too.
    for (int i = 0; i < SENS_BAND_SLOTS; ++i) {
      o->percents[i] = i < 4 ? percents[i] : 0;
      o->colours[i] = i < 4 ? colours[i] : 0x00FFFFFF;
    }
    if (input_next_line(0, 0)) read_toptset(input_line(), o, SENSITIVITY_LINE);
    at_least_one(&o->strips_per_window);
    at_least_one(&o->maximum_windows);
    // show_bands matters only when the selection is neither 0 nor 1: the default selection 4 gives
    // 0x001E0080 with bands and 0x002D0080 without.
    record->display_word = o->selection == 0   ? 0x001E0060u
                           : o->selection == 1 ? 0x001E0070u
                           : o->show_bands     ? 0x001E0080u
                                               : 0x002D0080u;
    record->callback = sensitivity_graph_run;
  } else if (out) {
    write_toptset(out, o, SENSITIVITY_LINE);
  }
  return int(sizeof(sensitivity_graph_options));
}

void install_strip_graph_tools() {
  // Entries are matched by their kind and not by position, so the table may be reordered; entries
  // of other kinds keep their handlers.
  for (tool_kind& kind : tool_table) {
    if (kind.kind == KIND_STRIP_GRAPH) kind.handler = strip_graph_tool_setup;
    if (kind.kind == KIND_SENSITIVITY_GRAPH) kind.handler = sensitivity_graph_tool_setup;
  }
}
