// Container documents and their items: the stored item list and pictures
// pinned byte for byte, a document with items read and saved again without
// a byte changed, the stored pictures drawn, and damaged documents refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_ole_doc.h"
#include "platform/framework/tests/archive_support.h"
#include "platform/win32/clipboard.h"
#include "tests/support/temp_dir.h"

using namespace archive_test;

// An item placed on a page, as a container keeps it: its own fields after
// the base item's, closed by a guard word.
class CPlacedItem : public COleClientItem {
  DECLARE_SERIAL(CPlacedItem)

 public:
  // The default argument lets the serial class factory make an item without arguments while an
  // archive is being read.
  explicit CPlacedItem(COleDocument* doc = nullptr) : COleClientItem(doc) {}
  CPoint m_position{10, 10};

  // Adds ten bytes after the base item's fields: x and y as 32-bit integers, then a 16-bit guard.
  // Both branches must keep the same order, or documents already stored no longer read back.
  void Serialize(CArchive& ar) override {
    COleClientItem::Serialize(ar);
    if (ar.IsStoring()) {
      ar << int(m_position.x) << int(m_position.y) << WORD(0x5500);
      return;
    }
    // Values are read into locals, so m_position changes only once the guard has matched.
    int x = 0, y = 0;
    WORD guard = 0;
    ar >> x >> y >> guard;
    // A wrong guard means the reader is out of step with the record. Throwing here stops the whole
    // document from loading instead of letting the next item start at the wrong byte.
    if (guard != 0x5500) throw CArchiveException(CArchiveException::genericException);
    m_position = CPoint(x, y);
  }
};
// The schema 0 given here goes into the archive's class record: in the golden test's "FF FF 00 00
// 0B 00" the parts are the new-class tag, this schema and the name length 11.
IMPLEMENT_SERIAL(CPlacedItem, COleClientItem, 0)

namespace {

// A page: its own record (a version and a title), then the items.
class CPageDoc : public COleDocument {
 public:
  int m_version = 51;
  CString m_title = u"AB";
  // The page's record must come before the base call in both directions, because the base call
  // handles the item list that follows it in the Contents stream.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_version << m_title;
    else
      ar >> m_version >> m_title;
    COleDocument::Serialize(ar);
  }
};

// Least significant byte first, whatever the host's order: 847 is 0x034F and gives 4F 03 00 00.
bytes le32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// Low byte first, with neither length nor terminator, so callers put the archive's string prefix
// in front: "AB" gives 41 00 42 00.
bytes utf16(const std::u16string& text) {
  bytes out;
  for (char16_t u : text) {
    out.push_back(BYTE(u));
    out.push_back(BYTE(u >> 8));
  }
  return out;
}

// A bottom-up 24-bit packed DIB of 2 x 2 pixels (colours 0xRRGGBB).
bytes dib_2x2(DWORD top_left, DWORD top_right, DWORD bottom_left, DWORD bottom_right) {
  // The 40-byte header: width 2, height 2 (positive, hence bottom-up), one plane, 24 bits, no
  // compression and 16 bytes of pixels. With the pixels the DIB is 56 bytes long.
  bytes out = le32(40) + le32(2) + le32(2) + hex("01 00 18 00") + le32(0) + le32(16) + le32(0) + le32(0) + le32(0) +
              le32(0);
  // Writes one row as blue, green, red for each pixel. Two pixels take 6 bytes, and two zero bytes
  // pad the row to 8, since DIB rows end on a multiple of four.
  auto row = [&out](DWORD left, DWORD right) {
    for (DWORD c : {left, right}) {
      out.push_back(BYTE(c));
      out.push_back(BYTE(c >> 8));
      out.push_back(BYTE(c >> 16));
    }
    out.push_back(0);
    out.push_back(0);
  };
  // The bottom row comes first in memory because the header's height is positive.
  row(bottom_left, bottom_right);
  row(top_left, top_right);
  return out;
}

// Four different corners (red, green, blue, white) make a flipped image or swapped colour channels
// show up in the drawing test. ICON is yellow throughout, a colour PICTURE lacks, so one sampled
// pixel tells which of the two was drawn.
const bytes PICTURE = dib_2x2(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF);
const bytes ICON = dib_2x2(0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00);

std::u16string u16(const char16_t* s) { return s; }

