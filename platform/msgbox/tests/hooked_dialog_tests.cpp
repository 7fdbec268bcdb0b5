// The colour and font dialogs as real windows (a hook or a caller's
// template): the hook sees them first and may rearrange them, the responder
// answers them through their controls, and OK and Cancel fill in (or leave)
// the caller's record.
#include <cstring>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/msgbox/tests/msgbox_fixture.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialogs.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

using namespace msgbox_test;

namespace {

// The font hook gives its button this id through the HMENU argument of CreateWindowExW. The same
// number then comes back in the low word of WM_COMMAND's wParam, and a responder rule names it to
// press the button, so the three uses must stay in step.
constexpr int hook_button = 4002;

// What the hooks saw.
struct hook_log {
  // The lParam of the latest WM_INITDIALOG seen by either hook. Both hooks write it, so a colour
  // dialog opened from the font dialog replaces the font dialog's value.
  LPARAM init_param = 0;
  bool swallow_ok = false;  // the hook handles OK itself (and does nothing)
  // Starts with its high byte set, which no RGB() value has, so a colour that was never picked
  // cannot pass for a real one.
  COLORREF picked_colour = 0xFFFFFFFF;
};
// Global because the hooks are plain functions and reach it without a context argument. SetUp
// resets it, so a test has to set swallow_ok after SetUp has run.
hook_log seen;

// Declared ahead because font_hook installs it in the colour dialog it opens, while its body comes
// after font_hook.
UINT_PTR colour_hook(HWND, UINT message, WPARAM wparam, LPARAM lparam);

// Hides the font dialog's colour list and puts a button of its own there.
UINT_PTR font_hook(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    seen.init_param = lparam;
    // The list is hidden, not destroyed, so GetDlgItem still finds it and its rectangle is still
    // there to place the new button by.
    HWND colours = GetDlgItem(dlg, FONT_DIALOG_COLOUR_COMBO);
    RECT r{};
    GetWindowRect(colours, &r);
    // GetWindowRect answers in screen coordinates, but a child window is created in its parent's
    // client coordinates. Mapping from the null window converts the rectangle's two corners in one
    // call.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    ShowWindow(colours, SW_HIDE);
    // The place and width come from the hidden list. The height is 14 vertical dialog units, each
    // an eighth of the font's base height: with a base height of 13 that is 14 * 13 / 8 = 22
    // pixels, rounded down.
    HWND button = CreateWindowExW(0, u"Button", u"Colour...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  r.left, r.top, r.right - r.left, 14 * plat_dialog_units(dlg).cy / 8, dlg,
                                  reinterpret_cast<HMENU>(intptr_t(hook_button)), nullptr, nullptr);
    // A control made with CreateWindowExW does not take on the dialog's font by itself, so without
    // this message the button would be drawn in a different font from its neighbours.
    SendMessageW(button, WM_SETFONT, WPARAM(plat_dialog_font(dlg)), FALSE);
    return TRUE;
  }
  // A nonzero return tells the dialog that the hook has dealt with the message, so its own OK
  // handling does not run and it stays open.
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK && seen.swallow_ok) return TRUE;
  // Its own button asks for the text colour in a colour dialog of its own.
  if (message == WM_COMMAND && LOWORD(wparam) == hook_button && HIWORD(wparam) == BN_CLICKED) {
    // ChooseColorW needs room for 16 custom colours. This array lives only for the call, so custom
    // colours changed in the nested dialog are forgotten afterwards.
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    // Owning the colour dialog by the font dialog is what disables the font dialog while the
    // colour dialog is up.
    cc.hwndOwner = dlg;
    cc.lpCustColors = custom;
    cc.Flags = CC_ENABLEHOOK;
    cc.lpfnHook = colour_hook;
    // The call runs its own modal loop inside this WM_COMMAND and returns once the colour dialog
    // has closed. On Cancel picked_colour keeps its old value.
    if (ChooseColorW(&cc)) seen.picked_colour = cc.rgbResult;
    return TRUE;
  }
  // Zero passes the message on to the dialog's own handling.
  return 0;
}

