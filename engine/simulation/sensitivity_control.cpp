// The sensitivity control file: an optional header line (number of
// simulations, sampling letter, noise seed, data file, show-warnings flag),
// then one parameter line per constant to vary:
//   constant reference = DISTRIBUTION(minimum, maximum, ...)
// A faulty line is reported at the line and skipped.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/save_list.h"
#include "engine/simulation/sensitivity.h"

// Builds the settings a sensitivity series runs from. read_sensitivity_inputs makes one mark byte
// per model slot and lets the save list fill them; read_sensitivity_control then clears the old
// settings and reads the header and parameter lines, which add to sens_settings.params and
// overwrite marks. With file sampling the parameters come from the first line of a data file
// instead, and that file stays on the input stack for the series. build_save_index runs last,
// because it sorts the finished marks into the slot list that the simulations store by.
sens_settings_t sens_settings;

namespace {

// Numbers of texts looked up at run time. The values passed along with a number must fit the
// placeholders of its text in count and type.
enum {
  MSG_CONTROL_NOT_OPENED = 1251,
  MSG_SAMPLING_LETTER = 1252,
  MSG_SEED = 1253,
  MSG_NO_DATA_FILE = 1254,
  MSG_DATA_NOT_OPENED = 1255,
  MSG_DATA_EMPTY = 1256,
  MSG_DATA_NOT_CONSTANT = 1257,
  MSG_DATA_NO_PARAMETER = 1258,
  MSG_UNKNOWN_DISTRIBUTION = 1259,
  MSG_EMPTY_ARGUMENT = 1260,
  MSG_ARGUMENT_COUNT = 1261,
  MSG_ARGUMENT_ELEMENTS = 1263,
  MSG_ARGUMENT_NO_VALUE = 1264,
  MSG_NOT_CONSTANT = 1265,
  MSG_NO_EQUALS = 1266,
  MSG_NO_PARAMETER = 1267,
};

struct distribution_row {
  const char* name;
  int32_t code;
  // The exact number of arguments, not a minimum: RANDOM_UNIFORM(0, 10) passes with its 2, while a
  // third argument rejects the line.
  int arguments;
};
// In the order of the dialog's distribution list.
const distribution_row DISTRIBUTIONS[] = {
    {"RANDOM_BETA", SENS_BETA, 6},
    {"RANDOM_BINOMIAL", SENS_BINOMIAL, 6},
    {"RANDOM_EXPONENTIAL", SENS_EXPONENTIAL, 4},
    {"RANDOM_GAMMA", SENS_GAMMA, 5},
    {"RANDOM_LOOKUP", SENS_LOOKUP, 5},
    {"RANDOM_NEGATIVE_BINOMIAL", SENS_NEGATIVE_BINOMIAL, 6},
    {"RANDOM_NORMAL", SENS_NORMAL, 4},
    {"RANDOM_POISSON", SENS_POISSON, 5},
    {"RANDOM_TRIANGULAR", SENS_TRIANGULAR, 5},
    {"RANDOM_UNIFORM", SENS_UNIFORM, 2},
    {"RANDOM_WEIBULL", SENS_WEIBULL, 5},
    {"VECTOR", SENS_VECTOR, 3},
};

// The text is formatted first and handed on through "%s", so a percent sign that came in from the
// control file is not read as a placeholder.
void report_line(int column, int message, ...) {
  va_list args;
  va_start(args, message);
  std::string text = format_text_v(message_text(message), args);
  va_end(args);
  report_at_line(LEVEL_ERROR, column, "%s", text.c_str());
}

// A text of nothing but blanks gives an empty string, which callers test to find missing fields.
std::string trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Only the first character decides: "rate" or a quoted name is a reference, "10" and "-3" are
// numbers. The unsigned cast matters because isalpha is undefined for negative char values.
bool names_a_variable(const std::string& text) {
  if (text.empty()) return false;
  unsigned char c = static_cast<unsigned char>(text[0]);
  return std::isalpha(c) || c == '"' || c >= 0x80;
}

// The element names a reference stands for: every element of a variable's
// subscripts or ranges; a text that names no variable stands for itself.
std::vector<std::string> element_names(model_db model, const std::string& text) {
  std::vector<std::string> names;
  if (names_a_variable(text)) {
    // The parser takes a writable, null-terminated buffer, hence the copy instead of the string
    // itself.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    var_reference ref{};
    if (parse_variable_reference(copy.data(), &ref, true, false) && !ref.incomplete && ref.name && *ref.name) {
      int32_t variable = symtab_lookup(model, ref.name);
      if (variable > 0 && model_valid_index(model, variable)) {
        for (int64_t offset : reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count))
          names.push_back(element_reference_name(model, variable, offset));
      }
    }
  }
  // The result is never empty, and read_parameter_line relies on that when it takes the first
  // entry. A name the model does not know passes through here and is refused later, when its slot
  // is looked up.
  if (names.empty()) names.push_back(text);
  return names;
}

