// Reading the settings lines of a model file into the model's settings.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/settings_lines_internal.h"
#include "engine/foundation/var_reference.h"
#include "engine/foundation/vfile.h"

namespace {

// Resets a model's working settings and then fills them from the numbered lines after the marker
// in its file. read_mdl_settings initialises first, finds the text section and its marker, and
// hands the rest to read_lines, which splits it into "N:value" lines. Plain text values go
// straight to the string that text_setting names, while the other numbers are handled in a switch.
// Reference modes span several lines (31 opens a set, 32 an entry, 33 adds points), so
// reference_reader keeps the state between them.
constexpr int MSG_BAD_REFERENCE_MODE = 1818;
constexpr int MSG_TOO_MANY_REFERENCE_MODES = 1819;
constexpr int MSG_TOO_MANY_ENTRIES = 1820;

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// A number at p (blanks skipped first), read in the C locale whatever the
// process locale is; p moves past it.
template <class T>
bool read_number(const char*& p, T* out) {
  const char* s = skip_blanks(p);
  // from_chars does not accept a leading plus sign, so it is stepped over here.
  if (*s == '+') ++s;
  auto [end, ec] = std::from_chars(s, s + std::strlen(s), *out);
  // On failure, which includes a number too large for the type, neither `p` nor `*out` has
  // changed, so callers can keep a default in place.
  if (ec != std::errc()) return false;
  p = end;
  return true;
}
bool read_int(const char*& p, int32_t* out) { return read_number(p, out); }
bool read_double(const char*& p, double* out) { return read_number(p, out); }

bool read_float(const char*& p, float* out) {
  double d;
  if (!read_double(p, &d)) return false;
  *out = static_cast<float>(d);
  return true;
}

// The integers of a "%d,%d,..." value; the missing ones read as 0.
void read_int_list(const char* value, int32_t* out, int count) {
  const char* p = value;
  for (int i = 0; i < count; ++i) {
    out[i] = 0;
    // An item that is no number does not move `p`. "3,,5" still gives 3, 0, 5 because the comma is
    // there to step over, but "3,x,5" gives 3, 0, 0.
    if (!read_int(p, &out[i])) out[i] = 0;
    p = skip_blanks(p);
    if (*p == ',') ++p;
  }
}

// Marks an element (kind 131) selected by name.
void mark_element(model_db model, const char* name) {
  int32_t index = symtab_lookup(model, name);
  // Names that are unknown or belong to another kind of variable are passed over.
  // initialise_settings has cleared the old marks, so the lines build the selection from nothing.
  if (index > 0 && var_kind_of(model, index) == KIND_ELEMENT) var_flags_of(model, index) |= VF_SELECTED;
}

// Maps the line numbers whose value is stored unchanged to their string. Null sends read_lines on
// to its switch, so a number listed here does not reach a case there.
std::string* text_setting(model_db model, int number) {
  model_parts* parts = model_parts_of(model);
  run_options& run = parts->run;
  model_settings& s = parts->settings;
  switch (number) {
    case 4: return &s.time_axis_variable;
    case 5: return &s.workbench_variable;
    case 9: return &run.run_name;
    case 10: return &run.change_files;
    case 11: return &run.optimiser_control;
    case 12: return &run.payoff_definition;
    case 13: return &run.data_files;
    case 14: return &run.base_run;
    case 17: return &run.save_list;
    case 18: return &run.sensitivity_control;
    case 20: return &run.sensitivity_save_list;
    case 21: return &run.run_comment;
    case 28: return &run.postprocess_commands;
    case 29: return &run.preprocess_commands;
    case 35: return &s.date_label;
    case 36: return &s.date_format;
    default: return nullptr;
  }
}

// Reference modes: sets of entries, each a variable and its points.
struct reference_reader {
  model_db model;
  model_settings* s;
  // Points into the entries of a set, which may move when an entry is added. It is therefore
  // cleared before a push and taken anew after it.
  reference_mode_entry* entry = nullptr;

