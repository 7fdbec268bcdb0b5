// Damaged archives: each gives its CArchiveException, never a crash or an
// allocation sized by the damaged value.
#include <gtest/gtest.h>

#include <functional>

#include "platform/framework/tests/archive_support.h"
#include "platform/framework/tests/shapes.h"

using namespace archive_test;

namespace {

// Feeds hand-made bytes to a loading archive and checks the cause of the exception that comes
// back. The table test pairs each input with a reader, either one of the helpers here or a lambda,
// and the cause it must give. The other tests cover a link chain that is valid but too deep, and
// archives used in the wrong direction or after Close. Numbers in the inputs are little-endian,
// and classes and objects draw their reference numbers from one shared sequence starting at 1.
void read_string(CArchive& ar) {
  CString s;
  ar >> s;
}

// Passing nullptr accepts an object of any class; the unique_ptr frees it if loading succeeds
// after all.
void read_object(CArchive& ar) {
  std::unique_ptr<CObject> ob(ar.ReadObject(nullptr));
}

// Loads a whole collection. A CObArray does not own its elements, so they are deleted here; the
// other collections in the table hold plain values.
template <class A>
void read_collection(CArchive& ar) {
  A a;
  a.Serialize(ar);
  if constexpr (std::is_same_v<A, CObArray>)
    for (CObject* o : a) delete o;
}

TEST(ArchiveBadInput, Table) {
  struct row {
    const char* label;
    bytes data;
    std::function<void(CArchive&)> read;
    int cause;
  };
  // A complete class introduction: FF FF for a new class, schema 2, name length 7, then the name.
  // The rows that use it append the object's fields.
  const bytes circle = hex("FF FF 02 00 07 00") + ascii("CCircle");
  // Lengths and counts promise more than the input holds. In "string length past the end", FF FE
  // FF marks a wide string of 0x10 characters, but only one follows. In "huge array count", FF FF
  // says that a 32-bit count comes next, 0x7FFFFFFF, with four bytes of data behind it.
  const row rows[] = {
      {"short int", hex("01 02"), [](CArchive& ar) { int i; ar >> i; }, CArchiveException::endOfFile},
      {"short double", hex("01 02 03 04 05"), [](CArchive& ar) { double d; ar >> d; }, CArchiveException::endOfFile},
      {"empty archive", bytes{}, read_string, CArchiveException::endOfFile},
      {"string length past the end", hex("FF FE FF 10 41 00"), read_string, CArchiveException::endOfFile},
      {"huge 32-bit string length", hex("FF FE FF FF FF FF FF FF FF 7F 41 00"), read_string,
       CArchiveException::endOfFile},
      {"64-bit string length", hex("FF FE FF FF FF FF FF FF FF FF 01 00"), read_string, CArchiveException::endOfFile},
      {"8-bit length past the end", hex("FF 00 F0 41"), read_string, CArchiveException::endOfFile},
      {"cut string marker", hex("FF FE"), read_string, CArchiveException::endOfFile},
      {"huge array count", hex("FF FF FF FF FF 7F 01 00 00 00"), read_collection<CDWordArray>,
       CArchiveException::endOfFile},
      {"object count past the end", hex("05 00 00 00 00 00"), read_collection<CObArray>, CArchiveException::endOfFile},
      {"string count past the end", hex("FF FF 00 00 01 00 00"), read_collection<CStringArray>,
       CArchiveException::endOfFile},
      {"list count past the end", hex("FF FF 00 00 10 00 00"), read_collection<CStringList>,
       CArchiveException::endOfFile},
      {"map count past the end", hex("09 00 00 00"), read_collection<CMapStringToString>,
       CArchiveException::endOfFile},
      {"unknown class", hex("FF FF 01 00 07 00") + ascii("CCircus"), read_object, CArchiveException::badClass},
      {"class that cannot be stored", hex("FF FF FF FF 08 00") + ascii("CScratch"), read_object,
       CArchiveException::badClass},
      {"class name too long", hex("FF FF 01 00 50 00") + bytes(0x50, 'A'), read_object, CArchiveException::badClass},
      {"class name past the end", hex("FF FF 01 00 40 00 41"), read_object, CArchiveException::endOfFile},
      {"wrong schema", hex("FF FF 05 00 07 00") + ascii("CSquare") + hex("00 00 00 00 00 00 00 00"), read_object,
       CArchiveException::badSchema},
      {"object read before the class", hex("01 00"), read_object, CArchiveException::badIndex},
      {"class number never given", hex("05 80"), read_object, CArchiveException::badIndex},
      {"class number naming an object", circle + hex("01 00 00 00 00 00 00 00 02 80"),
       [](CArchive& ar) {
         // The first read gives the class number 1 and the circle number 2. The tag 02 80 is the
         // class bit 0x8000 plus 2, so the second read asks for a class and finds the circle.
         std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
         std::unique_ptr<CObject> b(ar.ReadObject(nullptr));
       },
       CArchiveException::badIndex},
      {"object number naming a class", circle + hex("01 00 00 00 00 00 00 00 01 00"),
       [](CArchive& ar) {
         // The reverse case: tag 01 00 has no class bit, so it asks for object 1, but that number
         // belongs to the class.
         std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
         std::unique_ptr<CObject> b(ar.ReadObject(nullptr));
       },
       CArchiveException::badIndex},
      {"big tag past the numbers", hex("FF 7F 00 00 01 00"), read_object, CArchiveException::badIndex},
      {"object of the wrong class", circle + hex("01 00 00 00 00 00 00 00"),
       [](CArchive& ar) { std::unique_ptr<CObject> a(ar.ReadObject(RUNTIME_CLASS(CSquare))); },
       CArchiveException::badClass},
      {"object cut short", circle + hex("01 00"), read_object, CArchiveException::endOfFile},
  };
  for (const row& r : rows) {
    // A new loader for each row, so no state of a failed archive reaches the next one.
    loader in(r.data);
    try {
      r.read(in.ar());
      ADD_FAILURE() << r.label << ": no exception";
    } catch (const CArchiveException& e) {
      // The label names the failing row. An exception of another type is not caught here and fails
      // the whole test.
      EXPECT_EQ(e.m_cause, r.cause) << r.label;
    }
  }
}

TEST(ArchiveBadInput, DeepNestingFailsInsteadOfExhaustingTheStack) {
  // Each square links to a new square: 5000 deep.
  bytes data = hex("FF FF 01 00 07 00") + ascii("CSquare") + hex("00 00 00 00 00 00");
  // 01 80 refers back to class 1, and the six zero bytes are the square's own fields; the next
  // square's tag then stands where the link is read.
  for (int i = 0; i < 5000; ++i) data = data + hex("01 80 00 00 00 00 00 00");
  // A null link ends the chain, so the input is well formed and only its depth can make it fail.
  data = data + hex("00 00");
  loader in(data);
  try {
    read_object(in.ar());
    ADD_FAILURE() << "no exception";
  } catch (const CArchiveException& e) {
    // Any other cause, such as endOfFile, would mean the reader stopped for a reason other than
    // depth.
    EXPECT_EQ(e.m_cause, CArchiveException::genericException);
  }
}

TEST(ArchiveBadInput, WrongDirectionAndClosedArchives) {
  CMemFile file;
  CArchive out(&file, CArchive::store);
  int i = 0;
  EXPECT_THROW(out >> i, CArchiveException);
  // Repeats the read to check the cause, which EXPECT_THROW does not show.
  try {
    out >> i;
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
  out << 1;
  out.Close();
  // Just the int 1: the two refused reads added nothing to the file.
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_THROW(out << 2, CArchiveException);

  // Four valid bytes, so only the direction can be at fault.
  loader in(hex("01 00 00 00"));
  try {
    in.ar() << 5;
    ADD_FAILURE();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
  }
  CScratch scratch;
  CMemFile f2;
  CArchive ar2(&f2, CArchive::store);
  EXPECT_THROW(ar2.WriteObject(&scratch), CArchiveException);
  // Ends the archive without flushing anything after the refused object.
  ar2.Abort();
}

}  // namespace
