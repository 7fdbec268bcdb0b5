#pragma once
// What the collection templates share: positions, how an element is stored
// in an archive, and how a key is hashed.
#include <cstdint>
#include <type_traits>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_string.h"

// A place in a list or map; null is "no place". Opaque to users.
struct AFX_POSITION_TAG {};
using POSITION = AFX_POSITION_TAG*;
// Before the first entry of a map.
inline POSITION const BEFORE_START_POSITION = reinterpret_cast<POSITION>(intptr_t(-1));

[[noreturn]] void AfxThrowIndexError(const char16_t* what);

// Elements in an archive: numbers in their own width (bool as one byte),
// strings in the string form, objects as objects, records by their own
// Serialize, other plain records (CPoint, CRect) as their bytes; plain
// pointers and anything else throw CNotSupportedException.
template <class T>
void SerializeElements(CArchive& ar, T* elements, INT_PTR count) {
  for (INT_PTR i = 0; i < count; ++i) {
    if constexpr (std::is_same_v<T, bool>) {
      BYTE b = elements[i] ? 1 : 0;
      if (ar.IsStoring()) {
        ar << b;
      } else {
        ar >> b;
        elements[i] = b != 0;
      }
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, CString>) {
      if (ar.IsStoring())
        ar << elements[i];
      else
        ar >> elements[i];
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<CObject, std::remove_pointer_t<T>>) {
      if (ar.IsStoring()) {
        ar.WriteObject(elements[i]);
      } else {
        using object_type = std::remove_pointer_t<T>;
        elements[i] = static_cast<T>(ar.ReadObject(object_type::GetThisClass()));
      }
    } else if constexpr (std::is_pointer_v<T>) {
      AfxThrowNotSupportedException();  // plain pointers cannot be stored
    } else if constexpr (requires(T& t, CArchive& a) { t.Serialize(a); }) {
      elements[i].Serialize(ar);
    } else if constexpr (std::is_trivially_copyable_v<T>) {
      if (ar.IsStoring()) {
        ar.Write(&elements[i], sizeof(T));
      } else if (ar.Read(&elements[i], sizeof(T)) != sizeof(T)) {
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      }
    } else {
      AfxThrowNotSupportedException();
    }
  }
}

// The fewest bytes one stored element can take, to check a count read from
// an archive before anything is allocated for it.
template <class T>
constexpr ULONGLONG AfxStoredElementMinimum() {
  if constexpr (std::is_same_v<T, bool>) return 1;
  if constexpr (std::is_arithmetic_v<T>) return sizeof(T);
  if constexpr (std::is_pointer_v<T>) return 2;  // an object tag
  if constexpr (!std::is_same_v<T, CString> && !requires(T& t, CArchive& a) { t.Serialize(a); } &&
                std::is_trivially_copyable_v<T>)
    return sizeof(T);
  return 1;                                      // an 8-bit empty string, or a record
}

// Keys: integers and pointers by their value without the low four bits,
// texts by the multiply-by-33 sum of their units, the same on every run so
// that a map iterates in the same order each time.
template <class K>
UINT AfxHashKey(const K& key) {
  if constexpr (std::is_pointer_v<K>)
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  else
    return static_cast<UINT>(static_cast<uint64_t>(key)) >> 4;
}

inline UINT AfxHashKey(const CString& key) {
  UINT hash = 0;
  for (char16_t u : key.view()) hash = (hash << 5) + hash + u;
  return hash;
}
