// The mini-screen manager (see mini_screen_manager.h).
#include "ui/screens/mini_screen_manager.h"

#include <algorithm>

#include "common/extlink.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/core/network_messages.h"
#include "ui/screens/mini_frame.h"

namespace {

// Asks the host through one command number; some sub-commands write their answer through data, as
// PlaceForPlayer relies on for its two factors.
int query(int sub, void* data = nullptr) { return ControlServices().CommandProc(104, sub, data); }

CScreenView* MainScreenView() { return dynamic_cast<CScreenView*>(CControlView::GetMainView()); }

void FocusMainView() {
  CScreenView* main = MainScreenView();
  if (main && main->GetSafeHwnd()) main->SetFocus();
}

// Closes one frame's window (the frame deletes itself with it).
void DestroyFrame(CMiniFrame* frame) {
  // The answer to the prompt is not used, so the frame goes even after Cancel. DestroyWindow also
  // bypasses WM_CLOSE, and with it the deactivation commands and override script in OnClose.
  if (frame->GetKind() != MINI_EMBEDDED) frame->GetScreenDoc()->PromptSaveChanges();
  if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
}

// The screen view opens a mini screen whose file it has just made: the
// file holds what it shows, so nothing is marked to be saved.
struct hooks {
  // The constructor of the static g_hooks installs these during program start, which lets the
  // screen view open mini screens through a function pointer without calling this manager
  // directly.
  hooks() {
    FillEmbeddedScreenHooks();
    CScreenView::s_openMiniScreen = [](const CString& name) {
      return GetMiniScreenManager()->OpenMiniScreen(name, 0, nullptr, 0, nullptr) ? 1 : 0;
    };
  }
} g_hooks;

}  // namespace

CMiniScreenManager* GetMiniScreenManager() {
  static CMiniScreenManager manager;
  return &manager;
}

CMiniScreenManager::~CMiniScreenManager() { CloseAll(); }

// Rebuilds the shared document list from both frame lists, mini screens first. The documents are
// raw pointers owned by the frames' views, so this must follow every change to either list, before
// a removed frame is deleted.
void CMiniScreenManager::SyncDocuments() {
  std::vector<CControlDocument*>& docs = MiniScreenDocs();
  docs.clear();
  for (CMiniFrame* f : m_miniScreens) docs.push_back(f->GetScreenDoc());
  for (CMiniFrame* f : m_pageFrames) docs.push_back(f->GetScreenDoc());
}

void CMiniScreenManager::AddFrame(CMiniFrame* frame, bool page) {
  (page ? m_pageFrames : m_miniScreens).push_back(frame);
  SyncDocuments();
}

// Only compares pointers, so it also works from the frame's destructor. A frame that was already
// removed is no error: OnDestroy and the destructor both call this.
void CMiniScreenManager::RemoveFrame(const CMiniFrame* frame) {
  for (auto* list : {&m_miniScreens, &m_pageFrames}) {
    auto it = std::find(list->begin(), list->end(), frame);
    if (it != list->end()) list->erase(it);
  }
  if (m_pActivePage == frame) m_pActivePage = nullptr;
  SyncDocuments();
}

// The name must come without ".qnn", because only the frame's side is stripped: a frame named
// "pump.qnn" is found by "PUMP" but not by "pump.qnn". Embedded screens are passed over, and the
// first match wins. Tab pages are kept in the other list and are not searched.
int CMiniScreenManager::FindMiniScreen(const CString& name) const {
  for (size_t i = 0; i < m_miniScreens.size(); ++i) {
    const CMiniFrame* f = m_miniScreens[i];
    if (f->GetKind() != MINI_EMBEDDED && f->ScreenNameWithoutExtension().CompareNoCase(name) == 0) return int(i);
  }
  return -1;
}

int CMiniScreenManager::IndexOfMiniScreen(const CMiniFrame* frame) const {
  auto it = std::find(m_miniScreens.begin(), m_miniScreens.end(), frame);
  return it == m_miniScreens.end() ? -1 : int(it - m_miniScreens.begin());
}

