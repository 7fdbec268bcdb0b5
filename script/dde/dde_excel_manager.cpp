/*
 * Keeps DDE conversations with Excel open, sends commands over them and requests items from them.
 * An entry sits at the same index in four parallel arrays: topic, conversation, DDEML instance and
 * channel number. Callers hold only the channel number that Connect hands out; FindChannel turns
 * it back into an index, which shifts when an earlier entry is removed. A request that fails goes
 * through Reconnect, which asks the user and replaces the handles in place, so the channel number
 * outlives a lost link.
 */
#include "script/dde/dde_excel_manager.h"

#include "platform/framework/afxwin.h"
#include "platform/text/codepage.h"
#include "platform/time/clock.h"
#include "platform/win32/message_box.h"

namespace {

// The link answers nothing to the library's transactions and notices.
HDDEDATA link_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

bool is_dde_error(UINT e) { return e >= DMLERR_FIRST && e <= DMLERR_LAST; }

}  // namespace

// Entries with a null conversation are skipped: their instance was already ended when the
// reconnection failed.
CDDEExcelManager::~CDDEExcelManager() {
  for (size_t i = 0; i < m_conversations.size(); ++i)
    if (m_conversations[i]) DdeClose(m_conversations[i], &m_instances[i]);
}

// Returns the channel number, not the index, and ignores case; FindChannel is the one that returns
// an index.
int CDDEExcelManager::FindTopic(const CString& topic) const {
  for (INT_PTR i = 0; i < m_topics.GetSize(); ++i)
    if (m_topics[i].CompareNoCase(topic) == 0) return m_channels[size_t(i)];
  return -1;
}

int CDDEExcelManager::FindChannel(int channel) const {
  for (size_t i = 0; i < m_channels.size(); ++i)
    if (m_channels[i] == channel) return int(i);
  return -1;
}

// All four arrays must shrink together, or the later entries would pair a topic with another
// entry's handles.
void CDDEExcelManager::RemoveAt(int index) {
  m_conversations.erase(m_conversations.begin() + index);
  m_instances.erase(m_instances.begin() + index);
  m_channels.erase(m_channels.begin() + index);
  m_topics.RemoveAt(index);
}

HCONV CDDEExcelManager::DdeOpen(const CString& service, const CString& topic, DWORD* instance) {
  *instance = 0;
  // The instance must be 0 on entry, since DDEML takes any other value as an existing instance to
  // initialize again.
  if (DdeInitializeW(instance, link_callback, APPCMD_CLIENTONLY | MF_ERRORS, 0) != DMLERR_NO_ERROR) return nullptr;
  HSZ s = DdeCreateStringHandleW(*instance, service, CP_WINANSI);
  HSZ t = DdeCreateStringHandleW(*instance, topic, CP_WINANSI);
  HCONV conversation = nullptr;
  if (s && t) {
    CONVCONTEXT context{};
    context.cb = sizeof context;
    conversation = DdeConnect(*instance, s, t, &context);
  }
  if (s) DdeFreeStringHandle(*instance, s);
  if (t) DdeFreeStringHandle(*instance, t);
  // An instance without a conversation is not kept.
  if (!conversation) {
    DdeUninitialize(*instance);
    *instance = 0;
  }
  return conversation;
}

int CDDEExcelManager::DdeExecute(HCONV conversation, const CString& command, DWORD* instance) {
  // The wide text with its terminating character.
  const DWORD bytes = DWORD((command.GetLength() + 1) * sizeof(char16_t));
  // A failed transaction is not reported: the result is 1 either way. Reading the last error also
  // resets it for this instance.
  if (!DdeClientTransaction(reinterpret_cast<const BYTE*>(command.GetString()), bytes, conversation, nullptr, 1,
                            XTYP_EXECUTE, kTransactionTimeout, nullptr))
    DdeGetLastError(*instance);
  return 1;
}

int CDDEExcelManager::DdeClose(HCONV conversation, DWORD* instance) {
  if (!DdeDisconnect(conversation)) DdeGetLastError(*instance);
  DdeUninitialize(*instance);
  return 1;
}

