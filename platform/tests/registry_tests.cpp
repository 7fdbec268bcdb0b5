// The file-backed registry through the Win32 functions and the UTF-8 interface.
#include <dirent.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/registry/registry.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/registry.h"
#include "tests/support/platform_scope.h"

namespace {

using delvo_test::scoped_registry;

// Stores keys and values in a registry that lives in a text file, then reads them back through the
// Win32 calls or the UTF-8 helpers. Each test makes its own scoped_registry first, and many call
// reload() halfway: checks before it see the state in memory, checks after it see what reached the
// file. Tests close their key handles before a reload and open the keys again afterwards. The
// control panel key named here is one that a new registry already holds.
const char* const INTERNATIONAL = "HKEY_CURRENT_USER\\Control Panel\\International";

// The size is passed on because registry data may have NULs inside. Numbers are taken in the
// machine's own byte order.
std::string bytes_of(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Registry sizes are in bytes and count the terminator if it was stored: "abc" gives 8 bytes with
// it and 6 without.
std::string wide_bytes(std::u16string_view text, bool terminator = true) {
  std::u16string copy(text);
  if (terminator) copy += u'\0';
  return bytes_of(copy.data(), copy.size() * 2);
}

// The name points to a literal, so it outlives the vector. The data holds the exact bytes to be
// stored, including any terminators.
struct typed_value {
  const char16_t* name;
  DWORD type;
  std::string data;
};

// One value of every type, and data that only the raw form keeps.
std::vector<typed_value> sample_values() {
  // Both numbers may be locals, since bytes_of copies their bytes into the strings that are
  // returned.
  uint32_t dword = 0xDEADBEEF;
  uint64_t qword = 0x0123456789ABCDEFull;
  // The later entries are values that a reader of plain text would damage: a string without
  // terminator, one with a NUL inside, half a surrogate pair, a string of three bytes, a DWORD of
  // two. The empty name is the key's default value. The name with quotes, a backslash, an equals
  // sign and a percent sign uses characters that have a meaning in the registry file itself.
  return {
      {u"Text", REG_SZ, wide_bytes(u"C:\\Program Files\\Delvo \"quoted\"\n\ttab \u00E9\u20AC\U0001D11E")},
      {u"Expand", REG_EXPAND_SZ, wide_bytes(u"%APPDATA%\\Delvo")},
      {u"Number", REG_DWORD, bytes_of(&dword, 4)},
      {u"Blob", REG_BINARY, std::string("\x00\x01\xFF\x7F", 4)},
      {u"List", REG_MULTI_SZ, wide_bytes(std::u16string(u"first\0second\0\u0416\0", 16))},
      {u"Big", REG_QWORD, bytes_of(&qword, 8)},
      {u"", REG_SZ, wide_bytes(u"the default value")},
      {u"EmptyText", REG_SZ, wide_bytes(u"")},
      {u"EmptyList", REG_MULTI_SZ, wide_bytes(u"", true)},
      {u"NoTerminator", REG_SZ, wide_bytes(u"abc", false)},
      {u"EmbeddedNul", REG_SZ, wide_bytes(std::u16string(u"a\0b", 3))},
      {u"LoneSurrogate", REG_SZ, wide_bytes(u"x\xD800y")},
      {u"OddSize", REG_SZ, std::string("abc", 3)},
      {u"ShortDword", REG_DWORD, std::string("\x01\x02", 2)},
      {u"NoType", REG_NONE, std::string("\x05", 1)},
      {u"BigEndian", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x00\x2A", 4)},
      {u"\"Odd\" name\\with=signs%", REG_SZ, wide_bytes(u"v")},
      {u"\u00DCbersicht", REG_DWORD, bytes_of(&dword, 4)},
  };
}

void expect_value(HKEY key, const typed_value& v) {
  std::string label = plat_utf16_to_utf8(v.name);
  DWORD type = 0, size = 0;
  // With null data the call reports only the type and size, which the second call then needs for
  // its buffer. A failed ASSERT leaves this helper but not the test that called it, so the next
  // value is still checked.
  ASSERT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << label;
  EXPECT_EQ(type, v.type) << label;
  ASSERT_EQ(size, v.data.size()) << label;
  // The spare byte keeps data() from being null for a value of no bytes, as null would make the
  // second call a size query. The size passed stays exact.
  std::vector<BYTE> data(size + 1);
  ASSERT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS) << label;
  EXPECT_EQ(bytes_of(data.data(), size), v.data) << label;
}

TEST(Registry, RoundTripOfEveryTypeAndAcrossAReload) {
  scoped_registry registry;
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Delvo\\Test", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The order matters: the enumeration further down expects the values in the order of this
  // vector.
  auto values = sample_values();
  for (const auto& v : values)
    ASSERT_EQ(RegSetValueExW(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                             static_cast<DWORD>(v.data.size())),
              ERROR_SUCCESS);
  for (const auto& v : values) expect_value(key, v);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  registry.reload();  // a new process would see the same
  // Opened with other upper and lower case than it was created with, so the result "existing"
  // shows both that the key was saved and that key names ignore case.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\delvo\\TEST", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  for (const auto& v : values) expect_value(key, v);
  // Values enumerate in the order they were first set.
  for (DWORD i = 0; i < values.size(); ++i) {
    char16_t name[64];
    // name_size goes in as the room in characters, terminator included, and comes back as the
    // length without it, so it has to be set anew for each value.
    DWORD name_size = 64, type = 0, size = 0;
    ASSERT_EQ(RegEnumValueW(key, i, name, &name_size, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), values[i].name);
    EXPECT_EQ(name_size, plat_wcslen(values[i].name));
    EXPECT_EQ(type, values[i].type);
    EXPECT_EQ(size, values[i].data.size());
  }
  char16_t name[64];
  DWORD name_size = 64;
  // The valid indexes end at size() - 1; the first one past them is how a caller learns that the
  // list is over.
  EXPECT_EQ(RegEnumValueW(key, static_cast<DWORD>(values.size()), name, &name_size, nullptr, nullptr, nullptr,
                          nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST(Registry, MoreDataAndSizeQueries) {
  scoped_registry registry;
  HKEY key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Delvo", &key), ERROR_SUCCESS);
  // Ten digits and the terminator are 11 characters of two bytes, hence the 22 in the checks
  // below.
  std::string text = wide_bytes(u"0123456789");
  ASSERT_EQ(RegSetValueExW(key, u"Digits", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size())),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"digits", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 22u);
  BYTE small[8];
  std::memset(small, 0x55, sizeof small);
  // On input this is the room in the buffer. With 8 bytes for 22 the call fails, yet it still
  // fills in the type and the size needed, so a caller can retry with a larger buffer.
  size = sizeof small;
  type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Digits", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 22u);  // the size needed
  EXPECT_EQ(type, REG_SZ);
  BYTE exact[22];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExW(key, u"Digits", nullptr, nullptr, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(bytes_of(exact, size), text);
  // A data buffer without a size is refused, since the call could not know how much it may write.
  EXPECT_EQ(RegQueryValueExW(key, u"Digits", nullptr, nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A null name asks for the default value, which has not been set on this key.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // Enumeration with short buffers.
  size = 4;
  char16_t name[4];
  // Too short for the name: "Digits" needs 7 characters with its terminator.
  DWORD name_size = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &name_size, nullptr, &type, small, &size), ERROR_MORE_DATA);
  // Now the name fits and only the data does not. The name is still delivered, together with the
  // data size needed.
  name_size = 16;
  char16_t long_name[16];
  size = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, long_name, &name_size, nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(std::u16string(long_name), u"Digits");
  RegCloseKey(key);
}

TEST(Registry, KeysOpenCreateEnumerateDelete) {
  scoped_registry registry;
  HKEY missing = nullptr;
  // Opening, unlike creating, does not make a missing key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nobody", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  HKEY parent;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Delvo", &parent), ERROR_SUCCESS);
  for (const char16_t* sub : {u"zeta", u"Alpha", u"beta", u"Gamma"}) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyW(parent, sub, &k), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // Subkeys enumerate in order without regard to case, spelled as created.
  std::vector<std::u16string> names;
  // The loop has no limit of its own and ends at ERROR_NO_MORE_ITEMS. The assertion stops the test
  // on any other error, which would otherwise repeat for ever.
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    DWORD size = 32;
    LONG rc = RegEnumKeyExW(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(size, plat_wcslen(name));
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"Gamma", u"zeta"}));
  char16_t tiny[3];
  DWORD tiny_size = 3;
  // "Alpha" needs 6 characters with its terminator, and there is room for 3.
  EXPECT_EQ(RegEnumKeyExW(parent, 0, tiny, &tiny_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // The value count starts at 9 so that the 0 expected below must have been written by the call.
  // The longest name is counted without terminator: "Alpha" and "Gamma" have 5.
  DWORD subkeys = 0, max_subkey = 0, values = 9;
  EXPECT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &max_subkey, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  EXPECT_EQ(max_subkey, 5u);
  EXPECT_EQ(values, 0u);

  HKEY alpha;
  // This handle is kept open on purpose while its key is deleted further down.
  ASSERT_EQ(RegOpenKeyExW(parent, u"ALPHA", 0, KEY_READ, &alpha), ERROR_SUCCESS);
  HKEY child;
  ASSERT_EQ(RegCreateKeyW(alpha, u"Child", &child), ERROR_SUCCESS);
  RegCloseKey(child);
  // A key with subkeys is not deleted by RegDeleteKey.
  EXPECT_EQ(RegDeleteKeyW(parent, u"alpha"), ERROR_ACCESS_DENIED);
  // The name may be a path below the given key, in any case. Once the child is gone, "Alpha"
  // itself can be deleted.
  EXPECT_EQ(RegDeleteKeyW(parent, u"alpha\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(parent, u"alpha\\child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(parent, u"Alpha"), ERROR_SUCCESS);
  // A handle to a deleted key fails.
  DWORD type, size;
  EXPECT_EQ(RegQueryValueExW(alpha, u"x", nullptr, &type, nullptr, &size), ERROR_KEY_DELETED);
  // A handle to a deleted key must still be closed, and that succeeds once; the second close finds
  // the handle gone.
  EXPECT_EQ(RegCloseKey(alpha), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(alpha), ERROR_INVALID_HANDLE);

  HKEY deep;
  ASSERT_EQ(RegCreateKeyW(parent, u"beta\\one\\two", &deep), ERROR_SUCCESS);
  RegCloseKey(deep);
  // The tree form removes "beta" although it has subkeys, which RegDeleteKeyW refused for "alpha".
  EXPECT_EQ(RegDeleteTreeW(parent, u"BETA"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(parent, u"beta\\one", 0, KEY_READ, &deep), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(parent, u"nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);  // a root stays
  RegCloseKey(parent);

  registry.reload();
  // After the reload the list shows that both deletions were saved, and that the short root name
  // HKLM stands for the same root as the handle used above.
  EXPECT_EQ(plat_reg_subkey_names("HKLM\\Software\\Delvo"), (std::vector<std::string>{"Gamma", "zeta"}));
}

TEST(Registry, SeededDefaultsAndTheFile) {
  scoped_registry registry;
  // Nothing has been set yet, so these values come from the defaults that a new registry is given.
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sDecimal"), ".");
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sThousand"), ",");
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sList"), ",");
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "iMeasure"), "0");
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sShortDate"), "dd/MM/yyyy");
  EXPECT_EQ(plat_reg_get_string("hkey_current_user\\CONTROL PANEL\\international", "SDECIMAL"), ".");

  std::string file = registry.root() + ".config/delvo/registry.txt";
  EXPECT_EQ(plat_registry_file(), file);
  std::string text;
  ASSERT_TRUE(plat_read_file(file, text));
  // Fixes the saved form of a value: the key's full path in brackets, then the quoted name, the
  // type and the quoted text. Files written earlier depend on it.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Control Panel\\International]\n\"sDecimal\"=sz:\".\"\n"),
            std::string::npos)
      << text;

  // The user's own settings are kept: seeding only fills a missing key.
  ASSERT_TRUE(plat_reg_set_string(INTERNATIONAL, "sDecimal", ","));
  // The deleted value must stay away after the reload: its key still exists, so seeding does not
  // put the value back.
  ASSERT_TRUE(plat_reg_delete_value(INTERNATIONAL, "sList"));
  registry.reload();
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sDecimal"), ",");
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sList"), std::nullopt);

  // Saving leaves no temporary file behind.
  std::vector<std::string> names;
  DIR* dir = opendir((registry.root() + ".config/delvo").c_str());
  // A folder that cannot be opened gives no entries, so the comparison below fails instead of the
  // loop crashing. The length test drops "." and ".." but keeps longer hidden names, which a
  // temporary file might have.
  while (dirent* e = dir ? readdir(dir) : nullptr)
    if (e->d_name[0] != '.' || strlen(e->d_name) > 2) names.push_back(e->d_name);
  if (dir) closedir(dir);
  EXPECT_EQ(names, std::vector<std::string>{"registry.txt"});
}

TEST(Registry, ReadsAHandWrittenFileAndSkipsDamagedLines) {
  scoped_registry registry;
  std::string folder = registry.root() + ".config/delvo";
  // Good and bad lines are mixed, with both kinds of line end. The bad ones are a number that is
  // not hex, a line without a value, an unknown type and a header with an unknown root. "@" stands
  // for the default value, and %25 in a header for a percent sign.
  std::string text =
      "; written by hand\n"
      "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
      "\"Name\"=sz:\"Written \\\"by\\\" hand\"\n"
      "\"Count\"=dword:0000002a\n"
      "\"Broken\"=dword:xyz\n"
      "garbage line\n"
      "\"Unknown\"=strange:1\n"
      "@=expand_sz:\"%TEMP%\"\n"
      "\"Bits\"=hex:de,ad\n"
      "\"Odd\"=hex(5):00,00,00,2a\n"
      "[NOT_A_ROOT\\x]\n"
      "\"Lost\"=sz:\"x\"\n"
      "[HKEY_CURRENT_USER\\Software\\100%25]\n"
      "\"Big\"=qword:0000000100000000\n"
      "\"Names\"=multi_sz:\"a\",\"b\"\n";
  ASSERT_TRUE(plat_make_folders(folder));
  ASSERT_TRUE(plat_write_file_replacing(folder + "/registry.txt", text));
  // The text was written behind the registry's back, so it is read only through this reload.
  registry.reload();
  EXPECT_EQ(plat_reg_get_string("HKCU\\Software\\Hand", "Name"), "Written \"by\" hand");
  // The file holds hex digits: 2a is 2 * 16 + 10 = 42.
  EXPECT_EQ(plat_reg_get_dword("HKCU\\Software\\Hand", "Count"), 42u);
  EXPECT_EQ(plat_reg_get_dword("HKCU\\Software\\Hand", "Broken"), std::nullopt);
  EXPECT_EQ(plat_reg_get_string("HKCU\\Software\\Hand", ""), "%TEMP%");
  EXPECT_EQ(plat_reg_get_binary("HKCU\\Software\\Hand", "Bits"), (std::vector<uint8_t>{0xDE, 0xAD}));
  // hex(5) gives the type as a number, here the big-endian DWORD. The binary getter returns its
  // bytes in stored order without turning them into a number.
  EXPECT_EQ(plat_reg_get_binary("HKCU\\Software\\Hand", "Odd"), (std::vector<uint8_t>{0, 0, 0, 0x2A}));
  EXPECT_EQ(plat_reg_get_qword("HKCU\\Software\\100%", "Big"), 0x100000000ull);
  EXPECT_EQ(plat_reg_get_multi_string("HKCU\\Software\\100%", "Names"), (std::vector<std::string>{"a", "b"}));
  // The bad lines leave no value behind, and the good ones keep the file's order. "Lost" is not
  // here either, so a header with an unknown root also ends the section before it.
  EXPECT_EQ(plat_reg_value_names("HKCU\\Software\\Hand"),
            (std::vector<std::string>{"Name", "Count", "", "Bits", "Odd"}));
  // The defaults were added to the hand-written file.
  EXPECT_EQ(plat_reg_get_string(INTERNATIONAL, "sDecimal"), ".");
}

TEST(Registry, Utf8Interface) {
  scoped_registry registry;
  const char* key = "HKEY_CURRENT_USER\\Software\\Delvo\\Convenience";
  EXPECT_FALSE(plat_reg_key_exists(key));
  // Setting a value creates the key and its missing parents, as the check before found no such
  // key.
  ASSERT_TRUE(plat_reg_set_string(key, "Text", "caf\xC3\xA9"));
  ASSERT_TRUE(plat_reg_set_expand_string(key, "Expand", "%windir%"));
  ASSERT_TRUE(plat_reg_set_dword(key, "Dword", 7));
  ASSERT_TRUE(plat_reg_set_qword(key, "Qword", 1ull << 40));
  ASSERT_TRUE(plat_reg_set_binary(key, "Binary", {1, 2, 3}));
  ASSERT_TRUE(plat_reg_set_multi_string(key, "Multi", {"x", "y\xC3\xA9"}));
  // An empty list must come back as a list without items, not as a missing value.
  ASSERT_TRUE(plat_reg_set_multi_string(key, "NoItems", {}));
  EXPECT_FALSE(plat_reg_set_string("HKEY_NOWHERE\\x", "a", "b"));
  registry.reload();
  EXPECT_TRUE(plat_reg_key_exists("hkcu\\software\\delvo\\convenience"));
  EXPECT_EQ(plat_reg_get_string(key, "TEXT"), "caf\xC3\xA9");
  // The text of an expandable string is returned as stored; the variable in it is not replaced.
  EXPECT_EQ(plat_reg_get_string(key, "Expand"), "%windir%");
  EXPECT_EQ(plat_reg_get_dword(key, "Dword"), 7u);
  // A getter for the wrong type answers as if the value were missing, so a caller cannot tell the
  // two cases apart by the result.
  EXPECT_EQ(plat_reg_get_string(key, "Dword"), std::nullopt);  // not a string
  EXPECT_EQ(plat_reg_get_qword(key, "Qword"), 1ull << 40);
  EXPECT_EQ(plat_reg_get_binary(key, "Binary"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(plat_reg_get_multi_string(key, "Multi"), (std::vector<std::string>{"x", "y\xC3\xA9"}));
  EXPECT_EQ(plat_reg_get_multi_string(key, "NoItems"), std::vector<std::string>{});
  EXPECT_EQ(plat_reg_get_dword(key, "Missing"), std::nullopt);
  EXPECT_TRUE(plat_reg_create_key("HKCR\\.mdl"));
  EXPECT_TRUE(plat_reg_key_exists("HKEY_CLASSES_ROOT\\.MDL"));
  // Deletes the parent of the key used above, so the check that follows shows that subkeys go with
  // it. A root itself cannot be deleted this way.
  EXPECT_TRUE(plat_reg_delete_tree("HKEY_CURRENT_USER\\Software\\Delvo"));
  EXPECT_FALSE(plat_reg_key_exists(key));
  EXPECT_FALSE(plat_reg_delete_tree("HKEY_CURRENT_USER"));
}

TEST(Registry, VolatileKeysAreNotSaved) {
  scoped_registry registry;
  HKEY key;
  // The volatile option is the point here: the key works like any other until the reload, but is
  // left out of the file.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(key);
  // Checked before the reload, or its absence afterwards would prove nothing.
  EXPECT_TRUE(plat_reg_key_exists("HKCU\\Volatile"));
  registry.reload();
  EXPECT_FALSE(plat_reg_key_exists("HKCU\\Volatile"));
}

TEST(Registry, RootHandlesAndBadHandles) {
  scoped_registry registry;
  HKEY same = nullptr;
  // Opening a root with a null subkey gives back the root's own handle, not a new one, and closing
  // a root is accepted.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, HKEY_CURRENT_USER);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // A made-up number that no open call returned. It must be refused with an error, not followed as
  // a pointer.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
  DWORD size;
  EXPECT_EQ(RegQueryValueExW(bogus, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  EXPECT_EQ(sizeof(HKEY), sizeof(void*));
}

}  // namespace
