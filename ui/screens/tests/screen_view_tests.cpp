// The screen view and the document's opening: finding a screen by name,
// making its control windows, its activation commands, the engine's
// notice, passwords in the runtime player, the history, and painting.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/win32/gdi.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/slider/slider.h"
#include "ui/core/network_messages.h"
#include "ui/screens/screen_network.h"
#include "ui/screens/tests/screen_fixture.h"

namespace {

// A button that counts the notices it gets.
class counting_button : public CCommandBtn {
 public:
  int notices = 0;
  int UpdateOthers(int code) override {
    if (code == NOTIFY_REFRESH_SELF) ++notices;
    return CCommandBtn::UpdateOthers(code);
  }
};

class screen_view : public screens_test {
 protected:
  CWnd frame;
  CScreenView* view = nullptr;
  void SetUp() override {
    screens_test::SetUp();
    frame.CreateEx(0, AfxRegisterWndClass(0), u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
    view = new CScreenView;
    view->CreateView(&frame, CRect(0, 0, 400, 300));
    CControlView::SetMainView(view);
    std::filesystem::create_directories(dir.file("SCREENS"));
    std::filesystem::create_directories(dir.file("COMMON"));
  }
  void TearDown() override {
    CControlView::SetMainView(nullptr);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
    screens_test::TearDown();
  }
  delvo_test::screen_spec Buttons() {
    delvo_test::screen_spec spec;
    spec.buttons.push_back({"One", 10, 10, 80, 25, {{7, 0, "MENU>RUN"}}, 2});
    spec.buttons.push_back({"Two", 10, 50, 80, 25, {}, 1});
    spec.activation.push_back({7, 0, "SIMULATE>SETVAL|a=1"});
    return spec;
  }
  std::vector<std::string> EngineCommands() {
    std::vector<std::string> out;
    for (const auto& c : services.calls)
      if (c.first == 7) out.push_back(c.second);
    return out;
  }
};

TEST_F(screen_view, a_screen_is_found_by_name_in_the_screens_then_the_common_folder) {
  ASSERT_TRUE(delvo_test::write_screen_file(dir.file("COMMON/Shared.QNN"), Buttons()));
  EXPECT_EQ(view->OpenScreen(u"Shared.QNN", 0), 1);
  ASSERT_EQ(view->GetScreenDoc()->Controls().GetSize(), 2);
  for (INT_PTR i = 0; i < 2; ++i) EXPECT_NE(view->GetScreenDoc()->Controls()[i]->GetSafeHwnd(), nullptr);
  // Opening ran the activation list and focused the first in Tab order.
  EXPECT_EQ(EngineCommands(), std::vector<std::string>{"SIMULATE>SETVAL|a=1"});
  EXPECT_EQ(view->GetScreenDoc()->GetFocusControl()->m_prop.strWindowText, CString(u"Two"));
  EXPECT_TRUE(services.boxes.empty());

  EXPECT_EQ(view->OpenScreen(u"Missing.QNN", 0), 0);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"File \"Missing.QNN\" not found in SCREENS or COMMON folder"});
}

TEST_F(screen_view, design_mode_runs_no_command_list) {
  ASSERT_TRUE(delvo_test::write_screen_file(dir.file("SCREENS/Main.QNN"), Buttons()));
  services.app_type = 2;
  view->SendMessage(WM_SCREEN_REGISTER, 0, 0);
  ASSERT_NE(GetDesignState(), nullptr);
  GetDesignState()->bDesignMode = 1;
  EXPECT_EQ(view->OpenScreen(u"Main.QNN", 0), 1);
  EXPECT_TRUE(EngineCommands().empty());
  EXPECT_EQ(view->GetScreenDoc()->RunDeactivationCommands(), 0);
}

