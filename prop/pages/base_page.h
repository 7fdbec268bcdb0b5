#pragma once
// The bases of every page of the property sheet. A page holds no copy of
// the record it edits: it reloads from the selected object's record each
// time it becomes active (LoadFromRecord) and writes every change through
// at once.
#include "common/control_records.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"

class CIconButton;

// Sent by the sheet to a page to reload it from the record (the page's own
// notifications while it refills are not edits).
constexpr UINT WM_PROP_RELOAD = WM_USER + 51;

class CBasePage : public CPropertyPage {
 public:
  explicit CBasePage(UINT template_id = 0);

  // After each page-set rebuild, with the page's index; 1.
  virtual int OnAddedToSheet(int index);
  // The caption of the sheet's tab `index`; 0 without a tab control.
  virtual int SetTabCaption(int index, const CString& caption);
  // The page's index in the sheet, -1 when not in it, 0 without a sheet.
  virtual int GetSheetIndex();
  // Fills the page's controls from the selected object's record.
  virtual void LoadFromRecord() {}

  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  // A control's notification (from OnCommand): the page's handlers. The
  // notifications that loading a record causes (EN_CHANGE of programmatic
  // text) never reach it.
  virtual BOOL OnControlCommand(int /*id*/, int /*code*/, HWND /*control*/) { return FALSE; }
  // True while LoadFromRecord fills the controls.
  bool Loading() const { return m_nLoading > 0; }
  // LoadFromRecord with the page's own notifications held back.
  void Reload();

  // Small helpers over the page's controls.
  CString ItemText(int id) const;
  void SetItemText(int id, const CString& text);
  int IsChecked(int id) const;
  void SetCheck(int id, int check);
  void EnableItem(int id, BOOL enable);
  // The edit's text as a signed integer (0 when it holds none).
  int ItemInt(int id) const;
  void SetItemInt(int id, int value);
  CComboBox* Combo(int id);

  int m_nLoading = 0;
  // Set while a field left is taken: the box that refuses it takes the
  // focus, which leaves the field again, and that is no second leaving.
  bool m_bTakingField = false;
};

// A page with a list of items and its four icon buttons: New (1187),
// Delete (1186), Move up (1188), Move down (1189).
class CBaseListPage : public CBasePage {
 public:
  explicit CBaseListPage(UINT template_id);
  ~CBaseListPage() override;
  // The command an in-place edit of the current item starts from.
  virtual COMMAND GetCurrentCommand();
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 protected:
  CIconButton* m_pButtons[4] = {};
};

// The base of the tab control's "Tabs" page: the name list (1266) with
// in-place editing.
class CBaseTabControl : public CBaseListPage {
 public:
  explicit CBaseTabControl(UINT template_id);
  COMMAND GetCurrentCommand() override;
  BOOL OnInitDialog() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
  // Opens the in-place editor over the name in row `index`, with the
  // focus (its text selected: what is typed replaces it).
  void EditName(int index);
  int m_nSelected = -1;
};

// The base of every modal dialog a page opens for an item: centred on the
// sheet, and writing its result into a COMMAND.
class CBaseCmdDlg : public CDialog {
 public:
  CBaseCmdDlg(UINT template_id, CWnd* parent);
  virtual void GetCommand(COMMAND* command) = 0;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  INT_PTR DoModal() override;
};
