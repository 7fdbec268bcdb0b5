#pragma once
// The tab control's pages: "Tabs" (the list of tabs; the control itself
// inserts, deletes and moves its tabs and their screens when told which
// operation to do), "Advanced" (layout, colours, the tab shown first) and
// "Disabled" (what a disabled tab control shows).
#include "common/colour_dialogs.h"
#include "prop/pages/base_page.h"

class CPropTabControl : public CBaseTabControl {
 public:
  CPropTabControl() : CBaseTabControl(527) {}
  void LoadFromRecord() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  // The operations the control carries out as it re-applies its block.
  enum operation : int { insert = 100, remove = 101, move_up = 102, move_down = 103, refresh = 104, rename = 105,
                         string_table = 106 };

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  static void Send(int operation, int tab_number);
  HWND List() const { return ::GetDlgItem(m_hWnd, 1266); }
  void SetRow(int row, const CString& text);
  void OnAdd();
  void OnDelete();
  void OnMove(int step);
};

class CPropTabAdvanced : public CBasePage {
 public:
  CPropTabAdvanced() : CBasePage(528) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The colour pickers in the record's colour order.
  static constexpr int colour_ids[7] = {1454, 1017, 1021, 1023, 1026, 1027, 1028};

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void ApplyEnabling();
  CDelvoColourPicker m_pickers[7];
};

class CPropTabAdvanced02 : public CBasePage {
 public:
  CPropTabAdvanced02() : CBasePage(551) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  CDelvoColourPicker m_picker;
};
