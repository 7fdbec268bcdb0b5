/*
 * Keeps elements in a std::vector behind signed indexes, with one template doing the work and
 * small derived classes fixing the element type. Element access goes through Check, while
 * SetAtGrow and InsertAt accept positions past the end and fill the gap with value-initialised
 * elements. Pointers, references and iterators into the array last only until a call that changes
 * its size. Arrays of pointers do not own what they point to: removing or clearing elements
 * deletes nothing. Serialize uses one path for both directions, sizing the array first when
 * loading and then handing its storage to SerializeElements.
 */
#pragma once
// Arrays: the CArray template and the typed arrays. An index outside the
// array throws CInvalidArgException (callers catch it where an index comes
// from data). CObArray, CStringArray, CDWordArray, CUIntArray, CWordArray
// and CByteArray store themselves: a count, then the elements.
#include <algorithm>
#include <vector>

#include "platform/framework/afx_collection_support.h"
#include "platform/framework/afx_object.h"

// ARG_TYPE is how values are passed in: a const reference by default, plain values in the number
// and pointer arrays below.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_data.empty(); }
  // Gives -1 for an empty array, so a loop that runs up to and including it does nothing.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }

  // New elements are value-initialised (0 for numbers and pointers).
  void SetSize(INT_PTR new_size, INT_PTR grow_by = -1) {
    // A smaller size drops the elements at the end, and a larger one keeps those already there.
    if (new_size < 0) AfxThrowIndexError(u"Negative array size.");
    if (grow_by > 0) m_grow_by = grow_by;
    m_data.resize(static_cast<size_t>(new_size));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return m_data[Check(i)]; }
  TYPE& GetAt(INT_PTR i) { return m_data[Check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE value) { m_data[Check(i)] = value; }
  TYPE& ElementAt(INT_PTR i) { return m_data[Check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return m_data[Check(i)]; }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  // Grows the array when `i` is past its end.
  void SetAtGrow(INT_PTR i, ARG_TYPE value) {
    if (i < 0) AfxThrowIndexError(u"Negative array index.");
    if (i >= GetSize()) {
      TYPE copy = value;  // value may live in this array
      m_data.resize(static_cast<size_t>(i) + 1);
      m_data[static_cast<size_t>(i)] = std::move(copy);
      return;
    }
    m_data[static_cast<size_t>(i)] = value;
  }
  INT_PTR Add(ARG_TYPE value) {
    m_data.push_back(value);
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& other) {
    const INT_PTR first = GetSize();
    if (&other == this) {
      // A vector may not insert a range of itself, since growing would invalidate the iterators
      // being read; hence the copy when an array is appended to itself.
      std::vector<TYPE> copy(m_data);
      m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
      m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    }
    return first;
  }
  void Copy(const CArray& other) {
    if (&other != this) m_data = other.m_data;
  }
  // An index past the end grows the array to it first.
  void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1) {
    if (i < 0 || count < 0) AfxThrowIndexError(u"Negative array index.");
    // Copied first because value may refer to an element of this array, which the resize below
    // could move.
    TYPE copy = value;
    // With 3 elements, inserting 2 copies at index 5 first grows the array to 5 and then inserts,
    // leaving 7, with elements 3 and 4 value-initialised.
    if (i > GetSize()) m_data.resize(static_cast<size_t>(i));
    m_data.insert(m_data.begin() + i, static_cast<size_t>(count), copy);
  }
  void InsertAt(INT_PTR start, const CArray* other) {
    if (!other || start < 0) AfxThrowIndexError(u"Bad array insertion.");
    // The copy also lets an array be inserted into itself.
    const std::vector<TYPE> copy(other->m_data);
    if (start > GetSize()) m_data.resize(static_cast<size_t>(start));
    m_data.insert(m_data.begin() + start, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    // The range must lie wholly inside the array. A count of 0 is accepted even at the end and
    // removes nothing.
    if (i < 0 || count < 0 || i + count > GetSize()) AfxThrowIndexError(u"Array index out of range.");
    m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_data.size()));
    } else {
      const DWORD_PTR count = ar.ReadCount();
      // Must come before SetSize: the count is taken from the data, and this refuses one that the
      // remaining bytes cannot hold. With a minimum of 4 bytes an element, a count of 1,000,000
      // needs 4,000,000 bytes left.
      ar.CheckRemaining(count, AfxStoredElementMinimum<TYPE>());
      SetSize(static_cast<INT_PTR>(count));
    }
    SerializeElements<TYPE>(ar, m_data.data(), GetSize());
  }

  // Range-for over the elements.
  auto begin() { return m_data.begin(); }
  auto end() { return m_data.end(); }
  auto begin() const { return m_data.begin(); }
  auto end() const { return m_data.end(); }

 protected:
  size_t Check(INT_PTR i) const {
    // Tested while still signed, since a negative index cast to size_t would become a huge one.
    if (i < 0 || i >= GetSize()) AfxThrowIndexError(u"Array index out of range.");
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> m_data;
  INT_PTR m_grow_by = 0;  // kept for callers that set it; storage grows by itself
};

class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};

// Declared dynamic rather than serial, unlike its siblings: raw addresses mean nothing once read
// back.
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_SERIAL(CUIntArray)
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};

class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};
