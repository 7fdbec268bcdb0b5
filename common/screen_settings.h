#pragma once
// PROP_SCREEN: a screen's own settings (background, command lists, linked
// controls, template, title and scripts, mini-screen positions). The
// property editor edits the record in place through its address, so the
// field order and widths are shared with it.
#include "common/control_records.h"
#include "platform/framework/afx.h"

struct PROP_SCREEN {
  PROP_SCREEN() = default;
  PROP_SCREEN(const PROP_SCREEN& other) { *this = other; }
  PROP_SCREEN& operator=(const PROP_SCREEN& other);
  // Every field to its default, both lists and both linked arrays empty.
  void Reset();

  int bmpType = 0;  // 0 none, 1 tile, 2 centre, 3-6 corners, 7 stretch
  int fDefaultClr = 1;
  COLORREF FillColour = 0xC0C0C0;
  COLORREF GradientColour = 0xFFFFFF;
  int GradientType = 0;  // 0 none, 1 vertical, 2 horizontal
  CString strBitmapFile;
  PROP_COMMANDBTN cmdActivation;
  PROP_COMMANDBTN cmdDeactivation;
  CStringArray arrLinkedScreens;
  CStringArray arrLinkedIds;
  int fUseTemplate = 0;
  CString strTemplateScreen;
  int fCopyAll = 0;
  int fCopyBackgrounds = 0;
  int fCopyControls = 0;
  int fCopyActivation = 0;
  int fCopyDeactivation = 0;
  int fCopyDrawObjects = 0;
  int fCopyEmbedded = 0;
  int nScreenKind = 0;  // not saved: 0 main view, 1 mini screen, 3 tab page
  CString strTitle;
  int fStringTable = 0;
  CString strOpenScript;
  int fOpenScriptFirst = 1;
  CString strCloseScript;
  int fCloseScriptFirst = 1;
  int fOverrideClose = 0;
  CString strOverrideCloseScript;
  int xMiniPos = -9999, yMiniPos = -9999;
  int xMiniPosPlayer = -9999, yMiniPosPlayer = -9999;
  int fTabDisabled = 0;
};
