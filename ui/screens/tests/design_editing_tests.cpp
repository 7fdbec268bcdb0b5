// Design-mode editing in the screen view, driven as a designer drives it
// (injected mouse and keys, the host's commands, answered dialogs): placing
// every insertable control type, selecting and dragging with the tracker,
// sizing by a handle, aligning and spacing, the clipboard, deleting with
// and without the confirmation, the Tab order and find-and-replace
// dialogs, and the context menus.
#include <algorithm>

#include "platform/responder/responder.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/responder_rules.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tool_view/tool_view.h"
#include "ui/controls/editor_dialogs/find_replace.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/insert_menu.h"
#include "ui/screens/tests/screen_fixture.h"

namespace {

using delvo_test::act;
using delvo_test::rule;

// A command button that says it is a tab control (the tracker treats
// those apart).
class tab_like : public CCommandBtn {
 public:
  int GetControlType() override { return CTL_TABCONTROL; }
};

class design_editing : public screens_test {
 protected:
  CWnd frame;
  CScreenView* view = nullptr;
  void SetUp() override {
    screens_test::SetUp();
    plat_reset_input_state();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    frame.CreateEx(0, AfxRegisterWndClass(0), u"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0);
    view = new CScreenView;
    view->CreateView(&frame, CRect(0, 0, 500, 400));
    CControlView::SetMainView(view);
    CreateDesignState()->bDesignMode = 1;
    DrawEditState() = draw_edit_state{};
    pump_until_idle();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    DrawEditState() = draw_edit_state{};
    CControlView::SetMainView(nullptr);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
    plat_reset_input_state();
    screens_test::TearDown();
  }
  CScreenDoc* doc() { return view->GetScreenDoc(); }
  CCtrlTracker* tracker() { return view->GetTracker(); }
  // A button with a window on the view, in design mode.
  CCommandBtn* button(int x, int y, int w = 60, int h = 25, CCommandBtn* b = nullptr) {
    if (!b) b = new CCommandBtn;
    b->nLeft = x;
    b->nTop = y;
    b->nWidth = w;
    b->nHeight = h;
    b->m_prop.strWindowText = u"Go";
    b->m_pDocument = doc();
    b->SetDesignMode(TRUE);
    b->CreateControlWindow(view, nullptr);
    doc()->AddControl(b);
    return b;
  }
  POINT screen(POINT p) {
    ::ClientToScreen(view->GetSafeHwnd(), &p);
    return p;
  }
  // The whole gesture is queued before it is handled, as a user's hand
  // makes it: the tracker's own loop takes the moves.
  void drag(std::vector<POINT> points, UINT cancel_key = 0) {
    plat_inject_mouse_move(screen(points.front()));
    plat_inject_mouse_button(plat_mouse_button::left, true, screen(points.front()));
    for (size_t i = 1; i < points.size(); ++i) plat_inject_mouse_move(screen(points[i]));
    if (cancel_key) plat_inject_keypress(cancel_key);
    plat_inject_mouse_button(plat_mouse_button::left, false, screen(points.back()));
    pump_until_idle();
  }
  void click(POINT p, bool shift = false) {
    if (shift) plat_inject_key(VK_SHIFT, true);
    drag({p});
    if (shift) {
      plat_inject_key(VK_SHIFT, false);
      pump_until_idle();
    }
  }
  // A right click, as a user's: the press records the point, the release
  // asks for the context menu.
  void right_click(POINT p) {
    plat_inject_click(screen(p), plat_mouse_button::right);
    pump_until_idle();
  }
  // A key pressed and released where the focus is (the view's, unless a
  // control has it).
  void key(UINT vk) {
    if (::GetFocus() != view->GetSafeHwnd() && !::IsChild(view->GetSafeHwnd(), ::GetFocus())) view->SetFocus();
    plat_inject_keypress(vk);
    pump_until_idle();
  }
  BOOL command(UINT id) { return view->OnCmdMsg(id, 0, nullptr, nullptr); }
  BOOL enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    struct recording : CCmdUI {
      BOOL on = FALSE;
      int check = 0;
      void Enable(BOOL o) override { on = o; }
      void SetCheck(int c) override { check = c; }
    } r;
    r.m_nID = id;
    view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &r, nullptr);
    return r.on;
  }
  std::vector<CControl*> selection() {
    std::vector<CControl*> out;
    for (int i = 0; i < tracker()->GetCount(); ++i) out.push_back(tracker()->GetAt(i));
    return out;
  }
};