// A stream that can't be opened is reported as a test failure and read as empty, so the caller
// goes on to its comparison without touching an invalid stream.
bytes stream_bytes(compound_storage& storage, const std::u16string& name) {
  compound_stream s;
  EXPECT_EQ(storage.open_stream(name, s), compound_result::ok) << CString(name.c_str()).ToUtf8();
  return s.valid() ? s.bytes() : bytes{};
}

// A document of three items: a static picture, an "embedded" object whose
// server left data of its own (shown as an icon), and a blank item.
void fill(CPageDoc& doc) {
  // The constructor attaches the item to the document, which is why nothing here keeps or deletes
  // the pointer. The order of creation matters: it is the order of GetNextItem, and it gives the
  // picture storage 1 and the object storage 2.
  auto* picture = new CPlacedItem(&doc);
  ASSERT_TRUE(picture->CreateStaticFromDIB(PICTURE.data(), UINT(PICTURE.size()), SIZE{2000, 1000}));
  picture->m_position = CPoint(30, 40);
  auto* object = new CPlacedItem(&doc);
  ASSERT_TRUE(object->CreateStaticFromDIB(PICTURE.data(), UINT(PICTURE.size()), SIZE{500, 500}));
  // The object now holds two pictures, content at 500 x 500 and icon at 847 x 847. The draw aspect
  // set next decides which one is used when a caller names none.
  ASSERT_TRUE(object->SetPresentation(DVASPECT_ICON, ICON.data(), UINT(ICON.size()), SIZE{847, 847}));
  object->SetDrawAspect(DVASPECT_ICON);
  compound_storage storage, inner;
  ASSERT_TRUE(object->GetStorage(storage));
  compound_stream native;
  ASSERT_EQ(storage.create_stream(u"CONTENTS", native), compound_result::ok);
  // The count 18 leaves out the literal's terminating zero.
  native.write("server's own bytes", 18);
  ASSERT_EQ(storage.create_storage(u"ObjectPool", inner), compound_result::ok);
  // This stream sits one storage deeper, so a save that copied only the top level of the item's
  // storage would lose it and fail the byte comparison.
  ASSERT_EQ(inner.create_stream(u"\u0001Ole10Native", native), compound_result::ok);
  native.write("\x01\x02\x03", 3);
  // This item gets no picture, so it stays blank but still counts as the third entry in the list.
  new CPlacedItem(&doc);
}

TEST(OleItems, GoldenItemListAndStoredPicture) {
  CPageDoc doc;
  auto* item = new CPlacedItem(&doc);
  ASSERT_TRUE(item->CreateStaticFromDIB(PICTURE.data(), UINT(PICTURE.size()), SIZE{2000, 1000}));
  item->m_position = CPoint(30, 40);
  std::vector<uint8_t> memory;
  ASSERT_TRUE(doc.SaveToMemory(memory));

  compound_file file;
  ASSERT_EQ(compound_file::open_memory(memory.data(), memory.size(), file), compound_result::ok);
  compound_storage root = file.root();
  // Strings in the archive start with FF FE FF, which marks UTF-16, followed by a length in
  // characters: 02 for "AB" and 07 for "Picture". The item count before the first class record
  // takes 16 bits.
  const bytes want_contents = le32(51) + hex("FF FE FF 02") + utf16(u"AB")  // the page's own record
                              + hex("01 00")                                 // one item
                              + hex("FF FF 00 00 0B 00") + ascii("CPlacedItem")  // its class, new
                              + le32(1)                                      // item number: "Embedding 1"
                              + le32(3)                                      // static
                              + le32(1)                                      // draw aspect: content
                              + hex("FF FE FF 07") + utf16(u"Picture")       // user type
                              + le32(0)                                      // status bits
                              + le32(30) + le32(40) + hex("00 55");          // the item's own fields
  EXPECT_EQ(stream_bytes(root, u"Contents"), want_contents);

  compound_storage storage;
  ASSERT_EQ(root.open_storage(u"Embedding 1", storage), compound_result::ok);
  std::vector<compound_entry> entries;
  ASSERT_EQ(storage.entries(entries), compound_result::ok);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u16(u"\u0002OlePres000"));
  // Five 32-bit fields precede the DIB: format, aspect, width, height and data size (56 here). The
  // size therefore lies at offset 16, the place that the damaged-picture test overwrites.
  const bytes want_picture = le32(CF_DIB) + le32(DVASPECT_CONTENT) + le32(2000) + le32(1000) +
                             le32(DWORD(PICTURE.size())) + PICTURE;
  EXPECT_EQ(stream_bytes(storage, entries[0].name), want_picture);
}

