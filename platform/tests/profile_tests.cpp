// Profile (INI) files: reading, the list forms, truncation, writing in place,
// and the three encodings.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/files/special_folders.h"
#include "platform/profile/profile.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/profile.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

using delvo_test::scoped_current_directory;
using delvo_test::scoped_platform_root;
using delvo_test::temp_dir;

// Runs the profile functions, both the UTF-16 Win32 calls and the UTF-8 plat_ calls, on small INI
// files that each test writes itself. The fixture tests start from this sample text, which packs
// the odd cases of quotes, blanks, comments and a repeated section into one file. Reading tests
// compare results and returned lengths. Writing tests compare the whole file byte by byte with an
// expected copy that is edited in step with each call, so the calls within such a test depend on
// their order.
const char* const SAMPLE =
    "; settings of the sample\r\n"
    "[General]\r\n"
    "  Name = \"Quoted Value\"  \r\n"
    "Single='single'\r\n"
    "Path=C:\\Data\\x\r\n"
    "Empty=\r\n"
    "Number=42\r\n"
    "Hex=0x1F\r\n"
    "Neg=-7\r\n"
    "Text=abc\r\n"
    "Spaces =  inner  spaces  \r\n"
    "OpenQuote=\"abc\r\n"
    "Mixed='abc\"\r\n"
    "Lone=\"\r\n"
    "Pair=\"\"\r\n"
    "NoEquals\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n"
    "\r\n"
    "[general]\r\n"
    "Name=second section\r\n";

// Used mostly inside call arguments: the string returned is a temporary, so its c_str() pointer
// holds only until the end of that full expression.
std::u16string w(const std::string& utf8) { return plat_utf8_to_utf16(utf8); }

// A list result ("a\0b\0\0") as items.
std::vector<std::u16string> items(const char16_t* buffer, DWORD length) {
  std::vector<std::u16string> out;
  // The view takes the given length because the buffer has NULs inside it. That length counts each
  // item's own NUL but not the one that ends the list: "Key\0\0" comes with 4.
  std::u16string_view all(buffer, length);
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find(u'\0', pos);
    // A list cut short by a small buffer may lack the NUL after its last item; the rest of the
    // view is then taken as that item.
    if (end == std::u16string_view::npos) end = all.size();
    out.emplace_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// GoogleTest builds a new fixture object for each test and calls SetUp first, so edits made to
// sample.ini by one test are not seen by the next.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("sample.ini", SAMPLE);
    file = w(dir.file("sample.ini"));
  }
  // The default is a text that no sample value has, so a missing key can be told from a key with
  // an empty value. The 256 characters are more than any value in the sample needs, so nothing is
  // cut here.
  std::u16string get(const char16_t* section, const char16_t* key, const char16_t* def = u"<default>") {
    char16_t buffer[256];
    GetPrivateProfileStringW(section, key, def, buffer, 256, file.c_str());
    return buffer;
  }
  temp_dir dir;
  std::u16string file;
};