// An open topic returns its channel before the trigger is looked at, so repeated calls open
// nothing twice. A new conversation needs a trigger above 0.5, and the service names are tried in
// order until one connects.
int CDDEExcelManager::Connect(const CString& topic, float trigger) {
  const int open = FindTopic(topic);
  if (open >= 0) return open;
  if (trigger <= 0.5f) return -1;
  HCONV conversation = nullptr;
  DWORD instance = 0;
  for (const char16_t* service : {u"Excel", u"Microsoft Excel", u"Excel.EXE", u"msexcel.EXE"}) {
    conversation = DdeOpen(service, topic, &instance);
    if (conversation) break;
  }
  if (!conversation) return -1;
  // The size is only a first guess, as removals leave gaps: with channels 1 and 2 left, the guess
  // 2 is taken and the new one becomes 3.
  int channel = int(m_channels.size());
  while (FindChannel(channel) >= 0) ++channel;
  m_topics.Add(topic);
  m_conversations.push_back(conversation);
  m_instances.push_back(instance);
  m_channels.push_back(channel);
  return channel;
}

int CDDEExcelManager::Execute(float channel, const CString& command, float trigger) {
  if (trigger <= 0.5f) return 0;
  const int index = FindChannel(int(channel));
  if (index < 0) return -1;
  // A null conversation is what a refused or abandoned reconnection leaves behind; the command is
  // then dropped. Only GetValue leads to a new attempt.
  if (!m_conversations[size_t(index)]) return 1;
  return DdeExecute(m_conversations[size_t(index)], command, &m_instances[size_t(index)]);
}

float CDDEExcelManager::GetValue(float channel, const CString& item, CString* value) {
  const int index = FindChannel(int(channel));
  if (index < 0) return -1.0f;
  CString reply;
  // An empty reply counts as a failure, and *value is written only on success.
  if (!Request(item, reply, index) || reply.IsEmpty()) return -1.0f;
  *value = reply;
  return 1.0f;
}

int CDDEExcelManager::Request(const CString& item, CString& reply, int index) {
  // Both handles are read again on each pass, because Reconnect replaces them. The loop ends with
  // a reply or when the user gives up.
  for (;;) {
    HCONV conversation = m_conversations[size_t(index)];
    DWORD instance = m_instances[size_t(index)];
    HDDEDATA data = nullptr;
    UINT error = DMLERR_NO_CONV_ESTABLISHED;
    if (conversation) {
      HSZ hsz = DdeCreateStringHandleW(instance, item, CP_WINANSI);
      data = DdeClientTransaction(nullptr, 0, conversation, hsz, 1, XTYP_REQUEST, kTransactionTimeout, nullptr);
      if (hsz) DdeFreeStringHandle(instance, hsz);
      error = DdeGetLastError(instance);
    }
    const DWORD size = data ? DdeGetData(data, nullptr, 0, 0) : 0;
    // An empty answer is treated like a lost link. The data handle is freed before Reconnect,
    // which ends the instance it belongs to.
    if (is_dde_error(error) || size == 0) {
      if (data) DdeFreeDataHandle(data);
      if (!Reconnect(index)) return 0;
      continue;
    }
    // The reply is 8-bit text (code page 1252) up to its terminator.
    std::string bytes(size, '\0');
    DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), size, 0);
    DdeFreeDataHandle(data);
    const size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    std::u16string text;
    plat_codepage_to_utf16(1252, bytes, text);
    reply = CString(text);
    return 1;
  }
}

int CDDEExcelManager::Reconnect(int index) {
  CString question;
  question.Format(u"DDE Connection lost to %s. Attempt reconnection?", m_topics[index].GetString());
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return 0;
  int attempts = 0;
  for (;;) {
    // The old pair is closed on the first pass. The new values are stored even when the connection
    // failed, so a closed handle is never closed again.
    if (m_conversations[size_t(index)]) DdeClose(m_conversations[size_t(index)], &m_instances[size_t(index)]);
    DWORD instance = 0;
    HCONV conversation = DdeOpen(u"Excel", m_topics[index], &instance);
    m_conversations[size_t(index)] = conversation;
    m_instances[size_t(index)] = instance;
    if (conversation) return 1;
    // After ten failures the user is asked again; Yes starts a new round of ten, No leaves the
    // entry in place without a conversation.
    if (++attempts >= 10) {
      question.Format(u"Connection to %s not reestablished after 10 attempts. Try again?", m_topics[index].GetString());
      if (AfxMessageBox(question, MB_YESNO) != IDYES) return 0;
      attempts = 0;
    }
    // A pause between attempts, so a program that is starting gets time.
    Sleep(kReconnectPause);
  }
}

int CDDEExcelManager::Terminate(float channel, float trigger) {
  if (trigger <= 0.5f) return 0;
  const int index = FindChannel(int(channel));
  if (index < 0) return -1;
  HCONV conversation = m_conversations[size_t(index)];
  DWORD instance = m_instances[size_t(index)];
  // The handles were copied out first, since the entry is gone after this and DdeClose still needs
  // both.
  RemoveAt(index);
  if (conversation) DdeClose(conversation, &instance);
  return 1;
}
