// Publishing the project of a screen as a package: the files the user picks
// in the publish dialog are packed into "<project>.dpk" in the project
// folder while the screen's own file is let go (an empty temporary screen
// takes its place and the screen opens again afterwards).
//
// A package that cannot be written whole is not left behind: the writer
// works under a temporary name, and a failure is reported and never
// followed by the success message.
#include "platform/framework/afxwin.h"
#include "platform/win32/files.h"
#include "ui/controls/control.h"  // whole: its lists of controls are instantiated here
#include "ui/controls/control_services.h"
#include "ui/core/command_proc.h"
#include "ui/core/open_file.h"
#include "ui/core/project.h"
#include "ui/core/set_cur_dir.h"
#include "ui/projects/convert_dlg.h"
#include "ui/projects/dlg_package_config.h"
#include "ui/projects/package_writer.h"
#include "ui/screens/screen_doc.h"

namespace {

constexpr char16_t TEMP_SCREEN[] = u"_delvotemppublisherdocumet.qnn";

int query(int sub, void* data = nullptr) { return ControlServices().CommandProc(104, sub, data); }

CString query_text(int sub) {
  CString text;
  query(sub, &text);
  return text;
}

CString file_part(const CString& path) {
  const int at = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  return at >= 0 ? path.Mid(at + 1) : path;
}

void message(const CString& text) { ControlServices().MessageBox(text, u"", MB_OK); }

}  // namespace

void CScreenDoc::Publish() {
  bool yes = true;
  if (m_pOuterDocument)
    yes = ControlServices().MessageBox(u"Do you really want to publish this sub project?", u"", MB_YESNO) == IDYES;
  CDlgPackageConfig dialog(CWnd::FromHandle(DelvoHostWindow()));
  query(119, &dialog.m_settings);
  // The dialog shows whatever the answer was; only Yes and OK publish.
  if (dialog.DoModal() != IDOK || !yes) return;

  const CString folder = query_text(20);
  CSetCurDir in_project(folder.str());
  query(120, &dialog.m_settings);
  CStringArray files;
  const INT_PTR count = dialog.GetCheckedPaths(files);

  const CString reopen = file_part(GetPathName());
  const CString screens = query_text(23);
  CreateScreen(TEMP_SCREEN, FALSE);
  // The stand-in is no screen of the project and is never listed; a project
  // file that a publish of an older version left listing it is mended here
  // (the project file goes into the package).
  CString temp_name = TEMP_SCREEN;
  query(31, const_cast<char16_t*>(temp_name.GetString()));

  CConvertDlg progress(u"Publishing project...", 1, CWnd::FromHandle(DelvoHostWindow()));
  const bool shown = progress.Create() != FALSE;
  if (shown) {
    progress.CenterWindow();
    progress.Progress().SetRange32(0, 100);
    progress.ShowWindow(SW_SHOW);
    progress.UpdateWindow();
  }

  const CString project_file = query_text(8);
  CString base = project_file.Mid(folder.GetLength());
  base = base.Left(std::max(0, base.GetLength() - 4));
  const CString package_name = base + u".dpk";
  const CString package = folder + package_name;
  if (shown) progress.Progress().SetRange32(0, int(count));

  CString failure;
  CPackageWriter writer;
  if (folder.IsEmpty() || project_file.GetLength() <= folder.GetLength() || !writer.Create(package)) {
    failure.Format(u"Failed to create package.\n\n%s", package.GetString());
  } else {
    int handled = 0;
    for (INT_PTR i = 0; i < files.GetSize() && failure.IsEmpty(); ++i) {
      const CString& path = files[i];
      const CString entry = CPackageWriter::EntryName(folder, path);
      // The package is never put into itself, nor the stand-in screen (one
      // a killed publish left behind is listed among the screens' files),
      // and folders are no entries.
      if (entry.CompareNoCase(package_name) == 0 || file_part(path).CompareNoCase(TEMP_SCREEN) == 0) continue;
      if (path.IsEmpty() || path[path.GetLength() - 1] == u'\\' || path[path.GetLength() - 1] == u'/') continue;
      if (entry.IsEmpty()) {
        CString text;
        text.Format(u"Error adding file:\n\n%s\n\nIts name cannot be stored in a package.", path.GetString());
        message(text);
      } else {
        switch (writer.AddFile(path, entry)) {
          case CPackageWriter::added: break;
          case CPackageWriter::cannot_open: {
            CString text;
            text.Format(u"Error adding file:\n\n%s\n\nCheck to see that it is not in use in another application "
                        u"before publishing again.",
                        path.GetString());
            message(text);
            break;
          }
          case CPackageWriter::refused: {
            CString text;
            text.Format(u"Error adding file:\n\n%s\n\nOnly the project's own files can be published, not links.",
                        path.GetString());
            message(text);
            break;
          }
          case CPackageWriter::write_failed: failure.Format(u"Failed to write package.\n\n%s", package.GetString()); break;
        }
      }
      ++handled;
      if (shown) progress.Progress().SetPos(handled);
    }
    if (failure.IsEmpty() && !writer.Commit()) failure.Format(u"Failed to write package.\n\n%s", package.GetString());
    if (!failure.IsEmpty()) writer.Abandon();
  }
  if (shown) progress.DestroyWindow();

  if (failure.IsEmpty()) message(u"Project published as :- " + package_name);
  else message(failure);
  if (!reopen.IsEmpty()) Dll_OpenFileImpl(reopen.GetString(), 0, 0, 0);
  DeleteFileW((screens + TEMP_SCREEN).GetString());
  // The stand-in's creation listed it in the designer's Files pane.
  ControlServices().CommandProc(106, 0, nullptr);
}