// Mostly a watcher: it notes the record's address at the start and takes OK only when swallow_ok
// is set. Everything else returns zero and goes on to the dialog.
UINT_PTR colour_hook(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) seen.init_param = lparam;
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK && seen.swallow_ok) return TRUE;
  return 0;
}

// The text is the list entry to select in the control with this id, such as "Bold" in the style
// list.
plat_ui_action choose(int id, std::u16string text) {
  plat_ui_action a = act(plat_ui_action::choose_item, id, std::move(text));
  return a;
}

// False both for an item that does not exist and for one that is hidden. IsWindowVisible also
// looks at the parents, so the answer means something only while the dialog itself is on screen.
bool visible_item(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  return item && IsWindowVisible(item);
}

// Adds ready-made font and colour records to the message box fixture. They are members because the
// records point to lf_ and custom_, which must outlive the dialog call and can then be inspected
// by the test.
class HookedDialogs : public MessageBoxes {
 protected:
  // The base runs first because owner_ is copied into both records. The table tests call this
  // again for each row, so everything a dialog may have changed has to be set afresh here.
  void SetUp() override {
    MessageBoxes::SetUp();
    seen = {};
    lf_ = {};
    // A negative height is the character height in pixels without internal leading. At 96 dpi 11
    // pixels are 11 * 72 / 96 = 8.25 points, which the dialog reports in tenths, rounded, as 83.
    lf_.lfHeight = -11;
    lf_.lfWeight = FW_NORMAL;
    lf_.lfItalic = 1;
    // The size of the literal includes its terminating null, so the face name is ended properly.
    std::memcpy(lf_.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    cf_ = {};
    cf_.lStructSize = sizeof cf_;
    cf_.hwndOwner = owner_;
    cf_.lpLogFont = &lf_;
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf_, and CF_EFFECTS brings in the
    // underline and colour choices that the tests rely on.
    cf_.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK;
    cf_.lpfnHook = font_hook;
    cf_.rgbColors = 0x000000FF;
    // Each slot gets its own value, so a changed or misplaced one shows up: slot 0 holds 0x000100,
    // slot 3 holds 0x000400 and slot 15 holds 0x001000.
    for (int i = 0; i < 16; ++i) custom_[i] = COLORREF(0x000100 * (i + 1));
    cc_ = {};
    cc_.lStructSize = sizeof cc_;
    cc_.hwndOwner = owner_;
    // A COLORREF is laid out as 0x00BBGGRR, so this is red 0x99, green 0x66 and blue 0x33.
    // CC_RGBINIT makes the dialog start from it.
    cc_.rgbResult = 0x00336699;
    cc_.lpCustColors = custom_;
    cc_.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    cc_.lpfnHook = colour_hook;
  }
  LOGFONTW lf_{};
  CHOOSEFONTW cf_{};
  COLORREF custom_[16]{};
  CHOOSECOLORW cc_{};
};

}  // namespace

