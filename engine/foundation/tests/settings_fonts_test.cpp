// Font texts and colour texts: reading, writing back, and the default fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/foundation/settings.h"
#include "engine/foundation/settings_colours.h"
#include "engine/foundation/settings_fonts.h"

namespace {

// Checks that colour texts and font texts are read field by field and written back in a form that
// reads the same. A font text is face, size, style and colour divided by bars, and a colour is
// three numbers divided by dashes. The tables of cases compare the returned flags, the fields and
// the place where the cursor ends. The last test works on the process-wide engine_settings, so it
// puts the defaults back before it ends.
font_desc make_font(const char* face, int size, uint8_t style, int32_t colour) {
  font_desc f{};
  set_font_face(&f, face);
  // The size field is an int8_t, so 127 is the largest size a case may pass here; the cast would
  // not hold a larger one.
  f.size = static_cast<int8_t>(size);
  f.style = style;
  f.colour = colour;
  return f;
}

// Red sits in the low byte: 300 is held at 255, so 300-0-0 gives the plain value 255. -2 in all
// three places gives COLOUR_SPECIAL, while -2--2--1 and a text with a missing number give
// COLOUR_NONE.
TEST(SettingsColours, ColourTexts) {
  struct colour_case {
    const char* text;
    int32_t colour;
    const char* rest;  // where the cursor ends
  } cases[] = {
      {"0-0-255", rgb_colour(0, 0, 255), ""},
      {"255-128-0", rgb_colour(255, 128, 0), ""},
      {"300-0-0", 255, ""},
      {"1-2-99999999999999999999", rgb_colour(1, 2, 255), ""},
      {" \t1- 2-3", rgb_colour(1, 2, 3), ""},
      {"1-2- 3", COLOUR_NONE, " 3"},  // no blank before the third number
      {"-2--2--2", COLOUR_SPECIAL, ""},
      {"-2--2--1", COLOUR_NONE, ""},
      {"-1-0-0", COLOUR_NONE, ""},
      {"0-0", COLOUR_NONE, ""},
      {"", COLOUR_NONE, ""},
      {"red", COLOUR_NONE, "red"},
      {"1-2-3|Arial|10", rgb_colour(1, 2, 3), "Arial|10"},
      {"1-2-3 more", rgb_colour(1, 2, 3), " more"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the check after the parse sees what this call stored. After a good
    // colour one bar is stepped over; on red the cursor stays at the r.
    const char* cursor = nullptr;
    EXPECT_EQ(parse_rgb_text(c.text, &cursor), c.colour) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

TEST(SettingsColours, ColourTextsRoundTrip) {
  const int32_t colours[] = {0, rgb_colour(0, 0, 255), rgb_colour(12, 34, 56), 0xFFFFFF, COLOUR_NONE, COLOUR_SPECIAL};
  // The cursor argument may be null when the end position is not wanted.
  for (int32_t colour : colours) EXPECT_EQ(parse_rgb_text(rgb_text(colour), nullptr), colour) << rgb_text(colour);
  EXPECT_STREQ(rgb_text(rgb_colour(0, 0, 255)), "0-0-255");
  EXPECT_STREQ(rgb_text(COLOUR_SPECIAL), "-2--2--2");
}

// The result adds 1 for a colour, 2 for a size, 4 for a face and 8 for a style. Arial|10| gives 4
// + 2 + 8 = 14, because the bar after 10 opens an empty style field, which counts as given and
// sets style 0. Plain Arial has no such field and keeps the default's italic.
TEST(SettingsFonts, FontTextsTakeWhatTheyGiveAndTheRestFromTheDefault) {
  const font_desc base = make_font("Base", 9, FONT_ITALIC, rgb_colour(1, 2, 3));
  // In 3D Font|-4|D neither the face nor the size is taken, so the result is 8 for the style
  // alone. Size 300 is held at 127. Style letters may be lower case, the unknown x is skipped, and
  // a number such as 33 is taken as the style bits.
  struct font_case {
    const char* text;
    int flags;
    const char* face;
    int size;
    uint8_t style;
    int32_t colour;
  } cases[] = {
      {"Arial|10|B|0-0-255", 15, "Arial", 10, FONT_BOLD, rgb_colour(0, 0, 255)},
      {"|12", 2, "Base", 12, FONT_ITALIC, rgb_colour(1, 2, 3)},
      {"Arial|10|", 14, "Arial", 10, 0, rgb_colour(1, 2, 3)},
      {"Arial", 4, "Arial", 9, FONT_ITALIC, rgb_colour(1, 2, 3)},
      {"@Gothic|0|biusx", 12, "@Gothic", 9, 15, rgb_colour(1, 2, 3)},
      {"3D Font|-4|D", 8, "Base", 9, 48, rgb_colour(1, 2, 3)},
      {"|||-2--2--2", 9, "Base", 9, 0, COLOUR_SPECIAL},
      {"||V|red", 8, "Base", 9, FONT_TURN_90, rgb_colour(1, 2, 3)},
      {"||33|", 8, "Base", 9, 33, rgb_colour(1, 2, 3)},
      {"Big|300", 6, "Big", 127, FONT_ITALIC, rgb_colour(1, 2, 3)},
      {"", 0, "Base", 9, FONT_ITALIC, rgb_colour(1, 2, 3)},
  };
  for (const auto& c : cases) {
    font_desc f = base;
    EXPECT_EQ(parse_font_spec(&f, c.text, &base, nullptr), c.flags) << c.text;
    EXPECT_STREQ(f.face, c.face) << c.text;
    EXPECT_EQ(f.size, c.size) << c.text;
    EXPECT_EQ(f.style, c.style) << c.text;
    EXPECT_EQ(f.colour, c.colour) << c.text;
  }

  // Without a default, fields not given stay as they were.
  font_desc f = make_font("Old", 20, FONT_BOLD, 5);
  EXPECT_EQ(parse_font_spec(&f, "|8", nullptr, nullptr), FONT_GAVE_SIZE);
  EXPECT_STREQ(f.face, "Old");
  EXPECT_EQ(f.style, FONT_BOLD);

  // The cursor ends after the colour text, so several texts can follow.
  const char* cursor = nullptr;
  parse_font_spec(&f, "A|8|B|1-2-3|B|9", nullptr, &cursor);
  EXPECT_STREQ(cursor, "B|9");
  // A null text gives nothing and also sets the cursor to null, replacing the B|9 left by the call
  // before.
  EXPECT_EQ(parse_font_spec(&f, nullptr, &base, &cursor), 0);
  EXPECT_EQ(cursor, nullptr);
}

TEST(SettingsFonts, FontTextsRoundTrip) {
  const font_desc fonts[] = {
      make_font("Arial", 10, FONT_BOLD, rgb_colour(0, 0, 255)),
      make_font("Times New Roman", 12, 0, 0),
      make_font("@MS Mincho", 9, FONT_ITALIC | FONT_UNDERLINE | FONT_STRIKE_OUT | FONT_TURN_90, 0xFFFFFF),
      make_font("Courier", 127, FONT_BOLD | FONT_TURN_90 | FONT_TURN_270, COLOUR_SPECIAL),
      make_font("Odd", 7, FONT_TURN_270, 1),
      make_font("Odder", 7, 0xC1, 1),
      make_font("NoColour", 8, 0, COLOUR_NONE),
  };
  for (const auto& font : fonts) {
    const char* text = font_spec_text(&font);
    // The record is both target and default. Its size 1 and colour 77 differ from those of the
    // fonts above, so a size or colour lost on the way would show.
    font_desc back = make_font("Other", 1, 0, 77);
    parse_font_spec(&back, text, &back, nullptr);
    EXPECT_STREQ(back.face, font.face) << text;
    EXPECT_EQ(back.size, font.size) << text;
    EXPECT_EQ(back.style, font.style) << text;
    EXPECT_EQ(back.colour, font.colour == COLOUR_NONE ? 77 : font.colour) << "no colour: the default's";
  }
  EXPECT_STREQ(font_spec_text(&fonts[0]), "Arial|10|B|0-0-255");
  EXPECT_STREQ(font_spec_text(&fonts[1]), "Times New Roman|12||0-0-0");
  EXPECT_STREQ(font_spec_text(&fonts[3]), "Courier|127|BD|-2--2--2");
  // FONT_TURN_270 alone is written as the number 32; together with FONT_TURN_90 it is the D of BD
  // above.
  EXPECT_STREQ(font_spec_text(&fonts[4]), "Odd|7|32|1-0-0");
  EXPECT_STREQ(font_spec_text(&fonts[6]), "NoColour|8||");
}

TEST(SettingsFonts, DefaultFontsTakeTheFacesOfTheSettings) {
  set_default_settings();
  // Both faces must be in place before set_default_fonts runs, since it takes them into the
  // records. Lucida Console reaches record 2 alone, and records 5, 6, 14, 15 and 16 have faces
  // that these two settings do not change.
  std::strcpy(engine_settings.default_variable_face, "Verdana");
  std::strcpy(engine_settings.default_fixed_face, "Lucida Console");
  engine_settings.fonts[3].style = FONT_BOLD;
  set_default_fonts();
  struct record_case {
    int record;
    int size;
    const char* face;
  } cases[] = {
      {0, 18, "Verdana"}, {1, 8, "Verdana"}, {2, 10, "Lucida Console"}, {3, 12, "Verdana"},
      {4, 12, "Verdana"}, {5, 9, "MS Sans Serif"}, {6, 9, "MS Sans Serif"}, {7, 10, "Verdana"},
      {8, 12, "Verdana"}, {9, 10, "Verdana"}, {10, 8, "Verdana"}, {11, 16, "Verdana"},
      {12, 12, "Verdana"}, {13, 48, "Verdana"}, {14, 9, "MS Sans Serif"}, {15, 7, "Small Fonts"},
      {16, 10, "Courier"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine_settings.fonts[c.record].size, c.size) << c.record;
    EXPECT_STREQ(engine_settings.fonts[c.record].face, c.face) << c.record;
  }
  EXPECT_EQ(engine_settings.fonts[3].style, FONT_BOLD) << "only sizes and faces are reset";
  EXPECT_EQ(engine_settings.polarity_offset[0], 14);
  EXPECT_EQ(engine_settings.arrowhead_size[0], 14);
  EXPECT_EQ(engine_settings.arrowhead_size[1], 8);
  // The settings are process-wide: later tests start from the defaults.
  set_default_settings();
  set_default_fonts();
  free_engine_settings();
}

}  // namespace