TEST_F(design_editing, every_insert_command_places_its_control_at_the_click_with_its_default_size) {
  struct insert_case {
    UINT command;
    int type;
    CSize size;
    int answer = IDOK;  // to the graph's question
  };
  const insert_case cases[] = {
      {32801, CTL_COMMANDBTN, CSize(60, 25)},    {32802, CTL_CHECKBUTTON, CSize(95, 17)},
      {32803, CTL_DROPLIST, CSize(60, 60)},      {32805, CTL_EDITBOX, CSize(60, 15)},
      {32806, CTL_STATICFRAME, CSize(250, 200)}, {32807, CTL_DELVOGRAPH, CSize(250, 200), IDYES},
      {32807, CTL_GRAPH, CSize(250, 200), IDNO}, {32808, CTL_GROUPBOX, CSize(200, 150)},
      {32809, CTL_MODELVIEW, CSize(250, 200)},   {32810, CTL_RADIOBUTTON, CSize(90, 17)},
      {32811, CTL_SLIDER, CSize(100, 30)},       {32813, CTL_TREVIKTOOL, CSize(250, 200)},
      {32865, CTL_TABCONTROL, CSize(250, 200)},  {32895, CTL_LISTBOX, CSize(90, 60)},
      {32896, CTL_TABLE, CSize(286, 225)},
  };
  int n = 0;
  for (const insert_case& c : cases) {
    SCOPED_TRACE(c.command);
    // Two clicks at one point would be a double click.
    const CPoint at(40 + 8 * (n++ % 2), 60);
    services.boxes.clear();
    services.box_answer = c.answer;
    ASSERT_NE(FindInsertRow(c.command), nullptr);
    EXPECT_TRUE(enabled(c.command));
    doc()->SetModifiedFlag(FALSE);
    ASSERT_TRUE(command(c.command));
    EXPECT_EQ(GetDesignState()->nPendingInsert, int(c.command));
    EXPECT_TRUE(view->OnDesignSetCursor());  // the cross while it is pending
    const INT_PTR before = doc()->Controls().GetSize();
    click({at.x, at.y});
    ASSERT_EQ(doc()->Controls().GetSize(), before + 1);
    CControl* placed = doc()->Controls()[before];
    EXPECT_EQ(placed->GetControlType(), c.type);
    EXPECT_EQ(placed->GetControlRect(), CRect(at, c.size));
    EXPECT_NE(placed->GetSafeHwnd(), nullptr);
    EXPECT_GE(placed->nControlID, 500);
    EXPECT_EQ(GetDesignState()->nPendingInsert, 0);
    EXPECT_TRUE(doc()->IsModified());
    // What was placed is the selection, alone.
    EXPECT_EQ(selection(), (std::vector<CControl*>{placed}));
    // Only the graph asks which kind to make.
    EXPECT_EQ(services.boxes, c.command == 32807 ? std::vector<std::string>{"New graph type?"}
                                                 : std::vector<std::string>{});
    // Out of the way of the next click at the same point.
    placed->ShowWindow(SW_HIDE);
  }
  // Text: placed with the default caption at the point.
  ASSERT_TRUE(command(32812));
  click({300, 20});
  EXPECT_EQ(doc()->Controls()[doc()->Controls().GetSize() - 1]->GetControlType(), CTL_STATICTEXT);
  EXPECT_EQ(doc()->Controls()[doc()->Controls().GetSize() - 1]->GetControlRect().TopLeft(), CPoint(300, 20));
  // Without their libraries the animation and the customer control are
  // neither offered nor taken.
  for (UINT missing : {32800u, 32804u}) {
    EXPECT_FALSE(enabled(missing));
    EXPECT_FALSE(command(missing));
    EXPECT_EQ(GetDesignState()->nPendingInsert, 0);
  }
  // Outside design mode nothing is offered.
  view->SendMessage(WM_COMMAND, 32815, 0);
  ASSERT_EQ(GetDesignState()->bDesignMode, 0);
  EXPECT_FALSE(enabled(32811));
  EXPECT_FALSE(command(32811));
}

