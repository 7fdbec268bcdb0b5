// Token strings: the stored text of an equation, read token by token without
// ever leaving its bytes, rendered back to text, built and byte-swapped.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/foundation/expr.h"
#include "engine/foundation/expr_checks.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"

namespace {

uint32_t get_u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The token form of every code byte, from the one list of node codes: the
// token reader looks a form up for every token of every loaded string.
struct token_form_table {
  token_form form[256] = {};
  constexpr token_form_table() {
#define EXPR_NODE_TOKEN(nm, code, tx, c, tk) form[code] = tk;
    EXPR_NODE_CODES(EXPR_NODE_TOKEN)
#undef EXPR_NODE_TOKEN
  }
};
constexpr token_form_table token_forms;

constexpr bool has_word_operand(token_form form) {
  return form == TOKEN_INDEX || form == TOKEN_MARKED_INDEX || form == TOKEN_NUMBER || form == TOKEN_OPERAND;
}
constexpr bool has_text(token_form form) {
  return form == TOKEN_COMMENT || form == TOKEN_LITERAL || form == TOKEN_LINES;
}
constexpr bool has_byte(token_form form) { return form == TOKEN_CHAR || form == TOKEN_BLANKS; }

std::string format_number(uint32_t bits) {
  if (bits == NA_BITS) return ":NA:";
  return format_text("%g", static_cast<double>(std::bit_cast<float>(bits)));
}

// The token at `*position`, whose end `*position` becomes; false at the
// ending 0, at the end of the bytes, or at a token whose operand or text
// would run past them (then `*position` stays).
inline bool read_token(const uint8_t* bytes, uint32_t length, uint32_t* position, expr_token* token) {
  uint32_t at = *position;
  if (at >= length) return false;
  uint8_t code = bytes[at];
  if (code == 0) return false;
  token_form form = token_forms.form[code];
  *token = expr_token{code, form, 0, nullptr};
  uint32_t next = at + 1;
  if (has_word_operand(form)) {
    if (length - next < 4) return false;
    token->operand = get_u32(bytes + next);
    next += 4;
  } else if (has_byte(form)) {
    if (next >= length) return false;
    token->operand = bytes[next];
    next += 1;
  } else if (has_text(form)) {
    const void* end = std::memchr(bytes + next, 0, length - next);
    if (!end) return false;
    token->text = reinterpret_cast<const char*>(bytes + next);
    next = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - bytes) + 1;
  }
  *position = next;
  return true;
}

}  // namespace

bool token_next(token_cursor* cursor, expr_token* token) {
  return cursor->bytes && read_token(cursor->bytes, cursor->length, &cursor->position, token);
}

