// The DDE entries for hosts: the server's advised items sent now, and the
// client conversations.
#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/simulation/callback_block.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/dde_server.h"

DELVO_EXPORT void trevik_transmit_dde() {
  engine_entry_lock lock;
  if (engine_start_state != 1) return;
  dde_server_transmit();
}

// The DDE client for hosts: conversations with other programs' windows (and
// with this engine's own server). Texts are UTF-8; results are 32-bit.
DELVO_EXPORT int32_t tdde_initiate(const char* application, const char* topic) {
  engine_entry_lock lock;
  const int conversation = dde_initiate(application, topic);
  if (dde_conversation* c = dde_conversation_at(conversation)) c->host_owned = true;
  return conversation;
}
DELVO_EXPORT int32_t tdde_execute(int32_t conversation, const char* command) {
  engine_entry_lock lock;
  return dde_execute(conversation, command);
}
DELVO_EXPORT int32_t tdde_wait_execute(int32_t conversation, const char* command, int32_t timeout_ms) {
  engine_entry_lock lock;
  return dde_wait_execute(conversation, command, uint32_t(timeout_ms < 0 ? 0 : timeout_ms));
}
DELVO_EXPORT int32_t tdde_poke(int32_t conversation, const char* item, const char* value) {
  engine_entry_lock lock;
  return dde_poke(conversation, item, value);
}
DELVO_EXPORT int32_t tdde_vrequest(int32_t conversation, const char* const* items, const char** results, int32_t count,
                                   int32_t timeout_ms) {
  engine_entry_lock lock;
  return dde_vrequest(conversation, items, results, count, uint32_t(timeout_ms < 0 ? 0 : timeout_ms));
}
DELVO_EXPORT int32_t tdde_request(int32_t conversation, const char* item, const char** result, int32_t timeout_ms) {
  engine_entry_lock lock;
  const char* items[1] = {item};
  return dde_vrequest(conversation, items, result, 1, uint32_t(timeout_ms < 0 ? 0 : timeout_ms));
}
DELVO_EXPORT int32_t tdde_terminate(int32_t conversation) {
  engine_entry_lock lock;
  return dde_close_conversation(conversation, 1);
}

// The callback block's DDE slots (85-92) call these entries; the core alone
// has only stand-ins that answer failure.
namespace {
template <class F>
intptr_t entry_address(F* f) {
  return reinterpret_cast<intptr_t>(f);
}
struct offer_dde_slots {
  offer_dde_slots() {
    callback_block_offer(85, entry_address(tdde_initiate));
    callback_block_offer(86, entry_address(tdde_request));
    callback_block_offer(87, entry_address(tdde_vrequest));
    callback_block_offer(88, entry_address(tdde_poke));
    callback_block_offer(89, entry_address(tdde_terminate));
    callback_block_offer(90, entry_address(tdde_execute));
    callback_block_offer(91, entry_address(tdde_wait_execute));
    callback_block_offer(92, entry_address(trevik_transmit_dde));
  }
} dde_slots_offered;
}  // namespace