TEST_F(screen_view, the_engines_notice_reaches_every_control_unless_controls_are_being_made) {
  auto* a = new counting_button;
  auto* b = new counting_button;
  view->GetScreenDoc()->AddControl(a);
  view->GetScreenDoc()->AddControl(b);
  view->CreateScreenControls(FALSE);
  view->SendMessage(WM_USER, 1, -1);
  EXPECT_EQ(a->notices, 1);
  EXPECT_EQ(b->notices, 1);
  view->m_bBusy = 1;
  view->SendMessage(WM_USER, 1, -1);
  EXPECT_EQ(a->notices, 1);
  view->m_bBusy = 0;
}

TEST_F(screen_view, the_runtime_player_asks_for_the_password_and_a_wrong_one_leaves_nothing) {
  delvo_test::screen_spec spec = Buttons();
  spec.password = "secret";
  spec.ask_in_player = true;
  ASSERT_TRUE(delvo_test::write_screen_file(dir.file("SCREENS/Locked.QNN"), spec));
  services.app_type = 5;
  services.passwords = {"wrong"};
  EXPECT_EQ(view->OpenScreen(u"Locked.QNN", 0), 0);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"The password is incorrect."});
  EXPECT_TRUE(view->GetScreenDoc()->Controls().IsEmpty());
  EXPECT_FALSE(view->GetScreenDoc()->HasPassword());
  // The right one opens it; once verified, it is not asked for again, but
  // changing it asks for the old one.
  services.passwords = {"secret"};
  EXPECT_EQ(view->OpenScreen(u"Locked.QNN", 0), 1);
  EXPECT_EQ(view->GetScreenDoc()->Controls().GetSize(), 2);
  int state = -1;
  EXPECT_TRUE(view->GetScreenDoc()->CheckPassword(&state, -1));
  EXPECT_EQ(state, 2);
  EXPECT_FALSE(view->GetScreenDoc()->CheckPassword(&state, 61530));  // no entry given: cancelled
}

TEST_F(screen_view, a_new_screen_file_reads_back_as_an_empty_screen_and_closing_the_project_empties_the_view) {
  EXPECT_EQ(view->CreateScreen(u"New.QNN", 0), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("SCREENS/New.QNN")));
  // The file holds the empty screen shown: nothing is left to save.
  EXPECT_FALSE(view->GetScreenDoc()->IsModified());
  EXPECT_EQ(view->CreateScreen(u"New.QNN", 0), 0);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"The file already exists."});
  CScreenDoc back;
  EXPECT_TRUE(back.OpenDocumentFile(path("SCREENS/New.QNN"), 2));
  EXPECT_TRUE(back.Controls().IsEmpty());

  ASSERT_TRUE(delvo_test::write_screen_file(dir.file("SCREENS/Main.QNN"), Buttons()));
  services.app_type = 5;  // nothing to ask in the player
  ASSERT_EQ(view->OpenScreen(u"Main.QNN", 0), 1);
  EXPECT_EQ(view->SendMessage(WM_SCREEN_CLOSE_PROJECT, 0, 0), IDYES);
  EXPECT_TRUE(view->GetScreenDoc()->Controls().IsEmpty());
  EXPECT_TRUE(view->GetDocTitle().IsEmpty());
  services.project_file.Empty();
  EXPECT_EQ(view->CreateScreen(u"Other.QNN", 0), 0);
  EXPECT_EQ(services.boxes.back(), "You must open a project first");
}

TEST_F(screen_view, network_messages_reach_the_screen) {
  delvo_test::screen_spec spec = Buttons();
  ASSERT_TRUE(delvo_test::write_screen_file(dir.file("SCREENS/Main.QNN"), spec));
  auto kept = NetworkScreenActions();
  InstallScreenNetworkActions(view);
  EXPECT_FALSE(NetworkScreenActions().has_document());
  ASSERT_EQ(view->OpenScreen(u"Main.QNN", 0), 1);
  EXPECT_TRUE(NetworkScreenActions().has_document());
  auto* watcher = new counting_button;
  view->GetScreenDoc()->AddControl(watcher);
  NETWORK_MESSAGE value;
  value.nKind = 39;
  value.strName = u"birth rate";
  value.fValue = 0.05f;
  for (int kind : {39, 52, 30}) {
    value.nKind = kind;
    ApplyNetworkMessage(value);
  }
  EXPECT_EQ(watcher->notices, 2);  // the value notices; a refresh after a run is for graphs and tables
  RemoveScreenNetworkActions();
  NetworkScreenActions() = kept;
}