// A value-bearing slot of the model (kinds 1 to 25), or -1.
int32_t value_slot_of(model_db model, const std::string& name) {
  variable_slot v = resolve_reference_slot(model, name.c_str());
  if (v.slot < 0 || v.kind < 1 || v.kind > 25) return -1;
  return v.slot;
}

// A Constant's slot (the element's own kind), or -1.
int32_t constant_slot_of(model_db model, const std::string& name, int32_t slot_count) {
  variable_slot v = resolve_reference_slot(model, name.c_str());
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  // The slot later indexes both the marks and the kind table, so it has to lie within both.
  if (v.slot < 0 || v.slot >= slot_count || size_t(v.slot) >= kinds.size()) return -1;
  if (v.kind != KIND_CONSTANT || kinds[size_t(v.slot)] != KIND_CONSTANT) return -1;
  return v.slot;
}

// ---- the header ----

void read_header(model_db model, const std::string& line) {
  sens_settings_t& s = sens_settings;
  // A count given as a subscripted reference can hold commas of its own. In "n[a,b],L,1234" the
  // count therefore ends at the bracket, not at the first comma.
  size_t comma = line.find(',');
  size_t bracket = line.find(']');
  std::string count = trimmed(line.substr(0, bracket != std::string::npos ? bracket + 1 : comma));
  // A leading digit means a fixed count. Other text names a variable, whose slot is kept here and
  // whose value is read only when the series starts.
  if (!count.empty() && std::isdigit(static_cast<unsigned char>(count[0]))) {
    int n = 0;
    if (std::sscanf(count.c_str(), "%d", &n) == 1 && n >= 0) s.simulations = uint32_t(n);
  } else if (!count.empty()) {
    s.count_slot = value_slot_of(model, count);
  }
  size_t at = bracket != std::string::npos ? bracket + 1 : comma;
  // A header with just a count leaves the sampling, seed, data file and flag at their defaults.
  if (at == std::string::npos) return;
  if (line[at] == ',') ++at;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const char letter = at < line.size() ? line[at] : '\0';
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'M': s.sampling = SENS_MULTIVARIATE; break;
    case 'U': s.sampling = SENS_UNIVARIATE; break;
    case 'L': s.sampling = SENS_LATIN_HYPERCUBE; break;
    case 'G': s.sampling = SENS_GRID; break;
    case 'F': s.sampling = SENS_FILE; break;
    default:
      // An unknown or missing letter is reported, but reading goes on with multivariate sampling,
      // so the seed and data file still count.
      report_line(0, MSG_SAMPLING_LETTER);
      s.sampling = SENS_MULTIVARIATE;
      break;
  }
  // The seed: the field after the next comma.
  comma = line.find(',', at);
  if (comma == std::string::npos) return;
  size_t field = comma + 1;
  size_t end = line.find(',', field);
  std::string seed = trimmed(line.substr(field, end == std::string::npos ? std::string::npos : end - field));
  // Leading minus signs are skipped: "-1234" gives the seed 1234. An empty field keeps the default
  // seed without a report.
  size_t digits = seed.find_first_not_of('-');
  if (!seed.empty()) {
    long value = 0;
    if (digits != std::string::npos && std::isdigit(static_cast<unsigned char>(seed[digits])) &&
        std::sscanf(seed.c_str() + digits, "%ld", &value) == 1)
      s.noise_seed = int32_t(value);
    else
      report_line(int(field), MSG_SEED, seed.c_str());
  }
  if (end == std::string::npos) return;
  // The data file, then the show-warnings flag.
  field = end + 1;
  end = line.find(',', field);
  s.data_file = trimmed(line.substr(field, end == std::string::npos ? std::string::npos : end - field));
  // The flag is set only by a 1 directly after the comma.
  if (end != std::string::npos && end + 1 < line.size() && line[end + 1] == '1') s.show_warnings = 1;
}

