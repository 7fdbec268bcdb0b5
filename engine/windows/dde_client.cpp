// Client conversations over the platform's DDE messages.
#include "engine/windows/dde_client.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"

// Runs DDE conversations as a client. Each conversation is an entry in one shared table, known to
// callers by its index, with its own hidden window. Commands, pokes and requests are posted to the
// partner from that window, and the answers come back through ddeclient_proc, which finds the
// entry by its window. It records the outcome there and signals one of two shared events that the
// waiting calls sleep on. An entry must get its window before the initiate goes out, or the answer
// finds no entry. Closing the last conversation also frees the table and the text buffer.
bool dde_quiet = false;
// Zero until registered. The data handler tests for zero first, so an unregistered format never
// matches a block.
UINT dde_format_xltable = 0, dde_format_wk1 = 0, dde_format_biff = 0;

namespace {

constexpr int MSG_SECOND_SERVER = 944;
constexpr int MSG_PARTNER_BUSY = 945;
constexpr UINT CF_TEXT_FORMAT = 1;

std::vector<dde_conversation>& table() {
  static std::vector<dde_conversation> entries;
  return entries;
}
// Backs the strings dde_vrequest hands out. They last until the next request writes over them or
// the table goes idle.
std::vector<char>& multi_buffer() {
  static std::vector<char> buffer;
  return buffer;
}
int initiating = -1;  // the entry whose initiate is under way
// Outcome of the latest acknowledgement from a partner: 1 when accepted, 0 when refused or busy.
WORD ack_result = 0;
HANDLE ack_event = nullptr;
HANDLE data_event = nullptr;

// Created at first use as a manual-reset event: it stays signalled until ResetEvent, so a waiter
// must reset it before it posts.
HANDLE ack_event_handle() {
  if (!ack_event) ack_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return ack_event;
}

// Does not look at the window: an entry with only `own` set is still being initiated, so callers
// that reuse or free entries test `own` as well.
bool is_free(const dde_conversation& c) { return !c.partner && !c.automation && !c.workbook; }

int entry_of_window(HWND own) {
  for (size_t i = 0; i < table().size(); ++i)
    if (table()[i].own == own) return int(i);
  return -1;
}

// Clears only when no entry is in use or has a window, so live indexes never shift. Pointers into
// the table, and result strings from dde_vrequest, are dead once it has cleared.
void free_table_when_idle() {
  for (const dde_conversation& c : table())
    if (!is_free(c) || c.own) return;
  table().clear();
  table().shrink_to_fit();
  std::vector<char>().swap(multi_buffer());
}

// A timeout of 0 means wait without limit; 5000 stays 5000 milliseconds.
DWORD wait_limit(uint32_t timeout_ms) { return timeout_ms == 0 ? INFINITE : timeout_ms; }

// Frees what an acknowledgement brings back, when this conversation posted it.
void release_acknowledged(dde_conversation& c, UINT_PTR high) {
  // Only values this conversation posted are released. The same atom posted twice is listed twice,
  // and each acknowledgement removes one entry and one reference, in step with the atom's use
  // count.
  if (auto it = std::find(c.posted_atoms.begin(), c.posted_atoms.end(), high); it != c.posted_atoms.end()) {
    GlobalDeleteAtom(ATOM(high));
    c.posted_atoms.erase(it);
  } else if (auto block = std::find(c.posted_blocks.begin(), c.posted_blocks.end(), high);
             block != c.posted_blocks.end()) {
    GlobalFree(reinterpret_cast<HGLOBAL>(high));
    c.posted_blocks.erase(block);
  }
}

void refuse(HWND own, HWND sender, UINT message, LPARAM lparam) {
  UINT_PTR low = 0, high = 0;
  // An execute carries its command handle directly in lparam; the other messages carry a packed
  // pair that has to be unpacked and then freed.
  if (message == WM_DDE_EXECUTE) {
    high = UINT_PTR(lparam);
  } else {
    UnpackDDElParam(message, lparam, &low, &high);
    FreeDDElParam(message, lparam);
    if (message == WM_DDE_ADVISE) GlobalFree(reinterpret_cast<HGLOBAL>(low));
    if (message == WM_DDE_POKE) {
      HGLOBAL data = reinterpret_cast<HGLOBAL>(low);
      WORD status = 0;
      if (void* at = GlobalLock(data)) {
        if (GlobalSize(data) >= 2) std::memcpy(&status, at, 2);
        GlobalUnlock(data);
      }
      if (status & DDE_FRELEASE) GlobalFree(data);
    }
  }
  // Status 0 is a negative acknowledgement. The high part returns the sender's own atom or command
  // handle, so the sender can tell which message was refused.
  const LPARAM ack = PackDDElParam(WM_DDE_ACK, 0, high);
  if (!PostMessageW(sender, WM_DDE_ACK, reinterpret_cast<WPARAM>(own), ack)) {
    FreeDDElParam(WM_DDE_ACK, ack);
    if (message == WM_DDE_EXECUTE) GlobalFree(reinterpret_cast<HGLOBAL>(high));
    else GlobalDeleteAtom(ATOM(high));
  }
}

void take_data(dde_conversation& c, HGLOBAL block, ATOM atom, bool from_partner) {
  const size_t size = GlobalSize(block);
  const uint8_t* at = static_cast<const uint8_t*>(GlobalLock(block));
  WORD status = 0;
  short format = 0;
  // The status and format words are read only when the block is long enough for the whole header.
  if (at && size >= DDE_VALUE_OFFSET) {
    std::memcpy(&status, at, 2);
    std::memcpy(&format, at + 2, 2);
  }
  const std::string name = atom ? atom_name_utf8(atom) : std::string();
  if (at && size >= DDE_VALUE_OFFSET && c.requesting && from_partner) {
    const uint8_t* value = at + DDE_VALUE_OFFSET;
    const size_t value_size = size - DDE_VALUE_OFFSET;
    bool unanswered = false;
    // The loop does not stop at the first match: one block answers every pending request with that
    // item name, and the requests still open must be counted as well.
    for (dde_pending_request& r : c.pending) {
      if (r.item != name) {
        unanswered |= !r.answered;
        continue;
      }
      // Registered formats lie at 0xC000 and above, so they are negative in a short. The cast
      // through uint16_t undoes this: 0xC0A1 is stored as -16223 and compares as 49313.
      if (UINT(uint16_t(format)) == CF_TEXT_FORMAT) {
        // Once a binary answer has been parsed, a later text answer for the same item is ignored.
        if (!r.done) {
          const char* text = reinterpret_cast<const char*>(value);
          // The length is bounded by the block, since the server may not have ended the text with
          // a null.
          const size_t length = strnlen(text, value_size);
          if (r.table) {
            r.result = parse_text_block(text, length, r.orientation);
          } else {
            // The line end a server puts after a value is no part of it.
            r.text.assign(text, length);
            if (r.text.size() >= 2 && r.text.compare(r.text.size() - 2, 2, "\r\n") == 0) r.text.resize(r.text.size() - 2);
          }
          r.answered = true;
        }
      } else if (dde_format_xltable && UINT(uint16_t(format)) == dde_format_xltable && r.format_kind == 1) {
        r.result = parse_xltable_block(value, value_size, r.orientation);
        r.done = r.answered = r.result != nullptr;
      } else if (dde_format_wk1 && UINT(uint16_t(format)) == dde_format_wk1 && r.format_kind == 2) {
        r.result = parse_wk1_block(value, value_size, r.orientation);
        r.done = r.answered = r.result != nullptr;
      }
      unanswered |= !r.answered;
    }
    // The waiter wakes only when nothing is left open; with two of three items answered it goes on
    // waiting.
    if (!unanswered) SetEvent(dde_data_event());
  }
  if (at) GlobalUnlock(block);
  // The release flag means the receiver frees the block; without it the block stays the server's.
  // The status was copied out, so it can be tested after the unlock.
  if (status & DDE_FRELEASE) GlobalFree(block);
}

}  // namespace

