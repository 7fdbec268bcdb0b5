// INI files through CIni and line by line, and registry settings.
#include <gtest/gtest.h>

#include <string>

#include "common/ini_file.h"
#include "common/registry_helper.h"
#include "common/text_file.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs INI and registry code against real data and checks what comes back. INI texts go into a
// temporary directory, either through TextFile in a chosen encoding or as raw bytes, and are then
// read line by line from the path or through a CIni built on it. The registry test drives one
// CRegistryHelper and plants some values with direct registry calls. Within a test the steps build
// on each other: later expectations depend on keys, sections and values left by earlier ones, so
// the order matters.
std::u16string w(const std::string& s) { return plat_utf8_to_utf16(s); }

// An INI text written in the given encoding through our own writer.
std::u16string write_ini(delvo_test::temp_dir& dir, const std::string& name, int encoding, const char16_t* text) {
  std::u16string path = w(dir.file(name));
  TextFile f;
  // A failed open is reported but does not stop the helper; the later checks on the returned path
  // then fail too.
  EXPECT_EQ(f.Open(path.c_str(), TEXTFILE_CREATE, DWORD(encoding)), 0);
  f.WriteText(nullptr, text);
  // Closing flushes the writer's buffer, so the text is complete on disk before the path is handed
  // back.
  f.Close();
  return path;
}

TEST(IniTextFile, KeysAndSectionsAreWholeNamesInAnyEncoding) {
  delvo_test::temp_dir dir;
  // The second line has the section name inside other text and must not count as a header; if it
  // did, "Link 1" would give "Wrong header". "External Link 1" ends in "Link 1", so a search for a
  // mere part of a key would give "Tool" instead of the default. The key is also indented, which
  // must not hide it.
  const char16_t* text =
      u"; model settings\n"
      u"x [External Links] y\n"
      u"Link 1=Wrong header\n"
      u"[External Links]\n"
      u"  External Link 1=Tool\n"
      u"Spaced = value \n"
      u"Empty=\n"
      u"[Other]\n"
      u"Later=late\n";
  struct row {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  } rows[] = {
      {u"External Links", u"External Link 1", u"Tool"},
      {u"external links", u"EXTERNAL LINK 1", u"Tool"},
      {u"External Links", u"Link 1", u"default"},  // not a part of a longer name
      {u"External Links", u"Spaced", u" value"},    // blanks after "=" stay
      {u"External Links", u"Empty", u""},
      {u"External Links", u"Later", u"default"},  // only in a later section
      {u"Other", u"Later", u"late"},
      {u"Missing", u"Later", u"default"},
  };
  // The same file name is used on each pass; TEXTFILE_CREATE empties the file first, so no bytes
  // of the previous encoding remain. The text is plain ASCII, so ANSI loses nothing.
  for (int encoding : {TEXTFILE_ANSI, TEXTFILE_UTF8, TEXTFILE_UTF16LE, TEXTFILE_UTF16BE}) {
    std::u16string path = write_ini(dir, "model.ini", encoding, text);
    for (const row& r : rows) {
      char16_t buf[64];
      // The size passed leaves out the terminator: 63 for a buffer of 64 units.
      int n = ReadProfileStringFromTextFile(r.section, r.key, u"default", buf, 63, path.c_str());
      EXPECT_EQ(std::u16string(buf), r.expected) << encoding << " " << std::string(r.key, r.key + 3);
      // The result is the number of units copied without the terminator, for defaults too:
      // "default" gives 7.
      EXPECT_EQ(n, int(std::u16string_view(r.expected).size()));
    }
    char16_t small[3];
    // "Tool" is cut to the two units allowed, and the third unit of the buffer takes the
    // terminator.
    EXPECT_EQ(ReadProfileStringFromTextFile(u"External Links", u"External Link 1", u"", small, 2, path.c_str()), 2);
    EXPECT_EQ(std::u16string(small), u"To");
  }
  char16_t buf[16];
  // A file that does not exist behaves like a missing key: the default is copied and its length,
  // 4, returned.
  EXPECT_EQ(ReadProfileStringFromTextFile(u"a", u"b", u"dflt", buf, 15, w(dir.file("none.ini")).c_str()), 4);
  EXPECT_EQ(std::u16string(buf), u"dflt");
}

