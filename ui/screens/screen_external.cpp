// The screen view and the project's external-link objects: an object shown
// in place of a screen or in a mini screen of its own, the objects made
// when the project opens, and the screen title the host shows.
#include <vector>

#include "common/extlink.h"
#include "ui/controls/control.h"
#include "ui/core/project.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_view.h"

int CScreenView::OpenExternalLinkScreen(const CString& name, int kind) {
  CExternalDll* link = CProject::Instance()->FindExternalLink(name);
  if (!link) return 0;
  CMiniScreenManager* manager = GetMiniScreenManager();
  const bool open_as_mini = manager->FindMiniScreen(name) >= 0;
  if (!open_as_mini && (kind == 0 || kind == 2)) {
    CloseExternalLinkScreen();
    ResetView();
    m_doc.RemoveAllContents();
    const CString previous = m_doc.GetTitle();
    if (!previous.IsEmpty()) PushBackHistory(previous);
    m_doc.SetTitle(name);
    m_pExternal = link;
    if (GetSafeHwnd()) {
      link->Create(GetSafeHwnd());
      link->Show(1, CString());
    }
    RedrawNow();
  } else if (open_as_mini || kind == 1 || kind == 6) {
    manager->OpenExternalLinkFrame(link, TRUE);
  }
  return 1;
}

void CScreenView::CloseExternalLinkScreen() {
  CExternalDll* link = m_pExternal;
  if (!link) return;
  m_pExternal = nullptr;
  // Hidden first: an object that only starts with the project keeps its
  // window, which must not stay over the next screen.
  link->Show(0, CString());
  link->Destroy();
}

void CScreenView::OpenStartupExternalLinks() {
  CProject* project = CProject::Instance();
  for (int i = 0; i < project->GetExternalLinkCount(); ++i) {
    try {
      CExternalDll* link = project->GetExternalLink(i);
      if (!link || !link->IsLoadedAtStartup()) continue;
      // One with a place of its own gets a hidden frame there; the others
      // wait, hidden, in this view until a command shows them.
      if (link->HasPlacement()) GetMiniScreenManager()->OpenExternalLinkFrame(link, FALSE);
      else if (GetSafeHwnd()) link->Create(GetSafeHwnd());
    } catch (...) {
      // A library that fails leaves the others to start.
    }
  }
}

void CScreenView::CloseMiniScreens() { GetMiniScreenManager()->CloseAll(); }

void CScreenView::ExternalLinksReleased() {
  CloseExternalLinkScreen();
  // A frame goes with its window: walk a copy.
  const std::vector<CMiniFrame*> frames = GetMiniScreenManager()->MiniScreens();
  for (CMiniFrame* frame : frames) {
    if (!frame->GetMiniView()->m_pExternal) continue;
    frame->GetMiniView()->CloseExternalLinkScreen();
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
}

BOOL CScreenView::GetMacroTitle(CString* expanded) {
  if (m_doc.GetScreenSettings()->strTitle.IsEmpty()) return FALSE;
  if (expanded) *expanded = m_doc.GetProcessedTitle();
  return TRUE;
}
