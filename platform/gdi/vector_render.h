#pragma once
// Drawing a display list with Cairo's own vector operations (for PDF
// pages): shapes as paths, text as glyphs of the same faces and advances as
// on screen, so a PDF holds text that can be searched and copied. The list's
// device pixels are the units; the caller scales the context.
#include <cairo.h>

#include "platform/metafile/display_list.h"

namespace gdi {

void render_display_list_vector(cairo_t* cr, const metafile::display_list& list);

}  // namespace gdi
