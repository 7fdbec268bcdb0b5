// The sensitivity table: the values that a sensitivity run stored for every
// simulation, as one tab-separated text file in one of four layouts.
#include "engine/simulation/sensitivity_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_export.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "platform/text/codepage.h"

namespace {

enum {
  MSG_CANNOT_CREATE = 1960,
  MSG_FIRST_CELL = 1961,
  MSG_FIRST_CELL_TIMES = 1962,
};
constexpr uint32_t UTF8_CODEPAGE = 65001;
constexpr uint8_t TYPE_CONSTANT = 23;

struct table_item {
  std::string name;
  bool series = false;
  int64_t offset = 0;  // within a simulation's record
};

struct table_writer {
  FILE* out = nullptr;
  uint32_t codepage = UTF8_CODEPAGE;
  bool brackets = false;
  std::string name(const std::string& base, char letter, int64_t index) const {
    std::string n;
    if (letter == 0) n = base;
    else if (brackets) {
      std::string stem = base;
      if (!stem.empty() && stem.back() == ']') stem.back() = ',';
      else stem += '[';
      n = stem + letter + std::to_string(index) + "]";
    } else {
      n = std::string(1, letter) + std::to_string(index) + " " + base;
    }
    if (codepage == UTF8_CODEPAGE || codepage == 0) return n;
    std::string converted;
    return plat_utf8_to_codepage(codepage, n, converted) ? converted : n;
  }
  void cell(const std::string& text) { std::fprintf(out, "\t%s", text.c_str()); }
  void number(double value) { std::fprintf(out, "\t%g", value); }
};

// The items in table order: single values of Constants, the other single
// values, then the series.
std::vector<table_item> table_items(const loaded_run* r, const sens_block& b) {
  std::vector<table_item> constants, others, series;
  for (int64_t k = 0; k < b.singles + b.series; ++k) {
    const int32_t slot = b.slots[size_t(k)];
    table_item item;
    item.name = value_offset_name(r->model, slot);
    if (k < b.singles) {
      item.offset = k;
      (loaded_run_slot_type(r, slot) == TYPE_CONSTANT ? constants : others).push_back(item);
    } else {
      item.series = true;
      item.offset = b.singles + (k - b.singles) * b.saved_times;
      series.push_back(item);
    }
  }
  constants.insert(constants.end(), others.begin(), others.end());
  constants.insert(constants.end(), series.begin(), series.end());
  return constants;
}

struct table_options {
  bool per_simulation = false;  // "*"
  bool final_only = false;      // "!"
  bool times_across = false;    // "#"
  bool brackets = false;        // "["
};

table_options read_table_options(const std::string& text) {
  table_options o;
  for (char c : text) {
    if (c == '*') o.per_simulation = true;
    if (c == '!') o.final_only = true;
    if (c == '#') o.times_across = true;
    if (c == '[') o.brackets = true;
  }
  if (o.final_only) o.brackets = o.times_across = false;
  return o;
}

// Writes the table; true when a line of simulations was written.
bool write_table(table_writer& w, const loaded_run* r, const sens_block& b, const std::vector<float>& times,
                 const table_options& o) {
  const std::vector<table_item> items = table_items(r, b);
  const int64_t sims = b.simulations, points = b.saved_times;
  // Every simulation's whole record, read once.
  std::vector<std::vector<float>> records(size_t(sims), std::vector<float>(size_t(b.record_floats())));
  for (int64_t s = 0; s < sims; ++s)
    if (!read_sens_values(r, b, s, 0, b.record_floats(), records[size_t(s)].data())) return false;
  const int64_t first_time = o.final_only ? points - 1 : 0;
  auto value = [&](int64_t s, const table_item& item, int64_t t) {
    return double(records[size_t(s)][size_t(item.offset + (item.series ? t : 0))]);
  };
  FILE* f = w.out;
  const char* first_cell = message_text(o.times_across ? MSG_FIRST_CELL_TIMES : MSG_FIRST_CELL);
  std::fputs(first_cell, f);

  if (!o.times_across && !o.per_simulation) {
    for (int64_t s = 0; s < sims; ++s) std::fprintf(f, "\t%d", int(s + 1));
    std::fputs("\n", f);
    for (const table_item& item : items) {
      if (!item.series) {
        std::fputs(w.name(item.name, 0, 0).c_str(), f);
        for (int64_t s = 0; s < sims; ++s) w.number(value(s, item, 0));
        std::fputs("\n", f);
        continue;
      }
      for (int64_t t = first_time; t < points; ++t) {
        std::fputs(w.name(item.name, o.final_only ? 0 : 'T', t + 1).c_str(), f);
        for (int64_t s = 0; s < sims; ++s) w.number(value(s, item, t));
        std::fputs("\n", f);
      }
    }
    return sims > 0;
  }
  if (!o.times_across) {
    for (const table_item& item : items) {
      if (!item.series) w.cell(w.name(item.name, 0, 0));
      else
        for (int64_t t = first_time; t < points; ++t) w.cell(w.name(item.name, o.final_only ? 0 : 'T', t + 1));
    }
    std::fputs("\n", f);
    for (int64_t s = 0; s < sims; ++s) {
      std::fprintf(f, "%d", int(s + 1));
      for (const table_item& item : items) {
        if (!item.series) w.number(value(s, item, 0));
        else
          for (int64_t t = first_time; t < points; ++t) w.number(value(s, item, t));
      }
      std::fputs("\n", f);
    }
    return sims > 0;
  }
  if (!o.per_simulation) {
    for (int64_t t = 0; t < points; ++t) w.number(t < int64_t(times.size()) ? double(times[size_t(t)]) : 0.0);
    std::fputs("\n", f);
    for (int64_t s = 0; s < sims; ++s)
      for (const table_item& item : items) {
        std::fputs(w.name(item.name, 'S', s + 1).c_str(), f);
        if (!item.series) w.number(value(s, item, 0));
        else
          for (int64_t t = 0; t < points; ++t) w.number(value(s, item, t));
        std::fputs("\n", f);
      }
    return sims > 0;
  }
  for (int64_t s = 0; s < sims; ++s)
    for (const table_item& item : items) w.cell(w.name(item.name, 'S', s + 1));
  std::fputs("\n", f);
  for (int64_t t = 0; t < points; ++t) {
    std::fprintf(f, "%g", t < int64_t(times.size()) ? double(times[size_t(t)]) : 0.0);
    for (int64_t s = 0; s < sims; ++s)
      for (const table_item& item : items) {
        if (item.series) w.number(value(s, item, t));
        else if (t == 0) w.number(value(s, item, 0));
        else std::fputs("\t", f);
      }
    std::fputs("\n", f);
  }
  return sims > 0;
}

std::string resolve_name(const std::string& text, int type) {
  const char* r = resolve_file_argument(text.c_str(), 0, type, 0);
  return r ? r : "";
}

}  // namespace

