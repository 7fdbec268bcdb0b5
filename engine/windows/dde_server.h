#pragma once
// The engine's DDE server: a listening window made at start-up answers
// WM_DDE_INITIATE for the application "Trevik" (topics "System" and
// "Model", or any when the client names none) with a new server window and
// conversation; clients then request model values as text, keep advise
// loops on them, poke (acknowledged, not used) and execute engine commands.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/dde.h"

constexpr const char16_t* DDE_SERVER_APPLICATION = u"Trevik";
constexpr const char16_t* DDE_SERVER_TOPICS[] = {u"System", u"Model"};

struct dde_advise_entry {
  std::string item;  // UTF-8
  bool deferred;
};
struct dde_server_conversation {
  HWND client;
  HWND server;
  std::vector<dde_advise_entry> advises;  // newest first
  bool client_busy;
};

LRESULT ddeserver_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Makes the listening window (once); destroys it and ends every
// conversation.
HWND dde_server_start();
void dde_server_stop();
HWND dde_server_listener();
// The conversations, newest first (tests and diagnostics).
const std::vector<dde_server_conversation*>& dde_server_conversations();
// Set while advise loops exist.
extern bool dde_server_advised;

// Sends data: with no record to every conversation whose client is not busy
// (all its advised items); with a record and an item name that item once as
// the answer to a request; with a record and an entry index that entry's
// item; with a record alone every entry. Deferred entries get no data. The
// number of DATA messages posted.
int dde_send_data(dde_server_conversation* record, int entry, ATOM atom, const char* item);
// Runs the command block of an EXECUTE and acknowledges it.
void dde_server_execute(dde_server_conversation* record, HGLOBAL block, HWND client, HWND server);
// The text value of an item "name[#timebase][&run][@time][%format][?labels]"
// (scratch memory).
const char* dde_item_value_text(const char* item);
// Pushes the advised items' values to every conversation (after runs, loaded
// runs, imports, and on demand).
void dde_server_transmit();