// ---- parameter lines ----

void read_parameter_line(model_db model, const std::string& line, uint8_t* marks, int32_t slot_count) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) {
    report_line(0, MSG_NO_EQUALS);
    return;
  }
  // The search starts at the equals sign, so a "(" within the constant's name is not taken for the
  // start of the arguments.
  size_t open = line.find('(', equals);
  if (open == std::string::npos) return;
  const std::string left = trimmed(line.substr(0, equals));
  const std::string distribution = trimmed(line.substr(equals + 1, open - equals - 1));
  const distribution_row* row = nullptr;
  for (const distribution_row& d : DISTRIBUTIONS)
    if (name_compare_u(distribution.c_str(), d.name) == 0) row = &d;
  if (!row) {
    report_line(int(open), MSG_UNKNOWN_DISTRIBUTION, line.c_str() + open);
    return;
  }

  // The arguments: split at commas up to ")", at most six.
  size_t close = line.find(')', open);
  // Without a closing bracket the rest of the line counts as arguments.
  std::string inside = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  std::vector<std::string> arguments;
  size_t at = 0;
  for (;;) {
    size_t comma = inside.find(',', at);
    arguments.push_back(trimmed(inside.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    // One argument beyond the limit is enough to fail the count check below, so splitting stops
    // there.
    if (comma == std::string::npos || arguments.size() > size_t(SENS_MAX_ARGUMENTS)) break;
    at = comma + 1;
  }
  if (arguments.size() != size_t(row->arguments)) {
    report_line(int(open), MSG_ARGUMENT_COUNT);
    return;
  }
  for (const std::string& a : arguments)
    if (a.empty()) {
      report_line(int(open), MSG_EMPTY_ARGUMENT);
      return;
    }

  // One line can stand for many constants. If the left side has three elements, an argument may be
  // a number or single name shared by all three, or a name with three elements matched by
  // position. One with two elements is refused.
  const std::vector<std::string> targets = element_names(model, left);
  std::vector<std::vector<std::string>> expanded;
  bool fits = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    expanded.push_back(names_a_variable(arguments[i]) ? element_names(model, arguments[i])
                                                     : std::vector<std::string>{arguments[i]});
    size_t n = expanded.back().size();
    if (n != 1 && n != targets.size()) {
      report_line(int(open), MSG_ARGUMENT_ELEMENTS, int(i + 1));
      fits = false;
    }
  }
  // The loop reports each argument that does not fit before the whole line is given up.
  if (!fits) return;

  // Elements stand alone from here on: one that is no Constant, or lacks an argument value, is
  // reported and left out while the others still become parameters.
  for (size_t e = 0; e < targets.size(); ++e) {
    const int32_t slot = constant_slot_of(model, targets[e], slot_count);
    if (slot < 0) {
      report_line(0, MSG_NOT_CONSTANT, targets[e].c_str());
      continue;
    }
    sens_param p;
    p.slot = slot;
    p.code = row->code;
    bool complete = true;
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::string& text = expanded[i].size() == 1 ? expanded[i][0] : expanded[i][e];
      sens_argument& a = p.args[i];
      // The third argument of RANDOM_LOOKUP is a lookup, not a value. Its place in the lookup
      // table is kept, because sens_draw_value finds the record by that.
      if (row->code == SENS_LOOKUP && i == 2) {
        variable_slot v = resolve_reference_slot(model, text.c_str());
        if (v.variable > 0 && v.kind == KIND_LOOKUP && v.place >= 0) {
          a.lookup = int32_t(v.place);
          a.given = true;
        }
      } else if (names_a_variable(text)) {
        a.slot = value_slot_of(model, text);
        // A name without a usable slot leaves the argument not given, which is reported below.
        a.given = a.slot >= 0 && a.slot < slot_count;
      } else {
        double number = 0;
        char tail = 0;
        if (std::sscanf(text.c_str(), "%lg%c", &number, &tail) >= 1) {
          a.number = float(number);
          a.given = true;
        }
      }
      if (!a.given) {
        report_line(int(open), MSG_ARGUMENT_NO_VALUE, int(i + 1));
        complete = false;
      }
    }
    if (!complete) continue;
    // The mark replaces what the save list put there, so a varied constant is stored once, among
    // the parameters. A constant named on two lines has two entries in params but still one slot
    // in the save index.
    marks[slot] = SENS_MARK_PARAMETER;
    sens_settings.params.push_back(std::move(p));
  }
}

