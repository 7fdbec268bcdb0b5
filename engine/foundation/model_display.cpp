// Display forms of symbol names: capitalisation by kind, quotes removed,
// underscores for blanks, and the label with the variable's units.
#include "engine/foundation/model_display.h"

#include <cstring>
#include <string>

#include "engine/foundation/memory.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/ui_questions.h"

// Non-zero overrides the quote mode that callers of variable_display_name ask for and keeps the
// quotes.
int32_t display_name_quoting = 0;
// When set, it supplies every name in variable_display_name, and neither the index test nor the
// decoration is run.
const char* (*display_marked_name)(int32_t entry) = nullptr;
const char* (*label_units_text)(model_db model, uint32_t units) = nullptr;
// Set once the user declines to see the index error again; the question is then skipped, but
// "error" is still returned.
bool varformat_reports_off = false;

namespace {

// Upper-cases the character at `at` in place; its byte length.
int upper_char_at(std::string& text, size_t at) {
  char folded[4];
  int length = utf8_char_upper_copy(text.c_str() + at, folded);
  if (length > 0) std::memcpy(&text[at], folded, static_cast<size_t>(length));
  // At least 1, so a loop stepping by this result moves on even where nothing could be folded.
  return length > 0 ? length : 1;
}

// Upper-cases the first character and every character after a character for
// which `after` holds.
template <class P>
void upper_after(std::string& text, P after) {
  bool start = true;
  for (size_t at = 0; at < text.size();) {
    char c = text[at];
    // Other characters are passed byte by byte. This is harmless for a test on a blank, because
    // the later bytes of a UTF-8 character never equal an ASCII one.
    int length = start ? upper_char_at(text, at) : 1;
    start = after(c);
    at += static_cast<size_t>(length);
  }
}

void lower(std::string& text) { utf8_lower_in_place(text.data()); }
void upper(std::string& text) { utf8_upper_in_place(text.data()); }

// Works on the name without its quotes. Most cases lower the whole name first, so the capitals of
// the result don't depend on how it was typed.
void capitalize_by_kind(std::string& name, int kind) {
  switch (kind) {
    case -1:
      return;
    case KIND_DATA: {
      lower(name);
      // The first word goes to capitals: "Oil Price" becomes "OIL price", and without a blank
      // "oilprice" becomes "OILprice".
      size_t blank = name.find(' ');
      size_t end = blank;
      if (blank == std::string::npos) {
        // No blank: the first three characters.
        end = 0;
        for (int n = 0; n < 3 && end < name.size(); ++n) {
          int length = 0;
          // Steps by whole characters, so an accented letter of two bytes counts as one of the
          // three and isn't cut.
          utf8_decode_at(name.c_str(), static_cast<int>(end), &length);
          end += static_cast<size_t>(length > 0 ? length : 1);
        }
      }
      std::string head = name.substr(0, end);
      upper(head);
      name.replace(0, end, head);
      return;
    }
    case KIND_LEVEL:
    case KIND_TIME_BASE:
      lower(name);
      // "birth rate" becomes "Birth Rate".
      upper_after(name, [](char c) { return c == ' '; });
      return;
    case KIND_AUXILIARY:
    case KIND_GAME:
    case KIND_RANGE:
      lower(name);
      return;
    case KIND_UNIT_NAME:
      lower(name);
      if (!name.empty()) upper_char_at(name, 0);
      return;
    case KIND_GROUP:
      lower(name);
      // Only the characters after a ".".
      for (size_t at = 0; at + 1 < name.size(); ++at)
        if (name[at] == '.') upper_char_at(name, at + 1);
      return;
    default:
      upper(name);
  }
}

// The inside of a quoted name with its escapes resolved; runs of "#" dropped
// in mode 2.
std::string unquote(const std::string& name, int mode) {
  // The caller has seen the opening quote, so reading starts at 1; a missing closing quote is
  // accepted. A backslash goes only before a quote, a backslash or an underscore, and stays before
  // anything else.
  std::string out;
  size_t end = name.size();
  if (end > 1 && name[end - 1] == '"') --end;
  for (size_t at = 1; at < end; ++at) {
    char c = name[at];
    if (c == '\\' && at + 1 < end && (name[at + 1] == '"' || name[at + 1] == '\\' || name[at + 1] == '_')) {
      out += name[++at];
      continue;
    }
    if (c == '#' && mode == NAME_QUOTES_REMOVE_MARKS) continue;
    out += c;
  }
  return out;
}

}  // namespace

// The order matters: quotes go first so that capitals start at the name itself, and underscores
// come after the capitals, which look for blanks. A level named "birth rate" can so become
// <Birth_Rate>.
char* decorate_variable_name(const char* name, int kind, bool angle_brackets, int quote_mode) {
  std::string text = name ? name : "";
  // A unit name loses its first character before quotes are looked for.
  if (kind == KIND_UNIT_NAME && !text.empty()) text.erase(0, 1);
  if (quote_mode == NAME_QUOTES_REMOVE || quote_mode == NAME_QUOTES_REMOVE_MARKS) {
    // A quoted name loses every "#" in the marks mode, an unquoted one just the outer pair: #a#b#
    // gives a#b. A lone "#" stays.
    if (!text.empty() && text[0] == '"')
      text = unquote(text, quote_mode);
    else if (quote_mode == NAME_QUOTES_REMOVE_MARKS && text.size() > 1 && text.front() == '#' && text.back() == '#')
      text = text.substr(1, text.size() - 2);
  }
  if (display_capitalize_by_kind) capitalize_by_kind(text, kind);
  if (display_underscore_names == 1)
    for (char& c : text)
      if (c == ' ') c = '_';
  if (angle_brackets) text = "<" + text + ">";
  return scratch_strdup(text.c_str());
}

const char* variable_display_name(model_db model, int32_t index, int quote_mode) {
  if (display_marked_name) {
    const char* name = display_marked_name(index);
    return name ? name : "error";
  }
  // This must come before the name and kind are read below, which need a valid index.
  if (!model_valid_index(model, index)) {
    if (!varformat_reports_off &&
        ask_yes_no("Varformat error %ld - show again?", static_cast<long>(index)) == 0)
      varformat_reports_off = true;
    return "error";
  }
  if (display_name_quoting) quote_mode = NAME_QUOTES_KEEP;
  return decorate_variable_name(var_name(model, index), var_kind_of(model, index), false, quote_mode);
}

// The prefix takes the name's place only when the mode asks for it and it isn't null. An invalid
// index counts as having no units.
const char* variable_label_with_text(model_db model, const char* prefix, int32_t index, int mode) {
  std::string label = (mode & LABEL_PREFIX_FOR_NAME) && prefix ? prefix
                                                               : variable_display_name(model, index, NAME_QUOTES_REMOVE);
  uint32_t units = model_valid_index(model, index) ? var_record(model, index)[VR_UNITS] : 0;
  // Units are written by the units printer once it is there; until then a
  // label shows none.
  const char* units_text = units && label_units_text ? label_units_text(model, units) : nullptr;
  // A name Rate with units 1/Year gives "Rate (1/Year)", or "Rate 1/Year" without parentheses. An
  // empty units text adds nothing.
  if (units_text && *units_text)
    label += (mode & LABEL_NO_PARENTHESES) ? std::string(" ") + units_text : " (" + std::string(units_text) + ")";
  return scratch_strdup(label.c_str());
}
