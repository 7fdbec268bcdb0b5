// Arrays, lists and maps: index errors, editing, and map iteration order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afx.h"
#include "platform/framework/afx_typed_array.h"

namespace {

// Exercises the framework's arrays, lists and maps through their public calls: which indexes and
// positions are refused, how editing shifts the elements, and in what order a map is walked. Most
// tests build a small container, edit it step by step and compare its whole contents, so each
// expected value depends on the edits before it. The last ones store an array of records through
// an archive and check the typed pointer arrays laid over the untyped ones.
TEST(CArray, IndexErrorsThrowInvalidArgument) {
  CDWordArray a;
  a.Add(1);
  a.Add(2);
  EXPECT_EQ(a[1], 2u);
  EXPECT_THROW(a.GetAt(2), CInvalidArgException);
  EXPECT_THROW(a[-1], CInvalidArgException);
  EXPECT_THROW(a.SetAt(5, 0), CInvalidArgException);
  // Index 1 is valid by itself; the range is not, as 1 + 2 runs past the two elements.
  EXPECT_THROW(a.RemoveAt(1, 2), CInvalidArgException);
  EXPECT_THROW(a.SetSize(-1), CInvalidArgException);
  // Catchable as the framework's base and as a std::exception.
  EXPECT_THROW(a.ElementAt(9), CException);
  EXPECT_THROW(a.ElementAt(9), std::exception);
}

TEST(CArray, GrowInsertRemove) {
  CStringArray a;
  a.Add(u"b");
  a.InsertAt(0, u"a");
  // Size 2 becomes 5: the new element lands at 4, and 2 and 3 are filled in.
  a.SetAtGrow(4, u"e");  // grows with empty strings
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_TRUE(a[3].IsEmpty());
  // The contents go from a, b, "", "", e to a, b, x, x, "", "", e; removing the first then leaves
  // the six compared below.
  a.InsertAt(2, u"x", 2);
  a.RemoveAt(0);
  std::vector<std::string> got;
  for (const CString& s : a) got.push_back(s.ToUtf8());
  EXPECT_EQ(got, (std::vector<std::string>{"b", "x", "x", "", "", "e"}));
  // The argument refers into the array's own storage, which may move while the size goes from 6 to
  // 9. The value has to be kept before that happens.
  a.SetAtGrow(8, a[0]);  // an element of the array itself survives the growth
  EXPECT_EQ(a[8].ToUtf8(), "b");
  CStringArray b;
  b.Copy(a);
  b.Append(b);
  EXPECT_EQ(b.GetSize(), 18);
  CUIntArray u;
  u.InsertAt(3, 7u);  // an insertion past the end grows the array to it
  EXPECT_EQ(u.GetSize(), 4);
  EXPECT_EQ(u[0], 0u);
  EXPECT_EQ(u[3], 7u);
}

TEST(CList, PositionsAndEditing) {
  CStringList list;
  EXPECT_THROW(list.GetHead(), CInvalidArgException);
  EXPECT_THROW(list.RemoveTail(), CInvalidArgException);
  list.AddTail(u"b");
  POSITION a = list.AddHead(u"a");
  list.InsertAfter(a, u"a2");
  // A null position means the end of the list on that side: before null is the head, after null is
  // the tail.
  list.InsertBefore(nullptr, u"first");
  list.InsertAfter(nullptr, u"last");
  std::vector<std::string> got;
  for (POSITION p = list.GetHeadPosition(); p;) got.push_back(list.GetNext(p).ToUtf8());
  EXPECT_EQ(got, (std::vector<std::string>{"first", "a", "a2", "b", "last"}));
  POSITION b = list.Find(u"b");
  ASSERT_NE(b, nullptr);
  list.RemoveAt(b);
  // The removed position must not be used again, so the list is searched by value.
  EXPECT_EQ(list.Find(u"b"), nullptr);
  EXPECT_EQ(list.GetAt(list.FindIndex(2)).ToUtf8(), "a2");
  // Four elements are left, so index 4 is one past the last and gives null instead of throwing.
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.RemoveHead().ToUtf8(), "first");
  EXPECT_EQ(list.GetTail().ToUtf8(), "last");
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_THROW(list.GetAt(nullptr), CInvalidArgException);
  // The appending has to stop at the tail as it was at the start, or it would chase its own
  // additions; 3 elements become 6.
  list.AddTail(&list);  // a list appended to itself doubles
  EXPECT_EQ(list.GetCount(), 6);
}

