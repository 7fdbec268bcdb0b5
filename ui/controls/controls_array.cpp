#include "ui/controls/controls_array.h"

#include <unordered_set>

#include "ui/controls/control.h"

CControlsArray::~CControlsArray() { DeleteAll(); }

void CControlsArray::DeleteAll() {
  while (GetSize() > 0) {
    CControl* control = GetAt(0);
    RemoveAt(0);
    try {
      if (control && control->GetSafeHwnd()) {
        control->bClosing = TRUE;
        control->DestroyWindow();
      }
      delete control;
    } catch (...) {
    }
  }
}

void CControlsArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    DWORD_PTR count = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (GetAt(i) && !GetAt(i)->IsTemporary()) ++count;
    ar.WriteCount(count);
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (GetAt(i) && !GetAt(i)->IsTemporary()) ar.WriteObject(GetAt(i));
    return;
  }
  // The count is not trusted for an allocation: objects are appended as
  // they are read, and a count past the data ends in the archive's
  // end-of-file exception.
  const DWORD_PTR count = ar.ReadCount();
  // A damaged file can name one control twice (a reference back to an
  // object already read): the list would then delete it twice.
  std::unordered_set<CObject*> seen;
  for (DWORD_PTR i = 0; i < count; ++i) {
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CControl));
    if (!object) continue;
    if (!seen.insert(object).second) throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    Add(static_cast<CControl*>(object));
  }
}
