#pragma once
// What the build-time compilers of readable sources share: a place in a
// source file, the fault that names it, and whole numbers as sources write
// them (decimal or 0x hex, an optional leading minus).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tool_source {

struct source_pos {
  std::string file;
  int line = 0;
};
std::string where(const source_pos& pos);  // "file:line"

// A fault in one source line; the text names the place.
class compile_error : public std::runtime_error {
 public:
  compile_error(const source_pos& pos, const std::string& text) : std::runtime_error(where(pos) + ": " + text) {}
  explicit compile_error(const std::string& text) : std::runtime_error(text) {}
};

// False for anything but digits (after "0x" for hex) or a value that does
// not fit 64 bits.
bool parse_integer(const std::string& word, int64_t& value);

}  // namespace tool_source
