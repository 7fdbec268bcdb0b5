// Fonts and text: the face mapper, metrics of the DejaVu faces at 96 dpi,
// measurement in UTF-16 units and DrawText layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <cstdint>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;

namespace {

// Selects fonts by face name and height into small canvases, then checks the numbers that
// measuring calls return and the pixels that drawing calls leave. Many expectations are measured
// with the same font rather than written down, so they hold for whichever face the name maps to;
// the metrics table is the strict exception. Helpers build a font from a few values and tie its
// selection to a scope, which keeps the order of selecting, restoring and deleting right. The last
// tests cover text drawn in disabled and grey states and items drawn by a callback.
HFONT make_font(const char16_t* face, int height, int weight = FW_NORMAL, bool italic = false) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  // Copies at most 31 units; the structure starts zeroed, so the last unit stays a terminator even
  // for a long name.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// Takes over the font but borrows the context, so it must be declared after its canvas: locals are
// destroyed in reverse order, and the context has to exist when the old font goes back.
struct with_font {
  HDC dc;
  HFONT font;
  HGDIOBJ old;
  // Members are initialised in the order they are declared, and old receives what the context held
  // before the font went in.
  with_font(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
  ~with_font() {
    // Restoring comes first, because the font cannot be deleted while it is selected.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

}  // namespace

TEST(GdiText, MetricsOfTheMappedFaces) {
  // Regenerate deliberately only: windows are laid out from these numbers.
  struct metric_case {
    const char16_t* face;
    int weight, points;
    LONG height, ascent, descent, internal, ave, max;
    LONG width_of_sample;  // "Sample text 123"
  };
  const metric_case cases[] = {
#include "platform/tests/gdi_text_metrics.inc"
  };
  for (const metric_case& k : cases) {
    canvas c(4, 4);
    // Points become pixels at 96 dpi by integer division: 9 points give 12 and 10 points give 13,
    // with the fraction cut off. The minus sign asks for the character height without internal
    // leading.
    with_font f(c.dc(), make_font(k.face, -(96 * k.points / 72), k.weight));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), u"Sample text 123", 15, &s));
    EXPECT_EQ(tm.tmHeight, k.height);
    EXPECT_EQ(tm.tmAscent, k.ascent);
    EXPECT_EQ(tm.tmDescent, k.descent);
    EXPECT_EQ(tm.tmInternalLeading, k.internal);
    EXPECT_EQ(tm.tmAveCharWidth, k.ave);
    EXPECT_EQ(tm.tmMaxCharWidth, k.max);
    EXPECT_EQ(tm.tmOverhang, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(s.cx, k.width_of_sample);
    EXPECT_EQ(s.cy, k.height);
  }
}

TEST(GdiText, FaceNamesRoundTripAndAreCutTo31Units) {
  HFONT f = make_font(u"Times New Roman", -13);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(f, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Times New Roman");
  canvas c(2, 2);
  HGDIOBJ old = SelectObject(c.dc(), f);
  WCHAR face[LF_FACESIZE] = {};
  // The count leaves out the terminator when a buffer is given. The query without a buffer below
  // returns 16, the room needed including the terminator.
  EXPECT_EQ(GetTextFaceW(c.dc(), LF_FACESIZE, face), 15);
  EXPECT_EQ(std::u16string(face), u"Times New Roman");
  EXPECT_EQ(GetTextFaceW(c.dc(), 0, nullptr), 16);
  SelectObject(c.dc(), old);
  DeleteObject(f);
  // A full 32-unit name without terminator.
  LOGFONTW longer{};
  // Fills all 32 units, so there is no terminator in the input. Reading the name back as a string
  // is possible because the stored copy gives up the last unit for one.
  for (int i = 0; i < LF_FACESIZE; ++i) longer.lfFaceName[i] = u'A' + char16_t(i % 26);
  f = CreateFontIndirectW(&longer);
  GetObjectW(f, sizeof lf, &lf);
  EXPECT_EQ(std::u16string(lf.lfFaceName).size(), 31u);
  DeleteObject(f);
}

TEST(GdiText, UnknownFacesMeasureLikeTheSansFace) {
  canvas c(2, 2);
  SIZE known{}, unknown{};
  {
    // The inner scope takes this font out of the context before the next one is selected.
    with_font f(c.dc(), make_font(u"Segoe UI", -12));
    GetTextExtentPoint32W(c.dc(), u"Wide words", 10, &known);
  }
  {
    with_font f(c.dc(), make_font(u"No Such Face", -12));
    GetTextExtentPoint32W(c.dc(), u"Wide words", 10, &unknown);
  }
  EXPECT_EQ(known.cx, unknown.cx);
  // Equality alone would also hold if both measurements failed and left zero.
  EXPECT_GT(known.cx, 0);
}

TEST(GdiText, ExtentsCountUtf16UnitsAndFitsNeverSplitAPair) {
  canvas c(2, 2);
  with_font f(c.dc(), make_font(u"MS Sans Serif", -13));
  // "a", U+1D400 (a surrogate pair), "b".
  const char16_t text[] = {u'a', 0xD835, 0xDC00, u'b'};
  // Each entry is the width from the start of the string to the end of that unit, so the last one
  // equals the total.
  int extents[4] = {};
  int fit = -1;
  SIZE all{};
  ASSERT_TRUE(GetTextExtentExPointW(c.dc(), text, 4, 1000, &fit, extents, &all));
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(extents[1], extents[2]);  // both halves end after the pair
  EXPECT_EQ(extents[3], all.cx);
  // A limit inside the pair keeps only "a".
  ASSERT_TRUE(GetTextExtentExPointW(c.dc(), text, 4, extents[1] - 1, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 1);
  // A limit equal to the extent still fits, so the count jumps straight from 1 to 3.
  ASSERT_TRUE(GetTextExtentExPointW(c.dc(), text, 4, extents[1], &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 3);
  SIZE empty{};
  EXPECT_TRUE(GetTextExtentPoint32W(c.dc(), u"", 0, &empty));
  EXPECT_EQ(empty.cx, 0);
  // 32768 is one more than the largest signed 16-bit value. This length and the negative one are
  // refused, while the zero length above succeeds with width 0.
  std::u16string huge(32768, u'x');
  EXPECT_FALSE(GetTextExtentPoint32W(c.dc(), huge.c_str(), 32768, &empty));
  EXPECT_FALSE(GetTextExtentPoint32W(c.dc(), u"x", -1, &empty));
}

TEST(GdiText, DrawTextCalcRect) {
  canvas c(2, 2);
  with_font f(c.dc(), make_font(u"MS Sans Serif", -13));
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc(), &tm);
  // Measures with the font selected above, so the expected widths follow the font and need no
  // fixed numbers.
  auto width = [&](const char16_t* s) {
    SIZE z{};
    GetTextExtentPoint32W(c.dc(), s, int(std::char_traits<char16_t>::length(s)), &z);
    return z.cx;
  };
  struct calc_case {
    const char* what;
    const char16_t* text;
    UINT format;
    LONG box_width;
    LONG want_width, want_lines;
  };
  // Two lines are as wide as the wider one. Wrapped text keeps the given box width, so the long
  // word reports 5 although it is wider. In the prefix row && counts as one & and the single &
  // takes no width. A wanted width of 0 marks the tab row, which is checked against a lower bound
  // instead.
  const calc_case cases[] = {
      {"single line", u"Hello world", DT_SINGLELINE, 500, width(u"Hello world"), 1},
      {"two lines", u"Hello\r\nworld", 0, 500, std::max(width(u"Hello"), width(u"world")), 2},
      {"wrap keeps the width", u"one two one two", DT_WORDBREAK, width(u"one two") + 2, width(u"one two") + 2, 2},
      {"long word overflows", u"unbreakable", DT_WORDBREAK, 5, 5, 1},
      {"prefix", u"&Open && close", DT_SINGLELINE, 500, width(u"Open & close"), 1},
      {"no prefix", u"&Open", DT_SINGLELINE | DT_NOPREFIX, 500, width(u"&Open"), 1},
      {"ellipsis", u"A long caption here", DT_SINGLELINE | DT_END_ELLIPSIS, width(u"A long..."),
       width(u"A long..."), 1},
      {"tabs", u"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 500, 0, 1},
  };
  for (const calc_case& k : cases) {
    // The rectangle starts with no height, so the bottom checked below has to come from the call.
    // The offset of (10, 20) shows that left and top are kept.
    RECT r{10, 20, 10 + k.box_width, 20};
    const int h = DrawTextW(c.dc(), k.text, -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight * k.want_lines) << k.what;
    EXPECT_EQ(r.left, 10) << k.what;
    EXPECT_EQ(r.top, 20) << k.what;
    EXPECT_EQ(r.bottom, 20 + tm.tmHeight * k.want_lines) << k.what;
    if (k.want_width) {
      EXPECT_EQ(r.right - r.left, k.want_width) << k.what;
    } else {
      // A tab reaches the next stop of eight average characters.
      EXPECT_GE(r.right - r.left, 8 * tm.tmAveCharWidth) << k.what;
    }
  }
}

TEST(GdiText, TextOutDrawsInsideItsCellWithTheBackground) {
  canvas c(60, 20);
  with_font f(c.dc(), make_font(u"MS Sans Serif", -13));
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SetTextColor(c.dc(), RGB(255, 0, 0));
  ASSERT_TRUE(TextOutW(c.dc(), 5, 2, u"Ab", 2));
  SIZE s{};
  GetTextExtentPoint32W(c.dc(), u"Ab", 2, &s);
  const auto pic = c.picture();
  bool ink = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      // The cell is half open: it begins at (5, 2) and ends just before the measured width and
      // height.
      const bool in_cell = x >= 5 && x < 5 + s.cx && y >= 2 && y < 2 + s.cy;
      if (!in_cell) {
        EXPECT_EQ(pic[size_t(y)][size_t(x)], '.') << x << "," << y;
      }
      // Any shade other than pure background counts as ink, so antialiased edges are enough.
      if (in_cell && pic[size_t(y)][size_t(x)] != 'b') ink = true;
    }
  EXPECT_TRUE(ink);
  // Right alignment ends the text at the reference point.
  canvas d(60, 20);
  {
    with_font g(d.dc(), make_font(u"MS Sans Serif", -13));
    SetBkColor(d.dc(), RGB(0, 0, 255));
    SetTextAlign(d.dc(), TA_RIGHT | TA_TOP);
    TextOutW(d.dc(), 40, 2, u"Ab", 2);
  }
  // With the reference point at 40 the cell fills columns 40 - s.cx to 39, so its first column
  // shows the background and column 40 stays white. The width measured on the first canvas applies
  // because the font is the same.
  EXPECT_EQ(d.picture()[5][size_t(40 - s.cx)], 'b');
  EXPECT_EQ(d.picture()[5][40], '.');
}

TEST(GdiText, TransparentTextOnlyInks) {
  canvas c(40, 20);
  with_font f(c.dc(), make_font(u"Courier New", -13));
  SetBkMode(c.dc(), TRANSPARENT);
  // A background colour that would stand out is set on purpose: if the mode were ignored, blue
  // cells would appear in the count below.
  SetBkColor(c.dc(), RGB(0, 0, 255));
  TextOutW(c.dc(), 2, 2, u"I", 1);
  int blue = 0, other = 0;
  for (const std::string& row : c.picture())
    for (char ch : row) {
      blue += ch == 'b';
      other += ch != '.' && ch != 'b';
    }
  EXPECT_EQ(blue, 0);
  // Without this check the test would also pass when nothing was drawn.
  EXPECT_GT(other, 0);
}

// Fonts far past any bitmap (a damaged file's, a script's) draw nothing and
// return: their glyph boxes are refused, their sizes stop growing (a height
// of 2^30 once threw out of the drawing call, -2^31 had no positive size).
TEST(GdiText, AbsurdFontSizesDrawNothingAndReturn) {
  for (int height : {1 << 30, -(1 << 30), INT32_MIN, INT32_MAX, 40000}) {
    canvas c(16, 16);
    with_font f(c.dc(), make_font(u"Arial", height));
    // Success is expected even where no glyph can be drawn, and the metrics below must still
    // report a positive height.
    EXPECT_TRUE(TextOutW(c.dc(), 0, 0, u"Ab", 2)) << height;
    RECT r{0, 0, 16, 16};
    DrawTextW(c.dc(), u"a\tb", 3, &r, DT_EXPANDTABS);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(c.dc(), &tm)) << height;
    EXPECT_GT(tm.tmHeight, 0) << height;
  }
}

TEST(GdiText, FontListIsFixedAndSorted) {
  std::vector<std::u16string> names;
  // A lambda without captures converts to the plain callback pointer the call takes, so the vector
  // travels through the LPARAM.
  auto collect = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(lf->lfFaceName);
    // A nonzero result asks for the next font; 0 would end the enumeration after the first.
    return 1;
  };
  EnumFontFamiliesW(HDC{}, nullptr, collect, LPARAM(&names));
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), u"Times New Roman"), names.end());
  names.clear();
  // The lower-case name still finds the family, which is reported in its own spelling.
  EnumFontFamiliesW(HDC{}, u"courier new", collect, LPARAM(&names));
  EXPECT_EQ(names, std::vector<std::u16string>{u"Courier New"});
}

