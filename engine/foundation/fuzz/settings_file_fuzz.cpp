// Fuzzing the two kinds of settings file: every input is read as the
// engine's settings file (the key table, looked up key by key, and applied
// as SPECIAL>READINI applies it) and as the settings lines of a binary model
// (behind a model's own part, where its text section begins); the lines read
// are then written back into the file and read again. Nothing may crash,
// read outside what it was given or allocate by a damaged number.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/fuzz/fuzz_folder.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/text_input.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/raw_file_writer.h"

namespace {

const char* const MODEL_TEXT =
    "{UTF-8}\n"
    "stock = INTEG(flow, 10) ~ Widget ~|\n"
    "flow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 2 ~ Dmnl ~|\n"
    "shape( [(0,0)-(10,10)], (0,0), (5,10), (10,0) ) ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// The opening of a text section: the sketch's closing line, a graph
// definition, then the marker line behind which the settings lines stand.
std::string section_head() {
  return "///---\\\\\\\r\n*G graph\r\n" + std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) + "\r\n";
}

model_db model = 0;
std::string model_part;  // the model file up to where its text section begins
std::string model_path;
std::string ini_path;

void reset_model_settings() {
  model_parts* parts = model_parts_of(model);
  parts->settings = model_settings{};
  parts->run = run_options{};
}

// The settings lines the engine writes for a model whose settings use every
// kind of line.
std::string written_settings_section() {
  reset_model_settings();
  read_mdl_settings(model, delvo_fuzz::private_folder().c_str(), model_path.c_str(), 0);
  model_settings& s = model_parts_of(model)->settings;
  run_options& run = model_parts_of(model)->run;
  s.loaded_runs = {"base.qdf", "other.qdf"};
  s.time_axis_variable = "stock";
  s.workbench_variable = "flow";
  s.unit_synonyms = {"Month,Months,mo"};
  s.spread_aliases = {"book,book.xls"};
  reference_mode_set set;
  set.name = "growth";
  set.capacity = 2;
  set.entries.push_back({"stock", 3, {0, 5, 10}, {10, 20, 40}});
  set.entries.push_back({"price[north]", 2, {0, 10}, {1, 2}});
  s.reference_modes.push_back(set);
  s.current_reference_mode = 0;
  s.sketch_zoom = 150;
  s.sketch_first_view = 1;
  s.start_time = 1;
  s.stop_time = 9;
  s.special_time = 4.5;
  s.date_label = "Month";
  s.date_format = "%Y-%m";
  s.start_year = 2020;
  s.start_month = 3;
  s.start_day = 2;
  s.time_unit = 2;
  s.date_display = 1;
  s.has_model_flags = s.has_model_flags2 = true;
  s.model_flags = 5;
  s.model_flags2 = 3;
  run.run_name = "current.qdf";
  run.change_files = "changes.cin";
  run.data_files = "history.qdf,more.qdf";
  run.base_run = "base.qdf";
  run.save_list = "keep.lst";
  run.sensitivity_control = "sens.qsc";
  run.sensitivity_save_list = "sens.lst";
  run.run_comment = "a comment";
  run.preprocess_commands = "before.cmd";
  run.postprocess_commands = "after.cmd";
  delvo_test::write_file_bytes(model_path, model_part + section_head());
  if (write_mdl_file(model, model_path.c_str()) != 1) {
    std::fprintf(stderr, "the settings lines could not be written\n");
    std::abort();
  }
  return delvo_test::read_file_bytes(model_path).substr(model_part.size());
}

