#pragma once
// The two model variables a value control is bound to: one for ordinary
// simulations, one for games, chosen on a page by the radios "During
// Simulation" (1382) and "During Game" (1384) over the parameter combo box
// (1125).
#include "prop/pages/base_page.h"

class CParameterBinding {
 public:
  static constexpr int combo_id = 1125;
  static constexpr int simulation_id = 1382;
  static constexpr int game_id = 1384;

  // Shows the simulation variable with "During Simulation" checked.
  static void Load(CWnd* page, const CString& simulation);
  // A click on either radio: shows the variable it chooses.
  static void OnRadio(CWnd* page, const CString& simulation, const CString& game);
  // The field the checked radio chooses.
  static CString* Field(CWnd* page, CString* simulation, CString* game);
  // The combo's text after an edit (CBN_EDITCHANGE) or a choice
  // (CBN_SELCHANGE: the chosen entry's text).
  static CString ComboText(CWnd* page, int code);
  // True for the combo's notifications that store a name.
  static bool StoresName(int id, int code);
  // A page's notification for the radios or the combo, with the record's
  // two fields (null without a record): 0 when it is not theirs, 1 when it
  // was handled, 2 when a name was stored.
  static int OnCommand(CWnd* page, int id, int code, CString* simulation, CString* game);
};