// An open screen of that name is shown and reused, and the other arguments are then ignored.
// Otherwise the arguments choose the window: no parent gives a floating frame owned by the main
// view, a parent with as_child 1 a visible child at rect, and a parent with as_child 0 a child
// filed with the page frames. Null means that nothing was opened.
CMiniFrame* CMiniScreenManager::OpenMiniScreen(const CString& name, BYTE mark_modified, CWnd* parent, int as_child,
                                               const RECT* rect) {
  const int found = FindMiniScreen(name);
  if (found >= 0) {
    CMiniFrame* frame = m_miniScreens[size_t(found)];
    frame->ShowWindow(SW_SHOW);
    ::BringWindowToTop(frame->GetSafeHwnd());
    ::FlashWindow(frame->GetSafeHwnd(), FALSE);
    return frame;
  }
  // Values outside 0 to 2 refuse the request before anything is allocated.
  const int mode = query(131);
  if (mode < 0 || mode > 2) return nullptr;
  if (mode == 2) {
    // The network library serves the screen; it is asked first whether it
    // will.
    if (as_child != 0 && as_child != 1) return nullptr;
    // The callback accepts and drops the data, as only the result matters here; the frame loads
    // the screen itself in OnCreate.
    if (LoadNetworkScreen([](const void*, size_t) { return true; }, name, as_child == 1 ? 7 : 1) != 1) return nullptr;
  }
  auto* frame = new CMiniFrame(name);
  CRect where(0, 0, 0, 0);
  DWORD style;
  CWnd* owner = parent;
  const bool page = parent && as_child == 0;
  if (!parent || as_child == 1) {
    if (parent) {
      style = WS_CHILD | WS_VISIBLE;
      if (rect) where = *rect;
    } else {
      CScreenView* main = MainScreenView();
      owner = main && main->GetSafeHwnd() ? main : nullptr;
      style = WS_OVERLAPPEDWINDOW;
    }
  } else {
    style = WS_CHILD;
  }
  // Listed before creation, so the shared document list already includes this screen while it
  // loads and runs its activation commands.
  AddFrame(frame, page);
  // A frame that cannot be made deletes itself (and leaves the list).
  if (!frame->CreateMiniFrame(nullptr, frame->ScreenNameWithoutExtension(), style, where, owner, 0)) return nullptr;
  frame->ShowWindow(SW_SHOW);
  // Waits until creation has succeeded, since the screen is opened into this document during it.
  if (mark_modified == 1) frame->GetScreenDoc()->SetModifiedFlag(TRUE);
  if (ControlServices().GetAppType() == 5 && !(style & WS_CHILD)) PlaceForPlayer(frame);
  return frame;
}

// One frame is kept per link name. OnClose only hides such a frame, so a later call usually finds
// it again and shows it instead of making another.
CMiniFrame* CMiniScreenManager::OpenExternalLinkFrame(CExternalDll* link, BOOL show) {
  if (!link) return nullptr;
  const CString name = link->GetName();
  CMiniFrame* frame = nullptr;
  const int found = FindMiniScreen(name);
  if (found >= 0) {
    frame = m_miniScreens[size_t(found)];
  } else {
    frame = new CMiniFrame(name);
    // Must precede CreateMiniFrame: OnCreate tests the link to decide between the external object
    // and a screen file.
    frame->SetExternalLink(link);
    // The default is 300 by 200 at (100, 100); a placement held by the link replaces it.
    CRect where(100, 100, 400, 300);
    if (link->HasPlacement() && link->GetPlacement()) where = *link->GetPlacement();
    AddFrame(frame, false);
    // A frame that cannot be made deletes itself (and leaves the list).
    if (!frame->CreateMiniFrame(nullptr, name, WS_OVERLAPPEDWINDOW, where, ControlServices().MainWindow(), 0))
      return nullptr;
  }
  if (!show) {
    frame->ShowWindow(SW_HIDE);
    return frame;
  }
  frame->ShowWindow(SW_SHOW);
  ::BringWindowToTop(frame->GetSafeHwnd());
  link->Show(1, CString());
  return frame;
}

