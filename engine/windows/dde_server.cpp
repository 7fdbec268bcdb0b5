// Server conversations over the platform's DDE messages. Each conversation
// has its own server window; messages are taken only from the client the
// conversation was made with, and every handle and atom a message brings is
// freed or passed back on every road.
#include "engine/windows/dde_server.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/equations/sim_state.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command.h"
#include "engine/simulation/run_control.h"
#include "engine/windows/ui_services.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"

// Serves DDE clients from one listening window plus one window per conversation, with
// ddeserver_proc handling the messages of both kinds. The listener turns WM_DDE_INITIATE into a
// record at the front of a shared list, and later messages are matched to a record by their pair
// of windows. Values leave through dde_send_data, as the answer to a request or as a round over
// the advise entries; EXECUTE text goes to the engine's command runner. The shared state has no
// lock and DestroyWindow works only on the creating thread, so calls belong on the thread that ran
// dde_server_start.
bool dde_server_advised = false;

namespace {

constexpr UINT CF_TEXT_FORMAT = 1;
// Only zero or nonzero is tested here; the value marks that an EXECUTE is running.
constexpr uint8_t BUSY_RUNNING = 5;

// Held in a function so that the list is built on first use, whatever order the program's statics
// start in. The list owns its records, and end_conversation is where they are deleted.
std::vector<dde_server_conversation*>& conversations() {
  static std::vector<dde_server_conversation*> list;
  return list;
}
HWND listener = nullptr;
uint8_t server_busy = 0;

std::string atom_text(ATOM atom) {
  char16_t buffer[ATOM_NAME_LIMIT + 1] = {};
  // An atom that cannot be read gives n = 0 and so an empty string.
  const UINT n = GlobalGetAtomNameW(atom, buffer, ATOM_NAME_LIMIT + 1);
  return plat_utf16_to_utf8(std::u16string_view(buffer, n));
}

// The conversation of this server window with this client, or null.
dde_server_conversation* record_of(HWND server, HWND client) {
  // Both handles must match, so a message from another window yields null even when the server
  // window is right.
  for (dde_server_conversation* c : conversations())
    if (c->server == server && c->client == client) return c;
  return nullptr;
}
dde_server_conversation* record_of_server(HWND server) {
  for (dde_server_conversation* c : conversations())
    if (c->server == server) return c;
  return nullptr;
}

// Deferred entries count too, although send_entries skips them.
bool any_advise() {
  for (dde_server_conversation* c : conversations())
    if (!c->advises.empty()) return true;
  return false;
}

// Unlinks and deletes the record before the window goes. DestroyWindow sends WM_DESTROY straight
// back into ddeserver_proc, where record_of_server must find nothing by then, or the record would
// be ended twice. A caller that wants to keep the window sets record->server to null first. The
// pointer is dead on return.
void end_conversation(dde_server_conversation* record) {
  auto& list = conversations();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == record) {
      list.erase(it);
      break;
    }
  HWND server = record->server;
  delete record;
  dde_server_advised = any_advise();
  if (IsWindow(server)) DestroyWindow(server);
}

// Hands the atom back to the client with the acknowledgement. A nonzero reuse is the lparam of the
// message being answered; ReuseDDElParam takes over its packed memory, so the caller must not free
// it as well. With zero a new one is packed.
void post_ack(HWND client, HWND server, WORD status, UINT_PTR high, LPARAM reuse, UINT reuse_message) {
  LPARAM lparam = reuse ? ReuseDDElParam(reuse, reuse_message, WM_DDE_ACK, status, high)
                        : PackDDElParam(WM_DDE_ACK, status, high);
  if (!PostMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(server), lparam)) {
    FreeDDElParam(WM_DDE_ACK, lparam);
    // After a failed post the atom is still held here. Values below MAXINTATOM have no reference
    // count to drop, and for an EXECUTE the high part would be a memory handle.
    if (high >= MAXINTATOM && reuse_message != WM_DDE_EXECUTE) GlobalDeleteAtom(ATOM(high));
  }
}

