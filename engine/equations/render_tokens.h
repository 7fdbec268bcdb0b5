#pragma once
// Stored token strings (an equation as its author wrote it) back to text,
// through the renderer's output routine.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Renders the token string of `length` bytes up to its ending 0, a token
// 171, or a token that would run past the bytes. The 4-byte operands of
// 147, 148, 159, 160, 161 and 163 are stepped over and show nothing.
void print_equation_tokens(model_db model, const uint8_t* bytes, uint32_t length);
// Token string `index` of the model's token store (copied first: showing
// names may move the store).
void print_token_string(model_db model, uint32_t index);

// A comment as written, with the indentation 0 and docprintf's line joining
// off while it is written: lines end at line feeds, a line longer than 509
// bytes is broken, and the text ends after the "}" that closes its first
// "{". Returns the byte after the comment's NUL.
const char* print_comment_text(const char* text);
// A text literal in apostrophes, every "'" inside preceded by a backslash,
// in pieces of at most 509 bytes each ended by a line feed.
void print_quoted_text(const char* text);
