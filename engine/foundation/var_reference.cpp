// Parsing references: a name with optional subscripts.
#include "engine/foundation/var_reference.h"

#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_utf8.h"

namespace {

// A token of the text: [start, end) is what the name or subscript holds.
struct span {
  // Both point into the caller's text, and `end` is where an in-place terminator goes.
  char* start;
  char* end;
};

char* skip_blanks(char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// Class bits of the character at `p`, and its byte length (1 for a malformed byte).
int class_at(const char* p, int* length) {
  // A length of 0 marks a malformed byte. It gets no class bits, so it ends a name, and the length
  // of 1 keeps scanning loops moving.
  int32_t cp = utf8_decode_at(p, 0, length);
  if (*length == 0) {
    *length = 1;
    return 0;
  }
  return char_class(cp);
}

bool only_name_chars(const char* start, const char* end) {
  while (start < end) {
    int length = 0;
    if (!(class_at(start, &length) & CC_NAME_CHAR)) return false;
    start += length;
  }
  return true;
}

// Scans the name at `p`; false when none starts there. `*after` is the first
// character not taken by the name.
bool scan_name(char* p, span* token, char** after) {
  if (*p == '"') {
    char* q = p + 1;
    while (*q != 0 && *q != '"') q += (q[0] == '\\' && q[1] == '"') ? 2 : 1;
    if (*q != '"') return false;  // no closing quote
    // "stock" in quotes gives the bare word, while the empty name "" keeps its quotes. `*after`
    // lies past the closing quote in both cases.
    if (q > p + 1 && only_name_chars(p + 1, q))
      *token = {p + 1, q};
    else
      *token = {p, q + 1};
    *after = q + 1;
    return true;
  }
  if (*p == '#') {
    char* q = std::strchr(p + 1, '#');
    if (q == nullptr) return false;
    *token = {p, q + 1};
    *after = q + 1;
    return true;
  }
  int length = 0;
  if (!(class_at(p, &length) & CC_NAME_START)) return false;
  char* q = p + length;
  while (*q != 0 && (class_at(q, &length) & CC_NAME_CHAR)) q += length;
  // Blanks at the end are cut from the token only; `*after` stays where the scan stopped.
  char* end = q;
  while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
  *token = {p, end};
  *after = q;
  return true;
}

char* take_token(const span& token, bool keep_text) {
  // In-place ending overwrites the character at `end`, which may be a delimiter or a closing
  // quote, so the caller must have finished reading the text.
  if (!keep_text) {
    *token.end = 0;
    return token.start;
  }
  size_t n = static_cast<size_t>(token.end - token.start);
  char* copy = static_cast<char*>(scratch_alloc(n + 1));
  std::memcpy(copy, token.start, n);
  copy[n] = 0;
  return copy;
}

}  // namespace

// Works in two passes: the first only records spans and flags, the second writes terminators or
// makes copies. Both kinds of null return fall in the first pass, so a rejected text is left
// unchanged.
var_reference* parse_variable_reference(char* text, var_reference* record, bool keep_text, bool allow_bare_lists) {
  if (text == nullptr) return nullptr;
  char* p = skip_blanks(text);
  if (*p == 0) return nullptr;

  span name{nullptr, nullptr};
  span subscripts[VAR_REF_MAX_SUBSCRIPTS];
  int count = 0;
  bool incomplete = false;
  char delimiter = 0;
  bool in_list = false;  // subscripts follow
  bool bracketed = false;

  if (allow_bare_lists && *p == '[') {
    in_list = bracketed = true;
    ++p;
  } else {
    char* after = nullptr;
    if (!scan_name(p, &name, &after)) return nullptr;
    p = skip_blanks(after);
    delimiter = *p;
    if (*p == '[') {
      in_list = bracketed = true;
      ++p;
    } else if (*p == ',' && allow_bare_lists) {
      // The name just read turns out to be the first subscript: "a, b" gives an empty name and the
      // subscripts a and b.
      subscripts[count++] = name;
      name = {nullptr, nullptr};
      in_list = true;
      ++p;
    }
  }

  if (in_list) {
    bool closed = false;
    for (;;) {
      p = skip_blanks(p);
      span token;
      char* after = nullptr;
      // The count is tested first, so a ninth subscript is never stored past the array. In "s[a,]"
      // the scan fails at "]": one subscript is kept, the reference is incomplete and the
      // delimiter stays ",".
      if (count == VAR_REF_MAX_SUBSCRIPTS || !scan_name(p, &token, &after)) {
        incomplete = true;
        break;
      }
      subscripts[count++] = token;
      p = skip_blanks(after);
      delimiter = *p;
      if (*p == ',') {
        ++p;
        continue;
      }
      // A bare list has no bracket to close, so it stops in front of a "]" and leaves it as
      // following text.
      if (*p == ']' && bracketed) {
        ++p;
        closed = true;
      }
      break;
    }
    if (bracketed && !closed) incomplete = true;
    p = skip_blanks(p);
    // "s[a][b]" keeps only a, and parsing ends at the second "[".
    if (closed && *p == '[') incomplete = true;
  }

  if (record == nullptr) record = static_cast<var_reference*>(scratch_alloc(sizeof(var_reference)));
  *record = var_reference{};
  record->delimiter = delimiter;
  record->incomplete = incomplete;
  record->end = p;
  // Must be read before the terminators go in: when no blank follows the name, its end and `p` are
  // the same byte, which would then read as 0.
  record->text_follows = *p != 0;
  record->subscript_count = count;
  // Every position is known before a terminator is written.
  record->name = name.start != nullptr ? take_token(name, keep_text) : scratch_strdup("");
  // In place, "s[a,b]" has "[", "," and "]" replaced by zeros, leaving s, a and b as separate
  // texts within the one buffer.
  for (int i = 0; i < count; ++i) record->subscripts[i] = take_token(subscripts[i], keep_text);
  return record;
}
