#include "platform/gdi/font_metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdi/dib.h"
#include "platform/gdi/stock.h"

namespace gdi {

namespace {

// Text asks for the advances of the same few characters at the same few
// sizes over and over (every label of a diagram): those of the ASCII
// characters are kept per face and size, on each thread, for the last few
// sizes. Faces stay open for the process, so a face's address names it.
struct ascii_advances {
  const face_entry* face = nullptr;
  double em = 0;
  std::array<int, 128> advance;
};
constexpr size_t advance_sizes = 8;
constexpr int UNMEASURED = std::numeric_limits<int>::min();
thread_local std::array<ascii_advances, advance_sizes> advance_cache;
thread_local size_t advance_next = 0;

int measured_advance(const font_instance& f, char32_t c) {
  long adv = 0;
  if (!face_advance(f.fc, f.glyph(c), &adv)) return 0;
  return int(std::lround(double(adv) * f.em / measures(f.fc).units_per_em));
}

}  // namespace

int font_instance::advance(char32_t c) const {
  if (!fc) return 0;
  if (c >= 128) return measured_advance(*this, c);
  ascii_advances* kept_sizes = nullptr;
  for (ascii_advances& a : advance_cache)
    if (a.face == fc.entry && a.em == em) kept_sizes = &a;
  if (!kept_sizes) {
    kept_sizes = &advance_cache[advance_next];
    advance_next = (advance_next + 1) % advance_sizes;
    kept_sizes->face = fc.entry;
    kept_sizes->em = em;
    kept_sizes->advance.fill(UNMEASURED);
  }
  int& kept_advance = kept_sizes->advance[c];
  if (kept_advance == UNMEASURED) kept_advance = measured_advance(*this, c);
  return kept_advance;
}

unsigned font_instance::glyph(char32_t c) const { return face_glyph(fc, c); }

namespace {

// Drawing asks for the same few fonts again and again (every label of a
// diagram); the metrics of the last ones are kept, keyed by the logical font
// and its device height. Faces stay open for the process, so a kept
// instance never dangles.
struct kept_instance {
  LOGFONTW log{};
  int height = 0;
  font_instance f;
  bool used = false;
};
constexpr size_t kept_count = 8;
thread_local std::array<kept_instance, kept_count> kept;
thread_local size_t kept_next = 0;

bool build_instance(const LOGFONTW& log, int h, font_instance& out);

}  // namespace

bool make_instance(const LOGFONTW& log, const dc_state* st, font_instance& out) {
  const int h = st ? height_to_device(*st, log.lfHeight) : log.lfHeight;
  for (const kept_instance& k : kept)
    if (k.used && k.height == h && std::memcmp(&k.log, &log, sizeof log) == 0) {
      out = k.f;
      return true;
    }
  if (!build_instance(log, h, out)) return false;
  kept_instance& slot = kept[kept_next];
  kept_next = (kept_next + 1) % kept_count;
  slot.log = log;
  slot.height = h;
  slot.f = out;
  slot.used = true;
  return true;
}

namespace {

bool build_instance(const LOGFONTW& log, int h, font_instance& out) {
  out = font_instance{};
  out.log = log;
  out.fam = map_face(log.lfFaceName);
  out.weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
  out.italic = log.lfItalic != 0;
  out.underline = log.lfUnderline != 0;
  out.strike_out = log.lfStrikeOut != 0;
  out.escapement = log.lfEscapement;
  out.fc = load_face(out.fam, out.weight >= 600, out.italic);
  if (!out.fc) return false;
  const face_measures& m = measures(out.fc);
  const double upem = m.units_per_em;
  const double win_ascent = m.win_ascent;
  const double win_descent = m.win_descent;
  // Height 0 asks for the default size: a 16-pixel cell.
  if (h == 0) h = 16;
  // Negative: the em height; positive: the cell height (ascent + descent).
  // Far past any bitmap a font could draw into, the size stops growing (and
  // -2^31 has no positive int).
  out.em = std::min(h < 0 ? -double(h) : double(h) * upem / (win_ascent + win_descent), double(max_bitmap_side));
  const double s = out.em / upem;
  out.ascent = int(std::lround(win_ascent * s));
  out.descent = int(std::lround(win_descent * s));
  out.height = out.ascent + out.descent;
  out.internal_leading = std::max(0, out.height - int(std::lround(out.em)));
  if (m.has_hhea) {
    const double gap = m.line_gap - ((win_ascent + win_descent) - (m.hhea_ascender - m.hhea_descender));
    out.external_leading = std::max(0, int(std::lround(gap * s)));
  }
  out.ave_width = int(std::lround(m.avg_char_width * s));
  out.max_width = int(std::lround(m.max_advance * s));
  out.underline_thickness = std::max(1, int(std::lround(m.underline_thickness * s)));
  out.underline_pos = std::max(1, int(std::lround(-m.underline_position * s)));
  out.strike_pos = int(std::lround(m.strikeout_position * s));
  return true;
}

}  // namespace

bool current_instance(dc& d, font_instance& out) {
  const font* f = get<font>(d.st.font);
  if (!f) f = get<font>(stock_object(SYSTEM_FONT));
  return f && make_instance(f->log, &d.st, out);
}

std::vector<text_char> decode_units(const char16_t* text, int count) {
  std::vector<text_char> out;
  out.reserve(size_t(std::max(count, 0)));  // texts are measured and drawn at every paint: one allocation each
  for (int i = 0; i < count;) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(text_char{0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), i, 2});
      i += 2;
    } else {
      out.push_back(text_char{(u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(u), i, 1});
      ++i;
    }
  }
  return out;
}

int text_width(const font_instance& f, const std::vector<text_char>& chars) {
  int w = 0;
  for (const text_char& c : chars) w += f.advance(c.c);
  return w;
}

TEXTMETRICW text_metrics(const font_instance& f) {
  TEXTMETRICW tm{};
  tm.tmHeight = f.height;
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  tm.tmInternalLeading = f.internal_leading;
  tm.tmExternalLeading = f.external_leading;
  tm.tmAveCharWidth = f.ave_width;
  tm.tmMaxCharWidth = f.max_width;
  tm.tmWeight = f.weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f.italic ? 255 : 0;
  tm.tmUnderlined = f.underline ? 255 : 0;
  tm.tmStruckOut = f.strike_out ? 255 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch (the Windows convention).
  const BYTE pitch = f.fam == family::mono ? 0 : TMPF_FIXED_PITCH;
  const BYTE fam = f.fam == family::serif ? FF_ROMAN : f.fam == family::mono ? FF_MODERN : FF_SWISS;
  tm.tmPitchAndFamily = BYTE(pitch | TMPF_VECTOR | TMPF_TRUETYPE | fam);
  tm.tmCharSet = f.log.lfCharSet;
  return tm;
}

}  // namespace gdi
