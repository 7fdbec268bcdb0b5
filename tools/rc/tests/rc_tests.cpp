// The resource compiler's reader and its template checker.
#include <gtest/gtest.h>

#include "tools/rc/rc_source.h"

namespace {

// Reads a source held in memory under the label test.rc, which is why the expected messages name
// that file. A compile_error passes through to the caller.
rc::module_source read(const std::string& text) {
  rc::module_source source;
  rc::read_source_text(text, "test.rc", "", source);
  return source;
}

// Dialog 7 of module Other is absent from GOOD, so an empty result also shows that rows of another
// module are left out. Dialog 100 lists id -1 twice; a fault in the second is reported as "control
// -1 (2)".
const char* const TABLE = R"(
module Other
dialog 7 style 0
module Viewer
dialog 102 style WS_POPUP|WS_CAPTION|DS_SETFONT size 100 50 caption "Viewer"
dialog 100 style WS_POPUP
  control -1 class Static style SS_ICON at 11 17
  control -1 class Static style SS_LEFT
  control IDOK class Button style BS_DEFPUSHBUTTON|WS_TABSTOP text "OK"
string 101 "&About..."
icon 128
)";

// Agrees with TABLE without being identical: DS_SETFONT comes with the font clause, and the second
// static carries SS_NOPREFIX, which the table does not ask for. FindsWrongTemplates edits this
// text by searching for phrases, so a change here must keep each phrase and its first occurrence.
const char* const GOOD = R"(
dialog 102 at 0 0 size 100 50 caption "Viewer" font 8 "MS Shell Dlg" style WS_POPUP|WS_CAPTION
end
dialog 100 at 0 0 size 80 40 style WS_POPUP
  control Static id -1 at 11 17 size 20 20 image 128 style SS_ICON
  control Static id -1 at 40 10 size 30 8 text "Version" style SS_LEFT|SS_NOPREFIX
  control Button id IDOK at 40 20 size 30 14 text "OK" style BS_DEFPUSHBUTTON|WS_TABSTOP
end
string 101 "&About..."
icon 128 size 1 1
  colour x 000000
  row "x"
end
)";

TEST(ResourceChecker, AcceptsTheTemplatesOfTheTable) {
  EXPECT_EQ(rc::check_templates(read(GOOD), "Viewer", TABLE, "table"), std::vector<std::string>{});
  // A module the table does not list is not checked.
  EXPECT_EQ(rc::check_templates(read(""), "Unlisted", TABLE, "table"), std::vector<std::string>{});
}

// Each case makes one edit to GOOD and expects exactly one fault. Renaming dialog 102 to 103 must
// therefore report the missing 102 and stay silent about the extra 103, and a Button turned into a
// Static must report its class but not its style as well.
TEST(ResourceChecker, FindsWrongTemplates) {
  struct {
    const char* what;
    std::string from, to;
    const char* fault;  // a part of the one fault reported
  } const cases[] = {
      {"dialog style", "style WS_POPUP|WS_CAPTION", "style WS_POPUP|WS_CAPTION|WS_SYSMENU", "dialog 102 has style"},
      {"dialog size", "size 100 50", "size 100 51", "dialog 102 is 100 x 51"},
      {"caption", "caption \"Viewer\"", "caption \"Viewed\"", "dialog 102 has caption"},
      {"missing dialog", "dialog 102", "dialog 103", "dialog 102 is missing"},
      {"button type", "BS_DEFPUSHBUTTON|WS_TABSTOP", "BS_PUSHBUTTON|WS_TABSTOP", "control 1 of dialog 100 has style"},
      {"missing style bit", "BS_DEFPUSHBUTTON|WS_TABSTOP\n", "BS_DEFPUSHBUTTON\n", "control 1 of dialog 100 has style"},
      {"class", "control Button id IDOK", "control Static id IDOK", "is a Static, not a Button"},
      {"control id", "id IDOK", "id IDCANCEL", "control 1 of dialog 100 is missing"},
      {"static type", "SS_LEFT|SS_NOPREFIX", "SS_CENTER", "control -1 (2) of dialog 100 has style"},
      {"position", "at 11 17", "at 12 17", "control -1 of dialog 100 is not at 11, 17"},
      {"string text", "\"&About...\"", "\"About\"", "string 101 is \"About\""},
      {"missing icon", "icon 128", "icon 129", "icon 128 is missing"},
  };
  for (const auto& c : cases) {
    std::string source = GOOD;
    const size_t at = source.find(c.from);
    // Stops at a phrase that GOOD no longer holds; replace would otherwise throw out_of_range for
    // npos.
    ASSERT_NE(at, std::string::npos) << c.what;
    source.replace(at, c.from.size(), c.to);
    std::vector<std::string> faults = rc::check_templates(read(source), "Viewer", TABLE, "table");
    // An ASSERT, because the lines below read faults[0].
    ASSERT_EQ(faults.size(), 1u) << c.what;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    EXPECT_EQ(faults[0].rfind("table:", 0), 0u) << faults[0];  // names the table's row
  }
}

