// Names and meanings of message numbers, from the one message table.
#include "platform/win32/messages.h"

#include <cstddef>
#include <cstdint>

namespace {

// Names and meanings sit in one block of characters that each row gives by
// offset: the table holds no address, so it stays in the library's read-only
// pages instead of being relocated (818 addresses) and copied into the
// process at every load.
constexpr size_t text_bytes() {
  size_t n = 0;
#define DELVO_MESSAGE_BYTES(nm, num, text) n += sizeof(#nm) + sizeof(text);
  DELVO_MESSAGE_TABLE(DELVO_MESSAGE_BYTES)
#undef DELVO_MESSAGE_BYTES
  return n;
}

#define DELVO_MESSAGE_COUNT(nm, num, text) +1
constexpr size_t row_count = 0 DELVO_MESSAGE_TABLE(DELVO_MESSAGE_COUNT);
#undef DELVO_MESSAGE_COUNT

struct row {
  UINT number = 0;
  uint16_t name = 0;
  uint16_t meaning = 0;
};

struct message_table {
  char texts[text_bytes()] = {};
  row rows[row_count];
  constexpr message_table() {
    size_t at = 0;
    size_t i = 0;
    auto put = [&](const char* text) {
      const auto start = static_cast<uint16_t>(at);
      while (*text) texts[at++] = *text++;
      texts[at++] = 0;
      return start;
    };
#define DELVO_MESSAGE_ROW(nm, num, text) \
  rows[i].number = num;                   \
  rows[i].name = put(#nm);                \
  rows[i].meaning = put(text);            \
  ++i;
    DELVO_MESSAGE_TABLE(DELVO_MESSAGE_ROW)
#undef DELVO_MESSAGE_ROW
  }
};

static_assert(text_bytes() <= UINT16_MAX, "the message texts outgrow their offsets");
constexpr message_table table;

const row* lookup(UINT message) {
  for (const row& r : table.rows)
    if (r.number == message) return &r;
  return nullptr;
}

}  // namespace

const char* plat_message_name(UINT message) {
  const row* r = lookup(message);
  return r ? table.texts + r->name : nullptr;
}

const char* plat_message_meaning(UINT message) {
  const row* r = lookup(message);
  return r ? table.texts + r->meaning : nullptr;
}