TEST(OleItems, ReadAndSavedAgainByteForByte) {
  delvo_test::temp_dir dir;
  const CString first(dir.file("page.qnn").c_str()), second(dir.file("copy.qnn").c_str());
  {
    // The scope ends the first document before the file is read, so everything checked below comes
    // from the disk.
    CPageDoc doc;
    fill(doc);
    EXPECT_TRUE(doc.HasBlankItems());
    ASSERT_TRUE(doc.OnSaveDocument(first));
  }
  const std::string written = dir.read("page.qnn");

  CPageDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(first));
  ASSERT_EQ(doc.GetItemCount(), 3);
  // GetNextItem returns the item at pos and moves pos on, so the three calls must stay in creation
  // order. pos is null after the last item.
  POSITION pos = doc.GetStartPosition();
  auto* picture = static_cast<CPlacedItem*>(doc.GetNextItem(pos));
  auto* object = static_cast<CPlacedItem*>(doc.GetNextItem(pos));
  auto* blank = static_cast<CPlacedItem*>(doc.GetNextItem(pos));
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(picture->m_position, CPoint(30, 40));
  EXPECT_EQ(picture->GetType(), OT_STATIC);
  EXPECT_EQ(object->GetItemNumber(), 2u);
  EXPECT_EQ(object->GetDrawAspect(), DVASPECT_ICON);
  EXPECT_TRUE(blank->IsBlank());
  EXPECT_EQ(blank->GetItemState(), UINT(COleClientItem::emptyState));
  EXPECT_TRUE(doc.HasBlankItems());
  CString user_type;
  picture->GetUserType(USERCLASSTYPE_FULL, user_type);
  EXPECT_EQ(user_type, CString(u"Picture"));

  // Saved elsewhere and in place: the same bytes, the server's data too.
  ASSERT_TRUE(doc.OnSaveDocument(second));
  EXPECT_TRUE(dir.read("copy.qnn") == written);
  // A second document opens the file and saves to the same path, so its items' storages are read
  // from the very file being replaced.
  CPageDoc again;
  ASSERT_TRUE(again.OnOpenDocument(first));
  ASSERT_TRUE(again.OnSaveDocument(first));
  EXPECT_TRUE(dir.read("page.qnn") == written);

  // Deleting an item takes its storage; a new item takes a fresh number.
  pos = again.GetStartPosition();
  // The first item is the picture, whose storage is "Embedding 1"; the save below must leave that
  // storage out.
  again.GetNextItem(pos)->Delete();
  auto* added = new CPlacedItem(&again);
  ASSERT_TRUE(added->CreateStaticFromDIB(ICON.data(), UINT(ICON.size()), SIZE{10, 10}));
  // Number 1 has just become free but is not used again: the new item gets 3, one above the
  // object's 2.
  EXPECT_EQ(added->GetItemNumber(), 3u);
  ASSERT_TRUE(again.OnSaveDocument(first));
  compound_file file;
  ASSERT_EQ(compound_file::open(dir.file("page.qnn"), false, file), compound_result::ok);
  compound_storage gone, kept;
  EXPECT_EQ(file.root().open_storage(u"Embedding 1", gone), compound_result::not_found);
  // The lower-case name is deliberate: storage names are matched without regard to case.
  ASSERT_EQ(file.root().open_storage(u"embedding 2", kept), compound_result::ok);
  EXPECT_EQ(stream_bytes(kept, u"CONTENTS"), ascii("server's own bytes"));
}

// Pixels of a 40 x 20 white memory bitmap after `draw`.
template <class F>
std::vector<COLORREF> drawn(F&& draw, std::initializer_list<POINT> at) {
  // Clean-up runs in a fixed order. The old bitmap is selected back before the new one is deleted,
  // as a selected bitmap must not be deleted, and the handle is detached before DeleteDC so that
  // the CDC's destructor doesn't delete it again.
  CDC dc;
  dc.Attach(CreateCompatibleDC(HDC{}));
  HBITMAP bitmap = CreateBitmap(40, 20, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  CRect all(0, 0, 40, 20);
  // The white ground makes a pixel that nothing drew on read as white.
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  draw(dc);
  std::vector<COLORREF> out;
  for (POINT p : at) out.push_back(GetPixel(dc, p.x, p.y));
  ::SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc.Detach());
  return out;
}

