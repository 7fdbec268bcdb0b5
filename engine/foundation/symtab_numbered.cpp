// Numbered name ranges such as a1 to a5.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"

namespace {

// Splits a name into its stem and trailing number; false without digits at
// the end or with a number too large for an int.
bool split_number(const char* name, std::string* stem, int32_t* number) {
  std::string text = name ? name : "";
  size_t digits = text.size();
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  if (digits == text.size()) return false;
  errno = 0;
  long long value = std::strtoll(text.c_str() + digits, nullptr, 10);
  if (errno != 0 || value > INT32_MAX) return false;
  *stem = text.substr(0, digits);
  *number = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int32_t numbered_name_range(model_db model, const char* first, const char* last, std::vector<int32_t>* out) {
  std::string stem_first, stem_last;
  int32_t from = 0, to = 0;
  if (!split_number(first, &stem_first, &from) || !split_number(last, &stem_last, &to)) return 0;
  if (stem_first != stem_last || from >= to) return 0;
  int32_t count = to - from + 1;
  if (out) {
    out->clear();
    for (int32_t n = from; n <= to; ++n) {
      std::string name = format_text("%s%d", stem_first.c_str(), n);
      out->push_back(symtab_insert(model, name.c_str()));
    }
  }
  return count;
}
