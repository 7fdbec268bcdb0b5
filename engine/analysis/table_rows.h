#pragma once
// The time rows of the table tools: which saved points of the first run a
// table shows as its columns, at a chosen interval, and the pairing of
// another series' points with those rows.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"

// The largest distance in time at which a series point still counts for a
// table row; set by compute_table_rows.
extern float table_row_tolerance;
// More rows than this are cut (1724).
constexpr int TABLE_MOST_ROWS = 8000;

// The rows of a table over `run`'s saved times on the time axis named
// `time_axis` ("Time" or a time base): `times` receives the run's saved
// times, `rows` the positions in `times` of the table's rows, from `start`
// by `interval` up to `stop`, then the point of the special time (or the
// last point). Null bounds take the model's analysis start, stop and
// special time. 1 on success; 0 after message 1723 when the time axis has
// no point in the run.
int compute_table_rows(model_db model, const char* time_axis, std::vector<float>* times,
                       std::vector<int32_t>* rows, float interval, const float* start, const float* stop,
                       const float* special, char run_kind, int run);
// One value per table time (`time_count` ascending times): the series point
// nearest to it within the row tolerance, each point serving one table time
// at most, NA where none is near.
void align_series_to_rows(const float* values, const float* table_times, int32_t time_count,
                          const float* series_times, int32_t series_count, float* out);
// A value of the analysis window (a time of the model) on the model's time
// axis: the time base's value there, or the time itself when the axis is
// Time. As a duration the time base's start is not added.
double time_axis_value(model_db model, double time, bool duration);
// The display name of the model's time-axis variable ("Time" when none).
const char* time_axis_name(model_db model);
