// Names and meanings of message numbers, from the one message table.
#include "platform/win32/messages.h"

namespace {

struct row {
  UINT number;
  const char* name;
  const char* meaning;
};

#define DELVO_MESSAGE_ROW(name, number, meaning) {number, #name, meaning},
const row rows[] = {DELVO_MESSAGE_TABLE(DELVO_MESSAGE_ROW)};
#undef DELVO_MESSAGE_ROW

const row* lookup(UINT message) {
  for (const row& r : rows)
    if (r.number == message) return &r;
  return nullptr;
}

}  // namespace

const char* plat_message_name(UINT message) {
  const row* r = lookup(message);
  return r ? r->name : nullptr;
}

const char* plat_message_meaning(UINT message) {
  const row* r = lookup(message);
  return r ? r->meaning : nullptr;
}