TEST_F(HookedDialogs, AFontHookRearrangesTheDialogBeforeTheResponderAnswers) {
  // Each flag starts at the opposite of what is expected, so the test fails if the rule never
  // runs.
  bool colour_list_shown = true, hook_button_shown = false, standard_items = false;
  HWND dialog = nullptr;
  plat_responder_add(rule(PLAT_UI_FONT, {run([&](HWND dlg) {
                                           dialog = dlg;
                                           colour_list_shown = visible_item(dlg, FONT_DIALOG_COLOUR_COMBO);
                                           hook_button_shown = visible_item(dlg, hook_button);
                                           // Starts true and can only be lowered by the loop: a
                                           // single missing or hidden item leaves it false.
                                           standard_items = true;
                                           for (int id : {1088, 1136, 1089, 1137, 1090, 1138, 1072, 1040, 1041,
                                                          1091, 1073, 1092, IDOK, IDCANCEL})
                                             standard_items = standard_items && visible_item(dlg, id);
                                         }),
                                         act(plat_ui_action::press, IDOK)}));
  // The whole exchange happens inside this call: the hook's WM_INITDIALOG, then the rule's actions
  // in order, then the closing of the dialog. The locals captured by reference are therefore still
  // alive when the rule runs.
  ASSERT_TRUE(ChooseFontW(&cf_));
  // The hook's lParam at WM_INITDIALOG is the address of the caller's own record, not of a copy.
  EXPECT_EQ(seen.init_param, LPARAM(&cf_));
  EXPECT_NE(dialog, nullptr);
  EXPECT_FALSE(colour_list_shown);
  EXPECT_TRUE(hook_button_shown);
  EXPECT_TRUE(standard_items);
  EXPECT_FALSE(IsWindow(dialog));
  // Untouched, the font comes back as it went in.
  EXPECT_EQ(std::u16string(lf_.lfFaceName), u"MS Shell Dlg");
  EXPECT_EQ(lf_.lfHeight, -11);
  EXPECT_EQ(lf_.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf_.lfItalic, 1);
  EXPECT_EQ(cf_.iPointSize, 83);  // 11 pixels at 96 dpi: 8.25 points
  EXPECT_EQ(cf_.rgbColors, 0x000000FFu);
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PLAT_UI_FONT);
  EXPECT_EQ(log[0].caption, u"Font");
  EXPECT_EQ(log[0].text, u"MS Shell Dlg");
  EXPECT_EQ(log[0].result, TRUE);
}

TEST_F(HookedDialogs, TheHooksButtonOpensAColourDialogOverTheFontDialog) {
  HWND font_dialog = nullptr;
  bool font_dialog_disabled = false;
  // This rule runs while the font dialog's rule is still busy pressing the hook's button. By then
  // the font rule's first action has stored font_dialog, so the handle tested here is set.
  plat_responder_add(rule(PLAT_UI_COLOUR, {run([&](HWND) { font_dialog_disabled = !IsWindowEnabled(font_dialog); }),
                                           pick_colour(0x00204060)}));
  plat_responder_add(rule(PLAT_UI_FONT, {run([&](HWND dlg) { font_dialog = dlg; }),
                                         act(plat_ui_action::press, hook_button), act(plat_ui_action::press, IDOK)}));
  ASSERT_TRUE(ChooseFontW(&cf_));
  EXPECT_EQ(seen.picked_colour, 0x00204060u);
  EXPECT_TRUE(font_dialog_disabled);  // the colour dialog is modal to it
  std::vector<plat_ui_event> log = plat_responder_log();
  // Events stand in the order in which the dialogs opened, not closed: the font dialog is first
  // although the colour dialog inside it finished earlier.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, PLAT_UI_FONT);
  EXPECT_EQ(log[1].kind, PLAT_UI_COLOUR);
  EXPECT_EQ(log[1].owner, font_dialog);
  EXPECT_EQ(log[1].result, TRUE);
  EXPECT_EQ(log[0].result, TRUE);
}

