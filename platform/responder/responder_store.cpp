// The responder's rules, mode and record, behind one mutex. Nothing is called
// out while it is held: actions run in the hook after the lock is released.
#include <algorithm>
#include <mutex>

#include "platform/responder/responder_internal.h"
#include "platform/text/casefold.h"

namespace {

// Decides which rule answers an event and keeps the log of what was shown. plat_responder_record
// picks the newest matching rule, files the event under a fresh serial and returns both; that
// serial is then the handle for plat_responder_update, plat_responder_mark_unanswered and
// plat_responder_set_result. Failures are kept beside the log as plain lines. The event and
// failure hooks are copied out under the lock and run after it, so they may call back into these
// functions.
struct record {
  uint64_t serial = 0;
  plat_ui_event event;
  bool unanswered = false;
};

struct store {
  std::mutex mu;
  std::vector<plat_ui_rule> rules;  // oldest first; tried from the back
  std::vector<record> log;
  // Counts on through plat_responder_clear_log, so a serial held from before a clear finds nothing
  // rather than a newer record. It starts at 1, so no record has serial 0.
  uint64_t next_serial = 1;
  bool strict = false;
  std::vector<std::string> failures;
  std::function<void(const std::string&)> failure_hook;
  std::function<void(const plat_ui_event&, bool)> event_hook;
};

store& the_store() {
  static store* s = new store;  // never destroyed: workers may still record at exit
  return *s;
}

// An empty or zero selector accepts any event, and those that are set must all agree. A times of 0
// is used up; a negative one never runs down, since plat_responder_record lowers only positive
// counts.
bool rule_matches(const plat_ui_rule& rule, const plat_ui_event& e) {
  if (rule.times == 0) return false;
  if (!rule.kind.empty() && rule.kind != e.kind) return false;
  if (rule.template_id != 0 && rule.template_id != e.template_id) return false;
  if (!rule.module.empty() && !plat_equal_nocase(rule.module, e.module)) return false;
  if (!rule.caption.empty() && !plat_responder_pattern_match(rule.caption, e.caption)) return false;
  if (!rule.text.empty() && !plat_responder_pattern_match(rule.text, e.text)) return false;
  return true;
}

// Searches from the newest record and returns null for a serial that was cleared away. The pointer
// is good only while the caller holds mu, since a later push_back can move the records.
record* find(store& s, uint64_t serial) {
  for (auto it = s.log.rbegin(); it != s.log.rend(); ++it)
    if (it->serial == serial) return &*it;
  return nullptr;
}

// The event hook hears of the record as it is now, outside the lock (the
// hook may print, or look at the log).
void tell(store& s, uint64_t serial, bool ended) {
  std::function<void(const plat_ui_event&, bool)> hook;
  plat_ui_event event;
  {
    std::lock_guard<std::mutex> g(s.mu);
    record* r = find(s, serial);
    if (!r || !s.event_hook) return;
    hook = s.event_hook;
    event = r->event;
  }
  hook(event, ended);
}

}  // namespace

void plat_responder_add(plat_ui_rule rule) {
  plat_responder_ensure_installed();
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.rules.push_back(std::move(rule));
}

void plat_responder_clear_rules() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.rules.clear();
}

void plat_responder_set_strict(bool strict) {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.strict = strict;
}

bool plat_responder_strict() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  return s.strict;
}

std::vector<plat_ui_event> plat_responder_log() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  std::vector<plat_ui_event> out;
  out.reserve(s.log.size());
  for (const record& r : s.log) out.push_back(r.event);
  return out;
}

std::vector<plat_ui_event> plat_responder_unanswered() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  std::vector<plat_ui_event> out;
  for (const record& r : s.log)
    if (r.unanswered) out.push_back(r.event);
  return out;
}

void plat_responder_clear_log() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.log.clear();
  s.failures.clear();
  // The layouts remember which faults were reported, so forgetting them lets the same fault be
  // recorded again. They are thread_local: only the calling thread's go.
  plat_responder_forget_layouts();
}

std::vector<std::string> plat_responder_failures() {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  return s.failures;
}

void plat_responder_set_failure_hook(std::function<void(const std::string&)> hook) {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.failure_hook = std::move(hook);
}

void plat_responder_record_failure(const std::string& what, const std::string& why) {
  store& s = the_store();
  const std::string line = what + ": " + why;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> g(s.mu);
    s.failures.push_back(line);
    // The line is kept in either mode, but in lenient mode hook stays empty and is not called.
    if (s.strict) hook = s.failure_hook;
  }
  if (hook) hook(line);
}

plat_responder_pick plat_responder_record(plat_ui_event event, bool match) {
  store& s = the_store();
  plat_responder_pick pick;
  {
    std::lock_guard<std::mutex> g(s.mu);
    if (match) {
      for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it) {
        if (!rule_matches(*it, event)) continue;
        // A rule with times 2 goes to 1, then to 0, and a third event falls through to an older
        // rule.
        if (it->times > 0) --it->times;
        pick.matched = true;
        pick.actions = it->actions;
        break;
      }
    }
    pick.serial = s.next_serial++;
    s.log.push_back(record{pick.serial, std::move(event), false});
  }
  tell(s, pick.serial, false);
  return pick;
}

void plat_responder_tell_ended(uint64_t serial) { tell(the_store(), serial, true); }

void plat_responder_set_event_hook(std::function<void(const plat_ui_event&, bool ended)> hook) {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  s.event_hook = std::move(hook);
}

// The change runs with the mutex held, so it must not call functions that lock it again. If the
// serial is no longer in the log, it is not called.
void plat_responder_update(uint64_t serial, const std::function<void(plat_ui_event&)>& change) {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  if (record* r = find(s, serial)) change(r->event);
}

void plat_responder_mark_unanswered(uint64_t serial) {
  store& s = the_store();
  std::lock_guard<std::mutex> g(s.mu);
  if (record* r = find(s, serial)) r->unanswered = true;
}

// *log_index receives the record's serial, not a position in the log; it is what
// plat_responder_set_result expects. A matched rule marks the event answered even when its action
// list is empty.
std::vector<plat_ui_action> plat_responder_consult(plat_ui_event event, size_t* log_index) {
  plat_responder_ensure_installed();
  plat_responder_pick pick = plat_responder_record(std::move(event), true);
  if (log_index) *log_index = size_t(pick.serial);
  if (pick.matched) {
    plat_responder_update(pick.serial, [](plat_ui_event& e) { e.answered = true; });
  }
  return pick.actions;
}

void plat_responder_set_result(size_t log_index, INT_PTR result, bool answered, std::u16string chosen) {
  plat_responder_update(uint64_t(log_index), [&](plat_ui_event& e) {
    e.result = result;
    e.answered = answered;
    e.chosen = std::move(chosen);
  });
  // Comes after the update, so the event hook sees the final result.
  plat_responder_tell_ended(uint64_t(log_index));
}
