#pragma once
// The texts of the messages a test made the engine show above plain output
// (level above 0, or from `min_level` on), for expectations and failure
// reports.
#include <string>
#include <vector>

#include "engine/windows/ui_services.h"

namespace delvo_test {

inline std::vector<std::string> shown_error_texts(int min_level = 1) {
  std::vector<std::string> texts;
  for (const shown_message& m : shown_messages())
    if (m.level >= min_level) texts.push_back(m.text);
  return texts;
}

// The same texts, one per line.
inline std::string shown_errors_text(int min_level = 1) {
  std::string all;
  for (const std::string& t : shown_error_texts(min_level)) all += t + "\n";
  return all;
}

// The longest piece of a message format between its conversions: what a
// shown message of that number is recognised by.
inline std::string longest_format_literal(const std::string& format) {
  std::string longest, piece;
  for (size_t i = 0; i <= format.size(); ++i) {
    if (i == format.size() || format[i] == '%') {
      if (piece.size() > longest.size()) longest = piece;
      piece.clear();
      ++i;  // the conversion letter
    } else {
      piece += format[i];
    }
  }
  return longest;
}

}  // namespace delvo_test
