#include "platform/text/shown_input.h"

namespace {

// Enough for a path or a command to be recognised.
constexpr size_t shown_characters = 300;

}  // namespace

std::string plat_shown_input(std::string_view text) {
  if (text.size() <= shown_characters) return std::string(text);
  // The cut never splits a UTF-8 sequence.
  size_t cut = shown_characters;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + " ... (" + std::to_string(text.size()) + " bytes in all)";
}
