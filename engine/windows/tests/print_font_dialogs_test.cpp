// The print options dialog under injected clicks and typing (sizes in
// centimetres, orientation, stamp text, the printer list), written to the
// settings file and read back through SPECIAL>READINI; the font dialog's
// results and rotations; fitting a dialog to the dialog fonts, and the road
// taken when nothing fits.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/colour_button.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/font_dialog.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/profile/profile.h"
#include "platform/text/unicode.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/printing.h"
#include "tests/support/responder_rules.h"

namespace {

using delvo_test::act;
using delvo_test::rule;

// Most tests here queue responder rules first and then open a dialog, which plays them in order
// while the call is blocked. The results are read from engine_settings, a font_desc or the
// settings file. SetUp writes the printer entries before it enumerates the faces, since the face
// list follows the printer.
class PrintFontDialogs : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_profile_write("win.ini", "PrinterPorts", "Recording Printer", "delvorec,REC:");
    plat_profile_write("win.ini", "windows", "device", "PDF Printer,delvopdf,PDF:");
    WNDCLASSW wc{};
    // The classes may already be registered in this process. registered_ remembers whether this
    // fixture did it, so that TearDown undoes only its own registration.
    if (!GetClassInfoW(nullptr, u"Trevik_font", &wc)) {
      ASSERT_EQ(register_window_classes(), 1);
      registered_ = true;
    }
    enumerate_font_faces();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    if (registered_) unregister_window_classes();
    CommandTest::TearDown();
  }
  bool registered_ = false;
  std::string text_of(HWND d, int id) {
    char buffer[200] = {};
    utf8_get_dlg_item_text(d, id, buffer, sizeof buffer);
    return buffer;
  }
};

}  // namespace

// Goes full circle: read a file, change the options in the dialog, check the settings and the
// rewritten file, reset to defaults, read again, then reopen the dialog and cancel.
TEST_F(PrintFontDialogs, PrintOptionsAreStoredWrittenAndReadBack) {
  const std::string ini = dir.file("delvo.ini");
  {
    // The inner block closes the stream, so the text is on disk before the command reads it.
    std::ofstream out(ini, std::ios::binary);
    out << "; kept\r\nLangFile=x.lng\r\nprint_options=0 0 0 0\r\nsize_centimeter=1 0\r\n";
  }
  // Reading the file also makes it the one the dialog writes to later; the checks on the written
  // text depend on that.
  ASSERT_EQ(run_command_text(("SPECIAL>READINI|" + ini).c_str()), 1);
  ASSERT_EQ(engine_settings.size_centimeter[0], 1);
  std::vector<std::string> printers;
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND d) {
                             // Runs as the first action, so the printer list is captured before
                             // any control has been changed.
                             const int n = int(SendDlgItemMessageW(d, 966, CB_GETCOUNT, 0, 0));
                             for (int i = 0; i < n; ++i) {
                               char16_t item[128] = {};
                               SendDlgItemMessageW(d, 966, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
                               printers.emplace_back(std::string(item, item + std::char_traits<char16_t>::length(item)));
                             }
                           }),
                           act(plat_ui_action::press, 969), act(plat_ui_action::press, 953),
                           act(plat_ui_action::set_text, 974, u"2.54"), act(plat_ui_action::set_text, 959, u"5.08"),
                           act(plat_ui_action::press, 961), act(plat_ui_action::set_text, 970, u"draft copy"),
                           act(plat_ui_action::choose_item, 966, u"Recording Printer"), act(plat_ui_action::press, IDOK)},
                          u"Print Options", 1));
  EXPECT_EQ(print_options_dialog(nullptr), 1);
  EXPECT_EQ(printers, (std::vector<std::string>{"Default printer (PDF Printer)", "Recording Printer"}));
  EXPECT_NEAR(engine_settings.print_dimensions[0], 1.0, 1e-6);  // 2.54 cm is an inch
  // 5.08 / 2.54 = 2 inches: the settings hold inches even while the dialog shows centimetres.
  EXPECT_NEAR(engine_settings.print_dimensions[1], 2.0, 1e-6);
  EXPECT_EQ(engine_settings.print_options[2], 1);                // landscape
  EXPECT_EQ(engine_settings.size_options[2], 1);                 // custom, fixed width
  ASSERT_TRUE(engine_settings.print_text);
  EXPECT_STREQ(engine_settings.print_text, "draft copy");
  ASSERT_TRUE(engine_settings.printer_name);
  EXPECT_STREQ(engine_settings.printer_name, "Recording Printer");
  // The file keeps its other lines and reads back equal.
  const std::string written = file_text(ini);
  // The print_options line is rewritten in its old place with its third number now 1, and the
  // lines before it keep their bytes.
  EXPECT_NE(written.find("; kept\r\nLangFile=x.lng\r\nprint_options=0 0 1 0\r\n"), std::string::npos) << written;
  // Wipes the values in memory, so the checks that follow can pass only on what the file holds.
  set_default_settings();
  ASSERT_EQ(run_command_text(("SPECIAL>READINI|" + ini).c_str()), 1);
  EXPECT_NEAR(engine_settings.print_dimensions[0], 1.0, 1e-6);
  EXPECT_EQ(engine_settings.print_options[2], 1);
  EXPECT_EQ(engine_settings.size_options[2], 1);
  ASSERT_TRUE(engine_settings.print_text);
  EXPECT_STREQ(engine_settings.print_text, "draft copy");
  ASSERT_TRUE(engine_settings.printer_name);
  EXPECT_STREQ(engine_settings.printer_name, "Recording Printer");
  // Reopened in centimetres it shows 2.54 again; Cancel changes nothing.
  std::string width;
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND d) { width = text_of(d, 974); }), act(plat_ui_action::press, 962),
                           act(plat_ui_action::set_text, 974, u"9"), act(plat_ui_action::press, IDCANCEL)},
                          u"Print Options", 1));
  EXPECT_EQ(print_options_dialog(nullptr), 0);
  // The stored 1.0 inch is shown as 1.0 * 2.54. The text is taken before "9" is typed over it.
  EXPECT_EQ(width, "2.54");
  EXPECT_NEAR(engine_settings.print_dimensions[0], 1.0, 1e-6);
  EXPECT_EQ(engine_settings.print_options[2], 1);
}

