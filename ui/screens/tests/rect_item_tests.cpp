// Embedded items on screens: the item's stored fields pinned byte for byte
// and read back, damaged records refused, the drawn size kept in step with
// the object's extent, scaling, moving and drawing, and insertion and verbs
// failing with their message, since no embedding server runs here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/tests/archive_support.h"
#include "platform/responder/responder.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/control_services.h"
#include "ui/screens/rect_item.h"
#include "ui/screens/screen_doc.h"

using namespace archive_test;

namespace {

// A container holding nothing but its items.
class item_page : public COleDocument {};

bytes le32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// A bottom-up 24-bit packed DIB of 2 x 2 pixels in one colour (0xRRGGBB).
bytes dib_2x2(DWORD colour) {
  bytes out = le32(40) + le32(2) + le32(2) + hex("01 00 18 00") + le32(0) + le32(16) + le32(0) + le32(0) + le32(0) +
              le32(0);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) out = out + bytes{BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16)};
    out = out + bytes{0, 0};
  }
  return out;
}

const bytes GREEN = dib_2x2(0x00FF00);
const bytes BLUE = dib_2x2(0x0000FF);

// The item's own record after the base fields.
bytes own_fields(WORD guard = 0x5500) {
  return le32(1) + bytes{BYTE(guard), BYTE(guard >> 8)} + le32(30) + le32(40)  // version, guard, position
         + le32(32) + le32(32) + le32(847) + le32(847)                         // icon size and extent
         + le32(120) + le32(60) + le32(3048) + le32(1524);                     // content size and extent
}

CRectItem* placed_item(COleDocument& doc) {
  auto* item = new CRectItem(&doc);
  EXPECT_TRUE(item->CreateStaticFromDIB(GREEN.data(), UINT(GREEN.size()), SIZE{3048, 1524}));
  EXPECT_TRUE(item->UpdateExtent());
  item->m_ptPos = CPoint(30, 40);
  item->m_sizeIcon = CSize(32, 32);
  item->m_sizeIconExtent = CSize(847, 847);
  return item;
}

TEST(RectItems, StoredFieldsFollowTheBaseItemAndReadBackEqual) {
  item_page doc;
  CRectItem* item = placed_item(doc);
  // The object's extent decided the drawn size: 3048 x 1524 HIMETRIC at
  // 10/254 pixels each.
  EXPECT_EQ(item->m_sizeContent, CSize(120, 60));
  const bytes written = stored([&](CArchive& ar) { item->Serialize(ar); });
  const bytes base = stored([&](CArchive& ar) { item->COleClientItem::Serialize(ar); });
  ASSERT_GT(written.size(), base.size());
  EXPECT_EQ(bytes(written.begin() + long(base.size()), written.end()), own_fields());

  item_page other;
  CRectItem loaded(&other);
  loader in(written);
  loaded.Serialize(in.ar());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(loaded.m_ptPos, CPoint(30, 40));
  EXPECT_EQ(loaded.GetRect(), CRect(30, 40, 150, 100));
  EXPECT_EQ(loaded.m_sizeIconExtent, CSize(847, 847));
  EXPECT_EQ(loaded.m_sizeContentExtent, CSize(3048, 1524));
  EXPECT_EQ(stored([&](CArchive& ar) { loaded.Serialize(ar); }), written);
}

TEST(RectItems, DamagedRecordsFailAsTheArchiveSays) {
  item_page doc;
  CRectItem* item = placed_item(doc);
  const bytes base = stored([&](CArchive& ar) { item->COleClientItem::Serialize(ar); });
  struct row {
    const char* what;
    bytes record;
    int cause;
  };
  const bytes whole = own_fields();
  const row rows[] = {
      {"a wrong guard", base + own_fields(0x5400), CArchiveException::genericException},
      {"a short last pair", base + bytes(whole.begin(), whole.end() - 2), CArchiveException::endOfFile},
      {"no pairs at all", base + bytes(whole.begin(), whole.begin() + 6), CArchiveException::endOfFile},
  };
  for (const row& r : rows) {
    CRectItem loaded(nullptr);
    loader in(r.record);
    try {
      loaded.Serialize(in.ar());
      ADD_FAILURE() << r.what << " was read";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, r.cause) << r.what;
    }
    // Nothing of a refused record is taken.
    EXPECT_EQ(loaded.m_ptPos, CPoint(10, 10)) << r.what;
  }
}

