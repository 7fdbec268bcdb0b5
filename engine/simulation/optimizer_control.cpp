// Reading the optimiser's control file: option lines (":" and a key of
// three letters) fill the settings, every other line names a constant the
// search may change, with its bounds, start value and step rule:
//   [low <=] name [= start] [<= high] [FRAC | ABS | DIS [= amount]]
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/ctl_tokenizer.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/equations/sim_state.h"

// Turns the text of a control file into the shared state a search starts from: the settings, the
// list of changeable constants and the run state. read_optimizer_control clears all three, then
// sends each line either to read_parameter_line or, when it opens with a colon, to
// read_option_line; both work on the tokenizer's current line and cursor, so their reads depend on
// order. Option values land in the settings at once, while parameters are collected aside and
// reach opt_parameters and the model's slots only after the whole file has been read. Checks that
// combine several settings also wait until then.
optimizer_settings_t optimizer_settings;
std::vector<opt_parameter> opt_parameters;
optimizer_run_state optimiser_state;

namespace {

enum {
  MSG_NOT_A_CONSTANT = 907,
  MSG_CANNOT_OPEN = 908,
  MSG_BAD_METHOD = 909,
  MSG_BAD_SEED = 910,
  MSG_UNKNOWN_KEY = 911,
  MSG_NO_TRACE_WITH_STARTS = 912,
  MSG_TRACE_TABLE = 913,
  MSG_TRACE_DATA = 914,
  MSG_NO_PARAMETERS = 915,
};

// The start value before one is given, as the file's reader has always
// shown it.
constexpr double UNDEFINED_START = -1.298074e33;

// Offset of the cursor in the current input line, for error positions; a cursor before the line's
// start counts as column 0.
int column() {
  long c = ctl_cursor() - input_line();
  return c < 0 ? 0 : int(c);
}
void report_here(const char* text) { report_at_position(LEVEL_ERROR, column(), "%s", text); }

std::string upper(const char* text) {
  std::string s = text;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Parses the token already read and does not move the cursor. On an empty or non-numeric token
// *out keeps its old value, so callers can preset it.
bool read_number_token(double* out) {
  double value = 0;
  if (ctl_token[0] && text_scanf(ctl_token, "%lg", &value) == 1) {
    *out = value;
    return true;
  }
  return false;
}

// When no number can be read the setting silently keeps its present value, be it the default or
// one from an earlier line.
void read_number(double* setting, bool absolute) {
  double value = 0;
  if (ctl_read_double(&value)) *setting = absolute ? std::fabs(value) : value;
}
void read_integer(int32_t* setting, bool absolute) {
  int value = 0;
  if (ctl_read_int_or_bool(&value, 1, 0, 1)) *setting = absolute ? std::abs(value) : value;
}

// The first three letters of the word at the cursor, upper-cased; the cursor
// after the whole word. A name token would run on over a blank into the
// value (":FRA 0.01").
std::string read_key() {
  // Only letters and underscores belong to the word, so a key may be written out in full:
  // ":sensitivity" moves the cursor past the whole word and yields "SEN".
  char* p = ctl_cursor();
  while (*p == ' ' || *p == '\t') ++p;
  std::string word;
  while (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_') word += *p++;
  ctl_set_cursor(p);
  return upper(word.substr(0, 3).c_str());
}

// The token after an optional operator, upper-cased; empty when none.
std::string read_word() {
  // The operator's value is dropped, which is what makes the "=" between key and word optional.
  ctl_next_operator(0, 0);
  ctl_next_token(0);
  return upper(ctl_token);
}

// The sensitivity modes whose amount becomes 10 when the mode is chosen, in place of the general
// default of 4.
bool amount_sets_ten(int32_t sen) {
  return sen == SEN_PAYOFF_PERCENT || sen == SEN_PARAMETER_PERCENT || sen == SEN_ALL_CONSTANTS ||
         sen == SEN_PAYOFF_MCMC;
}

void read_sensitivity(optimizer_settings_t& s) {
  std::string word = read_word();
  for (char& c : word)
    if (c == '_') c = ' ';
  if (word.empty()) {
    report_here("Bad value for sensitivity");
    return;
  }
  // The index found here is stored as the mode, so the order must match opt_sensitivity.
  // Underscores became blanks above, so PAYOFF_VALUE and PAYOFF VALUE are the same word.
  static const char* const WORDS[] = {"OFF", "PAYOFF VALUE", "PAYOFF PERCENT", "PARAMETER PERCENT", "ALL CONSTANTS",
                                      "PAYOFF MCMC"};
  int found = -1;
  for (int i = 0; i < 6; ++i)
    if (word == WORDS[i]) found = i;
  if (found < 0) {
    report_here("Bad value for sensitivity");
    if (amount_sets_ten(s.sen)) s.sen_amount = 10.0;
  } else {
    s.sen = found;
    if (amount_sets_ten(found)) s.sen_amount = 10.0;
    // -1 is the default of mci, so a value set by an earlier MCI line is kept, and a later MCI
    // line still replaces the 1.
    if (found == SEN_PAYOFF_MCMC && s.mci == -1) s.mci = 1;
  }
  if (ctl_next_operator(0, 0) == 0) return;
  ctl_next_token(0);
  // A refused amount leaves sen_amount as the mode set it. Zero is refused for every mode; a
  // negative amount passes only for PAYOFF VALUE, so -3 is stored there but reported under PAYOFF
  // PERCENT.
  double amount = 0;
  if (!read_number_token(&amount)) report_here("Bad number");
  else if (amount == 0) report_here("Must be nonzero");
  else if (amount < 0 && s.sen != SEN_PAYOFF_VALUE) report_here("Must be positive");
  else s.sen_amount = amount;
}

void read_option_line(optimizer_settings_t& s) {
  // An unknown key is reported at the start of the line, not at the cursor, which read_key has
  // already moved past the word.
  const int key_column = 0;
  const std::string key = read_key();
  struct number_key {
    const char* key;
    double optimizer_settings_t::*field;
    bool absolute;
  };
  // Each row ties a key to a settings member through a member pointer, so a plain numeric key
  // needs only a new row. With `absolute` set the sign is dropped: -0.01 for FRA is stored as
  // 0.01.
  static const number_key NUMBERS[] = {
      {"FRA", &optimizer_settings_t::fra, true}, {"ABS", &optimizer_settings_t::abs, true},
      {"SCA", &optimizer_settings_t::sca, true}, {"MCT", &optimizer_settings_t::mct, false},
      {"MCF", &optimizer_settings_t::mcf, false}, {"MCJ", &optimizer_settings_t::mcj, false},
      {"MCC", &optimizer_settings_t::mcc, false}, {"MCG", &optimizer_settings_t::mcg, false},
      {"MCE", &optimizer_settings_t::mce, false}, {"MCD", &optimizer_settings_t::mcd, false},
      {"MCX", &optimizer_settings_t::mcx, false}, {"MCR", &optimizer_settings_t::mcr, false},
      {"XPD", &optimizer_settings_t::xpd, false}, {"NPD", &optimizer_settings_t::npd, false},
      {"MSF", &optimizer_settings_t::msf, false}, {"WTP", &optimizer_settings_t::wtp, false},
      {"BOM", &optimizer_settings_t::bom, false},
  };
  struct integer_key {
    const char* key;
    int32_t optimizer_settings_t::*field;
    bool absolute;
  };
  static const integer_key INTEGERS[] = {
      {"OUT", &optimizer_settings_t::out, false}, {"MAX", &optimizer_settings_t::max, true},
      {"SIM", &optimizer_settings_t::sim, true},  {"RES", &optimizer_settings_t::res, true},
      {"PAS", &optimizer_settings_t::pas, true},  {"MCP", &optimizer_settings_t::mcp, false},
      {"MCL", &optimizer_settings_t::mcl, false}, {"MCB", &optimizer_settings_t::mcb, false},
      {"MCN", &optimizer_settings_t::mcn, false}, {"MCS", &optimizer_settings_t::mcs, false},
      {"MCI", &optimizer_settings_t::mci, false}, {"MCU", &optimizer_settings_t::mcu, false},
      {"MCQ", &optimizer_settings_t::mcq, false}, {"MCK", &optimizer_settings_t::mck, false},
      {"POP", &optimizer_settings_t::pop, false}, {"MXG", &optimizer_settings_t::mxg, false},
      {"TRA", &optimizer_settings_t::tra, false},
  };
  // A match in either table returns at once; the branches further down see only keys that are in
  // neither.
  for (const number_key& k : NUMBERS)
    if (key == k.key) return read_number(&(s.*k.field), k.absolute);
  for (const integer_key& k : INTEGERS)
    if (key == k.key) {
      read_integer(&(s.*k.field), k.absolute);
      // Only the low eight bits of TRA count: 256 becomes 0, which means no trace, and 200 becomes
      // -56, which still asks for one.
      if (k.field == &optimizer_settings_t::tra) s.tra = int32_t(int8_t(s.tra));
      return;
    }
  if (key == "TOL") {
    double value = 0;
    // The tolerance is held at 1 or more: 0.5 becomes 1 and -30 becomes 30.
    if (ctl_read_double(&value)) s.tol = std::fabs(value) < 1 ? 1.0 : std::fabs(value);
    return;
  }
  if (key == "VEC") {
    int value = 0;
    // Values below 3, negative ones included, fall back to the default of 25.
    if (ctl_read_int_or_bool(&value, 1, 0, 1)) s.vec = value < 3 ? 25 : value;
    return;
  }
  if (key == "POA" || key == "POM") {
    double value = 0;
    // Rounded through single precision like the defaults, so writing 0.4 for POA gives exactly the
    // default value.
    if (ctl_read_double(&value)) (key == "POA" ? s.poa : s.pom) = double(float(value));
    return;
  }
  if (key == "SST") {
    double value = 0;
    if (ctl_read_double(&value)) s.sst = float(value);
    return;
  }
  if (key == "STO") {
    s.sto = true;
    return;
  }
  if (key == "MUL") {
    const std::string word = read_word().substr(0, 3);
    // In the order of opt_multiple, because the index is stored. Three letters decide, so RANDOM
    // and RAN are equal; an unknown word is reported and leaves the setting alone.
    static const char* const WORDS[] = {"OFF", "RAN", "RRA", "GRI", "VEC", "SVE"};
    for (int i = 0; i < 6; ++i)
      if (!word.empty() && word == WORDS[i]) {
        s.mul = i;
        return;
      }
    report_here("MULTIPLE = RANDOM | RRANDOM | GRID | VECTOR");
    return;
  }
  if (key == "SEN") return read_sensitivity(s);
  if (key == "RAN") {
    const std::string word = read_word();
    if (word.empty()) report_here("RANDOM must be LINEAR or SUBTRACTIVE");
    else if (word.compare(0, 3, "SUB") == 0) s.ran = RANDOM_SUBTRACTIVE;
    return;
  }
  if (key == "OPT") {
    const std::string word = read_word();
    // In the order of opt_method. Unlike MULTIPLE the whole word must match, and an unknown one
    // selects Powell even if an earlier line had chosen another method.
    static const char* const WORDS[] = {"OFF", "POWELL", "GA", "OTHER", "TRUST", "MCMC"};
    for (int i = 0; i < 6; ++i)
      if (!word.empty() && word == WORDS[i]) {
        s.opt = i;
        return;
      }
    report_at_position(LEVEL_ERROR, column(), "%s", message_text(MSG_BAD_METHOD));
    s.opt = OPT_POWELL;
    return;
  }
  if (key == "SEE") {
    ctl_next_operator(0, 0);
    ctl_next_token(0);
    long long value = 0;
    char tail = 0;
    // The %c catches anything left after the digits: "12x" converts two items instead of one and
    // is refused, as is a value outside 32 bits. The seed then stays as it was.
    if (ctl_token[0] && std::sscanf(ctl_token, "%lld%c", &value, &tail) == 1 && value >= INT32_MIN &&
        value <= INT32_MAX)
      s.see = int32_t(value);
    else
      report_at_position(LEVEL_ERROR, column(), "%s", message_text(MSG_BAD_SEED));
    return;
  }
  // Accepted without reading the rest of the line, so it raises no unknown-key error.
  if (key == "COM") return;
  report_at_position(LEVEL_ERROR, key_column, "%s", message_text(MSG_UNKNOWN_KEY));
}

// The model the names resolve in and the values their slots point into: the
// prepared run's, or the current model's own outside a run.
struct name_space {
  model_db model = 0;
  float* values = nullptr;
  int32_t count = 0;
};
// The slots handed out point straight into these values and are not owned by the parameters; they
// hold only while that storage stays in place. Without a model the result is empty, and every
// lookup in it then fails.
name_space current_names() {
  if (run_phase >= 4 && sim_model && sim_values) return {sim_model, sim_values, sim_slot_count};
  model_db model = current_model;
  if (!model) return {};
  std::vector<float>& values = model_parts_of(model)->values;
  return {model, values.data(), int32_t(values.size())};
}

// The element names a reference stands for: each element of its subscripts
// or ranges, in element order; a reference that names no variable stands
// for itself.
std::vector<std::string> expand_reference_names(model_db model, const std::string& text) {
  std::vector<std::string> names;
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  var_reference ref{};
  if (model && parse_variable_reference(copy.data(), &ref, true, false) && !ref.incomplete && ref.name &&
      *ref.name) {
    int32_t variable = symtab_lookup(model, ref.name);
    if (variable > 0 && model_valid_index(model, variable))
      for (int64_t offset : reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count))
        names.push_back(element_reference_name(model, variable, offset));
  }
  // An unresolved name is still passed on, so that constant_slot decides about it and the caller
  // can report it.
  if (names.empty()) names.push_back(text);
  return names;
}

// Null unless the slot lies inside both the values and the kinds table and both the reference and
// the slot are marked constant. This keeps the search from writing into anything but constants.
float* constant_slot(const name_space& space, const std::string& name) {
  if (!space.model) return nullptr;
  variable_slot v = resolve_reference_slot(space.model, name.c_str());
  const std::vector<uint8_t>& kinds = model_parts_of(space.model)->slot_kinds;
  if (v.slot < 0 || v.slot >= space.count || size_t(v.slot) >= kinds.size()) return nullptr;
  if (v.kind != KIND_CONSTANT || kinds[size_t(v.slot)] != KIND_CONSTANT) return nullptr;
  return space.values + v.slot;
}

// The amount after "=" of a step word: its absolute value, `reversed` for a
// negative one. False when no "=" and number follow.
bool read_step_amount(opt_parameter& p) {
  // Any operator other than "=" is given back by restoring the cursor. After an "=" without a
  // number the cursor stays where it is, and p.step and p.reversed are unchanged.
  char* before = ctl_cursor();
  if (ctl_next_operator(0, 0) != '=') {
    ctl_set_cursor(before);
    return false;
  }
  ctl_next_token(0);
  double amount = 0;
  if (!read_number_token(&amount)) return false;
  // The sign moves into `reversed`: an amount of -0.05 gives step 0.05 with reversed true.
  p.step = std::fabs(amount);
  p.reversed = amount < 0;
  return true;
}

}  // namespace

// Works on the magnitude so that both signs behave alike: 2.5 gives 3 and -2.5 gives -3, where a
// plain floor(x + 0.5) would give -2.
double round_half_away(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// Fills one template from the line, then copies it for each constant the name stands for. The
// default steps are taken from FRA and ABS as they stand now, so option lines further down do not
// change the steps copied here.
std::vector<opt_parameter> read_parameter_line() {
  const optimizer_settings_t& s = optimizer_settings;
  opt_parameter p;
  p.step = s.fra;
  p.start = UNDEFINED_START;
  int first = ctl_next_token(0);
  std::string name;
  // A token starting like a number, or with * or ?, stands before the name as the low bound. The
  // test of `first` for zero is needed because strchr also finds the terminating null.
  if (first && (std::isdigit(first) || std::strchr("*?-+.", first))) {
    double low = 0;
    const bool number = read_number_token(&low);
    const int op = ctl_next_operator(0, 0);
    // Without both a number and a "<" no low bound is set, but the token is used up and the next
    // one is taken as the name.
    if (number && op == '<') {
      p.low = low;
      p.has_low = true;
    }
    ctl_next_token(0);
  }
  name = ctl_token;
  int op = ctl_next_operator(0, 0);
  if (op == '=') {
    ctl_next_token(0);
    double start = 0;
    if (ctl_token[0] && read_number_token(&start)) {
      p.start = start;
      p.has_start = true;
    }
    op = ctl_next_operator(0, 0);
  } else if (op == '+' || op == '-') {
    ctl_set_cursor(ctl_cursor() - 1);  // the sign stays with what follows
    op = 0;
  }
  if (op != '<') op = ctl_next_operator(0, 0);
  if (op == '<') {
    ctl_next_token(0);
    double high = 0;
    if (read_number_token(&high)) {
      p.high = high;
      p.has_high = true;
    }
    ctl_next_operator(0, 0);
  }
  ctl_next_token(0);
  const std::string word = upper(ctl_token);
  // A bare FRAC keeps kind 'F' and the default fraction; only an amount that was read makes it
  // 'G'. ABS below follows the same pattern with 'A' and 'B'.
  if (word == "FRAC") {
    if (read_step_amount(p)) p.step_kind = 'G';
  } else if (word == "ABS") {
    p.step_kind = 'A';
    p.step = s.abs;
    if (read_step_amount(p)) p.step_kind = 'B';
  } else if (word == "DIS") {
    p.step_kind = 'D';
    p.step = 1.0;
    read_step_amount(p);
    // The step divides the bounds just below, so zero must not get through.
    if (p.step == 0) p.step = 1.0;
    // The bounds move inwards onto the grid, so that a discrete search never
    // leaves the range the user gave.
    constexpr double SLACK = 1e-9;
    // With step 0.25 a low of 0.3 becomes 0.5 (1.2 rounded up to 2 steps) and a high of 1.1
    // becomes 1.0 (4.4 down to 4). The slack absorbs division error: 0.3 / 0.1 comes out just
    // under 3 and would otherwise lose a whole step.
    if (p.has_low) p.low = std::ceil(p.low / p.step - SLACK) * p.step;
    if (p.has_high) p.high = std::floor(p.high / p.step + SLACK) * p.step;
  }

  std::vector<opt_parameter> made;
  const name_space space = current_names();
  for (const std::string& element : expand_reference_names(space.model, name)) {
    float* slot = constant_slot(space, element);
    // Elements that are not constants are skipped without a message; 907 appears only when none of
    // them is left.
    if (!slot) continue;
    opt_parameter q = p;
    q.slot = slot;
    q.name = element;
    // Passed through float because the slot is single precision, so the value equals what the slot
    // will hold once the start is written.
    q.value = q.has_start ? double(float(q.start)) : double(*slot);
    made.push_back(std::move(q));
  }
  if (made.empty()) report_at_position(LEVEL_ERROR, 0, "%s", message_text(MSG_NOT_A_CONSTANT));
  return made;
}

int read_optimizer_control(const char* file_name, const char* run_name) {
  // Must come before the run state is reset below, which overwrites the file pointers and would
  // leave the files open with no handle.
  close_optimizer_files();
  optimizer_settings = optimizer_settings_t{};
  optimizer_settings_t& s = optimizer_settings;
  opt_parameters.clear();
  opt_direction_order.clear();
  optimiser_state = optimizer_run_state{};
  optimiser_state.best_payoff = double(na_value());
  optimiser_state.run_name = run_name ? run_name : "";
  // Put back to defaults before the file is opened, so a failed open does not leave the previous
  // run's generator and seed in force.
  optimizer_random_settings.generator_kind = RANDOM_LINEAR;
  optimizer_random_settings.default_seed = -1;

  const std::string path = add_standard_extension(file_name ? file_name : "", FT_QOC, 0);
  if (!file_name || !*file_name || input_file_push(path.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_OPEN, path.c_str());
    return -1;
  }
  // The parameters' start values wait until the whole file has been read: a
  // read that fails leaves the model's constants as they were.
  std::vector<opt_parameter> read;
  // Taken after the push. Reading stops as soon as the input leaves this depth, and the pop after
  // the loop happens only if the file is still on top, so the input beneath it is left alone.
  const int depth = input_depth();
  while (input_depth() == depth && input_next_line(1, '\\')) {
    char* line_start = ctl_cursor();
    if (ctl_next_token(0)) {
      // The token was read only to see whether the line starts with a name or number; stepping
      // back by its length lets read_parameter_line read it again.
      ctl_set_cursor(ctl_cursor() - std::strlen(ctl_token));
      for (opt_parameter& p : read_parameter_line()) read.push_back(std::move(p));
      continue;
    }
    ctl_set_cursor(line_start);
    // A line that starts with neither a token nor a colon is passed over silently.
    if (ctl_next_operator(0, 0) == ':') read_option_line(s);
  }
  if (input_depth() == depth) input_file_pop();
  optimizer_random_settings.generator_kind = s.ran;
  optimizer_random_settings.default_seed = s.see;

  // Tested after the whole file, so the order of the two options does not matter, and before the
  // trace files are opened, so none are created.
  if (s.tra != 0 && s.mul != MUL_OFF) {
    report_numbered(LEVEL_WARNING, MSG_NO_TRACE_WITH_STARTS);
    s.tra = 0;
  }
  // ALL CONSTANTS may run without named parameters, and the function then returns 0. Otherwise the
  // read fails here, before any slot is written or trace file opened.
  if (read.empty() && s.sen != SEN_ALL_CONSTANTS) {
    report_numbered(LEVEL_PLAIN, MSG_NO_PARAMETERS);
    return -1;
  }
  opt_parameters = std::move(read);
  for (opt_parameter& p : opt_parameters)
    if (p.has_start) *p.slot = float(p.start);
  if (s.tra != 0) {
    optimizer_run_state& st = optimiser_state;
    // The names are built from the run name, which must therefore already be in the run state.
    const std::string tab = run_file_name("trace.tab"), dat = run_file_name("trace.dat");
    st.trace_tab = std::fopen(tab.c_str(), "w");
    // A trace file that cannot be opened is reported but does not fail the read; its pointer stays
    // null.
    if (!st.trace_tab) report_numbered(LEVEL_ERROR, MSG_TRACE_TABLE, tab.c_str());
    st.trace_dat = std::fopen(dat.c_str(), "w");
    if (!st.trace_dat) report_numbered(LEVEL_ERROR, MSG_TRACE_DATA, dat.c_str());
    st.trace_lines = 0;
    if (st.trace_tab) {
      std::fputs("MESSAGE\t", st.trace_tab);
      for (const opt_parameter& p : opt_parameters) std::fprintf(st.trace_tab, "%s\t", p.name.c_str());
      std::fputs("PAYOFF\t\n", st.trace_tab);
    }
  }
  // Overrides a RES line wherever it stood in the file, since this runs after the last line.
  if (s.mul == MUL_VECTOR || s.mul == MUL_SVECTOR) s.res = 0;
  // Counts elements, not lines: one line whose name covers three constants adds 3.
  return int(opt_parameters.size());
}
