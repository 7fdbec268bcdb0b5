#pragma once
// The engine's DDE client: a table of conversations, each with its own
// invisible window; the tdde_* exports and the spreadsheet links use it.
// Answers are taken only from a conversation's partner, and the waits keep
// dispatching the thread's messages, so an answer posted to the waiting
// thread arrives.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/windows/dde_value_table.h"
#include "platform/win32/dde.h"

struct dde_pending_request {
  std::string item;
  int format_kind = 0;  // 0 text, 1 XlTable, 2 WK1
  bool table = false;   // a text answer parsed into a table
  int orientation = 0;
  bool done = false;    // a binary answer was parsed
  bool answered = false;
  std::string text;
  value_table* result = nullptr;
};

struct dde_conversation {
  HWND partner = nullptr;
  HWND own = nullptr;
  void* automation = nullptr;  // the spreadsheet links' automation object (none here)
  void* workbook = nullptr;    // a workbook read directly (not owned)
  std::string application, topic;
  bool requesting = false;
  std::vector<dde_pending_request> pending;
  // What was posted and comes back in an acknowledgement: poke atoms and
  // command blocks, freed when their acknowledgement arrives.
  std::vector<UINT_PTR> posted_atoms, posted_blocks;
  // Opened by a host through the DDE entries: the host closes it, not the
  // spreadsheet links when a compile or a run set-up ends.
  bool host_owned = false;
};

LRESULT ddeclient_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The conversation index, or -1 when no server answered.
int dde_initiate(const char* application, const char* topic);
int dde_execute(int conversation, const char* command);
int dde_wait_execute(int conversation, const char* command, uint32_t timeout_ms);
int dde_poke(int conversation, const char* item, const char* value);
int dde_vrequest(int conversation, const char* const* items, const char** results, int count, uint32_t timeout_ms);
int dde_close_conversation(int conversation, int force);
int dde_new_conversation_slot();

// The table (tests), a quiet mode that suppresses message 944, and the
// events' end at shutdown.
const std::vector<dde_conversation>& dde_conversation_table();
dde_conversation* dde_conversation_at(int conversation);
extern bool dde_quiet;
void dde_client_shutdown();
// Registers "XlTable", "WK1" and "Biff" once; the numbers.
void register_spreadsheet_clipboard_formats();
extern UINT dde_format_xltable, dde_format_wk1, dde_format_biff;
// The atom of an item (UTF-8), 0 on failure; an atom's name as UTF-8.
ATOM add_item_atom(const char* item);
std::string atom_name_utf8(ATOM atom);
// Signals the data event when every pending request of the conversation is
// answered (the range requests use it too).
HANDLE dde_data_event();
