/*
 * Defines the word lists offered by the graph and table pages, and turns a series type code into
 * its name. The position of a word is what counts: reordering a list or inserting in its middle
 * makes a stored index mean another word, so new words belong at the end. The lists hold only
 * pointers to literals and nothing has to be freed. SeriesTypeName works from an array of its own,
 * numbered by series type code.
 */
#include "prop/graphs/graph_words.h"

namespace graph_words {

// The array behind a list at namespace scope lives as long as the list itself, and copies of the
// list share it. The extern declarations in the header give these const objects external linkage,
// so the header has to be included here.
const word_list pen_styles = {u"Solid", u"Dash", u"Dot", u"DashDot", u"DashDotDot", u"Clear", u"InsideFrame", u"SmallDots"};
// An index has meaning only together with its list: Clear is 1 here but 5 in pen_styles, and Cross
// is 6 here but 4 in pointer_styles.
const word_list fill_patterns = {u"Solid",     u"Clear",          u"Horizontal", u"Vertical",   u"F Diagonal",
                                 u"B Diagonal", u"Cross",         u"Diag Cross", u"Fill 80",    u"Fill 60",
                                 u"Fill 40",    u"Fill 20",       u"Fill 10",    u"Zig Zag",    u"Vert Small",
                                 u"Horiz Small", u"Diag Small",   u"Back Diag Small", u"Cross Small",
                                 u"Back Cross Small"};
const word_list pointer_styles = {u"Rectangle", u"Circle",   u"Triangle", u"DownTriangle", u"Cross",
                                  u"DiagCross", u"Star",     u"Diamond",  u"SmallDot",     u"Nothing",
                                  u"LeftTriangle", u"RightTriangle", u"Hexagon"};
const word_list treat_nulls = {u"DontPaint", u"Skip", u"Ignore"};
const word_list pen_end_styles = {u"Round", u"Square", u"Flat"};
const word_list bar_styles = {u"Rectangle", u"Pyramid", u"InvPyramid", u"Cylinder", u"Ellipse",
                              u"Arrow",     u"RectGradient", u"Cone",  u"Bevel",    u"SlantCube",
                              u"Diamond",   u"InvArrow", u"InvCone",   u"Custom",   u"RoundRectangle"};
// The three stacking lists number their words differently. The 100% entry is 3 here, 2 in
// area_stack and 3 in stack_modes, while index 1 means Overlap, Stacked and Side in turn, so one
// list cannot stand in for another.
const word_list line_stack = {u"None", u"Overlap", u"Stack", u"Stack100"};
const word_list area_stack = {u"maNone", u"Stacked", u"Stacked 100%"};
const word_list stack_modes = {u"None", u"Side", u"Stacked", u"Stacked 100%", u"Side All", u"Self Stack"};
const word_list cursors = {u"AppStart", u"Arrow",    u"Cross",    u"Default",  u"Drag",   u"HandPoint",
                           u"Help",     u"HourGlass", u"HSplit",  u"IBeam",    u"MultiDrag", u"No",
                           u"NoDrop",   u"SizeAll",  u"SizeNESW", u"SizeNS",   u"SizeNWSE", u"SizeWE",
                           u"SQLWait",  u"TeeHand",  u"UpArrow",  u"VSplit"};
// The two axis lists run in parallel: 2 is the entry for both axes and 3 the custom one in each.
const word_list horiz_axes = {u"TopAxis", u"BottomAxis", u"BothHorizAxis", u"CustomHorizAxis"};
const word_list vert_axes = {u"LeftAxis", u"RightAxis", u"BothVertAxis", u"CustomVertAxis"};
const word_list sort_orders = {u"None", u"Ascending", u"Descending"};
// These entries are patterns, not names. The backslashes only escape the quotes for the compiler:
// entry 7 reads #.0 "x10" E+0, with the quotes as part of the text.
const word_list number_formats = {u"#,##0.###", u"0",     u"0.0",        u"0.#", u"#.#", u"#,##0.00;(#,##0.00)",
                                  u"00e-0",     u"#.0 \"x10\" E+0", u"#.# x10E-#"};
const word_list plot_orders = {u"Loop runs first then params", u"Reverse loop: Runs first then params",
                               u"Loop params first then runs", u"Reverse loop: Params first then runs"};
const word_list series_modes = {u"Display all vals", u"Display at time"};
const word_list graph_runs = {u"All runs", u"Run number", u"Run name", u"Active run only"};
const word_list subscript_expansion = {u"All", u"Selected", u"Single"};
const word_list bound_types = {u"Multiplier", u"Value", u"Parameter"};
// Axis captions take 0 to 5, the graph's titles and footers 6 to 9, and the legend title 10. A
// further axis caption placed beside the others would push Graph title text from 6 to 7.
const word_list label_targets = {u"Axis caption left",    u"Axis caption right",      u"Axis caption top",
                                 u"Axis caption bottom",  u"Axis caption depth right", u"Axis caption depth top",
                                 u"Graph title text",     u"Graph sub title text",    u"Graph subfooter text",
                                 u"Graph footer text",    u"Legend title"};
const word_list multiple_pies = {u"Automatic", u"Disabled"};
// Default is entry 10, not the first; a record holding 0 means TeeChart.
const word_list palettes = {u"TeeChart", u"Excel",  u"Victorian", u"Pastel", u"Solid",     u"Classic",
                            u"Web",      u"Modern", u"Rainbow",   u"WindowsXP", u"Default", u"MacOS",
                            u"WinVista", u"Opera",  u"Warm",      u"Cool",   u"BlackIsBack"};
const word_list group_styles = {u"None", u"Below %", u"Below value"};
const word_list mark_styles = {u"Value",        u"Percent",    u"Label",          u"LabelPercent", u"LabelValue",
                               u"Legend",       u"PercentTotal", u"LabelPercentTotal", u"XValue",   u"XY",
                               u"SeriesTitle",  u"PointIndex", u"PercentRelative"};
// Center comes last, so 1 means Right, not the middle.
const word_list text_aligns = {u"Left", u"Right", u"Center"};
const word_list arrow_heads = {u"None", u"Line", u"Solid"};
const word_list margin_units = {u"PercentFont", u"PercentSize", u"Pixels"};
const word_list bevels = {u"None", u"Lowered", u"Raised"};

const word_list table_types = {u"Output: time series", u"Input: 1d subscripted constants"};
// Top and bottom have no centre entry, which makes seven words and not nine. Row and column
// therefore cannot be worked out by dividing the index by 3: 5 is Bottom left.
const word_list alignments = {u"Centre left", u"Centre centre", u"Centre right", u"Top left",
                              u"Top right",   u"Bottom left",   u"Bottom right"};
const word_list gridlines = {u"Show no gridlines", u"Show horizontal lines", u"Show vertical lines",
                             u"Show both gridlines"};
// The groups order their targets differently: formatting runs column, row, cell (2 to 4),
// disabling runs cell, row, column (9 to 11). Enabling follows the latter order three places on
// (12 to 14).
const word_list format_types = {u"Insert vertical seperator", u"Insert horizontal seperator", u"Format column",
                                u"Format row",                u"Format cell",                 u"Autosize row",
                                u"Autosize column",           u"Autosize all rows",           u"Autosize all columns",
                                u"Disable cell",              u"Disable row",                 u"Disable column",
                                u"Enable cell",               u"Enable row",                  u"Enable column"};
const word_list row_types = {u"Time series output", u"Time series input",          u"Single value output",
                             u"Single value input", u"Input 1d subscripted params", u"Input 2d subscript",
                             u"Output 2d subscript", u"Seperator",                 u"Comment"};

// This numbering is not that of SeriesTypeName: Pie is 2 here and 5 there, Area 8 and 3, Gantt 12
// and 8. Line (0) and Point (4) agree, so a mix-up would not show with those.
const word_list graph_types = {u"Line",           u"Vertical Bar",      u"Pie",   u"Radar",
                               u"Point",          u"Horiz. Bar",        u"Stack. Vert. Bar",
                               u"Stack. Horiz. Bar", u"Area",           u"Stacked Area",
                               u"Stack. V. Subsc. Bar", u"Stack. H. Subsc. Bar", u"Gantt", u"Sensitivity"};
// Entries 0 to 8 match mark_styles in order and differ only in spacing; mark_styles goes on to 12,
// and those last four have no word here.
const word_list data_label_styles = {u"Value",  u"Percent",       u"Label",               u"Label Percent", u"Label Value",
                                     u"Legend", u"Percent Total", u"Label Percent Total", u"X Value"};
const word_list values_at_time = {u"Initial Time", u"Special Time", u"Final Time", u"Custom"};

}  // namespace graph_words