TEST_F(design_editing, clicks_select_shift_adds_and_a_drag_moves_the_whole_selection_onto_the_grid) {
  CCommandBtn* a = button(30, 30);
  CCommandBtn* b = button(150, 30);
  CCommandBtn* c = button(30, 120);
  click({40, 40});
  EXPECT_EQ(selection(), (std::vector<CControl*>{a}));
  click({160, 40}, true);
  EXPECT_EQ(selection(), (std::vector<CControl*>{b, a}));  // the newest first
  EXPECT_EQ(a->GetControlRect(), CRect(30, 30, 90, 55));     // Shift starts no drag
  doc()->SetModifiedFlag(FALSE);
  // A press on a control alone selects that control alone; the selection
  // is dragged by its hatched border, which lies on the screen.
  drag({{165, 27}, {185, 37}, {212, 49}});
  // Moved by (47, 22), then snapped to the grid of 15.
  EXPECT_EQ(b->GetControlRect(), CRect(195, 45, 255, 70));
  EXPECT_EQ(a->GetControlRect(), CRect(75, 45, 135, 70));
  EXPECT_EQ(c->GetControlRect(), CRect(30, 120, 90, 145));
  EXPECT_TRUE(doc()->IsModified());
  // Escape ends a drag; the controls still go where the outlines were.
  drag({{90, 42}, {105, 72}, {120, 102}}, VK_ESCAPE);
  EXPECT_EQ(a->GetControlRect(), CRect(105, 105, 165, 130));
  EXPECT_EQ(b->GetControlRect(), CRect(225, 105, 285, 130));
  // A press that does not move moves nothing.
  drag({{120, 115}});
  EXPECT_EQ(a->GetControlRect(), CRect(105, 105, 165, 130));
  // A click on the empty screen clears the selection.
  click({400, 300});
  EXPECT_TRUE(tracker()->IsEmpty());
}

TEST_F(design_editing, a_handle_of_one_control_of_several_sizes_that_control_alone) {
  CCommandBtn* a = button(30, 30);
  CCommandBtn* b = button(150, 30);
  view->SelectControl(a, 0, FALSE);
  view->SelectControl(b, MK_SHIFT, FALSE);
  drag({{90, 55}, {100, 60}, {120, 75}});  // a's bottom-right handle
  EXPECT_EQ(selection(), (std::vector<CControl*>{a}));
  EXPECT_EQ(a->GetControlRect(), CRect(30, 30, 120, 75));
  EXPECT_EQ(b->GetControlRect(), CRect(150, 30, 210, 55));
  EXPECT_EQ(tracker()->HitTestHandles(CPoint(120, 75)), CRectTracker::hitBottomRight);
}

// The handles are 5 pixels square, whole on the screen beside the control;
// a press within 2 pixels of one sizes by it, inside the control as well,
// and one farther off on the hatched border moves the control.
TEST_F(design_editing, handles_are_five_pixels_square_and_a_press_near_one_sizes) {
  struct reach_case {
    const char* what;
    POINT press;
    CRect after;  // the control's rectangle after a drag by (20, 10)
  };
  const reach_case cases[] = {
      {"on the bottom-right handle", {92, 57}, CRect(30, 30, 110, 65)},
      {"inside the control, 2 pixels from it", {88, 53}, CRect(30, 30, 110, 65)},
      {"2 pixels beyond it", {96, 61}, CRect(30, 30, 110, 65)},
      {"on the hatched border, away from the handles", {70, 57}, CRect(45, 45, 105, 70)},
      {"3 pixels beyond the handle, off the marks", {97, 62}, CRect(30, 30, 90, 55)},
  };
  for (const reach_case& c : cases) {
    SCOPED_TRACE(c.what);
    CCommandBtn* a = button(30, 30);
    view->SelectControl(a, 0, FALSE);
    pump_until_idle();
    if (c.press.x == 92) {
      // The bottom-right handle, black, wholly outside the control.
      // (The frame and the view both lie at the screen's origin.)
      cairo_surface_t* image = plat_window_image(frame.GetSafeHwnd());
      ASSERT_NE(image, nullptr);
      cairo_surface_flush(image);
      const auto pixel = [&](int x, int y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                            y * cairo_image_surface_get_stride(image));
        return row[x] & 0xFFFFFF;
      };
      for (int y = 55; y < 60; ++y)
        for (int x = 90; x < 95; ++x) EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
      EXPECT_NE(pixel(95, 57), 0u);  // the hatch beside it, white between its lines
      plat_window_image_free(image);
    }
    drag({c.press, {c.press.x + 10, c.press.y + 5}, {c.press.x + 20, c.press.y + 10}});
    EXPECT_EQ(a->GetControlRect(), c.after);
    view->ClearSelection();
    a->DestroyWindow();
    doc()->RemoveControl(a);
    pump_until_idle();
  }
}

