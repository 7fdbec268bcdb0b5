// The XML export of a screen: a screen with its settings, both command
// lists and every control type there is written beside its screen file as
// the golden text (UTF-8, declared, markup characters escaped); a screen
// without controls or commands; a file that cannot be made is reported,
// never confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_xml.h"

namespace {

std::string screen_xml_golden(const char* name) {
  // DELVO_SOURCE_ROOT comes from the build, so the golden is read from, and on request written to,
  // the source tree.
  return std::string(DELVO_SOURCE_ROOT) + "/ui/screens/tests/golden/" + name;
}

std::string read_all(const std::string& path) {
  // Binary mode keeps the line ends as they are, so the comparison is byte for byte. A file that
  // cannot be opened reads as an empty string, and a missing golden then shows up as a difference.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The log holds everything since it was last cleared, so a test clears it before the export whose
// boxes it counts.
std::vector<std::u16string> shown_boxes() {
  std::vector<std::u16string> shown;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) shown.push_back(e.text);
  return shown;
}

// A button in each of the class names screens store it under.
template <class B>
B* make_button(int id, const char16_t* caption, const char16_t* tooltip, int x) {
  auto* b = new B;
  b->nControlID = id;
  b->nLeft = x;
  b->nTop = 20;
  b->nWidth = 80;
  b->nHeight = 24;
  b->m_prop.strWindowText = caption;
  b->m_prop.cstrToolTip = tooltip;
  b->m_prop.strScriptFunc = u"OnClick";
  const std::u16string face = u"DejaVu Sans";
  // The name is copied without a terminator, so the array is zeroed first and the zeros after the
  // last letter end it.
  std::fill(std::begin(b->m_font[0].lf.lfFaceName), std::end(b->m_font[0].lf.lfFaceName), u'\0');
  std::copy(face.begin(), face.end(), b->m_font[0].lf.lfFaceName);
  // In a LOGFONT a negative height means the character height without the leading, and 400 is the
  // normal weight.
  b->m_font[0].lf.lfHeight = -12;
  b->m_font[0].lf.lfWeight = 400;
  return b;
}

TEST(ScreenXml, AScreenWithEveryControlTypeIsWrittenBesideItsFileAsTheGolden) {
  plat_responder_clear_log();
  delvo_test::temp_dir dir;
  CScreenDoc doc;
  PROP_SCREEN& s = *doc.GetScreenSettings();
  s.bmpType = 2;
  s.fDefaultClr = 0;
  s.FillColour = 0x00336699;
  s.GradientColour = 0x00FFEEDD;
  s.GradientType = 1;
  // The texts from here on carry the characters XML reserves (ampersand, angle brackets, quotes).
  // The accented letters further down take two bytes each in UTF-8, so an export in another
  // encoding would differ from the golden.
  s.strBitmapFile = u"Back & <front>.bmp";
  s.cmdActivation.bContinueIfFalse = 1;
  s.cmdActivation.commands.Add({2, u"SIMULATE>SETVAL|Rate=\"1\"", 4});
  s.cmdActivation.commands.Add({0, u"Prices \u00e9t\u00e9 & costs", 7});
  doc.AddControl(make_button<CCommandBtn>(501, u"Run \"now\"", u"a<b", 10));
  doc.AddControl(make_button<CTextButton>(502, u"Older", u"", 100));
  // A template's copy is described too.
  CCmdButton* lent = make_button<CCmdButton>(503, u"Lent", u"x>y", 190);
  lent->SetTemporary(TRUE);
  doc.AddControl(lent);
  const std::string screen = dir.file("Main.qnn");
  // The export takes its folder and name from this path: Main.qnn gives Main.xml in the same
  // folder.
  doc.SetPathName(CString(screen.c_str()));

  ASSERT_EQ(ExportScreenXml(doc), 1);
  const std::string xml_path = dir.file("Main.xml");
  const std::string xml = read_all(xml_path);
  const std::string golden = screen_xml_golden("screen.xml");
  // With the variable set, the golden is rewritten from this run before it is compared, so the
  // comparison below cannot fail then.
  if (std::getenv("DELVO_UPDATE_GOLDENS")) std::ofstream(golden, std::ios::binary) << xml;
  EXPECT_EQ(xml, read_all(golden));
  EXPECT_EQ(shown_boxes(), std::vector<std::u16string>{u"File saved as: " + CString(xml_path.c_str()).str()});
  // No raw markup character is left inside an element's text.
  std::istringstream lines(xml);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('>'), close = line.rfind("</");
    // Lines without an element's text are skipped: the declaration, a lone opening tag (no "</")
    // and a lone closing tag (its "</" stands before its ">"). For "  <bmpType>2</bmpType>" open
    // is 10 and close is 12, which leaves the one character "2".
    if (line.find("<?xml") == 0 || open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string text = line.substr(open + 1, close - open - 1);
    // The ampersand is not looked for, since escaped text contains it itself.
    EXPECT_EQ(text.find_first_of("<>\""), std::string::npos) << line;
  }
}

TEST(ScreenXml, AnEmptyScreenAndAFileThatCannotBeMade) {
  CScreenDoc doc;
  std::ostringstream out;
  WriteScreenXml(out, *doc.GetScreenSettings(), doc.Controls());
  // Colours are written as decimal numbers: 12632256 is 0xC0C0C0 and 16777215 is 0xFFFFFF. Empty
  // lists keep their opening and closing tags.
  EXPECT_EQ(out.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<screen>\n  <bmpType>0</bmpType>\n"
            "  <cmdActivation>\n    <bContinueIfFalse>0</bContinueIfFalse>\n    <commands>\n    </commands>\n"
            "  </cmdActivation>\n"
            "  <cmdDeactivation>\n    <bContinueIfFalse>0</bContinueIfFalse>\n    <commands>\n    </commands>\n"
            "  </cmdDeactivation>\n"
            "  <fDefaultClr>1</fDefaultClr>\n  <FillColour>12632256</FillColour>\n"
            "  <GradientColour>16777215</GradientColour>\n  <GradientType>0</GradientType>\n"
            "  <strBitmapFile></strBitmapFile>\n  <controls>\n  </controls>\n</screen>\n");

  EXPECT_EQ(ScreenXmlPath(u"C:\\Project\\Screens\\Main.qnn"), CString(u"C:\\Project\\Screens\\Main.xml"));
  EXPECT_EQ(ScreenXmlPath(u""), CString());

  plat_responder_clear_log();
  delvo_test::temp_dir dir;
  // The folder "missing" is never made, so the file cannot be created in it.
  doc.SetPathName(CString(dir.file("missing/Main.qnn").c_str()));
  EXPECT_EQ(ExportScreenXml(doc), 0);
  EXPECT_FALSE(std::ifstream(dir.file("missing/Main.xml")).good());
  const std::vector<std::u16string> shown = shown_boxes();
  // Exactly one box means that no "File saved as" follows the error. The size is asserted because
  // the next line reads the first entry.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find(u"Failed to create file"), 0u);
}

}  // namespace
