// Writing the working copies of the coming run as a change file: the
// constants, lookups and texts that differ from the base (mode 0), all of
// them (mode 1), or the base's own (mode 2).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/compile_model.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_changes_names.h"

namespace {

constexpr int MSG_BASE_NOT_OPEN = 1009;
constexpr int MSG_CANNOT_CREATE = 1010;
constexpr int MSG_OTHER_MODEL = 1011;
constexpr int MSG_OTHER_MODEL_TEXT = 1012;

// The variable and offset travel with the place so that the element's name can still be built once
// the list is sorted.
struct place {
  int64_t at;        // value slot, lookup record or text slot
  int32_t variable;
  int64_t offset;
};

// The places of every element of the variables of one kind, in place order.
std::vector<place> places_of_kind(model_db model, uint8_t kind) {
  // The elements of one variable take consecutive places from its VR_SLOT: a first place of 40
  // with three elements gives 40, 41 and 42, with offsets 0, 1 and 2.
  std::vector<place> places;
  for (int32_t v : model_parts_of(model)->variable_list) {
    if (!model_valid_index(model, v) || var_kind_of(model, v) != kind) continue;
    uint32_t first = var_record(model, v)[VR_SLOT];
    int64_t n = variable_element_count(model, v);  // 1 for a scalar
    for (int64_t i = 0; i < n; ++i) places.push_back({int64_t(first) + i, v, i});
  }
  std::sort(places.begin(), places.end(), [](const place& a, const place& b) { return a.at < b.at; });
  return places;
}

// The length of x drives the loop, so y must have at least as many points. The line breaks after
// every fourth point except the last: six points come out as four and two.
void write_lookup(FILE* f, const std::string& name, const std::vector<float>& x, const std::vector<float>& y) {
  std::fprintf(f, "%s(\n", name.c_str());
  for (size_t i = 0; i < x.size(); ++i) {
    std::fprintf(f, "(%g,%g)", double(x[i]), double(y[i]));
    if (i + 1 < x.size()) {
      std::fputc(',', f);
      if ((i + 1) % 4 == 0) std::fputc('\n', f);
    }
  }
  std::fputs(")\n", f);
}

// A place past the end, a position of 0 or a missing store all give an empty string, which the
// caller skips.
const char* text_at(handle_block store, const std::vector<uint32_t>& positions, size_t i) {
  uint32_t at = i < positions.size() ? positions[i] : 0;
  return at && store ? hblock_at(store, at) : "";
}

// The base a mode-0 or mode-1 file compares against: a stored run's final
// values and lookups, or the model's own.
struct change_base {
  std::vector<float> values;
  std::vector<uint8_t> records;
  handle_block points = 0;
  // Set only for a block this object must destroy. The model's own points are borrowed and stay
  // unowned; copying an owning object would destroy its block twice.
  bool owns_points = false;
  ~change_base() {
    if (owns_points && points) hblock_destroy(points);
  }
};

}  // namespace

// Returns 0 without a name or model, or when the base run cannot be opened or the file created. A
// 1 does not mean that any change was written.
int write_changes_file(const char* name, int mode) {
  if (!name || !*name || !current_model) return 0;
  model_db model = current_model;
  model_parts* parts = model_parts_of(model);
  if (mode == 2) clear_run_changes();
  change_base base;
  base.values = parts->values;
  base.records = parts->lookup_records;
  base.points = model_word_of(model, MDB_LOOKUP_POINTS);
  reset_run_keep_flags();
  if (mode != 2 && !parts->run.base_run.empty()) {
    int run = open_run_file(parts->run.base_run.c_str());
    // This comes before the output is opened, so an existing file of that name keeps its content
    // when the base fails.
    if (run < 0) {
      close_unkept_runs(0);
      report_numbered(LEVEL_RECOVER, MSG_BASE_NOT_OPEN, parts->run.base_run.c_str());
      return 0;
    }
    // Read into a separate vector, so the model's own values stay the base when the read gives
    // nothing.
    std::vector<float> values(base.values.size(), 0.0f);
    if (read_run_single_values(run, values.data(), int32_t(values.size())) > 0) base.values = values;
    std::vector<uint8_t> records(parts->lookup_records.size(), 0);
    // Records and points are replaced together or not at all, because each record is looked up in
    // the block it came with.
    if (!records.empty())
      if (handle_block chunk = load_run_lookups(run, records.data(), 1)) {
        base.records = records;
        base.points = chunk;
        base.owns_points = true;
      }
  }
  // Nothing below reads the stored run: base holds copies of its values and records and owns its
  // points.
  close_unkept_runs(0);

  FILE* f = std::fopen(name, "w");
  if (!f) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE, name);
    return 0;
  }
  // The file then holds the message text alone, and the call still returns 1.
  if (mode != 2 && run_changes_stale()) {
    clear_run_changes();
    std::fputs(message_text(MSG_OTHER_MODEL_TEXT), f);
    std::fclose(f);
    report_numbered(LEVEL_RECOVER, MSG_OTHER_MODEL);
    return 1;
  }
  const run_working_copies* c = run_changes();
  // Leaves an empty file. Past this point c is non-null in modes 0 and 1, which the loops below
  // rely on.
  if (mode != 2 && !c) {
    std::fclose(f);
    return 1;
  }

  for (const place& p : places_of_kind(model, KIND_CONSTANT)) {
    if (size_t(p.at) >= base.values.size()) continue;
    float b = base.values[size_t(p.at)];
    float w = mode == 2 ? b : c->values[size_t(p.at)];
    // Exact comparison: with a base of 0.5, a working 0.5 is skipped and 0.6 is written.
    if (mode == 0 && w == b) continue;
    std::fprintf(f, "%s = %lg\n", element_reference_name(model, p.variable, p.offset).c_str(), double(w));
  }
  std::vector<float> bx, by, wx, wy;
  change_base working;  // owns the working points for the span of the writing
  handle_block working_points = 0;
  if (c) {
    working.points = working_points = block_of_words(c->lookup_words);
    working.owns_points = true;
  }
  for (const place& p : places_of_kind(model, KIND_LOOKUP)) {
    bool has_base = lookup_record_points(base.records, base.points, p.at, &bx, &by);
    std::string element = element_reference_name(model, p.variable, p.offset);
    if (mode == 2) {
      if (has_base) write_lookup(f, element, bx, by);
      continue;
    }
    if (!lookup_record_points(c->lookup_records, working_points, p.at, &wx, &wy)) continue;
    // One moved point writes the whole lookup. Without base points there is nothing to compare, so
    // it is written too.
    if (mode == 0 && has_base && wx == bx && wy == by) continue;
    write_lookup(f, element, wx, wy);
  }
  handle_block model_texts = model_word_of(model, MDB_TEXT_VALUES);
  for (const place& p : places_of_kind(model, KIND_TEXT)) {
    // Texts are compared with the model's own even when a stored run supplied the base values and
    // lookups.
    const char* own = text_at(model_texts, parts->compile.text_slots, size_t(p.at));
    const char* text = own;
    if (mode != 2) {
      const char* working_one = working_text(int32_t(p.at));
      text = working_one ? working_one : "";
    }
    if (!*text || (mode == 0 && std::strcmp(text, own) == 0)) continue;
    std::fprintf(f, "%s :IS: %s\n", element_reference_name(model, p.variable, p.offset).c_str(), text);
  }
  std::fclose(f);
  return 1;
}
