// Name comparison and the blank and underscore forms of names.
#include "engine/foundation/text_names.h"

#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_utf8.h"

namespace {

// Compares names without regard to case and rewrites blanks and underscores in place. The short
// comparison functions only choose flags and a limit for name_compare_flags, which walks both
// texts byte by byte and decodes UTF-8 characters only where the bytes differ and are not both
// ASCII. Order comes from the language file's sort table and case from its upper-case table. The
// rewriting routines never lengthen a text and return the pointer they were given.
bool is_quote(char c) { return c == '"' || c == '\''; }

// The closing quote of a text that began with `quote` is at `s` and ends it.
bool closing_quote_at(const char* s, char quote) { return quote != 0 && s[0] == quote && s[1] == 0; }

// A code point outside the table is its own weight, so it sorts by its number.
int32_t sort_weight(int32_t cp) {
  return cp >= 0 && cp < LANG_CHAR_COUNT ? lang_sort_table()[cp] : cp;
}

// Two different ASCII bytes: 0 when they match, else their order.
int compare_ascii(unsigned char ca, unsigned char cb, int flags) {
  const uint16_t* upper = lang_upper_table();
  if (upper[ca] == upper[cb]) return 0;
  if ((flags & NAME_UNDERSCORE_IS_BLANK) &&
      ((ca == '_' && cb == ' ') || (ca == ' ' && cb == '_')))
    return 0;
  // Distinct characters never compare equal, even when the weights coincide.
  int d = sort_weight(ca) - sort_weight(cb);
  if (d == 0) d = upper[ca] - upper[cb];
  return d;
}

}  // namespace

int name_compare_flags(const char* a, const char* b, int flags, int limit) {
  char quote_a = 0, quote_b = 0;
  if (flags & NAME_IGNORE_QUOTES) {
    if (is_quote(*a)) quote_a = *a++;
    if (is_quote(*b)) quote_b = *b++;
  }
  int ia = 0, ib = 0;
  for (;;) {
    // The limit counts bytes of a after its skipped opening quote; b has no count of its own.
    if (limit >= 0 && ia >= limit) return 0;
    unsigned char ca = static_cast<unsigned char>(a[ia]);
    unsigned char cb = static_cast<unsigned char>(b[ib]);
    if (ca == 0) {
      // Where a ends, the closing quote of b counts as an end too: ab against "ab" gives 0.
      // Otherwise the shorter name sorts first.
      if (cb == 0 || closing_quote_at(b + ib, quote_b)) return 0;
      return -1;
    }
    if (cb == 0) return closing_quote_at(a + ia, quote_a) ? 0 : 1;
    if (ca == cb) {
      ++ia;
      ++ib;
      continue;
    }
    if (ca < 128 && cb < 128) {
      int d = compare_ascii(ca, cb, flags);
      if (d != 0) return d;
      ++ia;
      ++ib;
      continue;
    }
    // The differing byte may lie inside a character whose first bytes matched. With C3 A9 against
    // C3 89 the loop has passed C3, so the decoder backs up to it and yields U+00E9 and U+00C9,
    // each with 1 byte left to step over.
    int la = 0, lb = 0;
    int32_t cpa = utf8_decode_at(a, ia, &la);
    int32_t cpb = utf8_decode_at(b, ib, &lb);
    if (la == 0 || lb == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    int32_t wa = sort_weight(cpa), wb = sort_weight(cpb);
    // Equal weights count as a match here, unlike for two ASCII bytes.
    if (wa != wb) return wa - wb;
    ia += la;
    ib += lb;
  }
}

int name_compare(const char* a, const char* b) { return name_compare_flags(a, b, 0, -1); }
int name_compare_q(const char* a, const char* b) { return name_compare_flags(a, b, NAME_IGNORE_QUOTES, -1); }
int name_compare_qu(const char* a, const char* b) {
  return name_compare_flags(a, b, NAME_IGNORE_QUOTES | NAME_UNDERSCORE_IS_BLANK, -1);
}
int name_compare_u(const char* a, const char* b) { return name_compare_flags(a, b, NAME_UNDERSCORE_IS_BLANK, -1); }
int name_compare_u_n(const char* a, const char* b, int limit) {
  return name_compare_flags(a, b, NAME_UNDERSCORE_IS_BLANK, limit);
}
int name_compare_n(const char* a, const char* b, int limit) {
  return name_compare_flags(a, b, 0, limit);
}
int name_compare_q_n(const char* a, const char* b, int limit) {
  return name_compare_flags(a, b, NAME_IGNORE_QUOTES, limit);
}

char* underscores_to_blanks(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == '_') *p = ' ';
  return text;
}

char* blanks_to_underscores(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == ' ' || *p == ',') *p = '_';
  return text;
}

char* blanks_only_to_underscores(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == ' ') *p = '_';
  return text;
}

char* collapse_blanks(char* text) {
  int in = 0, out = 0;
  bool pending_blank = false;
  while (text[in] != 0) {
    int length = 0;
    int32_t cp = utf8_decode_at(text, in, &length);
    if (length == 0) length = 1;  // a malformed byte is kept as it is
    else if (char_class(cp) & CC_BLANK) {
      pending_blank = out > 0;
      in += length;
      continue;
    }
    // The blank is written only once another character follows, so trailing blanks vanish. Two
    // spaces, "a", three spaces, "b" and a space become "a b". The write position never passes the
    // read position, because a pending blank has used up at least one byte.
    if (pending_blank) text[out++] = ' ';
    pending_blank = false;
    std::memmove(text + out, text + in, static_cast<size_t>(length));
    out += length;
    in += length;
  }
  text[out] = 0;
  return text;
}

int line_length(const char* text) {
  int n = 0;
  while (text[n] != 0 && text[n] != '\n' && text[n] != '\r') ++n;
  return n;
}
