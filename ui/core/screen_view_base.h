#pragma once
// CScreenViewBase: the screen view as the core sees it. The view that
// shows screens stands above the core (it holds screen documents and
// controls), so the core reaches it through this base: opening and
// creating screens, the current screen's title, the navigation history,
// the engine's call-back window, the frame title. The library installs its
// one screen view (SetDelvoScreenView) when it loads; until one is
// installed a plain base answers, which shows no screens: opening a
// screen fails (0) and leaves everything as it was.
#include <vector>

#include "platform/framework/afxwin.h"

class CScreenViewBase : public CWnd {
 public:
  CScreenViewBase() = default;
  ~CScreenViewBase() override = default;

  // The view's own window class, registered once.
  static const char16_t* WindowClass();
  // Creates the window as a child of `parent` (hosts that do not create it
  // themselves).
  BOOL CreateView(CWnd* parent, UINT id = 0xE900);
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id = 0xE900);

  // The current screen's name (its document's title).
  virtual CString GetDocTitle() const { return m_strTitle; }
  virtual void SetDocTitle(const CString& title) { m_strTitle = title; }
  // Opens a screen by name or path into the view: 1 opened, else 0.
  virtual int OpenScreen(const CString& path, int kind);
  // Creates a new screen (mini = 0) or mini screen (mini = 1) file in the
  // project and shows it: 1, else 0.
  virtual int CreateScreen(const CString& name, int mini);
  // Writes an empty screen file at `path` (a new project's first screen):
  // 1, else 0 after a message.
  virtual int CreateEmptyScreenFile(const CString& path) {
    (void)path;
    return 0;
  }
  // Empties the shown screen (its changes dropped) before the model under
  // it changes.
  virtual void CloseScreen() {}
  // A project's controls are numbered afresh from 500.
  virtual void ResetControlIds() {}
  // The current screen's deactivation commands; their count.
  virtual int RunDeactivationCommands() { return 0; }
  // Asks whether to save a changed screen: 6 Yes, 7 No, 2 Cancel.
  virtual int PromptSaveChanges() { return 6; }
  // An external-link object shown in place of a screen (kinds 0 and 2) or
  // as a mini screen: 1, or 0 when the project has none of that name.
  virtual int OpenExternalLinkScreen(const CString& name, int kind);
  virtual void CloseExternalLinkScreen() {}
  // Closes every mini screen (before another project opens).
  virtual void CloseMiniScreens() {}
  // The project's external-link objects are about to go: nothing may show
  // one afterwards.
  virtual void ExternalLinksReleased() {}
  // The project's external-link objects that start with it: in frames of
  // their own or inside the view.
  virtual void OpenStartupExternalLinks() {}
  // The shown screen's title as the host's title shows it, macros
  // expanded: FALSE when the screen has no title.
  virtual BOOL GetMacroTitle(CString* expanded) {
    (void)expanded;
    return FALSE;
  }
  // Creates the windows of the loaded screen's controls.
  virtual void CreateScreenControls(BOOL redraw);
  // The host frame's title from a screen name.
  virtual void SetFrameTitle(const CString& title);
  // "SPECIAL>CALLBACKWINDOW" with this window, through the core's engine,
  // in the hosts that take the engine's notices.
  void RegisterEngineCallbackWindow();
  void SetHidden(BOOL hidden);
  // The engine's notice that it has new results (WM_USER, wParam 1).
  virtual LRESULT OnEngineNotify();

  // Navigation history, oldest first (sub-codes of CommandProc code 2).
  std::vector<CString> m_back;
  std::vector<CString> m_forward;
  // At most 11 names: trimmed to the newest 10, then appended; the same
  // name as the newest forward entry is not added again.
  int PushForwardHistory(const CString& name);
  int PushBackHistory(const CString& name);
  void ClearForwardHistory() { m_forward.clear(); }
  // How often the engine's notice refreshed the controls (tests read it).
  int m_nRefreshes = 0;

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  // A host that names no class gets the view's own.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

 private:
  CString m_strTitle;
};

// The library's one screen view: the installed one, else a plain base.
CScreenViewBase* DelvoScreenView();
// Installs the library's screen view (null goes back to the plain base).
void SetDelvoScreenView(CScreenViewBase* view);
