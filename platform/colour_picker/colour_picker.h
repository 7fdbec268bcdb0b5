#pragma once
// The colour-picker kit. CColourPicker is a push button (subclassed from a
// dialog's button) showing its colour; a click drops down a palette of 40
// colours with an "Automatic" row and a "More Colours..." row that opens the
// colour dialog. The owner hears WM_PICKER_DROPDOWN (WM_USER+1002) before
// the palette appears, WM_PICKER_CLOSEUP (+1003) when it has gone, and
// WM_PICKER_CHOSEN (+1004) only when a colour was chosen; each carries the
// colour in wParam and the button's id in lParam. A colour above 0xFFFFFF
// is the automatic choice. Headless the palette is a modal drop-down that
// the responder answers: entries 0-39 are the colours row by row, 40 the
// automatic row and 41 "More Colours...".
#include "platform/framework/afx_controls.h"
#include "platform/framework/afxwin.h"

class CColourPicker : public CButton {
 public:
  static constexpr int palette_size = 40;
  static constexpr int automatic_entry = 40;
  static constexpr int more_entry = 41;
  // The value of the automatic choice (any value above 0xFFFFFF reads so).
  static constexpr COLORREF automatic_colour = 0xFF000000;
  static const COLORREF palette[palette_size];
  static const char16_t* const palette_names[palette_size];

  CColourPicker();
  COLORREF GetColour() const { return colour_; }
  void SetColour(COLORREF colour);
  COLORREF GetColor() const { return GetColour(); }
  void SetColor(COLORREF colour) { SetColour(colour); }
  // The colour automatic stands for (drawn when the choice is automatic).
  void SetDefaultColour(COLORREF colour);
  COLORREF GetDefaultColour() const { return default_; }
  // The automatic row's text ("Automatic"; empty: no such row) and the
  // dialog row's ("More Colours..."; empty: none).
  void SetDefaultText(const char16_t* text);
  void SetCustomText(const char16_t* text);
  // Drops the palette down as a click does.
  void DropDown();
  // The "More Colours..." row: asks for any colour starting from `colour`;
  // true (and `colour` changed) when one was chosen. The layer's own asks
  // the colour dialog with custom colours kept for the process; a product
  // that keeps its custom colours elsewhere overrides it.
  virtual bool ChooseOtherColour(HWND owner, COLORREF* colour);

  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint(HDC dc);
  COLORREF colour_;
  COLORREF default_;
  CString default_text_;
  CString custom_text_;
  bool dropped_ = false;
};
