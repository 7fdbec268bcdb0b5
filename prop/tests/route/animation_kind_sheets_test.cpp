// The animation kinds' sheets as a designer works them, opened by
// "&Settings.." on the animation control's "Animation" page. The Meter's
// bounds taken from model parameters: "Use parameters" ticked, a "Param"
// button clicked and a name chosen in "Select Parameter", the choice seen
// again and kept when the dialog is cancelled, and found in the screen file
// once the sheet closed with OK and the screen was saved. The General
// page's time controls follow its two check boxes. The Custom Shaped Bar's
// "Select" refuses a file that is not there, saying which, and takes a
// damaged picture that is, which the bar then draws as no picture.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "prop/tests/route/property_walk.h"

namespace prop_test {
namespace property_walk {
namespace {

constexpr int type_box = 1129, settings = 1130;
constexpr int use_parameters = 2208, from_box = 2007, to_box = 2008, from_param = 2205, to_param = 2204;
constexpr int select_parameter = 526, parameter_combo = 2203;
constexpr int use_run_value = 1330, time_from_engine = 1331, display_time = 1329, time_choice = 1333,
              time_label = 1332;

class AnimationKindSheets : public PropertyWalk {
 protected:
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

  // The kind's sheet opened by "&Settings..", walked by `call` and ended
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
  }

  // "Param" `button` clicked on the page shown: Select Parameter shows
  // (what its combo box shows is kept in `showed`), `name` is chosen in
  // its list unless empty, and it ends with `ending`.
  void choose_parameter(HWND shown, int button, const std::u16string& name, int ending, std::string* showed) {
    bool opened = false;
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::run([&](HWND d) {
                                         opened = true;
                                         HWND combo = GetDlgItem(d, parameter_combo);
                                         *showed = narrow(text_of(combo));
                                         if (name.empty()) return;
                                         for (int i = 0; i < int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i)
                                           if (combo_entry(combo, i) == name) {
                                             advance(1000);
                                             EXPECT_TRUE(delvo_test::choose_entry(d, parameter_combo, i));
                                           }
                                         EXPECT_EQ(text_of(combo), name);
                                       }),
                                       delvo_test::act(plat_ui_action::press, ending)},
                                      u"Select Parameter", 1);
    r.template_id = select_parameter;
    plat_responder_add(r);
    advance(1000);
    EXPECT_TRUE(delvo_test::click_item(shown, button));
    pump();
    EXPECT_TRUE(opened) << "\"Param\" opened no dialog";
  }

  // Whether item `id` of `page` shows, and whether it takes input.
  static std::string state(HWND page, int id) {
    HWND item = GetDlgItem(page, id);
    return std::string(IsWindowVisible(item) ? "shown" : "hidden") + (IsWindowEnabled(item) ? " enabled" : " disabled");
  }

  void choose_kind(const char16_t* kind) {
    open_designer();
    open_animation_page();
    if (HasFatalFailure()) return;
    HWND type = page_item(type_box);
    int entry = -1;
    for (int i = 0; i < int(SendMessageW(type, CB_GETCOUNT, 0, 0)); ++i)
      if (combo_entry(type, i) == kind) entry = i;
    ASSERT_GE(entry, 0);
    advance(1000);
    ASSERT_TRUE(delvo_test::choose_entry(page(), type_box, entry));
    pump();
  }
};

