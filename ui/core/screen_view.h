#pragma once
// CDelvoView: the one view the host embeds (Dll_GetView), until the screen
// documents' own view takes its place. The host creates
// its window; the view registers that window with the engine as its
// call-back window and refreshes its controls when the engine posts WM_USER
// (a workbench variable was set). It keeps the current screen's title and
// the navigation history. Screen documents are not built yet: opening a
// screen file fails cleanly (0) and leaves the view as it was.
#include <vector>

#include "platform/framework/afxwin.h"

class CDelvoView : public CWnd {
 public:
  CDelvoView() = default;
  ~CDelvoView() override = default;

  // The view's own window class, registered once.
  static const char16_t* WindowClass();
  // Creates the window as a child of `parent` (hosts that do not create it
  // themselves).
  BOOL CreateView(CWnd* parent, UINT id = 0xE900);

  const CString& GetDocTitle() const { return m_strTitle; }
  void SetDocTitle(const CString& title) { m_strTitle = title; }
  // 1 opened; 0 not (screen files are not readable yet).
  int OpenScreen(const CString& path, int kind);
  void SetFrameTitle(const CString& title);
  // "SPECIAL>CALLBACKWINDOW" with this window, through the core's engine.
  void RegisterEngineCallbackWindow();
  void SetHidden(BOOL hidden);

  // Navigation history (sub-codes of CommandProc code 2).
  std::vector<CString> m_back;
  std::vector<CString> m_forward;
  // How often the engine's notice refreshed the controls (the status bar
  // of a host may show it; tests read it).
  int m_nRefreshes = 0;

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  // A host that names no class gets the view's own.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

 private:
  CString m_strTitle;
};

// The library's one view.
CDelvoView* DelvoScreenView();
