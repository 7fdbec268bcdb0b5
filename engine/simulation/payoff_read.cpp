// Reading a payoff definition file: its sections and, line by line, the
// policy and calibration elements they hold.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/ctl_tokenizer.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/text_variables.h"

// Turns a payoff definition file into the list of elements held in run_payoff. read_payoff_file
// walks the lines: a "*" line replaces the current section, and another line that starts without
// an operator goes to the policy or the calibration reader, which takes its kind and options from
// that section. Both readers expand a written name into value slots and read an optional weight,
// and the calibration reader also finds the data to compare with. They share the tokenizer's
// cursor and ctl_token, so the order of the reads follows the order of the text on the line.
payoff_definition run_payoff;

namespace {

enum {
  MSG_CANNOT_OPEN = 1206,
  MSG_BAD_WEIGHT = 1207,
  MSG_WEIGHT_COUNT = 1208,
  MSG_POLICY_WEIGHT = 1209,
  MSG_NOT_VALUED = 1210,
  MSG_DATA_COUNT = 1211,
  MSG_CALIBRATION_WEIGHT = 1212,
  MSG_NO_DATA = 1213,
  MSG_POLICY_OPTION = 2687,
  MSG_CALIBRATION_OPTION = 2688,
  MSG_UNKNOWN_SECTION = 2689,
  MSG_NO_ELEMENTS = 2690,
};

// Kinds from 1 up to this one count as having a value of their own; expand marks the others as not
// valued, which check_valued and place_weight then report.
constexpr uint8_t LAST_VALUED_KIND = 25;

// For these kinds the variable's own slot supplies the data during the run; for other kinds the
// calibration reader looks for a series in the data runs.
bool data_kind(uint8_t kind) { return kind == 5 || kind == 6 || kind == 11 || kind == 12; }

// The defaults hold until the first "*" line, so elements written before it are read as
// calibration elements with error model N and no log.
struct section {
  char kind = 'C';
  char error_model = 'N';
  char timing = 'A';
  uint8_t log = 0;
};

// The elements a reference names: the variable, the value slot and the
// written name of each. Empty when the name is not a variable of the model or
// the subscripts do not fit it.
struct expansion {
  int32_t variable = 0;
  std::vector<int32_t> slots;
  std::vector<std::string> names;
  bool valued = false;  // every element has a value of its own
  uint8_t kind = 0;
};

// Resolves in stages: parse the reference, look up the variable, then turn the subscripts into
// offsets. Each failing stage returns the expansion with no slots, and callers test for that
// instead of an error code. Slots and names are filled together and stay parallel.
expansion expand(model_db model, const std::string& text) {
  expansion e;
  // The parser takes a writable, zero-terminated buffer; this one lives until the end of the
  // function, as long as ref is used.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  var_reference ref{};
  if (!parse_variable_reference(copy.data(), &ref, false, false) || ref.incomplete || !ref.name || !*ref.name)
    return e;
  int32_t variable = symtab_lookup(model, ref.name);
  if (variable <= 0 || !model_valid_index(model, variable)) return e;
  std::vector<int64_t> offsets = reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count);
  if (offsets.empty()) return e;
  e.variable = variable;
  e.kind = var_kind_of(model, variable);
  e.valued = e.kind >= 1 && e.kind <= LAST_VALUED_KIND;
  uint32_t first = var_record(model, variable)[VR_SLOT];
  for (int64_t offset : offsets) {
    // Offsets count from the variable's first slot: with first 120 and offsets 0 and 2 the slots
    // are 120 and 122.
    e.slots.push_back(int32_t(first + offset));
    e.names.push_back(element_reference_name(model, variable, offset));
  }
  return e;
}

// The names of a data variable's elements when it is not a model variable:
// the model's element names under the data name.
std::vector<std::string> data_names_for(const std::string& data_name, const expansion& model_elements) {
  std::vector<std::string> names;
  std::string base = data_name.substr(0, data_name.find('['));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const std::string& n : model_elements.names) {
    size_t bracket = n.find('[');
    // With the data name "hist [region]" and the model elements "sales[east]" and "sales[west]",
    // the results are "hist[east]" and "hist[west]". An element without a bracket takes the data
    // name as written.
    names.push_back(bracket == std::string::npos ? data_name : base + n.substr(bracket));
  }
  return names;
}

int column() { return int(ctl_cursor() - const_cast<char*>(input_line())); }

// The weight after the operator: a number (1207 and 1 when there is none or
// it cannot be read) or a weight variable's elements.
struct weight_read {
  float number = 1;
  expansion variable;
  std::string text;
  bool is_variable = false;
};

