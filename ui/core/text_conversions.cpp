/*
 * Converts in two passes: a call without a buffer gives the size, then a second call fills exactly
 * that much.
 */
#include "ui/core/text_conversions.h"

#include "platform/text/codepage.h"
#include "platform/win32/types.h"

int ToUtf8(const char16_t* text, std::string& out) {
  out.clear();
  if (!text || !*text) return 0;
  const int units = int(std::char_traits<char16_t>::length(text));
  // The explicit length keeps the terminator out of the size: a single "é" is 1 unit and gives 2
  // bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return -1;
  out.resize(size_t(size));
  if (WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), size, nullptr, nullptr) != size) {
    out.clear();
    return -1;
  }
  return size;
}

int Utf8Length(const char* text, int bytes) {
  // A count of -1, which the platform call takes as "up to the terminator", gives 0 here, and so
  // does text that starts with a zero byte.
  if (!text || bytes <= 0 || !*text) return 0;
  return MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
}

int FromUtf8(const char* text, int bytes, char16_t* buffer) {
  const int length = Utf8Length(text, bytes);
  if (length <= 0 || !buffer) return 0;
  return MultiByteToWideChar(CP_UTF8, 0, text, bytes, buffer, length);
}

int MultiByteToWideAlloc(const char* text, int bytes, char16_t** out) {
  if (!out) return -1;
  const int length = Utf8Length(text, bytes);
  *out = new char16_t[size_t(length) + 1];
  const int written = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, bytes, *out, length) : 0;
  (*out)[written > 0 ? written : 0] = 0;
  return written > 0 ? written : 0;
}
