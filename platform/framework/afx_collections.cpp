// Run-time classes of the typed collections, and their index errors.
#include "platform/framework/afx_array.h"
#include "platform/framework/afx_list.h"
#include "platform/framework/afx_map.h"

// Gives the collection templates one out-of-line function for index errors, thrown as
// CInvalidArgException, and defines the run-time class data of the typed collections.
void AfxThrowIndexError(const char16_t* what) { throw CInvalidArgException(what); }

// Collections with plain pointers as keys or values are IMPLEMENT_DYNAMIC only, as
// SerializeElements throws for such pointers; the others can be stored in an archive.
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_SERIAL(CUIntArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
