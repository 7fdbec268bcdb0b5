// Finished pages as a PDF file through Cairo's PDF surface: one PDF page of
// the paper's size (in points) per page, drawn as paths and glyphs.
#include <cairo-pdf.h>

#include "platform/gdi/vector_render.h"
#include "platform/printing/printers.h"

bool plat_write_pdf(const std::string& path, const plat_page_geometry& page,
                    const std::vector<std::shared_ptr<metafile::display_list>>& pages) {
  const double scale = 72.0 / page.dpi;
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), page.width * scale, page.height * scale);
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    return false;
  }
  cairo_t* cr = cairo_create(pdf);
  for (const auto& list : pages) {
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, page.left, page.top);
    gdi::render_display_list_vector(cr, *list);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}
