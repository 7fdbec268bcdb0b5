#pragma once
// The property sheet's tab strip: owner-drawn, with tabs that can be
// greyed and skipped, and a two-button toolbar over tab 0: a pin that keeps
// the sheet on screen and a help button for the selected kind of object.
// Once the tabs scroll past tab 0 the row starts right of the toolbar.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afx_array.h"
#include "platform/framework/afxwin.h"

class CPropTabCtrl : public CTabCtrl {
 public:
  CPropTabCtrl() = default;
  ~CPropTabCtrl() override;

  // Subclasses the sheet's tab control and makes the toolbar.
  void Init(HWND tab);
  // 1 on success or when nothing had to change; 0 for an index out of
  // range, or when the selected tab should go and no other is enabled.
  int EnableTab(int index, BOOL enable);
  BOOL IsTabEnabled(int index) const;
  // Selects `index` as a click does (the active page may refuse).
  BOOL SelectTab(int index);
  // The first enabled tab from `start`, forwards or backwards, wrapping;
  // -1 when none is.
  int FindEnabledTab(int start, bool forwards) const;
  int IsPinned() const { return m_bPinned; }
  void OnPin();
  void OnHelp();

  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND ToolBar() const { return m_hToolBar; }

 private:
  void DrawItem(const DRAWITEMSTRUCT* item);
  void ShowPictures(CImageList* images);
  int TabAt(POINT client) const;

  CDWordArray m_arrDisabled;
  HWND m_hToolBar = nullptr;
  CImageList m_imgPinned;    // bitmap 131
  CImageList m_imgUnpinned;  // bitmap 133
  int m_bPinned = 0;
};

// The help topic of an object type; null for the types without one.
const char16_t* PropHelpTopic(int type);
