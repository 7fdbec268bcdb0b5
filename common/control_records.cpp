/*
 * Holds the working parts of the shared records: archiving a command, copying a button record, and
 * keeping a variable's time series. The series lives in two parallel arrays plus a point count,
 * and its setters replace all three together. The count can be set before any points arrive, so
 * the readers check it against the array sizes as well.
 */
#include "common/control_records.h"

#include <vector>

IMPLEMENT_DYNAMIC(CTrevikVarData, CObject)
IMPLEMENT_DYNAMIC(CTrevikVarAttrib, CTrevikVarData)
IMPLEMENT_DYNAMIC(CTrevikData, CObject)

void COMMAND::Serialize(CArchive& ar) {
  // Both branches must keep the same field order, since the archive holds no field names.
  if (ar.IsStoring()) {
    ar << nSubType << strCmd << Type;
  } else {
    ar >> nSubType >> strCmd >> Type;
  }
}

// The copy constructor comes through here too, so a field added to the record must be added to
// this list or copies will keep its default.
PROP_COMMANDBTN& PROP_COMMANDBTN::operator=(const PROP_COMMANDBTN& o) {
  if (this == &o) return *this;
  bContinueIfFalse = o.bContinueIfFalse;
  bHideFrame = o.bHideFrame;
  bFlat = o.bFlat;
  clrOverrideText = o.clrOverrideText;
  strHoverSound = o.strHoverSound;
  strOnClickSound = o.strOnClickSound;
  clrOverrideBack = o.clrOverrideBack;
  bOverRideText = o.bOverRideText;
  bOverRideBackCol = o.bOverRideBackCol;
  bUseBitmaps = o.bUseBitmaps;
  bRounded = o.bRounded;
  nBitmapBtnPressedStyle = o.nBitmapBtnPressedStyle;
  nBitmapBtnAlignment = o.nBitmapBtnAlignment;
  strBitmapDefault = o.strBitmapDefault;
  strBitmapHover = o.strBitmapHover;
  strBitmapExtra = o.strBitmapExtra;
  clrExtra1 = o.clrExtra1;
  clrExtra2 = o.clrExtra2;
  strExtra1 = o.strExtra1;
  strExtra2 = o.strExtra2;
  strExtra3 = o.strExtra3;
  bStretchBitmaps = o.bStretchBitmaps;
  bShowFailureMessage = o.bShowFailureMessage;
  nCornerSize = o.nCornerSize;
  nTextAlignH = o.nTextAlignH;
  nTextAlignV = o.nTextAlignV;
  // CArray has no assignment of its own; Copy replaces the target's list with separate elements.
  commands.Copy(o.commands);
  return *this;
}

CString CTrevikVarData::GetItem(int index) const {
  if (index < 0 || index >= arrItems.GetSize()) return CString();
  return arrItems[index];
}

CTrevikData::CTrevikData(int run, const CString& run_file, const CString& variable, const CString& time_base,
                         int no_fetch, int points)
    : nRun(run), strRunFile(run_file), strVariable(variable), strTimeBase(time_base), nNoFetch(no_fetch),
      nPoints(points) {
  // "run1" becomes "run1.QDF" and "run.csv" becomes "run.csv.QDF", while "run1.qdf" stays as it
  // is.
  if (strRunFile.GetLength() < 4 || strRunFile.Right(4).CompareNoCase(u".QDF") != 0) strRunFile += u".QDF";
}

float CTrevikData::GetTime(int index) const {
  // A new object may have nPoints of 10 and empty arrays, so both limits are needed.
  if (index < 0 || index >= nPoints || index >= pTimes.GetSize()) return -1.0f;
  return pTimes[index];
}

float CTrevikData::GetValue(int index) const {
  if (index < 0 || index >= nPoints || index >= pValues.GetSize()) return -1.0f;
  return pValues[index];
}

// The arrays are emptied before copying, so the sources must not be this object's own arrays.
void CTrevikData::SetSeries(const float* times, const float* values, int count) {
  pTimes.RemoveAll();
  pValues.RemoveAll();
  nPoints = count > 0 ? count : 0;
  for (int i = 0; i < nPoints; ++i) {
    pTimes.Add(times[i]);
    pValues.Add(values[i]);
  }
}

int CTrevikData::SetSize(int n) {
  pTimes.RemoveAll();
  pValues.RemoveAll();
  nPoints = n > 0 ? n : 0;
  pTimes.SetSize(nPoints);
  pValues.SetSize(nPoints);
  for (int i = 0; i < nPoints; ++i) pTimes[i] = pValues[i] = 0.0f;
  return 1;
}

// Takes values first, the reverse of SetSeries.
void CTrevikData::SetPoints(const float* values, const float* times, int n) { SetSeries(times, values, n); }

int CTrevikData::KeepTimeRange(float from, float to) {
  const int n = static_cast<int>(pTimes.GetSize() < nPoints ? pTimes.GetSize() : nPoints);
  std::vector<float> times, values;
  for (int i = 0; i < n; ++i)
    if (from <= pTimes[i] && pTimes[i] <= to) {
      times.push_back(pTimes[i]);
      values.push_back(i < pValues.GetSize() ? pValues[i] : -1.0f);
    }
  // Returns before SetSeries, which would otherwise clear the series.
  if (times.empty()) return 0;
  SetSeries(times.data(), values.data(), static_cast<int>(times.size()));
  return nPoints;
}

// Needs times in rising order. With times 0, 1, 2 and values 5, 7, 9, a time of 1.5 gives 7, 2
// gives 9 and 3 returns 0.
int CTrevikData::GetValueAtTime(float t, float* value) const {
  const int n = static_cast<int>(pValues.GetSize() < nPoints ? pValues.GetSize() : nPoints);
  if (n <= 0) return -1;
  // A single point counts as constant: its value answers for any time, even one outside the
  // series.
  if (n == 1) {
    *value = pValues[0];
    return 1;
  }
  if (t < pTimes[0] || t > pTimes[n - 1]) return 0;
  for (int i = 0; i + 1 < n; ++i) {
    // The interval is open at its end, so of two points with equal times the later one wins.
    if (pTimes[i] <= t && t < pTimes[i + 1]) {
      *value = pValues[i];
      return 1;
    }
  }
  *value = pValues[n - 1];
  return 1;
}
