#pragma once
// The units part of an entry ("Person/Year", "$/(Widget*Month)", "1/Year",
// "Dmnl [0,1,0.01]"): the unit names of the numerator and the denominator,
// the optional range in brackets (minimum, maximum, increment; "?" for one not
// given) and the token list of the text as written.
#include <string>
#include <vector>

#include "tests/support/model_builder/mdl_tree.h"

namespace model_builder {

struct parsed_units {
  bool present = false;  // a units expression was written
  std::vector<std::string> numerator;    // unit names as written, repeated for powers
  std::vector<std::string> denominator;
  bool has_range = false;
  float range_min = 0, range_max = 0, range_step = 0;  // the missing value where "?" or absent
  std::vector<ptoken> tokens;
};

// The symbol name of a unit: the name with a leading "-", which keeps unit
// names apart from variables.
std::string unit_symbol_name(const std::string& unit);

// Parses `text`; false with `error` set when it is malformed.
bool parse_units(const std::string& text, parsed_units* units, std::string* error);

}  // namespace model_builder
