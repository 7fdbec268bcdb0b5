// The dataset model: time bases with their axes, data variables with one
// element record per element combination, and the element names they use.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/import/dataset.h"

namespace {

// Collects what a reading finds into an in-memory dataset for the run file writer. Names enter the
// symbol table as time bases or elements, times go into the axis of the current time base, and a
// variable gets one record per element combination. An axis keeps its times sorted beside the
// number each got on arrival. Values refer to that number, so a late time can go in the middle
// without touching values already stored.
constexpr int MSG_OTHER_TIME_BASE = 141;
constexpr int MSG_OTHER_ELEMENT_COUNT = 142;

// Names of a dataset are made without asking: the user asked for the
// conversion, not for each name.
struct unasked_names {
  // The earlier value is kept because the flag may already be raised; early returns restore it
  // too.
  int32_t was = building_subscript_ranges;
  unasked_names() { building_subscript_ranges = 1; }
  ~unasked_names() { building_subscript_ranges = was; }
};

uint32_t float_word(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

void make_time_base(dataset_model* d, int32_t v) {
  var_kind_of(d->model, v) = KIND_TIME_BASE;
  uint32_t* r = var_record(d->model, v);
  r[VR_RANGE] = float_word(0.0f);
  r[VR_INCREMENT] = float_word(1.0f);
  r[VR_TIME_BASE] = static_cast<uint32_t>(v);
  if (r[VR_DESCRIPTOR] == 0) r[VR_DESCRIPTOR] = 5;
  // Indexing creates the empty axis, so a time base without times still gets a slot in
  // assign_dataset_slots.
  d->axes[v];
}

}  // namespace

float dataset_time_tolerance = 0.0f;

float dataset_tolerance_setting() {
  // Zero stands for no usable setting: NaN, infinity and values not above zero all end there.
  float t = engine_settings.data_time_tolerance;
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

dataset_model* create_dataset_model(const char* name) {
  auto* d = new dataset_model;
  d->model = model_create(name, 0);
  int32_t time = symtab_lookup(d->model, NAME_TIME);
  make_time_base(d, time);
  d->current_time_base = time;
  // The writer compares this count with 1 before it gives its one-value-a-time hint, so it has to
  // start from zero.
  message_level_counts[LEVEL_ERROR] = 0;
  return d;
}

void free_dataset_model(dataset_model* d) {
  if (!d) return;
  // A reading cut short leaves its source open; sources below it are not ours.
  if (d->input_base >= 0)
    while (input_depth() > d->input_base) input_file_pop();
  if (d->model) model_free(d->model);
  delete d;
}

int32_t time_axis_insert(dataset_model* d, float time, int exact) {
  dataset_time_axis& axis = d->axes[d->current_time_base];
  float tol = exact ? 0.0f : dataset_time_tolerance;
  std::vector<float>& t = axis.times;
  // The first time not below time - tol; it matches when within time + tol.
  auto at = std::lower_bound(t.begin(), t.end(), time - tol);
  // The result is the arrival number, not the sorted place. With a tolerance of 0 only an equal
  // time matches.
  if (at != t.end() && *at <= time + tol) return axis.insertion[static_cast<size_t>(at - t.begin())];
  // Worked out before the insert, which makes the iterator invalid.
  size_t place = static_cast<size_t>(at - t.begin());
  auto previous = static_cast<int32_t>(t.size());
  t.insert(at, time);
  axis.insertion.insert(axis.insertion.begin() + static_cast<std::ptrdiff_t>(place), previous);
  // Without a tolerance of their own, data make theirs from the spacing of
  // the times seen so far.
  if (engine_settings.data_time_tolerance <= 0.0f && previous > 0) {
    float span = t.back() - t.front();
    if (dataset_time_tolerance != 0.0f) {
      // The tolerance can shrink here but not grow. Times 0 and 1 give 0.25; adding 0.5 then
      // offers 0.4 x 0.5 = 0.2 from the gaps and 1 / 4 / 2 = 0.125 from the span, so 0.125 stands.
      float tol_new = dataset_time_tolerance;
      if (place > 0) tol_new = std::min(tol_new, 0.4f * (time - t[place - 1]));
      if (place + 1 < t.size()) tol_new = std::min(tol_new, 0.4f * (t[place + 1] - time));
      tol_new = std::min(tol_new, span / 4.0f / static_cast<float>(previous));
      dataset_time_tolerance = tol_new;
    } else {
      dataset_time_tolerance = span / 4.0f;
    }
  }
  return previous;
}

int32_t enter_time_base(dataset_model* d, const char* name) {
  unasked_names unasked;
  int32_t v = symtab_lookup(d->model, name);
  if (v == 0) {
    v = symtab_insert(d->model, name);
    if (v <= 0) return 0;
    make_time_base(d, v);
    return v;
  }
  // A name already in use for something else is refused with 0, not turned into a time base.
  return var_kind_of(d->model, v) == KIND_TIME_BASE ? v : 0;
}

int32_t enter_element_name(dataset_model* d, const char* name) {
  unasked_names unasked;
  // The kind of an existing name is not checked here; build_element_ranges reports elements of
  // another kind.
  int32_t v = symtab_lookup(d->model, name);
  if (v == 0) v = symtab_insert(d->model, name);
  return v > 0 ? v : 0;
}

dataset_element_record* add_data_variable(dataset_model* d, int32_t variable, const int32_t* elements,
                                          int32_t element_count) {
  model_db m = d->model;
  uint32_t* r = var_record(m, variable);
  // The first call ties the variable to the current time base; a later call under another one is
  // refused before its kind is touched.
  if (r[VR_TIME_BASE] == 0) {
    r[VR_TIME_BASE] = static_cast<uint32_t>(d->current_time_base);
  } else if (static_cast<int32_t>(r[VR_TIME_BASE]) != d->current_time_base) {
    report_numbered(LEVEL_ERROR, MSG_OTHER_TIME_BASE, var_name(m, variable),
                    var_name(m, static_cast<int32_t>(r[VR_TIME_BASE])), var_name(m, d->current_time_base));
    return nullptr;
  }
  var_kind_of(m, variable) = KIND_DATASET_VARIABLE;
  if (r[VR_DESCRIPTOR] == 0) r[VR_DESCRIPTOR] = 5;
  dataset_variable& dv = d->variables[variable];
  element_count = std::min(element_count, DATASET_MAX_ELEMENTS);
  for (dataset_element_record& e : dv.records) {
    if (e.element_count != element_count) {
      report_numbered(LEVEL_ERROR, MSG_OTHER_ELEMENT_COUNT, var_name(m, variable), e.element_count, element_count);
      return nullptr;
    }
    // A repeated combination gives back its record, so values gather in one place. With no
    // elements the comparison is trivially true, which leaves a scalar with a single record.
    if (std::equal(elements, elements + element_count, e.elements)) return &e;
  }
  dataset_element_record& e = dv.records.emplace_back();
  e.element_count = element_count;
  std::copy(elements, elements + element_count, e.elements);
  return &e;
}
