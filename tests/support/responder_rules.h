#pragma once
// Small builders of the scripted responder's rules for tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/responder/responder.h"

namespace delvo_test {

inline plat_ui_action act(plat_ui_action::type_t type, int id = 0, std::u16string text = {}) {
  plat_ui_action a;
  a.type = type;
  a.id = id;
  a.text = std::move(text);
  return a;
}

// An action that calls `call` with the modal window (tests inject input there).
inline plat_ui_action run(std::function<void(HWND)> call) {
  plat_ui_action a;
  a.type = plat_ui_action::run;
  a.call = std::move(call);
  return a;
}

inline plat_ui_rule rule(std::string kind, std::vector<plat_ui_action> actions, std::u16string caption = {},
                         int times = -1) {
  plat_ui_rule r;
  r.kind = std::move(kind);
  r.caption = std::move(caption);
  r.actions = std::move(actions);
  r.times = times;
  return r;
}

}  // namespace delvo_test
