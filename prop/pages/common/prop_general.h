#pragma once
// "General": the part of a control's property block that every control
// has: caption, tooltip, border and extended bits, help ID, tab order and
// the control's script function.
#include "prop/pages/base_page.h"

class CPropGeneral : public CBasePage {
 public:
  CPropGeneral() : CBasePage(147) {}
  void LoadFromRecord() override;
  // Enables "Description" and the tooltip edit by the type and the box.
  void UpdateControls();
  // Closing the sheet ends tab-order numbering.
  void SwitchNumberingOff();
  int NumberingMode() const { return m_nNumbering; }

  // Which controls apply to which types.
  static bool HasCaption(int type);
  static bool HasTooltip(int type);
  static bool HasScript(int type);
  static bool HasUpdateOthers(int type);
  static bool HasWip(int type);
  static bool HasTransparent(int type);
  static bool HasDisabled(int type);

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void OnTabOrder();
  void OnScript();
  int m_nNumbering = 0;
};
