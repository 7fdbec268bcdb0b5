// The settings file: its key table, lookups, failures, and a whole re-read of
// the settings as SPECIAL>READINI does it.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/settings_icons.h"
#include "engine/foundation/text_input.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the way from a settings file to the engine's settings. read_ini_file() fills one
// process-wide key table, ini_value() copies a single value from it into a shared buffer, and
// apply_ini_settings() carries the known keys into the settings; reload_engine_settings() does all
// of this in one call and frees the table. A table has to be freed before the next file can be
// read, so TearDown frees it and restores the defaults. Each case writes its own file into a
// temporary folder.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    set_default_settings();
    set_default_fonts();
  }
  void TearDown() override {
    // Cases that freed the table themselves come through here too, so freeing must also work when
    // no table is loaded.
    free_ini_table(0);
    // The settings are process-wide: later tests start from the defaults.
    set_default_settings();
    set_default_fonts();
    free_engine_settings();
    lang_file_load(1, nullptr);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    return dir.file(name);
  }
  // Copies the shared buffer into a string, as the next lookup overwrites it. The result of
  // ini_value() is dropped, so with no table loaded this would give the value of an earlier
  // lookup.
  static std::string value_of(const char* key, const char* def = "") {
    ini_value(key, def);
    return ini_value_buffer();
  }
  // Compares the level and only the start of the text, because the reporter adds an ending and
  // some messages go on with a path.
  static bool shown(int level, const std::string& start) {
    for (const auto& m : shown_messages())
      if (m.level == level && m.text.rfind(start, 0) == 0) return true;
    return false;
  }

  delvo_test::temp_dir dir;
  delvo_test::temp_dir log_dir;  // messages go to the error log too
  // Declared after log_dir because it uses that folder's path when it is built.
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
};

TEST_F(SettingsFileTest, LinesBecomeKeysAndValuesWhateverTheSection) {
  std::string path = write("a.ini",
                           "[first]\r\n"
                           "IconSize=3\r\n"
                           "; a comment=with an equals sign\r\n"
                           "!Hidden=1\r\n"
                           "no equals sign here\r\n"
                           "\r\n"
                           "[second]\r\n"
                           "iconsize=5\r\n"
                           "Empty=\r\n"
                           "Path=C:\\a=b\\c.mdl\r\n"
                           " Spaced = x \r\n"
                           "Last=no line break");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  // result is 1 when the buffer ends up with some text, whether from the file or from the default,
  // and 0 when it ends up empty. So "Missing" with default "7" counts as found.
  struct lookup {
    const char* key;
    const char* def;
    const char* value;
    int result;
  } cases[] = {
      {"ICONSIZE", "", "3", 1},                 // first of a key counts, case ignored
      {"Path", "", "C:\\a=b\\c.mdl", 1},        // split at the first "="
      {"Empty", "dflt", "dflt", 1},             // an empty value gives the default
      {"Empty", "", "", 0},
      {"Missing", "7", "7", 1},
      {"Missing", nullptr, "", 0},
      {"; a comment", "", "", 0},               // comment lines hold no key
      {"!Hidden", "", "", 0},
      {"no equals sign here", "", "", 0},
      {"Spaced", "", "", 0},                    // keys are taken as they stand
      {" Spaced ", "", " x ", 1},
      {"Last", "", "no line break", 1},
  };
  for (const auto& c : cases) {
    // The lookup has to come before the buffer check, since it fills the buffer. While a table is
    // loaded, a failed lookup also empties it, so no row sees the value of the row before.
    EXPECT_EQ(ini_value(c.key, c.def), c.result) << c.key;
    EXPECT_STREQ(ini_value_buffer(), c.value) << c.key;
  }
}

TEST_F(SettingsFileTest, LookupsWithoutATableLeaveTheBufferAlone) {
  std::string path = write("b.ini", "Key=value\n");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  ASSERT_EQ(ini_value("Key", ""), 1);
  free_ini_table(3);
  EXPECT_TRUE(ini_table_loaded()) << "mode 3 keeps the table";
  free_ini_table(0);
  // Without a table the default is not used either: the result is 0 and the buffer still holds
  // "value" from the earlier lookup. Callers must look at the result before they use the buffer.
  EXPECT_EQ(ini_value("Other", "def"), 0);
  EXPECT_STREQ(ini_value_buffer(), "value");
}

