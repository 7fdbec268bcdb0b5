#pragma once
// Mini screens: a screen shown in a small frame window of its own instead
// of the main screen view. The same frame carries the pages of tab
// controls and the screens that a static frame control embeds. CMiniView
// is the screen view inside the frame (it owns the frame's document as the
// main view owns its own); a floating frame paints its own caption with a
// title and roll-up, restore and close buttons.
#include "platform/framework/afx_view.h"
#include "ui/screens/screen_view.h"

class CMiniFrame;

class CMiniView : public CScreenView {
  DECLARE_DYNCREATE(CMiniView)

 public:
  CMiniView() = default;
  ~CMiniView() override = default;

  // The frame that holds this view (null before it has a window).
  CMiniFrame* GetFrame() const;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// What a frame shows.
enum MiniFrameKind : int {
  MINI_FLOATING = 0,  // a mini screen
  MINI_TAB_PAGE = 1,  // a page of a tab control
  MINI_EMBEDDED = 2,  // a screen inside a static frame control
};

// The part of a floating frame's caption at a point.
enum CaptionPart : int {
  CAPTION_DISABLED = 0,  // a button that does nothing in the current state
  CAPTION_RESTORE = 1,
  CAPTION_ROLL_UP = 2,
  CAPTION_ELSEWHERE = 3,
  CAPTION_CLOSE = 4,
};

class CMiniFrame : public CMiniFrameWnd {
 public:
  explicit CMiniFrame(const CString& name = CString());
  ~CMiniFrame() override;

  // Creates the frame window (an empty window text: the caption is painted
  // here) and, inside it, the view with the screen of this frame's name;
  // then runs the screen's activation commands. FALSE when the window or
  // the screen could not be made: the frame has then been deleted.
  BOOL CreateMiniFrame(const char16_t* class_name, const char16_t* title, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id);

  void SetModal(BOOL modal) { m_bModal = modal; }
  BOOL IsModal() const { return m_bModal; }
  void SetTabPageKind() { m_nKind = MINI_TAB_PAGE; }
  void SetEmbeddedIn(CControl* control) {
    m_nKind = MINI_EMBEDDED;
    m_pHostControl = control;
  }
  // The frame's view shows this external-link object instead of a screen
  // (set before the frame is made).
  void SetExternalLink(CExternalDll* link) { m_view.m_pExternal = link; }
  int GetKind() const { return m_nKind; }
  CControl* GetHostControl() const { return m_pHostControl; }
  void SetPageShown(BOOL shown) { m_bPageShown = shown; }
  BOOL IsPageShown() const { return m_bPageShown; }
  CMiniView* GetMiniView() { return &m_view; }
  CScreenDoc* GetScreenDoc() { return m_view.GetScreenDoc(); }
  const CString& GetScreenName() const { return m_strName; }
  // The screen name without a trailing ".qnn" (any case).
  CString ScreenNameWithoutExtension() const;
  // The caption's text: the screen's title through the text processing,
  // else the screen name without its extension.
  const CString& GetCaptionTitle() const { return m_strTitle; }
  void ComputeTitle();

  // The caption part at a screen point (floating frames).
  int HitTestCaption(CPoint screen_point) const;
  BOOL IsRolledUp() const { return m_bRolledUp; }
  void RollUp();
  void Unroll();
  // The button rectangles as last painted (window coordinates).
  CRect m_rcRollUp, m_rcRestore, m_rcClose;

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  // The frame goes with its window, except while its creation runs: the
  // creation then deletes it after the framework is done with it.
  void PostNcDestroy() override {
    if (!m_bCreating) delete this;
  }

 private:
  int OnCreate();
  void OnClose();
  void OnDestroy();
  void OnMovedOrSized();
  void PaintCaption();
  void DrawCaptionButton(int part, bool pushed);
  void ComputeButtonRects();
  BOOL OnNcLButtonDown(CPoint screen_point);
  LRESULT OnNcHitTest(CPoint screen_point, bool* handled);
  void OnLButtonUp();
  void StopFlashing();

  COLORREF m_clrCaptionText = 0;
  CString m_strName;
  CMiniView m_view;
  CFont m_fontCaption;
  CString m_strTitle;
  BOOL m_bModal = 0;
  int m_nKind = MINI_FLOATING;
  BOOL m_bPageShown = 0;
  CControl* m_pHostControl = nullptr;
  int m_nHotPart = 0;
  int m_nPressedPart = 0;
  BOOL m_bRolledUp = 0;
  CRect m_rcUnrolled;
  bool m_bCreating = false;
};

// The text after which no name is needed: every mini screen.
extern const char16_t* const kAllMiniScreens;
