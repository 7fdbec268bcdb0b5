#pragma once
// A screen's own settings pages: "Template Screen" (the screen another one
// is built on and what is copied from it) and "Advanced" (title, the
// scripts run on opening and closing, the mini screen's close button).
// Both edit the screen's record in place and only while a screen is shown.
#include "prop/pages/base_page.h"

struct PROP_SCREEN;

class CPropScreenTemplate : public CBasePage {
 public:
  CPropScreenTemplate() : CBasePage(540) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void EnableControls();
  void StoreAll(PROP_SCREEN* record);
};

class CPropScreenAdvanced : public CBasePage {
 public:
  CPropScreenAdvanced() : CBasePage(545) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void EnableControls(const PROP_SCREEN* record);
};
