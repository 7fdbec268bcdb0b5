#pragma once
// A screen's background pages: "Fill" (the fill colour or the window's
// own, and a gradient) and "Image" (a picture of the project's image
// folder and how it is laid out).
#include "common/colour_dialogs.h"
#include "prop/pages/base_page.h"

class CPropScreenFill : public CBasePage {
 public:
  CPropScreenFill() : CBasePage(155) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void OnColourChosen(int id, COLORREF colour);
  CDelvoColourPicker m_fill;
  CDelvoColourPicker m_gradient;
};

class CPropScreenBmp : public CBasePage {
 public:
  CPropScreenBmp() : CBasePage(154) {}
  void LoadFromRecord() override;

  // The picture layouts' radio buttons, by `bmpType` (0 none ... 7 stretch).
  static constexpr int layout_buttons[8] = {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1122};

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  int CheckedLayout() const;
};
