#pragma once
// The series cache: the saved series of a variable from one of the runs in
// use (the current model's displayed runs), aligned to that run's time axis,
// as graphs, tables, exports and the programming interface ask for them again
// and again. Rows are value indices of the current model (row 0 is the axis);
// columns are positions in the list of displayed runs. A column forgets its
// series when another run, or the same run written anew, takes its place,
// and the whole cache goes when the current model changes. The run being
// written (the Flexitune run) is read from its live series and kept in a
// table of its own, which every re-run empties.
#include <cstdint>

#include "engine/foundation/model_db.h"

// The series of value index `row` in run column `column`: the point count
// (0 when the run has no data for it), with the times and values valid until
// the cache is reset or the column's run changes. A series with times of its
// own (data) keeps them; any other is placed on the run's axis (a single
// value repeated, a short series placed by time, points it lacks NA). With
// `axis_name` (other than "Time") the times are that variable's series from
// the same run when it has as many points.
int cached_series_for_timebase(int32_t row, const float** times, const float** values, int column,
                               const char* axis_name);
// The series of variable `name` from the run of column `column` when it has
// exactly `count` points; otherwise `fallback`.
const float* named_axis_series(const char* name, const float* fallback, model_db model, int count, int column);
// Forgets every cached series.
void reset_series_cache();