int export_sensitivity_table() { return export_sensitivity_table_with(command_args); }

int export_sensitivity_table_with(const std::vector<std::string>& args) {
  if (args.size() < 2) return 0;
  const std::string run_file = resolve_name(args[0], FT_QDF);
  if (run_file.empty()) return 0;
  std::string output;
  const bool named_output = !args[1].empty();
  if (named_output) output = resolve_name(args[1], FT_TAB);
  else output = add_standard_extension(run_file.c_str(), FT_TAB, 1);
  if (output.empty()) return 0;
  output = add_standard_extension(output.c_str(), FT_TAB, 0);
  const table_options options = read_table_options(args.size() > 2 ? args[2] : "");
  uint32_t codepage = UTF8_CODEPAGE;
  if (args.size() > 3 && !args[3].empty()) codepage = uint32_t(std::strtoul(args[3].c_str(), nullptr, 10));

  int run = find_loaded_run(run_file.c_str());
  const bool opened_here = run < 0;
  if (opened_here) run = open_run_file(run_file.c_str());
  if (run < 0) return 0;
  loaded_run_closer closing{run, opened_here};
  const loaded_run* r = get_loaded_run(run);
  sens_block block;
  if (!read_sens_block(r, block)) return 0;
  if (!named_output) {
    output = confirm_export_file(output);
    if (output.empty()) return 0;
  }
  table_writer w;
  w.out = text_file_open(output.c_str(), "w");
  if (!w.out) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return 0;
  }
  w.codepage = codepage;
  w.brackets = options.brackets;
  // A block that does not match the run's own saving times leaves the file
  // empty.
  bool written = false;
  const int points = run_saved_time_count(run);
  if (points == block.saved_times) {
    std::vector<float> times(size_t(points > 0 ? points : 1));
    int n = read_run_slot_series(run, 0, times.data(), int32_t(times.size()));
    times.resize(size_t(n > 0 ? n : 0));
    written = write_table(w, r, block, times, options);
  }
  if (text_file_close(w.out) != 0) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return 0;
  }
  return written ? 1 : 0;
}
