// Reading template bytes: the good shapes, and every way a template can be
// wrong, which must fail before anything is created.
#include <gtest/gtest.h>

#include "platform/dialogs/tests/dialog_test_support.h"
#include "platform/win32/error.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

// Feeds built template bytes to the parser and to the two dialog-creating calls and checks the
// outcome. template_builder lays out the bytes, so an expected value can be traced to the builder
// call that wrote it. The first two tests cover accepted layouts in the plain and the extended
// format. The other two cover refusals, where the error code tells malformed bytes from a
// well-formed template that names an unregistered class.
TEST(DialogTemplate, ReadsHeadersItemsAndFonts) {
  item button{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 6, 50, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"};
  item named{WS_VISIBLE, 1, 2, 3, 4, 300, 0, u"MyClass", u"odd"};
  item icon{WS_VISIBLE | SS_ICON, 0, 0, 20, 20, 301, DLG_CLASS_STATIC, {}, {}, 128};
  item with_data{WS_VISIBLE, 0, 0, 10, 10, 302, DLG_CLASS_EDIT, {}, u"x", 0, {1, 2, 3}};
  struct parse_case {
    const char* what;
    template_builder tmpl;
    size_t items;
    bool font;
  };
  // With the caption "Cap" the header (18), menu (2), class (2) and text with its end (8) come to
  // 30 bytes, so the first item starts at 32. The default caption "Test" ends at 32 and needs no
  // padding.
  const parse_case cases[] = {
      {"no items", template_builder(WS_POPUP, 100, 50, u"Empty"), 0, false},
      {"odd caption length forces padding before the first item",
       template_builder(WS_POPUP, 100, 50, u"Cap").add(button).add(named), 2, false},
      {"many items", template_builder(WS_POPUP, 100, 50).add(button).add(named).add(icon).add(with_data).add(button), 5,
       false},
      {"DS_SETFONT", template_builder(WS_POPUP, 100, 50).font(8, u"MS Shell Dlg").add(button), 1, true},
      {"extended", template_builder(WS_POPUP, 100, 50, u"Ex", true).font(9, u"Tahoma", FW_BOLD, 1).add(named), 1, true},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = c.tmpl.bytes();
    plat_dialog_template t;
    std::string error;
    ASSERT_TRUE(plat_dialog_parse(bytes.data(), bytes.size(), &t, &error)) << error;
    EXPECT_EQ(t.items.size(), c.items);
    EXPECT_EQ(t.has_font, c.font);
    EXPECT_EQ(t.cx, 100);
    EXPECT_EQ(t.cy, 50);
  }
}

// Runs the same four items through both formats, which order the style fields differently and
// store an item id in 16 or 32 bits, so a field read at the wrong offset shows up as a wrong
// value.
TEST(DialogTemplate, ItemFieldsSurviveTheRoundTrip) {
  item button{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 6, 50, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"};
  item named{WS_VISIBLE, 1, 2, 3, 4, 300, 0, u"MyClass", u"odd"};
  item icon{WS_VISIBLE | SS_ICON, 0, 0, 20, 20, 301, DLG_CLASS_STATIC, {}, {}, 128};
  item with_data{WS_VISIBLE, 0, 0, 10, 10, 302, DLG_CLASS_COMBOBOX, {}, u"x", 0, {1, 2, 3}};
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
    const auto bytes = template_builder(WS_POPUP, 80, 40, u"T", extended)
                           .font(8, u"MS Shell Dlg", FW_BOLD, 1)
                           .add(button)
                           .add(named)
                           .add(icon)
                           .add(with_data)
                           .bytes();
    plat_dialog_template t;
    std::string error;
    ASSERT_TRUE(plat_dialog_parse(bytes.data(), bytes.size(), &t, &error)) << error;
    EXPECT_EQ(t.extended, extended);
    EXPECT_EQ(t.face, u"MS Shell Dlg");
    EXPECT_EQ(t.point_size, 8);
    // The plain format has no place for a weight: the builder drops the FW_BOLD it was given, and
    // 0 is expected.
    EXPECT_EQ(t.weight, extended ? FW_BOLD : 0);
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].class_name(), u"Button");
    EXPECT_EQ(t.items[0].text.text, u"OK");
    EXPECT_EQ(t.items[0].id, DWORD(IDOK));
    EXPECT_EQ(t.items[0].x, 5);
    EXPECT_EQ(t.items[0].cy, 14);
    EXPECT_EQ(t.items[1].class_name(), u"MyClass");
    EXPECT_EQ(t.items[2].class_name(), u"Static");
    EXPECT_TRUE(t.items[2].text.is_ordinal);
    EXPECT_EQ(t.items[2].text.ordinal, 128);
    EXPECT_EQ(t.items[3].class_name(), u"ComboBox");
    // The parsed data keeps its leading count word, 3 as the bytes 3, 0, ahead of the item's own
    // three bytes.
    EXPECT_EQ(t.items[3].creation_data, (std::vector<uint8_t>{3, 0, 1, 2, 3}));
  }
}

