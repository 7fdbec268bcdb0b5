#pragma once
// A window of this process posing as a spreadsheet program on the DDE bus:
// it answers initiates for its service names and topics, records execute
// commands, answers requests for its cells with text (8-bit, code page
// 1252) and can be told to stay silent, refuse or hang up.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/dde.h"

namespace delvo_test {

class dde_spreadsheet_server {
 public:
  explicit dde_spreadsheet_server(std::set<std::u16string> services = {u"Excel"});
  ~dde_spreadsheet_server();
  dde_spreadsheet_server(const dde_spreadsheet_server&) = delete;
  dde_spreadsheet_server& operator=(const dde_spreadsheet_server&) = delete;

  std::set<std::u16string> services;
  std::set<std::u16string> topics;                   // topics it answers (case ignored by lookups)
  std::map<std::u16string, std::string> cells;       // item -> reply bytes (code page 1252)
  std::vector<std::u16string> executed;              // execute commands as received
  std::vector<std::u16string> initiated;             // "service|topic" of every initiate it saw
  int conversations_open = 0;                        // initiates answered minus terminates
  enum mode_t { answer, silent, refuse, hang_up } mode = answer;

  HWND window() const { return window_; }
  // What the server got for `hwnd` (its own window), for the window procedure.
  static dde_spreadsheet_server* of(HWND hwnd);
  void serve(UINT message, HWND client, LPARAM lparam);

 private:
  HWND window_ = nullptr;
  std::set<HWND> hung_up_;  // clients it ended: their answering terminate needs no reply
};

}  // namespace delvo_test
