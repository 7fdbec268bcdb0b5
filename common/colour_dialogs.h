#pragma once
// The colour and font choosers of the main library, the property editor and
// the animation plug-in. Both keep the colour chooser's sixteen custom
// colours in the registry (the product's "Custom Colours" key), so that
// custom colours survive a restart and every chooser of the product shares
// them.
//
// How to call them:
//   CDelvoColorDialog dlg;                 // no initial colour, no parent
//   dlg.m_cc.rgbResult = current;          // then the initial-colour flag
//   dlg.m_cc.Flags |= CC_RGBINIT;
//   if (dlg.DoModal() == IDOK) current = dlg.GetColor();
//   CFontDialogEx fd(&logfont, CF_SCREENFONTS | CF_EFFECTS);
//   fd.m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
//   fd.m_cf.rgbColors = colour;
//   if (fd.DoModal() == IDOK) { fd.GetCurrentFont(&logfont); colour = fd.GetColor(); }
#include "platform/colour_picker/colour_btn.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/framework/afxwin.h"

// The registry key of the custom colours (under HKEY_CURRENT_USER).
inline constexpr const char16_t* CUSTOM_COLOURS_KEY = u"Software\\Halvora Systems UK\\Delvo\\Custom Colours\\";

// Reads (`load`) or writes the sixteen custom colours of `colours`: per
// colour i the values "Custom Colour i (R)", "(G)" and "(B)", 4-byte binary
// values; a missing or unreadable one counts as 255.
void LoadSaveCustomColours(COLORREF* colours, BOOL load);
inline void LoadCustomColours(COLORREF* colours) { LoadSaveCustomColours(colours, TRUE); }
inline void SaveCustomColours(COLORREF* colours) { LoadSaveCustomColours(colours, FALSE); }

// Always a real dialog, so that a user on a display sees it and can add
// custom colours.
class CDelvoColorDialog : public CColorDialog {
 public:
  explicit CDelvoColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  ~CDelvoColorDialog() override;
  INT_PTR DoModal() override;
};

// The colour picker whose "More Colours..." row is the product's colour
// dialog, with the custom colours every chooser shares.
class CDelvoColourPicker : public CColourPicker {
 public:
  bool ChooseOtherColour(HWND owner, COLORREF* colour) override;
};

// Asks for a colour starting from `colour`; true (and `colour` changed) on OK.
bool ChooseDelvoColour(CWnd* parent, COLORREF& colour);

// The font dialog with a free colour choice: its list of sixteen colours
// gives way to a colour button ("Color", 4002) whose chooser may pick any
// colour; the colour chosen there is the dialog's colour.
class CFontDialogEx : public CFontDialog {
 public:
  explicit CFontDialogEx(const LOGFONTW* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         HDC printer = nullptr, CWnd* parent = nullptr);
  ~CFontDialogEx() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  static constexpr int colour_button_id = 4002;
  CColorBtn m_colourButton;
};