TEST_F(Profile, StringTable) {
  struct row {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  // Quotes come off only as a matching pair around the whole value: 'single' loses them, while
  // 'abc" and a lone " stay as they are. Blanks around names and values go, but the two blanks
  // inside "inner  spaces" stay. "Name" under the later [general] is not reached, since the first
  // section of that name wins.
  const row rows[] = {
      {u"General", u"Name", u"Quoted Value"},
      {u"GENERAL", u"NAME", u"Quoted Value"},  // names ignore case; the first section counts
      {u"general", u"name", u"Quoted Value"},
      {u"General", u"Single", u"single"},
      {u"General", u"Path", u"C:\\Data\\x"},
      {u"General", u"Empty", u""},  // present but empty: not the default
      {u"General", u"Spaces", u"inner  spaces"},
      {u"General", u"OpenQuote", u"\"abc"},
      {u"General", u"Mixed", u"'abc\""},
      {u"General", u"Lone", u"\""},
      {u"General", u"Pair", u""},
      {u"General", u"NoEquals", u"<default>"},
      {u"General", u";Commented", u"<default>"},
      {u"General", u"Missing", u"<default>"},
      {u"Other", u"Key", u"other"},  // "[ Other ]"
      {u"Missing", u"Key", u"<default>"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(get(r.section, r.key), r.expected) << plat_utf16_to_utf8(r.section) << "/" << plat_utf16_to_utf8(r.key);
}

TEST_F(Profile, DefaultsLoseTrailingBlanks) {
  EXPECT_EQ(get(u"General", u"Missing", u"value   "), u"value");
  EXPECT_EQ(get(u"General", u"Missing", u"  lead"), u"  lead");
  // A null default acts as an empty string.
  EXPECT_EQ(get(u"General", u"Missing", nullptr), u"");
  char16_t buffer[16];
  // Cleared first so that the error checked below must come from this call and not from an earlier
  // one.
  SetLastError(0);
  // A file that does not exist still yields the default, and 4 is the length of "dflt" without its
  // terminator. The missing file shows only in the last error.
  EXPECT_EQ(GetPrivateProfileStringW(u"a", u"b", u"dflt", buffer, 16, w(dir.file("none.ini")).c_str()), 4u);
  EXPECT_EQ(std::u16string(buffer), u"dflt");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Profile, TruncationTable) {
  struct row {
    const char16_t* section;
    const char16_t* key;
    DWORD size;
    DWORD result;
    // Held with an explicit length, because a literal with NULs inside would otherwise end at the
    // first one.
    std::u16string content;  // up to the result plus the terminators
  };
  // A single value keeps size - 1 characters plus one NUL: size 5 gives "Quot" and 4. A list keeps
  // size - 2 characters plus two NULs: the full list is "General\0Other\0", 14 characters, so size
  // 12 keeps 10 of them, "General\0Ot", and size 10 keeps 8, which is "General" with its own NUL.
  const row rows[] = {
      {u"General", u"Name", 5, 4, std::u16string(u"Quot\0", 5)},                 // size - 1
      {u"General", u"Name", 12, 11, std::u16string(u"Quoted Valu\0", 12)},
      {u"General", u"Name", 13, 12, std::u16string(u"Quoted Value\0", 13)},       // fits
      {u"General", u"Missing", 3, 2, std::u16string(u"<d\0", 3)},                 // the default too
      {u"General", u"Name", 1, 0, std::u16string(u"\0", 1)},
      {nullptr, nullptr, 100, 14, std::u16string(u"General\0Other\0\0", 15)},     // section names
      {nullptr, nullptr, 12, 10, std::u16string(u"General\0Ot\0\0", 12)},      // size - 2, last cut
      {nullptr, nullptr, 10, 8, std::u16string(u"General\0\0\0", 10)},         // no room for "Other"
      {nullptr, nullptr, 9, 7, std::u16string(u"General\0\0", 9)},
      {nullptr, nullptr, 8, 6, std::u16string(u"Genera\0\0", 8)},
      {nullptr, nullptr, 2, 0, std::u16string(u"\0\0", 2)},
      {u"Other", nullptr, 100, 4, std::u16string(u"Key\0\0", 5)},                // key names
      {u"Other", nullptr, 4, 2, std::u16string(u"Ke\0\0", 4)},
      {u"Missing", nullptr, 100, 0, std::u16string(u"\0\0", 2)},
  };
  for (const auto& r : rows) {
    // The buffer is exactly as long as the size passed on and is filled with '#', so each NUL that
    // the comparison finds must have been written by the call.
    std::u16string buffer(r.size, u'#');
    DWORD n = GetPrivateProfileStringW(r.section, r.key, u"<default>", buffer.data(), r.size, file.c_str());
    EXPECT_EQ(n, r.result) << r.size;
    EXPECT_EQ(buffer.substr(0, r.content.size()), r.content) << r.size;
  }
}

TEST_F(Profile, KeyNamesLeaveOutCommentsAndLinesWithoutEquals) {
  char16_t buffer[512];
  DWORD n = GetPrivateProfileStringW(u"general", nullptr, nullptr, buffer, 512, file.c_str());
  // "Empty" is listed although it has no value, because the equals sign is what makes a line a
  // key. The names come without the blanks that the file has around "Name" and "Spaces".
  EXPECT_EQ(items(buffer, n),
            (std::vector<std::u16string>{u"Name", u"Single", u"Path", u"Empty", u"Number", u"Hex", u"Neg", u"Text",
                                         u"Spaces", u"OpenQuote", u"Mixed", u"Lone", u"Pair"}));
  // The last name's own NUL is counted in n and the NUL that ends the list is not, so they sit at
  // n - 1 and n.
  EXPECT_EQ(buffer[n - 1], u'\0');
  EXPECT_EQ(buffer[n], u'\0');
}

TEST_F(Profile, Integers) {
  struct row {
    const char16_t* key;
    UINT expected;
  };
  // The default 555 is returned when the key is missing or its value is empty. A value that is
  // there but does not start with a number gives 0, as for "abc". A negative number wraps into the
  // unsigned result, so -7 is compared as its UINT form, and 0x1F is 16 + 15 = 31.
  const row rows[] = {
      {u"Number", 42},   {u"Hex", 31},    {u"Neg", static_cast<UINT>(-7)}, {u"Text", 0},
      {u"Name", 0},      {u"Empty", 555}, {u"Missing", 555},               {u"Spaces", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GetPrivateProfileIntW(u"General", r.key, 555, file.c_str()), r.expected)
        << plat_utf16_to_utf8(r.key);
  // Reading stops at the first character that does not fit the number, so "12abc" gives 12. Quotes
  // and blanks are taken off before that, a plus sign is accepted, and the hex prefix and digits
  // may be in either case.
  dir.write("numbers.ini", "[n]\nlead=12abc\nquoted=\"17\"\nspaced=  9  \nplus=+5\nhexcase=0XfF\n");
  std::u16string numbers = w(dir.file("numbers.ini"));
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"lead", 0, numbers.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"quoted", 0, numbers.c_str()), 17u);
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"spaced", 0, numbers.c_str()), 9u);
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"plus", 0, numbers.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"hexcase", 0, numbers.c_str()), 255u);
  EXPECT_EQ(plat_get_private_profile_int("n", "lead", 0, dir.file("numbers.ini").c_str()), 12u);
}

