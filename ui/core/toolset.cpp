/*
 * Loads a toolset into the engine by command text, then reads back the tool names that fill the
 * combo box. Load tries the project's own file first and falls back to the default one, and the
 * name list is refilled whichever was sent.
 */
#include "ui/core/toolset.h"

#include "platform/framework/afxwin.h"
#include "ui/core/delvo_base.h"
#include "ui/core/delvo_resources.h"

int CToolset::FillComboBox(CWnd* combo, BOOL prefix) {
  if (!combo) return 0;
  for (INT_PTR i = 0; i < m_tools.GetSize(); ++i) {
    const CString text = prefix ? u"WORKBENCH>" + m_tools[i] : m_tools[i];
    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  return int(m_tools.GetSize());
}

int CToolset::SendLoad(CDelvoBase* core, const CString& file) {
  if (!core || !core->GetEngine()) return -1;
  m_strLoaded = file;
  return core->GetEngine()->Command((u"SPECIAL>LOADTOOLSET|" + file).str());
}

int CToolset::ReadTools(CDelvoBase* core) {
  m_tools.RemoveAll();
  if (!core) return -1;
  return core->EngineOperation(19, &m_tools);
}

int CToolset::LoadDefault(CDelvoBase* core) {
  if (!core) return -1;
  CString folder = CString(core->EngineHost().delvo_folder);
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'\\' && folder[folder.GetLength() - 1] != u'/')
    folder += u"\\";
  return SendLoad(core, folder + u"default.qts");
}

int CToolset::Load(CDelvoBase* core) {
  // Only an answer of 1 counts as loaded. The fallback also overwrites m_strLoaded, so the message
  // below names the file tried last, not the one in m_strFile.
  if (m_strFile.IsEmpty() || SendLoad(core, m_strFile) != 1) LoadDefault(core);
  const int read = ReadTools(core);
  if (read == 0 && core && core->GetEngine() && core->GetEngine()->IsBound()) {
    CString text = DelvoResourceString(33023);
    text.Replace(u"%1", m_strLoaded);
    core->ShowMessageBox(text.GetString(), MB_OK);
  }
  return read;
}