TEST(OleItems, StoredPicturesAreDrawnByAspect) {
  CPageDoc doc;
  fill(doc);
  POSITION pos = doc.GetStartPosition();
  COleClientItem* picture = doc.GetNextItem(pos);
  COleClientItem* object = doc.GetNextItem(pos);
  COleClientItem* blank = doc.GetNextItem(pos);
  const CRect left(0, 0, 20, 20);

  BOOL ok = FALSE;
  // The 2 x 2 picture is stretched over 20 x 20, so each source pixel covers 10 x 10 and the first
  // four points hit the middle of each. The fifth, at x = 30, lies outside the rectangle and must
  // stay white.
  auto quadrants = drawn([&](CDC& dc) { ok = picture->Draw(&dc, &left); }, {{5, 5}, {15, 5}, {5, 15}, {15, 15}, {30, 10}});
  EXPECT_TRUE(ok);
  EXPECT_EQ(quadrants, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                                               RGB(255, 255, 255)}));
  // The object shows its icon picture, or its content when asked.
  EXPECT_EQ(drawn([&](CDC& dc) { object->Draw(&dc, &left); }, {{5, 5}}), std::vector<COLORREF>{RGB(255, 255, 0)});
  EXPECT_EQ(drawn([&](CDC& dc) { object->Draw(&dc, &left, DVASPECT_CONTENT); }, {{5, 5}}),
            std::vector<COLORREF>{RGB(255, 0, 0)});
  // A picture item has no icon picture: it draws its content.
  EXPECT_EQ(drawn([&](CDC& dc) { picture->Draw(&dc, &left, DVASPECT_ICON); }, {{15, 15}}),
            std::vector<COLORREF>{RGB(255, 255, 255)});

  SIZE extent{};
  // Without an aspect the item's own draw aspect applies, so the width is the icon's 847 and not
  // the content's 500.
  EXPECT_TRUE(object->GetCachedExtent(&extent));
  EXPECT_EQ(extent.cx, 847);
  EXPECT_TRUE(picture->GetCachedExtent(&extent, DVASPECT_CONTENT));
  EXPECT_EQ(extent.cx, 2000);
  EXPECT_EQ(extent.cy, 1000);
  // Unlike Draw, the extent does not fall back to the content picture when the aspect asked for is
  // missing.
  EXPECT_FALSE(picture->GetCachedExtent(&extent, DVASPECT_ICON));
  EXPECT_EQ(drawn([&](CDC& dc) { ok = blank->Draw(&dc, &left); }, {{5, 5}}), std::vector<COLORREF>{RGB(255, 255, 255)});
  EXPECT_FALSE(ok);
  EXPECT_FALSE(blank->GetCachedExtent(&extent));

  // No server runs: making objects and verbs fail, and change nothing.
  EXPECT_FALSE(blank->CreateNewItem(u"Sheet.Workbook"));
  EXPECT_FALSE(blank->CreateFromFile(u"x.xls"));
  EXPECT_TRUE(blank->IsBlank());
  EXPECT_FALSE(picture->DoVerb(OLEIVERB_PRIMARY));
  EXPECT_FALSE(picture->IsInPlaceActive());
  // 30 bytes don't even hold the 40-byte header. The item must refuse them.
  EXPECT_FALSE(blank->CreateStaticFromDIB(PICTURE.data(), 30, SIZE{1, 1}));  // not a whole DIB
}

// The page's Contents stream replaced by `contents` and read again.
BOOL open_with_contents(const bytes& contents, CPageDoc& doc, std::vector<uint8_t>* patched_out = nullptr) {
  // Starts from a well-formed document and swaps only its item list. The storages "Embedding 1"
  // and "Embedding 2" stay in place, so a refusal comes from the list under test and not from a
  // missing storage.
  CPageDoc source;
  fill(source);
  std::vector<uint8_t> memory;
  EXPECT_TRUE(source.SaveToMemory(memory));
  compound_file file;
  EXPECT_EQ(compound_file::open_memory(memory.data(), memory.size(), file), compound_result::ok);
  compound_stream s;
  EXPECT_EQ(file.root().create_stream(u"Contents", s, true), compound_result::ok);
  s.write(contents.data(), contents.size());
  std::vector<uint8_t> patched;
  EXPECT_EQ(file.save_to_memory(patched), compound_result::ok);
  if (patched_out) *patched_out = patched;
  return doc.LoadFromMemory(patched.data(), patched.size());
}

