#pragma once
// The in-place editors of list items. CListBoxEdit is an edit box laid over
// one item (with a "..." button, CBtnOption, in modes 1-3); CListBoxCombo a
// drop-down list laid over one. Each reports its result to the page (or
// the notification window) with WM_COMMAND and destroys itself when it
// loses the focus; Enter commits, Esc discards.
#include "common/control_records.h"
#include "platform/framework/afx_controls.h"
#include "platform/framework/afxwin.h"

// The results the in-place editors send (WM_COMMAND wParam).
constexpr WPARAM LBE_COMMITTED = 33;      // lParam: the COMMAND (modes 0-2) or a CString* (mode 3)
constexpr WPARAM LBE_TYPE_TEXT = 34;      // mode 2, after 33: the edit's text
constexpr WPARAM LBC_COMMITTED = 22;      // lParam: the index, or a CString* in mode 2
constexpr WPARAM BTN_OPTION_FILLED = 11;  // from the "..." button to its edit: the COMMAND

class CBtnOption;

class CListBoxEdit : public CEdit {
 public:
  CListBoxEdit(const COMMAND& command, int mode);
  CListBoxEdit(const COMMAND& command, CWnd* notify, int mode);

  int Mode() const { return m_nMode; }
  COMMAND& Command() { return m_command; }
  void SetLimitText(int limit) { SendMessage(EM_LIMITTEXT, WPARAM(limit)); }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  friend class CBtnOption;
  void Commit();
  HWND NotifyTarget() const;

  COMMAND m_command;
  CString m_strText;
  int m_nMode = 0;
  CWnd* m_pNotify = nullptr;
  int m_bCancelled = 0;
  CBtnOption* m_pButton = nullptr;
};

// The "..." button inside an in-place edit: opens the command dialog of
// the item's type (in mode 2 after asking for the type).
class CBtnOption : public CButton {
 public:
  explicit CBtnOption(CListBoxEdit* edit) : m_pEdit(edit) {}
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;
  int m_bBusy = 0;

 private:
  void OnClicked();
  CListBoxEdit* m_pEdit;
};

class CListBoxCombo : public CComboBox {
 public:
  explicit CListBoxCombo(int mode) : m_nMode(mode) {}
  void AddStrings(int count, const CString* texts);
  // The project's screen files (request 104/80 with the pattern "\*.QNN").
  void FillScreenFiles();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  void Commit();
  int m_nMode;
  int m_bCancelled = 0;
  int m_nSelected = -1;
};