// ---- file sampling ----

// Opens the data file named in the header and makes a parameter of every
// constant its first line names (tab-separated). The file stays open for
// the simulations to read their lines.
void open_sampling_data(model_db model, const char* control_path, uint8_t* marks, int32_t slot_count) {
  sens_settings_t& s = sens_settings;
  if (s.data_file.empty()) {
    report_numbered(LEVEL_ERROR, MSG_NO_DATA_FILE);
    return;
  }
  // A name without a folder lies beside the control file.
  std::string path = s.data_file;
  if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos) {
    std::string folder = control_path;
    size_t cut = folder.find_last_of("/\\");
    if (cut != std::string::npos) path = folder.substr(0, cut + 1) + path;
  }
  if (input_file_push(path.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_DATA_NOT_OPENED, path.c_str());
    return;
  }
  // The depth just after opening identifies this file on the input stack. The pops below are made
  // only while it is still on top, so that no other input is closed by mistake.
  const int depth = input_depth();
  if (!input_next_line(1, 0)) {
    report_numbered(LEVEL_ERROR, MSG_DATA_EMPTY, path.c_str());
    if (input_depth() == depth) input_file_pop();
    return;
  }
  std::string names = input_line();
  size_t at = 0;
  for (;;) {
    size_t tab = names.find('\t', at);
    std::string name = trimmed(names.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (!name.empty()) {
      const int32_t slot = constant_slot_of(model, name, slot_count);
      if (slot < 0) {
        report_numbered(LEVEL_ERROR, MSG_DATA_NOT_CONSTANT, name.c_str(), path.c_str());
      } else {
        sens_param p;
        p.slot = slot;
        marks[slot] = SENS_MARK_PARAMETER;
        s.params.push_back(std::move(p));
      }
    }
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  if (s.params.empty()) {
    report_numbered(LEVEL_ERROR, MSG_DATA_NO_PARAMETER, path.c_str());
    if (input_depth() == depth) input_file_pop();
    return;
  }
  // The depth is kept with the open flag because read_sampling_line and the closing code must know
  // that this file is the current input before they touch it.
  s.data_file_open = true;
  s.data_depth = depth;
  s.data_path = path;
}

// The save index over all slots in ascending order: parameters, other
// one-value slots, series. The counts are 16-bit: a save list beyond them
// cannot be stored.
bool build_save_index(const uint8_t* marks, int32_t slot_count) {
  sens_save_index& index = sens_settings.index;
  std::vector<int32_t> parameters, singles, series;
  for (int32_t slot = 0; slot < slot_count; ++slot) {
    const uint8_t m = marks[slot];
    // The parameter mark is tested first. Kinds 22 to 25 have one value per simulation, 1 to 21
    // one per saved time, and unmarked slots are left out.
    if (m == SENS_MARK_PARAMETER) parameters.push_back(slot);
    else if (m >= 22 && m <= 25) singles.push_back(slot);
    else if (m >= 1 && m <= 21) series.push_back(slot);
  }
  // Checked before the index is touched, so on failure it stays unbuilt and run_sensitivity_series
  // refuses to write a run with it.
  if (parameters.size() + singles.size() > 0xFFFF || series.size() > 0xFFFF) return false;
  index.parameters = uint16_t(parameters.size());
  // This count includes the parameters. If slot 2 is a parameter, slot 3 a single and slots 1 and
  // 4 are series, the list is 2, 3, 1, 4 with the counts 1, 2 and 2; the series then start at
  // position 2.
  index.singles = uint16_t(parameters.size() + singles.size());
  index.series = uint16_t(series.size());
  index.slots = parameters;
  index.slots.insert(index.slots.end(), singles.begin(), singles.end());
  index.slots.insert(index.slots.end(), series.begin(), series.end());
  index.built = true;
  return true;
}

}  // namespace