namespace {

// What the check steps over after a token's code, by code: the check reads
// every token of every string a model file holds.
enum token_step : uint8_t { STEP_NONE, STEP_WORD, STEP_INDEX, STEP_BYTE, STEP_TEXT };
struct token_step_table {
  token_step of[256] = {};
  constexpr token_step_table() {
    for (int code = 0; code < 256; ++code) {
      const token_form form = token_forms.form[code];
      of[code] = form == TOKEN_INDEX || form == TOKEN_MARKED_INDEX ? STEP_INDEX
                 : has_word_operand(form)                          ? STEP_WORD
                 : has_byte(form)                                  ? STEP_BYTE
                 : has_text(form)                                  ? STEP_TEXT
                                                                   : STEP_NONE;
    }
  }
};
constexpr token_step_table token_steps;

// The bytes a token of a code with nothing to test takes, code and operand
// (STEP_NONE, STEP_BYTE, STEP_WORD); 0 for the codes the check looks at
// (the ending 0, indices and texts). Most tokens are stepped over by this
// table alone.
struct token_plain_table {
  uint8_t bytes[256] = {};
  constexpr token_plain_table() {
    for (int code = 1; code < 256; ++code) {
      const token_step step = token_steps.of[code];
      bytes[code] = step == STEP_NONE ? 1 : step == STEP_BYTE ? 2 : step == STEP_WORD ? 5 : 0;
    }
  }
};
constexpr token_plain_table token_plain;

// read_token's steps, token after token, to the ending 0: false at the end
// of the bytes, at an operand or text that would run past them, or at an
// index `index_sound` refuses.
template <class F>
bool check_tokens(const uint8_t* bytes, uint32_t length, F&& index_sound) {
  // Before `safe` a token of a code, a byte or a word ends inside the
  // bytes whatever its code: plain tokens and indices are stepped over
  // there without a test of the length (most of a string).
  const uint32_t safe = length >= 5 ? length - 4 : 0;
  uint32_t at = 0;
  for (;;) {
    // Two tokens a test while the second starts before `safe` too (a
    // token takes at most five bytes there).
    while (at + 5 < safe) {
      uint8_t code = bytes[at];
      if (const uint32_t plain = token_plain.bytes[code]) {
        at += plain;
      } else if (token_steps.of[code] == STEP_INDEX) {
        if (!index_sound(get_u32(bytes + at + 1))) return false;
        at += 5;
      } else {
        break;
      }
      code = bytes[at];
      if (const uint32_t plain = token_plain.bytes[code]) {
        at += plain;
      } else if (token_steps.of[code] == STEP_INDEX) {
        if (!index_sound(get_u32(bytes + at + 1))) return false;
        at += 5;
      } else {
        break;
      }
    }
    while (at < safe) {
      const uint8_t code = bytes[at];
      if (const uint32_t plain = token_plain.bytes[code]) {
        at += plain;
      } else if (token_steps.of[code] == STEP_INDEX) {
        if (!index_sound(get_u32(bytes + at + 1))) return false;
        at += 5;
      } else {
        break;
      }
    }
    if (at >= length) return false;
    const uint8_t code = bytes[at];
    if (const uint32_t plain = token_plain.bytes[code]) {
      // A code, a byte or a word, none of them tested: ends inside the
      // bytes, or the string is cut short (the steps below, taken at once).
      if (plain > length - at) return false;
      at += plain;
      continue;
    }
    if (code == 0) return true;
    const uint32_t next = at + 1;
    switch (token_steps.of[code]) {
      case STEP_NONE:
        at = next;
        break;
      case STEP_WORD:
        if (length - next < 4) return false;
        at = next + 4;
        break;
      case STEP_INDEX:
        if (length - next < 4 || !index_sound(get_u32(bytes + next))) return false;
        at = next + 4;
        break;
      case STEP_BYTE:
        if (next >= length) return false;
        at = next + 1;
        break;
      case STEP_TEXT: {
        const void* end = std::memchr(bytes + next, 0, length - next);
        if (!end) return false;
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - bytes) + 1;
        break;
      }
    }
  }
}

}  // namespace

bool token_string_check(const uint8_t* bytes, uint32_t length, bool (*index_sound)(uint32_t index, const void* context),
                        const void* context) {
  return check_tokens(bytes, length, [&](uint32_t index) { return index_sound(index, context); });
}

bool token_string_check_in_model(const uint8_t* bytes, uint32_t length, const uint32_t* model_words) {
  return check_tokens(bytes, length, [model_words](uint32_t index) {
    return index == 0 || model_record_at(model_words, static_cast<int32_t>(index));
  });
}

bool token_string_check_in_records(const uint8_t* bytes, uint32_t length, const record_starts& records) {
  const uint32_t* starts = records.at.data();
  const size_t slots = records.at.size();
  return check_tokens(bytes, length, [starts, slots](uint32_t index) {
    const uint32_t slot = index / VAR_RECORD_WORDS;
    return index == 0 || (slot < slots && starts[slot] == index);
  });
}

bool token_string_make_shape(const uint8_t* bytes, uint32_t length, token_string_shape* shape) {
  *shape = token_string_shape{};
  // token_string_fits_shape reads 8 bytes at least.
  if (length < 8 || length > token_string_shape::LONGEST) return false;
  uint8_t mask[token_string_shape::LONGEST] = {};
  token_string_shape made;
  token_cursor cursor{bytes, length, 0};
  expr_token token{};
  for (;;) {
    const uint32_t at = cursor.position;
    if (at >= length) return false;
    mask[at] = 0xFF;  // the code, or the ending 0
    if (bytes[at] == 0) break;
    if (!token_next(&cursor, &token)) return false;
    if (token.form == TOKEN_INDEX || token.form == TOKEN_MARKED_INDEX) {
      if (made.index_count == token_string_shape::MOST_INDICES) return false;
      made.index_at[made.index_count++] = static_cast<uint16_t>(at + 1);
    } else if (has_text(token.form)) {
      std::memset(mask + at + 1, 0xFF, cursor.position - at - 1);
    }
  }
  for (uint32_t i = 0; i < length; ++i) {
    const uint64_t byte_mask = uint64_t{mask[i]} << (8 * (i % 8));
    made.mask[i / 8] |= byte_mask;
    made.bytes[i / 8] |= uint64_t{bytes[i]} << (8 * (i % 8)) & byte_mask;
  }
  for (uint32_t i = length - 8; i < length; ++i) {
    const uint64_t byte_mask = uint64_t{mask[i]} << (8 * (i - (length - 8)));
    made.last_mask |= byte_mask;
    made.last_bytes |= uint64_t{bytes[i]} << (8 * (i - (length - 8))) & byte_mask;
  }
  made.length = length;
  *shape = made;
  return true;
}