TEST_F(HookedDialogs, FontDialogAnswers) {
  // The expected fields describe lf_ and cf_ after the call. With a FALSE result they are the
  // values from SetUp. "pick" changes face, height and weight but leaves italic at 1, and an empty
  // face with zero height and weight keeps all three. Choosing the style "Bold" does clear italic.
  struct row {
    const char* name;
    std::vector<plat_ui_action> actions;  // none: no rule
    bool swallow_ok;
    BOOL result;
    const char16_t* face;
    LONG height;
    LONG weight;
    BYTE italic, underline;
    // Tenths of a point, and 0 unless OK filled it in. Height -16 gives 16 * 72 / 96 = 12 points,
    // so 120. A typed size of 14 gives 18.67 pixels, so height -19, while the point size stays the
    // 140 that was asked for.
    INT point_size;
    COLORREF colour;
  } rows[] = {
      {"unanswered", {}, false, FALSE, u"MS Shell Dlg", -11, FW_NORMAL, 1, 0, 0, 0x0000FF},
      {"cancel", {act(plat_ui_action::press, IDCANCEL)}, false, FALSE, u"MS Shell Dlg", -11, FW_NORMAL, 1, 0, 0,
       0x0000FF},
      {"pick", {pick_font(u"Arial", -16, FW_BOLD)}, false, TRUE, u"Arial", -16, FW_BOLD, 1, 0, 120, 0x0000FF},
      {"pick with a colour", {pick_colour(0x00800000), pick_font(u"", 0, 0)}, false, TRUE, u"MS Shell Dlg", -11,
       FW_NORMAL, 1, 0, 83, 0x800000},
      // (The hook hides the colour list: its own button picks the colour.)
      {"the user's picks",
       {choose(FONT_DIALOG_STYLE_COMBO, u"Bold"), act(plat_ui_action::set_text, FONT_DIALOG_SIZE_COMBO, u"14"),
        act(plat_ui_action::set_text, FONT_DIALOG_FACE_COMBO, u"DejaVu Serif"),
        act(plat_ui_action::press, FONT_DIALOG_UNDERLINE), act(plat_ui_action::press, IDOK)},
       false, TRUE, u"DejaVu Serif", -19, FW_BOLD, 0, 1, 140, 0x0000FF},
      // A hook that handles OK keeps the dialog open; the responder then
      // gives up on it as unanswered.
      {"OK taken by the hook", {act(plat_ui_action::press, IDOK)}, true, FALSE, u"MS Shell Dlg", -11, FW_NORMAL, 1, 0,
       0, 0x0000FF},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Called by hand to give each row fresh records and an empty log. The test framework has
    // already called it once before the body and calls TearDown once more after it, so both must
    // bear being run twice in a row.
    SetUp();
    seen.swallow_ok = r.swallow_ok;
    if (!r.actions.empty()) plat_responder_add(rule(PLAT_UI_FONT, r.actions));
    EXPECT_EQ(ChooseFontW(&cf_), r.result);
    // Zero marks a plain cancel; a dialog that failed to open would also return FALSE but leave an
    // error code here.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(std::u16string(lf_.lfFaceName), r.face);
    EXPECT_EQ(lf_.lfHeight, r.height);
    EXPECT_EQ(lf_.lfWeight, r.weight);
    EXPECT_EQ(lf_.lfItalic, r.italic);
    EXPECT_EQ(lf_.lfUnderline, r.underline);
    EXPECT_EQ(cf_.iPointSize, r.point_size);
    EXPECT_EQ(cf_.rgbColors, r.colour);
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].result, r.result);
    // The note stays empty in the unanswered rows as well as in the answered ones.
    EXPECT_EQ(log[0].note, "");
    TearDown();
  }
}

