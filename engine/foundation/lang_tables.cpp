// The character tables: the language file's, or built-in ASCII tables while no
// language file is loaded, so that names compare and scan (in ASCII) at any
// time, even before start-up or after a failed one.
#include "engine/foundation/lang_file.h"
#include "engine/foundation/lang_state.h"

namespace {

struct builtin_tables {
  uint16_t lower[LANG_CHAR_COUNT];
  uint16_t upper[LANG_CHAR_COUNT];
  uint16_t sort[LANG_CHAR_COUNT];
  uint8_t classes[LANG_CHAR_COUNT];

  builtin_tables() {
    for (int c = 0; c < LANG_CHAR_COUNT; ++c) {
      bool is_upper = c >= 'A' && c <= 'Z';
      bool is_lower = c >= 'a' && c <= 'z';
      lower[c] = static_cast<uint16_t>(is_upper ? c + 32 : c);
      upper[c] = static_cast<uint16_t>(is_lower ? c - 32 : c);
      sort[c] = lower[c];
      uint8_t bits = 0;
      if (is_upper) bits = CC_LETTER_UPPER | CC_NAME_START | CC_NAME_CHAR;
      if (is_lower) bits = CC_LETTER_LOWER | CC_NAME_START | CC_NAME_CHAR;
      if (c >= '0' && c <= '9') bits = CC_DIGIT | CC_NAME_CHAR;
      if (c == '\t' || (c >= 0x0A && c <= 0x0D)) bits = CC_BLANK;
      if (c == ' ') bits = CC_BLANK | CC_NAME_CHAR;
      if (c == '_' || c == '$') bits = CC_NAME_CHAR;
      // Bytes of multi-byte UTF-8 characters belong to names, as in the file.
      if (c >= 0x80 && c <= 0xFF) bits = CC_NAME_START | CC_NAME_CHAR;
      classes[c] = bits;
    }
  }
};

const builtin_tables& builtin() {
  static const builtin_tables tables;
  return tables;
}

const uint16_t* lower_table = nullptr;
const uint16_t* upper_table = nullptr;
const uint16_t* sort_table = nullptr;
const uint8_t* class_table = nullptr;

}  // namespace

void lang_tables_attach(const lang_file_image* image) {
  if (!image) {
    lower_table = upper_table = sort_table = nullptr;
    class_table = nullptr;
    return;
  }
  const uint8_t* at = image->bytes + image->tables;
  lower_table = reinterpret_cast<const uint16_t*>(at);
  upper_table = lower_table + LANG_CHAR_COUNT;
  sort_table = upper_table + LANG_CHAR_COUNT;
  class_table = at + 3 * 2 * LANG_CHAR_COUNT;
}

const uint16_t* lang_lower_table() { return lower_table ? lower_table : builtin().lower; }
const uint16_t* lang_upper_table() { return upper_table ? upper_table : builtin().upper; }
const uint16_t* lang_sort_table() { return sort_table ? sort_table : builtin().sort; }
const uint8_t* lang_class_table() { return class_table ? class_table : builtin().classes; }
