// Links to workbooks held open by a running spreadsheet program, over the
// engine's DDE client.
#include "engine/windows/spreadsheet_dde_link.h"

#include <string>

#include "engine/foundation/report.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/text_paths.h"
#include "engine/windows/dde_client.h"
#include "platform/time/clock.h"
#include "platform/win32/input.h"

// Opens DDE conversations with Excel or 1-2-3, fetches ranges through them and asks started
// programs to quit. Opening tries the document's own topic first, then has the System topic load
// the file, then tries the topic again and last a shorter one without the folder. The index it
// returns is what a range request takes. The flags outlive the calls: once a program has failed to
// start, later opens of its kind end at once.
uint8_t spreadsheet_start_flags = 0;

namespace {

constexpr int MSG_SHEET_NOT_OPEN = 949;
constexpr int MSG_LINK_FAILED = 950;
constexpr uint32_t OPEN_WAIT_MS = 4500;
constexpr uint32_t RANGE_WAIT_MS = 15000;
constexpr UINT CF_TEXT_FORMAT = 1;

}  // namespace

int start_spreadsheet_program(const char*, const char*) {
  // No spreadsheet program exists on this system; the caller records the
  // failure and never tries again.
  return 0;
}

int open_dde_spreadsheet_link(int kind, const char* path, const char* sheet) {
  const bool excel = kind == 0;
  if (spreadsheet_start_flags & (excel ? 4 : 8)) return -1;
  const char* application = excel ? "Excel" : "123w";
  const std::string full = path ? path : "";
  char* folder_part = nullptr;
  char* name_part = nullptr;
  path_split(nullptr, full.c_str(), &folder_part, &name_part, nullptr);
  const std::string folder = folder_part ? folder_part : "", name = name_part ? name_part : "";
  const std::string sheet_name = sheet ? sheet : "";
  // The path goes into a quoted, bracketed command: one it would break is
  // refused before anything is sent.
  if (full.empty() || full.find_first_of("\"[]") != std::string::npos ||
      sheet_name.find_first_of("\"[]") != std::string::npos) {
    report_numbered(LEVEL_ERROR, MSG_LINK_FAILED, application, name.c_str());
    return -1;
  }
  // For Excel the folder "C:\data\", the name "pop.xls" and the sheet "Sheet1" give
  // "C:\data\[pop.xls]Sheet1". No separator is added, so the folder part has to end in its own.
  // For 1-2-3 the topic is the path alone and the sheet plays no part.
  const std::string topic =
      excel ? (sheet_name.empty() ? folder + name : folder + "[" + name + "]" + sheet_name) : full;
  HWND focus = GetFocus();
  int conversation = dde_initiate(application, topic.c_str());
  if (conversation >= 0) return conversation;

  if (excel && !sheet_name.empty()) {
    // The workbook is open but has no such sheet.
    dde_quiet = true;
    // dde_quiet is held over this one probe, because its failure is an ordinary case: the workbook
    // is just not open yet and is asked for below.
    const int workbook = dde_initiate(application, (folder + name).c_str());
    dde_quiet = false;
    if (workbook >= 0) {
      dde_close_conversation(workbook, 1);
      report_numbered(LEVEL_ERROR, MSG_SHEET_NOT_OPEN, sheet_name.c_str());
      return -1;
    }
  }
  const int system = dde_initiate(application, "System");
  if (system < 0) {
    if (start_spreadsheet_program(application, full.c_str()))
      spreadsheet_start_flags |= excel ? 1 : 2;
    else
      spreadsheet_start_flags |= excel ? 4 : 8;
  } else {
    const std::string command = excel ? "[Open(\"" + full + "\")]" : "[run({FILE-OPEN \"" + full + "\"})]";
    dde_wait_execute(system, command.c_str(), OPEN_WAIT_MS);
    // The conversation is looked up again, as it may have ended during the wait. The focus visits
    // the program's window and then returns to the window that had it on entry.
    if (const dde_conversation* c = dde_conversation_at(system)) SetFocus(c->partner);
    SetFocus(focus);
    dde_close_conversation(system, 1);
  }
  conversation = dde_initiate(application, topic.c_str());
  if (conversation >= 0) return conversation;
  // The last try leaves out the folder, as in "[pop.xls]Sheet1", for a program that knows the open
  // document by its name only.
  const std::string last = excel ? (sheet_name.empty() ? name : "[" + name + "]" + sheet_name) : name;
  conversation = dde_initiate(application, last.c_str());
  if (conversation >= 0) return conversation;
  report_numbered(LEVEL_ERROR, MSG_LINK_FAILED, application, name.c_str());
  return -1;
}

value_table* dde_request_range(int conversation, const char* range, int kind, int orientation) {
  dde_conversation* c = dde_conversation_at(conversation);
  if (!c || !c->partner || !range) return nullptr;
  register_spreadsheet_clipboard_formats();
  const UINT wanted = kind == 0 ? dde_format_xltable : dde_format_wk1;
  // A format that could not be registered is 0; plain text is asked for instead.
  const UINT format = wanted ? wanted : CF_TEXT_FORMAT;
  const ATOM atom = add_item_atom(range);
  if (!atom) return nullptr;
  // Reset before the request is posted, so that a signal left by an earlier answer cannot end the
  // wait below.
  ResetEvent(dde_data_event());
  const LPARAM lparam = PackDDElParam(WM_DDE_REQUEST, format, atom);
  if (!PostMessageW(c->partner, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(c->own), lparam)) {
    // The atom passes to the partner only with a posted message; when posting fails it is still
    // ours to delete.
    GlobalDeleteAtom(atom);
    return nullptr;
  }
  dde_pending_request request;
  request.item = range;
  request.format_kind = kind == 0 ? 1 : 2;
  request.table = true;
  request.orientation = orientation;
  c->pending.assign(1, request);
  c->requesting = true;
  plat_dde_wait(dde_data_event(), RANGE_WAIT_MS);
  // The old pointer may be stale after the wait: conversations live in a vector, which can grow or
  // lose this one meanwhile. On a timeout the pending entry holds no result, and null is returned.
  c = dde_conversation_at(conversation);
  if (!c) return nullptr;
  value_table* result = c->pending.empty() ? nullptr : c->pending[0].result;
  c->pending.clear();
  c->requesting = false;
  return result;
}

// Closing a conversation frees the command it posted, so each quit command
// is waited for (its acknowledgement, within the open command's wait) before
// the conversation closes: the program reads it whole.
void quit_started_spreadsheets(int force) {
  if (!force && !settings_close_spreadsheets()) return;
  // Only a program marked as started by the engine is asked to quit; one the user had open already
  // stays.
  if (spreadsheet_start_flags & 2) {
    const int c = dde_initiate("123w", "System");
    if (c >= 0) {
      dde_wait_execute(c, "[run({QUIT})]", OPEN_WAIT_MS);
      dde_close_conversation(c, 1);
    }
  }
  if (spreadsheet_start_flags & 1) {
    const int c = dde_initiate("Excel", "System");
    if (c >= 0) {
      dde_wait_execute(c, "[Quit()]", OPEN_WAIT_MS);
      Sleep(250);
      dde_close_conversation(c, 1);
    }
  }
}