// The sizes a screen file stores are bounded by what the designer makes:
// beyond, the file is "Invalid file." and the screen empty; at the bounds it
// opens and paints. (A font height of 2^30 killed the player's paint.)
TEST_F(screen_view, absurd_stored_sizes_are_refused_and_the_largest_paint) {
  // A button whose stored sizes are marks to find in the saved bytes.
  const uint32_t marks[] = {0x5EED0001, 0x5EED0002, 0x5EED0003, 0x5EED0004, 0x5EED0005, 0x5EED0006};
  const int32_t sane[] = {-13, 0, 10, 10, 80, 25};  // font height and width, left, top, width, height
  std::vector<uint8_t> saved;
  {
    CScreenDoc doc;
    auto* b = new CCommandBtn;
    b->m_prop.strWindowText = u"Run";
    b->m_font[0].lf.lfHeight = LONG(marks[0]);
    b->m_font[0].lf.lfWidth = LONG(marks[1]);
    b->nLeft = int(marks[2]), b->nTop = int(marks[3]), b->nWidth = int(marks[4]), b->nHeight = int(marks[5]);
    doc.AddControl(b);
    ASSERT_TRUE(doc.OnSaveDocument(path("marked.QNN")));
    saved = delvo_test::read_screen_contents(dir.file("marked.QNN"));
  }
  auto with = [&](size_t field, int32_t value) {
    std::vector<uint8_t> bytes = saved;
    for (size_t m = 0; m < 6; ++m) {
      const uint8_t le[4] = {uint8_t(marks[m]), uint8_t(marks[m] >> 8), uint8_t(marks[m] >> 16), uint8_t(marks[m] >> 24)};
      auto at = std::search(bytes.begin(), bytes.end(), le, le + 4);
      EXPECT_NE(at, bytes.end()) << "mark " << m;
      if (at == bytes.end()) continue;
      const uint32_t v = uint32_t(m == field ? value : sane[m]);
      for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
    }
    return bytes;
  };
  const struct {
    const char* what;
    size_t field;
    int32_t value;
    bool refused;
  } rows[] = {
      {"font height 2^30", 0, 1 << 30, true},
      {"font height -2^31", 0, INT32_MIN, true},
      {"font height 10^4", 0, 10000, true},
      {"font width 2^31-1", 1, INT32_MAX, true},
      {"left 2^31-48", 2, INT32_MAX - 47, true},
      {"width 2^31-1", 4, INT32_MAX, true},
      {"height -2^31", 5, INT32_MIN, true},
      {"the largest font", 0, -2184, false},
      {"the largest font by its cell", 0, 2184, false},
      {"the farthest left", 2, -32767, false},
      {"the largest width", 4, 32767, false},
  };
  services.app_type = 5;  // the player: nothing to ask
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("SCREENS/Main.QNN"), with(r.field, r.value)));
    services.boxes.clear();
    view->OpenScreen(u"Main.QNN", 0);
    if (r.refused) {
      EXPECT_EQ(services.boxes, std::vector<std::string>{"Invalid file.\n" + dir.file("SCREENS/Main.QNN")});
      EXPECT_TRUE(view->GetScreenDoc()->Controls().IsEmpty());
    } else {
      EXPECT_TRUE(services.boxes.empty());
      EXPECT_EQ(view->GetScreenDoc()->Controls().GetSize(), 1);
    }
    ::RedrawWindow(view->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

// A slider's stored range and a control's id are numbers a screen can use:
// a range end or tick of NaN or an infinity, or an id past 2^30, makes the
// file damaged ("Invalid file.", an empty screen), where the NaN range was
// converted to an int and the id 2^31 - 1 overflowed the next id. The
// files of the refused rows are kept for the screen reader's fuzzing
// (fuzz/corpus/screen_file) when DELVO_KEEP_SCREENS names a folder.
TEST_F(screen_view, a_sliders_range_and_a_controls_id_are_numbers_a_screen_can_use) {
  const float range_marks[] = {1234.5f, 2345.5f, 3.25f};  // its maximum, minimum and tick
  const float sane_range[] = {10.0f, 0.0f, 1.0f};
  const uint32_t id_mark = 0x2EED0011, sane_id = 600;
  std::vector<uint8_t> saved;
  {
    CScreenDoc doc;
    auto* slider = new CSlider;
    slider->m_slider.fMax = range_marks[0];
    slider->m_slider.fMin = range_marks[1];
    slider->m_slider.fTickFreq = range_marks[2];
    slider->nControlID = int(id_mark);
    slider->nLeft = 10, slider->nTop = 10, slider->nWidth = 100, slider->nHeight = 30;
    doc.AddControl(slider);
    ASSERT_TRUE(doc.OnSaveDocument(path("marked.QNN")));
    saved = delvo_test::read_screen_contents(dir.file("marked.QNN"));
  }
  auto put = [](std::vector<uint8_t>& bytes, uint32_t mark, uint32_t value) {
    const uint8_t le[4] = {uint8_t(mark), uint8_t(mark >> 8), uint8_t(mark >> 16), uint8_t(mark >> 24)};
    auto at = std::search(bytes.begin(), bytes.end(), le, le + 4);
    EXPECT_NE(at, bytes.end()) << std::hex << mark;
    if (at != bytes.end())
      for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
  };
  auto with = [&](int field, uint32_t value) {
    std::vector<uint8_t> bytes = saved;
    for (int m = 0; m < 3; ++m)
      put(bytes, std::bit_cast<uint32_t>(range_marks[m]), m == field ? value : std::bit_cast<uint32_t>(sane_range[m]));
    put(bytes, id_mark, field == 3 ? value : sane_id);
    return bytes;
  };
  const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
  const uint32_t infinity = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
  const struct {
    const char* what;
    int field;
    uint32_t value;
    bool refused;
  } rows[] = {
      {"slider-nan-maximum", 0, nan, true},
      {"slider-nan-minimum", 1, nan, true},
      {"slider-infinite-tick", 2, infinity, true},
      {"control-id-2^31-1", 3, uint32_t(INT32_MAX), true},
      {"control-id-2^30", 3, uint32_t(1) << 30, false},
      {"a minimum of -1e30", 1, std::bit_cast<uint32_t>(-1e30f), false},
  };
  services.app_type = 5;  // the player: nothing to ask
  const char* keep = std::getenv("DELVO_KEEP_SCREENS");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> bytes = with(r.field, r.value);
    ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("SCREENS/Main.QNN"), bytes));
    if (keep && r.refused) std::filesystem::copy_file(dir.file("SCREENS/Main.QNN"), std::string(keep) + "/" + r.what + ".QNN");
    services.boxes.clear();
    view->OpenScreen(u"Main.QNN", 0);
    if (r.refused) {
      EXPECT_EQ(services.boxes, std::vector<std::string>{"Invalid file.\n" + dir.file("SCREENS/Main.QNN")});
      EXPECT_TRUE(view->GetScreenDoc()->Controls().IsEmpty());
    } else {
      EXPECT_TRUE(services.boxes.empty());
      EXPECT_EQ(view->GetScreenDoc()->Controls().GetSize(), 1);
    }
    ::RedrawWindow(view->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

TEST_F(screen_view, a_history_keeps_eleven_names) {
  for (int i = 0; i < 12; ++i) {
    CString name;
    name.Format(u"S%d", i);
    view->PushForwardHistory(name);
  }
  ASSERT_EQ(view->m_forward.size(), 11u);
  EXPECT_EQ(view->m_forward.front(), CString(u"S1"));
  // The same as the newest, in another case: trimmed, nothing added.
  view->PushForwardHistory(u"s11");
  EXPECT_EQ(view->m_forward.size(), 10u);
  EXPECT_EQ(view->m_forward.back(), CString(u"S11"));
}

TEST_F(screen_view, gradients_paint_one_band_per_step_and_the_grid_skips_the_edges) {
  HDC screen = GetDC(nullptr);
  CDC memory;
  memory.Attach(CreateCompatibleDC(screen));
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = memory.SelectObject(make_handle<HGDIOBJ>(handle_id(bitmap)));
  const CRect r(0, 0, 40, 40);
  memory.FillSolidRect(&r, RGB(1, 2, 3));
  PaintScreenGradient(&memory, r, RGB(0, 0, 0), RGB(0, 0, 10), 1);
  // Ten bands of four rows: the last one is blue 9.
  EXPECT_EQ(memory.GetPixel(5, 0), RGB(0, 0, 0));
  EXPECT_EQ(memory.GetPixel(5, 4), RGB(0, 0, 1));
  EXPECT_EQ(memory.GetPixel(5, 39), RGB(0, 0, 9));
  memory.FillSolidRect(&r, RGB(1, 2, 3));
  PaintScreenGradient(&memory, r, RGB(7, 7, 7), RGB(7, 7, 7), 2);
  EXPECT_EQ(memory.GetPixel(20, 20), RGB(1, 2, 3));  // equal colours draw nothing
  memory.FillSolidRect(&r, RGB(255, 255, 255));
  PaintScreenGrid(&memory, r, 30);
  EXPECT_EQ(memory.GetPixel(0, 5), RGB(255, 255, 255));
  EXPECT_EQ(memory.GetPixel(30, 5), RGB(128, 128, 128));
  EXPECT_EQ(memory.GetPixel(5, 30), RGB(128, 128, 128));
  EXPECT_EQ(memory.GetPixel(29, 29), RGB(255, 255, 255));
  memory.SelectObject(old);
  DeleteObject(bitmap);
}

// Fitting takes the factors that bring the controls' extent to the
// window's (400 x 300, plus 2 each way) and hands them to the project; the
// runtime player scales the controls by what the project then holds.
TEST_F(screen_view, fitting_to_the_window_scales_by_the_controls_extent) {
  struct row {
    bool buttons;
    int app_type;
    float fx, fy;
    CRect second;  // the second button's window in the view
  };
  const float fx = 402.0f / 90.0f, fy = 302.0f / 75.0f;
  const row rows[] = {
      {false, 5, 1.0f, 1.0f, CRect()},
      {true, 2, fx, fy, CRect(10, 50, 90, 75)},
      {true, 5, fx, fy, CRect(int(10 * fx), int(50 * fy), int(90 * fx), int(75 * fy))},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.app_type);
    // Written as a designer writes it (a player writes the positions from
    // before the last scaling).
    services.app_type = 2;
    services.scale_x = services.scale_y = 1.0f;
    delvo_test::screen_spec spec;
    if (r.buttons) spec = Buttons();
    ASSERT_TRUE(delvo_test::write_screen_file(dir.file("SCREENS/Fit.QNN"), spec));
    services.app_type = r.app_type;
    ASSERT_EQ(view->OpenScreen(u"Fit.QNN", 0), 1);
    EXPECT_EQ(view->FitControlsToWindow(), 1);
    EXPECT_FLOAT_EQ(services.scale_x, r.fx);
    EXPECT_FLOAT_EQ(services.scale_y, r.fy);
    if (!r.buttons) continue;
    CRect second;
    view->GetScreenDoc()->Controls()[1]->GetWindowRect(&second);
    ::MapWindowPoints(nullptr, view->GetSafeHwnd(), reinterpret_cast<POINT*>(&second), 2);
    EXPECT_EQ(second, r.second);
  }
}

}  // namespace
