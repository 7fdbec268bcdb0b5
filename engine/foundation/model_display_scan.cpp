// Quoting a name so that it reads back as the same name.
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/text_utf8.h"

namespace {

int class_at(const std::string& text, size_t at, int* length) {
  int32_t cp = utf8_decode_at(text.c_str(), static_cast<int>(at), length);
  if (*length <= 0) *length = 1;
  return char_class(cp);
}

// A plain name from `at`: a letter, then letters, digits, blanks and name
// characters. The position after it, or `at` when there is none.
size_t plain_name_end(const std::string& text, size_t at) {
  int length = 0;
  if (at >= text.size() || !(class_at(text, at, &length) & (CC_LETTER_UPPER | CC_LETTER_LOWER))) return at;
  constexpr int NAME_CLASSES = CC_LETTER_UPPER | CC_LETTER_LOWER | CC_DIGIT | CC_NAME_CHAR;
  while (at < text.size() && (class_at(text, at, &length) & NAME_CLASSES)) at += static_cast<size_t>(length);
  return at;
}

bool is_plain(const std::string& text, bool allow_subscripts) {
  size_t at = plain_name_end(text, 0);
  if (at == 0) return false;
  if (at == text.size()) return true;
  if (!allow_subscripts || text[at] != '[') return false;
  for (;;) {
    ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = plain_name_end(text, at);
    if (end == at) return false;
    at = end;
    if (at < text.size() && text[at] == ',') continue;
    return at + 1 == text.size() && text[at] == ']';
  }
}

// A quoted name as the engine writes one: closing quote at the end, every
// quote inside escaped.
bool is_quoted(const std::string& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (size_t at = 1; at + 1 < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
      if (at + 1 == text.size()) return false;  // the closing quote was escaped
    } else if (text[at] == '"') {
      return false;
    }
  }
  return true;
}

std::string quoted(std::string text, bool underscores_are_blanks) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string out = "\"";
  for (size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    bool escape = c == '"' || (c == '_' && !underscores_are_blanks) ||
                  (c == '\\' && (at + 1 == text.size() || text[at + 1] == '\\'));
    if (escape) out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

char* scan_variable_name(const char* text, int reserve, bool allow_subscripts) {
  if (!text) return nullptr;
  bool underscores_are_blanks = display_underscore_names == 1;
  while (*text == ' ' || (underscores_are_blanks && *text == '_')) ++text;
  if (!*text) return nullptr;
  std::string name = text;

  std::string result;
  if (name.size() > 1 && name.front() == '#' && name.back() == '#') {
    result = name;
  } else if (is_plain(name, allow_subscripts)) {
    result = name;
  } else if (name.size() > 2 && name.front() == '"' && name.back() == '"' &&
             is_plain(name.substr(1, name.size() - 2), false)) {
    result = name.substr(1, name.size() - 2);
  } else if (is_quoted(name)) {
    // Already quoted: quoting it again would make the quotes part of the name.
    result = name;
  } else {
    result = quoted(name, underscores_are_blanks);
  }

  size_t before = reserve < 0 ? static_cast<size_t>(-static_cast<int64_t>(reserve)) : 0;
  size_t after = reserve > 0 ? static_cast<size_t>(reserve) : 0;
  char* memory = static_cast<char*>(scratch_alloc(before + result.size() + 1 + after));
  char* out = memory + before;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return out;
}
