/*
 * Registers the request records' run-time classes, completes run file names and looks up list
 * items with a bounds check.
 */
#include "common/general_container.h"

IMPLEMENT_DYNAMIC(CTrevikData, CObject)
IMPLEMENT_DYNAMIC(CTrevikVarData, CObject)
IMPLEMENT_DYNAMIC(CTrevikVarAttrib, CTrevikVarData)

void CTrevikData::SetRunFile(const CString& run) {
  strRunFile = run;
  // "a.qdf" stays as it is, "run1" becomes "run1.QDF".
  if (run.GetLength() < 4 || run.Right(4).CompareNoCase(u".QDF") != 0) strRunFile += u".QDF";
}

CString CTrevikVarData::GetItem(INT_PTR index) const {
  if (index < 0 || index >= arrItems.GetSize()) return CString();
  return arrItems[index];
}
