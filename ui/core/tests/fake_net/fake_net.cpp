// A stand-in network library: NET_CommandProc hands out the messages the
// test queued (sub-code 12) and the screen files it was given (sub-code 11),
// and logs every request (a button's Network command with its text).
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "common/general_container.h"
#include "platform/text/unicode.h"
#include "ui/core/network_messages.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct queued {
  int kind;
  std::u16string name, text;
  float value;
};
std::deque<queued> messages;
std::map<std::u16string, std::string> screens;
std::string log_text;

}  // namespace

EXPORT void FakeNetQueue(int kind, const char16_t* name, const char16_t* text, float value) {
  messages.push_back(queued{kind, name ? name : u"", text ? text : u"", value});
}
EXPORT void FakeNetScreen(const char16_t* name, const char* bytes) { screens[name] = bytes; }
EXPORT const char* FakeNetLog() { return log_text.c_str(); }
EXPORT void FakeNetReset() {
  messages.clear();
  screens.clear();
  log_text.clear();
}

EXPORT int NET_CommandProc(int code, intptr_t sub, void* data) {
  log_text += std::to_string(code) + "/" + std::to_string(sub);
  if (sub == 12) {
    log_text += "\n";
    if (messages.empty()) return -1;
    auto* m = static_cast<NETWORK_MESSAGE*>(data);
    m->nKind = messages.front().kind;
    m->strName = messages.front().name.c_str();
    m->strText = messages.front().text.c_str();
    m->fValue = messages.front().value;
    messages.pop_front();
    return 1;
  }
  if (sub == 11) {
    auto* r = static_cast<GENERALCONTAINER*>(data);
    const std::u16string name = static_cast<CString*>(r->pName)->GetString();
    log_text += " kind " + std::to_string(r->nCode) + " " + plat_utf16_to_utf8(name) + "\n";
    auto it = screens.find(name);
    if (it == screens.end()) return 0;
    r->pName = reinterpret_cast<void*>(uintptr_t(it->second.size()));
    r->pData = it->second.data();
    return 1;
  }
  if (sub >= 0 && sub <= 8 && data) {
    // The Network commands of buttons come with their text.
    log_text += " " + plat_utf16_to_utf8(static_cast<CString*>(data)->GetString());
  }
  log_text += "\n";
  return 0;
}
