#pragma once
// PROP_TABCONTROL: a tab control's settings, its tab labels and its pages
// (one screen document a tab). The property editor edits the record in
// place through the control's type-data pointer (its "Tabs", "Advanced" and
// "Disabled" pages), so the field order is shared with it.
#include "platform/framework/afx.h"
#include "platform/framework/afx_typed_array.h"

class CControlDocument;

struct PROP_TABCONTROL {
  // The labels in tab order (string-table numbers when the control's
  // string-table flag is set).
  CStringArray arrTabNames;
  // One screen document a tab, in the same order. Held by the control until
  // its window exists; then the page frames' documents. The control writes
  // the pages itself, so the list holds plain pointers: the property editor
  // sees the record without knowing the document class.
  CTypedPtrArray<CPtrArray, CControlDocument*> arrPages;
  int bFixedWidthTabs = 0;
  int bFourButtons = 0;
  int bAutoHideButtons = 0;
  int bButtonsAfter = 0;
  int bDefaultTabColours = 1;
  int nAlignment = 0;  // 0 top, 1 bottom, 2 left, 3 right
  int nTabHeight = 20;
  COLORREF clrBackSelected = 0;
  COLORREF clrBack = 0;
  COLORREF clrTextSelected = 0;
  COLORREF clrText = 0;
  COLORREF clrNonTabArea = 0;
  COLORREF clrBackDisabled = 0;
  COLORREF clrTextDisabled = 0;
  CString strDisabledMessage;
  COLORREF clrDisabledFill = 0;
  int bDefaultDisabledFill = 1;
  int nStartupTab = 0;
};
