// The record of help requests (win32/help.h). Texts that the data points to
// are copied at the call, up to 1024 units.
#include <mutex>

#include "platform/win32/help.h"

namespace {

// Keeps a log of help requests instead of opening help. WinHelpW and HtmlHelpW pass their
// arguments to record, which builds an entry and appends it to one shared list under the mutex.
// plat_help_calls hands back a copy of that list and plat_help_clear empties it, both under the
// same mutex.
std::mutex lock;
// Callers must hold lock. The vector is never destroyed, so a late call during program exit still
// finds a list.
std::vector<plat_help_call>& calls() {
  static auto* all = new std::vector<plat_help_call>;
  return *all;
}

std::u16string text_at(DWORD_PTR data) {
  std::u16string out;
  const auto* p = reinterpret_cast<const char16_t*>(data);
  for (size_t i = 0; p && i < 1024 && p[i]; ++i) out.push_back(p[i]);
  return out;
}

void record(bool html, HWND owner, LPCWSTR file, UINT command, DWORD_PTR data, bool takes_text) {
  plat_help_call c;
  c.html = html;
  c.owner = owner;
  if (file) c.file = file;
  c.command = command;
  c.data = data;
  if (takes_text && data) c.text = text_at(data);
  std::lock_guard<std::mutex> guard(lock);
  calls().push_back(std::move(c));
}

}  // namespace

BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data) {
  // For other commands data may be a plain number, so it must not be read as a pointer.
  const bool takes_text = command == HELP_KEY || command == HELP_COMMAND || command == HELP_PARTIALKEY;
  record(false, owner, file, command, data, takes_text);
  return TRUE;
}

HWND HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data) {
  const bool takes_text = command == HH_DISPLAY_TOPIC || command == HH_DISPLAY_TOC || command == HH_DISPLAY_INDEX;
  record(true, owner, file, command, data, takes_text);
  return nullptr;
}

std::vector<plat_help_call> plat_help_calls() {
  std::lock_guard<std::mutex> guard(lock);
  return calls();
}

void plat_help_clear() {
  std::lock_guard<std::mutex> guard(lock);
  calls().clear();
}
