#include "platform/gdi/font_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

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
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string find_file(const face_file& f) {
  const std::string debian = std::string("/usr/share/fonts/truetype/dejavu/") + f.file;
  if (exists(debian)) return debian;
  std::string found;
  // fontconfig is bound only here: without it the face is not found.
  if (!plat_lazy_bind(delvo_lazy_fontconfig)) return found;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.family));
  FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(f.style));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  // Only the exact family and style will do.
  for (int i = 0; set && i < set->nfont && found.empty(); ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && exists(reinterpret_cast<char*>(file)))
      found = reinterpret_cast<char*>(file);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

struct face_cache {
  FT_Library lib = nullptr;
  face faces[3][2][2];
  cairo_font_face_t* drawing[3][2][2] = {};
  bool tried[3][2][2] = {};
};

face_cache& cache() {
  static face_cache* c = [] {
    auto* fc = new face_cache;  // process lifetime: faces stay open
    // FreeType is bound at the first face asked for; without it no text is
    // measured or drawn, which is said once.
    std::string why;
    if (!plat_lazy_bind(delvo_lazy_freetype, &why))
      std::fprintf(stderr, "delvo: text cannot be measured or drawn: %s\n",
                   plat_lazy_missing_text(delvo_lazy_freetype, why).c_str());
    else if (FT_Init_FreeType(&fc->lib) != 0)
      fc->lib = nullptr;
    return fc;
  }();
  return *c;
}

}  // namespace

std::recursive_mutex& font_lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

family map_face(const char16_t* name) {
  if (!name) return family::sans;
  std::u16string n;
  for (int i = 0; i < 32 && name[i]; ++i) n.push_back(name[i]);
  auto is = [&](const char* s) {
    std::u16string t(s, s + std::char_traits<char>::length(s));
    return plat_equal_nocase(std::u16string_view(n), std::u16string_view(t));
  };
  if (is("Times New Roman") || is("Times") || is("Georgia") || is("MS Serif")) return family::serif;
  if (is("Courier") || is("Courier New") || is("Consolas") || is("Lucida Console") || is("Terminal") ||
      is("Fixedsys"))
    return family::mono;
  return family::sans;
}

face load_face(family f, bool bold, bool italic) {
  std::lock_guard guard(font_lock());
  face_cache& c = cache();
  const int a = int(f), b = bold ? 1 : 0, i = italic ? 1 : 0;
  if (!c.tried[a][b][i]) {
    c.tried[a][b][i] = true;
    const face_file& ff = files[a][b][i];
    const std::string path = find_file(ff);
    FT_Face ft = nullptr;
    if (c.lib && !path.empty() && FT_New_Face(c.lib, path.c_str(), 0, &ft) == 0) {
      c.faces[a][b][i].ft = ft;
    } else if (c.lib) {
      std::fprintf(stderr, "delvo: font file %s (%s %s) not found; install fonts-dejavu-core\n", ff.file, ff.family,
                   ff.style);
    }
  }
  return c.faces[a][b][i];
}

cairo_font_face_t* drawing_face(const face& f) {
  if (!f.ft) return nullptr;
  std::lock_guard guard(font_lock());
  face_cache& c = cache();
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < 2; ++i)
        if (c.faces[a][b][i].ft == f.ft) {
          cairo_font_face_t*& d = c.drawing[a][b][i];
          if (!d) d = cairo_ft_font_face_create_for_ft_face(f.ft, FT_LOAD_NO_HINTING);
          return d;
        }
  return nullptr;
}

}  // namespace gdi
