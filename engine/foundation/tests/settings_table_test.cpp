// The settings table: each kind of field, targets without a field, quoted
// fields, and the display settings the model database reads.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Applies settings lines through the settings table and checks where each field lands. apply()
// writes the lines to a temporary file, reads them into the ini table, passes the values on to
// engine_settings and a few separate globals, and frees the table. A second apply() in one test
// therefore works from its own lines only. SetUp and TearDown both reset the defaults, since the
// settings are shared by the whole process. The last test skips the file and hands values straight
// to apply_setting_value.
class SettingsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    set_default_fonts();
  }
  void TearDown() override {
    free_ini_table(0);
    // The settings are process-wide: later tests start from the defaults.
    set_default_settings();
    set_default_fonts();
    free_engine_settings();
  }
  // Applies the table from a settings file of these lines.
  void apply(const std::string& lines) {
    dir.write("s.ini", lines);
    // A failed ASSERT leaves only this helper, not the test that called it, so the settings then
    // stay as they were.
    ASSERT_EQ(read_ini_file(dir.file("s.ini").c_str(), 0, 0), 1);
    apply_ini_settings();
    free_ini_table(0);
  }
  delvo_test::temp_dir dir;
};

TEST_F(SettingsTableTest, FontKeysSetTheirRecordsFromFontTexts) {
  // Set beforehand so that the empty style field of |11| has something to clear.
  engine_settings.fonts[6].style = FONT_ITALIC;
  // Blanks divide the fields, so a font text whose face has a blank in it needs quotes. The four
  // DefaultFonts fields go to records 2, 4, 15 and 6, in that order.
  apply("PrintFonts=Arial|10|B|0-0-255\n"
        "DefaultFonts=\"Lucida Console|12\" |14 3 \"|11|\"\n");
  const font_desc& print = engine_settings.fonts[1];
  EXPECT_STREQ(print.face, "Arial");
  EXPECT_EQ(print.size, 10);
  EXPECT_EQ(print.style, FONT_BOLD);
  EXPECT_EQ(print.colour, rgb_colour(0, 0, 255));

  EXPECT_STREQ(engine_settings.fonts[2].face, "Lucida Console");
  EXPECT_EQ(engine_settings.fonts[2].size, 12);
  EXPECT_EQ(engine_settings.fonts[4].size, 14);
  EXPECT_STREQ(engine_settings.fonts[4].face, "Times New Roman") << "a face not given keeps the record's";
  EXPECT_STREQ(engine_settings.fonts[15].face, "Small Fonts") << "\"3\" is no face and no size";
  EXPECT_EQ(engine_settings.fonts[15].size, 7);
  EXPECT_EQ(engine_settings.fonts[6].size, 11);
  EXPECT_EQ(engine_settings.fonts[6].style, 0) << "an empty style field makes the font plain";
}