TEST(GdiText, DialogBaseUnitsFollowTheFont) {
  HFONT f = make_font(u"MS Shell Dlg", -11);
  // The units come back by value, so the font can be deleted before they are checked.
  const SIZE u = plat_dialog_base_units(f);
  DeleteObject(f);
  EXPECT_EQ(u.cy, 13);
  EXPECT_GT(u.cx, 4);
  EXPECT_LT(u.cx, 9);
  const LONG base = GetDialogBaseUnits();
  // Both units are packed into one value, the horizontal one in the low word and the vertical one
  // in the high word.
  EXPECT_GT(base & 0xFFFF, 0);
  EXPECT_GT(base >> 16, 0);
}

TEST(GdiText, EscapementTurnsTheRun) {
  // At 900 the text runs upwards from the reference point.
  canvas c(40, 60);
  LOGFONTW lf{};
  lf.lfHeight = -13;
  // Angles are in tenths of a degree, counterclockwise, so 900 is a quarter turn.
  lf.lfEscapement = lf.lfOrientation = 900;
  std::char_traits<char16_t>::copy(lf.lfFaceName, u"Arial", 6);
  with_font f(c.dc(), CreateFontIndirectW(&lf));
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextAlign(c.dc(), TA_LEFT | TA_BASELINE);
  TextOutW(c.dc(), 20, 55, u"HHHH", 4);
  // Starts inside out, so the first inked pixel sets all four sides. If nothing is drawn, both
  // differences are -100 and the taller-than-wide check fails.
  RECT ink{99, 99, -1, -1};
  const auto pic = c.picture();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x)
      if (pic[size_t(y)][size_t(x)] != '.') {
        // Right and bottom are one past the last inked pixel, so the limits of 21 and 56 below
        // allow ink up to column 20 and row 55.
        ink.left = std::min<LONG>(ink.left, x), ink.right = std::max<LONG>(ink.right, x + 1);
        ink.top = std::min<LONG>(ink.top, y), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);  // taller than wide
  EXPECT_LE(ink.bottom, 56);
  EXPECT_LE(ink.right, 21);  // the glyphs' tops point left of the baseline
}

