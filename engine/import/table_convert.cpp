// The table conversion and the import commands that start it or the DAT
// conversion.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_paths.h"
#include "engine/import/dataset.h"
#include "engine/import/table_convert.h"
#include "engine/foundation/ui_questions.h"
#include "engine/foundation/vfile.h"

// Runs an import from the command's arguments to a written dataset. import_data_file settles the
// names and the kind, then hands over to the DAT conversion or to convert_table_file. The latter
// loads the cells, gets the settings, applies names and replacements, builds the dataset and
// writes it. Errors of the middle steps are not returned but counted in message_level_counts,
// which is cleared once and tested after each stage.
int (*table_settings_dialog)(cell_table* table, table_settings* settings, const char* input_name) = nullptr;

namespace {

constexpr int MSG_CHOOSE_DATA_FILE = 150;
constexpr int MSG_READING_TABLE = 169;
constexpr int MSG_NO_SETTINGS_FILE = 170;
constexpr int MSG_NAMES_ERRORS = 171;
constexpr int MSG_TABLE_ERRORS = 172;
constexpr int MSG_TABLE_NOT_CONVERTED = 173;
constexpr int MSG_SAVE_SETTINGS_QUESTION = 179;
constexpr int MSG_SAVE_SETTINGS_TITLE = 180;
constexpr int MSG_SETTINGS_NOT_WRITTEN = 181;

std::string argument(const std::vector<std::string>& a, size_t i) { return i < a.size() ? a[i] : std::string(); }

// Text that does not begin with a number comes out of atoi as 0, not as the -1 used for an empty
// argument.
int codepage_argument(const std::string& text) {
  if (text.empty()) return -1;  // UTF-8 unless told otherwise
  return std::atoi(text.c_str());
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  // The slash is kept, so a file name can be appended directly: "in/a.xls" gives "in/", and a bare
  // name gives an empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name asked of the user: "?" and a proposal, or nothing given.
std::string ask_file(int title, const std::string& given, int type, bool save) {
  // The "?" only asks for the dialog; what follows it is the proposal, so "?sales.dat" proposes
  // "sales.dat".
  std::string proposal = !given.empty() && given[0] == '?' ? given.substr(1) : given;
  const char* (*dialog)(const char*, const char*, int) = save ? vfile_links.save_dialog : vfile_links.file_dialog;
  const char* chosen = dialog ? dialog(message_text(title), proposal.c_str(), type) : nullptr;
  return chosen ? chosen : "";
}

// The whole extension is compared only for "dat"; for the others the first letter decides. So
// "xlsx" gives 3, "wk1" gives 2, and "csv" or no extension gives 1.
int kind_by_extension(const std::string& name) {
  const char* ext = file_extension(name.c_str());
  if (!ext || !*ext) return 1;
  if (strcasecmp(ext, "dat") == 0) return 0;
  if (ext[0] == 'x' || ext[0] == 'X') return 3;
  if (ext[0] == 'w' || ext[0] == 'W') return 2;
  return 1;
}

}  // namespace

int convert_table_file(int source_kind, const char* input_name, const char* sheet, const char* output_name,
                       const char* settings_file, int has_arguments, int codepage) {
  (void)codepage;
  dataset_time_tolerance = dataset_tolerance_setting();
  progress_status(0, "%s", message_text(MSG_READING_TABLE));
  cell_table table;
  std::string sheet_text = sheet ? sheet : "";
  // The sheet name is passed by address, so the loader can change it, and the default output name
  // below uses the value it leaves.
  if (!load_cell_table(&table, source_kind, input_name, &sheet_text)) {
    progress_status(0, "");
    return 0;
  }
  table_settings settings = default_table_settings(table);
  bool from_dialog = false;
  // The dialog and the settings file exclude each other. Without a dialog installed, a call
  // without arguments still reads a given settings file.
  if (!has_arguments && table_settings_dialog) {
    if (!table_settings_dialog(&table, &settings, input_name)) {
      progress_status(0, "");
      return 0;
    }
    from_dialog = true;
  } else if (settings_file && *settings_file && !read_table_settings(settings_file, &settings)) {
    progress_status(0, "");
    report_numbered(LEVEL_RECOVER, MSG_NO_SETTINGS_FILE, settings_file);
    return 0;
  }

  std::string output = output_name && *output_name ? output_name : "";
  if (output.empty()) {
    // A spreadsheet's output is named after its sheet, beside the input: "in/a.xls" with sheet
    // "Costs" gives "in/Costs". Other sources use the input name.
    output = source_kind == CELL_SOURCE_SPREADSHEET && !sheet_text.empty()
                 ? folder_of(input_name) + sheet_text
                 : std::string(input_name);
  }
  bool cancelled = false;
  output = dataset_output_name(output.c_str(), has_arguments, &cancelled);
  if (cancelled) {
    progress_status(0, "");
    return 0;
  }

  // Cleared so that errors from before do not stop this conversion. Both tests below rely on this
  // one reset.
  message_level_counts[LEVEL_ERROR] = 0;
  std::vector<std::string> names;
  if (settings.flags & TABLE_NAMES_FROM_FILE) read_variable_names_file(settings.names_file.c_str(), &names);
  // Replacements change the working texts of the cells, so they must be applied before
  // table_to_dataset reads them.
  for (const std::string& entry : settings.replacements) apply_replacement_file(&table, entry.c_str(), 0);
  if (message_level_counts[LEVEL_ERROR] != 0) {
    progress_status(0, "");
    report_numbered(LEVEL_RECOVER, MSG_NAMES_ERRORS);
    return 0;
  }

  std::unique_ptr<dataset_model, dataset_model_deleter> d(create_dataset_model(output.c_str()));
  d->source = input_name;
  progress_status(0, "%s", message_text(MSG_READING_TABLE));
  table_to_dataset(d.get(), table, settings, names);
  // A single error discards the whole dataset before anything is written; warnings let it through.
  if (message_level_counts[LEVEL_ERROR] != 0) {
    report_numbered(LEVEL_PLAIN, MSG_TABLE_ERRORS);
    d.reset();
    report_numbered(LEVEL_RECOVER, MSG_TABLE_NOT_CONVERTED);
    return 0;
  }
  static const dataset_messages table_messages{174, 175, 176, 177, 178};
  int done = finish_and_write_dataset(d.get(), output, table_messages, has_arguments);
  d.reset();
  // Offered only after a successful write and only for settings changed in the dialog. Failing to
  // save them does not change the result returned.
  if (done && from_dialog && settings.modified && ask_yes_no("%s", message_text(MSG_SAVE_SETTINGS_QUESTION)) == 1) {
    std::string file = ask_file(MSG_SAVE_SETTINGS_TITLE, name_without_extension(input_name), FT_FRM, true);
    if (!file.empty() && !write_table_settings(file.c_str(), settings))
      report_numbered(LEVEL_RECOVER, MSG_SETTINGS_NOT_WRITTEN);
  }
  return done;
}

int import_data_file(int kind, const std::vector<std::string>& arguments) {
  static const int default_types[] = {FT_DAT, FT_TAB, FT_WK1, FT_XLS};
  int type = kind >= 0 && kind <= 3 ? default_types[kind] : FT_DAT;
  std::string input = argument(arguments, 0);
  if (input.empty() || input[0] == '?') input = ask_file(MSG_CHOOSE_DATA_FILE, input, type, false);
  if (input.empty()) return 0;

  bool output_given = arguments.size() > 1;
  std::string output = argument(arguments, 1);
  if (!output.empty() && output[0] == '?') {
    output = ask_file(MSG_CHOOSE_DATA_FILE, output, FT_QDF, true);
    if (output.empty()) return 0;
  }
  // The kind can be told from the extension only now, because the input name may have come from
  // the dialog.
  if (kind < 0) kind = kind_by_extension(input);
  if (output.empty() || output[0] == '!') {
    // A spreadsheet without a second argument keeps an empty output name, which makes
    // convert_table_file use the sheet name. In the other cases a missing name, or one starting
    // with "!", becomes the input name without its extension.
    if (kind != 3 || output_given) output = name_without_extension(input);
    else output.clear();
  }
  // One argument is enough to suppress the settings dialog.
  bool has_arguments = !arguments.empty();
  if (kind == 0) {
    int done = convert_dat_file(input.c_str(), output.c_str(), codepage_argument(argument(arguments, 2)),
                                has_arguments);
    return done > 0 ? 1 : 0;
  }
  int source = kind == 1 ? CELL_SOURCE_TEXT : kind == 2 ? CELL_SOURCE_WK1 : CELL_SOURCE_SPREADSHEET;
  // The fourth argument has two meanings: the sheet for spreadsheets, the code page for delimited
  // text.
  std::string sheet = kind == 3 ? argument(arguments, 3) : std::string();
  int codepage = kind == 1 ? codepage_argument(argument(arguments, 3)) : -1;
  return convert_table_file(source, input.c_str(), sheet.c_str(), output.c_str(), argument(arguments, 2).c_str(),
                            has_arguments, codepage);
}