TEST_F(SettingsTableTest, NumbersBytesAndFloatsGoToTheirFields) {
  apply("name_format=1 1 5 300\n"
        "TypeShape=9 8 7\n"
        "Screen_Options=1 2 3 4\n"
        "TimeSlop=NA 0.5 NAN\n"
        "GraphClr=255 65280 16711680\n"
        "SketchClr=1 2 3 4\n"
        "GraphMark1=65 66 67 68\n"
        "XlsOptions=82 67 1 2\n"
        "Init_rate_size=-3 99999999999\n");
  // The first two name_format fields go to globals of their own, so the third lands in
  // name_format[0]. The fourth, 300, is stored as 300 - 256 = 44.
  EXPECT_EQ(display_capitalize_by_kind, 1);
  EXPECT_EQ(display_underscore_names, 1);
  EXPECT_EQ(engine_settings.name_format[0], 5);
  EXPECT_EQ(engine_settings.name_format[1], 300 & 0xFF) << "bytes keep their low 8 bits";

  const uint8_t type_shape[3] = {0, 8, 7};  // field 1 is read but has no target
  // Field 2 has no target here, so its element stays 0.
  const uint8_t screen[4] = {1, 0, 3, 4};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine_settings.type_shape[i], type_shape[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(engine_settings.screen_options[i], screen[i]) << i;

  EXPECT_EQ(std::bit_cast<uint32_t>(engine_settings.time_slop[0]), 0xF6800000u);
  EXPECT_FLOAT_EQ(engine_settings.time_slop[1], 0.5f);
  EXPECT_EQ(std::bit_cast<uint32_t>(engine_settings.time_slop[2]), 0xF6800000u) << "begins with NA";

  // Pairs of palette index and colour. The SketchClr fields do not run in step with the palette:
  // the first goes to 18, the others to 15, 16 and 17.
  const int palette[][2] = {{12, 255}, {13, 65280}, {14, 16711680}, {18, 1}, {15, 2}, {16, 3}, {17, 4}};
  for (const auto& p : palette) EXPECT_EQ(engine_settings.palette[p[0]], p[1]) << p[0];
  EXPECT_EQ(engine_settings.palette[0], DEFAULT_COLOUR_PALETTE[0]);
  // The numbers are character codes: 65 to 68 replace the first four of the twelve marks, and the
  // rest keep their defaults.
  EXPECT_EQ(std::string(engine_settings.graph_marks, MARKER_COUNT), "ABCD56789ABC");
  EXPECT_TRUE(decimal_comma_on());
  EXPECT_EQ(engine_settings.init_rate_size[0], -3);
  EXPECT_EQ(engine_settings.init_rate_size[1], INT32_MAX) << "held at the 32-bit limit";
}

TEST_F(SettingsTableTest, TextsFacesAndTheQuietByte) {
  apply("DefaultFixedFace=\"A face name that is much longer than thirty-one bytes\"\n"
        "DefaultVariableFace=Caf\xC3\xA9-Schrift-mit-sehr-langem-Namen\n"
        "printer_name=\"HP \\\"Laser\\\" 5\" second\n"
        "AnalysisToolSet=tools.vtf\n"
        "MacroWarningNewOver=0 5 0 1\n");
  EXPECT_STREQ(engine_settings.default_fixed_face, "A face name that is much longer");
  EXPECT_EQ(std::strlen(engine_settings.default_variable_face), 31u);
  EXPECT_STREQ(engine_settings.default_variable_face, "Caf\xC3\xA9-Schrift-mit-sehr-langem-N");
  ASSERT_NE(engine_settings.printer_name, nullptr);
  EXPECT_STREQ(engine_settings.printer_name, "HP \\\"Laser\\\" 5") << "an escaped quote does not end the field";
  EXPECT_STREQ(settings_text(engine_settings.analysis_tool_set), "tools.vtf");
  EXPECT_EQ(message_quiet, 1) << "a nonzero quiet byte becomes 1";
  EXPECT_EQ(engine_settings.macro_warning_new_over[3], 1);

  // A text that is too long for a face is cut without splitting a character.
  apply("DefaultVariableFace=abcdefghijklmnopqrstuvwxyz1234\xC3\xA9\n");
  // The letters and digits make 26 + 4 = 30 bytes. The two-byte character would bring that to 32,
  // one more than the 31 that fit, so it is dropped whole.
  EXPECT_STREQ(engine_settings.default_variable_face, "abcdefghijklmnopqrstuvwxyz1234");

  set_default_settings();
  EXPECT_EQ(engine_settings.printer_name, nullptr);
  EXPECT_EQ(engine_settings.analysis_tool_set, 0u);
  EXPECT_STREQ(settings_text(engine_settings.analysis_tool_set), "");
  EXPECT_EQ(message_quiet, 0);
}

TEST_F(SettingsTableTest, FieldsReadFromAValueDirectly) {
  const ini_setting_row* rows = ini_settings_table();
  const ini_setting_row* var_dim = nullptr;
  for (int i = 0; i < INI_SETTINGS_ROWS; ++i)
    if (std::strcmp(rows[i].key, "VarDim") == 0) var_dim = &rows[i];
  ASSERT_NE(var_dim, nullptr);
  // VarDim takes four fields, so six numbers count as 4. Quotes make one field of 5 6, whose
  // number ends at the blank and gives 5. An unclosed quote runs to the end of the value as a
  // single field, and as it holds no number at its start, the target stays as it was.
  struct value_case {
    const char* value;
    int fields;
    int32_t first;
  } cases[] = {
      {"", 0, -1},
      {" \t\r\n", 0, -1},
      {"5", 1, 5},
      {"\t5\r\n6", 2, 5},
      {"\"5 6\" 7", 2, 5},
      {"\"unclosed 8", 1, -1},
      {"1 2 3 4 5 6", 4, 1},
  };
  for (const auto& c : cases) {
    // -1 shows afterwards whether the field was written at all.
    engine_settings.var_dim[0] = -1;
    EXPECT_EQ(apply_setting_value(*var_dim, c.value), c.fields) << c.value;
    EXPECT_EQ(engine_settings.var_dim[0], c.first) << c.value;
  }
}

}  // namespace
