#pragma once
// The pages of the controls whose object another library makes: the
// animation ("Animation": the variable and the kind, whose own settings
// the kind edits), the custom control ("Custom Control": the kind) and the
// media player ("Media": the player kind).
#include "prop/pages/base_page.h"

class CPropAnim : public CBasePage {
 public:
  CPropAnim() : CBasePage(137) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};

class CPropCustom : public CBasePage {
 public:
  CPropCustom() : CBasePage(143) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};

class CPropVideo : public CBasePage {
 public:
  CPropVideo() : CBasePage(530) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};
