/*
 * Finds, measures and opens the DejaVu font files that take the place of Windows faces. A face
 * name is mapped to a family, and load_face turns family, weight and slant into an entry cached
 * for the life of the process. Glyph and advance lookups then use the font tables read directly,
 * or FreeType for a file the table reader refuses. drawing_face adds the cairo face on first use.
 * The cache and the lazily opened FreeType faces are shared state changed under font_lock.
 */
#include "platform/gdi/font_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "platform/gdi/sfnt_metrics.h"
#include "platform/loader/lazy_library.h"
#include "platform/text/casefold.h"

namespace gdi {
namespace {

struct face_file {
  const char* family;
  const char* style;
  const char* file;
};

// [family][bold][italic]
constexpr face_file files[3][2][2] = {
    {{{"DejaVu Sans", "Book", "DejaVuSans.ttf"}, {"DejaVu Sans", "Oblique", "DejaVuSans-Oblique.ttf"}},
     {{"DejaVu Sans", "Bold", "DejaVuSans-Bold.ttf"}, {"DejaVu Sans", "Bold Oblique", "DejaVuSans-BoldOblique.ttf"}}},
    {{{"DejaVu Serif", "Book", "DejaVuSerif.ttf"}, {"DejaVu Serif", "Italic", "DejaVuSerif-Italic.ttf"}},
     {{"DejaVu Serif", "Bold", "DejaVuSerif-Bold.ttf"}, {"DejaVu Serif", "Bold Italic", "DejaVuSerif-BoldItalic.ttf"}}},
    {{{"DejaVu Sans Mono", "Book", "DejaVuSansMono.ttf"}, {"DejaVu Sans Mono", "Oblique", "DejaVuSansMono-Oblique.ttf"}},
     {{"DejaVu Sans Mono", "Bold", "DejaVuSansMono-Bold.ttf"},
      {"DejaVu Sans Mono", "Bold Oblique", "DejaVuSansMono-BoldOblique.ttf"}}},
};

bool exists(const std::string& path) {
  // The file type is checked as well, so a directory of the same name does not pass for a font.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string debian_file(const face_file& f) { return std::string("/usr/share/fonts/truetype/dejavu/") + f.file; }

std::string find_file(const face_file& f) {
  const std::string debian = debian_file(f);
  if (exists(debian)) return debian;
  std::string found;
  // fontconfig is bound only here: without it the face is not found.
  if (!plat_lazy_bind(delvo_lazy_fontconfig)) return found;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.family));
  FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(f.style));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
  // FcFontList returns only fonts that match the pattern, where a best-match query would
  // substitute the nearest font.
  FcFontSet* set = FcFontList(nullptr, pat, os);
  // Only the exact family and style will do.
  for (int i = 0; set && i < set->nfont && found.empty(); ++i) {
    FcChar8* file = nullptr;
    // The string belongs to the font set, so it is copied into found before the set is destroyed.
    // The existence check passes over entries whose file has since gone.
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && exists(reinterpret_cast<char*>(file)))
      found = reinterpret_cast<char*>(file);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

}  // namespace

// A face found: its file, what measuring needs of it, and FreeType's face
// and the drawing library's over it once text is drawn.
struct face_entry {
  std::string path;
  // Chooses the source of glyphs and advances for the entry's whole life: tables when true,
  // otherwise ft, which load_face has then already opened.
  bool from_tables = false;
  sfnt_metrics tables;
  face_measures measures;
  // These three are mutable because callers hold a const entry, while drawing_face fills them in
  // later under font_lock.
  mutable FT_Face ft = nullptr;
  // Set before the attempt, so a file that failed to open is not tried again at each drawing.
  mutable bool ft_tried = false;
  mutable cairo_font_face_t* drawing = nullptr;
};