TEST_F(design_editing, the_tracker_keeps_tab_controls_alone_and_sorts_stably) {
  CCommandBtn* a = button(50, 10);
  CCommandBtn* b = button(50, 90);
  CCommandBtn* c = button(50, 50);
  CCommandBtn* tab = button(200, 10, 60, 25, new tab_like);
  CCtrlTracker& t = *tracker();
  t.Select(c);
  t.Select(b);
  t.Select(a);
  t.SortSelection(TRUE);  // equal left edges keep their order
  EXPECT_EQ(selection(), (std::vector<CControl*>{a, b, c}));
  t.SortSelection(FALSE);
  EXPECT_EQ(selection(), (std::vector<CControl*>{a, c, b}));
  t.Select(tab);
  EXPECT_EQ(selection(), (std::vector<CControl*>{tab}));
  t.Select(a);
  EXPECT_EQ(selection(), (std::vector<CControl*>{a, tab}));
  EXPECT_THROW(t.GetAt(2), CInvalidArgException);
  t.ClearSelection();
  EXPECT_EQ(t.GetAt(0), nullptr);
  // A temporary control is never selected.
  CCommandBtn* linked = button(300, 300);
  linked->SetTemporary(TRUE);
  view->SelectControl(linked, 0, FALSE);
  EXPECT_TRUE(t.IsEmpty());
}

TEST_F(design_editing, alignment_and_same_size_follow_the_control_selected_last) {
  struct align_case {
    UINT command;
    CRect other;
  };
  const align_case cases[] = {
      {32829, CRect(100, 40, 180, 60)}, {32830, CRect(90, 40, 170, 60)},  {32831, CRect(80, 40, 160, 60)},
      {32832, CRect(20, 100, 100, 120)}, {32833, CRect(20, 102, 100, 122)}, {32834, CRect(20, 105, 100, 125)},
      {32837, CRect(20, 40, 80, 60)},    {32838, CRect(20, 40, 100, 65)},   {32839, CRect(20, 40, 80, 65)},
  };
  CCommandBtn* other = button(20, 40, 80, 20);
  CCommandBtn* ref = button(100, 100, 60, 25);
  for (const align_case& c : cases) {
    SCOPED_TRACE(c.command);
    other->MoveControl(CRect(20, 40, 100, 60), FALSE);
    view->ClearSelection();
    view->SelectControl(other, 0, FALSE);
    EXPECT_FALSE(enabled(c.command));  // one control: nothing to align to
    view->SelectControl(ref, MK_SHIFT, FALSE);
    EXPECT_TRUE(enabled(c.command));
    EXPECT_TRUE(command(c.command));
    EXPECT_EQ(other->GetControlRect(), c.other);
    EXPECT_EQ(ref->GetControlRect(), CRect(100, 100, 160, 125));
  }
}