void CMiniScreenManager::PlaceForPlayer(CMiniFrame* frame) {
  if (query(21) == 0) return;
  // Factors of 1 leave the size alone if the host writes nothing.
  float fx = 1.0f, fy = 1.0f;
  query(163, &fx);
  query(164, &fy);
  CScreenDoc* doc = frame->GetScreenDoc();
  const CRect r = doc->m_rectWindow;
  const PROP_SCREEN* s = doc->GetScreenSettings();
  // Scaled sizes are cut to whole pixels: 201 wide at 1.5 gives 301. The value -9999 below marks a
  // position that was never stored.
  const int width = int(float(r.right - r.left) * fx);
  const int height = int(float(r.bottom - r.top) * fy);
  // A stored player position is scaled; else the frame keeps its place as
  // far as the scaling moves it.
  const int top =
      s->yMiniPosPlayer != -9999 ? int(fy * float(s->yMiniPosPlayer)) : r.top - int((fy - 1) * float(r.top));
  const int left =
      s->xMiniPosPlayer != -9999 ? int(fx * float(s->xMiniPosPlayer)) : r.left - int((fx - 1) * float(r.left));
  frame->MoveWindow(left, top, width, height, TRUE);
}

// Makes the frame of one tab page, hidden and without size. The screen is not loaded here, because
// OnCreate stops early for this kind. With a parent, success is decided by the creation of the
// window; without one, by created alone.
CMiniFrame* CMiniScreenManager::CreateTabPageFrame(CScreenDoc* owner, int created, CWnd* parent,
                                                   const CString& name) {
  auto* frame = new CMiniFrame(name);
  // The title drops the last four characters, an extension or not.
  const CString title = name.GetLength() >= 4 ? name.Left(name.GetLength() - 4) : CString();
  int result = created;
  if (parent) {
    AddFrame(frame, true);
    // Has to come before CreateMiniFrame, or OnCreate would open the named screen as a mini
    // screen.
    frame->SetTabPageKind();
    result = frame->CreateMiniFrame(nullptr, title, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0) ? 1 : 0;
    // Returning here keeps the delete below from running on a frame that is already gone.
    if (result != 1) return nullptr;  // the frame has deleted itself
  }
  if (result != 1) {
    delete frame;
    return nullptr;
  }
  frame->ShowWindow(SW_HIDE);
  CScreenDoc* doc = frame->GetScreenDoc();
  if ((created & 0xFF) == 1) doc->SetModifiedFlag(TRUE);
  doc->m_pOuterDocument = owner;
  doc->GetScreenSettings()->nScreenKind = 3;
  return frame;
}

int CMiniScreenManager::CloseMiniScreen(const CString& name) {
  // A real screen of the given name comes first; only when there is none is the name compared with
  // the text for all screens.
  const int found = FindMiniScreen(name);
  if (found >= 0) {
    DestroyFrame(m_miniScreens[size_t(found)]);
    FocusMainView();
    return 1;
  }
  if (name.CompareNoCase(kAllMiniScreens) != 0) return 0;
  // The list shrinks as frames go: walk a copy, last first.
  const std::vector<CMiniFrame*> frames = m_miniScreens;
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    // Closing one frame may take others with it. The list is checked first by pointer value, so a
    // frame that is gone is never dereferenced for its kind.
    if (IndexOfMiniScreen(*it) < 0 || (*it)->GetKind() == MINI_EMBEDDED) continue;
    DestroyFrame(*it);
    FocusMainView();
  }
  // Also the result when no mini screen was open.
  return 1;
}

// Each frame leaves the list before it is destroyed, so the loop ends even if a window cannot be
// destroyed. The list is read afresh each time, which allows for frames that disappear along with
// another. Page frames are not closed here.
void CMiniScreenManager::CloseAll() {
  while (!m_miniScreens.empty()) {
    CMiniFrame* frame = m_miniScreens.front();
    m_miniScreens.erase(m_miniScreens.begin());
    SyncDocuments();
    if (frame->GetKind() != MINI_EMBEDDED) frame->GetScreenDoc()->PromptSaveChanges();
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  }
  SyncDocuments();
}

// Control numbers may repeat between screens; the first match wins, with mini screens searched
// before tab pages.
CControl* CMiniScreenManager::FindControl(int id, int type, BOOL by_number) {
  for (auto* list : {&m_miniScreens, &m_pageFrames})
    for (CMiniFrame* f : *list)
      if (CControl* c = f->GetScreenDoc()->FindControl(id, type, by_number)) return c;
  return nullptr;
}

