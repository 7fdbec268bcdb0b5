/*
 * Copies a screen's settings field by field and resets them by assigning a freshly made record,
 * whose member initialisers hold the defaults; a field left out of the assignment would be neither
 * copied, reset nor carried over by the copy constructor.
 */
#include "common/screen_settings.h"

PROP_SCREEN& PROP_SCREEN::operator=(const PROP_SCREEN& o) {
  if (this == &o) return *this;
  bmpType = o.bmpType;
  fDefaultClr = o.fDefaultClr;
  FillColour = o.FillColour;
  GradientColour = o.GradientColour;
  GradientType = o.GradientType;
  strBitmapFile = o.strBitmapFile;
  cmdActivation = o.cmdActivation;
  cmdDeactivation = o.cmdDeactivation;
  // Copy replaces what the target array held, so assigning a new record's empty arrays empties it.
  arrLinkedScreens.Copy(o.arrLinkedScreens);
  arrLinkedIds.Copy(o.arrLinkedIds);
  fUseTemplate = o.fUseTemplate;
  strTemplateScreen = o.strTemplateScreen;
  fCopyAll = o.fCopyAll;
  fCopyBackgrounds = o.fCopyBackgrounds;
  fCopyControls = o.fCopyControls;
  fCopyActivation = o.fCopyActivation;
  fCopyDeactivation = o.fCopyDeactivation;
  fCopyDrawObjects = o.fCopyDrawObjects;
  fCopyEmbedded = o.fCopyEmbedded;
  nScreenKind = o.nScreenKind;
  strTitle = o.strTitle;
  fStringTable = o.fStringTable;
  strOpenScript = o.strOpenScript;
  fOpenScriptFirst = o.fOpenScriptFirst;
  strCloseScript = o.strCloseScript;
  fCloseScriptFirst = o.fCloseScriptFirst;
  fOverrideClose = o.fOverrideClose;
  strOverrideCloseScript = o.strOverrideCloseScript;
  xMiniPos = o.xMiniPos;
  yMiniPos = o.yMiniPos;
  xMiniPosPlayer = o.xMiniPosPlayer;
  yMiniPosPlayer = o.yMiniPosPlayer;
  fTabDisabled = o.fTabDisabled;
  return *this;
}

// Assigns in place, so the record keeps the address the property editor works through.
void PROP_SCREEN::Reset() { *this = PROP_SCREEN(); }
