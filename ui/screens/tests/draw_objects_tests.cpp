// Drawn shapes: stored in the screen file and read back field by field
// (template copies left out), a damaged shape record refused whole, and the
// drawing tools driven by injected mouse input: new shapes, a click that
// draws nothing, moving, the corner handle of a rounded rectangle.
#include <algorithm>
#include <cstring>

#include "platform/compound/compound_file.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/tests/screen_fixture.h"

namespace {

struct shape_case {
  int shape;
  CRect rect;
  int filled, pen;
  COLORREF fill, line;
  CSize corner;
};

const shape_case kShapes[] = {
    {DRAW_RECTANGLE, CRect(10, 20, 110, 80), 1, 3, RGB(255, 0, 0), RGB(0, 0, 255), CSize(16, 16)},
    {DRAW_ROUND_RECTANGLE, CRect(120, 20, 220, 80), 0, 1, RGB(1, 2, 3), RGB(4, 5, 6), CSize(30, 12)},
    {DRAW_ELLIPSE, CRect(300, 200, 240, 100), 1, 7, RGB(0, 128, 0), RGB(9, 9, 9), CSize(16, 16)},
    {DRAW_LINE, CRect(390, 290, 5, 150), 1, 2, RGB(255, 255, 255), RGB(200, 0, 200), CSize(16, 16)},
};

CDrawObj* make_shape(const shape_case& c) {
  auto* s = new CDrawObj(c.rect);
  s->m_nShape = c.shape;
  s->m_bFilled = c.filled;
  s->m_nPenWidth = c.pen;
  s->m_clrFill = c.fill;
  s->m_clrPen = c.line;
  s->m_corner = c.corner;
  return s;
}

std::vector<uint8_t> contents_of(const std::vector<uint8_t>& file_bytes) {
  compound_file file;
  compound_stream s;
  if (compound_file::open_memory(file_bytes.data(), file_bytes.size(), file) != compound_result::ok ||
      file.root().open_stream(u"Contents", s) != compound_result::ok)
    return {};
  return s.bytes();
}

// Where the first shape's own fields start in a screen record.
size_t first_shape_fields(const std::vector<uint8_t>& contents) {
  const char name[] = "CDrawObj";
  auto at = std::search(contents.begin(), contents.end(), name, name + 8);
  return at == contents.end() ? 0 : size_t(at - contents.begin()) + 8;
}

class draw_objects : public screens_test {};

TEST_F(draw_objects, shapes_are_stored_with_the_screen_and_read_back_field_by_field) {
  CScreenDoc doc;
  for (const shape_case& c : kShapes) doc.AddDrawObject(make_shape(c));
  CDrawObj* borrowed = make_shape(kShapes[0]);
  borrowed->m_bFromTemplate = 1;
  doc.AddDrawObject(borrowed);
  ASSERT_TRUE(doc.OnSaveDocument(path("Shapes.QNN")));

  CScreenDoc back;
  ASSERT_TRUE(back.OpenDocumentFile(path("Shapes.QNN"), 2));
  EXPECT_TRUE(services.boxes.empty());
  CDrawObjsArray& shapes = back.DrawObjects();
  ASSERT_EQ(shapes.GetSize(), INT_PTR(std::size(kShapes)));  // the template's copy is not written
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    SCOPED_TRACE(i);
    const shape_case& c = kShapes[i];
    const CDrawObj& s = *shapes[INT_PTR(i)];
    EXPECT_EQ(s.m_nShape, c.shape);
    EXPECT_EQ(s.m_position, c.rect);  // inverted rectangles stay inverted
    EXPECT_EQ(s.m_bFilled, c.filled);
    EXPECT_EQ(s.m_nPenWidth, c.pen);
    EXPECT_EQ(s.m_clrFill, c.fill);
    EXPECT_EQ(s.m_clrPen, c.line);
    EXPECT_EQ(s.m_bFromTemplate, 0);
    // Only a rounded rectangle stores its corner; the others keep the
    // default.
    EXPECT_EQ(s.m_corner, c.shape == DRAW_ROUND_RECTANGLE ? c.corner : CSize(16, 16));
  }
}

TEST_F(draw_objects, a_shape_record_is_version_fields_rectangle_and_a_corner_only_when_rounded) {
  for (const shape_case& c : kShapes) {
    SCOPED_TRACE(c.shape);
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      std::unique_ptr<CDrawObj> s(make_shape(c));
      s->Serialize(ar);
    }
    const std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    ASSERT_EQ(bytes.size(), c.shape == DRAW_ROUND_RECTANGLE ? 48u : 40u);
    auto word = [&](size_t i) {
      int32_t v;
      std::memcpy(&v, bytes.data() + 4 * i, 4);
      return v;
    };
    const int32_t expected[] = {1, c.filled, c.pen, int32_t(c.fill), int32_t(c.line), c.shape,
                                c.rect.left, c.rect.top, c.rect.right, c.rect.bottom};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(word(i), expected[i]) << "word " << i;
    if (c.shape == DRAW_ROUND_RECTANGLE) {
      EXPECT_EQ(word(10), c.corner.cx);
      EXPECT_EQ(word(11), c.corner.cy);
    }
  }
}