TEST(Ini, ReadsWritesAndListsThroughTheProfileFunctions) {
  delvo_test::temp_dir dir;
  // The line without an equals sign and the one with nothing before it are not keys, so only
  // "first" and "second" are listed.
  dir.write("map.ini", "[Map]\r\n  first = 1\r\nno equals here\r\n=orphan\r\nsecond=two\r\n[Other]\r\nx=y\r\n");
  CIni ini(w(dir.file("map.ini")).c_str());
  CStringArray keys;
  // An entry put in beforehand shows that ListKeys empties the array instead of adding to it.
  keys.Add(u"stale");
  ini.ListKeys(u"Map", &keys);
  ASSERT_EQ(keys.GetSize(), 2);
  EXPECT_EQ(keys[0], u"first");
  EXPECT_EQ(keys[1], u"second");
  EXPECT_EQ(ini.ReadText(u"MAP", u"Second"), u"two");
  EXPECT_EQ(ini.ReadText(u"Map", u"missing"), u"");
  // A null key is answered with the default, not with a list of keys.
  EXPECT_EQ(ini.ReadText(u"Map", nullptr, u"d"), u"d");
  EXPECT_TRUE(ini.HasSection(u"other"));
  EXPECT_FALSE(ini.HasSection(u"nothing"));
  EXPECT_TRUE(ini.HasKey(u"Map", u"first"));
  EXPECT_FALSE(ini.HasKey(u"Map", u"third"));

  // A value longer than the first 512-unit read.
  std::u16string longer(1500, u'v');
  ASSERT_TRUE(ini.WriteText(u"Big", u"value", longer.c_str()));
  EXPECT_EQ(ini.ReadText(u"Big", u"value"), CString(longer));

  // The last row has a base that is not supported. In true base 7 the value 12 would be "15"; the
  // text "12" shows that writing falls back to decimal, and reading with the same base must do
  // likewise to get 12 again.
  struct {
    int base;
    int value;
    const char16_t* text;
  } numbers[] = {{10, -42, u"-42"}, {16, 255, u"FF"}, {8, 8, u"10"}, {2, 5, u"101"}, {7, 12, u"12"}};
  for (const auto& n : numbers) {
    ASSERT_TRUE(ini.WriteSigned(u"N", u"v", n.value, n.base));
    EXPECT_EQ(ini.ReadText(u"N", u"v"), n.text);
    EXPECT_EQ(ini.ReadSigned(u"N", u"v", 0, n.base), n.value);
  }
  EXPECT_EQ(ini.ReadSigned(u"N", u"none", 77), 77);
  // A missing count starts from zero, so adding 3 and then 4 leaves 7.
  ini.AddToUnsigned(u"N", u"count", 3);
  ini.AddToUnsigned(u"N", u"count", 4);
  EXPECT_EQ(ini.ReadUnsigned(u"N", u"count", 0), 7u);

  ini.WriteText(u"F", u"a", u"Yes");
  ini.WriteText(u"F", u"b", u"0");
  EXPECT_TRUE(ini.ReadFlag(u"F", u"a", FALSE));
  EXPECT_FALSE(ini.ReadFlag(u"F", u"b", TRUE));
  EXPECT_TRUE(ini.ReadFlag(u"F", u"none", TRUE));
  // Toggling reads "0" as false and stores the opposite as the digit "1".
  ini.ToggleFlag(u"F", u"b");
  EXPECT_EQ(ini.ReadText(u"F", u"b"), u"1");

  // The last argument is the number of decimals; without it six are written, as the next value
  // shows.
  ini.WriteReal(u"R", u"x", 2.5, 2);
  EXPECT_EQ(ini.ReadText(u"R", u"x"), u"2.50");
  ini.WriteReal(u"R", u"y", 0.125);
  EXPECT_EQ(ini.ReadText(u"R", u"y"), u"0.125000");
  EXPECT_DOUBLE_EQ(ini.ReadReal(u"R", u"y", 0), 0.125);

  CStringArray parts;
  // Three commas make four items. Blanks around an item go, and the empty item between two commas
  // is kept, so positions stay stable.
  ini.WriteText(u"L", u"list", u" a , b,,c ");
  EXPECT_EQ(ini.ReadList(u"L", u"list", &parts), 4);
  EXPECT_EQ(parts[0], u"a");
  EXPECT_EQ(parts[2], u"");
  // The count of 2 limits the output to the first two items, although the array holds four.
  ASSERT_TRUE(ini.WriteList(u"L", u"joined", &parts, 2, u";"));
  EXPECT_EQ(ini.ReadText(u"L", u"joined"), u"a;b");

  ASSERT_TRUE(ini.RemoveKey(u"Map", u"first"));
  EXPECT_FALSE(ini.HasKey(u"Map", u"first"));
  ASSERT_TRUE(ini.RemoveSection(u"Other"));
  EXPECT_FALSE(ini.HasSection(u"Other"));
}

