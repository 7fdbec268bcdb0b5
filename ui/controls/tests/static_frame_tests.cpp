// The static frame: its record at every version pair (the frame type from
// the reserved lists or derived), its XML description, what it draws onto
// the screen's background, selection near its edge, its queries and the
// picture names it accepts.
#include "platform/window/pump.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// Checks CStaticFrame from both ends: records are written field by field as writers of other
// versions would have written them and then loaded, and frames are filled directly and then saved,
// queried or drawn. LoadWritten builds the versioned records, FillFrame gives the round-trip and
// truncation tests their contents, and background supplies a bitmap whose pixels can be read after
// DrawFrame. Pictures, folders and the application type come from the fixture's services, so a
// test sets them up before it registers or draws a frame.
class static_frame : public controls_test {};

void FillFrame(CStaticFrame& f) {
  f.nControlID = 660;
  f.nLeft = 20;
  f.nTop = 30;
  f.nWidth = 250;
  f.nHeight = 200;
  f.m_prop.strHelpString = u"frame help";
  f.m_frame.nFrameType = 1;
  f.m_frame.dwStaticStyle = 0x100E;
  // The angle brackets have to be escaped in XML, so the golden comparison covers the escaping of
  // text as well as the fields.
  f.m_frame.strAdditionalInfo = u"pictures\\map <1>.bmp";
  f.m_frame.nAdditionalFrameType = 1;
  f.m_frame.bFillFrame = 1;
  f.m_frame.clrFill = 0x336699;
  f.m_frame.bDefaultColour = 1;
}

TEST_F(static_frame, saved_and_loaded_it_equals_itself_and_describes_itself_as_the_golden) {
  CStaticFrame frame;
  FillFrame(frame);
  std::vector<BYTE> bytes = Store(&frame);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* f = dynamic_cast<CStaticFrame*>(loaded.get());
  ASSERT_NE(f, nullptr);
  // Storing the loaded frame again must give the same bytes, which catches a field that is written
  // but not read back, even one without an expectation of its own.
  EXPECT_EQ(Store(f), bytes);
  EXPECT_EQ(f->m_frame.nFrameType, 1);
  EXPECT_EQ(f->m_frame.clrFill, 0x336699u);
  // The pointer must lead into the loaded object itself; an address carried over from the saved
  // frame would dangle once that frame is gone.
  EXPECT_EQ(f->m_prop.pTypeData, &f->m_frame);
  EXPECT_TRUE(MatchesXmlGolden(*f, "ui/controls/tests/golden/static_frame.xml"));
}

// The frame's own part as a writer of (version, build) wrote it; `ints`
// the integer list of the reserved lists (from build 332).
std::unique_ptr<CStaticFrame> LoadWritten(int version, int build, int additional, const char16_t* info,
                                          std::vector<int> ints = {}) {
  old_record r(version, build);
  r.Base("CStaticFrame");
  if (version >= 20) {
    r.ar << static_cast<DWORD>(0x100E) << CString(info);
    // The builds gate what is written, and the reader must apply the same limits. At build 67 the
    // kind passed in is left out of the record, so the row that passes 2 still expects the default
    // 1.
    if (r.at(68)) r.ar << additional;
    if (r.at(299)) r.ar << 1 << static_cast<DWORD>(0x445566) << 0;
    if (r.at(332)) {
      // The count goes in front of its items and is cast to int, so that it takes the same form in
      // the record as the other integers and not that of size_t.
      r.ar << 1 << CString(u"a newer writer's text") << static_cast<int>(ints.size());
      for (int v : ints) r.ar << v;
      r.ar << 0 << 1 << 2.5f << 0 << 0 << 0;
    }
  }
  return LoadEndingRecord<CStaticFrame>(r);
}

TEST_F(static_frame, records_of_each_version_pair_load_their_own_fields) {
  // The default fill colour is a system colour, so the expected value is asked for at run time and
  // not written as a constant.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct row {
    int version, build, additional;
    const char16_t* info;
    std::vector<int> ints;
    int want_additional, want_fill;
    COLORREF want_colour;
    int want_type;
  } rows[] = {
      {21, 5, 2, u"x.bmp", {}, 1, 0, face, 0},      // no frame kind yet: an image
      {51, 67, 2, u"x.bmp", {}, 1, 0, face, 0},
      {51, 68, 2, u"x.bmp", {}, 2, 0, face, 0},     // the frame kind
      {51, 298, 2, u"x.bmp", {}, 2, 0, face, 0},    // no fill settings: defaults
      {51, 300, 2, u"x.bmp", {}, 2, 1, 0x445566, 0},
      {51, 332, 2, u"x.bmp", {2, 9}, 2, 1, 0x445566, 2},  // the type from the list, its second item dropped
      // An empty integer list: the type comes from the frame kind.
      {51, 400, 1, u"x.bmp", {}, 1, 1, 0x445566, 1},
      {51, 400, 2, u"Other", {}, 2, 1, 0x445566, 2},
      {51, 400, 3, u"x.bmp", {}, 3, 1, 0x445566, 0},
      {51, 400, 7, u"", {}, 7, 1, 0x445566, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.version << "/" << r.build << " kind " << r.additional);
    // An empty list leaves the type to the kind: at build 400 kinds 1 and 2 give types 1 and 2,
    // while 3 and 7 give 0. Builds below 332 have no list at all and expect 0 whatever the kind.
    auto f = LoadWritten(r.version, r.build, r.additional, r.info, r.ints);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_frame.dwStaticStyle, 0x100Eu);
    EXPECT_EQ(f->m_frame.strAdditionalInfo, CString(r.info));
    EXPECT_EQ(f->m_frame.nAdditionalFrameType, r.want_additional);
    EXPECT_EQ(f->m_frame.bFillFrame, r.want_fill);
    EXPECT_EQ(f->m_frame.clrFill, r.want_colour);
    EXPECT_EQ(f->m_frame.nFrameType, r.want_type);
  }
}

