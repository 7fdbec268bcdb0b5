#pragma once
// The list box: a list of lines acting on the line the user picks. A value
// list sets a constant to the line's number and follows the constant; a
// subscript selector selects elements (several lines for a range); a view
// selector switches a model view; a workbench-variable selector makes a
// parameter the engine's workbench variable. It shares the drop list's
// record and describes itself as a drop list.
#include "common/value_control_records.h"
#include "ui/controls/control_text.h"

class CDelvoListBox : public CControlText {
  DECLARE_SERIAL(CDelvoListBox)

 public:
  CDelvoListBox();
  // A list box inserted at `point`: 90 x 60, multiple selection, scroll
  // bars, the user's default look for list boxes.
  explicit CDelvoListBox(CPoint point);
  ~CDelvoListBox() override;

  CString ActiveParameter();
  CString ExpandedSubscript();
  void FillList();
  int OnSelChange();
  bool HasList() { return GetSafeHwnd() && !m_list.bReadOnly; }
  int ListFolder(const CString& folder, const CString& pattern);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"ListBox"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  BOOL GetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_LISTBOX; }
  void SetDesignMode(BOOL) override {}
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  CString GetBoundVariable() override { return m_list.strParameter; }
  CStringArray* GetItemTexts() override;
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_DROPLIST m_list;
  int nShownItem = -1;

 private:
  void RecreateWindow();
  void PaintReadOnly();
  CString LineText(int index);
  CStringArray m_itemTexts;
};
