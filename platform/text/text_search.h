#pragma once
// Finding one text inside another in time linear in both lengths and with
// no memory of its own. The library's search compares the part at every
// place its first character matches, so a part half as long as a text of
// one character repeated took the square of the text's length: minutes for
// a few million characters, inside one call that nothing could stop.
#include <cstddef>
#include <string_view>

// The first place at or after `start` where `part` lies in `text`, or npos.
// An empty part is found at `start` (when `start` lies inside the text or
// at its end).
size_t plat_find_text(std::u16string_view text, std::u16string_view part, size_t start = 0);