// The Set Up button opens the printer's own settings for the printer the
// list shows; what the user accepts there is what the printer then prints
// with, and a cancelled set-up keeps what was there.
TEST_F(PrintFontDialogs, SetUpKeepsThePrintersOwnSettings) {
  plat_profile_write("win.ini", "PrinterPorts", "PDF Printer", "delvopdf,PDF:");
  // Opens the printer without passing any settings, so the context reflects those kept for that
  // printer. Wider than high counts as landscape.
  auto landscape = [](const char* printer) {
    HDC dc = CreateDCW(nullptr, reinterpret_cast<LPCWSTR>(plat_utf8_to_utf16(printer).c_str()), nullptr, nullptr);
    EXPECT_TRUE(dc) << printer;
    if (!dc) return false;
    const bool wide = GetDeviceCaps(dc, HORZRES) > GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    return wide;
  };
  // The cases build on one another: the cancelled Portrait must find the Landscape accepted before
  // it, and the third case then turns the same printer back.
  struct set_up_case {
    const char* name;
    const char16_t* entry;  // chosen in the printer list
    const char16_t* choice;  // in the printer's set-up
    int answer;
    const char* printer;    // whose settings change
    bool landscape_after;
  } cases[] = {
      {"the listed printer, accepted", u"Recording Printer", u"Landscape", IDOK, "Recording Printer", true},
      {"cancelled: kept", u"Recording Printer", u"Portrait", IDCANCEL, "Recording Printer", true},
      {"back to portrait", u"Recording Printer", u"Portrait", IDOK, "Recording Printer", false},
      {"the default printer for the first entry", u"Default printer (PDF Printer)", u"Landscape", IDOK, "PDF Printer",
       true},
  };
  for (const set_up_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that a rule left unused cannot answer the next case's dialogs.
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // The set-up opens from inside the options dialog, so its rule must be in place before that
    // dialog runs.
    plat_responder_add(rule(PLAT_UI_PRINT,
                            {act(plat_ui_action::choose_item, 0, c.choice), act(plat_ui_action::answer, c.answer)},
                            u"Document Properties", 1));
    // The options dialog itself is cancelled in all the cases, so a set-up accepted inside it must
    // last without the outer OK.
    plat_responder_add(rule(PLAT_UI_DIALOG,
                            {act(plat_ui_action::choose_item, 966, c.entry), act(plat_ui_action::press, 968),
                             act(plat_ui_action::press, IDCANCEL)},
                            u"Print Options", 1));
    EXPECT_EQ(print_options_dialog(nullptr), 0);
    // Without this check the cancelled case would pass even if the button did nothing.
    bool asked = false;
    for (const auto& entry : plat_responder_log()) asked |= entry.kind == PLAT_UI_PRINT;
    EXPECT_TRUE(asked) << "the printer's set-up was shown";
    EXPECT_EQ(landscape(c.printer), c.landscape_after);
  }
  // Cancelling the options dialog chose no printer.
  EXPECT_FALSE(engine_settings.printer_name);
}