const std::vector<dde_conversation>& dde_conversation_table() { return table(); }

// The pointer holds only until the table grows or is cleared. Keep the index and look it up again
// after anything that dispatches messages.
dde_conversation* dde_conversation_at(int conversation) {
  if (conversation < 0 || size_t(conversation) >= table().size()) return nullptr;
  return &table()[size_t(conversation)];
}

HANDLE dde_data_event() {
  if (!data_event) data_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return data_event;
}

void register_spreadsheet_clipboard_formats() {
  if (!dde_format_xltable) dde_format_xltable = RegisterClipboardFormatW(u"XlTable");
  if (!dde_format_wk1) dde_format_wk1 = RegisterClipboardFormatW(u"WK1");
  if (!dde_format_biff) dde_format_biff = RegisterClipboardFormatW(u"Biff");
}

ATOM add_item_atom(const char* item) { return GlobalAddAtomW(plat_utf8_to_utf16(item ? item : "").c_str()); }

// Atom names have at most 255 characters, so the buffer is ample. An unknown atom gives length 0
// and an empty string.
std::string atom_name_utf8(ATOM atom) {
  char16_t buffer[512] = {};
  const UINT n = GlobalGetAtomNameW(atom, buffer, 512);
  return plat_utf16_to_utf8(std::u16string_view(buffer, n));
}

