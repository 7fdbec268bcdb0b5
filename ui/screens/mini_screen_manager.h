#pragma once
// The one mini-screen manager: it keeps every open mini-screen frame (and
// the frames embedded in static frame controls) and every tab-page frame,
// opens and closes mini screens by name, and lets the main view's
// operations reach every frame it keeps: mini screens in the order they
// were opened, then page frames. The frames' documents are kept in the
// controls' list of further screens (MiniScreenDocs) in that same order,
// through which the screen view's broadcasts reach them.
#include <vector>

#include "common/control_records.h"
#include "platform/framework/afxwin.h"

class CControl;
class CExternalDll;
class CMiniFrame;
class CScreenDoc;

class CMiniScreenManager {
 public:
  CMiniScreenManager() = default;
  ~CMiniScreenManager();
  CMiniScreenManager(const CMiniScreenManager&) = delete;
  CMiniScreenManager& operator=(const CMiniScreenManager&) = delete;

  // Opens (or shows again) the mini screen `name`. With a parent and
  // `as_child` 1 the frame is a child of `parent` at `rect` (a static frame
  // control's screen); with a parent and `as_child` 0 it is a page frame;
  // without a parent a floating frame over the main view. `mark_modified`
  // 1 marks the new screen changed (its file was just made). Null when
  // nothing opened.
  CMiniFrame* OpenMiniScreen(const CString& name, BYTE mark_modified, CWnd* parent, int as_child, const RECT* rect);
  // A floating frame whose view shows the external-link object `link`
  // instead of a screen (named after it, at its placement, over the host's
  // main window); shown with the object when `show`, else hidden. An open
  // frame of that name is shown again. Null when nothing opened.
  CMiniFrame* OpenExternalLinkFrame(CExternalDll* link, BOOL show);
  // A hidden frame for one page of a tab control (its tab control loads the
  // page): null unless made.
  CMiniFrame* CreateTabPageFrame(CScreenDoc* owner, int created, CWnd* parent, const CString& name);
  // 1 closed (or "All mini screens"), 0 when no such mini screen is open.
  int CloseMiniScreen(const CString& name);
  // Closes every mini screen (page frames are their tab controls').
  void CloseAll();

  // Index in the mini screens of the first whose name, without a trailing
  // ".qnn", equals `name` (no case); embedded screens never match. -1.
  int FindMiniScreen(const CString& name) const;
  int IndexOfMiniScreen(const CMiniFrame* frame) const;
  // Appends a frame to the mini screens (page: to the page frames).
  void AddFrame(CMiniFrame* frame, bool page);
  // Takes the frame out of whichever list holds it.
  void RemoveFrame(const CMiniFrame* frame);
  const std::vector<CMiniFrame*>& MiniScreens() const { return m_miniScreens; }
  const std::vector<CMiniFrame*>& PageFrames() const { return m_pageFrames; }

  void SetActivePageFrame(CMiniFrame* frame) { m_pActivePage = frame; }
  CMiniFrame* GetActivePageFrame() const { return m_pActivePage; }

  // The first control with `id` (by its second number when `by_number`)
  // and of `type` (0 any) on the mini screens, then the page frames.
  CControl* FindControl(int id, int type, BOOL by_number);
  // Offers a command to each mini screen's view, then to each shown page's
  // view; TRUE at the first that handles it.
  BOOL RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  // Adds the mini screens' controls of a category to the container's
  // combo box (category 6: sliders to its list box, with their ids); -1.
  int FillControlCombo(int category, GENERALCONTAINER* container);

 private:
  // The controls' list of further screens, in broadcast order.
  void SyncDocuments();
  // The runtime player's placement of a floating frame.
  void PlaceForPlayer(CMiniFrame* frame);

  std::vector<CMiniFrame*> m_miniScreens;
  std::vector<CMiniFrame*> m_pageFrames;
  CMiniFrame* m_pActivePage = nullptr;
};

CMiniScreenManager* GetMiniScreenManager();

// CommandProc code 2 for mini screens: sub-code 1 opens (1, else -1), 5
// closes by name (1), 6 opens modally: the host's main window is disabled
// while the mini screen is open, and enabled again (with -1) when it does
// not open.
int MiniScreenCommand(int sub, const CString& name);

// Lends the static frame controls the manager for the screens they embed.
void FillEmbeddedScreenHooks();
