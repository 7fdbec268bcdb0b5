#pragma once
// Simple Unicode case folding of our own, the same on every machine and in
// every locale: ASCII, Latin-1, Latin Extended-A/B (the common part) and
// Latin Extended Additional, Greek, Cyrillic, Armenian and the full-width
// Latin letters. Used wherever Windows names ignore case: file names,
// registry keys and values, INI sections and keys.
#include <string>
#include <string_view>

char32_t plat_fold_case(char32_t c);
// The upper case of a unit: the first unit (in code order) that folds to
// the unit's folding, except compatibility characters that fold into a
// letter of another block (MICRO SIGN to mu, the combining iota to iota) and
// the capital sharp s, which the small one does not take as its upper case.
// Surrogates and units without a case come back unchanged.
char16_t plat_upper_case(char16_t c);
// `text` with every character folded. The bytes of malformed sequences are
// kept as they are, so two different malformed names stay different.
std::string plat_fold_utf8(std::string_view text);
std::u16string plat_fold_utf16(std::u16string_view text);
bool plat_equal_nocase(std::string_view a, std::string_view b);
bool plat_equal_nocase(std::u16string_view a, std::u16string_view b);
// Orders by folded code points: negative, zero or positive.
int plat_compare_nocase(std::string_view a, std::string_view b);