const uint8_t* token_string_bytes(model_db model, uint32_t index, uint32_t* length) {
  *length = 0;
  const uint32_t* m = hblock_words(model);
  if (!m || index == 0) return nullptr;
  handle_block store = m[MDB_TOKENS];
  const uint32_t* w = hblock_words(store);
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return nullptr;
  uint64_t size = cb_size(w, index);
  // Never further than the store's own end.
  uint64_t room = (uint64_t{w[HB_CAPACITY_WORD]} - index) * 4;
  *length = static_cast<uint32_t>(std::min(size, room));
  return reinterpret_cast<const uint8_t*>(w + index);
}

std::string token_string_text(model_db model, const uint8_t* bytes, uint32_t length) {
  std::string out;
  token_cursor cursor{bytes, length, 0};
  expr_token token{};
  while (token_next(&cursor, &token)) {
    switch (token.form) {
      case TOKEN_INDEX:
        out += variable_display_name(model, static_cast<int32_t>(token.operand), NAME_QUOTES_KEEP);
        break;
      case TOKEN_MARKED_INDEX: {
        int32_t saved = display_name_quoting;
        display_name_quoting = 1;
        out += variable_display_name(model, static_cast<int32_t>(token.operand), NAME_QUOTES_KEEP);
        display_name_quoting = saved;
        break;
      }
      case TOKEN_NUMBER:
        out += format_number(token.operand);
        break;
      case TOKEN_OPERAND:
        break;  // carried for the byte order only
      case TOKEN_COMMENT:
      case TOKEN_LINES:
        out += token.text;
        break;
      case TOKEN_LITERAL:
        out += '\'';
        for (const char* p = token.text; *p; ++p) {
          if (*p == '\'') out += '\\';
          out += *p;
        }
        out += '\'';
        break;
      case TOKEN_CHAR:
        out += static_cast<char>(token.operand);
        break;
      case TOKEN_BLANKS:
        out.append(token.operand, ' ');
        break;
      case TOKEN_END:
        return out;
      case TOKEN_PLAIN:
        out += node_code_text(token.code);
        break;
    }
  }
  return out;
}

std::string token_store_text(model_db model, uint32_t index) {
  uint32_t length = 0;
  const uint8_t* bytes = token_string_bytes(model, index, &length);
  // The store may move while display names are made; work on a copy.
  std::vector<uint8_t> copy(bytes, bytes + length);
  return token_string_text(model, copy.data(), length);
}

// ---- building ----

void token_add_code(std::string* tokens, uint8_t code) { tokens->push_back(static_cast<char>(code)); }

void token_add_index(std::string* tokens, uint8_t code, int32_t variable) {
  tokens->push_back(static_cast<char>(code));
  for (int i = 0; i < 4; ++i) tokens->push_back(static_cast<char>(static_cast<uint32_t>(variable) >> (8 * i)));
}

void token_add_number(std::string* tokens, float value) {
  token_add_index(tokens, NC_NUMBER, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

void token_add_text(std::string* tokens, uint8_t code, const char* text) {
  tokens->push_back(static_cast<char>(code));
  tokens->append(text ? text : "");
  tokens->push_back('\0');
}

void token_add_byte(std::string* tokens, uint8_t code, uint8_t value) {
  tokens->push_back(static_cast<char>(code));
  tokens->push_back(static_cast<char>(value));
}

uint32_t token_store(model_db model, const std::string& tokens) {
  const uint32_t* m = hblock_words(model);
  if (!m || tokens.empty()) return 0;
  handle_block store = m[MDB_TOKENS];
  uint32_t index = cblock_alloc_item(store, static_cast<uint32_t>(tokens.size() + 1), true, 0);
  if (index) {
    char* at = hblock_at(store, index);
    std::memcpy(at, tokens.data(), tokens.size());
    at[tokens.size()] = 0;
  }
  return index;
}

bool token_string_swap(uint8_t* bytes, uint32_t length) {
  token_cursor cursor{bytes, length, 0};
  expr_token token{};
  for (;;) {
    uint32_t at = cursor.position;
    if (at >= length || bytes[at] == 0) return true;
    if (!token_next(&cursor, &token)) return false;
    if (has_word_operand(token.form)) {
      std::swap(bytes[at + 1], bytes[at + 4]);
      std::swap(bytes[at + 2], bytes[at + 3]);
    }
  }
}