TEST_F(Profile, Section) {
  char16_t buffer[512];
  DWORD n = GetPrivateProfileSectionW(u"OTHER", buffer, 512, file.c_str());
  EXPECT_EQ(items(buffer, n), std::vector<std::u16string>{u"Key=other"});
  n = GetPrivateProfileSectionW(u"General", buffer, 512, file.c_str());
  auto lines = items(buffer, n);
  // Thirteen key lines and "NoEquals" make 14: unlike the list of key names, the section form
  // keeps a line without an equals sign, but it too leaves out comments and blank lines. The
  // assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], u"Name=\"Quoted Value\"");  // trimmed, quotes kept
  EXPECT_EQ(lines[13], u"NoEquals");
  EXPECT_EQ(GetPrivateProfileSectionW(u"General", buffer, 10, file.c_str()), 8u);  // size - 2
  EXPECT_EQ(GetPrivateProfileSectionW(u"Missing", buffer, 10, file.c_str()), 0u);
  // The buffer still held text from the call before, so this NUL shows that a missing section
  // writes an empty list.
  EXPECT_EQ(buffer[0], u'\0');
  // "General\0Other\0" is 8 + 6 = 14 characters; the second [general] adds no name of its own.
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 512, file.c_str()), 14u);
}

TEST_F(Profile, WritingKeepsTheRestOfTheFile) {
  EXPECT_TRUE(WritePrivateProfileStringW(u"GENERAL", u"NUMBER", u"43", file.c_str()));
  // From here on this copy gets the same edit by hand as each call makes in the file, so a step
  // moved or left out breaks the comparisons after it.
  std::string expected = SAMPLE;
  expected.replace(expected.find("Number=42"), 9, "Number=43");  // the file's spelling of the key
  EXPECT_EQ(dir.read("sample.ini"), expected);

  EXPECT_TRUE(WritePrivateProfileStringW(u"General", u"Name", u"New", file.c_str()));
  // The line is rewritten with its indentation kept, but the blanks around the equals sign, the
  // old quotes and the trailing blanks go. The 25 is the length of the old line: 9 up to the
  // quote, 14 for the quoted value, 2 blanks.
  expected.replace(expected.find("  Name = \"Quoted Value\"  "), 25, "  Name=New");
  EXPECT_EQ(dir.read("sample.ini"), expected);

  // A new key goes after the section's last key line.
  EXPECT_TRUE(WritePrivateProfileStringW(u"general", u"Added", u"yes", file.c_str()));
  // "NoEquals" counts as a line to stay behind, so the new key lands between it and the comment,
  // not directly after "Pair".
  expected.insert(expected.find(";Commented=1"), "Added=yes\r\n");
  EXPECT_EQ(dir.read("sample.ini"), expected);
  EXPECT_EQ(get(u"General", u"added"), u"yes");

  // A new section goes at the end.
  EXPECT_TRUE(WritePrivateProfileStringW(u"Fresh", u"k", u"v", file.c_str()));
  // One blank line is put before the new header, since the file already has text.
  expected += "\r\n[Fresh]\r\nk=v\r\n";
  EXPECT_EQ(dir.read("sample.ini"), expected);

  // Null value deletes the key; null key deletes the section.
  EXPECT_TRUE(WritePrivateProfileStringW(u"General", u"TEXT", nullptr, file.c_str()));
  // The line end goes with the key: 8 characters of text and 2 of CR LF.
  expected.erase(expected.find("Text=abc\r\n"), 10);
  EXPECT_EQ(dir.read("sample.ini"), expected);
  EXPECT_TRUE(WritePrivateProfileStringW(u"other", nullptr, nullptr, file.c_str()));
  // The blank line that followed the section is removed along with its header and key.
  expected.erase(expected.find("[ Other ]"), std::string("[ Other ]\r\nKey=other\r\n\r\n").size());
  EXPECT_EQ(dir.read("sample.ini"), expected);
  EXPECT_EQ(get(u"Other", u"Key"), u"<default>");

  // Deleting what is not there changes nothing.
  EXPECT_TRUE(WritePrivateProfileStringW(u"General", u"Nothing", nullptr, file.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Nothing", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(dir.read("sample.ini"), expected);
  // With all three names null the call succeeds, whereas a key without a section is refused.
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", file.c_str()));
}

TEST_F(Profile, WriteSection) {
  // The lines are passed as a list that ends in two NULs: one is written out, the other is the
  // literal's own terminator.
  EXPECT_TRUE(WritePrivateProfileSectionW(u"OTHER", u"a=1\0b=2\0", file.c_str()));
  EXPECT_EQ(get(u"Other", u"Key"), u"<default>");
  EXPECT_EQ(get(u"Other", u"b"), u"2");
  std::string text = dir.read("sample.ini");
  // The old keys are replaced as a whole, while the header's spelling and the blank line before
  // the next section stay.
  EXPECT_NE(text.find("[ Other ]\r\na=1\r\nb=2\r\n\r\n[general]"), std::string::npos) << text;
  EXPECT_TRUE(WritePrivateProfileSectionW(u"New", u"x=y\0", file.c_str()));
  EXPECT_EQ(get(u"new", u"X"), u"y");
  // Null data removes the section, just as a null key does in the string form.
  EXPECT_TRUE(WritePrivateProfileSectionW(u"New", nullptr, file.c_str()));
  EXPECT_EQ(get(u"new", u"X"), u"<default>");
}

TEST(ProfileFiles, NewFilesAndMissingFolders) {
  temp_dir dir;
  std::u16string file = w(dir.file("Created.ini"));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Section", u"Key", u"Value \u00E9", file.c_str()));
  // A file made by the call starts directly with the header, has CR LF line ends and is UTF-8
  // without a BOM.
  EXPECT_EQ(dir.read("Created.ini"), "[Section]\r\nKey=Value \xC3\xA9\r\n");
  // The name in capitals must reach the file just created, so the second key is expected in the
  // same file and not in a new one beside it.
  EXPECT_TRUE(WritePrivateProfileStringW(u"Section", u"Second", u"2", w(dir.file("CREATED.INI")).c_str()));
  EXPECT_EQ(dir.read("Created.ini"), "[Section]\r\nKey=Value \xC3\xA9\r\nSecond=2\r\n");
  SetLastError(0);
  // The call creates a file but not the folder it would be in.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"V", w(dir.file("NoFolder\\x.ini")).c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Deleting from a file that does not exist does not create it.
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", nullptr, w(dir.file("never.ini")).c_str()));
  struct stat st;
  EXPECT_NE(stat(dir.file("never.ini").c_str(), &st), 0);
}

TEST(ProfileFiles, PathsIgnoreCaseAndUseBackslashes) {
  temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("Config").c_str(), 0755), 0);
  dir.write("Config/settings.ini", "[a]\nb=c\n");
  // Builds a drive-letter path from the real folder. The loop then turns the slashes, so the path
  // has backslashes throughout and the wrong case in its last two parts. dir.path() must end with
  // a slash for this to join up.
  std::string windows_path = "C:" + dir.path() + "CONFIG\\SETTINGS.INI";
  for (char& ch : windows_path)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(plat_profile_string(windows_path, "A", "B"), "c");
  // Relative names that have a folder part, even just ".\", are looked up from the current folder;
  // a bare file name goes to the Windows folder instead.
  scoped_current_directory here(dir.path());
  EXPECT_EQ(plat_profile_string("config\\Settings.ini", "a", "b"), "c");
  EXPECT_EQ(plat_profile_string(".\\config\\settings.ini", "a", "b"), "c");
}

