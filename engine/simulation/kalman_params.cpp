// Reading "kalman.prm": keyword lines of options, then the noise entries.
#include "engine/simulation/kalman_params.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/ctl_tokenizer.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_values.h"

kalman_parameters kalman_params;

namespace {

enum {
  MSG_NO_CALIBRATION = 699,
  MSG_CANNOT_OPEN = 700,
  MSG_NO_DEBUG_FILE = 701,
  MSG_UNKNOWN_OPTION = 702,
  MSG_BAD_SECOND_VALUE = 703,
  MSG_BAD_VALUE = 704,
  MSG_NOT_A_LEVEL = 705,
};

constexpr const char* DEBUG_FILE = "kalman.err";

// A boolean option: its value, or the default after 1215.
void read_switch(bool* option) {
  int value = 0;
  if (ctl_read_int_or_bool(&value, 0, 0, 1)) *option = value != 0;
}
// A flag: any readable value switches it on.
void read_flag(bool* option) {
  int value = 0;
  if (ctl_read_int_or_bool(&value, 0, 0, 1)) *option = true;
}
void read_integer(int32_t* option) {
  int value = 0;
  if (ctl_read_int_or_bool(&value, 1, 0, 1)) *option = value;
}

// One keyword line (the ":" read); false for COM and the others alike.
void read_keyword(kalman_options& o) {
  // The keyword is the word of letters after the colon: a name token would
  // run on over the blank into the value.
  char* p = ctl_cursor();
  while (*p == ' ' || *p == '\t') ++p;
  int at = int(p - const_cast<char*>(input_line()));
  std::string word;
  while (std::isalpha(static_cast<unsigned char>(*p))) word += *p++;
  ctl_set_cursor(p);
  struct switch_word {
    const char* name;
    bool kalman_options::*field;
  };
  static const switch_word SWITCHES[] = {
      {"CNHT", &kalman_options::cnht}, {"CNRE", &kalman_options::cnre}, {"CNRT", &kalman_options::cnrt},
      {"DIQT", &kalman_options::diqt}, {"DIRE", &kalman_options::dire}, {"DIRT", &kalman_options::dirt},
      {"IDFT", &kalman_options::idft}, {"IDHT", &kalman_options::idht}, {"IDRT", &kalman_options::idrt},
      {"LEAS", &kalman_options::leas}, {"NWRE", &kalman_options::nwre}, {"USER", &kalman_options::user},
  };
  for (const switch_word& s : SWITCHES)
    if (word == s.name) return read_switch(&(o.*s.field));
  if (word == "IDRE") return read_flag(&o.idre);
  if (word == "STEA") return read_flag(&o.stea);
  if (word == "LAGM") return read_integer(&o.lagm);
  if (word == "SUBF") return read_integer(&o.subf);
  if (word == "NSS") return read_integer(&o.nss);
  if (word == "NSDW") {
    double value = 0;
    if (ctl_read_double(&value)) o.nsdw = float(value);
    return;
  }
  if (word == "DEBU") {
    int value = 1;
    ctl_read_int_or_bool(&value, 2, 1, 1);
    o.debu = value;
    return;
  }
  if (word == "COM") return;
  report_at_line(LEVEL_ERROR, at, "%s", message_text(MSG_UNKNOWN_OPTION));
}

// The state index of a level named by `name`, or -1.
int32_t state_index(const std::string& name, int32_t n) {
  variable_slot v = resolve_reference_slot(current_model, name.c_str());
  if (!v.variable || v.kind != 8 || v.slot < 1 || v.slot > n) return -1;
  return v.slot - 1;
}

// A value token: a number, or a model variable whose value is read later.
bool read_value(kalman_value* out) {
  int first = ctl_next_token(0);
  if (!first) return false;
  std::string token = ctl_token;
  double number = 0;
  if (text_scanf(token.c_str(), "%lg", &number) == 1 &&
      (std::isdigit(static_cast<unsigned char>(first)) || first == '.' || first == '-' || first == '+')) {
    out->number = float(number);
    return true;
  }
  variable_slot v = resolve_reference_slot(current_model, token.c_str());
  if (!v.variable || v.slot < 0 || v.kind < 1 || v.kind > 25) return false;
  out->slot = v.slot;
  return true;
}

// The name token just read; names may hold blanks, so "stock 0.5" reads as
// one name: when it names nothing and its last word is a number, that word
// is given back as the value.
std::string name_token() {
  std::string name = ctl_token;
  if (resolve_reference_slot(current_model, name.c_str()).variable) return name;
  size_t blank = name.find_last_of(" \t");
  double number = 0;
  if (blank == std::string::npos || text_scanf(name.c_str() + blank + 1, "%lg", &number) != 1) return name;
  ctl_set_cursor(ctl_cursor() - (name.size() - blank - 1));
  name.resize(blank);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

void read_entry(kalman_parameters& k, const std::string& line) {
  int first = ctl_next_token(0);
  if (!first || !(std::isalpha(static_cast<unsigned char>(first)) || first == '"' || first == '_' || first > 127))
    return;  // not a name: the line is passed over
  std::string a = name_token(), b = a;
  if (ctl_next_operator(0, 0) == '|') {
    ctl_next_token(0);
    b = name_token();
  } else {
    // Not the bar: the operator (if any) stays for the value.
    ctl_set_cursor(ctl_cursor() - std::strlen(ctl_token));
  }
  int32_t ia = state_index(a, k.n);
  if (ia < 0) {
    report_numbered(LEVEL_ERROR, MSG_NOT_A_LEVEL, a.c_str());
    return;
  }
  int32_t ib = state_index(b, k.n);
  if (ib < 0) {
    report_numbered(LEVEL_ERROR, MSG_NOT_A_LEVEL, b.c_str());
    return;
  }
  kalman_noise_entry e;
  e.row = std::max(ia, ib);
  e.column = std::min(ia, ib);
  ctl_next_operator(0, 0);  // the optional operator before the value
  if (!read_value(&e.q)) {
    report_numbered(LEVEL_ERROR, MSG_BAD_VALUE, line.c_str());
    return;
  }
  if (ctl_next_operator(0, 0) != 0) {
    if (read_value(&e.p0)) e.has_p0 = true;
    else report_numbered(LEVEL_ERROR, MSG_BAD_SECOND_VALUE);
  }
  k.entries.push_back(e);
}

}  // namespace

void clear_kalman_params() {
  if (kalman_params.debug) text_file_close(kalman_params.debug);
  kalman_params = kalman_parameters{};
}

int read_kalman_params(const char* path, int32_t levels, int32_t calibration_series) {
  clear_kalman_params();
  if (calibration_series <= 0) {
    report_numbered(LEVEL_ERROR, MSG_NO_CALIBRATION);
    return 0;
  }
  kalman_parameters& k = kalman_params;
  k.n = levels;
  k.m = calibration_series;
  if (!path || input_file_push(path, 0, -1) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_OPEN, path ? path : "");
    return 0;
  }
  int depth = input_depth();
  bool keywords = true;
  while (input_depth() == depth && input_next_line(1, '\\')) {
    std::string line = input_line();
    if (keywords) {
      if (ctl_next_operator(0, 0) == ':') {
        read_keyword(k.options);
        continue;
      }
      keywords = false;
      ctl_set_cursor(const_cast<char*>(input_line()));
    }
    read_entry(k, line);
  }
  if (input_depth() == depth) input_file_pop();
  // The filter needs at least one normalized-residual vector.
  if (k.options.lagm < 1) k.options.lagm = 1;
  if (k.options.debu != 0) {
    k.debug = text_file_open(DEBUG_FILE, "w");
    if (!k.debug) report_numbered(LEVEL_ERROR, MSG_NO_DEBUG_FILE);
  }
  return 1;
}
