#pragma once
// Windows code pages, converted through iconv. Code page 0 (CP_ACP) is 1252,
// 1 (CP_OEMCP) is 437, 65001 is UTF-8, 1200/1201 are UTF-16LE/BE. An unknown
// code page converts nothing and returns false.
#include <cstdint>
#include <string>
#include <string_view>
#include "platform/win32/types.h"

bool plat_codepage_known(UINT codepage);
// The iconv name of a Windows code page ("CP1252"), or nullptr when unknown.
const char* plat_codepage_iconv_name(UINT codepage);
// Text in `codepage` to UTF-8 / from UTF-8. Characters that the target cannot
// hold become '?'. False for an unknown code page. Bytes that the code page
// does not define become U+FFFD, except the undefined C1 positions of the
// single-byte Windows code pages (0x81 in 1252), which, as on Windows, stand
// for U+0081 and so on, and round-trip.
bool plat_codepage_to_utf8(UINT codepage, std::string_view in, std::string& out);
bool plat_utf8_to_codepage(UINT codepage, std::string_view in, std::string& out);
// The same to and from UTF-16.
bool plat_codepage_to_utf16(UINT codepage, std::string_view in, std::u16string& out);
bool plat_utf16_to_codepage(UINT codepage, std::u16string_view in, std::string& out);

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_COMPOSITE = 0x2;
constexpr DWORD MB_USEGLYPHCHARS = 0x4;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;

// The Win32 pair, with its documented behaviour: a destination size of 0
// returns the size needed; 0 on failure (unknown code page, short buffer),
// with GetLastError ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER or
// (with MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS on UTF-8)
// ERROR_NO_UNICODE_TRANSLATION. An input length of -1 takes the text up to
// and including its terminator, so the result includes it too.
// WideCharToMultiByte puts `default_char` (else '?') for characters the code
// page cannot hold and sets *used_default; both must be null for UTF-8.
int MultiByteToWideChar(UINT codepage, DWORD flags, const char* in, int in_len,
                        char16_t* out, int out_len);
int WideCharToMultiByte(UINT codepage, DWORD flags, const char16_t* in, int in_len,
                        char* out, int out_len, const char* default_char, BOOL* used_default);
// The "ANSI" and OEM code pages of the layer: 1252 and 437.
UINT GetACP();
UINT GetOEMCP();
