#pragma once
// The records of the controls that set and show model values (check
// button, slider, edit box, drop list and list box). The property editor
// edits them in place through the control's `pTypeData`, so each library
// compiles this one header and the field order is fixed.
#include "common/control_records.h"
#include "platform/framework/afx_typed_array.h"

struct PROP_CHECKBUTTON {
  BOOL bToggleWIP = 0;  // toggles the project's work-in-progress flag instead
  int nID = 0;          // kept for the property editor
  int nCheck = 0;       // 1 checked, anything else unchecked
  CString strParameter;
  CString strGameParameter;  // used while a game runs, when not empty
};

struct PROP_SLIDER {
  float fLastMax = 10.0f;  // the bounds last applied to the trackbar
  float fLastMin = 0.0f;
  float fMax = 10.0f;
  float fMin = 0.0f;
  float fTickFreq = 1.0f;
  int bShowTicks = 1;
  int bSnapToTicks = 0;
  float value = 0.0f;
  CString strParameter;
  int bUseParameterBounds = 0;
  CString strMinParameter;
  CString strMaxParameter;
  CString strGameParameter;
  int bSetSpecialTime = 0;
  CString strFormat = u"%.2f";
  CString strPrefix = u"=";
  CString strSuffix;
  int bDisplayValue = 0;
};

struct PROP_EDITBOX {
  int nRunSource = 0;
  CString strRunName;
  float MinValue = 0.0f;
  float MaxValue = 0.0f;  // limits are off while equal to MinValue
  int nDecimalPlaces = 1;
  float fDelta = 1.0f;  // the spin button's step
  int nEditStyle = 7;   // kinds 7 to 17
  int nLinkID = 0;
  CString strMinParam;
  CString strMaxParam;
  CString strParameter;
  float value = -1.0f;
  int nValueKind = 2;
  CString strValueText;
  CString strGameParameter;
  int bShowCommas = 1;
  int bUseSpecialTime = 0;
  int nTimeSource = 1;
  float fDisplayTime = 0.0f;
  int nVarType = 1;  // 1 integer, 2 floating point, 3 engine string, 4 Delvo string
  int nRunToShow = 0;
  int bUseSpin = 0;
  int nGraphAction = 0;
  int bUseParams = 0;
  int nMaxStringLen = 255;
  int bAllowTextWrap = 0;
};

// One entry of a drop list or list box.
struct UDPARAM {
  float fValue = 0.0f;
  CString strName;
};

// The entries and modes shared by the drop list and the list box. The
// record owns its entries and their font records, one font record per
// entry at the same index.
struct PROP_LIST {
  PROP_LIST() = default;
  PROP_LIST(const PROP_LIST& other) { *this = other; }
  PROP_LIST& operator=(const PROP_LIST& other);
  ~PROP_LIST() { ClearItems(); }

  CTypedPtrArray<CPtrArray, UDPARAM*> arrItems;
  CTypedPtrArray<CPtrArray, PROP_FONT*> arrFonts;
  int bSelectToolVar = 0;  // list box: the workbench-variable selector
  CString strListText;
  int bAllCombinations = 0;  // subscript mode: a subscripted variable's combinations
  int bReadOnly = 0;
  CString strParameter;
  CString strGameParameter;
  int nModelViewId = 0;
  int bSelectView = 0;
  int bSelectSubscript = 0;
  CString strSubscript;

  void ClearItems();
  // Appends an entry with its font record (the record is taken over).
  void AddItem(float value, const CString& name, PROP_FONT* font);
  // Removes entry `index` with its font record.
  void RemoveItem(INT_PTR index);
  // Moves entry `from` (with its font record) to `to`; false when either
  // lies outside the entries.
  bool MoveItem(INT_PTR from, INT_PTR to);
  // The first entry whose text equals `name` without regard to case; -1.
  INT_PTR FindName(const CString& name) const;
  INT_PTR GetCount() const { return arrItems.GetSize(); }
};

struct PROP_DROPLIST : PROP_LIST {
  CString strNoSelectionText = u"ERROR!";
  int bOverrideAppearance = 0;
  int bDefaultFillColour = 1;
  PROP_FONT fontNoSelection;
  COLORREF clrNoSelectionFill = 0;
};
