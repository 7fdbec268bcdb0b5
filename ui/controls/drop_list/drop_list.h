#pragma once
// The drop list: a drop-down list bound to the model. A value list sets
// its variable to the chosen entry's number and shows the entry whose
// number the variable holds; a view list switches a model view control;
// a subscript list selects an element. Read-only, it draws the matching
// entry's text; when no entry matches, a no-selection text lies over it.
#include "common/value_control_records.h"
#include "ui/controls/control_text.h"

class CNoSelectionText;

class CDropList : public CControlText {
  DECLARE_SERIAL(CDropList)

 public:
  CDropList();
  ~CDropList() override;

  // A drop list placed by the screen editor at `point`: 60 x 60, a
  // drop-down list, the user's default look for drop lists.
  void PlaceAt(CPoint point);
  PROP_LIST* GetListRecord() { return &m_list; }
  CString ActiveParameter();
  void FillList();
  void OnSelEndOk();
  // The small combo operations: -1 without a list window.
  int AddText(const CString& text);
  int CurrentSelection();
  int SelectIndex(int index);
  int ResetList();
  bool HasList();
  void ShowNoSelectionText(bool show);
  CNoSelectionText* NoSelectionText() { return m_pNoSelection; }
  int ListFolder(const CString& folder, const CString& pattern);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"DropList"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  BOOL GetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_DROPLIST; }
  void ScaleControl(float fx, float fy) override;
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
  void PaintReadOnly();
  void ShowSubscriptSelection(const CString& range);
  bool ApplyNoSelectionSettings();
  void DeleteNoSelectionText();

  CNoSelectionText* m_pNoSelection = nullptr;
  CStringArray m_itemTexts;
};

// The drop list's XML element (the list box describes itself the same way).
void WriteDropListXml(std::ostream& out, const PROP_LIST& list);
