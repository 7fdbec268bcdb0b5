#pragma once
// The fixed lists of words the graph and table pages offer; a record keeps
// the index of the entry chosen.
#include <initializer_list>

using word_list = std::initializer_list<const char16_t*>;

namespace graph_words {

extern const word_list pen_styles;
extern const word_list fill_patterns;
extern const word_list pointer_styles;
extern const word_list treat_nulls;
extern const word_list pen_end_styles;
extern const word_list bar_styles;
extern const word_list line_stack;
extern const word_list area_stack;
extern const word_list stack_modes;
extern const word_list cursors;
extern const word_list horiz_axes;
extern const word_list vert_axes;
extern const word_list sort_orders;
extern const word_list number_formats;
extern const word_list plot_orders;
extern const word_list series_modes;
extern const word_list graph_runs;
extern const word_list subscript_expansion;
extern const word_list bound_types;
extern const word_list label_targets;
extern const word_list multiple_pies;
extern const word_list palettes;
extern const word_list group_styles;
extern const word_list mark_styles;
extern const word_list text_aligns;
extern const word_list arrow_heads;
extern const word_list margin_units;
extern const word_list bevels;
// Tables.
extern const word_list table_types;
extern const word_list alignments;
extern const word_list gridlines;
extern const word_list format_types;
extern const word_list row_types;
// Graph control pages.
extern const word_list graph_types;
extern const word_list data_label_styles;
extern const word_list values_at_time;

}  // namespace graph_words

// The chart component's name of a series type code ("Line" ... "LinePoint",
// "scKnob" for 1000); empty for codes it does not name.
const char16_t* SeriesTypeName(int code);
