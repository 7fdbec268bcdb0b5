/*
 * Plays the server side of DDE conversations inside the test process. Each object owns one window,
 * and a shared map from window handle to object lets the single window procedure pass DDE messages
 * to the right serve(). That method answers according to the public fields, which a test may
 * change between messages, and logs what it received in others. Only the answer to an initiate is
 * sent directly; later replies are posted, so they arrive once the client's message loop runs.
 */
#include "tests/support/dde_spreadsheet_server.h"

#include <cstring>

#include "platform/text/casefold.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

namespace delvo_test {

namespace {

// Holds bare pointers, so an entry must not outlive its object; the destructor removes it.
std::map<HWND, dde_spreadsheet_server*>& servers() {
  static std::map<HWND, dde_spreadsheet_server*> s;
  return s;
}

std::u16string atom_text(ATOM atom) {
  char16_t name[ATOM_NAME_LIMIT + 1] = {};
  return std::u16string(name, GlobalGetAtomNameW(atom, name, ATOM_NAME_LIMIT + 1));
}

// A linear search, because the set orders names by case and its own find() would miss "excel" for
// "Excel".
bool contains(const std::set<std::u16string>& names, const std::u16string& name) {
  for (const std::u16string& n : names)
    if (plat_equal_nocase(n, name)) return true;
  return false;
}

LRESULT server_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_DDE_INITIATE && message <= WM_DDE_EXECUTE) {
    if (dde_spreadsheet_server* s = dde_spreadsheet_server::of(hwnd))
      s->serve(message, reinterpret_cast<HWND>(wparam), lparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

dde_spreadsheet_server::dde_spreadsheet_server(std::set<std::u16string> names) : services(std::move(names)) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = server_proc;
    wc.lpszClassName = u"TestSpreadsheetServer";
    registered = RegisterClassW(&wc) != 0;
  }
  window_ = CreateWindowExW(0, u"TestSpreadsheetServer", u"Spreadsheet", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  // Entered only once the window exists, so messages sent during its creation find no object and
  // are dropped or go to DefWindowProcW.
  servers()[window_] = this;
}

dde_spreadsheet_server::~dde_spreadsheet_server() {
  // Unmapped before the window goes, so that messages sent by DestroyWindow cannot reach an object
  // being destroyed.
  servers().erase(window_);
  if (IsWindow(window_)) DestroyWindow(window_);
}

dde_spreadsheet_server* dde_spreadsheet_server::of(HWND hwnd) {
  auto it = servers().find(hwnd);
  return it == servers().end() ? nullptr : it->second;
}

void dde_spreadsheet_server::serve(UINT message, HWND client, LPARAM lparam) {
  const WPARAM self = reinterpret_cast<WPARAM>(window_);
  switch (message) {
    case WM_DDE_INITIATE: {
      const std::u16string service = atom_text(LOWORD(uintptr_t(lparam))), topic = atom_text(HIWORD(uintptr_t(lparam)));
      initiated.push_back(service + u"|" + topic);
      if (contains(services, service) && contains(topics, topic)) {
        ++conversations_open;
        // Sent, not posted: the client collects these answers while its initiate is still being
        // sent. The two atoms are new references for the client to delete.
        SendMessageW(client, WM_DDE_ACK, self,
                     MAKELPARAM(GlobalAddAtomW(service.c_str()), GlobalAddAtomW(topic.c_str())));
      }
      return;
    }
    case WM_DDE_EXECUTE: {
      HGLOBAL block = reinterpret_cast<HGLOBAL>(lparam);
      const auto* text = static_cast<const char16_t*>(GlobalLock(block));
      // Bounds the copy by the block's size in case the text has no terminator.
      const size_t units = GlobalSize(block) / 2;
      std::u16string command;
      for (size_t i = 0; text && i < units && text[i]; ++i) command += text[i];
      GlobalUnlock(block);
      executed.push_back(command);
      if (mode == silent) return;
      // The command block travels back in the acknowledgement, so the client frees it. Any mode
      // but `answer` that gets here acknowledges negatively.
      PostMessageW(client, WM_DDE_ACK, self,
                   PackDDElParam(WM_DDE_ACK, mode == answer ? DDE_FACK : 0, reinterpret_cast<UINT_PTR>(block)));
      return;
    }
    case WM_DDE_REQUEST: {
      UINT_PTR format = 0, atom = 0;
      UnpackDDElParam(message, lparam, &format, &atom);
      const std::u16string item = atom_text(ATOM(atom));
      std::map<std::u16string, std::string>::const_iterator cell = cells.end();
      for (auto it = cells.begin(); it != cells.end(); ++it)
        if (plat_equal_nocase(it->first, item)) cell = it;
      if (mode == silent) {
        // No reply will carry the item's atom back, so its reference is dropped here.
        GlobalDeleteAtom(ATOM(atom));
        return;
      }
      if (mode == hang_up) {
        GlobalDeleteAtom(ATOM(atom));
        --conversations_open;
        // Remembered so that the client's answering terminate is swallowed below: the count falls
        // from 1 to 0 here and is not lowered again.
        hung_up_.insert(client);
        PostMessageW(client, WM_DDE_TERMINATE, self, 0);
        return;
      }
      if (mode == refuse || cell == cells.end() || format != 1) {
        PostMessageW(client, WM_DDE_ACK, self, PackDDElParam(WM_DDE_ACK, 0, atom));
        return;
      }
      const std::string& value = cell->second;
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DDE_VALUE_OFFSET + value.size() + 1);
      auto* at = static_cast<uint8_t*>(GlobalLock(block));
      // DDE_FRELEASE hands the block to the client to free, and DDE_FRESPONSE marks it as the
      // answer to a request.
      const WORD status = DDE_FRELEASE | DDE_FRESPONSE;
      const short cf = 1;
      std::memcpy(at, &status, 2);
      std::memcpy(at + 2, &cf, 2);
      std::memcpy(at + DDE_VALUE_OFFSET, value.c_str(), value.size() + 1);
      GlobalUnlock(block);
      PostMessageW(client, WM_DDE_DATA, self, PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom));
      return;
    }
    case WM_DDE_TERMINATE:
      if (hung_up_.erase(client)) return;
      --conversations_open;
      PostMessageW(client, WM_DDE_TERMINATE, self, 0);
      return;
    default: return;
  }
}

}  // namespace delvo_test
