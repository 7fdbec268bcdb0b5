#pragma once
// The checks of token strings read from files, beside the token reader.
#include <cstdint>

// Whether the `length` bytes hold a whole token string: every token's operand
// and text inside them, the ending 0 inside them too, and `index_sound` true
// for every variable index the string names.
bool token_string_check(const uint8_t* bytes, uint32_t length, bool (*index_sound)(uint32_t index, const void* context),
                        const void* context);