// A weight variable that cannot be resolved still returns with is_variable set and no slots;
// place_weight reports it later under the text kept here.
weight_read read_weight(model_db model) {
  weight_read w;
  if (ctl_next_operator(0, 0) != 0 || ctl_token[0] == 0) {
    // The operator is read (normally "/"); the weight follows.
  }
  // Taken before the token is read, so that a bad number is reported at the place where the weight
  // starts.
  int at = column();
  int first = ctl_next_token(0);
  std::string token = ctl_token;
  w.text = token;
  // A letter, a quote, an underscore or a character above 127 starts a variable name; other tokens
  // must read as a number.
  if (first && (std::isalpha(static_cast<unsigned char>(first)) || first == '"' || first == '_' || first > 127)) {
    w.variable = expand(model, token);
    w.is_variable = true;
    return w;
  }
  double value = 0;
  if (token.empty() || text_scanf(token.c_str(), "%lg", &value) != 1) {
    report_at_line(LEVEL_ERROR, at, "%s", message_text(MSG_BAD_WEIGHT));
    return w;
  }
  w.number = float(value);
  return w;
}

// Sets the weight of element `i` of `n`; a weight element without a value
// reports `message` and keeps the weight 1.
void place_weight(payoff_element& p, const weight_read& w, size_t i, int message) {
  if (!w.is_variable) {
    p.weight_number = w.number;
    return;
  }
  // A weight with a single element serves all the payoff elements; otherwise element i takes
  // weight i.
  size_t at = w.variable.slots.size() == 1 ? 0 : i;
  if (w.variable.valued && at < w.variable.slots.size()) {
    p.weight_slot = w.variable.slots[at];
  } else {
    std::string name = at < w.variable.names.size() ? w.variable.names[at] : w.text;
    report_numbered(LEVEL_ERROR, message, name.c_str());
    p.weight_number = 1;
  }
}

bool weight_count_fits(const weight_read& w, size_t count) {
  // An unresolved weight passes here, so that place_weight reports it by name and not as a wrong
  // count.
  if (!w.is_variable || w.variable.slots.empty()) return true;
  // For three payoff elements a weight variable may have one element or three, but not two.
  return w.variable.slots.size() == 1 || w.variable.slots.size() == count;
}

bool check_valued(const expansion& e, const std::string& shown) {
  if (!e.slots.empty() && e.valued) return true;
  report_numbered(LEVEL_ERROR, MSG_NOT_VALUED, shown.c_str());
  return false;
}

// Adds one payoff element for each element of the named variable, or none when the name has no
// value or the weight count does not fit.
void read_policy_element(model_db model, const section& s, std::vector<payoff_element>& out) {
  if (!ctl_next_token(0)) return;
  // Copied because reading the weight overwrites ctl_token.
  std::string name = ctl_token;
  expansion e = expand(model, name);
  weight_read w = read_weight(model);
  if (!check_valued(e, name)) return;
  if (!weight_count_fits(w, e.slots.size())) {
    report_numbered(LEVEL_ERROR, MSG_WEIGHT_COUNT);
    return;
  }
  for (size_t i = 0; i < e.slots.size(); ++i) {
    payoff_element p;
    p.kind = 'P';
    p.value_slot = e.slots[i];
    p.name = e.names[i];
    p.timing = s.timing;
    p.log = s.log;
    place_weight(p, w, i, MSG_POLICY_WEIGHT);
    out.push_back(std::move(p));
  }
}

// The data of one element from the first data run that holds it; false when
// none does.
bool data_from_runs(const std::string& name, const std::vector<int>& runs, payoff_element& p) {
  for (int run : runs) {
    // Room for the larger of the two counts and one more; a run where both are zero gives 1 and is
    // passed over.
    int capacity = std::max(run_saved_time_count(run), run_point_capacity(run)) + 1;
    if (capacity <= 1) continue;
    const size_t room = static_cast<size_t>(capacity);
    std::vector<float> values(room), times(room);
    int n = find_run_series_any(name.c_str(), run, values.data(), times.data());
    if (n <= 0) continue;
    n = std::min(n, capacity);
    // Points in time order; a later point on the same time replaces the
    // earlier one.
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < n; ++k) points.emplace_back(times[size_t(k)], values[size_t(k)]);
    // The sort must be stable: points on the same time keep their order in the run, and the loop
    // below lets the last one win. Times 1, 2, 2, 3 with values 5, 6, 7, 8 become times 1, 2, 3
    // with values 5, 7, 8.
    std::stable_sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [t, v] : points) {
      if (!p.data_times.empty() && p.data_times.back() == t) {
        p.data_values.back() = v;
        continue;
      }
      p.data_times.push_back(t);
      p.data_values.push_back(v);
    }
    const char* run_name = loaded_run_name(run);
    p.source_run = run_name ? run_name : "";
    return true;
  }
  return false;
}

