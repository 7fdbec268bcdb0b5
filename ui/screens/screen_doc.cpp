// The screen document's state and contents (see screen_doc.h); opening and
// saving are in screen_doc_files.cpp, the record in screen_file.cpp.
#include "ui/screens/screen_doc.h"

#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/text_macros.h"
#include "ui/screens/screen_view.h"
#include "ui/screens/tab_pages.h"

// Holds what one screen consists of: its controls, drawn shapes, settings and password.
// ResetContents gives the starting state, both for a new document and after RemoveAllContents,
// which the destructor and DeleteContents share. The other methods work on the list from
// Controls(); removing a control and passing on a control call also reach the documents of the
// mini screens. When there is an outer document, the modified state is kept there.
IMPLEMENT_DYNCREATE(CScreenDoc, COleDocument)

bool IsDesignerHost(int t) { return t == 1 || t == 2 || t == 7 || t == 11; }
bool IsRuntimePlayer(int t) { return t == 5 || t == 12; }
bool IsPluginHost(int t) { return t == 3 || t == 9 || t == 10; }
bool ShowsNoScreens(int t) { return t == 4 || t == 8; }

namespace {
// Tab controls read, copy and show their pages through the screens.
const bool g_tabPagesLent = (FillTabPageHooks(), true);
}  // namespace

CScreenDoc::CScreenDoc() {
  EnableCompoundFile(TRUE);
  ResetContents();
}

CScreenDoc::~CScreenDoc() {
  try {
    // An exception that left a destructor would end the program, so it is caught and reported
    // here.
    RemoveAllContents();
  } catch (...) {
    ControlServices().MessageBox(u"Error deleting CScreenDoc", u"", MB_OK);
  }
  // Deleted only after RemoveAllContents, whose reset makes a new tracker in a designer host
  // whenever the pointer is null.
  delete m_pItemTracker;
  m_pItemTracker = nullptr;
}

void CScreenDoc::ResetContents() {
  m_fAskInPlayer = 0;
  m_rectWindow = CRect(100, 100, 400, 300);
  // Where the screen is shown is not part of its contents.
  const int kind = m_settings.nScreenKind;
  m_settings.Reset();
  m_settings.nScreenKind = kind;
  m_bTemplateLoaded = 0;
  m_password.Clear();
  // Made once and kept over later resets.
  if (IsDesignerHost(ControlServices().GetAppType()) && !m_pItemTracker) {
    m_pItemTracker = new CRectTracker;
    m_pItemTracker->m_nStyle = CRectTracker::resizeOutside | CRectTracker::solidLine;
    m_pItemTracker->m_nHandleSize = 15;
  }
}

void CScreenDoc::RemoveAllContents() {
  COleDocument::DeleteContents();
  // The focus pointer is cleared before the controls are deleted, so it never points to a dead
  // one.
  SetFocusControl(nullptr);
  Controls().DeleteAll();
  m_drawObjects.DeleteAll();
  ResetContents();
}

// MFC calls this before a document is made new or opened, so the same object can be used again.
void CScreenDoc::DeleteContents() { RemoveAllContents(); }

BOOL CScreenDoc::IsModified() const {
  return m_pOuterDocument ? m_pOuterDocument->IsModified() : CDocument::IsModified();
}

void CScreenDoc::SetModifiedFlag(BOOL modified) {
  if (m_pOuterDocument) m_pOuterDocument->SetModifiedFlag(modified);
  else CDocument::SetModifiedFlag(modified);
}

PROP_SCREEN* CScreenDoc::GetEffectiveScreenSettings() {
  // The template counts only when it is in use and at least one of the copy flags is set. Either
  // way the pointer is to a member of this document, and the caller must not delete it.
  if (m_settings.fUseTemplate == 1 && (m_settings.fCopyBackgrounds == 1 || m_settings.fCopyAll == 1)) {
    LoadTemplateSettings();
    return &m_templateSettings;
  }
  return &m_settings;
}

void CScreenDoc::AddDrawObject(CObject* object) {
  if (auto* shape = dynamic_cast<CDrawObj*>(object)) m_drawObjects.Add(shape);
  SetModifiedFlag(TRUE);
}

// Takes the control out of the first list that has it, this screen's own being searched first, and
// clears that document's focus if it was there. The control is not deleted: after a result of 1
// the caller is responsible for it.
int CScreenDoc::RemoveControlFromScreens(CControl* control, BOOL this_screen_only) {
  CControlsArray& list = Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    if (list[i] != control) continue;
    list.RemoveAt(i);
    if (GetFocusControl() == control) SetFocusControl(nullptr);
    return 1;
  }
  if (this_screen_only) return 0;
  for (CControlDocument* other : MiniScreenDocs()) {
    if (other == this) continue;
    CControlsArray& others = other->Controls();
    for (INT_PTR i = 0; i < others.GetSize(); ++i) {
      if (others[i] != control) continue;
      others.RemoveAt(i);
      if (other->GetFocusControl() == control) other->SetFocusControl(nullptr);
      return 1;
    }
  }
  return 0;
}

void CScreenDoc::CopyControlsTo(CArray<CControl*, CControl*>& out) {
  for (INT_PTR i = 0; i < Controls().GetSize(); ++i) out.Add(Controls()[i]);
}

int CScreenDoc::PassControlProc(int a, void* b) {
  for (INT_PTR i = 0; i < Controls().GetSize(); ++i) Controls()[i]->OnControlProc(a, b);
  for (CControlDocument* other : MiniScreenDocs())
    if (other != this)
      for (INT_PTR i = 0; i < other->Controls().GetSize(); ++i) other->Controls()[i]->OnControlProc(a, b);
  return 1;
}

// Frames come first, then the large controls, then the rest, each group in its list order. Button,
// table, group box, edit box becomes group box, table, button, edit box.
std::vector<CControl*> CScreenDoc::StackingOrder() {
  CControlsArray& list = Controls();
  std::vector<CControl*> frames, large, rest;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    switch (c->GetControlType()) {
      case CTL_GROUPBOX:
      case CTL_STATICFRAME: frames.push_back(c); break;
      case CTL_GRAPH:
      case CTL_TABCONTROL:
      case CTL_TABLE: large.push_back(c); break;
      default: rest.push_back(c); break;
    }
  }
  frames.insert(frames.end(), large.begin(), large.end());
  frames.insert(frames.end(), rest.begin(), rest.end());
  return frames;
}

void CScreenDoc::NormaliseZOrder() {
  const std::vector<CControl*> order = StackingOrder();
  CControlsArray& list = Controls();
  // Only the pointers are dropped, and `order` holds them all. StackingOrder must return every
  // control, or one would be lost here.
  list.RemoveAll();
  for (CControl* c : order) list.Add(c);
}

CString CScreenDoc::GetProcessedTitle() {
  // The title is processed from a copy, so the stored one keeps its unprocessed text.
  CString out, source = m_settings.strTitle;
  ProcessControlText(&out, &source, m_settings.fStringTable, nullptr);
  return out;
}
