// The archive's byte forms, pinned: strings, 8-bit strings, counts, objects
// and classes, and the stored collections.
#include <gtest/gtest.h>

#include "platform/framework/tests/archive_support.h"
#include "platform/framework/tests/shapes.h"

using namespace archive_test;

namespace {

// Pins the exact bytes an archive writes for values, counts, strings, objects and collections, and
// checks that such bytes load back to the same contents. A typical test stores through a lambda
// given to stored(), compares the result with bytes spelled out as hex text, and hands them to a
// loader. The tests of 8-bit strings and of an older schema start from hand-made bytes and only
// load. Small builders put the expected bytes together, low byte first, and one scene of linked
// shapes serves both the object test and the collection test.
bytes le32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
bytes f32(float f) { return le32(std::bit_cast<DWORD>(f)); }

// Must use the same letter formula as text_of, since the two are compared unit for unit. Each unit
// takes two bytes, low byte first: n = 2 gives 61 00 62 00, and n = 0 gives no bytes.
bytes units_of(int n) {
  bytes out;
  for (int i = 0; i < n; ++i) {
    const char16_t u = static_cast<char16_t>(u'a' + i % 26);
    out.push_back(BYTE(u));
    out.push_back(BYTE(u >> 8));
  }
  return out;
}

CString text_of(int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  return CString(std::move(s));
}

// The lengths sit on both sides of each change of form. 254 is the last to fit one byte, because
// FF there announces a 16-bit length. 0xFFFD is the last 16-bit one: 0xFFFE would be written FE
// FF, the same two bytes that follow the first FF in the string mark, so it takes the 32-bit form.
TEST(ArchiveGolden, StringLengthForms) {
  struct row {
    int length;
    const char* head;  // the bytes before the units
  };
  const row rows[] = {
      {0, "FF FE FF 00"},
      {1, "FF FE FF 01"},
      {254, "FF FE FF FE"},
      {255, "FF FE FF FF FF 00"},
      {0xFFFD, "FF FE FF FF FD FF"},
      {0xFFFE, "FF FE FF FF FF FF FE FF 00 00"},
      {0x10000, "FF FE FF FF FF FF 00 00 01 00"},
  };
  for (const row& r : rows) {
    const CString text = text_of(r.length);
    const bytes want = hex(r.head) + units_of(r.length);
    EXPECT_EQ(stored([&](CArchive& ar) { ar << text; }), want) << r.length;
    loader in(want);
    CString back;
    in.ar() >> back;
    EXPECT_EQ(back, text) << r.length;
    EXPECT_EQ(in.remaining(), 0u) << r.length;
  }
}

// Without the FF FE FF mark a string holds one byte per character. Byte 80 tells the code page
// apart from Latin-1: it has to become the euro sign, not a control character.
TEST(ArchiveGolden, EightBitStringsReadAsCodePage1252) {
  struct row {
    const char* label;
    bytes data;
    const char16_t* want;
  };
  const row rows[] = {
      {"one-byte length", hex("03 61 80 63"), u"a€c"},
      {"empty", hex("00"), u""},
      {"16-bit length", hex("FF 03 00 61 62 E9"), u"abé"},
      {"32-bit length", hex("FF FF FF 02 00 00 00 78 79"), u"xy"},
  };
  for (const row& r : rows) {
    loader in(r.data);
    // Starts with text so that the empty row proves loading replaces the old value.
    CString back = u"old";
    in.ar() >> back;
    EXPECT_EQ(back, CString(r.want)) << r.label;
  }
}

// Counts change form later than string lengths do: 0xFFFE still fits the 16-bit form, and 0xFFFF
// is the first to need FF FF followed by 32 bits.
TEST(ArchiveGolden, CountForms) {
  struct row {
    DWORD count;
    const char* want;
  };
  const row rows[] = {{0, "00 00"}, {0xFFFE, "FE FF"}, {0xFFFF, "FF FF FF FF 00 00"}, {0x12345678, "FF FF 78 56 34 12"}};
  for (const row& r : rows) {
    const bytes data = stored([&](CArchive& ar) { ar.WriteCount(r.count); });
    EXPECT_EQ(data, hex(r.want)) << r.count;
    loader in(data);
    EXPECT_EQ(in.ar().ReadCount(), r.count);
  }
}

// The values follow each other without padding, 27 bytes in all: the WORD begins right after the
// single BYTE. 1.5f has the bits 3FC00000 and so ends in C0 3F.
TEST(ArchiveGolden, ValuesAreLittleEndian) {
  const bytes data = stored([](CArchive& ar) {
    ar << BYTE(0x12) << WORD(0x3456) << int(-2) << DWORD(0x89ABCDEF) << LONG(-1) << 1.5f << 0.25;
  });
  EXPECT_EQ(data, hex("12 56 34 FE FF FF FF EF CD AB 89 FF FF FF FF 00 00 C0 3F 00 00 00 00 00 00 D0 3F"));
  loader in(data);
  BYTE b;
  WORD w;
  int i;
  DWORD d;
  LONG l;
  float f;
  double g;
  in.ar() >> b >> w >> i >> d >> l >> f >> g;
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(d, 0x89ABCDEFu);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(g, 0.25);
}

// Two circles and a square that points at the first circle; the square
// written twice, and a null between.
struct scene {
  CCircle c1, c2;
  CSquare sq;
  scene() {
    c1.m_id = 1;
    c1.m_radius = 2.5f;
    c2.m_id = 3;
    c2.m_radius = 4.0f;
    sq.m_id = 2;
    sq.m_side = 9;
    // Points into the same scene, so a copied scene would still link to the circle of the
    // original.
    sq.m_link = &c1;
  }
};

// Classes and objects draw numbers from one sequence starting at 1, and a null takes none. A new
// class is FF FF, its schema, the length of its name and the name. A known class is its number
// with the top bit set, so class 1 is 0x8001, stored as 01 80. An object seen before is just its
// number.
bytes scene_bytes() {
  return hex("FF FF 02 00 07 00") + ascii("CCircle") + le32(1) + f32(2.5f)  // class 1, object 2
         + hex("FF FF 01 00 07 00") + ascii("CSquare") + le32(2) + hex("09 00")  // class 3, object 4
         + hex("02 00")                                                          // its link: object 2
         + hex("00 00")                                                          // null
         + hex("01 80") + le32(3) + f32(4.0f)                                    // known class 1, object 5
         + hex("04 00");                                                         // the square again
}

TEST(ArchiveGolden, ObjectsClassesAndReferences) {
  scene s;
  const bytes data = stored([&](CArchive& ar) {
    ar << &s.c1 << &s.sq;
    ar.WriteObject(nullptr);
    ar << &s.c2 << &s.sq;
  });
  EXPECT_EQ(data, scene_bytes());

  CCircle::schemas_seen.clear();
  loader in(data);
  CShape* c1 = nullptr;
  CSquare* sq = nullptr;
  // Starts non-null so that the check below shows the load really wrote a null.
  CObject* null_object = &s.c1;
  CCircle* c2 = nullptr;
  CSquare* sq_again = nullptr;
  in.ar() >> c1 >> sq >> null_object >> c2 >> sq_again;
  // Three owners for five pointers: sq_again is the same object as sq, and a fourth owner would
  // delete it twice.
  std::unique_ptr<CObject> own1(c1), own2(sq), own3(c2);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
  EXPECT_EQ(static_cast<CCircle*>(c1)->m_radius, 2.5f);
  EXPECT_EQ(sq->m_side, 9);
  EXPECT_EQ(sq->m_link, c1);  // one object, referenced twice
  EXPECT_EQ(null_object, nullptr);
  EXPECT_EQ(c2->m_id, 3);
  EXPECT_EQ(sq_again, sq);
  EXPECT_EQ(CCircle::schemas_seen, (std::vector<UINT>{2, 2}));
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(ArchiveGolden, VersionableSchemaReadsOlderObjects) {
  // A circle of schema 1 has no radius.
  const bytes old = hex("FF FF 01 00 07 00") + ascii("CCircle") + le32(5) + hex("01 80") + le32(6);
  // The list is static and shared between tests, so it is emptied before each load whose schemas
  // are checked.
  CCircle::schemas_seen.clear();
  loader in(old);
  CCircle* a = nullptr;
  CCircle* b = nullptr;
  in.ar() >> a >> b;
  std::unique_ptr<CObject> own1(a), own2(b);
  EXPECT_EQ(CCircle::schemas_seen, (std::vector<UINT>{1, 1}));  // the known-class tag keeps the schema read
  EXPECT_EQ(a->m_radius, -1.0f);
  EXPECT_EQ(b->m_id, 6);
  // Asked outside the loading of an object, the archive has no schema to report.
  EXPECT_EQ(in.ar().GetObjectSchema(), static_cast<UINT>(-1));
}

// Each collection is its count followed by its elements. The third object is the first circle
// again and takes only 02 00. Loading has to call Serialize in the same order as storing, as
// nothing in the bytes says which collection comes next.
TEST(ArchiveGolden, StoredCollections) {
  scene s;
  CObArray objects;
  objects.Add(&s.c1);
  objects.Add(nullptr);
  objects.Add(&s.c1);
  CStringArray strings;
  strings.Add(u"a");
  strings.Add(u"");
  CDWordArray dwords;
  dwords.Add(1);
  dwords.Add(0xDEADBEEF);
  CUIntArray uints;
  uints.Add(7);
  const bytes data = stored([&](CArchive& ar) {
    objects.Serialize(ar);
    strings.Serialize(ar);
    dwords.Serialize(ar);
    uints.Serialize(ar);
  });
  const bytes want = hex("03 00 FF FF 02 00 07 00") + ascii("CCircle") + le32(1) + f32(2.5f) + hex("00 00 02 00")
                     + hex("02 00 FF FE FF 01 61 00 FF FE FF 00")  //
                     + hex("02 00 01 00 00 00 EF BE AD DE")        //
                     + hex("01 00 07 00 00 00");
  EXPECT_EQ(data, want);

  loader in(data);
  CObArray objects2;
  CStringArray strings2;
  CDWordArray dwords2;
  CUIntArray uints2;
  objects2.Serialize(in.ar());
  strings2.Serialize(in.ar());
  dwords2.Serialize(in.ar());
  uints2.Serialize(in.ar());
  // Owns the circle once; element 2 is the same pointer and element 1 is null.
  std::unique_ptr<CObject> own(objects2[0]);
  ASSERT_EQ(objects2.GetSize(), 3);
  EXPECT_EQ(objects2[1], nullptr);
  EXPECT_EQ(objects2[2], objects2[0]);
  EXPECT_EQ(strings2[0], CString(u"a"));
  EXPECT_TRUE(strings2[1].IsEmpty());
  EXPECT_EQ(dwords2[1], 0xDEADBEEFu);
  EXPECT_EQ(uints2[0], 7u);
}

TEST(ArchiveGolden, ListsAndMapsRoundTrip) {
  CStringList list;
  list.AddTail(u"x");
  list.AddTail(u"y");
  CMapStringToString map;
  // The table size decides the order of the bytes below: with 10 buckets "a" (97) and "k" (107)
  // share bucket 7.
  map.InitHashTable(10);
  map[u"a"] = u"1";
  map[u"k"] = u"2";
  const bytes data = stored([&](CArchive& ar) {
    list.Serialize(ar);
    map.Serialize(ar);
  });
  // The map writes in its iteration order: "k" is newer in the bucket of "a".
  EXPECT_EQ(data, hex("02 00 FF FE FF 01 78 00 FF FE FF 01 79 00 02 00 FF FE FF 01 6B 00 FF FE FF 01 32 00 "
                      "FF FE FF 01 61 00 FF FE FF 01 31 00"));
  loader in(data);
  CStringList list2;
  CMapStringToString map2;
  list2.Serialize(in.ar());
  map2.Serialize(in.ar());
  EXPECT_EQ(list2.GetTail(), CString(u"y"));
  CString v;
  EXPECT_TRUE(map2.Lookup(u"k", v));
  EXPECT_EQ(v, CString(u"2"));
}

}  // namespace