TEST_F(SettingsFileTest, MissingFileIsReportedOnlyInTheFirstMode) {
  std::string missing = dir.file("none.ini");
  // With 1 as the last argument a missing file gives -1 without a message; with 0 it gives the
  // same result and reports the path.
  EXPECT_EQ(read_ini_file(missing.c_str(), 0, 1), -1);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(read_ini_file(missing.c_str(), 0, 0), -1);
  EXPECT_TRUE(shown(LEVEL_RECOVER, "Could not open the settings file " + missing));
  EXPECT_FALSE(ini_table_loaded());
  // The failed open must not leave an entry on the input stack, where later reads would find it.
  EXPECT_EQ(input_depth(), 0);

  // With the error recovery point armed the message returns to it, and the
  // table is not left behind.
  int level = run_with_error_recovery([&] { read_ini_file(missing.c_str(), 0, 0); });
  EXPECT_EQ(level, LEVEL_RECOVER);
  EXPECT_FALSE(ini_table_loaded());
}

TEST_F(SettingsFileTest, SecondReadWhileLoadedIsRefused) {
  std::string path = write("c.ini", "A=1\n");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  // The last argument -1 refuses silently, while 0 reports the refusal as an internal error.
  // Neither replaces nor frees the table already loaded.
  EXPECT_EQ(read_ini_file(path.c_str(), 0, -1), -1);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(read_ini_file(path.c_str(), 0, 0), -1);
  EXPECT_TRUE(shown(LEVEL_INTERNAL, "read_ini_file"));
  EXPECT_EQ(value_of("A"), "1") << "the loaded table stays";
}

TEST_F(SettingsFileTest, LongLinesAndOldCodePageFilesReadWhole) {
  std::string long_value(1500, 'x');
  // The byte E9 opens a three-byte sequence in UTF-8, but "=" follows it, so the file cannot be
  // UTF-8. Read as code page 1252, E9 becomes C3 A9 and E8 becomes C3 A8, in the key as well as in
  // the value.
  std::string path = write("d.ini", "Long=" + long_value + "\nCaf\xE9=cr\xE8me\nNext=1\n");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  EXPECT_EQ(value_of("Long"), long_value) << "a line past the input buffer is not split";
  // Shows that the line after the long one still starts at the right place.
  EXPECT_EQ(value_of("Next"), "1");
  EXPECT_EQ(value_of("Caf\xC3\xA9"), "cr\xC3\xA8me") << "not UTF-8: read as code page 1252";
}

TEST_F(SettingsFileTest, UnknownKeysAndBadValuesLeaveSettingsAsTheyWere) {
  // Values that differ from the defaults, so a field that was left alone can be told from one that
  // was reset.
  engine_settings.var_dim[0] = 11;
  engine_settings.print_dimensions[0] = 2.5f;
  std::string path = write("e.ini",
                           "NoSuchKey=1 2 3\n"
                           "VarDim=abc 7 \"\" 9 10\n"
                           "print_dimensions=? 4.5\n"
                           "GraphDiv=\n"
                           "IconSize=large\n");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  // Set after the file is read, so the check below shows what apply_ini_settings() does with
  // "large" and not what reading did.
  engine_icon_settings.size_code = 4;
  apply_ini_settings();
  EXPECT_EQ(engine_settings.var_dim[0], 11);
  // A field that cannot be read still takes its place in the list: "abc" leaves element 0 at 11, 7
  // goes to element 1, and 9 lands in element 3, not further forward.
  EXPECT_EQ(engine_settings.var_dim[1], 7);
  EXPECT_EQ(engine_settings.var_dim[2], 0) << "an empty quoted field reads no number";
  EXPECT_EQ(engine_settings.var_dim[3], 9);
  EXPECT_FLOAT_EQ(engine_settings.print_dimensions[0], 2.5f);
  EXPECT_FLOAT_EQ(engine_settings.print_dimensions[1], 4.5f);
  EXPECT_EQ(engine_settings.graph_div[0], 4);
  EXPECT_EQ(engine_icon_settings.size_code, 4) << "a value that is no number leaves the icon size";
  // A missing key and a bad value differ: without a key the setting goes to its default, with an
  // unreadable value it keeps what it had.
  EXPECT_EQ(engine_icon_settings.labels, 1) << "a missing key takes its default";
  EXPECT_EQ(engine_icon_settings.old_icons, 0);
}