// Returns a changed copy; taking b by value leaves the caller's template intact. The vector is not
// grown, so at + with.size() must stay within it.
std::vector<uint8_t> patched(std::vector<uint8_t> b, size_t at, std::vector<uint8_t> with) {
  for (size_t i = 0; i < with.size(); ++i) b[at + i] = with[i];
  return b;
}

TEST(DialogTemplate, BadTemplatesFailBeforeCreatingAnything) {
  item button{WS_VISIBLE, 5, 6, 50, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"};
  const auto good = template_builder(WS_POPUP, 100, 50, u"Bad").add(button).bytes();
  // Offsets in a DLGTEMPLATE: the count at 8; the first item's class ordinal
  // after header (18), menu (2), class (2), caption "Bad" (8) = 30 -> item at
  // 32, its class ordinal at 32 + 18 + 2 = 52.
  struct bad_case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> no_end = good;
  no_end.resize(no_end.size() - 4);  // the text "OK" loses its 0, the count word goes
  // The cuts fall at chosen fields: 10 bytes end just after the item count, and 26 end after the
  // "Ba" of the caption that starts at 22. Ordinal 0x86 is one past 0x85, the last predefined
  // class.
  const bad_case cases[] = {
      {"empty block", {}},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"more items claimed than present",
       template_builder(WS_POPUP, 100, 50, u"Bad").add(button).claim_count(3).bytes()},
      {"item text without its end", no_end},
      {"unknown class ordinal", patched(good, 52, {0x86, 0x00})},
      {"caption without its end", std::vector<uint8_t>(good.begin(), good.begin() + 26)},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    plat_dialog_template t;
    std::string error;
    EXPECT_FALSE(plat_dialog_parse(c.bytes.data(), c.bytes.size(), &t, &error));
    EXPECT_FALSE(error.empty());
    // Cleared before each call, since both must set the same code and a value left by the first
    // would let the second pass.
    SetLastError(0);
    EXPECT_EQ(plat_create_dialog_indirect(nullptr, c.bytes.data(), c.bytes.size(), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    SetLastError(0);
    EXPECT_EQ(plat_dialog_box_indirect(nullptr, c.bytes.data(), c.bytes.size(), nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(FindWindowW(nullptr, u"Bad"), nullptr);
  }
}

// The bytes are well formed here and the class lookup is what fails, hence a code other than
// ERROR_INVALID_DATA. The search by caption shows that no partly built dialog stays behind.
TEST(DialogTemplate, UnknownItemClassFailsWithoutAWindow) {
  item stranger{WS_VISIBLE, 0, 0, 10, 10, 7, 0, u"NoSuchClass", u"?"};
  item button{WS_VISIBLE, 5, 6, 50, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"};
  const auto bytes = template_builder(WS_POPUP, 100, 50, u"Unknown").add(button).add(stranger).bytes();
  SetLastError(0);
  EXPECT_EQ(plat_create_dialog_indirect(nullptr, bytes.data(), bytes.size(), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(FindWindowW(nullptr, u"Unknown"), nullptr);
  // The dialog's own class must be registered too; this template has no items that could fail
  // instead.
  const auto own_class = template_builder(WS_POPUP, 100, 50, u"Unknown").dialog_class(u"NoDialogClass").bytes();
  SetLastError(0);
  EXPECT_EQ(plat_dialog_box_indirect(nullptr, own_class.data(), own_class.size(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

}  // namespace