// Frees a DATA or POKE block whose release bit asks the receiver to.
void free_released(HGLOBAL block) {
  if (!block) return;
  WORD status = 0;
  if (void* at = GlobalLock(block)) {
    // A block too short for the status word leaves status at 0 and is not freed here.
    if (GlobalSize(block) >= 2) std::memcpy(&status, at, 2);
    GlobalUnlock(block);
  }
  if (status & DDE_FRELEASE) GlobalFree(block);
}

// One DATA message for `item`; false when the block could not be had.
bool send_item(dde_server_conversation* record, const std::string& item, ATOM given_atom, bool response, int* sent) {
  const std::string text = dde_item_value_text(item.c_str());
  // The 3 covers CR, LF and the closing zero byte: the text "12.5" takes DDE_VALUE_OFFSET + 4 + 3
  // bytes.
  const size_t bytes = DDE_VALUE_OFFSET + text.size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
  if (!block) return false;
  uint8_t* at = static_cast<uint8_t*>(GlobalLock(block));
  // The release bit makes the client the one to free the block; the response bit tells an answer
  // to WM_DDE_REQUEST from an advise update.
  const WORD status = WORD(DDE_FRELEASE | (response ? DDE_FRESPONSE : 0));
  const short format = short(CF_TEXT_FORMAT);
  std::memcpy(at, &status, 2);
  std::memcpy(at + 2, &format, 2);
  std::memcpy(at + DDE_VALUE_OFFSET, text.data(), text.size());
  std::memcpy(at + DDE_VALUE_OFFSET + text.size(), "\r\n", 3);
  GlobalUnlock(block);
  const ATOM atom = given_atom ? given_atom : GlobalAddAtomW(plat_utf8_to_utf16(item).c_str());
  if (!atom) {
    GlobalFree(block);
    return true;
  }
  const LPARAM lparam = PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom);
  // Block and atom pass to the client only when the post succeeds, so a failure releases both
  // here. The result is still true: false means lack of memory and stops the callers' loops, while
  // an unreachable client does not.
  if (!PostMessageW(record->client, WM_DDE_DATA, reinterpret_cast<WPARAM>(record->server), lparam)) {
    FreeDDElParam(WM_DDE_DATA, lparam);
    GlobalFree(block);
    GlobalDeleteAtom(atom);
    return true;
  }
  ++*sent;
  return true;
}

// A negative index means every entry. An index past the end sends nothing and still returns true.
bool send_entries(dde_server_conversation* record, int only, int* sent) {
  for (size_t i = 0; i < record->advises.size(); ++i) {
    if (only >= 0 && int(i) != only) continue;
    if (record->advises[i].deferred) continue;
    if (!send_item(record, record->advises[i].item, 0, false, sent)) return false;
  }
  return true;
}

// Splits an EXECUTE text into its commands: each bracketed command to its
// matching bracket, text between them skipped; a text not starting with "["
// is one command.
std::vector<std::string> split_commands(const std::string& text) {
  std::vector<std::string> commands;
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return commands;
  if (text[at] != '[') {
    commands.push_back(text.substr(at));
    return commands;
  }
  // For "[a[1]] [b]" the depth returns to 0 at index 5, giving "a[1]"; the search from index 6
  // finds the next bracket at 7 and gives "b". An unclosed "[Run" runs to the end of the text and
  // gives "Run".
  while (at != std::string::npos && at < text.size()) {
    int depth = 0;
    size_t end = at;
    for (; end < text.size(); ++end) {
      if (text[end] == '[') ++depth;
      if (text[end] == ']' && --depth == 0) break;
    }
    commands.push_back(text.substr(at + 1, end > at ? end - at - 1 : 0));
    if (end >= text.size()) break;
    at = text.find('[', end + 1);
  }
  return commands;
}

