#include "ui/screens/draw_objects.h"

#include <unordered_set>

IMPLEMENT_DYNAMIC(CDrawObj, CObject)

CDrawObjsArray::~CDrawObjsArray() { DeleteAll(); }

void CDrawObjsArray::DeleteAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  RemoveAll();
}

void CDrawObjsArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    for (INT_PTR i = 0; i < GetSize(); ++i) ar.WriteObject(GetAt(i));
    return;
  }
  const DWORD_PTR count = ar.ReadCount();
  ar.CheckRemaining(count, 2);  // every object takes at least its tag
  CDrawObjsArray loaded;
  // A shape named twice (a reference back to one already read) would be
  // deleted twice.
  std::unordered_set<CObject*> seen;
  for (DWORD_PTR i = 0; i < count; ++i) {
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CDrawObj));
    if (!object) continue;
    if (!seen.insert(object).second) throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    loaded.Add(static_cast<CDrawObj*>(object));
  }
  for (INT_PTR i = 0; i < loaded.GetSize(); ++i) Add(loaded[i]);
  loaded.RemoveAll();
}
