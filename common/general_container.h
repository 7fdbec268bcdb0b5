#pragma once
// The request records that Delvo, its property editor, its script library and
// its plug-ins pass to one another through CommandProc. None of them owns
// what its pointers point to: the caller keeps strings, arrays and windows
// alive until the request returns.
#include <cstdint>
#include <vector>

#include "platform/framework/afx.h"
#include "platform/win32/window.h"

// The parameter block of a request. nCode is pointer-sized because several
// requests carry an address in it (a string object, a list box window).
struct GENERALCONTAINER {
  GENERALCONTAINER() = default;
  virtual ~GENERALCONTAINER() = default;
  GENERALCONTAINER(const GENERALCONTAINER&) = delete;
  GENERALCONTAINER& operator=(const GENERALCONTAINER&) = delete;

  intptr_t nCode = 0;
  void* pList = nullptr;
  void* pName = nullptr;
  void* pData = nullptr;
  CDWordArray ids;
  int nExtra = 0;
};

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
struct DELVOTOOLREQUEST {
  CString strCommand;
  HWND hWindow = nullptr;
  int nExtra = 0;
};

// A run's time series of one variable, asked from the engine: the run file
// and variable go in, the points come out.
class CTrevikData : public CObject {
  DECLARE_DYNAMIC(CTrevikData)

 public:
  CTrevikData() = default;
  // The run file; ".QDF" is appended unless the name already ends with it.
  void SetRunFile(const CString& run);

  int nRun = -1;
  CString strRunFile;
  CString strVariable;
  CString strTimeBase = u"Time";
  int nNoFetch = 0;
  int nPoints = 0;
  std::vector<float> pTimes;
  std::vector<float> pValues;
};

// A variable name in, the engine's list of one attribute of it out.
class CTrevikVarData : public CObject {
  DECLARE_DYNAMIC(CTrevikVarData)

 public:
  CTrevikVarData() = default;
  // Entry `index` of the answer; empty outside it.
  CString GetItem(INT_PTR index) const;

  int nRequestID = -1;
  CString strName;
  CStringArray arrItems;
};

class CTrevikVarAttrib : public CTrevikVarData {
  DECLARE_DYNAMIC(CTrevikVarAttrib)

 public:
  CTrevikVarAttrib() = default;
  int nAttribute = 0;
  CStringArray arrSubscripts;
};