TEST_F(SettingsFileTest, NamedKeysReachTheLanguageFileAndTheExternalLibrary) {
  EXPECT_EQ(lang_file_setting(), "");
  std::string path = write("f.ini", "LangFile=fr06000200.qrf\nExternalFunctionLibrary=C:\\lib\\ext.dll\n");
  ASSERT_EQ(read_ini_file(path.c_str(), 0, 0), 1);
  // Already set by read_ini_file(), before anything is applied. The external library is checked
  // only after apply_ini_settings().
  EXPECT_EQ(lang_file_setting(), "fr06000200.qrf");
  apply_ini_settings();
  free_ini_table(0);
  EXPECT_EQ(lang_file_setting(), "fr06000200.qrf") << "kept after the table is freed";
  // Asked for after the table is gone, so the setting must hold its own copy of the path.
  EXPECT_EQ(settings_external_function_library(), "C:\\lib\\ext.dll");
}

int library_seen_while_loaded = 0;
// Passed to the reload as a callback. It has no parameters or result, so it leaves what it saw in
// a variable; ini_value() gives 1 here only if the table is loaded at that moment.
void note_library() { library_seen_while_loaded = ini_value("ExternalFunctionLibrary", ""); }

TEST_F(SettingsFileTest, ReloadResetsToDefaultsAppliesTheFileAndKeepsTwoFields) {
  // Elements 2 and 3 are the two fields a reload keeps. The file offers 1 2 3 4, but the outcome
  // is 1, 2, 7, 8: the first two from the file, the last two from before the reload.
  engine_settings.history_comment[0] = 9;
  engine_settings.history_comment[2] = 7;
  engine_settings.history_comment[3] = 8;
  engine_settings.var_dim[0] = 42;
  std::string path = write("g.ini",
                           "history_comment=1 2 3 4\n"
                           "PrintFonts=Arial|10|B|0-0-255\n"
                           "ExternalFunctionLibrary=ext.dll\n");
  ASSERT_EQ(reload_engine_settings(path.c_str(), note_library), 1);
  EXPECT_EQ(library_seen_while_loaded, 1) << "the callback runs while the table is loaded";
  EXPECT_FALSE(ini_table_loaded());
  // The file has no VarDim key, so the 42 can only have gone by the reset to defaults that
  // precedes applying the file.
  EXPECT_EQ(engine_settings.var_dim[0], 0) << "back to its default";
  const uint8_t expected[4] = {1, 2, 7, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(engine_settings.history_comment[i], expected[i]) << i;
  // The single record in PrintFonts goes to fonts[1]; fonts[0] and fonts[16] show that the records
  // around it keep their defaults.
  EXPECT_STREQ(engine_settings.fonts[1].face, "Arial");
  EXPECT_EQ(engine_settings.fonts[0].size, 18) << "other records keep the default fonts";
  EXPECT_STREQ(engine_settings.fonts[16].face, "Courier");
}

TEST_F(SettingsFileTest, ReloadOfAMissingFileChangesNothing) {
  engine_settings.var_dim[0] = 42;
  std::string missing = dir.file("gone.ini");
  EXPECT_EQ(reload_engine_settings(missing.c_str(), nullptr), 0);
  // The 42 survives, so the file must be opened before the settings are reset. The other order
  // would lose the current settings whenever the file is missing.
  EXPECT_EQ(engine_settings.var_dim[0], 42);
  EXPECT_TRUE(shown(LEVEL_RECOVER, "Could not open the settings file"));
  EXPECT_EQ(reload_engine_settings("", nullptr), 1);
}

}  // namespace