TEST(GdiText, UpdateCpAdvancesTheCurrentPosition) {
  canvas c(80, 20);
  with_font f(c.dc(), make_font(u"MS Sans Serif", -13));
  SIZE s{};
  GetTextExtentPoint32W(c.dc(), u"abc", 3, &s);
  SetTextAlign(c.dc(), TA_UPDATECP);
  MoveToEx(c.dc(), 4, 2, nullptr);
  // The point (70, 70) lies below the 20 pixel canvas. The text starts at the current position (4,
  // 2) instead, and x then moves on by the measured width while y stays.
  TextOutW(c.dc(), 70, 70, u"abc", 3);  // x and y are ignored
  POINT p{};
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 4 + s.cx);
  EXPECT_EQ(p.y, 2);
}

TEST(GdiText, DisabledTextIsEmbossedAndGreyTextIsGrey) {
  canvas c(40, 20, GetSysColor(COLOR_3DFACE));
  with_font f(c.dc(), make_font(u"MS Sans Serif", -13));
  // The text length and the size are passed as 0, so the call has to work them out from the
  // string.
  ASSERT_TRUE(DrawStateW(c.dc(), HBRUSH{}, nullptr, LPARAM(u"Ab"), 0, 2, 2, 0, 0, DST_TEXT | DSS_DISABLED));
  // Glyph edges are antialiased: look for darker and brighter greys.
  const uint32_t face = 0xD4D0C8;
  bool shadow = false, highlight = false;
  for (uint32_t p : c.pixels()) {
    const int r = int(p >> 16 & 0xFF), gr = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    // The face colour has three unequal channels, so untouched background cannot pass for shadow;
    // a neutral grey below 0xC0 can.
    shadow |= r < 0xC0 && r == gr && gr == b;
    // Highlight must be brighter than the face in all three channels.
    highlight |= p != face && r > 0xD4 && gr > 0xD0 && b > 0xC8;
  }
  EXPECT_TRUE(shadow);
  EXPECT_TRUE(highlight);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));  // the state is restored
  canvas g(40, 20);
  with_font gf(g.dc(), make_font(u"MS Sans Serif", -13));
  ASSERT_TRUE(GrayStringW(g.dc(), HBRUSH{}, nullptr, LPARAM(u"Ab"), 2, 2, 2, 0, 0));
  bool grey = false, black = false;
  for (uint32_t p : g.pixels()) {
    grey |= p != 0xFFFFFF;
    // The default text colour is black, so a low byte under 0x80 would mean that the string was
    // drawn without being greyed.
    black |= (p & 0xFF) < 0x80;  // nothing darker than the grey text colour
  }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black);
  // There is neither a string nor a callback here, so nothing can be drawn and the call fails.
  EXPECT_FALSE(DrawStateW(g.dc(), HBRUSH{}, nullptr, 0, 0, 0, 0, 0, 0, DST_TEXT));
}

