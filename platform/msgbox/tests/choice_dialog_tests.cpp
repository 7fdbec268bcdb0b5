// ChooseColorW, ChooseFontW and SHBrowseForFolderW answered by the responder;
// the colour and font dialogs both windowless and as hooked windows, which
// must answer alike.
#include <cstring>

#include "platform/msgbox/tests/msgbox_fixture.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace msgbox_test;

namespace {

// Opens the colour, font and folder dialogs with and without a scripted answer, and checks the
// caller's structures, the error code and the responder's log. The colour and font tests make two
// passes, the second with the hook flag set, and expect the same results from both. Rules, log and
// hook_called outlive a pass, so each pass resets them before it opens a dialog.
bool hook_called = false;
// Returning 0 leaves the message to the dialog's own handling, so the hook only records that it
// ran.
UINT_PTR hook(HWND, UINT, WPARAM, LPARAM) {
  hook_called = true;
  return 0;
}

}  // namespace

TEST_F(MessageBoxes, ColourDialog) {
  for (bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooked" : "windowless");
    plat_responder_clear_rules();
    plat_responder_clear_log();
    hook_called = false;
    COLORREF custom[16];
    // Sixteen different greys, 0x000000 to 0x0F0F0F, so that a changed or swapped entry would
    // show.
    for (int i = 0; i < 16; ++i) custom[i] = COLORREF(i * 0x010101);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner_;
    cc.rgbResult = 0x00336699;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | (hooked ? CC_ENABLEHOOK : 0);
    // Set in both passes; only CC_ENABLEHOOK differs, so the later check on hook_called shows that
    // the flag, not the pointer, switches the hook on.
    cc.lpfnHook = hook;
    // What the event hook hears, as it happens: each dialog as it shows,
    // then as it ends, with the colour chosen.
    std::vector<std::string> heard;
    plat_responder_set_event_hook([&](const plat_ui_event& e, bool ended) {
      heard.push_back(std::string(ended ? "ended " : "shown ") + plat_utf16_to_utf8(ended ? e.chosen : e.text));
    });

    EXPECT_FALSE(ChooseColorW(&cc));  // unanswered: cancelled
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cc.rgbResult, 0x00336699u);

    plat_responder_add(rule(PLAT_UI_COLOUR, {pick_colour(0x00123456)}));
    EXPECT_TRUE(ChooseColorW(&cc));
    // A COLORREF is 0x00BBGGRR, so this one has red 0x56, green 0x34 and blue 0x12 and is logged
    // below as #563412.
    EXPECT_EQ(cc.rgbResult, 0x00123456u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(custom[i], COLORREF(i * 0x010101));
    EXPECT_EQ(hook_called, hooked);

    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, PLAT_UI_COLOUR);
    EXPECT_EQ(log[0].text, u"#996633");  // the colour it opened with, as RGB
    EXPECT_EQ(log[0].result, FALSE);
    EXPECT_EQ(log[1].result, TRUE);
    EXPECT_TRUE(log[1].answered);
    EXPECT_EQ(log[1].chosen, u"#563412");
    // The hook holds a reference to heard, which dies with this pass, so it is removed here.
    plat_responder_set_event_hook(nullptr);
    // The cancelled dialog ends with an empty colour. The second opens with #996633 again because
    // cancelling left rgbResult alone.
    EXPECT_EQ(heard, (std::vector<std::string>{"shown #996633", "ended ", "shown #996633", "ended #563412"}));

    cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    // lpCustColors is still null, so this also shows that the size is checked before the custom
    // colours.
    cc.lStructSize = 0;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  }
}

TEST_F(MessageBoxes, FontDialog) {
  for (bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooked" : "windowless");
    plat_responder_clear_rules();
    plat_responder_clear_log();
    hook_called = false;
    LOGFONTW lf{};
    // A negative height asks for the character height in pixels, without the internal leading.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 1;
    // sizeof counts the terminating NUL, so the name is copied complete.
    std::memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner_;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | (hooked ? CF_ENABLEHOOK : 0);
    cf.lpfnHook = hook;
    cf.rgbColors = 0x000000FF;

    EXPECT_FALSE(ChooseFontW(&cf));  // unanswered: cancelled, nothing changed
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");

    plat_responder_add(rule(PLAT_UI_FONT, {pick_font(u"Arial", -16, FW_BOLD)}));
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);             // what the rule leaves alone is kept
    // iPointSize is in tenths of a point: 16 * 72 / 96 = 12 points, hence 120.
    EXPECT_EQ(cf.iPointSize, 120);         // 16 pixels at 96 dpi
    EXPECT_EQ(cf.rgbColors, 0x000000FFu);  // kept
    EXPECT_TRUE(cf.nFontType & BOLD_FONTTYPE);
    EXPECT_TRUE(cf.nFontType & ITALIC_FONTTYPE);
    EXPECT_EQ(hook_called, hooked);

    // A colour in the same rule is the text colour.
    plat_responder_clear_rules();
    // An empty face, height 0 and weight 0 change nothing, so the font stays the bold italic Arial
    // of the call before and only the colour moves.
    plat_responder_add(rule(PLAT_UI_FONT, {pick_font(u"", 0, 0), pick_colour(0x00FF0000)}));
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(cf.rgbColors, 0x00FF0000u);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");

    std::vector<plat_ui_event> log = plat_responder_log();
    // One record for each call: cancelled, Arial, then the colour alone. The assertion guards the
    // indexing below.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, u"MS Shell Dlg");  // the face it opened with
    // What each ended with: the font chosen, not the one it opened with.
    EXPECT_EQ(log[0].chosen, u"");
    EXPECT_EQ(log[1].chosen, u"Arial 12 pt bold italic");
    EXPECT_EQ(log[2].chosen, u"Arial 12 pt bold italic");

    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  }
}

TEST_F(MessageBoxes, FolderDialog) {
  delvo_test::temp_dir dir;
  // The path ends in a slash, which is cut off because the dialog's answer is compared without
  // one.
  std::string folder = dir.path().substr(0, dir.path().size() - 1);
  std::u16string wfolder = plat_utf8_to_utf16(folder);
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW bi{};
  bi.hwndOwner = owner_;
  bi.pszDisplayName = display;
  bi.lpszTitle = u"Choose the output folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;

  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);  // unanswered

  // Both picks belong to one rule for one dialog: the missing folder is refused with a message
  // box, the dialog stays open and the second pick ends it.
  plat_responder_add(rule(PLAT_UI_FOLDER, {act(plat_ui_action::pick_path, 0, wfolder + u"/missing"),
                                           act(plat_ui_action::pick_path, 0, wfolder)}));
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  ASSERT_NE(pidl, nullptr);
  WCHAR path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_EQ(std::u16string(path), wfolder);
  // The display name is the last part of the path alone, not the whole path.
  EXPECT_EQ(std::u16string(display), plat_utf8_to_utf16(folder.substr(folder.rfind('/') + 1)));
  // The caller owns the returned list and has to free it.
  ILFree(pidl);

  std::vector<plat_ui_event> log = plat_responder_log();
  // Records stand in the order the dialogs were shown: the unanswered one, the answered one, then
  // the message box raised inside it. So the answered dialog is log[1], although it ended last.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].caption, u"Choose the output folder");
  EXPECT_EQ(log[1].kind, PLAT_UI_FOLDER);
  EXPECT_EQ(log[2].kind, PLAT_UI_MESSAGE_BOX);  // the missing folder was refused
  EXPECT_EQ(log[1].result, TRUE);

  // path still holds the folder from above, so the check below proves that a failed call empties
  // it.
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(SHBrowseForFolderW(nullptr), nullptr);
}