namespace {

struct face_cache {
  FT_Library lib = nullptr;
  bool lib_tried = false;
  face_entry* entries[3][2][2] = {};
  // A tried slot with a null entry records a failure, which keeps the search and its message from
  // repeating.
  bool tried[3][2][2] = {};
};

face_cache& cache() {
  static face_cache* c = new face_cache;  // process lifetime: faces stay open
  return *c;
}

// FreeType, bound when a face is first opened through it; without it no
// text is drawn (or measured, for a file only FreeType reads), which is
// said once. The caller holds font_lock.
FT_Library freetype(const char* what) {
  face_cache& c = cache();
  if (!c.lib_tried) {
    // Marked first, so a failed binding is neither retried nor reported again; the message carries
    // the purpose given by the first caller.
    c.lib_tried = true;
    std::string why;
    if (!plat_lazy_bind(delvo_lazy_freetype, &why))
      std::fprintf(stderr, "delvo: %s: %s\n", what, plat_lazy_missing_text(delvo_lazy_freetype, why).c_str());
    else if (FT_Init_FreeType(&c.lib) != 0)
      c.lib = nullptr;
  }
  return c.lib;
}

FT_Face open_freetype_face(const std::string& path, const char* what) {
  FT_Library lib = freetype(what);
  FT_Face ft = nullptr;
  // Index 0 takes the first face in the file. A failed open yields null, as does a missing
  // library.
  if (lib && FT_New_Face(lib, path.c_str(), 0, &ft) != 0) ft = nullptr;
  return ft;
}

void measures_from_tables(face_entry& e) {
  const sfnt_metrics& t = e.tables;
  face_measures& m = e.measures;
  m.units_per_em = t.units_per_em;
  m.win_ascent = t.win_ascent;
  m.win_descent = t.win_descent;
  m.has_hhea = true;
  m.line_gap = t.line_gap;
  m.hhea_ascender = t.ascender;
  m.hhea_descender = t.descender;
  m.avg_char_width = t.avg_char_width;
  // FreeType keeps the widest advance as a signed short.
  m.max_advance = int16_t(t.max_advance);
  m.underline_thickness = t.underline_thickness;
  m.underline_position = t.underline_position;
  m.strikeout_position = t.strikeout_position;
}

// Needs e.ft to be open. A table the file lacks comes back null, and each value that depends on it
// then has a fallback from the face's general fields or its em size.
void measures_from_freetype(face_entry& e) {
  FT_Face ft = e.ft;
  face_measures& m = e.measures;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  const double upem = ft->units_per_EM;
  m.units_per_em = upem;
  m.win_ascent = os2 ? os2->usWinAscent : ft->ascender;
  // FreeType's descender is negative below the baseline, while the Windows descent is a positive
  // distance, hence the sign change.
  m.win_descent = os2 ? os2->usWinDescent : -ft->descender;
  m.has_hhea = hhea != nullptr;
  if (hhea) {
    m.line_gap = hhea->Line_Gap;
    m.hhea_ascender = hhea->Ascender;
    m.hhea_descender = hhea->Descender;
  }
  m.avg_char_width = os2 ? os2->xAvgCharWidth : ft->max_advance_width / 2;
  m.max_advance = ft->max_advance_width;
  m.underline_thickness = post ? post->underlineThickness : upem / 14;
  // Negative means below the baseline: an em of 2048 puts the line at -204.8.
  m.underline_position = post ? post->underlinePosition : -upem / 10;
  m.strikeout_position = os2 ? os2->yStrikeoutPosition : upem / 4;
}

}  // namespace

