// The font table reader that measures text without FreeType: for every
// DejaVu face the platform uses it answers as FreeType does (the same
// glyph for every character, the same advance for every glyph, the same
// table fields), and a file it cannot read whole it refuses, so the face
// goes to FreeType as before.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/sfnt_metrics.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the table reader from two sides. The first test reads each installed face and hands the
// metrics, with a FreeType face opened on the same path, to a comparison of header fields,
// character mapping and advances. The second loads DejaVu Sans into a string, damages a fresh copy
// for each case, writes it to a temporary folder and expects a refusal. FreeType is reached
// through function pointers looked up at run time, held in one shared table that must be complete
// before a face is opened. Where the fonts are not installed the tests skip.
const char* const DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu/";
// The faces behind the sans, serif and mono families, plain, bold and slanted.
const char* const FACES[] = {
    "DejaVuSans.ttf",      "DejaVuSans-Oblique.ttf",      "DejaVuSans-Bold.ttf",      "DejaVuSans-BoldOblique.ttf",
    "DejaVuSerif.ttf",     "DejaVuSerif-Italic.ttf",      "DejaVuSerif-Bold.ttf",     "DejaVuSerif-BoldItalic.ttf",
    "DejaVuSansMono.ttf",  "DejaVuSansMono-Oblique.ttf",  "DejaVuSansMono-Bold.ttf",  "DejaVuSansMono-BoldOblique.ttf"};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// FreeType itself, opened by the test (the platform's own calls into it are
// bound inside the platform library and not exported).
struct freetype_calls {
  // Must stay the first member: initialisers run in declaration order, and each lookup below uses
  // this handle.
  void* library = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
  template <typename F>
  F* find(const char* name) const {
    // A library that did not open gives null pointers here, which complete() then reports, so no
    // lookup is made on a null handle.
    return library ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
  }
  // The FreeType names appear only inside decltype, which is not evaluated, so the test takes
  // their types without linking to the functions.
  decltype(&FT_Init_FreeType) init = find<decltype(FT_Init_FreeType)>("FT_Init_FreeType");
  decltype(&FT_Done_FreeType) done = find<decltype(FT_Done_FreeType)>("FT_Done_FreeType");
  decltype(&FT_New_Face) new_face = find<decltype(FT_New_Face)>("FT_New_Face");
  decltype(&FT_Done_Face) done_face = find<decltype(FT_Done_Face)>("FT_Done_Face");
  decltype(&FT_Get_Char_Index) char_index = find<decltype(FT_Get_Char_Index)>("FT_Get_Char_Index");
  decltype(&FT_Get_Advance) get_advance = find<decltype(FT_Get_Advance)>("FT_Get_Advance");
  decltype(&FT_Get_Sfnt_Table) sfnt_table = find<decltype(FT_Get_Sfnt_Table)>("FT_Get_Sfnt_Table");
  bool complete() const { return init && done && new_face && done_face && char_index && get_advance && sfnt_table; }
};

// Built on the first call and never deleted, so the pointers stay usable for a face destroyed late
// in the run.
const freetype_calls& freetype() {
  static const freetype_calls* calls = new freetype_calls;
  return *calls;
}