void clear_sensitivity_settings() {
  // The file is closed before the reset, which would lose the depth needed to recognise it.
  if (sens_settings.data_file_open && input_depth() == sens_settings.data_depth) input_file_pop();
  sens_settings = sens_settings_t{};
}

// Expects marks already filled from the save list, with room for slot_count bytes. Former settings
// are gone even when the file cannot be opened.
void read_sensitivity_control(const char* path, uint8_t* save_marks, int32_t slot_count) {
  clear_sensitivity_settings();
  sensitivity_random_settings.generator_kind = RANDOM_LINEAR;
  model_db model = current_model;
  if (!model || !path || !save_marks) return;
  std::string file = add_standard_extension(path, FT_QSC, 0);
  if (input_file_push(file.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CONTROL_NOT_OPENED, file.c_str());
    return;
  }
  const int depth = input_depth();
  bool first = true;
  bool file_sampling = false;
  while (input_depth() == depth && input_next_line(1, 0)) {
    std::string line = input_line();
    size_t start = line.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) continue;
    if (first) {
      first = false;
      // Only the first line that is not blank can be a header, and an equals sign makes it a
      // parameter line instead.
      if (line.find('=') == std::string::npos) {
        read_header(model, line);
        if (sens_settings.sampling == SENS_FILE) {
          // With file sampling the rest of the control file is not read, since the data file names
          // the parameters. It is opened only after this file has been popped.
          file_sampling = true;
          break;
        }
        continue;
      }
    }
    read_parameter_line(model, line.substr(start), save_marks, slot_count);
  }
  if (input_depth() == depth) input_file_pop();
  // Set after the header has been read, and also for a file without one, where the default seed
  // applies.
  sensitivity_random_settings.default_seed = sens_settings.noise_seed;
  if (file_sampling) {
    open_sampling_data(model, file.c_str(), save_marks, slot_count);
    if (sens_settings.params.empty()) return;
  } else if (sens_settings.params.empty()) {
    report_numbered(LEVEL_ERROR, MSG_NO_PARAMETER);
    return;
  }
  if (!build_save_index(save_marks, slot_count)) report_numbered(LEVEL_ERROR, MSG_NO_PARAMETER);
}

void read_sensitivity_inputs(const char* save_list, const char* control, int32_t slot_count) {
  if (slot_count <= 0) return;
  // The marks live only for this call; what the series needs of them has been copied into the save
  // index by then.
  std::vector<uint8_t> marks(size_t(slot_count), 0);
  std::string list = add_standard_extension(save_list, FT_LST, 0);
  // The save list goes first because the parameter marks must overwrite its marks, not the
  // reverse.
  read_save_list(list.c_str(), marks.data(), slot_count);
  read_sensitivity_control(control, marks.data(), slot_count);
}
