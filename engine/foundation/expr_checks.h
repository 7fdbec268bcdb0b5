#pragma once
// The checks of token strings read from files, beside the token reader.
#include <cstdint>

// Whether the `length` bytes hold a whole token string: every token's operand
// and text inside them, the ending 0 inside them too, and `index_sound` true
// for every variable index the string names.
bool token_string_check(const uint8_t* bytes, uint32_t length, bool (*index_sound)(uint32_t index, const void* context),
                        const void* context);
// The same check where every index must be 0 or a variable record of the
// model whose words are `model_words`, tested inline (a model file's load
// checks every token string it holds).
bool token_string_check_in_model(const uint8_t* bytes, uint32_t length, const uint32_t* model_words);