TEST(ProfileFiles, BareNamesLiveInTheWindowsFolder) {
  scoped_platform_root root;
  EXPECT_TRUE(plat_write_private_profile_string("Options", "Level", "3", "delvo.ini"));
  std::string path = plat_special_folder(special_folder::windows) + "delvo.ini";
  // Asked for in capitals, the path must still be that of the file written above as "delvo.ini".
  EXPECT_EQ(plat_profile_path("DELVO.INI"), path);
  EXPECT_EQ(plat_profile_string("Delvo.ini", "options", "level"), "3");
  EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Level", 0, u"delvo.ini"), 3u);
}

TEST(ProfileFiles, EncodingsAreKept) {
  temp_dir dir;
  // UTF-16LE with BOM.
  std::u16string wide = u"[S]\r\nName=\u0416\u00E9\r\n";
  std::string utf16 = "\xFF\xFE";
  // Low byte first, as the BOM FF FE announces: U+0416 becomes 16 04.
  for (char16_t u : wide) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  dir.write("wide.ini", utf16);
  EXPECT_EQ(plat_profile_string(dir.file("wide.ini"), "s", "name"), "\xD0\x96\xC3\xA9");
  // The added line must be stored in UTF-16 too, with the BOM still at the front once, so the
  // whole file is compared below.
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"More", u"\u20AC", w(dir.file("wide.ini")).c_str()));
  std::u16string wide_after = u"[S]\r\nName=\u0416\u00E9\r\nMore=\u20AC\r\n";
  std::string expected = "\xFF\xFE";
  for (char16_t u : wide_after) {
    expected += static_cast<char>(u & 0xFF);
    expected += static_cast<char>(u >> 8);
  }
  EXPECT_EQ(dir.read("wide.ini"), expected);

  // Code page 1252: not valid UTF-8.
  dir.write("ansi.ini", "[S]\nName=Caf\xE9\n");
  // A lone E9 before a line end is not valid UTF-8, so the byte is read as code page 1252 and
  // comes back as the two UTF-8 bytes of the same letter.
  EXPECT_EQ(plat_profile_string(dir.file("ansi.ini"), "S", "Name"), "Caf\xC3\xA9");
  // The write reports success even though one character is lost: the euro sign becomes the single
  // byte 80, and the letter without a 1252 form becomes a question mark.
  EXPECT_TRUE(plat_profile_write(dir.file("ansi.ini"), "S", "Price", "5\xE2\x82\xAC \xC4\x80"));
  EXPECT_EQ(dir.read("ansi.ini"), "[S]\nName=Caf\xE9\nPrice=5\x80 ?\n");  // LF kept, Ā has no 1252 form

  // UTF-8 with BOM.
  dir.write("bom.ini", "\xEF\xBB\xBF[S]\r\nName=\xC3\xA9\r\n");
  EXPECT_EQ(plat_profile_string(dir.file("bom.ini"), "S", "Name"), "\xC3\xA9");
  EXPECT_TRUE(plat_profile_write(dir.file("bom.ini"), "S", "Name", "\xC3\xB6"));
  EXPECT_EQ(dir.read("bom.ini"), "\xEF\xBB\xBF[S]\r\nName=\xC3\xB6\r\n");

  // UTF-8 without BOM, no final line end.
  dir.write("plain.ini", "[S]\nName=\xC3\xA9");
  // The last line has no end, so one must be added before the new key or both would run together.
  // It is LF, like the rest of the file.
  EXPECT_TRUE(plat_profile_write(dir.file("plain.ini"), "S", "Other", "x"));
  EXPECT_EQ(dir.read("plain.ini"), "[S]\nName=\xC3\xA9\nOther=x\n");
}