TEST_F(static_frame, the_oldest_records_take_their_style_and_id_499) {
  old_record rec(12, 0);
  rec.Base("CStaticFrame");
  // The loaded static style holds the bits of the first and third words together: 0x0004 | 0x1008
  // = 0x100C. The middle word becomes the extended style.
  rec.ar << static_cast<DWORD>(0x0004) << static_cast<DWORD>(WS_EX_STATICEDGE) << static_cast<DWORD>(0x1008);
  // Position and size end the record: left 1, top 2, width 300, height 100. No id is among these
  // values, hence the fixed 499 expected below.
  rec.ar << 1 << 2 << 300 << 100;
  std::unique_ptr<CControl> loaded = LoadControl(rec.Bytes());
  auto* f = dynamic_cast<CStaticFrame*>(loaded.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_frame.dwStaticStyle, 0x100Cu);
  EXPECT_EQ(f->m_prop.dwStyleEx, DWORD(WS_EX_STATICEDGE));
  EXPECT_EQ(f->nControlID, 499);
  EXPECT_EQ(f->nWidth, 300);
  EXPECT_EQ(f->m_prop.dwStyle, DWORD(WS_CHILD | WS_VISIBLE | SS_NOTIFY));
}

TEST_F(static_frame, a_damaged_record_is_refused_whole) {
  auto* frame = new CStaticFrame;
  // Filling the frame puts strings of some length into the record, so that a cut can also fall
  // inside one.
  FillFrame(*frame);
  EXPECT_TRUE(EveryTruncationFails(ListBytes(frame)));
}

TEST_F(static_frame, in_design_mode_it_is_selected_only_near_its_edge) {
  // No size is set here, so the points depend on the size that construction and PlaceAt give. At
  // half height, x = 10 still counts as the edge and x = 20 no longer does.
  CStaticFrame f;
  f.PlaceAt(CPoint(0, 0));
  struct row {
    CPoint point;
    BOOL selectable;
  } rows[] = {{{20, 100}, FALSE}, {{10, 100}, TRUE}, {{125, 100}, FALSE}, {{240, 100}, TRUE}, {{125, 190}, TRUE}};
  for (const row& r : rows) EXPECT_EQ(f.IsSelectableAt(r.point), r.selectable) << r.point.x << "," << r.point.y;
}

TEST_F(static_frame, get_contents_names_the_picture_or_screen_and_na_for_a_plain_frame) {
  struct row {
    int kind;
    const char16_t* answer;
  } rows[] = {{1, u"pic.bmp"}, {2, u"pic.bmp"}, {3, u"N/A"}};
  for (const row& r : rows) {
    CStaticFrame f;
    f.m_frame.strAdditionalInfo = u"pic.bmp";
    f.m_frame.nAdditionalFrameType = r.kind;
    CString name = u"GetContents", result;
    GENERALCONTAINER c;
    // The members are used against their names: pData carries the query's name in, and pName
    // points to the string that receives the answer.
    c.pData = &name;
    c.pName = &result;
    // The call returns 0 even though it has filled in the answer, so the string has to be checked
    // and not the return value.
    EXPECT_EQ(f.GetControlProperty(&c), 0);
    EXPECT_EQ(result, CString(r.answer)) << r.kind;
  }
}

