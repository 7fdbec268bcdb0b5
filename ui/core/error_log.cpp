// The error log (see error_log.h).
#include "ui/core/error_log.h"

#include "common/text_file.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/message_box.h"
#include "ui/core/project.h"

// Every caller shares one log object, built on the first call, so its created flag decides for all
// of them whether an entry empties the file or appends.
CErrorLog& DelvoErrorLog() {
  static CErrorLog log;
  return log;
}

void CErrorLog::Write(const CString& text, int newline) {
  CProject* project = CProject::Instance();
  if (!project->GetDebugMode()) return;
  CString folder;
  project->GetProjectFolder(folder);
  // No separator is added here, so the folder text must already end with one.
  const CString path = folder + u"ErrorLog.txt";
  TextFile file;
  if (file.Open(path.GetString(), m_bCreated ? TEXTFILE_APPEND : TEXTFILE_CREATE, TEXTFILE_UTF8) != 0) {
    AfxMessageBox(u"Error opening error log!", MB_OK);
    return;
  }
  // Set only after a successful open: if the first open fails, the next entry still creates the
  // file instead of appending to an old log.
  m_bCreated = true;
  int used_default = 0;
  file.WriteText(&used_default, text.GetString());
  if (newline) file.WriteText(&used_default, u"\n");
  file.Flush();
  file.Close();
}