// The face list holds the printer's own faces as printer faces beside the
// system's TrueType faces, and follows the printer chosen.
TEST_F(PrintFontDialogs, ThePrintersOwnFacesAreListedAsPrinterFaces) {
  plat_profile_write("win.ini", "PrinterPorts", "PDF Printer", "delvopdf,PDF:");
  // A kind of -1 means the face is not listed: Helvetica is there with the PDF printer but not
  // with the recording one.
  struct face_case {
    const char* printer;  // chosen; null the default (the PDF printer)
    int helvetica, arial;
  } cases[] = {
      {nullptr, 2, 4},
      {"Recording Printer", -1, 4},
  };
  for (const face_case& c : cases) {
    SCOPED_TRACE(c.printer ? c.printer : "default");
    // An empty name selects the default printer. The list is not rebuilt by the choice alone, so
    // the faces are enumerated again afterwards.
    set_chosen_printer(c.printer ? c.printer : "");
    enumerate_font_faces();
    EXPECT_EQ(font_face_kind("Helvetica"), c.helvetica);
    EXPECT_EQ(font_face_kind("Arial"), c.arial);
    EXPECT_EQ(font_face_kind("Times New Roman"), 4);
  }
  // The chosen printer is global, so the default is put back for later tests.
  set_chosen_printer("");
}

// The return value tells three outcomes apart: 0 for Cancel, 1 for OK with nothing changed and 2
// for OK with a change. One font runs through all the steps, so each dialog starts from what the
// one before left.
TEST_F(PrintFontDialogs, FontDialogResultsAndRotations) {
  font_desc font{};
  font.size = 10;
  font.colour = 0;
  set_font_face(&font, "DejaVu Sans");
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, IDOK)}, u"Font", 1));
  EXPECT_EQ(select_font_dialog(&font, 0), 1);
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([](HWND d) { SendDlgItemMessageW(d, 605, CBM_SET_COLOUR, 0, RGB(0, 0, 255)); }),
                           act(plat_ui_action::press, IDOK)},
                          u"Font", 1));
  EXPECT_EQ(select_font_dialog(&font, 0), 2);
  EXPECT_EQ(font.colour, int32_t(RGB(0, 0, 255)));
  // Starts true, so the false expected below can come only from the look inside the dialog.
  bool other_way_enabled = true;
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND d) { other_way_enabled = IsWindowEnabled(GetDlgItem(d, 1739)); }),
                           act(plat_ui_action::press, 613), act(plat_ui_action::press, 1739), act(plat_ui_action::press, IDOK)},
                          u"Font", 1));
  EXPECT_EQ(select_font_dialog(&font, 0), 2);
  EXPECT_FALSE(other_way_enabled);
  // The two boxes add up, 16 + 32 = 48. Box 1739 can be pressed only after 613 has enabled it.
  EXPECT_EQ(font.style, 16 + 32);
  // Unchecking rotated clears and disables the other way.
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {act(plat_ui_action::press, 613),
                           delvo_test::run([&](HWND d) {
                             other_way_enabled = IsWindowEnabled(GetDlgItem(d, 1739));
                             EXPECT_EQ(IsDlgButtonChecked(d, 1739), UINT(BST_UNCHECKED));
                           }),
                           act(plat_ui_action::press, IDOK)},
                          u"Font", 1));
  EXPECT_EQ(select_font_dialog(&font, 0), 2);
  EXPECT_FALSE(other_way_enabled);
  EXPECT_EQ(font.style, 0);
  // Cancel keeps the font.
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, 604), act(plat_ui_action::press, IDCANCEL)},
                          u"Font", 1));
  EXPECT_EQ(select_font_dialog(&font, 0), 0);
  EXPECT_EQ(font.style, 0);
  // The face list holds the screen's faces with their kinds.
  EXPECT_FALSE(font_face_names().empty());
}