// The slot is not reserved: the caller must set a window, partner, automation or workbook at once,
// or the next call returns the same index.
int dde_new_conversation_slot() {
  for (size_t i = 0; i < table().size(); ++i)
    if (is_free(table()[i]) && !table()[i].own) {
      table()[i] = dde_conversation{};
      return int(i);
    }
  table().emplace_back();
  return int(table().size() - 1);
}

// Returns 0 for an unknown index, and for an entry holding a workbook unless `force` is set.
int dde_close_conversation(int conversation, int force) {
  dde_conversation* c = dde_conversation_at(conversation);
  if (!c || (c->workbook && !force)) return 0;
  c->workbook = nullptr;
  c->automation = nullptr;
  HWND own = c->own;
  if (c->partner) PostMessageW(c->partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(own), 0);
  // What the partner never acknowledged goes with the conversation.
  for (UINT_PTR atom : c->posted_atoms) GlobalDeleteAtom(ATOM(atom));
  for (UINT_PTR block : c->posted_blocks) GlobalFree(reinterpret_cast<HGLOBAL>(block));
  *c = dde_conversation{};
  // From here `c` may point into a cleared table, so the window handle was copied out earlier. As
  // the entry is already reset, the WM_DESTROY sent by DestroyWindow finds no entry and does not
  // close again.
  free_table_when_idle();
  if (own && IsWindow(own)) DestroyWindow(own);
  return 1;
}

int dde_initiate(const char* application, const char* topic) {
  const std::string app = application ? application : "", top = topic ? topic : "";
  // A live conversation with exactly the same application and topic is shared rather than opened
  // twice.
  for (size_t i = 0; i < table().size(); ++i)
    if (table()[i].partner && table()[i].application == app && table()[i].topic == top) return int(i);
  HWND own = CreateWindowExW(0, u"Trevik_ddeclient", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!own) return -1;
  const int slot = dde_new_conversation_slot();
  table()[size_t(slot)].own = own;
  const ATOM app_atom = add_item_atom(app.c_str()), topic_atom = add_item_atom(top.c_str());
  // While this is set, an acknowledgement to this window is read as an answer to the initiate,
  // whose lparam has a different layout.
  initiating = slot;
  plat_dde_initiate(own, app_atom, topic_atom);
  initiating = -1;
  if (app_atom) GlobalDeleteAtom(app_atom);
  if (topic_atom) GlobalDeleteAtom(topic_atom);
  // Looked up only now, because the table may have been reallocated during the initiate.
  dde_conversation& c = table()[size_t(slot)];
  if (c.partner) {
    c.application = app;
    c.topic = top;
    return slot;
  }
  // Detached first, so that WM_DESTROY finds no entry and the slot counts as free.
  c.own = nullptr;
  DestroyWindow(own);
  free_table_when_idle();
  return -1;
}