TEST_F(design_editing, spacing_evenly_shares_the_room_between_the_sorted_controls) {
  CCommandBtn* a = button(10, 10, 40, 20);
  CCommandBtn* b = button(200, 60, 20, 20);
  CCommandBtn* c = button(70, 200, 30, 20);
  for (CControl* x : {b, a, c}) view->SelectControl(x, MK_SHIFT, FALSE);
  ASSERT_TRUE(command(32835));  // across: start 10, end 220, widths 90, gap 60
  EXPECT_EQ(a->GetControlRect(), CRect(10, 10, 50, 30));
  EXPECT_EQ(c->GetControlRect(), CRect(110, 200, 140, 220));
  EXPECT_EQ(b->GetControlRect(), CRect(200, 60, 220, 80));
  ASSERT_TRUE(command(32836));  // down: start 10, end 220, heights 60, gap 75
  EXPECT_EQ(a->GetControlRect(), CRect(10, 10, 50, 30));
  EXPECT_EQ(b->GetControlRect(), CRect(200, 105, 220, 125));
  EXPECT_EQ(c->GetControlRect(), CRect(110, 200, 140, 220));
  // Two controls: the first stays, the second ends where the last did.
  view->ClearSelection();
  view->SelectControl(a, 0, FALSE);
  view->SelectControl(b, MK_SHIFT, FALSE);
  ASSERT_TRUE(command(32835));
  EXPECT_EQ(a->GetControlRect().left, 10);
  EXPECT_EQ(b->GetControlRect(), CRect(200, 105, 220, 125));
}

TEST_F(design_editing, copies_paste_at_the_last_right_click_inside_the_view_and_paste_again) {
  CCommandBtn* a = button(30, 30);
  CCommandBtn* b = button(150, 60);
  a->m_prop.strWindowText = u"A";
  b->m_prop.strWindowText = u"B";
  EXPECT_FALSE(enabled(57637));
  view->SelectControl(a, 0, FALSE);
  view->SelectControl(b, MK_SHIFT, FALSE);
  ASSERT_TRUE(command(57634));
  EXPECT_TRUE(enabled(57637));
  ASSERT_EQ(GetDesignState()->clipboard.GetSize(), 2);
  EXPECT_EQ(GetDesignState()->clipboard[0]->GetControlRect(), CRect(155, 65, 215, 90));  // B first, +5 +5

  struct paste_case {
    POINT right_click;  // (-1, ...) for none since the last
    CRect first, second;
  };
  const paste_case cases[] = {
      {{-1, -1}, CRect(0, 0, 60, 25), CRect(-120, -30, -60, -5)},  // pushed in at the origin below
      {{200, 120}, CRect(200, 120, 260, 145), CRect(80, 90, 140, 115)},
      {{480, 380}, CRect(440, 375, 500, 400), CRect(360, 350, 420, 375)},
  };
  for (const paste_case& c : cases) {
    SCOPED_TRACE(c.right_click.x);
    if (c.right_click.x >= 0) right_click(c.right_click);
    const INT_PTR before = doc()->Controls().GetSize();
    ASSERT_TRUE(command(57637));
    ASSERT_EQ(doc()->Controls().GetSize(), before + 2);
    CControl* first = doc()->Controls()[before];
    CControl* second = doc()->Controls()[before + 1];
    EXPECT_EQ(first->m_prop.strWindowText, CString(u"B"));
    EXPECT_EQ(first->GetControlRect(), c.first);
    CRect expected = c.second;
    if (expected.left < 0) expected.OffsetRect(-expected.left, 0);
    if (expected.top < 0) expected.OffsetRect(0, -expected.top);
    EXPECT_EQ(second->GetControlRect(), expected);
    EXPECT_NE(first->nControlID, b->nControlID);
    EXPECT_NE(first->nControlID, second->nControlID);
    EXPECT_EQ(selection(), (std::vector<CControl*>{second, first}));
  }
  EXPECT_EQ(GetDesignState()->clipboard.GetSize(), 2);  // the clipboard keeps its copies
}

