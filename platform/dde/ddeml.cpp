// Client conversations of the DDE management library over the in-process
// bus. A conversation is a hidden window of ours; the server's answers are
// messages posted to it, so a transaction dispatches the thread's messages
// (plat_dde_wait) until its answer, the server's terminate or the time-out.
// Everything runs on the thread that made the instance.
#include "platform/win32/ddeml.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/win32/window.h"

namespace {

// Handles given to the caller are plain pointers or atoms in disguise: HCONV is a conversation,
// HDDEDATA a data_block and HSZ a global atom. The sets in the shared state say which pointers are
// still valid. A call such as DdeClientTransaction posts a message to the server and waits;
// client_proc runs during that wait, records the answer in the conversation and sets its event.
// Since that wait dispatches other messages too, a conversation may be gone when it ends and has
// to be looked up again.
struct data_block {
  std::vector<BYTE> bytes;
  UINT format = 0;
};

struct conversation {
  DWORD instance = 0;
  HWND client = nullptr;
  HWND server = nullptr;
  // A manual-reset event: it stays set until the next transaction or disconnect resets it.
  HANDLE answered = nullptr;
  bool initiating = false;
  bool terminated = false;   // the server ended it
  bool terminating = false;  // we asked to end it
  // Tells client_proc what an acknowledgement's second value is: the command's memory block after
  // an execute, the item atom after a request.
  enum { none, execute, request } awaiting = none;
  bool positive = false;
  bool got_data = false;
  data_block reply;
};

struct instance_state {
  PFNCALLBACK callback = nullptr;
  UINT last_error = DMLERR_NO_ERROR;
};

struct state {
  DWORD next_instance = 1;
  std::map<DWORD, instance_state> instances;
  std::map<HWND, conversation*> by_window;
  std::set<conversation*> conversations;
  std::set<data_block*> data;
};

state& S() {
  static state* s = new state();
  return *s;
}

const char16_t kClientClass[] = u"PlatDdemlClient";

// Compares the pointer with the set without reading through it, so a stale or made-up handle
// simply gives null.
conversation* live(HCONV h) {
  auto* c = reinterpret_cast<conversation*>(h);
  return S().conversations.count(c) ? c : nullptr;
}

// The code stays until DdeGetLastError reads it, which also clears it; an unknown instance is
// ignored.
void fail(DWORD instance, UINT error) {
  auto it = S().instances.find(instance);
  if (it != S().instances.end()) it->second.last_error = error;
}

ATOM atom_of(HSZ h) { return ATOM(reinterpret_cast<uintptr_t>(h)); }

// Takes over the item atom and, with DDE_FRELEASE, the block. The atom either travels on with the
// acknowledgement or is deleted here.
void take_data(conversation& c, HGLOBAL block, ATOM item) {
  const size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  WORD status = 0;
  short format = 0;
  // The block starts with two status bytes and two format bytes; the value follows at
  // DDE_VALUE_OFFSET. Both are copied out because the status is still needed after the unlock.
  if (bytes && size >= DDE_VALUE_OFFSET) {
    std::memcpy(&status, bytes, 2);
    std::memcpy(&format, bytes + 2, 2);
    // Data that doesn't answer a pending request isn't kept, but is still acknowledged and freed
    // as its flags ask.
    if (c.awaiting == conversation::request && (status & DDE_FRESPONSE)) {
      c.reply.bytes.assign(bytes + DDE_VALUE_OFFSET, bytes + size);
      c.reply.format = UINT(uint16_t(format));
      c.got_data = true;
      c.positive = true;
      SetEvent(c.answered);
    }
  }
  GlobalUnlock(block);
  if (status & DDE_FACKREQ)
    PostMessageW(c.server, WM_DDE_ACK, reinterpret_cast<WPARAM>(c.client), PackDDElParam(WM_DDE_ACK, DDE_FACK, item));
  else if (item)
    GlobalDeleteAtom(item);
  if (status & DDE_FRELEASE) GlobalFree(block);
}

// The conversation is null while its window is being created or destroyed, as by_window doesn't
// hold it then, so each use is guarded.
LRESULT client_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto found = S().by_window.find(hwnd);
  conversation* c = found == S().by_window.end() ? nullptr : found->second;
  const HWND sender = reinterpret_cast<HWND>(wparam);
  switch (message) {
    case WM_DDE_ACK: {
      // An answer to the initiate carries two plain atoms in its lParam, not a packed pair, so it
      // must be handled before the unpacking below.
      if (c && c->initiating) {
        // The first server to answer is the partner; later ones are ended.
        GlobalDeleteAtom(LOWORD(uintptr_t(lparam)));
        GlobalDeleteAtom(HIWORD(uintptr_t(lparam)));
        if (!c->server)
          c->server = sender;
        else
          PostMessageW(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
        return 0;
      }
      UINT_PTR low = 0, high = 0;
      UnpackDDElParam(message, lparam, &low, &high);
      FreeDDElParam(message, lparam);
      if (c && sender == c->server && c->awaiting == conversation::execute) {
        // The command block comes back with the acknowledgement.
        if (high) GlobalFree(reinterpret_cast<HGLOBAL>(high));
        c->positive = (low & DDE_FACK) != 0;
        SetEvent(c->answered);
      } else if (c && sender == c->server && c->awaiting == conversation::request) {
        if (high) GlobalDeleteAtom(ATOM(high));
        // A server answers a request it can fulfil with WM_DDE_DATA, so an acknowledgement here
        // means a refusal.
        c->positive = false;
        SetEvent(c->answered);
      }
      return 0;
    }
    case WM_DDE_DATA: {
      UINT_PTR low = 0, high = 0;
      UnpackDDElParam(message, lparam, &low, &high);
      FreeDDElParam(message, lparam);
      if (c && sender == c->server && low) {
        take_data(*c, reinterpret_cast<HGLOBAL>(low), ATOM(high));
      } else {
        if (high) GlobalDeleteAtom(ATOM(high));
      }
      return 0;
    }
    case WM_DDE_TERMINATE:
      if (c && sender == c->server) {
        // Answered only when the server began the ending; if we did, this message is already the
        // reply to ours.
        if (!c->terminating && !c->terminated)
          PostMessageW(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
        c->terminated = true;
        // Also wakes a transaction in progress, which then finds terminated set and reports
        // DMLERR_SERVER_DIED.
        SetEvent(c->answered);
        auto inst = S().instances.find(c->instance);
        // The callback comes last because it may disconnect, which deletes the conversation. It
        // isn't told of an ending the client asked for.
        if (inst != S().instances.end() && inst->second.callback && !c->terminating)
          inst->second.callback(XTYP_DISCONNECT, 0, reinterpret_cast<HCONV>(c), nullptr, nullptr, nullptr, 0, 0);
      }
      return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

bool register_client_class() {
  static bool done = false;
  if (done) return true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = client_proc;
  wc.lpszClassName = kClientClass;
  done = RegisterClassW(&wc) != 0;
  return done;
}

// Removed from both lookups first, so messages sent while the window is destroyed no longer find
// the conversation.
void destroy(conversation* c) {
  S().by_window.erase(c->client);
  S().conversations.erase(c);
  if (IsWindow(c->client)) DestroyWindow(c->client);
  if (c->answered) CloseHandle(c->answered);
  delete c;
}

// Waits for the conversation's answer; false on the time-out.
bool wait(conversation* c, DWORD timeout_ms) {
  return plat_dde_wait(c->answered, timeout_ms) == WAIT_OBJECT_0;
}

// Copies the bytes, so the caller's buffer can go at once. The handle lives until
// DdeFreeDataHandle removes it.
HDDEDATA make_data(const BYTE* bytes, size_t size, UINT format) {
  auto* d = new data_block();
  if (bytes) d->bytes.assign(bytes, bytes + size);
  d->format = format;
  S().data.insert(d);
  return reinterpret_cast<HDDEDATA>(d);
}

}  // namespace

UINT DdeInitializeW(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD) {
  if (!instance || !callback) return DMLERR_INVALIDPARAMETER;
  // Only client instances are supported, so a caller that doesn't say it is one is turned away.
  if (!(flags & APPCMD_CLIENTONLY)) return DMLERR_DLL_USAGE;
  if (!register_client_class()) return DMLERR_SYS_ERROR;
  const DWORD id = S().next_instance++;
  S().instances[id].callback = callback;
  *instance = id;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
  if (!S().instances.count(instance)) return FALSE;
  // Gathered into a list first, because DdeDisconnect removes entries from the set being walked.
  std::vector<conversation*> mine;
  for (conversation* c : S().conversations)
    if (c->instance == instance) mine.push_back(c);
  for (conversation* c : mine) DdeDisconnect(reinterpret_cast<HCONV>(c));
  S().instances.erase(instance);
  return TRUE;
}

UINT DdeGetLastError(DWORD instance) {
  auto it = S().instances.find(instance);
  if (it == S().instances.end()) return DMLERR_DLL_NOT_INITIALIZED;
  const UINT e = it->second.last_error;
  it->second.last_error = DMLERR_NO_ERROR;
  return e;
}

// Adds a reference to the atom each time, so a handle made twice from the same text has to be
// freed twice.
HSZ DdeCreateStringHandleW(DWORD instance, LPCWSTR text, int code_page) {
  if (!S().instances.count(instance)) return nullptr;
  if (!text || (code_page != CP_WINANSI && code_page != CP_WINUNICODE && code_page != 0)) {
    fail(instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  const ATOM atom = GlobalAddAtomW(text);
  if (!atom) fail(instance, DMLERR_INVALIDPARAMETER);
  return reinterpret_cast<HSZ>(uintptr_t(atom));
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
  if (!S().instances.count(instance) || !hsz) return FALSE;
  return GlobalDeleteAtom(atom_of(hsz)) == 0;
}

// Without a buffer it returns the name's length. Otherwise the text is cut to fit with its
// terminator: "System" with a size of 4 gives "Sys" and returns 3.
DWORD DdeQueryStringW(DWORD instance, HSZ hsz, LPWSTR buffer, DWORD size, int) {
  if (!S().instances.count(instance) || !hsz) return 0;
  char16_t name[ATOM_NAME_LIMIT + 1] = {};
  const UINT n = GlobalGetAtomNameW(atom_of(hsz), name, ATOM_NAME_LIMIT + 1);
  if (!buffer) return n;
  if (size == 0) return 0;
  const DWORD copied = n < size - 1 ? n : size - 1;
  std::memcpy(buffer, name, copied * sizeof(char16_t));
  buffer[copied] = 0;
  return copied;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const CONVCONTEXT*) {
  if (!S().instances.count(instance)) return nullptr;
  auto* c = new conversation();
  c->instance = instance;
  c->client = CreateWindowExW(0, kClientClass, u"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  c->answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  S().conversations.insert(c);
  // The window must be findable before the initiate goes out, since servers answer during that
  // call.
  if (c->client) S().by_window[c->client] = c;
  if (c->client && c->answered) {
    c->initiating = true;
    plat_dde_initiate(c->client, atom_of(service), atom_of(topic));
    c->initiating = false;
  }
  // Covers a failed window or event as well as no server answering; destroy copes with either
  // being null.
  if (!c->server) {
    destroy(c);
    fail(instance, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
  }
  return reinterpret_cast<HCONV>(c);
}

BOOL DdeDisconnect(HCONV conv) {
  conversation* c = live(conv);
  if (!c) return FALSE;
  if (!c->terminated && IsWindow(c->server)) {
    // Set before the wait so that client_proc neither answers the server's terminate nor calls the
    // callback for it.
    c->terminating = true;
    // An earlier transaction may have left the event set, which would end the wait at once.
    ResetEvent(c->answered);
    PostMessageW(c->server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(c->client), 0);
    // The server's own terminate ends the wait; one that never answers
    // costs a second.
    wait(c, 1000);
  }
  destroy(c);
  return TRUE;
}

// Runs one execute or request to its end. A request returns a new data handle that the caller must
// free, an execute returns 1, and a failure returns null, with the reason in the instance's last
// error if the conversation still exists.
HDDEDATA DdeClientTransaction(const BYTE* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type,
                             DWORD timeout_ms, DWORD* result) {
  if (result) *result = 0;
  conversation* c = live(conv);
  if (!c) return nullptr;
  if (timeout_ms == TIMEOUT_ASYNC || (type != XTYP_EXECUTE && type != XTYP_REQUEST)) {
    fail(c->instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  if (c->terminated || !IsWindow(c->server)) {
    fail(c->instance, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
  }
  // The event and the previous results are cleared before posting, so an old answer can't be taken
  // for the new one.
  ResetEvent(c->answered);
  c->positive = false;
  c->got_data = false;
  c->reply = data_block{};
  if (type == XTYP_EXECUTE) {
    // A data handle passed with the size -1 stands for its bytes.
    std::vector<BYTE> command;
    if (size == DWORD(-1)) {
      auto* d = reinterpret_cast<data_block*>(const_cast<BYTE*>(data));
      // Looked up among the live data blocks before its bytes are read.
      if (!S().data.count(d)) {
        fail(c->instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
      }
      command = d->bytes;
    } else if (data) {
      command.assign(data, data + size);
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size());
    if (!block) {
      fail(c->instance, DMLERR_INVALIDPARAMETER);
      return nullptr;
    }
    if (!command.empty()) {
      std::memcpy(GlobalLock(block), command.data(), command.size());
      GlobalUnlock(block);
    }
    c->awaiting = conversation::execute;
    PostMessageW(c->server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(c->client), reinterpret_cast<LPARAM>(block));
  } else {
    char16_t name[ATOM_NAME_LIMIT + 1] = {};
    // The name stays empty for a null or unknown item, and the request then fails without being
    // sent.
    GlobalGetAtomNameW(atom_of(item), name, ATOM_NAME_LIMIT + 1);
    // The server frees the request's atom: it gets a reference of its own.
    const ATOM sent = name[0] ? GlobalAddAtomW(name) : 0;
    if (!sent) {
      fail(c->instance, DMLERR_INVALIDPARAMETER);
      return nullptr;
    }
    c->awaiting = conversation::request;
    PostMessageW(c->server, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(c->client), MAKELPARAM(WORD(format), sent));
  }
  const bool answered = wait(c, timeout_ms);
  c = live(conv);  // a message handled meanwhile may have disconnected it
  if (!c) return nullptr;
  const bool execute = c->awaiting == conversation::execute;
  // From here on a late acknowledgement no longer matches a pending transaction and can't alter
  // the results.
  c->awaiting = conversation::none;
  if (!answered) {
    fail(c->instance, execute ? DMLERR_EXECACKTIMEOUT : DMLERR_DATAACKTIMEOUT);
    return nullptr;
  }
  // A terminate sets the same event as an answer, so it is checked before the result is believed.
  if (c->terminated) {
    fail(c->instance, DMLERR_SERVER_DIED);
    return nullptr;
  }
  if (!c->positive) {
    fail(c->instance, DMLERR_NOTPROCESSED);
    return nullptr;
  }
  if (execute) {
    if (result) *result = DDE_FACK;
    // A non-null mark of success, not a data block: DdeGetData and DdeFreeDataHandle don't find it
    // in the set and refuse it.
    return reinterpret_cast<HDDEDATA>(uintptr_t(1));
  }
  return make_data(c->reply.bytes.data(), c->reply.bytes.size(), c->reply.format);
}

HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size, DWORD offset, HSZ, UINT format, UINT) {
  if (!S().instances.count(instance)) return nullptr;
  return make_data(source ? source + offset : nullptr, source ? size : 0, format);
}

// Without a buffer it returns how many bytes follow the offset. For 10 bytes and an offset of 4
// that is 6, and a size of 4 then copies 4.
DWORD DdeGetData(HDDEDATA data, BYTE* buffer, DWORD size, DWORD offset) {
  auto* d = reinterpret_cast<data_block*>(data);
  if (!S().data.count(d) || offset > d->bytes.size()) return 0;
  const DWORD available = DWORD(d->bytes.size() - offset);
  if (!buffer) return available;
  const DWORD copied = size < available ? size : available;
  if (copied) std::memcpy(buffer, d->bytes.data() + offset, copied);
  return copied;
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
  auto* d = reinterpret_cast<data_block*>(data);
  // Erasing from the set decides whether the handle was valid, so freeing it a second time returns
  // FALSE and deletes nothing.
  if (!S().data.erase(d)) return FALSE;
  delete d;
  return TRUE;
}

int plat_ddeml_conversations_alive() { return int(S().conversations.size()); }
int plat_ddeml_data_alive() { return int(S().data.size()); }