TEST(CMap, LookupRemoveAndIterationOrder) {
  CMapStringToString map;
  EXPECT_EQ(map.GetHashTableSize(), 10u);
  // Buckets of 10: "a" is 97 % 10 = 7, "k" 107 % 10 = 7, "c" 99 % 10 = 9,
  // "d" 100 % 10 = 0. The newest of a bucket comes first.
  for (const char16_t* k : {u"a", u"c", u"k", u"d"}) map.SetAt(k, CString(k) + u"!");
  // Assigning to a key already present changes its value only; the count stays 4.
  map[u"c"] = u"see";
  EXPECT_EQ(map.GetCount(), 4);
  CString v;
  EXPECT_TRUE(map.Lookup(u"k", v));
  EXPECT_EQ(v.ToUtf8(), "k!");
  EXPECT_FALSE(map.Lookup(u"K", v));
  std::vector<std::string> order;
  // GetNextAssoc moves p on and sets it to null after the last entry. Buckets are walked upwards:
  // 0 holds d, 7 holds k and then a, 9 holds c.
  for (POSITION p = map.GetStartPosition(); p;) {
    CString key, value;
    map.GetNextAssoc(p, key, value);
    order.push_back(key.ToUtf8() + "=" + value.ToUtf8());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"d=d!", "k=k!", "a=a!", "c=see"}));
  EXPECT_TRUE(map.RemoveKey(u"k"));
  EXPECT_FALSE(map.RemoveKey(u"k"));
  EXPECT_EQ(map.GetCount(), 3);
  // With 3 buckets "a" moves from bucket 7 to 97 % 3 = 1, so a lookup succeeds only if the entries
  // were really moved.
  map.InitHashTable(3);  // the entries are placed again
  EXPECT_TRUE(map.Lookup(u"a", v));
  EXPECT_EQ(v.ToUtf8(), "a!");
  EXPECT_EQ(map.GetCount(), 3);
  map.RemoveAll();
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMap, KeyedByNumbersAndPointers) {
  CMap<DWORD, DWORD, int, int> subscripts;  // 32-bit keys
  subscripts[0x12345678] = 1;
  subscripts[0x00000010] = 2;
  int v = 0;
  EXPECT_TRUE(subscripts.Lookup(0x12345678, v));
  EXPECT_EQ(v, 1);
  CMapWordToPtr words;
  int x = 0;
  words[7] = &x;
  void* p = nullptr;
  EXPECT_TRUE(words.Lookup(7, p));
  EXPECT_EQ(p, &x);
  CMapPtrToPtr ptrs;
  ptrs[&x] = &v;
  EXPECT_TRUE(ptrs.Lookup(&x, p));
  EXPECT_EQ(p, &v);
}

}  // namespace

namespace {

TEST(CArray, PlainRecordsStoreAsTheirBytes) {
  CArray<CPoint, CPoint> points;
  points.Add(CPoint(1, -2));
  CMemFile file;
  {
    // Nothing calls Close here: the end of the block destroys the archive, and its bytes must be
    // in the file before the length is read.
    CArchive ar(&file, CArchive::store);
    points.Serialize(ar);
  }
  // A 16-bit count, then the two 32-bit coordinates of the one point.
  EXPECT_EQ(file.GetLength(), 2u + 8u);
  // Writing left the position at the end, where a load would find nothing.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CArray<CPoint, CPoint> back;
  back.Serialize(ar);
  ASSERT_EQ(back.GetSize(), 1);
  EXPECT_EQ(back[0], CPoint(1, -2));
  CList<bool, bool> flags;  // lists and maps of other element kinds build too
  CMap<int, int, CRect, const CRect&> rects;
  rects[3] = CRect(0, 0, 1, 1);
  EXPECT_EQ(rects[3].Width(), 1);
}

}  // namespace

namespace {

struct shape : CObject {
  explicit shape(int s) : sides(s) {}
  int sides;
};

// Typed pointer arrays hand out their own type over the untyped arrays.
TEST(CTypedPtrArray, PointersOfOneTypeOverBothBases) {
  // Locals, so the arrays below must only refer to them and never delete them.
  shape square(4), triangle(3);
  CTypedPtrArray<CObArray, shape*> objects;
  EXPECT_EQ(objects.Add(&square), 0);
  objects.InsertAt(0, &triangle);
  EXPECT_EQ(objects.GetSize(), 2);
  EXPECT_EQ(objects[0]->sides, 3);
  EXPECT_EQ(objects.GetAt(1)->sides, 4);
  // The subscript gives a reference of the typed pointer, so it can be assigned to; both elements
  // are now the triangle.
  objects[1] = &triangle;
  EXPECT_EQ(objects.ElementAt(1), &triangle);
  objects.SetAtGrow(3, &square);
  EXPECT_EQ(objects.GetSize(), 4);
  EXPECT_EQ(objects[2], nullptr);
  EXPECT_THROW(objects.GetAt(4), CInvalidArgException);

  CTypedPtrArray<CPtrArray, int*> numbers;
  int a = 1, b = 2;
  numbers.Add(&a);
  numbers.Add(&b);
  int total = 0;
  for (INT_PTR i = 0; i < numbers.GetSize(); ++i) total += *numbers[i];
  EXPECT_EQ(total, 3);
  CTypedPtrArray<CPtrArray, int*> copy;
  copy.Copy(numbers);
  // GetData is typed as well: its second entry is an int* and needs no cast.
  EXPECT_EQ(*copy.GetData()[1], 2);
}

}  // namespace