TEST_F(AnimationKindSheets, ParamChoosesANameKeptOnCancelAndSaved) {
  choose_kind(u"Meter");
  if (HasFatalFailure()) return;
  with_kind_sheet(
      [&](const walked_sheet& s) {
        ASSERT_TRUE(show_page(s, 0));
        HWND ranges = page_shown(s);
        // Unticked: the bounds are typed, the "Param" buttons hidden.
        EXPECT_EQ(state(ranges, from_box), "shown enabled");
        EXPECT_EQ(state(ranges, from_param), "hidden enabled");
        advance(1000);
        ASSERT_TRUE(delvo_test::click_item(ranges, use_parameters));
        pump();
        for (int id : {from_box, to_box}) EXPECT_EQ(state(ranges, id), "hidden enabled") << id;
        for (int id : {from_param, to_param}) EXPECT_EQ(state(ranges, id), "shown enabled") << id;
        std::string showed;
        choose_parameter(ranges, from_param, u"growth target", IDOK, &showed);
        EXPECT_EQ(showed, "");  // no name yet
        // Opened again, the dialog shows the name chosen; another chosen
        // and cancelled leaves it.
        choose_parameter(ranges, from_param, u"birth rate", IDCANCEL, &showed);
        EXPECT_EQ(showed, "growth target");
        choose_parameter(ranges, from_param, u"", IDCANCEL, &showed);
        EXPECT_EQ(showed, "growth target");
        // The other bound's button keeps a name of its own.
        choose_parameter(ranges, to_param, u"birth rate", IDOK, &showed);
        EXPECT_EQ(showed, "");
        choose_parameter(ranges, from_param, u"", IDCANCEL, &showed);
        EXPECT_EQ(showed, "growth target");
      },
      IDOK);
  if (HasFatalFailure()) return;
  save_and_reopen("meter");
  if (HasFatalFailure()) return;
  // The screen file holds both names (as the archive writes texts: 8-bit
  // or UTF-16).
  std::ifstream in(project + "SCREENS/Main.QNN", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  for (const std::string name : {"growth target", "birth rate"}) {
    std::string wide;
    for (char c : name) wide += c, wide += '\0';
    EXPECT_TRUE(bytes.str().find(name) != std::string::npos || bytes.str().find(wide) != std::string::npos) << name;
  }
  // Read back from the file: ticked, the buttons shown, each naming its own.
  open_animation_page();
  if (HasFatalFailure()) return;
  with_kind_sheet(
      [&](const walked_sheet& s) {
        ASSERT_TRUE(show_page(s, 0));
        HWND ranges = page_shown(s);
        EXPECT_EQ(SendMessageW(GetDlgItem(ranges, use_parameters), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(state(ranges, from_param), "shown enabled");
        std::string showed;
        choose_parameter(ranges, from_param, u"", IDCANCEL, &showed);
        EXPECT_EQ(showed, "growth target");
        choose_parameter(ranges, to_param, u"", IDCANCEL, &showed);
        EXPECT_EQ(showed, "birth rate");
      },
      IDCANCEL);
}

TEST_F(AnimationKindSheets, TheGeneralPageShowsTheTimeItsChecksChoose) {
  choose_kind(u"Meter");
  if (HasFatalFailure()) return;
  with_kind_sheet(
      [&](const walked_sheet& s) {
        const std::vector<std::u16string> captions = captions_of(s);
        const auto at = std::find(captions.begin(), captions.end(), u"General");
        ASSERT_NE(at, captions.end());
        ASSERT_TRUE(show_page(s, int(at - captions.begin())));
        HWND general = page_shown(s);
        auto click = [&](int id) {
          advance(1000);
          ASSERT_TRUE(delvo_test::click_item(general, id));
          pump();
        };
        // The rule: with a run value, the engine's time shows its list and a
        // typed time its box, the one shown enabled; without, everything is
        // greyed and the one shown stays.
        auto expect = [&](const char* what) {
          SCOPED_TRACE(what);
          const bool use = SendMessageW(GetDlgItem(general, use_run_value), BM_GETCHECK, 0, 0) == BST_CHECKED;
          const bool engine = SendMessageW(GetDlgItem(general, time_from_engine), BM_GETCHECK, 0, 0) == BST_CHECKED;
          const std::string on = use ? " enabled" : " disabled";
          EXPECT_EQ(state(general, display_time), (engine ? "hidden disabled" : "shown" + on));
          EXPECT_EQ(state(general, time_choice), (engine ? "shown" + on : "hidden disabled"));
          EXPECT_EQ(state(general, time_label), "shown" + on);
          EXPECT_EQ(state(general, time_from_engine), "shown" + on);
        };
        ASSERT_EQ(SendMessageW(GetDlgItem(general, use_run_value), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        expect("opened without a run value");
        click(use_run_value);
        expect("a run value");
        click(time_from_engine);
        expect("the other time");
        click(use_run_value);
        expect("no run value again: the one shown stays, greyed");
        const bool list_shown = IsWindowVisible(GetDlgItem(general, time_choice));
        click(use_run_value);
        expect("a run value again");
        click(time_from_engine);
        expect("the first time again");
        EXPECT_NE(IsWindowVisible(GetDlgItem(general, time_choice)), list_shown);
      },
      IDCANCEL);
}

TEST_F(AnimationKindSheets, TheShapedBarsSelectRefusesAMissingFile) {
  choose_kind(u"Custom Shaped Bar");
  if (HasFatalFailure()) return;
  constexpr int picture_name = 2130, select = 2131;
  std::filesystem::create_directories(dir.file("pictures"));
  dir.write("pictures/damaged.bmp", "BM this is no picture at all");
  // A link whose picture has gone: the folder lists it, the file is not there.
  std::filesystem::create_symlink(dir.file("pictures/gone.bmp"), dir.file("pictures/broken.bmp"));
  const std::u16string missing = plat_utf8_to_utf16(dir.file("pictures/broken.bmp"));
  const std::u16string damaged = plat_utf8_to_utf16(dir.file("pictures/damaged.bmp"));
  with_kind_sheet(
      [&](const walked_sheet& s) {
        ASSERT_TRUE(show_page(s, 1));
        HWND shown = page_shown(s);
        const struct {
          const char* what;
          std::u16string picked;
          std::u16string box;  // the message shown, empty for none
          std::string name;    // what the page then names
        } rows[] = {
            {"a link to a file that is not there", missing, u"Invalid File : '" + missing + u"'", "No File Selected"},
            {"a damaged picture: the file is there", damaged, u"", "damaged.bmp"},
        };
        for (const auto& r : rows) {
          SCOPED_TRACE(r.what);
          const size_t mark = plat_responder_log().size();
          plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDOK)},
                                              u"", 1));
          plat_responder_add(
              delvo_test::rule(PLAT_UI_FILE_OPEN, {delvo_test::act(plat_ui_action::pick_path, 0, r.picked)}, u"", 1));
          advance(1000);
          ASSERT_TRUE(delvo_test::click_item(shown, select));
          pump();
          plat_responder_clear_rules();
          std::vector<std::u16string> boxes;
          const std::vector<plat_ui_event> log = plat_responder_log();
          for (size_t k = mark; k < log.size(); ++k)
            if (log[k].kind == PLAT_UI_MESSAGE_BOX) boxes.push_back(log[k].text);
          EXPECT_EQ(boxes, r.box.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{r.box});
          EXPECT_EQ(read_item(GetDlgItem(shown, picture_name)).value, r.name);
        }
      },
      IDOK);
  if (HasFatalFailure()) return;
  // The bar on the screen has no picture to lend it a shape: it paints
  // nothing of its own, and the screen still paints.
  plat_responder_clear_rules();
  cairo_surface_t* shown = view_image();
  EXPECT_NE(shown, nullptr);
  if (shown) cairo_surface_destroy(shown);
  // The damaged picture was copied into the project's images folder, made
  // for it (the project had none).
  EXPECT_EQ(std::ifstream(project + "IMAGES/damaged.bmp").good(), true);
}

}  // namespace
}  // namespace property_walk
}  // namespace prop_test