TEST_F(HookedDialogs, ColourDialogAnswers) {
  // The expected colours read 0x00BBGGRR. A typed red of 300 is held to 255, turning 0x336699 into
  // 0x3366FF. Slot 5 starts as 0x000600, and a blue of 64 (0x40) makes it 0x400600, which
  // COLOR_ADD stores back in slot 5.
  struct row {
    const char* name;
    std::vector<plat_ui_action> actions;
    bool swallow_ok;
    BOOL result;
    COLORREF colour;
    int changed_slot;  // -1: the custom colours come back as they were
    COLORREF slot_colour;
  } rows[] = {
      {"unanswered", {}, false, FALSE, 0x336699, -1, 0},
      {"cancel", {act(plat_ui_action::press, IDCANCEL)}, false, FALSE, 0x336699, -1, 0},
      {"pick", {pick_colour(0x00123456)}, false, TRUE, 0x123456, -1, 0},
      {"typed, too high",
       {act(plat_ui_action::press, COLOR_MIX), act(plat_ui_action::set_text, COLOR_RED, u"300"),
        act(plat_ui_action::press, IDOK)},
       false, TRUE, 0x3366FF, -1, 0},
      {"a custom colour", {act(plat_ui_action::press, COLOUR_DIALOG_CUSTOM_FIRST + 3), act(plat_ui_action::press, IDOK)},
       false, TRUE, 0x000400, -1, 0},
      {"a custom colour changed",
       {act(plat_ui_action::press, COLOUR_DIALOG_CUSTOM_FIRST + 5), act(plat_ui_action::press, COLOR_MIX),
        act(plat_ui_action::set_text, COLOR_BLUE, u"64"), act(plat_ui_action::press, COLOR_ADD),
        act(plat_ui_action::press, IDOK)},
       false, TRUE, 0x400600, 5, 0x400600},
      {"changed, then cancelled",
       {act(plat_ui_action::press, COLOR_MIX), act(plat_ui_action::press, COLOR_ADD),
        act(plat_ui_action::press, IDCANCEL)},
       false, FALSE, 0x336699, -1, 0},
      {"OK taken by the hook", {act(plat_ui_action::press, IDOK)}, true, FALSE, 0x336699, -1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    seen.swallow_ok = r.swallow_ok;
    if (!r.actions.empty()) plat_responder_add(rule(PLAT_UI_COLOUR, r.actions));
    EXPECT_EQ(ChooseColorW(&cc_), r.result);
    EXPECT_EQ(seen.init_param, LPARAM(&cc_));
    EXPECT_EQ(cc_.rgbResult, r.colour);
    // All 16 slots are checked, so a stray write to another slot fails too. In the cancelled row
    // COLOR_ADD was pressed, yet the caller's array must come back unchanged.
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(custom_[i], i == r.changed_slot ? r.slot_colour : COLORREF(0x000100 * (i + 1))) << "slot " << i;
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].kind, PLAT_UI_COLOUR);
    // The record's text is the colour the dialog opened with, written as red, green, blue, so it
    // is the same in every row whatever was picked.
    EXPECT_EQ(log[0].text, u"#996633");
    EXPECT_EQ(log[0].result, r.result);
    TearDown();
  }
}

TEST_F(HookedDialogs, CallersTemplatesAndBadHooks) {
  // A template of the caller's with only some of the standard items: the
  // missing ones are simply not there.
  plat_dialog_template_writer mine(WS_POPUP | WS_CAPTION, 120, 60, u"Pick a font");
  mine.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | CBS_SIMPLE | CBS_HASSTRINGS, 5, 5, 60, 40, FONT_DIALOG_FACE_COMBO);
  mine.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_DEFPUSHBUTTON, 70, 5, 40, 14, IDOK, u"OK");
  mine.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_PUSHBUTTON, 70, 22, 40, 14, IDCANCEL, u"Cancel");
  // Replaces the flags from SetUp, so font_hook is not called even though lpfnHook still points to
  // it.
  cf_.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLETEMPLATEHANDLE;
  // With CF_ENABLETEMPLATEHANDLE this field carries the template's memory, not a module, hence the
  // casts. The writer owns those bytes and has to outlive the call.
  cf_.hInstance = reinterpret_cast<HINSTANCE>(const_cast<void*>(mine.bytes()));
  // The template has no size or style list, yet the height still comes back as -20: the pick does
  // not depend on those controls.
  plat_responder_add(rule(PLAT_UI_FONT, {pick_font(u"Arial", -20, 0)}));
  ASSERT_TRUE(ChooseFontW(&cf_));
  EXPECT_EQ(std::u16string(lf_.lfFaceName), u"Arial");
  EXPECT_EQ(lf_.lfHeight, -20);
  EXPECT_EQ(plat_responder_log()[0].caption, u"Pick a font");

  // Each row is tried on both dialogs, which must report the same error. The flags are the whole
  // value, not additions to those from SetUp.
  struct bad {
    const char* name;
    DWORD font_flags;
    DWORD colour_flags;
    DWORD error;
  } bads[] = {
      {"a hook flag without a hook", CF_ENABLEHOOK, CC_ENABLEHOOK, CDERR_NOHOOK},
      {"a template without a module", CF_ENABLETEMPLATE, CC_ENABLETEMPLATE, CDERR_NOHINSTANCE},
      {"a template handle without a template", CF_ENABLETEMPLATEHANDLE, CC_ENABLETEMPLATEHANDLE, CDERR_NOTEMPLATE},
  };
  for (const bad& b : bads) {
    SCOPED_TRACE(b.name);
    SetUp();
    cf_.Flags = b.font_flags;
    // Cleared for every row, though only the first depends on it. The other two rely on the
    // module, template name and handle that SetUp left null.
    cf_.lpfnHook = nullptr;
    cc_.Flags = b.colour_flags;
    cc_.lpfnHook = nullptr;
    EXPECT_FALSE(ChooseFontW(&cf_));
    // Read straight after the call, because the next common dialog call replaces the error.
    EXPECT_EQ(CommDlgExtendedError(), b.error);
    EXPECT_FALSE(ChooseColorW(&cc_));
    EXPECT_EQ(CommDlgExtendedError(), b.error);
    EXPECT_TRUE(plat_responder_log().empty());  // nothing was shown
    TearDown();
  }
}

