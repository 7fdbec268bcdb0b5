// A walk of every property page as a user walks it, through the real
// libraries: the sheet opened by a double click on the object (the
// screen's first by "Properties..." from its right-click menu), each page
// reached by its tab, every item a user can see and reach changed once by
// injected input (text typed over, a box clicked, another entry chosen),
// the sheet left, the screen saved and opened again from its file, the
// sheet opened on the new object and every item read back: each must show
// what the page showed before the save. Items kept nowhere are skipped by
// kind (push buttons that open dialogs or act on rows, labels, read-only
// fields); the few skipped by id say why.
#include "prop/tests/route/property_walk.h"

namespace prop_test {
namespace property_walk {

const walked_object objects[] = {
    {"check_button", 2}, {"command_button", 3}, {"edit_box", 5},     {"group_box", 7},    {"radio_button", 9},
    {"model_view", 8},   {"slider", 10},        {"static_text", 12},  {"combo_box", 4},    {"list_box", 18},
    {"static_frame", 11}, {"tab_control", 16},  {"media_player", 17}, {"animation", 14},   {"tool_view", 13},
    {"custom_control", 15}, {"screen", 1},
};

class EveryPage : public PropertyWalk, public ::testing::WithParamInterface<walked_object> {};

TEST_P(EveryPage, ReadsBackAfterSavingTheScreen) {
  open_designer();
  walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PropertyWalk, EveryPage, ::testing::ValuesIn(objects),
                         [](const ::testing::TestParamInfo<walked_object>& info) { return std::string(info.param.name); });

// The graph controls stand on a screen of their own (the start screen's
// upper controls and a graph, a chart graph and a table below them). The
// table shows a subscripted constant, which both its types can show: the
// walk turns it into the table of inputs.
const walked_object graph_objects[] = {{"graph", 6}, {"chart_graph", 21}, {"table", 20}};

class EveryGraphPage : public PropertyWalk, public ::testing::WithParamInterface<walked_object> {
 protected:
  EveryGraphPage() {
    graph_controls = true;
    extra_equations =
        "region : north, south ~~|\n"
        "price[region] = 3, 4 ~ dollars ~ |\n";
    table_variable = u"price[region]";
  }
};

TEST_P(EveryGraphPage, ReadsBackAfterSavingTheScreen) {
  open_designer();
  walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(PropertyWalk, EveryGraphPage, ::testing::ValuesIn(graph_objects),
                         [](const ::testing::TestParamInfo<walked_object>& info) { return std::string(info.param.name); });

// The animation plug-in's own sheet of each kind, opened by "&Settings.."
// on the animation control's "Animation" page once the kind is chosen
// there: every page changed and OK, the screen saved and opened again, the
// kind's sheet opened again and read back.
struct walked_kind {
  const char* name;
  const char16_t* kind;
  // Its first page edits the row focused in its grid: a row is made the
  // first time and clicked before the page is walked or read.
  bool rows = false;
};

const walked_kind kinds[] = {
    {"meter", u"Meter"},
    {"bar", u"Bar"},
    {"speedo", u"Speedo"},
    {"digital_counter", u"Digital Counter"},
    {"graphic_triple_trigger", u"Graphic Triple Trigger"},
    {"multi_coloured_bar", u"Multi-Coloured Bar"},
    {"compass", u"Compass"},
    {"histogram", u"Histogram"},
    {"oscilloscope", u"Oscilloscope"},
    {"custom_shaped_bar", u"Custom Shaped Bar"},
    {"meter_3d", u"3D Meter"},
    {"pie", u"Pie"},
    {"text", u"Text", true},
};

class EveryAnimationKind : public PropertyWalk, public ::testing::WithParamInterface<walked_kind> {
 protected:
  static constexpr int type_box = 1129, settings = 1130;
  static constexpr walked_object animation{"animation", 14};

  // The animation control's sheet on its "Animation" page.
  void open_animation_page() {
    open_sheet(animation);
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet())) << "no sheet shown";
    const std::vector<std::u16string> captions = captions_of(properties());
    const auto at = std::find(captions.begin(), captions.end(), u"Animation");
    ASSERT_NE(at, captions.end());
    ASSERT_TRUE(show_page(properties(), int(at - captions.begin())));
  }