class freetype_face {
 public:
  explicit freetype_face(const std::string& path) {
    const freetype_calls& ft = freetype();
    // The chain stops at the first failure, so no face is opened without a library. A null get()
    // therefore covers missing functions, a failed start and an unreadable font alike.
    if (ft.complete() && ft.init(&lib_) == 0 && ft.new_face(lib_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~freetype_face() {
    // The face goes before its library, because closing the library also discards the faces opened
    // from it.
    if (face_) freetype().done_face(face_);
    if (lib_) freetype().done(lib_);
  }
  // A copy would release the same two handles a second time.
  freetype_face(const freetype_face&) = delete;
  freetype_face& operator=(const freetype_face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Everything the reader answers, against FreeType's answers for the file.
void expect_as_freetype(const gdi::sfnt_metrics& m, FT_Face ft, const std::string& what) {
  SCOPED_TRACE(what);
  const freetype_calls& f = freetype();
  const auto* os2 = static_cast<const TT_OS2*>(f.sfnt_table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(f.sfnt_table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(f.sfnt_table(ft, FT_SFNT_POST));
  // Leaves this function before a null table is dereferenced below; the calling test goes on with
  // its next face.
  ASSERT_TRUE(os2 && hhea && post);
  EXPECT_EQ(m.units_per_em, ft->units_per_EM);
  EXPECT_EQ(m.glyph_count, ft->num_glyphs);
  EXPECT_EQ(m.ascender, hhea->Ascender);
  EXPECT_EQ(m.descender, hhea->Descender);
  EXPECT_EQ(m.line_gap, hhea->Line_Gap);
  // FreeType keeps this field as a signed 16-bit number, so the reader's value is narrowed the
  // same way before comparing.
  EXPECT_EQ(int16_t(m.max_advance), ft->max_advance_width);
  EXPECT_EQ(m.avg_char_width, os2->xAvgCharWidth);
  EXPECT_EQ(m.strikeout_position, os2->yStrikeoutPosition);
  EXPECT_EQ(m.win_ascent, os2->usWinAscent);
  EXPECT_EQ(m.win_descent, os2->usWinDescent);
  EXPECT_EQ(m.underline_position, post->underlinePosition);
  EXPECT_EQ(m.underline_thickness, post->underlineThickness);
  // Every character of the planes the faces cover and a sample of the
  // rest, and every glyph with a few past the last.
  int glyph_mismatches = 0, advance_mismatches = 0;
  auto check_character = [&](char32_t c) {
    // The counter moves only on a mismatch, and only the first five are printed. The rest are
    // still counted for the check at the end, so a broken map does not flood the log.
    if (m.glyph(c) != f.char_index(ft, c) && ++glyph_mismatches <= 5)
      ADD_FAILURE() << "character U+" << std::hex << uint32_t(c) << ": " << std::dec << m.glyph(c) << " against "
                    << f.char_index(ft, c);
  };
  for (char32_t c = 0; c < 0x30000; ++c) check_character(c);
  for (char32_t c = 0x30000; c <= 0x10FFFF; c += 251) check_character(c);
  // The sampling step misses the last code point: 0xDFFFF is 3655 steps of 251 with 98 left over.
  check_character(0x10FFFF);
  for (unsigned g = 0; g < unsigned(ft->num_glyphs) + 3; ++g) {
    FT_Fixed expected = 0;
    // Without scaling FreeType returns the advance in font units, the unit the reader answers in.
    const bool known = f.get_advance(ft, g, FT_LOAD_NO_SCALE, &expected) == 0;
    int units = -1;
    const bool answered = m.advance(g, &units);
    // Both must agree on whether the glyph exists, and the widths are compared only when it does.
    // For indices past the last glyph, agreement means that both refuse.
    if ((answered != known || (known && units != expected)) && ++advance_mismatches <= 5)
      ADD_FAILURE() << "glyph " << g << ": " << (answered ? units : -1) << " against "
                    << (known ? long(expected) : -1L);
  }
  EXPECT_EQ(glyph_mismatches, 0);
  EXPECT_EQ(advance_mismatches, 0);
}

}  // namespace

TEST(GdiSfntMetrics, EveryFaceMeasuresAsFreeTypeMeasuresIt) {
  int read = 0;
  for (const char* name : FACES) {
    const std::string path = std::string(DEJAVU_FOLDER) + name;
    // A face that is not installed is passed over; the test counts as skipped only if none was
    // found.
    if (!std::ifstream(path)) continue;
    gdi::sfnt_metrics m;
    ASSERT_TRUE(gdi::read_sfnt_metrics(path, m)) << name;
    ASSERT_TRUE(freetype().complete()) << "FreeType: " << dlerror();
    freetype_face ft(path);
    ASSERT_TRUE(ft.get()) << name;
    expect_as_freetype(m, ft.get(), name);
    ++read;
  }
  if (read == 0) GTEST_SKIP() << "no DejaVu faces in " << DEJAVU_FOLDER;
}

TEST(GdiSfntMetrics, AFileItCannotReadWholeIsLeftToFreeType) {
  const std::string sans = read_file(std::string(DEJAVU_FOLDER) + "DejaVuSans.ttf");
  if (sans.empty()) GTEST_SKIP() << "no DejaVu Sans";
  // Font files store numbers high byte first: 0x1234 is written as 0x12, then 0x34.
  auto be16 = [](std::string& f, size_t at, uint16_t v) {
    f[at] = char(v >> 8);
    f[at + 1] = char(v);
  };
  auto be32 = [&](std::string& f, size_t at, uint32_t v) {
    be16(f, at, uint16_t(v >> 16));
    be16(f, at + 2, uint16_t(v));
  };
  auto u16 = [](const std::string& f, size_t at) { return uint16_t(uint8_t(f[at]) << 8 | uint8_t(f[at + 1])); };
  auto u32 = [&](const std::string& f, size_t at) { return uint32_t(u16(f, at)) << 16 | u16(f, at + 2); };
  // The directory entry of a table: its offset and length in the file.
  auto entry = [&](const std::string& f, const char* tag) -> size_t {
    // The table count is at byte 4, and 16-byte entries follow a 12-byte header. A real entry is
    // thus never at 0, which leaves 0 free to mean not found.
    for (size_t i = 0; i < u16(f, 4); ++i)
      if (f.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    return 0;
  };
  auto table = [&](const std::string& f, const char* tag) { return size_t(u32(f, entry(f, tag) + 8)); };
  // The offset of the character map's subtable for (3,10).
  auto ucs4_map = [&](const std::string& f) -> size_t {
    const size_t cmap = table(f, "cmap");
    // Records of 8 bytes follow a 4-byte header: platform, encoding, then an offset counted from
    // the start of the character map table, hence the added base.
    for (size_t i = 0; i < u16(f, cmap + 2); ++i)
      if (u16(f, cmap + 4 + 8 * i) == 3 && u16(f, cmap + 6 + 8 * i) == 10) return cmap + u32(f, cmap + 8 + 8 * i);
    return 0;
  };
  // The edits below write at these positions; a 0 here would put the damage in the file header
  // instead.
  ASSERT_NE(entry(sans, "cmap"), 0u);
  ASSERT_NE(ucs4_map(sans), 0u);
  struct damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  // Tags are replaced in place, so table count and positions stay as they were and only the named
  // fault differs. The cut at 40 bytes falls in the second directory entry, which spans bytes 28
  // to 44.
  const damage cases[] = {
      {"cut inside the table directory", [](std::string& f) { f.resize(40); }},
      {"cut inside the horizontal metrics",
       [&](std::string& f) { f.resize(table(f, "hmtx") + 100); }},
      {"cut inside the character map", [&](std::string& f) { f.resize(ucs4_map(f) + 20); }},
      {"a collection, not a face", [](std::string& f) { f.replace(0, 4, "ttcf"); }},
      {"outlines in CFF", [](std::string& f) { f.replace(0, 4, "OTTO"); }},
      {"a variable font", [&](std::string& f) { f.replace(entry(f, "FFTM"), 4, "fvar"); }},
      {"no OS/2 table", [&](std::string& f) { f.replace(entry(f, "OS/2"), 4, "OS/3"); }},
      {"an OS/2 table shorter than its version", [&](std::string& f) { be16(f, table(f, "OS/2"), 5); }},
      {"no horizontal metrics", [&](std::string& f) { be16(f, table(f, "hhea") + 34, 0); }},
      {"more horizontal metrics than the table holds",
       [&](std::string& f) { be16(f, table(f, "hhea") + 34, 0xFFFF); }},
      {"a table past the end of the file", [&](std::string& f) { be32(f, entry(f, "post") + 8, uint32_t(f.size())); }},
      {"no units per em", [&](std::string& f) { be16(f, table(f, "head") + 18, 0); }},
      {"character map groups out of order",
       [&](std::string& f) {
         // Groups start 16 bytes into the subtable and take 12 bytes each: first character, last
         // character, glyph. Both ends of the second group become the first group's last
         // character, so the two overlap.
         const size_t map = ucs4_map(f);
         be32(f, map + 16 + 12 + 4, u32(f, map + 16 + 4));
         be32(f, map + 16 + 12, u32(f, map + 16 + 4));
       }},
      {"a character map subtable past the table", [&](std::string& f) { be32(f, ucs4_map(f) + 4, 0x7FFFFFFF); }},
      {"a Unicode map of format 6 preferred",
       [&](std::string& f) {
         // The (3,10) record names the Macintosh map of format 6.
         const size_t cmap = table(f, "cmap");
         uint32_t format6 = 0, ucs4 = 0;
         for (size_t i = 0; i < u16(f, cmap + 2); ++i) {
           if (u16(f, cmap + 4 + 8 * i) == 1) format6 = u32(f, cmap + 8 + 8 * i);
           if (u16(f, cmap + 4 + 8 * i) == 3 && u16(f, cmap + 6 + 8 * i) == 10) ucs4 = uint32_t(8 * i);
         }
         // Only the record's offset changes; the subtables themselves stay intact.
         be32(f, cmap + 8 + ucs4, format6);
       }},
  };
  delvo_test::temp_dir dir;
  for (const damage& d : cases) {
    // Starts from the whole font again, so that damage does not add up from case to case.
    std::string bytes = sans;
    d.apply(bytes);
    dir.write("damaged.ttf", bytes);
    gdi::sfnt_metrics m;
    EXPECT_FALSE(gdi::read_sfnt_metrics(dir.file("damaged.ttf"), m)) << d.what;
  }
  // The same file undamaged is read.
  dir.write("whole.ttf", sans);
  // Guards the loop above: a reader that refused everything would pass it.
  gdi::sfnt_metrics m;
  EXPECT_TRUE(gdi::read_sfnt_metrics(dir.file("whole.ttf"), m));
  EXPECT_FALSE(gdi::read_sfnt_metrics(dir.file("no-such-font.ttf"), m));
}