TEST_F(HookedDialogs, TheHookedFontDialogLooksRight) {
  WNDCLASSEXW wc{};
  // Only asks whether the control class exists, so that a build without it skips the picture test
  // instead of failing it.
  if (!GetClassInfoExW(nullptr, u"ComboBox", &wc)) GTEST_SKIP() << "the ComboBox class is not registered yet";
  testing::AssertionResult same = testing::AssertionFailure() << "not drawn";
  plat_responder_add(rule(PLAT_UI_FONT, {run([&](HWND dlg) {
                                           // The comparison has to run inside the rule, while the
                                           // dialog still exists and has a surface. The result is
                                           // carried out in same, which begins as a failure in
                                           // case the rule never runs.
                                           same = delvo_test::matches_golden(plat_window_surface(dlg, nullptr),
                                                                             "font_dialog_hooked");
                                         }),
                                         act(plat_ui_action::press, IDCANCEL)}));
  EXPECT_FALSE(ChooseFontW(&cf_));
  EXPECT_TRUE(same);
}

TEST_F(HookedDialogs, TheHookedColourDialogLooksRight) {
  WNDCLASSEXW wc{};
  if (!GetClassInfoExW(nullptr, u"Edit", &wc)) GTEST_SKIP() << "the Edit class is not registered yet";
  // Gives the swatches a varied pattern that stays within a byte: slot 5 becomes RGB(80, 175, 80)
  // and slot 15 becomes RGB(240, 15, 240). cc_ already points to this array, so nothing else needs
  // setting.
  for (int i = 0; i < 16; ++i) custom_[i] = RGB(i * 16, 255 - i * 16, (i % 4) * 80);
  testing::AssertionResult same = testing::AssertionFailure() << "not drawn";
  plat_responder_add(rule(PLAT_UI_COLOUR, {run([&](HWND dlg) {
                                             same = delvo_test::matches_golden(plat_window_surface(dlg, nullptr),
                                                                               "colour_dialog_hooked");
                                           }),
                                           act(plat_ui_action::press, IDCANCEL)}));
  EXPECT_FALSE(ChooseColorW(&cc_));
  EXPECT_TRUE(same);
}

namespace {

// Reads at most 15 characters, ample for the number fields it is used on. The buffer starts
// zeroed, so a missing item reads as an empty string.
std::u16string item_text(HWND dlg, int id) {
  char16_t buffer[16] = {};
  GetDlgItemTextW(dlg, id, buffer, 16);
  return buffer;
}

}  // namespace

