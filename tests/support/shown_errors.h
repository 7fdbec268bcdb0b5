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

}  // namespace delvo_test
