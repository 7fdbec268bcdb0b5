// Printers: the list and default from the profile, settings and their
// dialog, printer contexts with the page at the printer's resolution, PDF
// jobs whose text can be read back, the recording printer's log and pages,
// the print dialog, and printers that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/printing.h"
#include "platform/win32/profile.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"

using delvo_test::act;
using delvo_test::rule;

namespace {

// Drives the Win32 printing calls and checks them through device capabilities, the recording
// printer's log, the files written and the profile. Each fixture test starts with no responder
// rules, empty logs, a temporary print folder and a low resolution. Dialogs are answered by rules
// added before the call, and one without a matching rule counts as cancelled. A typical test makes
// a context, runs a job on it from StartDocW to EndDoc, deletes the context and then looks at what
// was left behind.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_clear_recording_printer_log();
    plat_profile_write("win.ini", "Printing", "Folder", prints_.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");  // small pages for the PNGs
  }
  void TearDown() override {
    // The failure switch belongs to the whole process, so a test that stops early at an ASSERT
    // would otherwise leave printers failing for the tests after it.
    plat_set_printers_failing(false);
    plat_responder_clear_rules();
  }
  delvo_test::scoped_registry root_;
  delvo_test::temp_dir prints_;
};

// Only the device name is given, so the printer's own settings shape the page. The caller owns the
// context and must delete it.
HDC printer_dc(const char16_t* name) { return CreateDCW(nullptr, reinterpret_cast<LPCWSTR>(name), nullptr, nullptr); }

// Prints `pages` pages, each with one line of text naming it.
int print_pages(HDC dc, const char16_t* job, int pages, const char16_t* output = nullptr) {
  // With no output name the third member is null, and the job's file is then named after the job
  // in the print folder.
  DOCINFOW doc{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(job), reinterpret_cast<LPCWSTR>(output), nullptr, 0};
  if (StartDocW(dc, &doc) <= 0) return SP_ERROR;
  for (int p = 1; p <= pages; ++p) {
    if (StartPage(dc) <= 0) return SP_ERROR;
    // The page number is one character added to '0', so this works for pages 1 to 9.
    const std::u16string line = u"Line of page " + std::u16string(1, char16_t(u'0' + p));
    TextOutW(dc, 10, 10, reinterpret_cast<LPCWSTR>(line.c_str()), int(line.size()));
    Rectangle(dc, 0, 40, 100, 80);
    if (EndPage(dc) <= 0) return SP_ERROR;
  }
  return EndDoc(dc);
}

std::string command_output(const std::string& command) {
  std::string out;
  // The pointer's deleter is pclose, so the pipe is closed on return; a popen that failed gives a
  // null pointer, for which no deleter runs, and an empty result.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

// The shell's "command -v" prints something only when it finds the program, so empty output means
// it is not installed.
bool have_pdftotext() { return !command_output("command -v pdftotext").empty(); }

}  // namespace

TEST_F(Printing, PrintersComeFromTheProfileWithThePdfPrinterAsDefault) {
  const std::vector<plat_printer> list = plat_printers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(plat_default_printer().name, PLAT_PDF_PRINTER);
  // This line was written by the seeding inside plat_printers, as nothing in the test set a
  // device.
  EXPECT_EQ(plat_profile_string("win.ini", "windows", "device"), "PDF Printer,delvopdf,FILE:");
  HANDLE h{};
  ASSERT_TRUE(OpenPrinterW(nullptr, &h, nullptr));
  // With no buffers and a mode of 0 the call only reports how many bytes a device mode needs.
  EXPECT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, nullptr, nullptr, 0), LONG(sizeof(DEVMODEW)));
  DEVMODEW in{}, out{};
  // dmFields marks orientation as the one member to take from the input. The rest comes from the
  // printer, which is why the quality below is the fixture's 75 and not the input's 0.
  in.dmFields = DM_ORIENTATION;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, &out, &in, DM_OUT_BUFFER | DM_IN_BUFFER), IDOK);
  EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out.dmPrintQuality, 75);
  // The settings dialog: cancelled unless answered.
  EXPECT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, &out, nullptr, DM_OUT_BUFFER | DM_IN_PROMPT), IDCANCEL);
  plat_responder_add(rule(PLAT_UI_PRINT, {act(plat_ui_action::answer, IDOK)}, u"Document Properties"));
  EXPECT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, &out, nullptr, DM_OUT_BUFFER | DM_IN_PROMPT), IDOK);
  EXPECT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(u"Nobody's Printer")), &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