// A message is looked for as a part of the thrown text, so a case may leave out the place, as
// "outside" does. Lines count from 1: the second "string 1" follows one line break and is reported
// at test.rc:2.
TEST(ResourceCompiler, BadSourcesNameTheirLine) {
  struct {
    const char* source;
    const char* message;
  } const cases[] = {
      {"strings 1 \"x\"", "test.rc:1: unknown statement"},
      {"string 1 \"x", "test.rc:1: unclosed quote"},
      {"string 1 \"a\"\nstring 1 \"b\"", "test.rc:2: string 1 is defined twice"},
      {"string 70000 \"a\"", "outside"},
      {"dialog 1 at 0 0 size 10 10 style WS_POPUP\n  control Static id 1 at 0 0 size 1 1", "has no \"end\""},
      {"dialog 1 at 0 0 size 10 10", "test.rc:1: the dialog has no style"},
      {"dialog 1 at 0 0 size 10 10 style WS_POPUP\ncontrol Blob id 1 at 0 0 size 1 1\nend", "test.rc:2: unknown control class"},
      {"dialog 1 at 0 0 size 10 10 style WS_BOGUS", "unknown name \"WS_BOGUS\""},
      {"menu 1\n  item \"a\"\nend", "test.rc:2: missing id"},
      {"bitmap 1 size 2 1\n  colour x 000000\n  row \"x\"\nend", "test.rc:3: a row has 2 characters"},
      {"bitmap 1 size 1 1\n  colour x 000000\n  row \"y\"\nend", "test.rc:3: no colour 'y'"},
      {"icon 1 size 1 2\n  colour x 000000\n  row \"x\"\nend", "needs 2 rows"},
      {"icon 1 file \"no-such-file.ico\"", "cannot read"},
      {"raw AVI 1 text \"a\"\nraw avi 1 text \"b\"", ""},  // types are names as written: two kinds
      {"dlginit 5\n  entry 1001 \"\u20ac \u00e9\"\nend", ""},  // code page 1252 text
      {"dlginit 5\n  entry 1001 \"\u0100\"\nend", "test.rc:2: a combo box entry must be code page 1252 text"},
  };
  for (const auto& c : cases) {
    // An empty message marks a source that has to be accepted.
    if (!*c.message) {
      EXPECT_NO_THROW(read(c.source)) << c.source;
      continue;
    }
    try {
      read(c.source);
      // Reached only when nothing was thrown; without it an accepted bad source would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << c.source;
    } catch (const rc::compile_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.source << " -> " << e.what();
    }
  }
}

TEST(ResourceCompiler, EntryListLayout) {
  rc::module_source source = read("dlginit 5\n  entry 1001 \"\u20acx\"\nend\n");
  ASSERT_EQ(source.others.size(), 1u);
  // Numbers are little-endian: 1001 is 0x03E9, so E9 comes first. The length 3 counts the single
  // byte of the euro sign, the x and the closing zero.
  const std::vector<uint8_t> expected = {
      0xE9, 0x03, 0x03, 0x04, 3, 0, 0, 0,  // control 1001, add a combo box entry, 3 bytes
      0x80, 'x', 0,                         // the euro sign in code page 1252, the zero
      0, 0,                                 // the end
  };
  EXPECT_EQ(source.others[0].bytes, expected);
}

TEST(ResourceCompiler, MenuTemplateLayout) {
  rc::module_source source = read(
      "menu 5\n"
      "  popup \"F\"\n"
      "    item \"O\" id 7 grayed\n"
      "    separator\n"
      "  end\n"
      "  item \"H\" id 9 checked\n"
      "end\n");
  // Flags, id and text are 16-bit units, low byte first. A pop-up has no id, so its text follows
  // the flags directly. The 0x80 bit marks the last item of a level: the separator ends the
  // pop-up, and "H" ends the menu with 0x80 + 0x08 = 0x88. The pop-up itself lacks the bit because
  // "H" follows it.
  const std::vector<uint8_t> expected = {
      0, 0, 0, 0,                   // header
      0x10, 0, 'F', 0, 0, 0,        // popup "F"
      0x01, 0, 7, 0, 'O', 0, 0, 0,  // item 7, grayed
      0x80, 0, 0, 0, 0, 0,          // separator, last of the pop-up
      0x88, 0, 9, 0, 'H', 0, 0, 0,  // item 9, checked, last
  };
  EXPECT_EQ(rc::menu_template(source.menus.at(0)), expected);
}

}  // namespace
