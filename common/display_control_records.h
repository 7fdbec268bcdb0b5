#pragma once
// The type records of the screen controls that show rather than set
// (frames, radio buttons, model and tool views, animation and custom
// controls, the media player), which the property editor edits in place
// through the control's type-data pointer: the field order is fixed.
#include "platform/framework/afx.h"

class CAnimBase;

// A static frame: its look, picture file or embedded screen.
struct PROP_STATICFRAME {
  int nFrameType = 0;  // the editor's choice: 0 frame, 1 image, 2 mini screen
  DWORD dwStaticStyle = 0x1008;  // grey frame, sunken
  CString strAdditionalInfo;     // the picture file or the screen name
  int nAdditionalFrameType = 1;  // 1 image, 2 embedded screen, 3 plain frame
  BOOL bFillFrame = 0;
  COLORREF clrFill = 0;  // the button face, set by the control
  BOOL bDefaultColour = 0;
};

// A radio button's value and the variables it sets.
struct PROP_RADIOBTN {
  float fValue = 0.0f;
  CString strVariable;
  CString strGameVariable;
};

// A model view: the view request handed to the engine.
struct PROP_MODELVIEW {
  int nReserved = 0;
  int nView = 1;  // counted from 1
  BOOL bShowScrollbars = 1;
  int nZoom = 75;  // percent
  int nReserved2 = 0;
  HWND hWndView = nullptr;
};

// An engine tool view: which tool, on which variable.
struct PROP_TOOLVIEW {
  BOOL bUseWorkbenchVariable = 1;
  CString strCategory = u"WORKBENCH>";  // or "CUSTOM>" for the model's custom graphs
  CString strTool = u"Graph";
  CString strVariable;
  CString strReserved;
};

// The tool request a tool view hands to the engine.
struct TOOLVIEW_REQUEST {
  int nRequestTag = -1;
  CString strCommand;
  HWND hWndTool = nullptr;
  int nToolArg = 0;
  BYTE bBusy = 0;
};

// An animation control: the variable that drives the object of a kind
// the animation plug-in makes.
struct PROP_ANIMATION {
  CString strVariable = u"Time";
  CString strSecond;
  CString strKind = u"Meter";
  void** ppfnCreate = nullptr;
  void** ppfnListNames = nullptr;
  CAnimBase* pAnimation = nullptr;
};

// A custom control: the kind asked of the customer's extension library.
struct PROP_CUSTOM {
  CString strKind = u"Bar";
  void** ppfnCreate = nullptr;
  void** ppfnListNames = nullptr;
  void* pCustom = nullptr;
};