TEST_F(design_editing, delete_asks_first_from_the_menu_and_not_from_the_keys) {
  CCommandBtn* a = button(30, 30);
  CCommandBtn* b = button(150, 60);
  view->SelectControl(a, 0, FALSE);
  EXPECT_TRUE(enabled(32820));
  services.box_answer = IDNO;
  ASSERT_TRUE(command(32820));
  EXPECT_EQ(services.boxes, std::vector<std::string>{"Are you sure you want to delete the selected item(s)?"});
  EXPECT_EQ(doc()->Controls().GetSize(), 2);
  services.box_answer = IDYES;
  ASSERT_TRUE(command(57635));  // Cut from the menu asks too
  EXPECT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(doc()->Controls().GetSize(), 1);
  EXPECT_EQ(GetDesignState()->clipboard.GetSize(), 1);
  EXPECT_TRUE(tracker()->IsEmpty());
  // The Delete key cuts without asking.
  view->SelectControl(b, 0, FALSE);
  key(VK_DELETE);
  EXPECT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(doc()->Controls().GetSize(), 0);
  EXPECT_EQ(GetDesignState()->clipboard.GetSize(), 1);
  EXPECT_FALSE(enabled(32820));
  // A selected shape is deleted after the question.
  auto* shape = new CDrawObj(CRect(10, 10, 60, 60));
  doc()->AddDrawObject(shape);
  DrawEditState().selected = shape;
  key(VK_DELETE);
  EXPECT_EQ(services.boxes.size(), 3u);
  EXPECT_EQ(doc()->DrawObjects().GetSize(), 0);
  EXPECT_EQ(DrawEditState().selected, nullptr);
}

TEST_F(design_editing, arrow_keys_move_the_selection_one_pixel_without_the_grid) {
  CCommandBtn* a = button(31, 32);
  CCommandBtn* b = button(151, 62);
  view->SelectControl(a, 0, FALSE);
  view->SelectControl(b, MK_SHIFT, FALSE);
  const struct {
    UINT key;
    CPoint a;
  } keys[] = {{VK_RIGHT, {32, 32}}, {VK_DOWN, {32, 33}}, {VK_LEFT, {31, 33}}, {VK_UP, {31, 32}}};
  for (const auto& k : keys) {
    key(k.key);
    EXPECT_EQ(a->GetControlRect().TopLeft(), k.a);
    EXPECT_EQ(b->GetControlRect().TopLeft(), k.a + CSize(120, 30));
  }
}

TEST_F(design_editing, the_tab_order_dialog_numbers_every_selected_control) {
  CCommandBtn* a = button(30, 30);
  CCommandBtn* b = button(150, 60);
  CCommandBtn* c = button(250, 60);
  c->m_prop.nClipboardIndex = 2;
  view->SelectControl(a, 0, FALSE);
  view->SelectControl(b, MK_SHIFT, FALSE);
  plat_ui_rule r = rule(PLAT_UI_DIALOG, {act(plat_ui_action::set_text, 1147, u"7"), act(plat_ui_action::press, IDOK)});
  r.template_id = 169;
  plat_responder_add(r);
  doc()->SetModifiedFlag(FALSE);
  ASSERT_TRUE(command(32900));
  EXPECT_EQ(a->m_prop.nClipboardIndex, 7);
  EXPECT_EQ(b->m_prop.nClipboardIndex, 7);
  EXPECT_EQ(c->m_prop.nClipboardIndex, 2);
  EXPECT_TRUE(doc()->IsModified());
  // Cancel changes nothing.
  plat_responder_clear_rules();
  plat_ui_rule cancel = rule(PLAT_UI_DIALOG, {act(plat_ui_action::set_text, 1147, u"9"), act(plat_ui_action::press, IDCANCEL)});
  cancel.template_id = 169;
  plat_responder_add(cancel);
  ASSERT_TRUE(command(32900));
  EXPECT_EQ(a->m_prop.nClipboardIndex, 7);
}