TEST_F(draw_objects, a_damaged_shape_record_refuses_the_file_and_adds_no_shape) {
  CScreenDoc doc;
  doc.AddDrawObject(make_shape(kShapes[1]));
  doc.AddDrawObject(make_shape(kShapes[0]));
  std::vector<uint8_t> saved;
  ASSERT_TRUE(doc.SaveToMemory(saved));
  const std::vector<uint8_t> contents = contents_of(saved);
  const size_t fields = first_shape_fields(contents);
  ASSERT_GT(fields, 0u);

  // An unknown shape code keeps the shape the object had (a plain one, so
  // no corner size follows).
  CScreenDoc plain;
  plain.AddDrawObject(make_shape(kShapes[0]));
  plain.AddDrawObject(make_shape(kShapes[1]));
  std::vector<uint8_t> plain_saved;
  ASSERT_TRUE(plain.SaveToMemory(plain_saved));
  std::vector<uint8_t> odd = contents_of(plain_saved);
  odd[first_shape_fields(odd) + 20] = 7;
  ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("odd.QNN"), odd));
  CScreenDoc odd_doc;
  ASSERT_TRUE(odd_doc.OpenDocumentFile(path("odd.QNN"), 2));
  ASSERT_EQ(odd_doc.DrawObjects().GetSize(), 2);
  EXPECT_EQ(odd_doc.DrawObjects()[0]->m_nShape, DRAW_RECTANGLE);

  struct cut_case {
    const char* what;
    size_t keep;
  };
  const cut_case cuts[] = {
      {"inside the rectangle", fields + 30},
      {"inside the corner size", fields + 44},
      {"before the second shape's fields", fields + 48 + 4},
  };
  for (const cut_case& cut : cuts) {
    SCOPED_TRACE(cut.what);
    services.boxes.clear();
    std::vector<uint8_t> damaged(contents.begin(), contents.begin() + long(cut.keep));
    ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("cut.QNN"), damaged));
    CScreenDoc back;
    back.AddDrawObject(make_shape(kShapes[2]));  // what the document held before goes too
    EXPECT_FALSE(back.OpenDocumentFile(path("cut.QNN"), 2));
    EXPECT_EQ(back.DrawObjects().GetSize(), 0);
    EXPECT_EQ(services.boxes, std::vector<std::string>{"Invalid file.\n" + path("cut.QNN").ToUtf8()});
  }

  // The list alone raises the archive's end-of-file exception and keeps
  // nothing.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CDrawObjsArray two;
    two.Add(make_shape(kShapes[1]));
    two.Add(make_shape(kShapes[3]));
    two.Serialize(ar);
  }
  std::vector<uint8_t> list(file.GetBuffer(), file.GetBuffer() + file.GetLength());
  list.resize(list.size() - 6);
  CMemFile cut_file(list.data(), UINT(list.size()));
  CArchive in(&cut_file, CArchive::load);
  CDrawObjsArray loaded;
  try {
    loaded.Serialize(in);
    ADD_FAILURE() << "no exception";
  } catch (CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
  EXPECT_EQ(loaded.GetSize(), 0);
}