// The colour at (x, y) after `frame` drew onto a white 60 x 60 background.
struct background {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen's context because a new memory context holds a monochrome
  // bitmap, and one compatible with that would lose the colours. The members are initialised in
  // the order declared, so screen and dc must stay above it.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 60);
  HGDIOBJ old = SelectObject(dc, bitmap);
  background() {
    RECT all{0, 0, 60, 60};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~background() {
    // The old bitmap goes back first, since a bitmap should not be deleted while it is selected
    // into a context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
};

TEST_F(static_frame, the_screen_draws_its_fill_or_its_picture_stretched_inside_the_border) {
  services.app_type = 5;  // the runtime player stretches pictures
  services.pictures[u"red.bmp"] = RGB(255, 0, 0);
  {
    CStaticFrame f;
    f.nLeft = 10;
    f.nTop = 10;
    f.nWidth = f.nHeight = 30;
    f.m_frame.dwStaticStyle = 0x100E;  // a picture, sunken
    f.m_frame.strAdditionalInfo = u"red.bmp";
    // Registering is what asks the services for the picture, so the name must be set before this
    // call and the call made before drawing.
    f.RegisterInGroup();
    background b;
    CDC* dc = CDC::FromHandle(b.dc);
    f.DrawFrame(dc, FALSE);
    EXPECT_EQ(b.at(10, 10), RGB(255, 255, 255));  // the border's pixel
    EXPECT_EQ(b.at(11, 11), RGB(255, 0, 0));
    EXPECT_EQ(b.at(32, 32), RGB(255, 0, 0));        // 30 less 8, from 11
    // The picture is 30 - 8 = 22 pixels wide and starts at 11, so it covers 11 to 32 and 33 is the
    // first pixel beyond it.
    EXPECT_EQ(b.at(33, 33), RGB(255, 255, 255));
  }
  {
    CStaticFrame f;
    f.nLeft = 5;
    f.nTop = 5;
    f.nWidth = f.nHeight = 20;
    f.m_frame.bFillFrame = 1;
    f.m_frame.clrFill = RGB(0, 0, 200);
    background b;
    f.DrawFrame(CDC::FromHandle(b.dc), FALSE);
    // A fill has no inset: from 5 with a size of 20 it covers 5 to 24, and 25 keeps the
    // background's white.
    EXPECT_EQ(b.at(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(b.at(24, 24), RGB(0, 0, 200));
    EXPECT_EQ(b.at(25, 25), RGB(255, 255, 255));
    f.m_frame.bDefaultColour = 1;
    // With TRUE the frame is drawn from the bitmap's origin and not from its own position, so (0,
    // 0), white until now, is painted. The default colour takes the place of clrFill.
    f.DrawFrame(CDC::FromHandle(b.dc), TRUE);
    EXPECT_EQ(b.at(0, 0), GetSysColor(COLOR_BTNFACE));
  }
}

TEST_F(static_frame, picture_names_outside_the_project_are_not_loaded) {
  CString project = CString(::testing::TempDir().c_str());
  services.project_folder = project;
  services.model_folder = project;
  struct row {
    const char16_t* name;
    bool asked;
  } rows[] = {
      {u"pictures\\map.bmp", true},
      {u"map.bmp", true},
      {u"..\\..\\elsewhere\\map.bmp", false},
      {u"pictures/../../map.bmp", false},
      {u"/etc/passwd", false},
      {u"C:\\Windows\\secret.bmp", false},
  };
  for (const row& r : rows) {
    // The list grows with every request, so it is emptied for each row to count that row's name
    // alone. As an example, "pictures/../../map.bmp" goes down one folder and up two, ending above
    // the project, and must not be asked for.
    services.pictures_asked.clear();
    CStaticFrame f;
    f.m_frame.strAdditionalInfo = r.name;
    f.RegisterInGroup();
    EXPECT_EQ(services.pictures_asked.size(), r.asked ? 1u : 0u) << CString(r.name).ToUtf8();
  }
}

TEST_F(static_frame, change_frame_image_makes_the_window_again_with_the_new_picture) {
  services.pictures[u"one.bmp"] = RGB(0, 255, 0);
  services.pictures[u"two.bmp"] = RGB(0, 0, 255);
  test_screen screen;
  auto* f = new CStaticFrame;
  f->PlaceAt(CPoint(10, 10));
  f->m_frame.dwStaticStyle = 0x000E;
  f->m_frame.strAdditionalInfo = u"one.bmp";
  screen.doc()->AddControl(f);
  screen.view->CreateScreenControls(FALSE);
  const HWND first = f->GetSafeHwnd();
  ASSERT_NE(first, nullptr);
  // The command addresses the control by number, so the id is read from the control once it is on
  // the screen.
  const int id = f->nControlID;
  CString command;
  command.Format(u"Change Frame Image:%d,two.bmp", id);
  EXPECT_EQ(ExecuteControlCommand(command, nullptr), 1);
  EXPECT_EQ(f->m_frame.strAdditionalInfo, CString(u"two.bmp"));
  EXPECT_EQ(f->m_frame.nAdditionalFrameType, 1);
  ASSERT_NE(f->GetSafeHwnd(), nullptr);
  background b;
  // TRUE draws from the origin, which puts (3, 3) inside the picture although the control stands
  // at (10, 10).
  f->DrawFrame(CDC::FromHandle(b.dc), TRUE);
  EXPECT_EQ(b.at(3, 3), RGB(0, 0, 255));
  EXPECT_EQ(services.pictures_asked.back(), "two.bmp");
}

}  // namespace
