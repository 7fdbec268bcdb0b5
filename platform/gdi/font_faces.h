#pragma once
// The DejaVu faces behind every Windows face name. Each file is found once
// (Debian's fonts-dejavu-core path, else fontconfig by exact family and
// style) and kept for the life of the process. A missing file is an error
// reported once on stderr; no other face stands in for it.
//
// Text is measured from the face's own tables (sfnt_metrics.h); FreeType
// opens the face only when text is first drawn in it (or to measure a file
// the table reader does not take), so a program that measures text and
// draws none never binds FreeType.
#include <cairo.h>

#include <mutex>

namespace gdi {

enum class family { sans, serif, mono };

// The DejaVu family for a Windows face name (case-insensitive).
family map_face(const char16_t* name);

struct face_entry;
// A face found and read; null when the file cannot be found or read. Faces
// live for the process, so the entry's address names the face.
struct face {
  const face_entry* entry = nullptr;
  explicit operator bool() const { return entry != nullptr; }
};
face load_face(family f, bool bold, bool italic);

// What measuring needs of a face, in font units.
struct face_measures {
  double units_per_em = 0;
  // OS/2's Windows ascent and descent, else the face's ascender and descender.
  double win_ascent = 0, win_descent = 0;
  bool has_hhea = false;
  double line_gap = 0, hhea_ascender = 0, hhea_descender = 0;
  // OS/2's average width, else half the widest advance.
  double avg_char_width = 0;
  double max_advance = 0;
  // post's underline, else a fourteenth of an em thick a tenth below.
  double underline_thickness = 0, underline_position = 0;
  // OS/2's strike-out, else a quarter em.
  double strikeout_position = 0;
};
const face_measures& measures(face f);
// The glyph of a character in the face's Unicode map (0: none).
unsigned face_glyph(face f, char32_t c);
// A glyph's advance in font units; false for a glyph the face lacks.
bool face_advance(face f, unsigned glyph, long* units);

// The drawing library's face over `f`, made when text is first drawn in it
// (FreeType is bound and the face opened then); null for a null face or
// when FreeType or the file cannot be opened.
cairo_font_face_t* drawing_face(const face& f);

// FreeType faces are not thread-safe: text work holds this lock.
std::recursive_mutex& font_lock();

}  // namespace gdi