// The tools in a view of their own, driven by the mouse's own input.
class drawing_tools : public screens_test {
 protected:
  CWnd frame;
  CScreenView* view = nullptr;
  void SetUp() override {
    screens_test::SetUp();
    plat_reset_input_state();
    frame.CreateEx(0, AfxRegisterWndClass(0), u"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    view = new CScreenView;
    view->CreateView(&frame, CRect(0, 0, 400, 300));
    CControlView::SetMainView(view);
    CreateDesignState()->bDesignMode = 1;
    DrawEditState() = draw_edit_state{};
    pump_until_idle();
  }
  void TearDown() override {
    DrawEditState() = draw_edit_state{};
    CControlView::SetMainView(nullptr);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
    screens_test::TearDown();
  }
  POINT screen(POINT p) {
    ::ClientToScreen(view->GetSafeHwnd(), &p);
    return p;
  }
  // Press at the first point, move through the others, release at the
  // last.
  void drag(std::vector<POINT> points) {
    plat_inject_mouse_move(screen(points.front()));
    plat_inject_mouse_button(plat_mouse_button::left, true, screen(points.front()));
    pump_until_idle();
    for (size_t i = 1; i < points.size(); ++i) {
      plat_inject_mouse_move(screen(points[i]));
      pump_until_idle();
    }
    plat_inject_mouse_button(plat_mouse_button::left, false, screen(points.back()));
    pump_until_idle();
  }
  CDrawObjsArray& shapes() { return view->GetScreenDoc()->DrawObjects(); }
};

TEST_F(drawing_tools, each_tool_draws_its_shape_from_the_press_to_the_release) {
  struct tool_case {
    UINT command;
    int shape;
    POINT from, to;
    CRect rect;
  };
  const tool_case cases[] = {
      // The first corner follows the pointer: down and right is inverted.
      {32842, DRAW_RECTANGLE, {50, 50}, {150, 120}, CRect(150, 120, 50, 50)},
      {32844, DRAW_ELLIPSE, {300, 200}, {200, 120}, CRect(200, 120, 300, 200)},
      {32843, DRAW_ROUND_RECTANGLE, {20, 200}, {120, 280}, CRect(120, 280, 20, 200)},
      // A line joins the release to the press.
      {32841, DRAW_LINE, {350, 20}, {250, 90}, CRect(250, 90, 350, 20)},
  };
  for (const tool_case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(view->OnDesignCommand(c.command));  // chooses the tool
    EXPECT_NE(DrawEditState().tool, TOOL_SELECT);
    const INT_PTR before = shapes().GetSize();
    drag({c.from, {(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, c.to});
    ASSERT_EQ(shapes().GetSize(), before + 1);
    CDrawObj* s = shapes()[before];
    EXPECT_EQ(s->m_nShape, c.shape);
    EXPECT_EQ(s->m_position, c.rect);
    EXPECT_EQ(DrawEditState().selected, s);
    EXPECT_EQ(DrawEditState().tool, TOOL_SELECT);  // back to the select tool
    EXPECT_EQ(::GetCapture(), nullptr);
  }
  EXPECT_TRUE(view->GetScreenDoc()->IsModified());
}

TEST_F(drawing_tools, a_click_with_a_shape_tool_draws_nothing_and_picks_the_shape_there) {
  view->GetScreenDoc()->AddDrawObject(make_shape(kShapes[0]));  // 10,20 - 110,80
  view->OnDesignCommand(32842);
  drag({{60, 50}, {62, 52}});
  EXPECT_EQ(shapes().GetSize(), 1);
  EXPECT_EQ(DrawEditState().selected, shapes()[0]);
  view->OnDesignCommand(32844);
  drag({{300, 250}});
  EXPECT_EQ(shapes().GetSize(), 1);
  EXPECT_EQ(DrawEditState().selected, nullptr);
}

TEST_F(drawing_tools, the_select_tool_moves_a_shape_and_sizes_a_rounded_corner) {
  view->GetScreenDoc()->AddDrawObject(make_shape(kShapes[0]));  // 10,20 - 110,80
  view->GetScreenDoc()->AddDrawObject(make_shape(kShapes[1]));  // 120,20 - 220,80, corner 30 x 12
  // Shapes put in the document behind the view show once it repaints, as
  // when the screen is opened with them.
  view->Invalidate();
  view->UpdateWindow();
  drag({{60, 50}, {70, 60}, {90, 70}});
  EXPECT_EQ(shapes()[0]->m_position, CRect(40, 40, 140, 100));
  // The corner handle of the rounded rectangle sits at (205, 74).
  CDrawObj* round = shapes()[1];
  drag({{170, 50}});  // select it
  ASSERT_EQ(DrawEditState().selected, round);
  EXPECT_EQ(round->HandleAt(205, 74), 9);
  struct corner_case {
    POINT to;
    CSize corner;
  };
  const corner_case corners[] = {
      {{200, 70}, CSize(40, 20)},
      {{130, 30}, CSize(100, 60)},  // left of and above the centre: the whole size
      {{260, 90}, CSize(2, 2)},     // past the right and bottom edges
  };
  for (const corner_case& c : corners) {
    const CPoint at = round->HandlePoint(9);
    drag({{at.x, at.y}, c.to});
    EXPECT_EQ(round->m_corner, c.corner) << c.to.x << "," << c.to.y;
    EXPECT_EQ(round->m_position, CRect(120, 20, 220, 80));
  }
  // A template's copy is picked but stays where it is.
  CDrawObj* borrowed = make_shape(kShapes[2]);
  borrowed->m_bFromTemplate = 1;
  view->GetScreenDoc()->AddDrawObject(borrowed);
  drag({{270, 150}, {280, 170}, {300, 190}});
  EXPECT_EQ(DrawEditState().selected, borrowed);
  EXPECT_EQ(borrowed->m_position, kShapes[2].rect);
}

}  // namespace
