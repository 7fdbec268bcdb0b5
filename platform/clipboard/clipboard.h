#pragma once
// The clipboard's text, one for the process (one user). The edit controls
// copy to and paste from it; the full clipboard (OpenClipboard, formats,
// owners) will stand on this store and keep it as its CF_UNICODETEXT.
#include <string>
#include <string_view>

void plat_clipboard_set_text(std::u16string_view text);
// The text last set (empty when none).
std::u16string plat_clipboard_text();
bool plat_clipboard_has_text();
void plat_clipboard_clear();
