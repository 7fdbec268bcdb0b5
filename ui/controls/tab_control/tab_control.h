#pragma once
// The tab control: several screens on one screen, one behind the other,
// with a strip of tabs to pick the one shown. Each tab owns a whole screen
// document (its page); while the control's window exists each page lives
// in a page frame of the mini-screen manager inside the control's page
// area. Changing the tab runs the old page's deactivation commands and the
// new page's activation commands and tells the new page's controls.
#include <vector>

#include "common/tab_control_record.h"
#include "ui/controls/control_text.h"
#include "ui/controls/tab_strip/tab_strip.h"

class CTabControl;

// The page area: the parent of the page frames; it paints the disabled
// message while its control is disabled.
class CTabControlWindow : public CWnd {
 public:
  explicit CTabControlWindow(CTabControl* control) : m_pControl(control) {}
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  CTabControl* m_pControl;
};

// The property editor's tab operations (low word of the re-apply request;
// the high word is the tab index + 1).
enum tab_operation : int {
  TABOP_INSERT = 100,
  TABOP_DELETE = 101,
  TABOP_MOVE_DOWN = 102,
  TABOP_MOVE_UP = 103,
  TABOP_RELABEL = 105,
  TABOP_RELABEL_ALL = 106,
};

class CTabControl : public CControlText {
  DECLARE_SERIAL(CTabControl)

 public:
  CTabControl();
  // A new tab control placed by the screen editor at `point`: 250 x 200.
  explicit CTabControl(CPoint point);
  ~CTabControl() override;

  // --- the control's operations
  BOOL EnableControl(BOOL enable) override;
  BOOL EnableControlWindow(BOOL enable) override;
  BOOL CreateHostedControl(DWORD ex_style, const char16_t* cls, const char16_t* text, DWORD style, const RECT& rect,
                           CWnd* parent, UINT id) override;
  BOOL RedrawControl(const RECT* rect, HRGN region, UINT flags) override;
  CWnd* GetParentWindow() override;
  BOOL ApplyPosition(BOOL repaint) override;
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"TabControl"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  // A screen's XML description holds nothing for its tab controls.
  void WriteXml(std::ostream&) override {}
  int GetControlType() override { return CTL_TABCONTROL; }
  void ScaleControl(float fx, float fy) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  // Re-applies the record; a non-zero argument also carries one of the
  // property editor's tab operations.
  void ApplyStyles(BOOL operation) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  BOOL SetControlFont(CFont* font, BOOL redraw) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  virtual int IsWindowAlive();

  // --- tabs and pages
  int GetTabCount() const { return int(m_tab.arrTabNames.GetSize()); }
  int GetCurrentTab() const { return m_nCurrentTab; }
  CCustomTabCtrl* GetStrip() const { return m_pStrip; }
  CTabControlWindow* GetPageArea() const { return m_pPageWindow; }
  CControlDocument* GetPage(int index) const;
  CWnd* GetPageFrame(int index) const;
  const CRect& GetStripRect() const { return m_rcStrip; }
  const CRect& GetPageAreaRect() const { return m_rcPageArea; }
  void InsertTab(int index);
  void DeleteTab(int index);
  void MoveTabDown(int index);
  void MoveTabUp(int index);
  void RelabelTab(int index);
  void RelabelAllTabs();
  // The strip's selection changed (or "SelectTab"): the notification's
  // result, 0.
  LRESULT OnTabSelChange();
  // Asks each page, in tab order, to remove `control` (not deleted): 1 at
  // the first that did.
  int RemoveControlFromPages(CControl* control);
  // Paints the page area while the control is disabled.
  void PaintPageArea(CWnd* area);

  PROP_TABCONTROL m_tab;

 private:
  void CreatePages();
  void ComputeLayout();
  void SizePageFrames();
  void FitPageFrame(CWnd* frame);
  void ApplyStripStyles();
  void ApplyTabColours();
  void RedrawStripAndArea();
  void DeleteStoredPages();
  // "Error : code:NNN".
  void ReportFailure(int code);

  int m_nCurrentTab = -1;
  std::vector<CWnd*> m_pageFrames;
  CRect m_rcStrip, m_rcPageArea;
  CCustomTabCtrl* m_pStrip = nullptr;
  CTabControlWindow* m_pPageWindow = nullptr;
  // Whether arrPages holds the control's own documents (before the window
  // made the page frames) rather than the frames'.
  bool m_bPagesHeld = true;
};
