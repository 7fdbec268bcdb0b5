#pragma once
// Hands a text to a caller's buffer, the way the describing entries answer.
#include <cstring>
#include <string>

#define DELVO_EXPORT extern "C" __attribute__((visibility("default")))

// Copies the text into the buffer (cut to its size, always ended) and returns
// the full length, so a caller can ask once for the length and once for the text.
inline int export_text(const std::string& text, char* buffer, int size) {
  if (buffer && size > 0) {
    size_t n = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size) - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}