TEST_F(HookedDialogs, BasicColoursAndThePickerOfTheColourDialog) {
  int folded = 0, opened = 0;
  std::u16string red, hue, lum, white_red;
  COLORREF picked_hue_red = 0;
  plat_responder_add(rule(PLAT_UI_COLOUR, {run([&](HWND dlg) {
                                             RECT r;
                                             GetWindowRect(dlg, &r);
                                             folded = r.right - r.left;
                                             // A basic colour: red (the ninth swatch).
                                             SendDlgItemMessageW(dlg, COLOUR_DIALOG_BASIC_FIRST + 8, BM_CLICK, 0, 0);
                                             // The number fields are read while the dialog is
                                             // still folded, so they must follow the swatch even
                                             // then. Pure red has hue 0 and luminance (255 + 0) *
                                             // 240 / (2 * 255) = 120.
                                             red = item_text(dlg, COLOR_RED);
                                             hue = item_text(dlg, COLOR_HUE);
                                             lum = item_text(dlg, COLOR_LUM);
                                             SendDlgItemMessageW(dlg, COLOR_MIX, BM_CLICK, 0, 0);
                                             GetWindowRect(dlg, &r);
                                             opened = r.right - r.left;
                                             // Full luminance is white whatever the hue.
                                             SetDlgItemTextW(dlg, COLOR_LUM, u"240");
                                             white_red = item_text(dlg, COLOR_RED);
                                             // The field's left edge at the top: hue 0, full saturation.
                                             SetDlgItemTextW(dlg, COLOR_LUM, u"120");
                                             // The luminance had to go back to 120 first: the
                                             // field sets hue and saturation, and at 240 any point
                                             // in it would still give white.
                                             HWND field = GetDlgItem(dlg, COLOR_RAINBOW);
                                             RECT f;
                                             GetWindowRect(field, &f);
                                             MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&f), 2);
                                             // The click is sent to the dialog, not to the field,
                                             // so its position must be in the dialog's client
                                             // coordinates. SendMessageW returns after the click
                                             // is handled, so the fields can be read at once.
                                             SendMessageW(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.left, f.top));
                                             // Folds the three fields into one colour. If any of
                                             // them differs the value is 0, which the check after
                                             // the dialog rejects.
                                             picked_hue_red = item_text(dlg, COLOR_RED) == u"255" &&
                                                                      item_text(dlg, COLOR_GREEN) == u"0" &&
                                                                      item_text(dlg, COLOR_BLUE) == u"0"
                                                                  ? RGB(255, 0, 0)
                                                                  : 0;
                                           }),
                                           act(plat_ui_action::press, IDOK)}));
  ASSERT_TRUE(ChooseColorW(&cc_));
  EXPECT_EQ(red, u"255");
  EXPECT_EQ(hue, u"0");
  EXPECT_EQ(lum, u"120");
  EXPECT_GT(opened, folded);
  EXPECT_EQ(white_red, u"255");
  EXPECT_EQ(cc_.rgbResult, RGB(255, 0, 0));
  EXPECT_EQ(picked_hue_red, RGB(255, 0, 0));
}

TEST_F(HookedDialogs, TheFontDialogsScriptListSetsTheCharacterSet) {
  // Zero is ANSI_CHARSET, which the script list shows as "Western". The rule reads that text
  // before choosing another entry.
  lf_.lfCharSet = 0;
  std::u16string shown;
  plat_responder_add(rule(PLAT_UI_FONT, {run([&](HWND dlg) {
                                           char16_t buffer[32] = {};
                                           GetDlgItemTextW(dlg, FONT_DIALOG_SCRIPT_COMBO, buffer, 32);
                                           shown = buffer;
                                         }),
                                         choose(FONT_DIALOG_SCRIPT_COMBO, u"Cyrillic"), act(plat_ui_action::press, IDOK)}));
  ASSERT_TRUE(ChooseFontW(&cf_));
  EXPECT_EQ(shown, u"Western");
  // 204 is RUSSIAN_CHARSET, the character set behind the "Cyrillic" entry.
  EXPECT_EQ(lf_.lfCharSet, 204);
}