// A program that reads win.ini itself before anything listed the printers
// (a fresh home) finds them there: its first job goes to the printer it
// names, not to the default.
TEST(PrintingProfile, AFreshHomesWinIniNamesThePrintersToWhoeverReadsItFirst) {
  // A plain TEST is used because the fixture's SetUp writes to win.ini before the test body runs,
  // and here the read must come first.
  delvo_test::scoped_registry root;
  char16_t value[128] = {};
  // The file name is given in capitals, so this also checks that WIN.INI and win.ini lead to the
  // same seeded file.
  ASSERT_GT(GetPrivateProfileStringW(u"PrinterPorts", u"Recording Printer", u"", reinterpret_cast<LPWSTR>(value), 128,
                                     u"WIN.INI"),
            0u);
  EXPECT_EQ(std::u16string(value), u"delvorec,FILE:,15,45");
  ASSERT_GT(GetProfileStringW(u"windows", u"device", u"", reinterpret_cast<LPWSTR>(value), 128), 0u);
  EXPECT_EQ(std::u16string(value), u"PDF Printer,delvopdf,FILE:");
  // Other files and sections are read as they are.
  EXPECT_EQ(GetPrivateProfileStringW(u"PrinterPorts", u"Recording Printer", u"", reinterpret_cast<LPWSTR>(value), 128,
                                     u"other.ini"),
            0u);
}

TEST_F(Printing, PrinterContextsAnswerWithThePage) {
  // A null value deletes the fixture's key, so the context falls back to the default of 300 dots
  // per inch.
  plat_write_private_profile_string("Printing", "Resolution", nullptr, "win.ini");
  HDC dc = printer_dc(u"PDF Printer");
  ASSERT_TRUE(dc);
  // At 300 dpi letter paper is 8.5 * 300 = 2550 by 11 * 300 = 3300 pixels. A quarter inch is 75,
  // which leaves 2400 by 3150 printable, and 2400 / 300 * 25.4 is 203 whole millimetres.
  struct row { int index, value; } rows[] = {
      {LOGPIXELSX, 300}, {LOGPIXELSY, 300}, {PHYSICALWIDTH, 2550}, {PHYSICALHEIGHT, 3300}, {PHYSICALOFFSETX, 75},
      {HORZRES, 2400},   {VERTRES, 3150},   {TECHNOLOGY, DT_RASPRINTER},                 {HORZSIZE, 203},
  };
  for (const row& r : rows) EXPECT_EQ(GetDeviceCaps(dc, r.index), r.value) << r.index;
  RECT clip{};
  GetClipBox(dc, &clip);
  // The clip reaches across the 2550 pixels of the paper's width, not just the 2400 that are
  // printable.
  EXPECT_EQ(clip.right, 2550);
  DeleteDC(dc);
  EXPECT_FALSE(printer_dc(u"Nobody's Printer"));
}

TEST_F(Printing, PdfJobsHoldTheirTextOnePageEach) {
  HDC dc = printer_dc(u"PDF Printer");
  const std::string path = prints_.file("out/job.pdf");
  // Widening byte by byte gives the right name as long as the path is ASCII.
  const std::u16string wide(path.begin(), path.end());
  ASSERT_EQ(print_pages(dc, u"Trevik", 3, wide.c_str()), 1);
  DeleteDC(dc);
  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f.good());
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the PDF signature.
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh)";
  // The final "-" sends the extracted text to standard output, where command_output collects it.
  const std::string text = command_output("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("Line of page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Line of page 3"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);  // one form feed per page
  // Without an output name the job goes into the print folder.
  dc = printer_dc(u"PDF Printer");
  ASSERT_EQ(print_pages(dc, u"Named job", 1), 1);
  DeleteDC(dc);
  EXPECT_TRUE(std::ifstream(prints_.file("Named job.pdf")).good());
}

