// The DAT conversion: a DAT file read into a dataset model, finished and
// written as a run file, which is then shown first among the displayed runs.
#include <memory>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/import/dataset.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Carries a conversion from the choice of the output name to the written run file.
// convert_dat_file reads the input into a model held by a unique_ptr and passes it to
// finish_and_write_dataset, which gets its message numbers as a parameter so that other
// conversions can use it too. The stages report trouble through the shared counter
// message_level_counts[LEVEL_ERROR], so it is cleared or compared around them, and their order
// matters.
constexpr int MSG_READING_DAT = 153;
constexpr int MSG_DAT_ERRORS = 154;
constexpr int MSG_DAT_NOT_CONVERTED = 155;
constexpr int MSG_DAT_RANGES = 156;
constexpr int MSG_DAT_RANGE_ERRORS = 157;
constexpr int MSG_DAT_WRITING = 158;
constexpr int MSG_DAT_WRITE_PROBLEMS = 159;
constexpr int MSG_DAT_CONVERTED = 160;
constexpr int MSG_OPEN_DAT = 151;
constexpr int LEVEL_NOTE = 6;

// The text goes through "%s", so a percent sign in a message is not taken as a format.
void show_progress(int message) { progress_status(0, "%s", message_text(message)); }

}  // namespace

// Runs on every way out once the model exists, so the progress line is cleared after failures too.
void dataset_model_deleter::operator()(dataset_model* d) const {
  free_dataset_model(d);
  progress_status(0, "");
}

// A dot counts only after the last slash: "runs.v2/base" stays whole, "runs.v2/base.dat" loses
// ".dat".
std::string name_without_extension(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot);
  return name;
}

std::string dataset_output_name(const char* output_name, int quiet, bool* cancelled) {
  std::string name = name_without_extension(output_name ? output_name : "");
  *cancelled = choose_writable_run_file(name, quiet) < 0;
  return name;
}

int finish_and_write_dataset(dataset_model* d, const std::string& output, const dataset_messages& msgs, int quiet) {
  show_progress(msgs.ranges);
  // Compared with the count before, not with zero, so only errors of the range step stop the work
  // here.
  uint32_t before = message_level_counts[LEVEL_ERROR];
  build_element_ranges(d);
  if (message_level_counts[LEVEL_ERROR] != before) {
    report_numbered(LEVEL_RECOVER, msgs.range_errors);
    return 0;
  }
  compact_variable_list(d->model);
  assign_dataset_slots(d);
  renumber_time_axes(d);
  show_progress(msgs.writing);
  // Cleared so that the number reported below covers the writing alone.
  message_level_counts[LEVEL_ERROR] = 0;
  if (!write_dataset_run_file(d, output.c_str())) return 0;
  // The file stands even when values were dropped while writing it.
  if (show_converted_dataset) show_converted_dataset(output.c_str());
  if (message_level_counts[LEVEL_ERROR] != 0) {
    report_numbered(LEVEL_RECOVER, msgs.write_problems, static_cast<int>(message_level_counts[LEVEL_ERROR]));
  } else if (!quiet) {
    report_numbered(LEVEL_NOTE, msgs.converted);
  }
  return 1;
}

void (*show_converted_dataset)(const char* run_name) = nullptr;

int convert_dat_file(const char* input_name, const char* output_name, int codepage, int quiet) {
  message_level_counts[LEVEL_ERROR] = 0;
  dataset_time_tolerance = dataset_tolerance_setting();
  bool cancelled = false;
  // The name is settled before the input is opened, so a cancel has nothing to undo.
  std::string output = dataset_output_name(output_name, quiet, &cancelled);
  if (cancelled) return -1;
  show_progress(MSG_READING_DAT);
  if (!input_file_push(input_name, 0, codepage)) {
    report_numbered(LEVEL_RECOVER, MSG_OPEN_DAT, input_name);
    return 0;
  }
  std::unique_ptr<dataset_model, dataset_model_deleter> d(create_dataset_model(output.c_str()));
  d->source = input_name;
  // The input is already pushed, so the depth before it is one less.
  d->input_base = input_depth() - 1;
  read_dat_file(d.get());
  if (message_level_counts[LEVEL_ERROR] != 0) {
    report_numbered(LEVEL_PLAIN, MSG_DAT_ERRORS);
    // Freed now rather than at the return, so the cleanup, with its clearing of the progress line,
    // comes before the closing message.
    d.reset();
    report_numbered(LEVEL_RECOVER, MSG_DAT_NOT_CONVERTED);
    return 0;
  }
  // All five fields are ints, so the compiler would not notice a changed order: it must follow
  // dataset_messages.
  static const dataset_messages dat_messages{MSG_DAT_RANGES, MSG_DAT_RANGE_ERRORS, MSG_DAT_WRITING,
                                             MSG_DAT_WRITE_PROBLEMS, MSG_DAT_CONVERTED};
  return finish_and_write_dataset(d.get(), output, dat_messages, quiet);
}