namespace {

// What the dialog procedure saw, read by the test once the dialog has closed. It is reached
// through the global probe, because the dialogs are opened with no parameter.
struct fit_probe {
  RECT before{}, after{};
  HFONT font{};
  bool alive = false;
};
fit_probe* probe = nullptr;

// Measures the dialog around the fitting, during WM_INITDIALOG. With a font it ends the dialog at
// once with 5, a value that marks this road. Without one it leaves the dialog alone, so the result
// comes from elsewhere: 1 from the default button, or 0 when the fitting gave up.
INT_PTR fit_probe_proc(HWND d, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  GetWindowRect(d, &probe->before);
  probe->font = fit_dialog_to_font(d, 0);
  GetWindowRect(d, &probe->after);
  probe->alive = probe->font != nullptr;
  if (probe->alive) EndDialog(d, 5);
  return TRUE;
}

}  // namespace

TEST_F(PrintFontDialogs, DialogsFitTheirFontOrGiveUp) {
  fit_probe p;
  probe = &p;
  // References into the settings, so changing them here changes what the fitting reads on the next
  // call.
  font_desc& dialog_font = engine_settings.fonts[14];
  font_desc& fallback = engine_settings.fonts[15];
  // No face: the template's font stays.
  dialog_font.face[0] = 0;
  EXPECT_EQ(lang_dialog_box(241, nullptr, fit_probe_proc, 0), 1);  // the responder's default button
  EXPECT_FALSE(p.font);
  // A large face makes the dialog larger.
  set_font_face(&dialog_font, "DejaVu Sans");
  dialog_font.size = 14;
  // The 5 comes from the procedure's own EndDialog, which proves that a font was found.
  EXPECT_EQ(lang_dialog_box(241, nullptr, fit_probe_proc, 0), 5);
  EXPECT_TRUE(p.font);
  EXPECT_GT(p.after.right - p.after.left, p.before.right - p.before.left);
  // Nothing fits: alone, the fallback shrinks to 7 points once the user
  // confirms it in the font dialog.
  dialog_font.size = 127;
  set_font_face(&fallback, "DejaVu Sans");
  fallback.size = 127;
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, IDOK)}, u"Font"));
  EXPECT_EQ(lang_dialog_box(241, nullptr, fit_probe_proc, 0), 5);
  EXPECT_TRUE(p.font);
  // Down from 127, so the fallback stored in the settings is itself changed, not just a copy used
  // for this dialog.
  EXPECT_EQ(fallback.size, 7);
  // Inside another dialog: messages 1860 and 1861, and the dialog closes.
  fallback.size = 127;
  clear_shown_messages();
  // Makes the engine believe that a dialog is already open, which rules out asking through the
  // font dialog. The count must be put back, as it is shared.
  ++engine_modal_count;
  EXPECT_EQ(lang_dialog_box(241, nullptr, fit_probe_proc, 0), 0);
  --engine_modal_count;
  EXPECT_FALSE(p.alive);
  EXPECT_TRUE(shown_number(1860));
  EXPECT_TRUE(shown_number(1861));
  // The probe is a local of this test, so the global must not outlive it.
  probe = nullptr;
}