std::string block_text(HGLOBAL block) {
  const size_t bytes = GlobalSize(block);
  const char16_t* at = static_cast<const char16_t*>(GlobalLock(block));
  if (!at) return {};
  size_t n = 0;
  while (n < bytes / 2 && at[n]) ++n;  // bounded by the block
  std::string text = plat_utf16_to_utf8(std::u16string_view(at, n));
  GlobalUnlock(block);
  return text;
}

// "FileOpen(\"name\")": the name, cut at a quote or ")".
std::string file_open_argument(const std::string& command) {
  // FileOpen("name") becomes "name") after the bracket, then name") without the leading quote,
  // then name. Without a "(" the result is empty.
  size_t open = command.find('(');
  std::string argument = open == std::string::npos ? std::string() : command.substr(open + 1);
  if (!argument.empty() && argument[0] == '"') argument.erase(0, 1);
  argument = argument.substr(0, argument.find('"'));
  return argument.substr(0, argument.find(')'));
}

// The block of an EXECUTE goes back inside the acknowledgement for the client to free, and is
// freed here only when the post fails. Either way callers must not touch it afterwards.
void ack_execute(HWND client, HWND server, WORD status, HGLOBAL block) {
  LPARAM lparam = PackDDElParam(WM_DDE_ACK, status, reinterpret_cast<UINT_PTR>(block));
  if (!PostMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(server), lparam)) {
    FreeDDElParam(WM_DDE_ACK, lparam);
    GlobalFree(block);
  }
}

bool topic_served(const std::string& topic) {
  if (topic.empty()) return true;
  for (const char16_t* served : DDE_SERVER_TOPICS)
    if (name_compare(topic.c_str(), plat_utf16_to_utf8(served).c_str()) == 0) return true;
  return false;
}

// The listening window: a new server window and conversation for each
// client that asks for this application.
LRESULT answer_initiate(HWND client, LPARAM lparam) {
  // WM_DDE_INITIATE holds two plain atoms, not a packed parameter, and they remain the client's to
  // delete. A zero atom is a wildcard: it becomes an empty name, which passes both checks below.
  const ATOM application = LOWORD(uintptr_t(lparam)), topic = HIWORD(uintptr_t(lparam));
  const std::string app_name = application ? atom_text(application) : std::string();
  const std::string topic_name = topic ? atom_text(topic) : std::string();
  if (!app_name.empty() && name_compare(app_name.c_str(), plat_utf16_to_utf8(DDE_SERVER_APPLICATION).c_str()) != 0)
    return 0;
  if (!topic_served(topic_name) || !IsWindow(client)) return 0;
  HWND server = CreateWindowExW(0, u"Trevik_ddeserver", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
  if (!server) return 0;
  // The record must be listed before the acknowledgement tells the client about the window, since
  // later messages are looked up in the list.
  conversations().insert(conversations().begin(), new dde_server_conversation{client, server, {}, false});
  const ATOM reply_app = GlobalAddAtomW(DDE_SERVER_APPLICATION);
  const ATOM reply_topic = GlobalAddAtomW(plat_utf8_to_utf16(topic_name.empty() ? "System" : topic_name).c_str());
  // The answer to WM_DDE_INITIATE is sent, not posted, and again carries bare atoms.
  SendMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(server), MAKELPARAM(reply_app, reply_topic));
  return 0;
}

}  // namespace

const std::vector<dde_server_conversation*>& dde_server_conversations() { return conversations(); }
HWND dde_server_listener() { return listener; }