TEST(RectItems, DrawnSizeFollowsTheObjectsExtent) {
  item_page doc;
  auto* item = new CRectItem(&doc);
  // A blank item has no extent: nothing changes.
  EXPECT_FALSE(item->UpdateExtent());
  ASSERT_TRUE(item->CreateStaticFromDIB(GREEN.data(), UINT(GREEN.size()), SIZE{2540, 1270}));
  EXPECT_EQ(item->GetRect(), CRect(10, 10, 10, 10));
  EXPECT_TRUE(item->UpdateExtent());
  EXPECT_EQ(item->GetRect(), CRect(10, 10, 110, 60));
  EXPECT_FALSE(item->UpdateExtent());  // the same extent again

  // The object grows to twice its width: the designer's size is scaled.
  item->SetRect(CRect(10, 10, 90, 70));
  ASSERT_TRUE(item->SetPresentation(DVASPECT_CONTENT, GREEN.data(), UINT(GREEN.size()), SIZE{5080, 1270}));
  EXPECT_TRUE(item->UpdateExtent());
  EXPECT_EQ(item->GetRect(), CRect(10, 10, 170, 70));

  // Shown as an icon, the icon's own pair counts; it has no extent yet.
  ASSERT_TRUE(item->SetPresentation(DVASPECT_ICON, BLUE.data(), UINT(BLUE.size()), SIZE{847, 847}));
  item->SetDrawAspect(DVASPECT_ICON);
  EXPECT_EQ(item->GetRect(), CRect(10, 10, 43, 43));
  item->SetDrawAspect(DVASPECT_CONTENT);
  EXPECT_EQ(item->GetRect(), CRect(10, 10, 170, 70));
}

TEST(RectItems, ScalingMovingAndSizing) {
  item_page doc;
  CRectItem* item = placed_item(doc);
  const CRect start = item->GetRect();
  item->Scale(1, 1);
  item->Scale(0, 0);
  item->Scale(1, 0);
  EXPECT_EQ(item->GetRect(), start);
  item->Scale(1, 2);
  EXPECT_EQ(item->GetRect(), CRect(30, 80, 150, 200));
  item->Scale(0.5f, 1);
  EXPECT_EQ(item->GetRect(), CRect(15, 80, 75, 200));

  item->SetRectAndUpdate(CRect(5, 6, 25, 46));
  EXPECT_EQ(item->m_ptPos, CPoint(5, 6));
  EXPECT_EQ(item->m_sizeContent, CSize(20, 40));
  EXPECT_EQ(item->m_sizeIcon, CSize(32, 32));  // the other aspect keeps its size
  EXPECT_FALSE(item->IsInPlaceActive());

  doc.SetModifiedFlag(FALSE);
  item->Delete();
  EXPECT_EQ(doc.GetItemCount(), 0);
  EXPECT_TRUE(doc.IsModified());
}

// Pixels of a 60 x 40 white memory bitmap after `draw`.
template <class F>
std::vector<COLORREF> drawn_pixels(F&& draw, std::initializer_list<POINT> at) {
  CDC dc;
  dc.Attach(CreateCompatibleDC(HDC{}));
  HBITMAP bitmap = CreateBitmap(60, 40, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  CRect all(0, 0, 60, 40);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  draw(dc);
  std::vector<COLORREF> out;
  for (POINT p : at) out.push_back(GetPixel(dc, p.x, p.y));
  ::SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc.Detach());
  return out;
}

