#pragma once
// CTypedPtrArray: an array of pointers to one type over CObArray or
// CPtrArray.
#include <type_traits>
#include <utility>

#include "platform/framework/afx_array.h"

// An array of pointers to one type over CObArray or CPtrArray: the same
// storage (and, over CObArray, the same stored form), with the casts done
// once here instead of at every use.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
  using base_element = typename std::remove_reference_t<decltype(std::declval<BASE_CLASS&>().GetAt(0))>;

 public:
  TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
  TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
  void SetAt(INT_PTR i, TYPE value) { BASE_CLASS::SetAt(i, value); }
  void SetAtGrow(INT_PTR i, TYPE value) { BASE_CLASS::SetAtGrow(i, value); }
  INT_PTR Add(TYPE value) { return BASE_CLASS::Add(value); }
  void InsertAt(INT_PTR i, TYPE value, INT_PTR count = 1) { BASE_CLASS::InsertAt(i, value, count); }
  INT_PTR Append(const CTypedPtrArray& other) { return BASE_CLASS::Append(other); }
  void Copy(const CTypedPtrArray& other) { BASE_CLASS::Copy(other); }
  TYPE operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
  TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }

 private:
  static_assert(std::is_pointer_v<TYPE> && std::is_pointer_v<base_element> && sizeof(TYPE) == sizeof(base_element),
                "a typed pointer array holds pointers");
};