int dde_execute(int conversation, const char* command) {
  dde_conversation* c = dde_conversation_at(conversation);
  if (!c || !c->partner) return 0;
  const std::u16string wide = plat_utf8_to_utf16(command ? command : "");
  // The command goes out as UTF-16 with its terminator: six characters take 14 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (wide.size() + 1) * sizeof(char16_t));
  if (!block) return 0;
  std::memcpy(GlobalLock(block), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  if (!PostMessageW(c->partner, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(c->own), reinterpret_cast<LPARAM>(block))) {
    GlobalFree(block);
    return 0;
  }
  // The partner only reads the block. It stays ours until the acknowledgement returns its handle
  // or the conversation closes.
  c->posted_blocks.push_back(reinterpret_cast<UINT_PTR>(block));
  return 1;
}

int dde_wait_execute(int conversation, const char* command, uint32_t timeout_ms) {
  // Reset before posting, so that an earlier acknowledgement cannot end this wait.
  ResetEvent(ack_event_handle());
  ack_result = 0;
  if (!dde_execute(conversation, command)) return 0;
  if (plat_dde_wait(ack_event_handle(), wait_limit(timeout_ms)) != WAIT_OBJECT_0) return 0;
  return ack_result;
}

int dde_poke(int conversation, const char* item, const char* value) {
  dde_conversation* c = dde_conversation_at(conversation);
  if (!c || !c->partner) return 0;
  const std::string text = value ? value : "";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DDE_VALUE_OFFSET + text.size() + 1);
  if (!block) return 0;
  uint8_t* at = static_cast<uint8_t*>(GlobalLock(block));
  // This flag hands the block to the receiver once posted, so only the atom is remembered for
  // release.
  const WORD status = DDE_FRELEASE;
  const short format = short(CF_TEXT_FORMAT);
  std::memcpy(at, &status, 2);
  std::memcpy(at + 2, &format, 2);
  std::memcpy(at + DDE_VALUE_OFFSET, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  const ATOM atom = add_item_atom(item);
  if (!atom) {
    GlobalFree(block);
    return 0;
  }
  const LPARAM lparam = PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(block), atom);
  if (!PostMessageW(c->partner, WM_DDE_POKE, reinterpret_cast<WPARAM>(c->own), lparam)) {
    FreeDDElParam(WM_DDE_POKE, lparam);
    GlobalFree(block);
    GlobalDeleteAtom(atom);
    return 0;
  }
  c->posted_atoms.push_back(atom);
  return 1;
}

int dde_vrequest(int conversation, const char* const* items, const char** results, int count, uint32_t timeout_ms) {
  // Cleared before the checks, so a caller sees null for each item even when the call fails early.
  for (int i = 0; i < count && results; ++i) results[i] = nullptr;
  dde_conversation* c = dde_conversation_at(conversation);
  if (!c || !c->partner || !items || !results || count <= 0) return 0;
  ResetEvent(dde_data_event());
  c->pending.clear();
  for (int i = 0; i < count; ++i) {
    const ATOM atom = add_item_atom(items[i]);
    const LPARAM lparam = PackDDElParam(WM_DDE_REQUEST, CF_TEXT_FORMAT, atom);
    if (!atom || !PostMessageW(c->partner, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(c->own), lparam)) {
      if (atom) GlobalDeleteAtom(atom);
      c->pending.clear();
      return 0;
    }
    dde_pending_request r;
    r.item = items[i] ? items[i] : "";
    c->pending.push_back(std::move(r));
  }
  // Data blocks are matched against the pending list only while this is set. Answers arrive
  // through the message queue, so none is handled before the wait below.
  c->requesting = true;
  // The wait's result is not needed: after a timeout the answered flags show which items arrived.
  plat_dde_wait(dde_data_event(), wait_limit(timeout_ms));
  // The conversation may have ended while waiting.
  c = dde_conversation_at(conversation);
  if (!c) return 0;
  // The total is taken first so the buffer is sized once; growing it during the copy would move
  // strings already handed out. "12" and "3.5" need 3 + 4 = 7 bytes, the second starting at offset
  // 3.
  size_t total = 0;
  for (const dde_pending_request& r : c->pending)
    if (r.answered) total += r.text.size() + 1;
  std::vector<char>& buffer = multi_buffer();
  if (total > buffer.size()) buffer.resize(total);
  size_t at = 0;
  int all = 1;
  for (size_t i = 0; i < c->pending.size(); ++i) {
    const dde_pending_request& r = c->pending[i];
    // A missing answer leaves its result null and makes the return value 0, but the other results
    // are still filled in.
    if (!r.answered) {
      all = 0;
      continue;
    }
    std::memcpy(buffer.data() + at, r.text.c_str(), r.text.size() + 1);
    results[i] = buffer.data() + at;
    at += r.text.size() + 1;
  }
  c->pending.clear();
  c->requesting = false;
  return all;
}