// A settings file with every key the engine reads, holding the engine's
// default settings as the table's own fields give them.
std::string default_settings_file() {
  set_default_settings();
  set_default_fonts();
  std::string out = "[Settings]\r\n; the defaults\r\nLangFile=\r\nExternalFunctionLibrary=\r\n";
  const ini_setting_row* rows = ini_settings_table();
  for (int r = 0; r < INI_SETTINGS_ROWS; ++r) {
    const ini_setting_row& row = rows[r];
    out += std::string(row.key) + "=";
    for (int f = 0; f < row.field_count; ++f) {
      const setting_target& t = row.targets[f];
      if (f) out += " ";
      if (!t.address) {
        out += "0";
        continue;
      }
      switch (row.type) {
        case SETTING_BYTE:
          out += std::to_string(*static_cast<uint8_t*>(t.address));
          break;
        case SETTING_INT:
        case SETTING_LONG:
          out += std::to_string(*static_cast<int32_t*>(t.address));
          break;
        case SETTING_FLOAT:
          out += format_text("%g", static_cast<double>(*static_cast<float*>(t.address)));
          break;
        case SETTING_FACE:
          out += "\"" + std::string(static_cast<const char*>(t.address)) + "\"";
          break;
        case SETTING_OWN_TEXT: {
          const char* text = *static_cast<char**>(t.address);
          out += "\"" + std::string(text ? text : "none") + "\"";
          break;
        }
        case SETTING_STORE_TEXT:
          out += "\"" + std::string(settings_text(*static_cast<uint32_t*>(t.address))) + "\"";
          break;
        case SETTING_FONT:
          out += "\"" + std::string(font_spec_text(static_cast<font_desc*>(t.address))) + "\"";
          break;
      }
    }
    out += "\r\n";
  }
  out += "IconSize=2\r\nIconLabels=0\r\nUseOldIcons=1\r\n!a value without a key\r\n";
  scratch_release_all();
  return out;
}

bool start() {
  delvo_fuzz::private_folder();
  engine_non_interactive = true;
  if (lang_file_load(0, nullptr) != 1) {
    std::fprintf(stderr, "the language file must lie beside the fuzz target\n");
    std::abort();
  }
  std::vector<model_builder::build_error> errors;
  model_builder::build_options options;
  options.compile = true;
  model_db built = model_builder::build_model_from_text(MODEL_TEXT, "settings.mdl", &errors, nullptr, options);
  if (!built) std::abort();
  model_path = delvo_fuzz::file_in_folder("settings.qmf");
  ini_path = delvo_fuzz::file_in_folder("settings.ini");
  std::string error;
  // A one-byte section, so that the header records where the section begins.
  if (!model_builder::write_model_file(built, model_path, "x", &error)) std::abort();
  model_free(built);
  std::string whole = delvo_test::read_file_bytes(model_path);
  model_part = whole.substr(0, whole.size() - 1);
  model = load_binary_model(model_path.c_str(), LOAD_WHOLE);
  if (!model) std::abort();
  if (!delvo_fuzz::seed_folder().empty()) {
    delvo_fuzz::write_seed("settings_lines.txt", written_settings_section());
    delvo_fuzz::write_seed("engine.ini", default_settings_file());
  }
  set_default_settings();
  return true;
}

void read_as_settings_file(const std::string& bytes) {
  delvo_test::write_file_bytes(ini_path, bytes);
  if (read_ini_file(ini_path.c_str(), 0, -1) == 1) {
    for (int r = 0; r < INI_SETTINGS_ROWS; ++r) ini_value(ini_settings_table()[r].key, "");
    ini_value("LangFile", "none");
    settings_lang_file();
    settings_external_function_library();
    free_ini_table(0);
  }
  reload_engine_settings(ini_path.c_str(), nullptr);
  set_default_settings();
  set_default_fonts();
}

void read_as_settings_lines(const std::string& bytes) {
  const std::string folder = delvo_fuzz::private_folder();
  delvo_test::write_file_bytes(model_path, model_part + bytes);
  reset_model_settings();
  read_mdl_settings(model, folder.c_str(), model_path.c_str(), 1);
  settings_lines_text(model);
  if (write_mdl_file(model, model_path.c_str()) == 1) {
    reset_model_settings();
    read_mdl_settings(model, folder.c_str(), model_path.c_str(), 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  std::string bytes = delvo_fuzz::bytes_of(data, size);
  try {
    read_as_settings_file(bytes);
    read_as_settings_lines(bytes);
  } catch (const engine_recovery&) {
    // A message that returns to the command level: the reader gave up in order.
  }
  clear_shown_messages();
  engine_call_nesting = 0;
  input_close_all();
  scratch_release_all();
  return 0;
}
