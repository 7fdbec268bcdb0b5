#pragma once
// The conversation table: one entry per link to a spreadsheet or another
// program. An entry reads its workbook in one of three ways: directly from the
// file (a cached sheet of the workbook cache), through an automation object,
// or through a conversation with a partner window. The spreadsheet links fill
// the first two; the conversations with partner windows belong to the DDE
// client, which shares the table.
//
// An entry is free when its partner window, its automation object and its
// direct sheet are all null. Entry indices are the conversation numbers the
// exported DDE functions take and return.
#include <cstdint>
#include <string>
#include <vector>

struct sheet_data;
struct excel_object;

struct dde_conversation {
  uint32_t partner_window = 0;         // the server's window, 0 until one answers
  uint32_t own_window = 0;             // the entry's client window
  excel_object* automation = nullptr;  // owned; released on close
  sheet_data* direct = nullptr;        // a sheet of the workbook cache, not owned
  std::string application;             // a direct or automation link: the file path
  std::string topic;                   // a direct or automation link: the sheet name
};

// The table; it grows by one entry when no entry is free and is emptied when
// its last busy entry closes.
extern std::vector<dde_conversation> dde_conversations;

// A range answer: series after series. With the orientation set a series is a
// column of the range (cell (r, c) at c x rows + r), else a row (r x columns
// + c). Numbers are floats (NA where a cell holds none); in text mode the
// values are pointers to texts (null for an empty cell).
struct value_table {
  void* values = nullptr;
  int32_t series_count = 0;
  int32_t series_length = 0;
  int32_t bad_column = -1;  // first cell without a number (0-based in the range), -1 none
  int32_t bad_row = -1;
};

// Set around reads whose cells are wanted as texts.
extern uint8_t cells_as_text;

// Index of a free entry (cleared), growing the table by one when none is free.
int dde_new_conversation_slot();
// Closes an entry: 1 when closed, 0 for an index out of range or an entry with
// a direct sheet when `force` is 0. With force the direct sheet is dropped
// (the sheet itself stays the workbook cache's). The partner, when there is
// one, is told through dde_terminate_partner_hook.
int dde_close_conversation(int conversation, int force);
// Set by the DDE client: tells a partner window that the conversation ends
// and destroys the entry's own window.
extern void (*dde_terminate_partner_hook)(uint32_t own_window, uint32_t partner_window);