void dde_client_shutdown() {
  // The size is read again on each pass, because closing the last live conversation clears the
  // table inside the loop.
  for (size_t i = 0; i < table().size(); ++i) dde_close_conversation(int(i), 1);
  table().clear();
  std::vector<char>().swap(multi_buffer());
  if (ack_event) CloseHandle(ack_event);
  if (data_event) CloseHandle(data_event);
  ack_event = data_event = nullptr;
}

LRESULT ddeclient_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const int index = entry_of_window(hwnd);
  if (message == WM_DESTROY) {
    // The window is already being destroyed, so it is detached first to keep the close from
    // destroying it again.
    if (index >= 0) {
      table()[size_t(index)].own = nullptr;
      dde_close_conversation(index, 0);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // WM_DDE_INITIATE lies just below this range and goes to the default procedure, so these windows
  // do not answer as servers.
  if (index < 0 || message < WM_DDE_TERMINATE || message > WM_DDE_EXECUTE)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  dde_conversation& c = table()[size_t(index)];
  HWND sender = reinterpret_cast<HWND>(wparam);

  if (message == WM_DDE_ACK && initiating == index) {
    // An answer to the initiate: two atoms, the answering server's own.
    const ATOM app = LOWORD(uintptr_t(lparam)), topic = HIWORD(uintptr_t(lparam));
    // The first server to answer becomes the partner; a later one does not replace it.
    if (!c.partner) {
      c.partner = sender;
    } else if (!dde_quiet) {
      report_numbered(LEVEL_ERROR, MSG_SECOND_SERVER, atom_name_utf8(app).c_str(), atom_name_utf8(topic).c_str());
      PostMessageW(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (app) GlobalDeleteAtom(app);
    if (topic) GlobalDeleteAtom(topic);
    return 0;
  }
  switch (message) {
    case WM_DDE_TERMINATE:
      if (sender != c.partner) return 0;
      PostMessageW(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
      c.partner = nullptr;  // it has terminated: no second terminate
      // With the window detached, the close leaves it alone and DestroyWindow below ends it. `c`
      // must not be used after the close, which may clear the table.
      c.own = nullptr;
      dde_close_conversation(index, 0);
      DestroyWindow(hwnd);
      return 0;
    case WM_DDE_ACK: {
      UINT_PTR low = 0, high = 0;
      UnpackDDElParam(message, lparam, &low, &high);
      FreeDDElParam(message, lparam);
      if (sender != c.partner) return 0;  // not our partner: what it names is not ours
      // Busy is tested before the accepted bit, and counts as a refusal.
      if (low & DDE_FBUSY) {
        report_numbered(LEVEL_ERROR, MSG_PARTNER_BUSY, index);
        ack_result = 0;
      } else {
        ack_result = (low & DDE_FACK) ? 1 : 0;
      }
      release_acknowledged(c, high);
      // Signalled for refusals too, so a waiting execute returns at once instead of running to its
      // timeout.
      SetEvent(ack_event_handle());
      return 0;
    }
    case WM_DDE_DATA: {
      UINT_PTR low = 0, high = 0;
      UnpackDDElParam(message, lparam, &low, &high);
      FreeDDElParam(message, lparam);
      // Data from anyone but the partner answer no request.
      if (low) take_data(c, reinterpret_cast<HGLOBAL>(low), ATOM(high), sender == c.partner);
      if (high) GlobalDeleteAtom(ATOM(high));
      return 0;
    }
    default:
      refuse(hwnd, sender, message, lparam);
      return 0;
  }
}
