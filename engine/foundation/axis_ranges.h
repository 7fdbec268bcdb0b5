#pragma once
// Readable axis ranges, shared by every picture the engine draws with axes
// (the graph-type tools and the lookup editor), so that all of them round
// their axes the same way. Plot units are engine/analysis/axis_scale.h.

// The largest single-precision float: no axis range reaches beyond it.
constexpr double AXIS_LIMIT = 3.4028234663852886e38;

// `value` rounded to a readable number below it (`down` non-zero) or above
// it, relative to `span`, the width of the data. Rounding down is strict:
// 100 rounds down to 90, while 100 rounds up to 100.
double nice_number(double value, double span, int down);
// A readable axis range that holds min..max: zero kept as an end when the
// data come close to it, a symmetric axis for mixed data of similar reach.
void nice_axis_range(double min, double max, double* lower, double* upper);
// min..max rounded outward to the first decimal digit that gives at least
// about four steps; an empty range gets `nice_axis_range`.
void round_axis_range(double min, double max, double* lower, double* upper);
// Divisions of an x axis of `span` units: about 5 to 20 steps of a round
// size (spans 100, 20, 1, 3 and 0.5 give 20, 20, 10, 15 and 5); a span of
// 0 or of 10000 and more gets `fallback`.
int automatic_x_divisions(double span, int fallback);

