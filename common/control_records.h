#pragma once
// The records that screen controls share with the property editor, the
// script host and the animation plug-in: the general property block of
// every control, the fill and font looks, one command of a command list and
// the command button's record, and the request records of CommandProc and
// of model data. Each library compiles this one header, so the field order
// is fixed: pointers to these records cross between the libraries.
#include <cstdint>

#include "platform/framework/afx.h"
#include "platform/win32/gdi_text.h"

// The general properties of every control, edited in place by the
// property editor (it gets the block's address from WM_USER+50).
struct PROP_CONTROL {
  BOOL bStringTable_caption = 0;
  BOOL bStringTable_tooltip = 0;
  BOOL bStringTable_other = 0;
  BOOL bWIPT = 0;
  DWORD dwStyle = 0;
  DWORD dwStyleEx = 0;
  CString strHelpString;
  CString cstrToolTip;
  CString strScriptFunc;
  CString strWindowText;
  void* pAppearance = nullptr;  // the three PROP_FILL records of a filled control
  void* pTypeData = nullptr;    // the control kind's own record
  int nClipboardIndex = 1000;
  CArray<int, int> arrSumGroup;
  float fSumLimit = 1.0f;
  int nSumMode = 1;
  int nSumOwnerID = 0;
  BOOL bUpdateOthers = 0;
  BOOL bStartDisabled = 0;
  BOOL bTabOrderEditing = 0;
  int nToolTipMode = 0;
  BOOL bActOnConditions = 0;
  int nGroupKey = 0;
  BOOL bInGroup = 0;
  int nFileVersion = 51;
  int nBuild = 468;
};

// The version pair every control record is written with.
constexpr int CONTROL_FILE_VERSION = 51;
constexpr int CONTROL_FILE_BUILD = 468;

// The font and text colour of one look (normal, focus, last clicked).
struct PROP_FONT {
  COLORREF colour = 0;
  BOOL bDefaultFont = 0;  // list entries: use the control's own font
  LOGFONTW lf{};
};

// The fill colour of one look; pFont points at the same look's font record
// in a text control.
struct PROP_FILL {
  COLORREF clrFill = 0;
  BOOL fDefaultClr = 0;  // paint with the button face whatever clrFill holds
  PROP_FONT* pFont = nullptr;
};

// One command of a command list.
struct COMMAND {
  int nSubType = 0;
  CString strCmd;
  int Type = 0;
  void Serialize(CArchive& ar);
};

using CCommandArray = CArray<COMMAND, const COMMAND&>;

// The command button's record; screens keep their activation and
// deactivation lists in the same record.
struct PROP_COMMANDBTN {
  PROP_COMMANDBTN() = default;
  PROP_COMMANDBTN(const PROP_COMMANDBTN& other) { *this = other; }
  PROP_COMMANDBTN& operator=(const PROP_COMMANDBTN& other);

  BOOL bContinueIfFalse = 0;
  BOOL bHideFrame = 0;
  BOOL bFlat = 0;
  COLORREF clrOverrideText = 0xFF000000;
  CString strHoverSound = u"none";
  CString strOnClickSound = u"none";
  COLORREF clrOverrideBack = 0xFF000000;
  BOOL bOverRideText = 0;
  BOOL bOverRideBackCol = 0;
  BOOL bUseBitmaps = 0;
  BOOL bRounded = 0;
  int nBitmapBtnPressedStyle = 0;
  int nBitmapBtnAlignment = 3;
  CString strBitmapDefault = u"none";
  CString strBitmapHover = u"none";
  CString strBitmapExtra = u"none";
  COLORREF clrExtra1 = 0xFF000000;
  COLORREF clrExtra2 = 0xFF000000;
  CString strExtra1 = u"none";
  CString strExtra2 = u"none";
  CString strExtra3 = u"none";
  BOOL bStretchBitmaps = 1;
  BOOL bShowFailureMessage = 1;
  int nCornerSize = 20;
  int nTextAlignH = 0;
  int nTextAlignV = 0;
  CCommandArray commands;
};

// The all-purpose request record of CommandProc and of the script verbs.
// It owns nothing its pointers point to. nCode is pointer-sized: some
// requests carry an address there (a name's string object).
struct GENERALCONTAINER {
  GENERALCONTAINER() = default;
  virtual ~GENERALCONTAINER() = default;
  intptr_t nCode = 0;
  void* pList = nullptr;
  void* pName = nullptr;
  void* pData = nullptr;
  CArray<UINT, UINT> ids;
  int nExtra = 0;
};

// A variable name in, a list of strings out.
class CTrevikVarData : public CObject {
  DECLARE_DYNAMIC(CTrevikVarData)

 public:
  CTrevikVarData() = default;
  ~CTrevikVarData() override = default;
  // A copy of entry `index`; empty outside the list.
  CString GetItem(int index) const;

  int nRequestID = -1;
  CString strName;
  CStringArray arrItems;
};

// One attribute of a variable (1 units, 2 comment, 8 subscript ranges, 9
// and 10 element lists, ...).
class CTrevikVarAttrib : public CTrevikVarData {
  DECLARE_DYNAMIC(CTrevikVarAttrib)

 public:
  CTrevikVarAttrib(int id, const CString& name, int attribute) : nAttribute(attribute) {
    nRequestID = id;
    strName = name;
  }
  int nAttribute = 0;
  CStringArray arrSubscripts;
};

// A run file and a variable in, the variable's time series out.
class CTrevikData : public CObject {
  DECLARE_DYNAMIC(CTrevikData)

 public:
  // The run file gets ".QDF" unless it already ends with it (any case).
  CTrevikData(int run, const CString& run_file, const CString& variable, const CString& time_base, int no_fetch,
              int points);
  ~CTrevikData() override = default;
  // Time or value at `index`; -1 outside 0 .. nPoints-1.
  float GetTime(int index) const;
  float GetValue(int index) const;
  // The series read as a step function: -1 without points, 0 when `t` lies
  // outside the times (value untouched), else 1 with the value written.
  int GetValueAtTime(float t, float* value) const;
  // Replaces the series (the fetch calls it); no points frees both arrays.
  void SetSeries(const float* times, const float* values, int count);
  // n points of time and value 0; 1.
  int SetSize(int n);
  // The series from two arrays (none for n of 0 or less).
  void SetPoints(const float* values, const float* times, int n);
  // Keeps the points whose time lies in from..to (inclusive), in order:
  // their number, or 0 with every point kept when none lies there.
  int KeepTimeRange(float from, float to);

  int nRun = -1;
  CString strRunFile;
  CString strVariable;
  CString strTimeBase;
  int nNoFetch = 0;
  int nPoints = 0;
  CArray<float, float> pTimes;
  CArray<float, float> pValues;
};
