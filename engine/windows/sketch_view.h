#pragma once
// Making a view of the model's sketch current: its records (after those of
// the master view) copied into a working copy, damaged records dropped,
// arrows checked against the equations, the causes the view does not show
// added as grey shadows, every object sized and every arrow laid out.
#include <cstdint>
#include <vector>

#include "engine/windows/sketch_record.h"

// The causes of one variable: entry 0 the variable itself, then its causes
// sorted by name; flags bit 0 the reference is negated, bit 1 it follows a
// delaying argument; `matched` marks the causes an arrow of the view shows.
struct sketch_cause_list {
  std::vector<int32_t> causes;
  std::vector<uint8_t> flags;
  std::vector<uint8_t> matched;
};
// The number of causes (entries after entry 0).
int collect_causes(model_db model, int32_t variable, sketch_cause_list* list, bool drop_delayed);

// Builds the working copy of view `number` (0-based; -1 a new empty view;
// `step` -1/+1 moves from an unused slot to the next used one). Mode 2 marks
// the added shadows selected; mode 0 resets the scroll origin. 0 when the
// record's lock is not had within 5000 ms, else 1.
int make_sketch_view_current(output_record* record, int number, int step, bool level_shadows, int mode,
                             bool keep_state);
// Frees a working copy and its pictures.
void free_sketch_view_store(sketch_working_view* view);
// The first object showing `variable` as its primary occurrence, else (with
// `accept_secondary`) the last one showing it at all; 0 none.
uint32_t find_sketch_variable_object(const sketch_fields* sketch, int32_t variable, bool accept_secondary);
// Widens the content extent by a box.
void extend_sketch_extent(sketch_fields* sketch, int32_t x, int32_t y, int32_t hw, int32_t hh);

// Largest working copy; past it a view cannot grow.
constexpr uint32_t SKETCH_MAX_OBJECTS = 60000;
