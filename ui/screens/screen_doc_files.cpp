// Opening, creating and saving screen files (see screen_doc.h).
#include <cstring>

#include "common/general_container.h"
#include "platform/compound/compound_file.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/win32/files.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/hosted_content.h"
#include "ui/core/network_messages.h"
#include "ui/core/package_files.h"
#include "ui/core/physfs_layer.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

namespace {

int query(int sub, void* data = nullptr) { return ControlServices().CommandProc(104, sub, data); }

CString query_text(int sub) {
  CString text;
  query(sub, &text);
  return text;
}

bool exists_on_disk(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// A name that names its own place: a drive letter, or this system's
// absolute paths.
bool is_rooted(const CString& name) {
  return (name.GetLength() > 1 && name[1] == u':') || (!name.IsEmpty() && (name[0] == u'/' || name[0] == u'\\'));
}

CString joined(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return name;
  const char16_t last = folder[folder.GetLength() - 1];
  return last == u'\\' || last == u'/' ? folder + name : folder + u"\\" + name;
}

// Whether `path` is a file of the mounted package.
bool in_package(const CString& path) { return UCODE_PHYSFS_GetFileSize(path.GetString()) >= 0; }

}  // namespace

CString CScreenDoc::LocateScreen(const CString& name, BOOL as_mini_screen) {
  switch (query(131)) {
    case 1: {
      // The package knows its screens by name.
      CString entry = name;
      GENERALCONTAINER request;
      request.pData = &entry;
      if (query(109, &request) < 0) return CString();
      return entry;
    }
    case 2: return name;
    default: break;
  }
  if (is_rooted(name) && exists_on_disk(name)) return name;
  CString folder;
  query(as_mini_screen ? 13 : 23, &folder);
  CString tried = joined(folder, name);
  if (exists_on_disk(tried)) return tried;
  tried = joined(query_text(76), name);
  if (exists_on_disk(tried)) return tried;
  tried = joined(query_text(20) + u"Common", name);
  if (exists_on_disk(tried)) return tried;
  const int cut = tried.ReverseFind(u'\\');
  CString text;
  if (cut < 0) text = u"File not found in SCREENS or COMMON folder";
  else text.Format(u"File \"%s\" not found in SCREENS or COMMON folder", tried.Mid(cut + 1).GetString());
  ControlServices().MessageBox(text, u"", MB_OK);
  return CString();
}

int CScreenDoc::OpenScreen(const CString& name, BOOL as_mini_screen) {
  if (ShowsNoScreens(ControlServices().GetAppType())) return 1;
  if (PromptSaveChanges() == IDCANCEL) return 0;
  const CString path = LocateScreen(name, as_mini_screen);
  if (path.IsEmpty()) return 0;
  // The hook for converting files older than version 20 has nothing to do:
  // the reader takes every version.
  auto* view = dynamic_cast<CScreenView*>(m_pView);
  const bool main_view = !as_mini_screen && view;
  if (main_view) view->SetHidden(TRUE);
  RemoveAllContents();
  const CString previous_title = GetTitle();
  SetPathName(path);
  int result = OpenDocumentFile(path, as_mini_screen ? 1 : 2) ? 1 : 0;
  if (result == 1) {
    LoadTemplateSettings();
    if (IsRuntimePlayer(ControlServices().GetAppType()) && m_fAskInPlayer) {
      int state = 0;
      if (!CheckPassword(&state, 61530)) {
        // A screen that stays locked is not left readable behind the
        // refusal.
        RemoveAllContents();
        result = 0;
      }
    }
  }
  if (result != 1) {
    SetPathName(previous_title);
    if (main_view) view->SetHidden(FALSE);
    return result;
  }
  if (main_view) {
    view->CreateScreenControls(FALSE);
    view->NotifyOpened();
    LoadLinkedContent(TRUE, view);
    RunActivationCommands();
    view->RedrawNow();
    view->FocusNextControl(FALSE, nullptr);
  }
  return 1;
}

int CScreenDoc::OpenScreenByName(const CString& name, int network_kind) {
  if (ShowsNoScreens(ControlServices().GetAppType())) return 1;
  const int mode = query(131);
  CString screens;
  const bool have_screens = query(23, &screens) == 1;
  if (!is_rooted(name) && !have_screens && mode != 2) return 0;
  CString path = name;
  if (mode != 2 && !is_rooted(name)) {
    auto present = [&](const CString& p) { return mode == 1 ? in_package(p) : exists_on_disk(p); };
    CString mini;
    query(13, &mini);
    const CString candidates[] = {joined(screens, name), joined(mini, name), joined(query_text(76), name),
                                  joined(query_text(20), name)};
    path.Empty();
    for (const CString& c : candidates) {
      if (present(c)) {
        path = c;
        break;
      }
    }
    if (path.IsEmpty()) {
      if (mode != 1) return 0;
      path = candidates[3];
    }
  }
  const int result = OpenDocumentFile(path, network_kind) ? 1 : 0;
  if (result == 1) m_bOpened = 1;
  return result;
}

// The file is named: a project opens many screens, and the user must know
// which of them to mend. A project joins its folders with "\", which names the
// same file here, so the path is shown with this system's separator alone.
// A control that knew why (a plug-in it needs is missing) says so instead:
// the file is sound, and is left as it is.
void CScreenDoc::ReportReadFailure(const CString& path) {
  RemoveAllContents();
  CString shown = path;
  shown.Replace(u'\\', u'/');
  const CString problem = TakeScreenReadProblem();
  if (!problem.IsEmpty()) {
    const CString text = u"The screen " + (path.IsEmpty() ? CString() : shown + u" ") + u"cannot be opened here.\n\n" +
                         problem + u"\n\nThe screen's file is left as it is.";
    ControlServices().MessageBox(text.GetString(), u"", MB_OK | MB_ICONSTOP);
    return;
  }
  const CString text = path.IsEmpty() ? CString(u"Invalid file.") : u"Invalid file.\n" + shown;
  ControlServices().MessageBox(text.GetString(), u"", MB_OK);
}

BOOL CScreenDoc::OpenDocumentFile(const CString& path, int network_kind) {
  TakeScreenReadProblem();  // nothing left over from a read nobody reported
  switch (query(131)) {
    case 1: {
      HGLOBAL memory = nullptr;
      if (ReadPackageScreen(path, &memory) != 1 || !memory) return FALSE;
      const size_t size = GlobalSize(memory);
      const void* bytes = GlobalLock(memory);
      const BOOL ok = LoadScreenFromMemory(bytes, size, path);
      GlobalUnlock(memory);
      GlobalFree(memory);
      if (ok) SetPathName(path);
      return ok;
    }
    case 2: {
      BOOL ok = FALSE;
      const int answer = LoadNetworkScreen(
          [&](const void* bytes, size_t size) { return (ok = LoadScreenFromMemory(bytes, size, path)) != FALSE; }, path,
          network_kind);
      if (answer == 1 && ok) SetPathName(path);
      return answer == 1 && ok;
    }
    default: {
      if (!exists_on_disk(path)) return FALSE;
      if (COleDocument::OnOpenDocument(path)) return TRUE;
      ReportReadFailure(path);
      return FALSE;
    }
  }
}

BOOL CScreenDoc::LoadScreenFromMemory(const void* bytes, size_t size, const CString& path) {
  RemoveAllContents();
  if (!bytes || size == 0) return FALSE;
  if (COleDocument::LoadFromMemory(bytes, size)) {
    SetModifiedFlag(FALSE);
    return TRUE;
  }
  ReportReadFailure(path);
  return FALSE;
}

uint32_t CScreenDoc::ReadFileVersion(const CString& path) {
  compound_file file;
  if (compound_file::open(path.ToUtf8(), false, file) != compound_result::ok) return 1;
  compound_stream contents;
  if (file.root().open_stream(u"Contents", contents) != compound_result::ok) return 1;
  const std::vector<uint8_t>& bytes = contents.bytes();
  if (bytes.size() < 4) return 1;
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

BOOL CScreenDoc::OnSaveDocument(const char16_t* path) {
  if (m_pOuterDocument) return FALSE;
  // An emptied document is no screen: saving it would put an empty screen
  // over the file it came from.
  if (m_bClosed) {
    ControlServices().MessageBox(u"No screen is open: nothing was saved.", u"", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (HasBlankItems() &&
      ControlServices().MessageBox(u"Document is incomplete, save anyway?", u"", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return FALSE;
  if (COleDocument::OnSaveDocument(path)) return TRUE;
  ControlServices().MessageBox(u"Failed to save file.", u"", MB_OK);
  return FALSE;
}

BOOL CScreenDoc::SaveOuterDocument() {
  if (m_pOuterDocument) return m_pOuterDocument->SaveOuterDocument();
  if (GetPathName().IsEmpty()) return SaveAs();
  return OnSaveDocument(GetPathName());
}

BOOL CScreenDoc::SaveAs() {
  if (m_pOuterDocument) return m_pOuterDocument->SaveAs();
  CFileDialog dialog(FALSE, u"*.QNN", GetPathName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     u"Screen Files (*.QNN)|*.QNN||");
  if (dialog.DoModal() != IDOK) return FALSE;
  const CString path = dialog.GetPathName();
  if (!OnSaveDocument(path)) return FALSE;
  SetPathName(path);
  return TRUE;
}

int CScreenDoc::PromptSaveChanges() {
  const int mode = query(131);
  if (mode == 1 || mode == 2) return IDYES;
  if (!IsDesignerHost(ControlServices().GetAppType()) || !IsModified()) return IDYES;
  CString text;
  text.Format(u"Save changes to %s?", (GetTitle().IsEmpty() ? CString(u"Untitled") : GetTitle()).GetString());
  const int answer = ControlServices().MessageBox(text, u"", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDYES) SaveOuterDocument();
  else if (answer == IDNO) SetModifiedFlag(FALSE);
  return answer;
}

int CScreenDoc::CreateScreen(const CString& name, BOOL as_mini_screen) {
  if (query_text(8).IsEmpty()) {
    ControlServices().MessageBox(u"You must open a project first", u"", MB_OK);
    return 0;
  }
  CString folder;
  query(as_mini_screen ? 13 : 23, &folder);
  const CString path = joined(folder, name);
  const bool publisher = name.CompareNoCase(u"_delvotemppublisherdocumet.qnn") == 0;
  if (publisher) DeleteFileW(path);
  if (exists_on_disk(path)) {
    ControlServices().MessageBox(u"The file already exists.", u"", MB_OK);
    return 0;
  }
  // A new file holds an empty screen from the start, so that it reads back
  // as one even if it is never saved.
  CScreenDoc empty;
  if (!empty.COleDocument::OnSaveDocument(path)) {
    ControlServices().MessageBox(u"Failed to create file", u"", MB_OK);
    return 0;
  }
  if (!as_mini_screen) {
    RemoveAllContents();
    SetPathName(path);
    OpenDocumentFile(path, 2);
    // The file already holds what the document holds: nothing to ask
    // about until the user changes it.
    SetModifiedFlag(FALSE);
    // The view shows the new screen, not what it last painted.
    if (auto* view = dynamic_cast<CScreenView*>(m_pView); view && view->GetSafeHwnd()) view->Invalidate(TRUE);
  }
  // The publisher's stand-in is no screen of the project: the project file
  // never lists it, so a publish killed at any point leaves the list as it
  // was.
  CString copy = name;
  if (!publisher)
    ControlServices().CommandProc(104, as_mini_screen ? 0 : 1, const_cast<char16_t*>(copy.GetString()));
  // The designer's Files pane lists the new file.
  ControlServices().CommandProc(106, 0, nullptr);
  return 1;
}

int CScreenDoc::CreateEmptyScreenFile(const CString& path) {
  if (exists_on_disk(path)) {
    ControlServices().MessageBox(u"The file already exists.", u"", MB_OK);
    return 0;
  }
  CScreenDoc doc;
  doc.SetModifiedFlag(TRUE);
  if (!doc.COleDocument::OnSaveDocument(path)) {
    ControlServices().MessageBox(u"Failed to create file", u"", MB_OK);
    return 0;
  }
  return 1;
}