BOOL CMiniScreenManager::RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // A handler may close frames: walk copies.
  const std::vector<CMiniFrame*> minis = m_miniScreens, pages = m_pageFrames;
  for (CMiniFrame* f : minis)
    if (IndexOfMiniScreen(f) >= 0 && f->GetMiniView()->OnCmdMsg(id, code, extra, info)) return TRUE;
  for (CMiniFrame* f : pages) {
    // Membership is tested before IsPageShown, because an earlier handler may have deleted the
    // frame. Hidden pages get no commands.
    if (std::find(m_pageFrames.begin(), m_pageFrames.end(), f) == m_pageFrames.end() || !f->IsPageShown()) continue;
    if (f->GetMiniView()->OnCmdMsg(id, code, extra, info)) return TRUE;
  }
  return FALSE;
}

// Adds the controls of one category, from all mini screens and pages, to the window that
// ListingTarget finds. A graph titled "Flow" with number 12 is listed as "Flow, 12 (Mini screen)".
// The result is -1 whether or not anything was added, so it does not report success.
int CMiniScreenManager::FillControlCombo(int category, GENERALCONTAINER* container) {
  CWnd* target = ListingTarget(container);
  if (!target) return -1;
  for (auto* list : {&m_miniScreens, &m_pageFrames}) {
    for (CMiniFrame* f : *list) {
      CControlsArray& controls = f->GetScreenDoc()->Controls();
      for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
        CControl* c = controls[i];
        const int type = c->GetControlType();
        CString text;
        switch (category) {
          case 0:
            if (type == CTL_GRAPH || type == CTL_DELVOGRAPH)
              text.Format(u"%s, %d (Mini screen)", c->GetControlText().GetString(), c->nControlID);
            break;
          case 1:
            if (type == CTL_TREVIKTOOL)
              text.Format(u"%s, %d (Mini screen)", c->GetControlText().GetString(), c->nControlID);
            break;
          case 2:
            if (type == CTL_MULTIMEDIA)
              text.Format(u"%s, %d (Mini screen)", c->GetControlText().GetString(), c->nControlID);
            break;
          case 3:
            if (type == CTL_MODELVIEW) text.Format(u"%s, %d", c->GetControlText().GetString(), c->nControlID);
            break;
          case 5:
            if (type == CTL_STATICFRAME) text.Format(u"%s, %d", c->GetControlText().GetString(), c->nControlID);
            break;
          case 6:
            if (type == CTL_SLIDER) {
              // Sliders are listed by their bound variable and go to a list box, unlike the other
              // categories, which use the combo box message.
              text.Format(u"%s, %d", c->GetBoundVariable().GetString(), c->nControlID);
              const LRESULT at = target->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
              // A negative index means the string was not added. The control number is stored with
              // the item, so it can be read back without parsing the text.
              if (at >= 0) target->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(c->nControlID));
              // Skips the combo box message below, which is meant for the other categories.
              continue;
            }
            break;
          case 9:
            if (type == CTL_TABLE) text.Format(u"%s, %d", c->GetControlText().GetString(), c->nControlID);
            break;
          default: break;
        }
        // Text stays empty for a control outside the category, and for an unknown category, so
        // nothing is added.
        if (!text.IsEmpty()) target->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
      }
    }
  }
  return -1;
}

// Sub-command 1 opens a screen, 5 closes one and 6 opens one as modal. Closing gives 1 even when
// no screen had that name; a failed open or an unknown sub-command gives -1.
int MiniScreenCommand(int sub, const CString& name) {
  CMiniScreenManager* manager = GetMiniScreenManager();
  switch (sub) {
    case 1: return manager->OpenMiniScreen(name, 0, nullptr, 0, nullptr) ? 1 : -1;
    case 5: manager->CloseMiniScreen(name); return 1;
    case 6: {
      CWnd* main = ControlServices().MainWindow();
      // Disabled before the screen opens, so the main window takes no input while it loads.
      if (main && main->GetSafeHwnd()) main->EnableWindow(FALSE);
      CMiniFrame* frame = manager->OpenMiniScreen(name, 0, nullptr, 0, nullptr);
      if (!frame) {
        // Nothing opened that would enable the main window again.
        if (main && main->GetSafeHwnd()) main->EnableWindow(TRUE);
        return -1;
      }
      // From here the frame is responsible for the main window: its OnDestroy enables it again. A
      // screen that was already open becomes modal in the same way.
      frame->SetModal(TRUE);
      return 1;
    }
    default: return -1;
  }
}
