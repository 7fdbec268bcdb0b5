#pragma once
// The clipboard's text, for the layer's own controls: the edit controls copy
// to and paste from it and the message box copies its text. It works on the
// same store as the Win32 clipboard (win32/clipboard.h) without opening it:
// setting text empties the clipboard and leaves the text as CF_UNICODETEXT;
// reading takes CF_UNICODETEXT, or the text made from CF_TEXT or CF_OEMTEXT.
#include <string>
#include <string_view>

void plat_clipboard_set_text(std::u16string_view text);
// The text on the clipboard (empty when none).
std::u16string plat_clipboard_text();
bool plat_clipboard_has_text();
// Empties the clipboard (every format).
void plat_clipboard_clear();
