#pragma once
// Property sheets: a dialog of the framework's own holding a tab control
// ("SysTabControl32", AFX_IDC_TAB_CONTROL) and one page (a child dialog from
// its template) per tab. Pages are created when first shown. A modeless sheet
// (Create) has no buttons; a modal one (DoModal, answered by the responder as
// a "property sheet") has OK, Cancel and Apply.
//
// Pages hear PSN_SETACTIVE, PSN_KILLACTIVE (a page answering TRUE stays),
// PSN_APPLY and PSN_RESET through WM_NOTIFY, which CPropertyPage turns into
// its virtual OnSetActive, OnKillActive, OnApply and OnReset. The sheet
// changes pages only through TCM_SETCURSEL on its tab control, so a tab
// control that redirects or refuses a selection decides which page shows.
#include <vector>

#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afx_dialog.h"

constexpr int AFX_IDC_TAB_CONTROL = 0x3020;
constexpr int ID_APPLY_NOW = 0x3021;

constexpr UINT PSN_FIRST = UINT(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;  // PSN_APPLY: TRUE when OK was pressed
};

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT template_id, UINT caption_id = 0);
  explicit CPropertyPage(const char16_t* template_name, UINT caption_id = 0);

  // PSN_SETACTIVE: FALSE keeps the page from showing. The first time it does
  // nothing more (the dialog's initialisation filled the controls); later it
  // fills them again.
  virtual BOOL OnSetActive();
  // PSN_KILLACTIVE: FALSE keeps the page (a field failed its check).
  virtual BOOL OnKillActive();
  // PSN_APPLY: FALSE keeps the sheet open on this page. Calls OnOK.
  virtual BOOL OnApply();
  // PSN_RESET (Cancel): calls OnCancel.
  virtual void OnReset();
  void OnOK() override {}
  void OnCancel() override {}
  virtual BOOL OnQueryCancel() { return TRUE; }
  // Enables the sheet's Apply button (PSM_CHANGED / PSM_UNCHANGED).
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bChanged; }

  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The page's tab text: the caption resource when given, else the
  // template's caption.
  CString m_strCaption;
  UINT m_nCaptionID = 0;
  BOOL m_bFirstSetActive = TRUE;
  BOOL m_bChanged = FALSE;

 private:
  friend class CPropertySheet;
  BOOL CreatePage(CPropertySheet* sheet);
  CString TemplateCaption() const;
  // The page's template and the module it was found in.
  plat_resource_bytes Template(HINSTANCE* module = nullptr) const;
};

class CPropertySheet : public CDialog {
 public:
  CPropertySheet() = default;
  explicit CPropertySheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  explicit CPropertySheet(const char16_t* caption, CWnd* parent = nullptr, UINT select_page = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return int(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  // Leaves the active page (which may refuse) and selects `index` through
  // TCM_SETCURSEL; FALSE when refused.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  int GetActiveIndex() const;
  CPropertyPage* GetActivePage() const;
  // The sheet's tab control (a wrapper that does not take the window).
  CTabCtrl* GetTabControl() const;
  void SetTitle(const char16_t* title);
  const CString& GetTitle() const { return m_strCaption; }

  // Modeless, without buttons: a visible pop-up with caption and system
  // menu unless `style` says otherwise.
  virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD ex_style = 0);
  // Modal with OK, Cancel and Apply: IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  // OK, Cancel or Apply as their buttons do.
  BOOL PressButton(int button);

  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  CString m_strCaption;
  UINT m_nStartPage = 0;

 protected:
  // The template of the sheet's window: `buttons` for the modal form.
  std::vector<uint8_t> SheetTemplate(DWORD style, DWORD ex_style, bool buttons) const;

 private:
  bool AskLeave();             // PSN_KILLACTIVE to the active page: true when it lets go
  void ShowSelected();         // shows the page the tab control has selected
  bool ApplyAll(bool ok);      // PSN_APPLY to every created page
  void Layout();
  void UpdateApply();
  LRESULT NotifyPage(CPropertyPage* page, UINT code, LPARAM lparam = 0);

  std::vector<CPropertyPage*> pages_;
  int active_ = -1;
  bool modal_sheet_ = false;
  mutable CTabCtrl tab_wrapper_;
};
