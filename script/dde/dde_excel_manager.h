#pragma once
// The line language's link to a spreadsheet program over DDE: a table of
// open conversations, each known to scripts by a channel number, with
// execute commands, item requests and a question before reconnecting a
// conversation that was lost. Waits are bounded, replies are text
// converted from the reply's 8-bit code page, and the table disconnects
// what is still open when it goes.
#include <vector>

#include "platform/framework/afx.h"
#include "platform/win32/ddeml.h"

class CDDEExcelManager : public CObject {
 public:
  CDDEExcelManager() = default;
  ~CDDEExcelManager() override;
  CDDEExcelManager(const CDDEExcelManager&) = delete;
  CDDEExcelManager& operator=(const CDDEExcelManager&) = delete;

  // The channel of a conversation on `topic` (an open one is reused);
  // -1 on failure or when the trigger is 0.5 or less.
  int Connect(const CString& topic, float trigger);
  // 1 sent (also when the conversation was lost); -1 channel not open or
  // no data; 0 trigger 0.5 or less.
  int Execute(float channel, const CString& command, float trigger);
  // 1.0 with the reply in *value; -1.0 with *value unchanged.
  float GetValue(float channel, const CString& item, CString* value);
  // 1 closed; -1 channel not open; 0 trigger 0.5 or less.
  int Terminate(float channel, float trigger);

  // How long one transaction may wait, and the pause between reconnection
  // attempts (milliseconds).
  static constexpr DWORD kTransactionTimeout = 10000;
  static constexpr DWORD kReconnectPause = 500;

 private:
  HCONV DdeOpen(const CString& service, const CString& topic, DWORD* instance);
  int DdeExecute(HCONV conversation, const CString& command, DWORD* instance);
  int DdeClose(HCONV conversation, DWORD* instance);
  int Request(const CString& item, CString& reply, int index);
  int Reconnect(int index);
  int FindTopic(const CString& topic) const;
  int FindChannel(int channel) const;
  void RemoveAt(int index);

  std::vector<HCONV> m_conversations;
  std::vector<DWORD> m_instances;
  std::vector<int> m_channels;
  CStringArray m_topics;
};