TEST_F(Printing, TheRecordingPrinterLogsJobsAndKeepsPages) {
  HDC dc = printer_dc(u"Recording Printer");
  ASSERT_TRUE(dc);
  DOCINFOW doc{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(u"Trevik"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int p = 0; p < 2; ++p) {
    ASSERT_GT(StartPage(dc), 0);
    // R2_XORPEN has the value 7, the number that shows up in the log's notes. It is set within
    // each page, and each page is expected to log its own note.
    SetROP2(dc, R2_XORPEN);  // a printer cannot combine with what it printed
    Rectangle(dc, 0, 0, 20, 20);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // Pages count from 1, and a note falls between the start and the end of the page it is about,
  // since it is logged while that page is being drawn or finished.
  const std::vector<std::string> expected = {"StartDoc Trevik", "StartPage 1", "Note raster operation 7 drawn as copy",
                                             "EndPage 1",       "StartPage 2", "Note raster operation 7 drawn as copy",
                                             "EndPage 2",       "EndDoc"};
  EXPECT_EQ(plat_recording_printer_log(), expected);
  // Each page becomes a PNG of its own, named after the job and the page number.
  EXPECT_TRUE(std::ifstream(prints_.file("Trevik-page1.png")).good());
  EXPECT_TRUE(std::ifstream(prints_.file("Trevik-page2.png")).good());
  // An aborted job prints nothing more.
  plat_clear_recording_printer_log();
  dc = printer_dc(u"Recording Printer");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  // The abort ends the job, so the EndDoc after it has nothing to end: it returns SP_ERROR and
  // adds no line. The open page gets no "EndPage" line either.
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_EQ(plat_recording_printer_log(), (std::vector<std::string>{"StartDoc Trevik", "StartPage 1", "AbortDoc"}));
}

TEST_F(Printing, ThePrintDialogChoosesAPrinter) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDC;
  EXPECT_FALSE(PrintDlgW(&pd));  // unanswered: cancelled
  // The rule picks a printer and gives no separate answer, yet the dialog is expected to return as
  // accepted.
  plat_responder_add(rule(PLAT_UI_PRINT, {act(plat_ui_action::choose_item, 0, u"Recording Printer")}, u"Print"));
  ASSERT_TRUE(PrintDlgW(&pd));
  ASSERT_TRUE(pd.hDC);
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
  // wDeviceOffset counts characters from the start of the structure, not bytes, so the pointer is
  // cast to char16_t before the offset is added.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(names) + names->wDeviceOffset), u"Recording Printer");
  // The chosen printer is not the default one, so the default flag must be clear; the second half
  // of the test checks the opposite case.
  EXPECT_EQ(names->wDefault, 0);
  GlobalUnlock(pd.hDevNames);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 75);
  DeleteDC(pd.hDC);
  // PrintDlgW hands both global blocks and the context over to its caller, who has to free them.
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  PRINTDLGW def{};
  def.lStructSize = sizeof def;
  def.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlgW(&def));  // no dialog
  names = static_cast<const DEVNAMES*>(GlobalLock(def.hDevNames));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(names) + names->wDeviceOffset), u"PDF Printer");
  EXPECT_EQ(names->wDefault, DN_DEFAULTPRN);
  GlobalUnlock(def.hDevNames);
  GlobalFree(def.hDevMode);
  GlobalFree(def.hDevNames);
}

// DM_UPDATE keeps an accepted set-up as the printer's own settings, which
// later device modes and contexts without one start from; each printer
// keeps its own, and a cancelled set-up keeps nothing.
TEST_F(Printing, APrintersOwnSettingsAreKeptForItsLaterContexts) {
  // A page wider than it is high means landscape. The lambda uses EXPECT and checks dc by hand
  // because gtest's ASSERT macros need a function that returns void.
  auto landscape_context = [](const char16_t* name) {
    HDC dc = printer_dc(name);
    EXPECT_TRUE(dc);
    const bool wide = dc && GetDeviceCaps(dc, HORZRES) > GetDeviceCaps(dc, VERTRES);
    if (dc) DeleteDC(dc);
    return wide;
  };
  HANDLE h{};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(u"PDF Printer")), &h, nullptr));
  // The cases run in order on one printer and build on each other: the cancelled one expects
  // landscape and monochrome because the first case saved them, and the last changes orientation
  // alone, so monochrome stays.
  struct set_up_case {
    const char* name;
    std::vector<const char16_t*> choices;
    int answer;
    short orientation, colour;  // the printer's settings afterwards
  } cases[] = {
      {"landscape in black and white", {u"Landscape", u"Monochrome"}, IDOK, DMORIENT_LANDSCAPE, DMCOLOR_MONOCHROME},
      {"cancelled: kept", {u"Portrait", u"Colour"}, IDCANCEL, DMORIENT_LANDSCAPE, DMCOLOR_MONOCHROME},
      {"an unknown choice changes nothing", {u"Sideways"}, IDOK, DMORIENT_LANDSCAPE, DMCOLOR_MONOCHROME},
      {"back to portrait", {u"Portrait"}, IDOK, DMORIENT_PORTRAIT, DMCOLOR_MONOCHROME},
  };
  for (const set_up_case& c : cases) {
    SCOPED_TRACE(c.name);
    // An old rule for the same dialog could otherwise answer in place of this case's own.
    plat_responder_clear_rules();
    std::vector<plat_ui_action> actions;
    for (const char16_t* choice : c.choices) actions.push_back(act(plat_ui_action::choose_item, 0, choice));
    // The answer comes last, because it closes the dialog and the choices have to be made before
    // that.
    actions.push_back(act(plat_ui_action::answer, c.answer));
    plat_responder_add(rule(PLAT_UI_PRINT, actions, u"Document Properties"));
    DEVMODEW out{};
    EXPECT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, &out, nullptr, DM_OUT_BUFFER | DM_IN_PROMPT | DM_UPDATE),
              c.answer);
    // A second call with no prompt and no input mode reads back what the printer has kept, apart
    // from what the dialog call put in its own output.
    DEVMODEW now{};
    ASSERT_EQ(DocumentPropertiesW(HWND{}, h, nullptr, &now, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(now.dmOrientation, c.orientation);
    EXPECT_EQ(now.dmColor, c.colour);
    EXPECT_EQ(landscape_context(u"PDF Printer"), c.orientation == DMORIENT_LANDSCAPE);
    EXPECT_FALSE(landscape_context(u"Recording Printer")) << "the other printer keeps its own";
  }
  EXPECT_TRUE(ClosePrinter(h));
  // The set-up chose no resolution: the printer follows the setting.
  plat_profile_write("win.ini", "Printing", "Resolution", "150");
  HDC dc = printer_dc(u"PDF Printer");
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
  DeleteDC(dc);
}

