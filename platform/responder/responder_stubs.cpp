// Placeholder until the responder is built.
#include "platform/responder/responder.h"

// Inert versions of the responder's functions: rules given are dropped, the log stays empty,
// strict mode reads as off, and loading a file returns false without touching the error string.
void plat_responder_add(plat_ui_rule) {}
void plat_responder_clear_rules() {}
void plat_responder_set_strict(bool) {}
bool plat_responder_strict() { return false; }
bool plat_responder_load_file(const char*, std::string*) { return false; }
std::vector<plat_ui_event> plat_responder_log() { return {}; }
std::vector<plat_ui_event> plat_responder_unanswered() { return {}; }
void plat_responder_clear_log() {}
std::vector<plat_ui_action> plat_responder_consult(plat_ui_event, size_t* i) {
  if (i) *i = 0;
  return {};
}
void plat_responder_set_result(size_t, INT_PTR, bool) {}
void plat_responder_install() {}