  // Null after a refused set line, which stores -1 as the current mode; the entry lines that
  // follow it are then dropped.
  reference_mode_set* current_set() {
    if (s->current_reference_mode < 0 || s->current_reference_mode >= static_cast<int32_t>(s->reference_modes.size()))
      return nullptr;
    return &s->reference_modes[s->current_reference_mode];
  }
  // The last entry keeps the points actually read.
  void complete_entry() {
    // While points are read, declared_points is the upper limit; here it becomes the number that
    // arrived. An entry declared with 5 points that got 3 ends with 3.
    if (entry) entry->declared_points = static_cast<int32_t>(entry->x.size());
    entry = nullptr;
  }
  void begin_set(const char* value) {
    // Closes the open entry before any check, so points after a refused set line cannot land in
    // the previous set.
    complete_entry();
    if (static_cast<int32_t>(s->reference_modes.size()) >= REFERENCE_MODE_SETS) {
      report_numbered(LEVEL_ERROR, MSG_TOO_MANY_REFERENCE_MODES, value);
      s->current_reference_mode = -1;
      return;
    }
    const char* p = value;
    int32_t count = 0;
    bool ok = read_int(p, &count);
    p = skip_blanks(p);
    if (!ok || count < 1 || *p != ',') {
      report_numbered(LEVEL_ERROR, MSG_BAD_REFERENCE_MODE);
      s->current_reference_mode = -1;
      return;
    }
    reference_mode_set set;
    set.name = p + 1;
    // Rounds up to the next multiple of ten above the count, which leaves room to add entries: 7
    // gives 10, and 10 gives 20.
    set.capacity = (count / 10) * 10 + 10;
    s->reference_modes.push_back(std::move(set));
    s->current_reference_mode = static_cast<int32_t>(s->reference_modes.size() - 1);
  }
  bool reference_exists(const std::string& text) {
    // When the resolver is installed its answer is final; the name checks below serve only without
    // it.
    if (settings_lines_links.reference_resolves) return settings_lines_links.reference_resolves(model, text.c_str());
    // The parser takes a writable buffer, so it works on a copy and the caller's text stays whole
    // for storing.
    std::string copy = text;
    var_reference record{};
    if (!parse_variable_reference(copy.data(), &record, true, false)) return false;
    if (symtab_lookup(model, record.name) <= 0) return false;
    for (int32_t i = 0; i < record.subscript_count; ++i)
      if (symtab_lookup(model, record.subscripts[i]) <= 0) return false;
    return !record.incomplete;
  }
  void begin_entry(const char* value) {
    reference_mode_set* set = current_set();
    if (!set) return;
    if (static_cast<int32_t>(set->entries.size()) >= set->capacity) {
      report_numbered(LEVEL_ERROR, MSG_TOO_MANY_ENTRIES, value);
      return;
    }
    complete_entry();
    const char* p = value;
    int32_t count = 0;
    bool ok = read_int(p, &count);
    p = skip_blanks(p);
    // The previous entry is already closed at this point, so a malformed line, or a reference that
    // does not exist, leaves no open entry and its points lines are ignored.
    if (!ok || count < 1 || *p != ',') return;
    std::string reference = skip_blanks(p + 1);
    if (!reference_exists(reference)) return;
    reference_mode_entry e;
    e.reference = reference;
    e.declared_points = count;
    set->entries.push_back(std::move(e));
    entry = &set->entries.back();
  }
  void add_points(const char* value) {
    if (!entry) return;
    // Each "(" starts a new try, so a malformed pair costs that pair alone. "(0,1)(2,3.5)" adds 0
    // and 2 to x, and 1 and 3.5 to y; several lines can add to one entry.
    for (const char* p = std::strchr(value, '('); p; p = std::strchr(p + 1, '(')) {
      const char* q = p + 1;
      float x, y;
      if (!read_float(q, &x)) continue;
      q = skip_blanks(q);
      if (*q != ',') continue;
      ++q;
      if (!read_float(q, &y)) continue;
      // Points beyond the declared count are dropped. Both numbers have been read before either is
      // stored, which keeps x and y the same length.
      if (static_cast<int32_t>(entry->x.size()) >= entry->declared_points) continue;
      entry->x.push_back(x);
      entry->y.push_back(y);
    }
  }
};

void read_lines(model_db model, const std::string& folder, const std::string& lines) {
  model_parts* parts = model_parts_of(model);
  model_settings& s = parts->settings;
  run_options& run = parts->run;
  reference_reader references{model, &s};
  // -1 stands for "no such line"; values read are masked to 0 to 255 and cannot be mistaken for
  // it.
  int32_t flags = -1;
  int32_t flags2 = -1;
  bool synonyms_seen = false;
  bool aliases_seen = false;

  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(at, end - at);
    // Moves on before any of the checks below, so a line skipped with `continue` is not read
    // again.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const char* p = line.c_str();
    int32_t number = 0;
    // Lines that do not begin with a number and a colon are skipped without a message.
    if (!read_int(p, &number)) continue;
    p = skip_blanks(p);
    if (*p != ':') continue;
    const char* value = p + 1;

    if (std::string* text = text_setting(model, number)) {
      *text = value;
      continue;
    }
    switch (number) {
      case 1: {
        std::string run_file = value;
        // A run already listed is taken out and put in front, so the last line read ends up first
        // without duplicates: lines a, b, a leave a, b.
        for (auto it = s.loaded_runs.begin(); it != s.loaded_runs.end(); ++it)
          if (*it == run_file) {
            s.loaded_runs.erase(it);
            break;
          }
        s.loaded_runs.insert(s.loaded_runs.begin(), run_file);
        if (settings_lines_links.load_run) settings_lines_links.load_run(model, value);
        break;
      }
      case 6:
        mark_element(model, value);
        break;
      case 8: {
        s.graph_file = value;
        if (settings_lines_links.load_graph_file && *value) {
          // The setting keeps the name as the line gave it; the extension and the folder go only
          // into the path used for loading.
          const char* named = add_standard_extension(value, FT_QGD, 0);
          const char* path = canonical_path(folder.c_str(), named);
          int set = settings_lines_links.load_graph_file(model, path);
          // The set number is kept in one byte, so 0 (failed) and anything above 255 leave the
          // model's byte unchanged.
          if (set > 0 && set < 256) model_byte_of(model, MDB_BYTE_GRAPH_SET) = static_cast<uint8_t>(set);
        }
        break;
      }
      case 15: {
        int32_t v[6];
        // Missing numbers read as 0, so a short line clears the remaining switches: "15:0,1" turns
        // resume on and sets the other five to 0.
        read_int_list(value, v, 6);
        run.step_error_files = static_cast<uint8_t>(v[0]);
        run.resume = static_cast<uint8_t>(v[1]);
        run.kalman = static_cast<uint8_t>(v[2]);
        run.integration_method = static_cast<uint8_t>(v[3]);
        run.step_error_count = static_cast<uint8_t>(v[4]);
        run.minimal_memory = static_cast<uint8_t>(v[5]);
        break;
      }
      case 19: {
        int32_t v[2];
        // A value that is missing here becomes 0 as well; it does not keep the default zoom of
        // 100.
        read_int_list(value, v, 2);
        s.sketch_zoom = static_cast<int16_t>(v[0]);
        s.sketch_first_view = static_cast<int16_t>(v[1]);
        break;
      }
      case 22:
        if (!synonyms_seen) s.unit_synonyms.clear();
        synonyms_seen = true;
        s.unit_synonyms.push_back(value);
        break;
      case 23: {
        float t;
        const char* q = value;
        // If the number does not read, the time stays at the "not available" value that
        // initialise_settings gave it.
        if (read_float(q, &t)) run.resume_time = t;
        break;
      }
      case 24:
      case 25:
      case 26: {
        // Kept as doubles, read as single precision as they were written.
        float t;
        const char* q = value;
        if (!read_float(q, &t)) break;
        (number == 24 ? s.start_time : number == 25 ? s.stop_time : s.special_time) = t;
        break;
      }
      case 27:
      case 34: {
        const char* q = value;
        int32_t v;
        if (read_int(q, &v)) (number == 27 ? flags : flags2) = v & 0xFF;
        break;
      }
      case 30:
        if (!aliases_seen) s.spread_aliases.clear();
        aliases_seen = true;
        s.spread_aliases.push_back(value);
        break;
      case 31:
        references.begin_set(value);
        break;
      case 32:
        references.begin_entry(value);
        break;
      case 33:
        references.add_points(value);
        break;
      case 37:
      case 38:
      case 39:
      case 40:
      case 41: {
        const char* q = value;
        int32_t v;
        if (!read_int(q, &v)) break;
        int32_t* target[] = {&s.start_year, &s.start_month, &s.start_day, &s.time_unit, &s.date_display};
        *target[number - 37] = v;
        break;
      }
      default:
        break;  // unknown numbers are skipped
    }
  }
  // The last entry has no later set or entry line to close it, so its point count is settled here.
  references.complete_entry();
  if (flags >= 0) {
    s.has_model_flags = true;
    s.model_flags = static_cast<uint8_t>(flags);
  }
  if (flags2 >= 0) {
    s.has_model_flags2 = true;
    s.model_flags2 = static_cast<uint8_t>(flags2);
  }
}

