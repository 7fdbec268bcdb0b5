#pragma once
// CToolset: the project's engine toolset, the analysis tools the engine
// offers and screens list and run.
#include "platform/framework/afx.h"

class CDelvoBase;
class CWnd;

class CToolset {
 public:
  CToolset() = default;
  virtual ~CToolset() = default;

  // The toolset as the project names it (empty: the default), which the
  // project file keeps whichever file was loaded in its place.
  const CString& GetFileName() const { return m_strFile; }
  void SetFileName(const char16_t* name) { m_strFile = name ? name : u""; }
  // The file the engine loaded last (the default toolset's full path when
  // the project's could not be loaded).
  const CString& GetLoadedFile() const { return m_strLoaded; }
  int GetToolCount() const { return int(m_tools.GetSize()); }
  // Adds every tool name, with "WORKBENCH>" in front when asked: the count.
  int FillComboBox(CWnd* combo, BOOL prefix);
  // "SPECIAL>LOADTOOLSET|" and `file`; -1 without an engine wrapper.
  int SendLoad(CDelvoBase* core, const CString& file);
  int ReadTools(CDelvoBase* core);
  int LoadDefault(CDelvoBase* core);
  // The file, else the default toolset; then the tool names, with message
  // 33023 when there are none.
  int Load(CDelvoBase* core);
  void Clear() {
    m_tools.RemoveAll();
    m_strFile.Empty();
    m_strLoaded.Empty();
  }

 private:
  CStringArray m_tools;
  CString m_strFile, m_strLoaded;
};