// The first item must name its class in full; a later one can refer back to it with 01 80, the
// class flag with index 1. The other fields are fixed: content aspect, empty user type, no status
// bits, position (1, 2) and the guard.
bytes item_record(DWORD number, DWORD type, bool known_class) {
  bytes head = known_class ? hex("01 80") : hex("FF FF 00 00 0B 00") + ascii("CPlacedItem");
  return head + le32(number) + le32(type) + le32(1) + hex("FF FE FF 00") + le32(0) + le32(1) + le32(2) + hex("00 55");
}

// n must not exceed the size, since the unsigned subtraction would wrap round to a huge length.
bytes cut(bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

TEST(OleItems, DamagedDocumentsAreRefused) {
  const bytes page = le32(51) + hex("FF FE FF 00");
  struct row {
    const char* what;
    bytes contents;
    BOOL opens;
  };
  // Each row damages one thing. E8 03 claims 1000 items where one follows. The class has archive
  // index 1 and the first item index 2, so a trailing 02 00 names that same item again. Cutting 3
  // bytes removes the guard and the last byte of y; cutting 1 and adding 54 turns the guard into
  // 0x5400.
  const row rows[] = {
      {"an item list with no items", page + hex("00 00"), TRUE},
      {"a count past the end", page + hex("E8 03") + item_record(1, 3, false), FALSE},
      {"an unknown kind of item", page + hex("01 00") + item_record(1, 9, false), FALSE},
      {"a filled item without a number", page + hex("01 00") + item_record(0, 2, false), FALSE},
      {"two items on one storage", page + hex("02 00") + item_record(1, 3, false) + item_record(1, 2, true), FALSE},
      {"one item listed twice", page + hex("02 00") + item_record(1, 3, false) + hex("02 00"), FALSE},
      {"a short item", page + hex("01 00") + cut(item_record(1, 3, false), 3), FALSE},
      {"a wrong guard", page + hex("01 00") + cut(item_record(1, 3, false), 1) + hex("54"), FALSE},
  };
  for (const row& r : rows) {
    CPageDoc doc;
    EXPECT_EQ(open_with_contents(r.contents, doc), r.opens) << r.what;
    if (!r.opens) {
      // A refused document must end up empty, without the items read before the damage was met.
      EXPECT_EQ(doc.GetItemCount(), 0) << r.what;
    }
  }
  CPageDoc doc;
  const char junk[] = "not a compound file at all";
  EXPECT_FALSE(doc.LoadFromMemory(junk, sizeof junk));
  EXPECT_EQ(doc.GetItemCount(), 0);
}

TEST(OleItems, DamagedPicturesAreNotDrawn) {
  CPageDoc doc;
  fill(doc);
  POSITION pos = doc.GetStartPosition();
  COleClientItem* picture = doc.GetNextItem(pos);
  COleClientItem* object = doc.GetNextItem(pos);
  compound_storage storage;
  // The storage is the item's live one, not a copy, so what is written through it below is what
  // Draw reads.
  ASSERT_TRUE(picture->GetStorage(storage));
  // The data size claims more than the stream holds.
  compound_stream s;
  ASSERT_EQ(storage.open_stream(u"\u0002OlePres000", s), compound_result::ok);
  const bytes claim = le32(0x7FFFFFFF);
  // Offset 16 is the data size, after format, aspect, width and height. It now claims 0x7FFFFFFF
  // bytes where 56 follow.
  s.seek(16);
  s.write(claim.data(), claim.size());
  // The other item's storage is gone altogether.
  doc.GetRootStorage().remove(u"Embedding 2");
  SIZE extent{};
  const CRect r(0, 0, 20, 20);
  // Both start as TRUE, so the checks below pass only if Draw itself returned FALSE.
  BOOL drew_picture = TRUE, drew_object = TRUE;
  drawn([&](CDC& dc) {
    drew_picture = picture->Draw(&dc, &r);
    drew_object = object->Draw(&dc, &r);
  }, {});
  EXPECT_FALSE(drew_picture);
  EXPECT_FALSE(drew_object);
  EXPECT_FALSE(picture->GetCachedExtent(&extent));
  EXPECT_FALSE(object->GetCachedExtent(&extent));
}

}  // namespace