TEST(RectItems, DrawsItsStoredPictureIntoItsRectangle) {
  item_page doc;
  CRectItem* item = placed_item(doc);
  item->SetRect(CRect(10, 10, 30, 20));
  BOOL ok = FALSE;
  const auto pixels = drawn_pixels([&](CDC& dc) { ok = item->DrawItem(&dc); }, {{9, 9}, {10, 10}, {29, 19}, {30, 20}});
  EXPECT_TRUE(ok);
  const COLORREF white = RGB(255, 255, 255), green = RGB(0, 255, 0);
  EXPECT_EQ(pixels, (std::vector<COLORREF>{white, green, green, white}));

  ASSERT_TRUE(item->SetPresentation(DVASPECT_ICON, BLUE.data(), UINT(BLUE.size()), SIZE{847, 847}));
  item->SetDrawAspect(DVASPECT_ICON);
  item->SetRect(CRect(40, 0, 50, 10));
  EXPECT_EQ(drawn_pixels([&](CDC& dc) { item->DrawItem(&dc); }, {{45, 5}, {20, 15}}),
            (std::vector<COLORREF>{RGB(0, 0, 255), white}));
}

TEST(RectItems, InsertionAndVerbsFailWithTheMessage) {
  plat_responder_clear_log();
  item_page doc;
  CRectItem* item = placed_item(doc);
  doc.SetModifiedFlag(FALSE);
  EXPECT_EQ(InsertRectItem(&doc, u"Sheet.Workbook"), nullptr);
  EXPECT_EQ(doc.GetItemCount(), 1);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(RunRectItemVerb(item, OLEIVERB_PRIMARY, nullptr));
  EXPECT_FALSE(RunRectItemVerb(item, OLEIVERB_OPEN, nullptr));
  std::vector<std::u16string> shown;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) shown.push_back(e.text);
  EXPECT_EQ(shown, std::vector<std::u16string>(3, kFailedToCreateObject));
}

// Message boxes recorded instead of shown.
class item_screen_services : public control_services {
 public:
  std::vector<std::u16string> boxes;
  int CommandProc(int, intptr_t, void*) override { return 0; }
  int MessageBox(const CString& text, const CString&, UINT) override {
    boxes.push_back(text.str());
    return IDOK;
  }
};

TEST(RectItems, AScreenWithItemsIsSavedAgainByteForByteAndAWrongGuardRefusesIt) {
  item_screen_services services;
  SetControlServices(&services);
  delvo_test::temp_dir dir;
  {
    CScreenDoc doc;
    CRectItem* item = placed_item(doc);
    // What an object's server kept in the item's storage is carried along.
    compound_storage storage;
    ASSERT_TRUE(item->GetStorage(storage));
    compound_stream native;
    ASSERT_EQ(storage.create_stream(u"CONTENTS", native), compound_result::ok);
    native.write("server's own bytes", 18);
    ASSERT_TRUE(doc.OnSaveDocument(CString(dir.file("items.qnn").c_str())));
  }
  CScreenDoc back;
  ASSERT_TRUE(back.OpenDocumentFile(CString(dir.file("items.qnn").c_str()), 2));
  ASSERT_EQ(back.GetItemCount(), 1);
  POSITION pos = back.GetStartPosition();
  auto* item = dynamic_cast<CRectItem*>(back.GetNextItem(pos));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetRect(), CRect(30, 40, 150, 100));
  ASSERT_TRUE(back.OnSaveDocument(CString(dir.file("again.qnn").c_str())));
  EXPECT_TRUE(dir.read("again.qnn") == dir.read("items.qnn"));

  // The guard word is the last two bytes before the pairs.
  std::vector<uint8_t> contents = delvo_test::read_screen_contents(dir.file("items.qnn"));
  const bytes guarded = own_fields();
  auto at = std::search(contents.begin(), contents.end(), guarded.begin(), guarded.end());
  ASSERT_NE(at, contents.end());
  at[5] = 0x54;
  ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("damaged.qnn"), contents));
  CScreenDoc damaged;
  EXPECT_FALSE(damaged.OpenDocumentFile(CString(dir.file("damaged.qnn").c_str()), 2));
  EXPECT_EQ(damaged.GetItemCount(), 0);
  EXPECT_EQ(damaged.Controls().GetSize(), 0);
  EXPECT_EQ(services.boxes, std::vector<std::u16string>{u"Invalid file.\n" + plat_utf8_to_utf16(dir.file("damaged.qnn"))});
  SetControlServices(nullptr);
}

}  // namespace