int initialise_settings(model_db model) {
  model_parts* parts = model_parts_of(model);
  // The callers and read_lines rely on this check and use the model's parts without testing them
  // again.
  if (!parts) return 0;
  // The settings must be fresh: a second call for the same model reports an internal error and
  // changes nothing.
  if (parts->settings.initialised) {
    report_message(LEVEL_INTERNAL, "RMS3321");
    return 0;
  }
  parts->settings = model_settings{};
  parts->settings.initialised = true;
  parts->run.resume_time = na_value();
  if (model == current_model) parts->settings.time_axis_variable = "Time";
  // Line 6 marks the selected elements again.
  for_each_record_slot(model, [&](int32_t index) {
    if (var_kind_of(model, index) == KIND_ELEMENT) var_flags_of(model, index) &= static_cast<uint16_t>(~VF_SELECTED);
  });
  return 1;
}

}  // namespace

std::string settings_file_path(const char* folder, const char* file_name) {
  const char* name = file_name && *file_name ? file_name : "mdl.tmp";
  return canonical_path(folder && *folder ? folder : nullptr, name);
}

int read_mdl_settings(model_db model, const char* folder, const char* file_name, int mode) {
  if (!initialise_settings(model)) return 0;
  if (mode != 1) return 1;
  uint32_t text_offset = text_section_offset(model);
  std::string path = settings_file_path(folder, file_name);
  std::string section;
  // A missing section, file or marker is no error: the model keeps its initial settings and the
  // result is still 1.
  if (!read_text_section(path.c_str(), text_offset, &section)) return 1;
  int64_t marker = marker_position(section);
  if (marker < 0) return 1;
  // Skips whatever else stands on the marker line; the settings begin after its line end.
  size_t first_line = section.find('\n', static_cast<size_t>(marker));
  if (first_line == std::string::npos) return 1;
  read_lines(model, folder ? folder : "", section.substr(first_line + 1));
  return 1;
}