// A complex item draws at its own origin, which DrawStateW moves to (x, y);
// disabled, it is drawn twice: highlight one pixel down and right, then
// shadow in place. The context's origin is given back.
BOOL dot_at_origin(HDC dc, LPARAM, WPARAM, int, int) { return SetPixel(dc, 0, 0, GetTextColor(dc)) != CLR_INVALID; }

TEST(GdiText, ComplexStateItemsDrawAtTheirPlace) {
  canvas c(16, 16);
  // The callback paints (0, 0) in its own coordinates, so a dot at (5, 7) and a white corner prove
  // that the origin was moved. Its colour is the context's default black text colour.
  ASSERT_TRUE(DrawStateW(c.dc(), HBRUSH{}, dot_at_origin, 0, 0, 5, 7, 1, 1, DST_COMPLEX));
  EXPECT_EQ(c.at(5, 7), RGB(0, 0, 0));
  EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255));
  // On black, both the highlight and the shadow dot differ from the background.
  canvas d(16, 16, RGB(0, 0, 0));
  ASSERT_TRUE(DrawStateW(d.dc(), HBRUSH{}, dot_at_origin, 0, 0, 5, 7, 1, 1, DST_COMPLEX | DSS_DISABLED));
  EXPECT_EQ(d.at(6, 8), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(d.at(5, 7), GetSysColor(COLOR_3DSHADOW));
  // Starts at (1, 1), so the zeros checked below must have been written by the call.
  POINT org{1, 1};
  GetViewportOrgEx(d.dc(), &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(org.y, 0);
}