HWND dde_server_start() {
  if (!listener || !IsWindow(listener))
    listener = CreateWindowExW(0, u"Trevik_ddeserver", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
  return listener;
}

void dde_server_stop() {
  // TERMINATE is posted first because end_conversation deletes the record holding the handles.
  // Each pass takes one record off the list, so the loop ends.
  while (!conversations().empty()) {
    dde_server_conversation* record = conversations().front();
    PostMessageW(record->client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(record->server), 0);
    end_conversation(record);
  }
  if (listener && IsWindow(listener)) DestroyWindow(listener);
  listener = nullptr;
  server_busy = 0;
}

int dde_send_data(dde_server_conversation* record, int entry, ATOM atom, const char* item) {
  int sent = 0;
  if (!record) {
    // A copy: a post may not end a conversation, but nothing here relies on it.
    const std::vector<dde_server_conversation*> list = conversations();
    // A busy client is passed over and nothing is queued for it; a later round sends the values
    // current then.
    for (dde_server_conversation* c : list)
      if (!c->client_busy && !send_entries(c, -1, &sent)) break;
    return sent;
  }
  // The item name takes precedence over the index, so a request can pass entry -1 without asking
  // for every entry.
  if (item) {
    send_item(record, item, atom, true, &sent);
    return sent;
  }
  send_entries(record, entry, &sent);
  return sent;
}

void dde_server_transmit() {
  if (dde_server_advised) dde_send_data(nullptr, -1, 0, nullptr);
}

// The whole text gets one answer, so each way out acknowledges exactly once. A FileOpen ends the
// batch: commands after it are not run.
void dde_server_execute(dde_server_conversation* record, HGLOBAL block, HWND client, HWND server) {
  // A command that dispatches messages while it runs can bring a second EXECUTE here, which is
  // refused as busy instead of nested.
  if (server_busy) {
    ack_execute(client, server, DDE_FBUSY, block);
    progress_status(0, "");
    return;
  }
  if (!record) {
    ack_execute(client, server, 0, block);
    progress_status(0, "");
    return;
  }
  const std::string text = block_text(block);
  server_busy = BUSY_RUNNING;
  WORD status = 0;
  for (const std::string& command : split_commands(text)) {
    if (command.rfind("FileOpen", 0) == 0) {
      // While a run or another operation is under way nothing is opened
      // and the answer says busy; otherwise the model is opened first and
      // the answer tells how that went.
      if (run_phase != 0 || engine_call_nesting > 1) {
        server_busy = 0;
        ack_execute(client, server, DDE_FBUSY, block);
        return;
      }
      const std::string file = file_open_argument(command);
      // The name is joined to a command text that uses | itself, so a name holding | or & is not
      // run. Like an empty name, it leaves opened at 0 and the acknowledgement negative.
      const int opened = !file.empty() && file.find_first_of("|&") == std::string::npos
                             ? run_command_text(("SPECIAL>LOADMODEL|" + file).c_str())
                             : 0;
      server_busy = 0;
      ack_execute(client, server, WORD(opened > 0 ? DDE_FACK | 1 : 0), block);
      return;
    }
    // Only the low byte of the last command's result is reported, so 258 arrives as 2. The
    // acknowledge bit is added at the end whatever the result.
    status = WORD(run_command_text(command.c_str()) & DDE_FAPPSTATUS);
  }
  server_busy = 0;
  progress_status(0, "");
  ack_execute(client, server, WORD(status | DDE_FACK), block);
}

LRESULT ddeserver_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == listener) {
    if (message == WM_DDE_INITIATE) return answer_initiate(reinterpret_cast<HWND>(wparam), lparam);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (message == WM_DESTROY) {
    // A record is still found only when the window is destroyed by another route than
    // end_conversation or TERMINATE, which unlink it first.
    if (dde_server_conversation* record = record_of_server(hwnd)) {
      PostMessageW(record->client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
      record->server = nullptr;  // the window is going: end_conversation must not destroy it again
      end_conversation(record);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // An INITIATE that reaches a conversation window gets default handling; only the listener opens
  // conversations.
  if (message <= WM_DDE_INITIATE || message > WM_DDE_EXECUTE) return DefWindowProcW(hwnd, message, wparam, lparam);

  HWND client = reinterpret_cast<HWND>(wparam);
  dde_server_conversation* record = record_of(hwnd, client);
  UINT_PTR low = 0, high = 0;
  // TERMINATE has no packed parameter and EXECUTE carries the bare block handle, so neither may be
  // unpacked.
  if (message != WM_DDE_EXECUTE && message != WM_DDE_TERMINATE) UnpackDDElParam(message, lparam, &low, &high);
  const ATOM atom = ATOM(high);
  switch (message) {
    case WM_DDE_TERMINATE:
      if (record) {
        HWND server = record->server;
        // Clearing the handle keeps the window alive through end_conversation, so the answering
        // TERMINATE names a window that still exists. With the record gone, the final
        // DestroyWindow posts no second one.
        record->server = nullptr;
        end_conversation(record);
        PostMessageW(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
        if (IsWindow(server)) DestroyWindow(server);
      }
      return 0;
    case WM_DDE_ADVISE: {
      HGLOBAL options = reinterpret_cast<HGLOBAL>(low);
      WORD flags = 0;
      if (void* at = GlobalLock(options)) {
        if (GlobalSize(options) >= 2) std::memcpy(&flags, at, 2);
        GlobalUnlock(options);
      }
      GlobalFree(options);
      if (!record) {
        post_ack(client, hwnd, 0, atom, lparam, message);
        return 0;
      }
      // The new entry goes to the front, which is why the send below asks for index 0. Its name
      // must be read before the atom is given up.
      record->advises.insert(record->advises.begin(), {atom_text(atom), (flags & DDE_FDEFERUPD) != 0});
      dde_server_advised = true;
      if (flags & DDE_FACKREQ) {
        post_ack(client, hwnd, DDE_FACK, atom, lparam, message);
      } else {
        FreeDDElParam(message, lparam);
        GlobalDeleteAtom(atom);
      }
      dde_send_data(record, 0, 0, nullptr);
      return 0;
    }
    case WM_DDE_UNADVISE: {
      // Both halves are already unpacked, so the packed memory can go now; post_ack therefore gets
      // a reuse of 0.
      FreeDDElParam(message, lparam);
      if (!record) {
        GlobalDeleteAtom(atom);
        return 0;
      }
      const std::string item = atom_text(atom);
      // Only the first match, the newest, is removed: an item advised twice stays advised once.
      for (auto it = record->advises.begin(); it != record->advises.end(); ++it)
        if (name_compare(it->item.c_str(), item.c_str()) == 0) {
          record->advises.erase(it);
          break;
        }
      dde_server_advised = any_advise();
      post_ack(client, hwnd, DDE_FACK, atom, 0, 0);
      return 0;
    }
    case WM_DDE_REQUEST: {
      FreeDDElParam(message, lparam);
      if (!record) {
        GlobalDeleteAtom(atom);
        return 0;
      }
      // The atom is not deleted here because it travels back with the DATA or with the negative
      // acknowledgement.
      if (low == CF_TEXT_FORMAT) {
        dde_send_data(record, -1, atom, atom_text(atom).c_str());
      } else {
        post_ack(client, hwnd, 0, atom, 0, 0);
      }
      return 0;
    }
    case WM_DDE_POKE:
      free_released(reinterpret_cast<HGLOBAL>(low));
      if (record) {
        post_ack(client, hwnd, DDE_FACK, atom, lparam, message);
      } else {
        FreeDDElParam(message, lparam);
        GlobalDeleteAtom(atom);
      }
      return 0;
    case WM_DDE_ACK:
      // Each ACK overwrites the mark: the busy bit keeps this client out of broadcast rounds until
      // an ACK without it arrives.
      if (record) record->client_busy = (low & DDE_FBUSY) != 0;
      FreeDDElParam(message, lparam);
      if (atom >= MAXINTATOM) GlobalDeleteAtom(atom);
      return 0;
    case WM_DDE_DATA:
      free_released(reinterpret_cast<HGLOBAL>(low));
      FreeDDElParam(message, lparam);
      GlobalDeleteAtom(atom);
      return 0;
    case WM_DDE_EXECUTE:
      dde_server_execute(record, reinterpret_cast<HGLOBAL>(lparam), client, hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