  // The first row of the grid on the sheet's first page focused by a click
  // on its text (the grid's cells are 64 by 20 pixels until sized), made
  // first with the page's "new row" button when `make`.
  void focus_first_row(const walked_sheet& s, bool make) {
    constexpr int new_row = 2191, grid = 2290;
    HWND shown = page_shown(s);
    if (make) {
      advance(1000);
      delvo_test::click_item(shown, new_row);
    }
    advance(1000);
    delvo_test::click(GetDlgItem(shown, grid), POINT{64 + 40, 20 + 10});
  }

  // "&Settings.." clicked; `call` walks the kind's sheet, which then ends
  // with `ending`.
  void with_kind_sheet(const std::function<void(const walked_sheet&)>& call, int ending) {
    bool shown = false;
    plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET,
                                        {delvo_test::run([&](HWND d) {
                                           shown = true;
                                           call(property_sheet(d, 0));
                                         }),
                                         delvo_test::act(plat_ui_action::press, ending)},
                                        u"", 1));
    advance(1000);
    ASSERT_TRUE(delvo_test::click_item(page(), settings));
    pump();
    ASSERT_TRUE(shown) << "\"&Settings..\" opened no sheet";
    // Back on the Properties sheet the user came from.
    EXPECT_TRUE(IsWindowVisible(sheet()));
    EXPECT_EQ(GetActiveWindow(), sheet());
  }
};

TEST_P(EveryAnimationKind, ReadsBackAfterSavingTheScreen) {
  const walked_kind& k = GetParam();
  open_designer();
  open_animation_page();
  if (HasFatalFailure()) return;
  HWND type = page_item(type_box);
  int entry = -1;
  for (int i = 0; i < int(SendMessageW(type, CB_GETCOUNT, 0, 0)); ++i)
    if (combo_entry(type, i) == k.kind) entry = i;
  ASSERT_GE(entry, 0);
  advance(1000);
  ASSERT_TRUE(delvo_test::choose_entry(page(), type_box, entry));
  pump();
  std::vector<std::string> faults;
  shown_sheet set, read;
  with_kind_sheet(
      [&](const walked_sheet& s) {
        if (k.rows) focus_first_row(s, true);
        change_sheet(s, faults);
        set = read_sheet(s);
      },
      IDOK);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(set.empty());
  save_and_reopen(k.name);
  if (HasFatalFailure()) return;
  open_animation_page();
  if (HasFatalFailure()) return;
  EXPECT_EQ(read_item(page_item(type_box)).value, narrow(k.kind));
  with_kind_sheet(
      [&](const walked_sheet& s) {
        if (k.rows) focus_first_row(s, false);
        read = read_sheet(s);
      },
      IDCANCEL);
  compare(set, read, faults);
  for (const std::string& f : faults) ADD_FAILURE() << k.name << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(PropertyWalk, EveryAnimationKind, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<walked_kind>& info) { return std::string(info.param.name); });

// The advanced project properties, opened by "Advanced" on the designer's
// Properties pane: every page changed and the dialog dismissed, the project
// opened again from its file, the dialog opened again and read back.
TEST_F(PropertyWalk, AdvancedProjectPropertiesReadBackAfterReopeningTheProject) {
  open_designer();
  CWnd* pane = make_properties_pane();
  ASSERT_TRUE(pane);
  constexpr int advanced = 1118, tabs = 1120, dismiss = 1121;
  auto with_advanced = [&](const std::function<void(const walked_sheet&)>& call) {
    bool shown = false;
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::run([&](HWND d) {
                                         shown = true;
                                         call(walked_sheet{d, GetDlgItem(d, tabs), 0});
                                       }),
                                       delvo_test::act(plat_ui_action::press, dismiss)},
                                      u"", 1);
    r.template_id = 206;
    plat_responder_add(r);
    advance(1000);
    EXPECT_TRUE(delvo_test::click_item(pane->GetSafeHwnd(), advanced));
    pump();
    EXPECT_TRUE(shown) << "\"Advanced\" opened no dialog";
  };
  std::vector<std::string> faults;
  shown_sheet set, read;
  with_advanced([&](const walked_sheet& s) {
    change_sheet(s, faults);
    set = read_sheet(s);
  });
  ASSERT_FALSE(set.empty());
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  pump();
  with_advanced([&](const walked_sheet& s) { read = read_sheet(s); });
  compare(set, read, faults);
  for (const std::string& f : faults) ADD_FAILURE() << "advanced project properties: " << f;
  pane->DestroyWindow();
  delete pane;
}

}  // namespace property_walk
}  // namespace prop_test