// Font families on a printer context: the system's TrueType faces, then
// the printer's own as device faces; the screen and a printer without
// faces of its own list the system's only.
TEST_F(Printing, APrinterContextListsItsOwnFacesAsDeviceFaces) {
  struct listing {
    std::vector<std::u16string> names;
    std::vector<DWORD> types;
  };
  // The lambda handed to EnumFontFamiliesW captures nothing, so that it converts to a plain
  // function pointer; the listing reaches it through the LPARAM. It returns 1 because a return of
  // 0 would stop the enumeration.
  auto faces_of = [](HDC dc) {
    listing out;
    EnumFontFamiliesW(
        dc, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data) {
          auto* l = reinterpret_cast<listing*>(data);
          l->names.emplace_back(reinterpret_cast<const char16_t*>(lf->lfFaceName));
          l->types.push_back(type);
          return 1;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
  };
  HDC pdf = printer_dc(u"PDF Printer"), recording = printer_dc(u"Recording Printer");
  ASSERT_TRUE(pdf);
  ASSERT_TRUE(recording);
  // A null context stands for the screen here, and its list is the baseline for both printers.
  const listing screen = faces_of(HDC{}), on_pdf = faces_of(pdf), on_recording = faces_of(recording);
  EXPECT_EQ(on_recording.names, screen.names);
  ASSERT_EQ(on_pdf.names.size(), screen.names.size() + 2);
  EXPECT_EQ(on_pdf.names[screen.names.size()], u"Helvetica");
  EXPECT_EQ(on_pdf.names[screen.names.size() + 1], u"Times");
  // The faces shared with the screen come first and must carry the TrueType flag; the two after
  // them must not.
  for (size_t i = 0; i < on_pdf.types.size(); ++i)
    EXPECT_EQ((on_pdf.types[i] & TRUETYPE_FONTTYPE) != 0, i < screen.names.size()) << i;
  // A face asked for by name: found on the printer that offers it only.
  int found = 0;
  auto count = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return 1;
  };
  // The name is in lower case on purpose: asking for "helvetica" has to find "Helvetica".
  EnumFontFamiliesW(pdf, reinterpret_cast<LPCWSTR>(u"helvetica"), count, reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found, 1);
  found = 0;
  EnumFontFamiliesW(recording, reinterpret_cast<LPCWSTR>(u"Helvetica"), count, reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found, 0);
  DeleteDC(pdf);
  DeleteDC(recording);
}

TEST_F(Printing, FailingPrintersRefuseEveryCall) {
  HDC dc = printer_dc(u"Recording Printer");
  // The context is made before the switch is set, since CreateDCW would be refused afterwards and
  // there would be nothing to try the job calls on.
  ASSERT_TRUE(dc);
  plat_set_printers_failing(true);
  EXPECT_FALSE(printer_dc(u"Recording Printer"));
  HANDLE h{};
  EXPECT_FALSE(OpenPrinterW(nullptr, &h, nullptr));
  DOCINFOW doc{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(u"Trevik"), nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  // PD_RETURNDEFAULT shows no dialog, so a FALSE here comes from the failing printers and not from
  // an unanswered prompt.
  pd.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlgW(&pd));
  plat_set_printers_failing(false);
  EXPECT_GT(StartDocW(dc, &doc), 0);  // the context itself was not spoilt
  AbortDoc(dc);
  DeleteDC(dc);
  // The refused calls left no lines: the single "StartDoc" is from the job begun after the switch
  // was cleared.
  EXPECT_EQ(plat_recording_printer_log(), (std::vector<std::string>{"StartDoc Trevik", "AbortDoc"}));
}
