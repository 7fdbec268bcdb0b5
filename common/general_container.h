#pragma once
// Request records of Delvo's own requests, beside the shared ones of
// control_records.h (GENERALCONTAINER, CTrevikData, the variable requests).
#include "common/control_records.h"
#include "platform/framework/afx.h"
#include "platform/win32/window.h"

// The value record of the value requests: a value and the variable's name.
struct DELVOVALUE {
  float fValue = 0.0f;
  CString strName;
};

// Engine operation 10: a sketch view shown in a window.
struct DELVOSKETCHREQUEST {
  int nView = 1;
  int nOption1 = 0;
  int nOption2 = 0;
  HWND hWindow = nullptr;
};

// Engine operation 11: a tool command run into a window.
// Engine operation 4: a graph's variable handed to the engine by the hosts
// that feed graphs step by step.
struct DELVOGRAPHSERIESREQUEST {
  int nControlID = 0;
  CString strVariable;
};

struct DELVOTOOLREQUEST {
  CString strCommand;
  HWND hWindow = nullptr;
  int nExtra = 0;
};
