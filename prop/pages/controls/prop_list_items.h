#pragma once
// The item pages of the combo box ("Combo Box", type 4) and the list box
// ("List Box", type 18): the items with their values and looks, the bound
// parameter, and the modes in which the control offers the model's views,
// a subscript range's elements or (the list box) a save list instead. The
// combo box's "Advanced" page sets what it shows without a valid choice
// and its own look.
#include "common/colour_dialogs.h"
#include "prop/pages/base_page.h"

struct PROP_DROPLIST;

class CPropListItems : public CBaseListPage {
 public:
  CPropListItems(UINT template_id, int type) : CBaseListPage(template_id), m_nType(type) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // The controls that depend on the selected item.
  virtual void UpdateItemControls();

  static constexpr int item_list = 1034;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
  bool IsCombo() const { return m_nType == 4; }
  PROP_DROPLIST* Record();

 private:
  void ApplyModeRule();
  void SelectItem(int index);
  void ShowValue(float value);
  void FillParameters(PROP_DROPLIST* record);
  void OnValueLeft();
  void OnNew();
  void OnDelete();
  void OnMove(int step);
  void EditName();
  void NameEdited(const CString& name);

  int m_nType;
  int m_nSelected = -1;
  PROP_FONT* m_pSelectedFont = nullptr;
};

class CPropDropList : public CPropListItems {
 public:
  CPropDropList() : CPropListItems(144, 4) {}
};

class CPropListBox : public CPropListItems {
 public:
  CPropListBox() : CPropListItems(536, 18) {}
};

class CPropDropList2 : public CBasePage {
 public:
  CPropDropList2() : CBasePage(550) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  ~CPropDropList2() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void UpdateEnabling();
  CDelvoColourPicker m_picker;
  HBRUSH m_swatch = nullptr;
};
