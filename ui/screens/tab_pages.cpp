// The pages of tab controls: each is a screen document, shown in a page
// frame of the mini-screen manager. The tab controls stand below the
// screens and reach them through hooks they declare, filled here.
#include "platform/framework/afx_file.h"
#include "ui/controls/control.h"  // whole: its lists of controls are instantiated here
#include "ui/controls/tab_control/tab_pages.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"
#include "ui/screens/tab_pages.h"

namespace {

CScreenDoc* Screen(CControlDocument* page) { return dynamic_cast<CScreenDoc*>(page); }
CMiniFrame* Frame(CWnd* frame) { return static_cast<CMiniFrame*>(frame); }

// `to` receives `from`'s whole record (controls, shapes, settings, command
// lists) by writing and reading it, the way the screen file keeps it.
void CopyRecord(CScreenDoc* from, CScreenDoc* to) {
  CMemFile memory;
  {
    CArchive out(&memory, CArchive::store);
    from->Serialize(out);
    out.Close();
  }
  memory.SeekToBegin();
  CArchive in(&memory, CArchive::load);
  to->Serialize(in);
  in.Close();
}

CControlDocument* NewPage() { return new CScreenDoc; }

void SerializePage(CControlDocument* page, CArchive& ar) {
  CScreenDoc* doc = Screen(page);
  if (!doc) AfxThrowArchiveException(CArchiveException::genericException);
  doc->Serialize(ar);
}

CControlDocument* ClonePage(CControlDocument* page) {
  CScreenDoc* from = Screen(page);
  if (!from) return nullptr;
  auto* copy = new CScreenDoc;
  try {
    CopyRecord(from, copy);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

CWnd* CreateFrame(CControlDocument* owner, CWnd* parent, const CString& name) {
  return GetMiniScreenManager()->CreateTabPageFrame(Screen(owner), 0, parent, name);
}

CControlDocument* FrameDocument(CWnd* frame) { return Frame(frame)->GetScreenDoc(); }

void TakeContents(CWnd* frame, CControlDocument* stored) {
  CScreenDoc* from = Screen(stored);
  CMiniFrame* f = Frame(frame);
  CScreenDoc* to = f->GetScreenDoc();
  if (!from) return;
  // Reading the page is not a change of the screen that holds it.
  const BOOL was_modified = to->IsModified();
  CopyRecord(from, to);
  to->GetScreenSettings()->nScreenKind = 3;
  from->RemoveAllContents();
  f->GetMiniView()->CreateScreenControls(TRUE);
  to->SetModifiedFlag(was_modified);
}

void ShowFrame(CWnd* frame, BOOL show) {
  CMiniFrame* f = Frame(frame);
  if (!f->GetSafeHwnd()) return;
  f->SetPageShown(show);
  if (!show) {
    f->ShowWindow(SW_HIDE);
    return;
  }
  f->ShowWindow(SW_SHOW);
  if (f->GetMiniView()->GetSafeHwnd()) f->GetMiniView()->ShowWindow(SW_SHOW);
  f->SetFocus();
}

void SetActive(CWnd* frame) { GetMiniScreenManager()->SetActivePageFrame(Frame(frame)); }

void DestroyFrame(CWnd* frame) {
  CMiniFrame* f = Frame(frame);
  GetMiniScreenManager()->RemoveFrame(f);
  // The frame deletes itself with its window.
  if (::IsWindow(f->GetSafeHwnd())) f->DestroyWindow();
}

int PromptSave(CControlDocument* page) {
  CScreenDoc* doc = Screen(page);
  return doc ? doc->PromptSaveChanges() : 7;
}

int RunActivation(CControlDocument* page) {
  CScreenDoc* doc = Screen(page);
  return doc ? doc->RunActivationCommands() : 0;
}

int RunDeactivation(CControlDocument* page) {
  CScreenDoc* doc = Screen(page);
  return doc ? doc->RunDeactivationCommands() : 0;
}

PROP_SCREEN* Settings(CControlDocument* page) {
  CScreenDoc* doc = Screen(page);
  return doc ? doc->GetScreenSettings() : nullptr;
}

int RemoveControl(CControlDocument* page, CControl* control) {
  CScreenDoc* doc = Screen(page);
  return doc ? doc->RemoveControlFromScreens(control, TRUE) : 0;
}

}  // namespace

void FillTabPageHooks() {
  tab_page_hooks& hooks = TabPageHooks();
  hooks.new_page = NewPage;
  hooks.serialize_page = SerializePage;
  hooks.clone_page = ClonePage;
  hooks.create_frame = CreateFrame;
  hooks.frame_document = FrameDocument;
  hooks.take_contents = TakeContents;
  hooks.show_frame = ShowFrame;
  hooks.set_active = SetActive;
  hooks.destroy_frame = DestroyFrame;
  hooks.prompt_save = PromptSave;
  hooks.run_activation = RunActivation;
  hooks.run_deactivation = RunDeactivation;
  hooks.settings = Settings;
  hooks.remove_control = RemoveControl;
}
