// The conversation table's slots.
#include "engine/import/dde_conversations.h"

#include "engine/import/excel_automation.h"

// Keeps the shared table of conversations, handing out entries by index and emptying it once
// nothing is in use. Closing settles the table first and tells the partner last.
std::vector<dde_conversation> dde_conversations;
uint8_t cells_as_text = 0;
void (*dde_terminate_partner_hook)(uint32_t own_window, uint32_t partner_window) = nullptr;

namespace {

bool entry_free(const dde_conversation& c) { return !c.partner_window && !c.automation && !c.direct; }

}  // namespace

int dde_new_conversation_slot() {
  // An entry with a client window but no partner yet counts as free to entry_free, so the window
  // is tested as well before reuse.
  for (size_t i = 0; i < dde_conversations.size(); ++i)
    if (entry_free(dde_conversations[i]) && !dde_conversations[i].own_window) {
      dde_conversations[i] = dde_conversation{};
      return static_cast<int>(i);
    }
  dde_conversations.emplace_back();
  return static_cast<int>(dde_conversations.size() - 1);
}

int dde_close_conversation(int conversation, int force) {
  if (conversation < 0 || static_cast<size_t>(conversation) >= dde_conversations.size()) return 0;
  dde_conversation& c = dde_conversations[static_cast<size_t>(conversation)];
  if (c.direct && !force) return 0;
  c.direct = nullptr;
  // No automation object is ever made here (see excel_automation.h); the
  // pointer is only dropped.
  c.automation = nullptr;
  // Copied out because clearing the table below destroys the entry c refers to, and the hook still
  // needs both windows.
  uint32_t own = c.own_window, partner = c.partner_window;
  c.partner_window = 0;
  c.own_window = 0;
  bool all_free = true;
  for (const dde_conversation& e : dde_conversations)
    if (!entry_free(e) || e.own_window) all_free = false;
  // Emptied only when nothing is busy, since removing single entries would shift the conversation
  // numbers callers hold.
  if (all_free) dde_conversations.clear();
  if ((own || partner) && dde_terminate_partner_hook) dde_terminate_partner_hook(own, partner);
  return 1;
}