TEST_F(design_editing, find_and_replace_changes_the_texts_each_control_type_offers) {
  auto* slider = new CSlider(CPoint(0, 0));
  slider->m_prop.strWindowText = u"Birth slider";
  slider->m_slider.strParameter = u"birth rate";
  slider->m_slider.strGameParameter = u"BIRTH game";
  auto* edit = new CEditBox(CPoint(0, 0));
  edit->m_prop.strWindowText = u"birth caption";
  edit->m_edit.strParameter = u"birth rate";
  auto* radio = new CRadioButton;
  radio->m_prop.strWindowText = u"birth caption";
  radio->m_radio.strVariable = u"birth rate";
  auto* text = new CStaticText;
  text->m_prop.strWindowText = u"The birth rate";
  auto* tool = new CWBGraph;
  tool->m_prop.strWindowText = u"birth";
  tool->m_prop.strScriptFunc = u"on_birth";
  std::unique_ptr<CControl> keep[] = {std::unique_ptr<CControl>(slider), std::unique_ptr<CControl>(edit),
                                      std::unique_ptr<CControl>(radio), std::unique_ptr<CControl>(text),
                                      std::unique_ptr<CControl>(tool)};
  for (auto& k : keep) CScreenView::ReplaceControlTexts(k.get(), u"birth", u"death", FALSE);
  EXPECT_EQ(slider->m_prop.strWindowText, CString(u"death slider"));
  EXPECT_EQ(slider->m_slider.strParameter, CString(u"death rate"));
  EXPECT_EQ(slider->m_slider.strGameParameter, CString(u"death game"));
  EXPECT_EQ(edit->m_edit.strParameter, CString(u"death rate"));
  EXPECT_EQ(edit->m_prop.strWindowText, CString(u"birth caption"));  // an edit box offers its variable only
  EXPECT_EQ(radio->m_radio.strVariable, CString(u"death rate"));
  EXPECT_EQ(radio->m_prop.strWindowText, CString(u"birth caption"));
  EXPECT_EQ(text->m_prop.strWindowText, CString(u"The death rate"));
  EXPECT_EQ(tool->m_prop.strWindowText, CString(u"birth"));  // a tool view offers none of its own
  EXPECT_EQ(tool->m_prop.strScriptFunc, CString(u"on_death"));
  // With the case: only exact matches.
  CScreenView::ReplaceControlTexts(text, u"DEATH", u"life", TRUE);
  EXPECT_EQ(text->m_prop.strWindowText, CString(u"The death rate"));

  // Through the dialog, on the selection; the search text is remembered
  // once (a text differing in case is a new one).
  CCommandBtn* a = button(30, 30);
  a->m_prop.strWindowText = u"Run at birth";
  CCommandBtn* b = button(150, 60);
  b->m_prop.strWindowText = u"birth";
  EXPECT_FALSE(enabled(32893));
  view->SelectControl(a, 0, FALSE);
  EXPECT_TRUE(enabled(32893));
  CFindReplace::RememberedTexts().RemoveAll();
  for (const char16_t* find : {u"birth", u"birth", u"Birth"}) {
    plat_responder_clear_rules();
    plat_ui_rule r = rule(PLAT_UI_DIALOG, {act(plat_ui_action::set_text, 1009, find),
                                           act(plat_ui_action::set_text, 1011, u"death"),
                                           act(plat_ui_action::press, 1017)});
    r.template_id = 160;
    plat_responder_add(r);
    ASSERT_TRUE(command(32894));
  }
  EXPECT_EQ(a->m_prop.strWindowText, CString(u"Run at death"));
  EXPECT_EQ(b->m_prop.strWindowText, CString(u"birth"));  // not selected
  ASSERT_EQ(CFindReplace::RememberedTexts().GetSize(), 2);
  EXPECT_EQ(CFindReplace::RememberedTexts()[1], CString(u"Birth"));
}

TEST_F(design_editing, the_screens_context_menus_offer_their_items_and_carry_the_choice_out) {
  CCommandBtn* a = button(30, 30);
  view->SelectControl(a, 0, FALSE);
  ASSERT_TRUE(command(57634));
  // The screen's own menu: Paste places the copy where the menu was opened.
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 57637)}, {}, 1));
  right_click({300, 200});
  auto log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().template_id, 130);
  EXPECT_EQ(CString(log.back().text).ToUtf8(), "Cu&t\n&Copy\n&Paste\nSize to Content\n&Properties...");
  ASSERT_EQ(doc()->Controls().GetSize(), 2);
  EXPECT_EQ(doc()->Controls()[1]->GetControlRect().TopLeft(), CPoint(300, 200));
  // A drawn shape's menu: Delete asks, then the shape goes.
  auto* shape = new CDrawObj(CRect(100, 250, 200, 300));
  doc()->AddDrawObject(shape);
  services.box_answer = IDYES;
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 32820)}, {}, 1));
  right_click({150, 270});
  log = plat_responder_log();
  EXPECT_EQ(log.back().template_id, 131);
  EXPECT_EQ(CString(log.back().text).ToUtf8(), "Cu&t\n&Copy\n&Delete\n&Properties...");
  EXPECT_EQ(doc()->DrawObjects().GetSize(), 0);
}

}  // namespace