const char16_t* SeriesTypeName(int code) {
  // Indexed directly by the code: 0 is Line, 6 FastLine, 32 HighLow, 64 LinePoint. The array is
  // static and holds literals, so a returned pointer stays valid.
  static const char16_t* const names[] = {
      u"Line",      u"Bar",        u"HorizBar",   u"Area",           u"Point",        u"Pie",       u"FastLine",
      u"Shape",     u"Gantt",      u"Bubble",     u"Arrow",          u"Candle",       u"Polar",     u"Surface",
      u"Volume",    u"ErrorBar",   u"Bezier",     u"Contour",        u"Error",        u"Point3D",   u"Radar",
      u"Clock",     u"WindRose",   u"Bar3D",      u"ImageBar",       u"Donut",        u"TriSurface", u"Box",
      u"HorizBox",  u"Histogram",  u"ColorGrid",  u"BarJoin",        u"HighLow",      u"Waterfall", u"Smith",
      u"Pyramid",   u"Map",        u"HorizLine",  u"Funnel",         u"Calendar",     u"HorizArea", u"PointFigure",
      u"Gauge",     u"Vector3D",   u"Tower",      u"PolarBar",       u"Bubble3D",     u"HorizHistogram",
      u"VolumePipe", u"IsoSurface", u"Darvas",    u"HighLowLine",    u"PolarGrid",    u"DeltaPoint", u"ImagePoint",
      u"Organizational", u"World", u"TagCloud",   u"Kagi",           u"Renko",        u"NumericGauge",
      u"LinearGauge", u"CircularGauge", u"BigCandle", u"LinePoint"};
  // The range test below repeats the number 65, so a name added or dropped without changing it
  // stops the build. Two names swapped would go unnoticed.
  static_assert(sizeof(names) / sizeof(names[0]) == 65);
  // 1000 lies far beyond the last index, 64, and needs a test of its own.
  if (code == 1000) return u"scKnob";
  if (code >= 0 && code < 65) return names[code];
  // Negative codes, 65 to 999 and those above 1000 end here with an empty string instead of null,
  // so the result can be used as text without a test.
  return u"";
}