std::recursive_mutex& font_lock() {
  // Recursive, so that a thread already holding the lock for text work can call load_face or the
  // lookups, which take it again. It is never destroyed, so it still exists during process exit.
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

family map_face(const char16_t* name) {
  if (!name) return family::sans;
  std::u16string n;
  // Stops after 32 units even without a terminator, the size of a LOGFONTW face name.
  for (int i = 0; i < 32 && name[i]; ++i) n.push_back(name[i]);
  auto is = [&](const char* s) {
    std::u16string t(s, s + std::char_traits<char>::length(s));
    return plat_equal_nocase(std::u16string_view(n), std::u16string_view(t));
  };
  if (is("Times New Roman") || is("Times") || is("Georgia") || is("MS Serif")) return family::serif;
  if (is("Courier") || is("Courier New") || is("Consolas") || is("Lucida Console") || is("Terminal") ||
      is("Fixedsys"))
    return family::mono;
  // Names not listed above, such as "Arial" or "Segoe UI", fall to the sans family.
  return family::sans;
}

face load_face(family f, bool bold, bool italic) {
  std::lock_guard guard(font_lock());
  face_cache& c = cache();
  // The family's numeric value indexes the tables, so the enum's order must match that of files.
  // Serif, bold and italic give [1][1][1], DejaVuSerif-BoldItalic.ttf.
  const int a = int(f), b = bold ? 1 : 0, i = italic ? 1 : 0;
  if (!c.tried[a][b][i]) {
    c.tried[a][b][i] = true;
    const face_file& ff = files[a][b][i];
    auto* e = new face_entry;
    // The face where Debian puts it is read straight away: reading it says
    // it is there. Elsewhere, or in a form only FreeType reads, it is looked
    // for.
    bool read = read_sfnt_metrics(debian_file(ff), e->tables);
    if (read) {
      e->path = debian_file(ff);
    } else {
      e->path = find_file(ff);
      read = !e->path.empty() && read_sfnt_metrics(e->path, e->tables);
    }
    if (read) {
      e->from_tables = true;
      measures_from_tables(*e);
    } else if (!e->path.empty()) {
      // Marks the open as done, so drawing_face reuses this face or accepts its failure instead of
      // opening the file again.
      e->ft_tried = true;
      e->ft = open_freetype_face(e->path, "text cannot be measured or drawn");
      if (e->ft) measures_from_freetype(*e);
    }
    if (e->from_tables || e->ft) {
      c.entries[a][b][i] = e;
    } else {
      // When the file was found but FreeType is absent, a "not found" message would mislead, so it
      // is held back.
      if (e->path.empty() || c.lib)
        std::fprintf(stderr, "delvo: font file %s (%s %s) not found; install fonts-dejavu-core\n", ff.file,
                     ff.family, ff.style);
      delete e;
    }
  }
  return face{c.entries[a][b][i]};
}

// The face must not be null; unlike the lookups below, this one does not check.
const face_measures& measures(face f) { return f.entry->measures; }

unsigned face_glyph(face f, char32_t c) {
  if (!f) return 0;
  // The tables were filled in by load_face and are read without the lock, which only the FreeType
  // path takes.
  if (f.entry->from_tables) return f.entry->tables.glyph(c);
  std::lock_guard guard(font_lock());
  return FT_Get_Char_Index(f.entry->ft, c);
}

bool face_advance(face f, unsigned glyph, long* units) {
  if (!f) return false;
  if (f.entry->from_tables) {
    int advance = 0;
    if (!f.entry->tables.advance(glyph, &advance)) return false;
    *units = advance;
    return true;
  }
  std::lock_guard guard(font_lock());
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE gives the advance in font units, the same as the table path. On failure
  // *units is left unwritten.
  if (FT_Get_Advance(f.entry->ft, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return false;
  *units = long(advance);
  return true;
}

cairo_font_face_t* drawing_face(const face& f) {
  if (!f) return nullptr;
  std::lock_guard guard(font_lock());
  const face_entry& e = *f.entry;
  if (!e.drawing) {
    if (!e.ft && !e.ft_tried) {
      e.ft_tried = true;
      e.ft = open_freetype_face(e.path, "text cannot be drawn");
    }
    // Cairo does not take ownership of the FreeType face, which must outlive the cairo face; both
    // stay open until the process ends. Hinting is off, so glyphs keep the proportions of the
    // unhinted advances used for measuring.
    if (e.ft) e.drawing = cairo_ft_font_face_create_for_ft_face(e.ft, FT_LOAD_NO_HINTING);
  }
  return e.drawing;
}

}  // namespace gdi
