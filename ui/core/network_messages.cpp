/*
 * Takes messages from the network library's queue one by one and turns each into a DelvoRequest or
 * a call to one of the NetworkScreenActions callbacks. Those callbacks are one shared set that
 * other code fills. A message whose callback is unset is dropped, except that a value then goes to
 * the core object. LoadNetworkScreen works apart from the queue: it asks for a screen's bytes and
 * hands them to the caller's loader.
 */
#include "ui/core/network_messages.h"

#include <cstring>

#include "common/general_container.h"
#include "platform/win32/memory.h"
#include "ui/core/delvo_base.h"
#include "ui/core/host_requests.h"

// Built on the first call, so host_wiring.cpp can fill it during static initialisation, whichever
// file is initialised first.
network_screen_actions& NetworkScreenActions() {
  static network_screen_actions actions;
  return actions;
}

bool IsNetworkScreenName(const CString& name, bool mini) {
  if (name.IsEmpty() || name.FindOneOf(u"/\\:") >= 0 || name == u"." || name == u"..") return false;
  for (int i = 0; i < name.GetLength(); ++i)
    if (name[i] < 0x20) return false;
  const auto& check = NetworkScreenActions().is_project_screen;
  // A name of the right form must still be in the project's list; with no callback set, none
  // passes.
  return check && check(name, mini);
}

namespace {

void screen_action(int kind, const NETWORK_MESSAGE& m) {
  if (NetworkScreenActions().screen) NetworkScreenActions().screen(kind, m);
}

bool has_document() { return NetworkScreenActions().has_document && NetworkScreenActions().has_document(); }

}  // namespace

void ApplyNetworkMessage(const NETWORK_MESSAGE& m) {
  switch (m.nKind) {
    case 10:
      if (has_document() && IsNetworkScreenName(m.strName, false))
        DelvoRequest(2, 0, const_cast<char16_t*>(m.strName.GetString()));
      break;
    case 12:
      if (IsNetworkScreenName(m.strName, true)) DelvoRequest(2, 1, const_cast<char16_t*>(m.strName.GetString()));
      break;
    case 11:
    case 13:
    case 30:
    case 36:
    case 42:
    case 39:
    case 52: screen_action(m.nKind, m); break;
    case 14:
      if (has_document()) screen_action(14, m);
      break;
    case 38: {
      const int mode = DelvoOpenMode();
      if (mode != 0 && mode != 1) break;
      // A value from the network is set and logged like one from a control,
      // and the controls are told.
      if (NetworkScreenActions().set_value)
        NetworkScreenActions().set_value(m.strName, m.fValue);
      else if (CDelvoBase* core = DelvoCore())
        core->SetValueAndLog(m.strName, m.fValue, 1);
      // The callback gets 52 as its kind while m.nKind is still 38, so it must go by its first
      // argument.
      screen_action(52, m);
      break;
    }
    case 48: DelvoRequest(106, 2, nullptr); break;
    case 51: {
      const int mode = DelvoOpenMode();
      if (mode != 0 && mode != 1) break;
      CString name = m.strName, text = m.strText;
      GENERALCONTAINER request;
      request.nCode = reinterpret_cast<intptr_t>(&name);
      request.pList = &text;
      DelvoRequest(104, 92, &request);
      NETWORK_MESSAGE notice = m;
      notice.fValue = -1.0f;
      screen_action(52, notice);
      break;
    }
    default: break;
  }
}

int DelvoNetworkMessageAvailable() {
  // A library that never says its queue is empty must not hold the host's
  // thread for ever: one call applies a bounded number of messages.
  NETWORK_MESSAGE message;
  // The count is tested before the request, so reaching the limit does not take a message off the
  // queue and lose it.
  for (int n = 0; n < MAX_NETWORK_MESSAGES_PER_CALL && DelvoRequest(121, 12, &message) != -1; ++n) ApplyNetworkMessage(message);
  return 0;
}

int LoadNetworkScreen(const std::function<bool(const void*, size_t)>& load, const CString& name, int screen_kind) {
  int request_kind = 0;
  switch (screen_kind) {
    case 1: request_kind = 12; break;
    case 2: request_kind = 10; break;
    case 7: request_kind = 13; break;
    case 8: request_kind = 11; break;
    default: break;
  }
  if (!IsNetworkScreenName(name, false) && !IsNetworkScreenName(name, true)) return 0;
  CString copy = name;
  GENERALCONTAINER request;
  request.nCode = request_kind;
  request.pName = &copy;
  const int result = DelvoRequest(121, 11, &request);
  if (result == 0 || result == -1 || !load) return result;
  // pName goes in as the address of the name and comes back as the byte count; if it still equals
  // &copy, no size was given.
  const size_t size = size_t(reinterpret_cast<uintptr_t>(request.pName));
  if (!request.pData || request.pName == &copy || size == 0) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  if (!block) return 0;
  void* copy_of_bytes = GlobalLock(block);
  std::memcpy(copy_of_bytes, request.pData, size);
  // `load` sees a copy that is freed right after, so it must not keep the pointer.
  const bool loaded = load(copy_of_bytes, size);
  GlobalUnlock(block);
  GlobalFree(block);
  return loaded ? 1 : 0;
}
