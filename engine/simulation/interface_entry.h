#pragma once
// The frame of the programming interface's entries and the string lists they
// answer with.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/simulation/engine_call.h"

// Runs `body` as an entry: one engine call at a time, the engine started
// first when `start` (`failure` when it cannot start), nothing thrown out of
// the library (an exception gives `failure`), the nesting counter back where
// it was, and with `finish` the finishing step of an engine call afterwards.
template <class F>
int32_t interface_entry(int32_t failure, bool start, bool finish, F&& body) {
  engine_entry_lock lock;
  try {
    if (start && !engine_ensure_started()) return failure;
  } catch (...) {
    return failure;
  }
  const int32_t nesting = engine_call_nesting;
  int32_t result = failure;
  try {
    result = body();
  } catch (...) {
    engine_call_nesting = nesting;
    result = failure;
  }
  if (finish) {
    try {
      finish_engine_call();
    } catch (...) {
    }
  }
  return result;
}

template <class T>
inline T* interface_pointer(intptr_t value) {
  return reinterpret_cast<T*>(value);
}
inline const char* interface_text(intptr_t value) { return reinterpret_cast<const char*>(value); }

// A string list written into a caller's buffer: an entry of length L goes in
// at position P of a buffer of S bytes when L <= S - P - 2, followed by its
// terminator and one more zero; else only a cut entry (where asked) fills the
// room left and closes the buffer. The position moves on by L + 1 whether
// the entry was written or not, so the result counts the whole list.
class string_list_writer {
 public:
  string_list_writer(char* buffer, int64_t size) : buffer_(size > 0 ? buffer : nullptr), size_(size) {}

  void add(const char* text, bool cut = false) { add(text, text ? std::strlen(text) : 0, cut); }
  void add(const std::string& text, bool cut = false) { add(text.data(), text.size(), cut); }
  void add(const char* text, size_t length, bool cut) {
    const int64_t n = static_cast<int64_t>(length);
    const int64_t room = size_ - position_ - 2;
    if (buffer_ && n <= room) {
      if (n) std::memcpy(buffer_ + position_, text, length);
      buffer_[position_ + n] = 0;
      buffer_[position_ + n + 1] = 0;
    } else if (buffer_ && cut && room > 0) {
      std::memcpy(buffer_ + position_, text, static_cast<size_t>(room));
      buffer_[size_ - 2] = 0;
      buffer_[size_ - 1] = 0;
    }
    position_ += n + 1;
  }
  // Clears the first two bytes (when there is room for them).
  void clear_start() {
    if (buffer_ && size_ > 1) buffer_[0] = buffer_[1] = 0;
  }
  int64_t position() const { return position_; }
  // The size of the whole list: every entry with its terminator, and 1.
  int32_t result() const { return static_cast<int32_t>(position_ + 1); }

 private:
  char* buffer_;
  int64_t size_;
  int64_t position_ = 0;
};