TEST(RegistryHelper, SettingsUnderOneKey) {
  // Declared before the helper, so it is destroyed after it.
  delvo_test::scoped_registry registry;
  CRegistryHelper reg;
  // A handle that is no predefined root is refused with 0.
  EXPECT_EQ(reg.SetRootKey(reinterpret_cast<HKEY>(uintptr_t(0x1234))), 0);
  EXPECT_EQ(reg.SetRootKey(HKEY_CURRENT_USER), 1);

  // With FALSE a missing key is not created; the call fails and the reason stays available through
  // GetLastError.
  EXPECT_EQ(reg.SetKey(u"Software\\Maker\\Product", FALSE), 0);
  EXPECT_EQ(reg.GetLastError(), LSTATUS(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(reg.SetKey(u"Software\\Maker\\Product", TRUE), 1);
  // The key is deleted behind the helper's back, so the next write meets a missing key and must
  // fail until SetKey creates it again.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Maker\\Product");
  EXPECT_EQ(reg.WriteInt(u"Colour1", 7), 0);  // writes never create the key
  ASSERT_EQ(reg.SetKey(u"Software\\Maker\\Product", TRUE), 1);
  EXPECT_EQ(reg.GetKey(), u"Software\\Maker\\Product");
  EXPECT_EQ(reg.WriteInt(u"Colour1", 0x00FF8040), 1);
  EXPECT_EQ(reg.ReadInt(u"Colour1", -1), 0x00FF8040);
  EXPECT_EQ(reg.ValueType(u"Colour1"), REG_BINARY);

  HKEY key;
  // Values of other types and exact sizes are planted directly, past the helper's own writers.
  RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Product", 0, KEY_ALL_ACCESS, &key);
  DWORD seven = 7;
  RegSetValueExW(key, u"Dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
  uint64_t eight = 8;
  RegSetValueExW(key, u"Qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&eight), 8);
  // The size is in bytes and includes the terminator: 126 units give (126 + 1) * 2 = 254.
  auto put_text = [&](const char16_t* name, const std::u16string& text) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
  };
  put_text(u"S126", std::u16string(126, u's'));
  put_text(u"S127", std::u16string(127, u's'));
  RegCloseKey(key);
  // A four-byte REG_DWORD is accepted as an integer, while the eight-byte value gives the default.
  EXPECT_EQ(reg.ReadInt(u"Dword", -1), 7);
  EXPECT_EQ(reg.ReadInt(u"Qword", -1), -1);
  // 126 units are the longest text read here; 127 units, 256 bytes with the terminator, give the
  // default instead of a cut text.
  EXPECT_EQ(reg.ReadString(u"S126", u"d"), CString(std::u16string(126, u's')));
  EXPECT_EQ(reg.ReadString(u"S127", u"d"), u"d");
  EXPECT_EQ(reg.ReadString(u"Dword", u"d"), u"d");
  EXPECT_EQ(reg.ValueSize(u"S126"), 254);

  EXPECT_EQ(reg.WriteText(u"Name", u"Delvo"), 1);
  EXPECT_EQ(reg.ReadString(u"Name", u""), u"Delvo");
  // A text of 255 units is refused outright, so no value "Long" exists when the values are counted
  // below.
  EXPECT_EQ(reg.WriteText(u"Long", std::u16string(255, u'x').c_str()), 0);
  EXPECT_EQ(reg.WriteReal(u"Real", 0.1), 1);
  // The comparison is exact, so the stored form must keep every bit of the double.
  EXPECT_EQ(reg.ReadReal(u"Real", 0), 0.1);
  LOGFONTW font{};
  font.lfHeight = -16;
  font.lfWeight = 400;
  std::u16string face = u"Segoe";
  // Only the five letters are copied; the zeroed structure supplies the terminator.
  std::copy(face.begin(), face.end(), font.lfFaceName);
  EXPECT_EQ(reg.WriteLogFont(u"Font", font), 1);
  // Five 4-byte fields, eight single bytes and 32 two-byte units: 20 + 8 + 64 = 92.
  EXPECT_EQ(reg.ValueSize(u"Font"), 92);
  LOGFONTW back{};
  EXPECT_EQ(reg.ReadLogFont(u"Font", &back), 1);
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_EQ(std::u16string(back.lfFaceName), u"Segoe");

  EXPECT_EQ(reg.HasValue(u"Name"), 1);
  EXPECT_EQ(reg.RemoveValue(u"Name"), 1);
  EXPECT_EQ(reg.HasValue(u"Name"), 0);
  // Left are Colour1, Dword, Qword, S126, S127, Real and Font; Name was removed and Long never
  // stored.
  EXPECT_EQ(reg.CountValues(), 7);
  EXPECT_EQ(reg.MakeKey(u"Software\\Maker\\Product\\Sub"), 1);
  // Selects the parent again so that the count below is taken there and finds just Sub.
  EXPECT_EQ(reg.SetKey(u"Software\\Maker\\Product", FALSE), 1);
  EXPECT_EQ(reg.CountSubKeys(), 1);
  EXPECT_EQ(reg.RemoveKey(u"Software\\Maker\\Product\\Sub"), 1);
  // Removing a key that is not there counts as success.
  EXPECT_EQ(reg.RemoveKey(u"Software\\Maker\\Nothing"), 1);
  EXPECT_EQ(reg.HasKey(u"Software\\Maker\\Product\\Sub"), 0);
  EXPECT_EQ(reg.SetKey(u"", FALSE), 1);
  EXPECT_EQ(reg.GetKey(), u"");
}

}  // namespace

namespace {

TEST(Ini, BlocksAndMovedSectionsAndKeys) {
  delvo_test::temp_dir dir;
  dir.write("b.ini", "[A]\r\nk=v\r\nm=n\r\n[B]\r\nold=1\r\n");
  CIni ini(w(dir.file("b.ini")).c_str());
  const BYTE bytes[] = {0x00, 0xAB, 0x7F};
  ASSERT_TRUE(ini.WriteHexBytes(u"H", u"h", bytes, 3));
  EXPECT_EQ(ini.ReadText(u"H", u"h"), u"00AB7F");
  // Adds the first byte once more, so the stored text stands for the four bytes 00 AB 7F 00.
  ASSERT_TRUE(ini.AppendHexBytes(u"H", u"h", bytes, 1));
  BYTE back[8] = {};
  // The result is 4 - 1 = 3, which is more than the 2 bytes asked for; a caller must not take it
  // as the number copied.
  EXPECT_EQ(ini.ReadHexBytes(u"H", u"h", back, 2, 1), 3);  // bytes past the offset
  EXPECT_EQ(back[0], 0xAB);
  EXPECT_EQ(back[1], 0x7F);
  EXPECT_EQ(back[2], 0);
  ini.WriteText(u"H", u"bad", u"12G4");
  // One character that is no hex digit voids the whole value, even though "12" before it is valid.
  EXPECT_EQ(ini.ReadHexBytes(u"H", u"bad", back, 8), 0);

  // A negative number and one beyond 16 bits show that full 32-bit coordinates are kept.
  ASSERT_TRUE(ini.WritePointValue(u"P", u"p", POINT{-5, 70000}));
  POINT p = ini.ReadPointValue(u"P", u"p", POINT{1, 1});
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 70000);
  RECT r = ini.ReadRectValue(u"P", u"p", RECT{1, 2, 3, 4});  // 8 bytes are no rectangle
  EXPECT_EQ(r.left, 1);
  ASSERT_TRUE(ini.WriteRectValue(u"P", u"r", RECT{1, -2, 3, -4}));
  EXPECT_EQ(ini.ReadRectValue(u"P", u"r", RECT{}).bottom, -4);

  // Refused because "a" and "A" name the same section. The next call is refused because TRUE
  // protects an existing target, and the one after it because the source is missing.
  EXPECT_FALSE(ini.DuplicateSection(u"A", u"a", FALSE));
  EXPECT_FALSE(ini.DuplicateSection(u"A", u"B", TRUE));
  EXPECT_FALSE(ini.DuplicateSection(u"None", u"C", FALSE));
  ASSERT_TRUE(ini.DuplicateSection(u"A", u"B", FALSE));
  EXPECT_EQ(ini.ReadText(u"B", u"m"), u"n");
  EXPECT_FALSE(ini.HasKey(u"B", u"old"));  // the target was emptied first
  // TRUE is no obstacle here: C does not exist, since the earlier copy into it failed.
  ASSERT_TRUE(ini.RenameSection(u"B", u"C", TRUE));
  EXPECT_FALSE(ini.HasSection(u"B"));
  EXPECT_EQ(ini.ReadText(u"C", u"k"), u"v");

  EXPECT_FALSE(ini.DuplicateKey(u"A", u"k", u"a", u"K", FALSE));
  // C got its key "m" through the copy and the rename above, so TRUE protects it.
  EXPECT_FALSE(ini.DuplicateKey(u"A", u"k", u"C", u"m", TRUE));
  // The target section D does not exist yet and comes into being with the key.
  ASSERT_TRUE(ini.RenameKey(u"A", u"k", u"D", u"moved", TRUE));
  EXPECT_FALSE(ini.HasKey(u"A", u"k"));
  EXPECT_EQ(ini.ReadText(u"D", u"moved"), u"v");
}

}  // namespace