TEST(ProfileFiles, Utf8Forms) {
  temp_dir dir;
  dir.write("u.ini", "[First]\nA=1\nB=\"two\"\n[Second]\nC=3\n");
  std::string file = dir.file("u.ini");
  char buffer[64];
  EXPECT_EQ(plat_get_private_profile_string("first", "b", "", buffer, 64, file.c_str()), 3u);
  EXPECT_STREQ(buffer, "two");
  // These lengths are counted like the UTF-16 ones: "First\0Second\0" is 6 + 7 = 13. The
  // comparison below takes 14 bytes to include the NUL that ends the list.
  EXPECT_EQ(plat_get_private_profile_string(nullptr, nullptr, nullptr, buffer, 64, file.c_str()), 13u);
  EXPECT_EQ(std::string(buffer, 14), std::string("First\0Second\0\0", 14));
  EXPECT_EQ(plat_get_private_profile_string("First", nullptr, nullptr, buffer, 64, file.c_str()), 4u);
  EXPECT_EQ(std::string(buffer, 5), std::string("A\0B\0\0", 5));
  EXPECT_EQ(plat_get_private_profile_section("Second", buffer, 64, file.c_str()), 4u);
  EXPECT_EQ(std::string(buffer, 5), std::string("C=3\0\0", 5));
  EXPECT_EQ(plat_get_private_profile_section_names(buffer, 64, file.c_str()), 13u);
  EXPECT_TRUE(plat_write_private_profile_section("Second", "D=4\0E=5\0", file.c_str()));
  EXPECT_EQ(plat_profile_key_names(file, "second"), (std::vector<std::string>{"D", "E"}));
  EXPECT_EQ(plat_profile_section_names(file), (std::vector<std::string>{"First", "Second"}));
  // The first section is removed from the very start of the file, and no blank line is left where
  // it stood.
  EXPECT_TRUE(plat_write_private_profile_string("First", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(dir.read("u.ini"), "[Second]\nD=4\nE=5\n");
}

}  // namespace
