// Writing a model's settings lines back into its file.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/settings_lines_internal.h"
#include "engine/foundation/vfile.h"

namespace {

// Pairs on the first points line of an entry; every further line holds 10.
constexpr size_t FIRST_POINTS_LINE_PAIRS = 11;
constexpr size_t POINTS_LINE_PAIRS = 10;

// Gathers the whole block in memory as CRLF-ended lines, so nothing reaches the file until the
// text is complete. For example, line(8, "a.vgd") appends "8:a.vgd".
struct line_writer {
  std::string out;
  void line(int number, const std::string& value) { out += std::to_string(number) + ":" + value + "\r\n"; }
  // Drops the line when the value is empty; line() writes its number even then.
  void text(int number, const std::string& value) {
    if (!value.empty()) line(number, value);
  }
};

// Each set becomes a 31 line, then for each entry with points a 32 line followed by its 33 lines.
// The order matters, as nothing but position ties points to their entry and entries to their set.
void write_reference_modes(line_writer& w, const model_settings& s) {
  for (const reference_mode_set& set : s.reference_modes) {
    // Counts just the entries the loop below writes, so that the count on the 31 line matches the
    // 32 lines that follow, apart from the minimum of 1 for a set without points.
    size_t with_points = static_cast<size_t>(
        std::count_if(set.entries.begin(), set.entries.end(), [](const reference_mode_entry& e) { return !e.x.empty(); }));
    // A set is read back only with a count of 1 or more.
    w.line(31, format_text("%d,%s", static_cast<int>(std::max<size_t>(with_points, 1)), set.name.c_str()));
    for (const reference_mode_entry& e : set.entries) {
      if (e.x.empty()) continue;
      // The pair count comes from x alone and y is read at the same indices, so y must be at least
      // as long as x.
      w.line(32, format_text("%d,%s", static_cast<int>(e.x.size()), e.reference.c_str()));
      std::string points;
      size_t on_line = 0;
      size_t line_limit = FIRST_POINTS_LINE_PAIRS;
      for (size_t i = 0; i < e.x.size(); ++i) {
        points += format_text("(%g,%g),", static_cast<double>(e.x[i]), static_cast<double>(e.y[i]));
        // 25 pairs come out as three 33 lines of 11, 10 and 4 pairs; the limit drops to 10 after
        // the first full line.
        if (++on_line == line_limit) {
          w.line(33, points);
          points.clear();
          on_line = 0;
          line_limit = POINTS_LINE_PAIRS;
        }
      }
      // Writes the rest of a part-filled line. With exactly 11 or 21 pairs the loop has just
      // emptied the text, and no blank 33 line is added.
      if (!points.empty()) w.line(33, points);
    }
  }
}

// Copies exactly `count` bytes from the current position of each file. 150000 bytes go as chunks
// of 65536, 65536 and 18928; a count of 0 succeeds without a read.
bool copy_bytes(int from, int to, int64_t count) {
  std::vector<char> buffer(64 * 1024);
  while (count > 0) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    // A short read is a failure, so a source that ends early cannot pass for a complete copy.
    if (vfile_read(from, buffer.data(), chunk) != chunk) return false;
    if (vfile_write(to, buffer.data(), chunk) != chunk) return false;
    count -= chunk;
  }
  return true;
}

}  // namespace

// Builds the text without touching a file. Lines follow the order of the calls here, which is not
// numeric; a model without parts gives an empty text.
std::string settings_lines_text(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return {};
  const run_options& run = parts->run;
  const model_settings& s = parts->settings;
  line_writer w;
  for (const std::string& r : s.loaded_runs) w.text(1, add_standard_extension(r.c_str(), FT_QDF, 0));
  w.text(8, s.graph_file);
  w.text(9, run.run_name);
  w.text(21, run.run_comment);
  for (const std::string& group : s.unit_synonyms) w.line(22, group);
  for (const std::string& alias : s.spread_aliases) w.line(30, alias);
  write_reference_modes(w, s);
  w.text(10, run.change_files);
  w.text(11, run.optimiser_control);
  w.text(12, run.payoff_definition);
  w.text(13, run.data_files);
  w.text(28, run.postprocess_commands);
  w.text(29, run.preprocess_commands);
  w.text(14, run.base_run);
  if (!is_na(run.resume_time)) w.line(23, format_text("%g", static_cast<double>(run.resume_time)));
  w.text(17, run.save_list);
  w.text(18, run.sensitivity_control);
  w.text(20, run.sensitivity_save_list);
  w.line(15, format_text("%d,%d,%d,%d,%d,%d", run.step_error_files, run.resume, run.kalman, run.integration_method,
                         run.step_error_count, run.minimal_memory));
  w.line(19, format_text("%d,%d", s.sketch_zoom, s.sketch_first_view));
  w.line(27, format_text("%d,", s.model_flags));
  w.line(34, format_text("%d,", s.model_flags2));
  w.text(4, s.time_axis_variable);
  w.text(5, s.workbench_variable);
  if (!s.date_label.empty()) {
    w.line(35, s.date_label);
    w.text(36, s.date_format);
    w.line(37, format_text("%lg", static_cast<double>(s.start_year)));
    w.line(38, format_text("%lg", static_cast<double>(s.start_month)));
    w.line(39, format_text("%lg", static_cast<double>(s.start_day)));
    w.line(40, format_text("%lg", static_cast<double>(s.time_unit)));
    w.line(41, format_text("%lg", static_cast<double>(s.date_display)));
  }
  w.line(24, format_text("%lg", s.start_time));
  w.line(25, format_text("%lg", s.stop_time));
  w.line(26, format_text("%lg", s.special_time));
  for_each_record_slot(model, [&](int32_t index) {
    if (var_kind_of(model, index) == KIND_ELEMENT && (var_flags_of(model, index) & VF_SELECTED))
      w.line(6, var_name(model, index));
  });
  return w.out;
}

// Replaces everything from the settings marker to the end of the file and keeps the bytes before
// it. Returns 1 only when the new file is complete and closed successfully.
int write_mdl_file(model_db model, const char* path) {
  uint32_t text_offset = text_section_offset(model);
  if (text_offset == 0) return 0;
  std::string file = settings_file_path(nullptr, path);
  // A member of a packaged container is never written.
  if (vfile_exists(file.c_str(), 0) == VF_IN_CONTAINER) return 0;
  int64_t marker = find_settings_marker(file.c_str(), text_offset);
  if (marker < 0) return 0;

  // The file is written anew and renamed over the old one, so a failure half
  // way leaves the old file as it was.
  int source = vfile_open(file.c_str(), VF_RDONLY);
  if (source < 0) return 0;
  int target = vfile_create(file.c_str(), 0);
  // From here each way out must release both handles: the source by closing it, the target by
  // closing or discarding it.
  if (target < 0) {
    vfile_close(source);
    return 0;
  }
  // The length is taken with sizeof rather than strlen, so a zero byte within the marker array
  // does not cut it short.
  std::string tail(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER);
  tail += "\r\n";
  tail += settings_lines_text(model);
  // The source must be at its start before the copy, and && stops at the first step that fails,
  // leaving ok false so that the target is discarded.
  bool ok = vfile_seek(source, 0, 0) == 0 && copy_bytes(source, target, marker) &&
            vfile_write(target, tail.data(), static_cast<int32_t>(tail.size())) == static_cast<int32_t>(tail.size());
  vfile_close(source);
  if (!ok) {
    vfile_discard(target);
    return 0;
  }
  // Closing is the last step that can fail, so its result decides the return value.
  return vfile_close(target) == 1 ? 1 : 0;
}
