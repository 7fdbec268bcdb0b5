#pragma once
// "Appearance": the control's looks (normal, focused, last clicked): fill
// colour, the default-colour switch and the font, and the conditions that
// choose between them.
#include "common/colour_dialogs.h"
#include "prop/pages/base_page.h"

class CPropAppearance : public CBasePage {
 public:
  CPropAppearance() : CBasePage(138) {}
  ~CPropAppearance() override;
  void LoadFromRecord() override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The look a condition shows: 0 normal, 1 last clicked, 2 focused.
  static int LookOfCondition(int condition);
  // Types whose fill controls are shown, and those whose colour is fixed.
  static bool ShowsFill(int type);
  static bool FillLocked(int type);

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void LoadCondition(int condition);
  PROP_FILL* Look();
  int Condition() const;
  void OnColourChosen(COLORREF colour);

  CDelvoColourPicker m_picker;
  HBRUSH m_swatch = nullptr;
  COLORREF m_swatchColour = 0;
};
