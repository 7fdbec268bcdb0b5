#pragma once
// The DejaVu faces behind every Windows face name. Each file is found once
// (Debian's fonts-dejavu-core path, else fontconfig by exact family and
// style) and kept open for the life of the process. A missing file is an
// error reported once on stderr; no other face stands in for it.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace gdi {

enum class family { sans, serif, mono };

// The DejaVu family for a Windows face name (case-insensitive).
family map_face(const char16_t* name);

struct face {
  FT_Face ft = nullptr;
};
// A null face when the file cannot be found or read.
face load_face(family f, bool bold, bool italic);
// The drawing library's face over `f`, made when text is first drawn in it
// (measuring needs the FreeType face alone); null for a null face.
cairo_font_face_t* drawing_face(const face& f);

// FreeType faces are not thread-safe: text work holds this lock.
std::recursive_mutex& font_lock();

}  // namespace gdi