// Reads a model name, an optional "|" with a data name, and a weight. The elements gather in a
// local list first, so a datum missing for one of them leaves the whole line out of the payoff.
void read_calibration_element(model_db model, const section& s, const std::vector<int>& runs,
                              std::vector<payoff_element>& out) {
  if (!ctl_next_token(0)) return;
  std::string model_name = ctl_token;
  expansion e = expand(model, model_name);
  std::string data_name = model_name;
  bool named_data = false;
  if (ctl_next_operator(0, 0) == '|') {
    ctl_next_token(0);
    data_name = ctl_token;
    named_data = true;
  } else {
    // Not the data bar: give the operator back to the weight reader.
    ctl_set_cursor(ctl_cursor() - std::strlen(ctl_token));
  }
  weight_read w = read_weight(model);
  if (!check_valued(e, model_name)) return;
  // Without a data name the variable is compared under its own name: with its own slot if it is of
  // a data kind, otherwise with a series of that name in the data runs.
  expansion d = named_data ? expand(model, data_name) : e;
  std::vector<std::string> data_names = d.slots.empty() ? data_names_for(data_name, e) : d.names;
  // Names made by data_names_for match the model's elements in number, so a difference comes from
  // a data variable of the model with another number of elements.
  if (data_names.size() != e.slots.size()) {
    report_numbered(LEVEL_ERROR, MSG_DATA_COUNT);
    return;
  }
  if (!weight_count_fits(w, e.slots.size())) {
    report_numbered(LEVEL_ERROR, MSG_WEIGHT_COUNT);
    return;
  }
  std::vector<payoff_element> made;
  for (size_t i = 0; i < e.slots.size(); ++i) {
    payoff_element p;
    p.kind = 'C';
    p.value_slot = e.slots[i];
    // The name stays single when both sides compare equal; otherwise it joins them, as in
    // "sales|hist".
    p.name = name_compare(e.names[i].c_str(), data_names[i].c_str()) == 0 ? e.names[i]
                                                                          : e.names[i] + "|" + data_names[i];
    p.error_model = s.error_model;
    p.log = s.log;
    if (!d.slots.empty() && data_kind(d.kind)) {
      p.data_slot = d.slots[i];
      // Marks data read from the model's slot; such an element has no data_times of its own.
      p.model_data = 1;
    } else if (!data_from_runs(data_names[i], runs, p)) {
      report_numbered(LEVEL_ERROR, MSG_NO_DATA, data_names[i].c_str());
      return;
    }
    place_weight(p, w, i, MSG_CALIBRATION_WEIGHT);
    made.push_back(std::move(p));
  }
  for (payoff_element& p : made) out.push_back(std::move(p));
}

// "*" and the section word: the first letter the kind, the rest of the line
// its option letters.
section read_section() {
  section s;
  std::string letters;
  while (ctl_next_token(0)) letters += ctl_token;
  for (char& c : letters) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (letters.empty() || (letters[0] != 'C' && letters[0] != 'P')) {
    report_at_line(LEVEL_ERROR, 0, "%s", message_text(MSG_UNKNOWN_SECTION));
    return s;
  }
  s.kind = letters[0];
  for (size_t i = 1; i < letters.size(); ++i) {
    char c = letters[i];
    if (s.kind == 'C') {
      // A and N are accepted below but change nothing, so they do not undo an earlier K, R or Y.
      if (c == 'K' || c == 'R' || c == 'Y') s.error_model = c;
      else if (c == 'L') s.log = 1;
      else if (c != 'A' && c != 'N')
        report_at_line(LEVEL_ERROR, 0, "%s", message_text(MSG_CALIBRATION_OPTION));
    } else {
      if (c == 'F' || c == 'I') s.timing = c;
      else if (c == 'L') s.log = 1;
      else if (c != 'O' && c != 'A')
        report_at_line(LEVEL_ERROR, 0, "%s", message_text(MSG_POLICY_OPTION));
    }
  }
  return s;
}

}  // namespace

void clear_run_payoff() { run_payoff = payoff_definition{}; }

// Returns the number of elements read. The old payoff is cleared before the checks, so a missing
// name, a missing model or a file that cannot be opened leaves an empty payoff and returns 0.
int read_payoff_file(const char* file_name, const std::vector<int>& data_runs) {
  clear_run_payoff();
  if (!file_name || !*file_name || !current_model) return 0;
  std::string path = add_standard_extension(file_name, FT_QPD, 0);
  if (input_file_push(path.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_OPEN, path.c_str());
    return 0;
  }
  model_db model = current_model;
  // The level of the file just pushed; the loop reads only while the input stands at this level.
  int depth = input_depth();
  section current;
  std::vector<payoff_element> elements;
  while (input_depth() == depth && input_next_line(1, '\\')) {
    for (;;) {
      int op = ctl_next_operator(0, 0);
      // Leading colons are skipped, however many there are, and the line is then judged by what
      // follows them.
      if (op == ':') continue;
      if (op == '*') {
        current = read_section();
        break;
      }
      if (op != 0) break;  // "!" and anything else: the rest is a comment
      if (current.kind == 'P') read_policy_element(model, current, elements);
      else read_calibration_element(model, current, data_runs, elements);
      break;
    }
  }
  // Pops only the level pushed above; if the depth has already changed, a further pop would take
  // away an input that is not this one.
  if (input_depth() == depth) input_file_pop();
  run_payoff.elements = std::move(elements);
  for (const payoff_element& p : run_payoff.elements) {
    // The calibration count decides later whether the report prints its statistics headings and
    // whether prediction error files are opened.
    if (p.kind == 'C') ++run_payoff.calibration_count;
    else run_payoff.any_policy = true;
  }
  if (run_payoff.elements.empty()) report_numbered(LEVEL_ERROR, MSG_NO_ELEMENTS);
  return int(run_payoff.elements.size());
}
