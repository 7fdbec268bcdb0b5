#pragma once
// Where the lookup editor's points go: the working copies of the coming
// run (never the loaded model's own lookups), and during Flexitune the
// prepared run as well, so that the re-run follows the points at once.
#include <cstdint>
#include <vector>

// Whether an interactive run (Flexitune) is active.
bool lookup_live_active();
// The model's option to re-run only when the mouse is released.
bool lookup_rerun_on_release();
// While Flexitune is active, with at least 2 points and no run step in
// progress: the points into the working record (and the prepared run), and
// with `request` a re-run.
void store_lookup_live(bool request);
// The final write-back of the points into the working record (a re-run
// asked for during Flexitune). 1 when written.
int write_back_lookup();
// The working points of a lookup record; false when there are none.
bool read_working_lookup(int32_t record, std::vector<float>* x, std::vector<float>* y);
// Reset during Flexitune: the points the lookup had when Flexitune began.
bool read_base_lookup(int32_t record, std::vector<float>* x, std::vector<float>* y);
// Writes the points into record `record` of encoded lookup records over the
// words of their point block: in place when the record's arrays are its own
// and hold them (*room, when given, is what they are known to hold, and is
// updated), else in fresh arrays with room for `room_wanted` points; the old
// arrays are reused when they end the block. 1 when written.
int put_lookup_points(std::vector<uint8_t>& records, std::vector<uint32_t>& words, int32_t record,
                      const std::vector<float>& x, const std::vector<float>& y, int32_t room_wanted,
                      int32_t* room);
// A new editor: the prepared run's arrays are known by their count again.
void forget_lookup_run_capacity();
