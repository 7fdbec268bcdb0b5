/*
 * Checks a drawn surface or bitmap against a stored PNG, pixel by pixel. Both public overloads end
 * in compare(), the bitmap one after copying its pixels into a temporary cairo surface. There
 * read_surface() brings the actual and the golden image to the same packed form without alpha, and
 * the two are compared under the given tolerance. Failures come back as assertion results, with
 * the actual image written out for a size or pixel mismatch.
 */
#include "tests/support/golden_image.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/gdi/png.h"
#include "platform/win32/gdi.h"

namespace delvo_test {
namespace {

namespace fs = std::filesystem;

// Rows from the top without padding: pixel (x, y) is px[y * w + x], as 0x00RRGGBB.
struct pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

// Fails on a null surface, one in an error state, or one that is not a 32-bit image. Alpha is
// masked off, so images that differ only in transparency count as equal.
bool read_surface(cairo_surface_t* s, pixels& out) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  // Cairo may still hold pending drawing; it must reach memory before the pixels are read
  // directly.
  cairo_surface_flush(s);
  out.w = cairo_image_surface_get_width(s);
  out.h = cairo_image_surface_get_height(s);
  // A row may take more bytes than its pixels need, so rows are stepped by stride, not by width.
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  const cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  out.px.resize(size_t(out.w) * size_t(out.h));
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      out.px[size_t(y) * size_t(out.w) + size_t(x)] =
          reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
  return true;
}

::testing::AssertionResult compare(cairo_surface_t* actual, const std::string& name, golden_tolerance tol) {
  const fs::path golden = fs::path(golden_folder()) / (name + ".png");
  pixels a;
  // Checked before the golden is looked for, so an unusable surface never becomes a new golden.
  if (!read_surface(actual, a)) return ::testing::AssertionFailure() << "no image to compare with " << golden;
  if (!fs::exists(golden)) {
    // A name may contain folders, which are made along with the golden folder itself.
    fs::create_directories(golden.parent_path());
    if (!save_png(actual, golden.string()))
      return ::testing::AssertionFailure() << "golden image " << golden << " is missing and could not be written";
    return ::testing::AssertionFailure() << "golden image " << golden
                                         << " was missing and has been written from this run; look at it, then run "
                                            "the test again";
  }
  // On failure cairo returns a surface in an error state rather than null; read_surface() rejects
  // it, and it can be destroyed like any other.
  cairo_surface_t* g = cairo_image_surface_create_from_png(golden.string().c_str());
  pixels e;
  const bool loaded = read_surface(g, e);
  cairo_surface_destroy(g);
  if (!loaded) return ::testing::AssertionFailure() << "golden image " << golden << " cannot be read";
  auto keep_actual = [&]() {
    const fs::path dir = fs::temp_directory_path() / "delvo-golden";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path out = dir / (name + ".actual.png");
    save_png(actual, out.string());
    return out.string();
  };
  // Must come before the loop, which walks both images by the bounds of the actual one.
  if (a.w != e.w || a.h != e.h)
    return ::testing::AssertionFailure() << name << ": size " << a.w << "x" << a.h << ", golden " << e.w << "x" << e.h
                                         << "; actual image saved as " << keep_actual();
  int bad = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const uint32_t p = a.px[size_t(y) * size_t(a.w) + size_t(x)], q = e.px[size_t(y) * size_t(e.w) + size_t(x)];
      // Shifts 0, 8 and 16 pick blue, green and red. With a tolerance of 8, 0x10 against 0x18
      // matches and 0x10 against 0x19 does not. The break counts a pixel once, however many
      // channels differ.
      for (int sh = 0; sh <= 16; sh += 8) {
        if (std::abs(int((p >> sh) & 0xFF) - int((q >> sh) & 0xFF)) > tol.channel) {
          if (bad++ == 0) first_x = x, first_y = y;
          break;
        }
      }
    }
  if (bad > tol.bad_pixels)
    return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ (first at " << first_x << ","
                                         << first_y << "); actual image saved as " << keep_actual();
  return ::testing::AssertionSuccess();
}

}  // namespace

std::string golden_folder() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("DELVO_GOLDEN_DIR"); env && *env) return env;
  // The source root comes from the build: __FILE__ may be relative to the
  // build folder (ccache rewrites paths), and tests run in other folders.
  return (fs::path(DELVO_SOURCE_ROOT) / "platform" / "tests" / "golden").string();
}

::testing::AssertionResult matches_golden(cairo_surface_t* surface, const std::string& name, golden_tolerance tol) {
  return compare(surface, name, tol);
}

::testing::AssertionResult matches_golden(HBITMAP bitmap, const std::string& name, golden_tolerance tol) {
  // Through a PNG in memory would be roundabout: read the bitmap's pixels.
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return ::testing::AssertionFailure() << "not a bitmap: " << name;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.bmWidth, info.bmHeight);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks for rows from the top down, the order of the cairo surface.
  bi.bmiHeader.biHeight = -info.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(HDC{});
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<uint32_t> px(size_t(info.bmWidth) * size_t(info.bmHeight));
  GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  uint8_t* data = cairo_image_surface_get_data(s);
  // The alpha byte of GDI pixels is not dependable, so each is made opaque; otherwise a saved
  // golden could come out transparent.
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x)
      reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] =
          0xFF000000 | px[size_t(y) * size_t(info.bmWidth) + size_t(x)];
  // Tells cairo that the pixels were changed behind its back, before compare() reads or saves
  // them.
  cairo_surface_mark_dirty(s);
  ::testing::AssertionResult r = compare(s, name, tol);
  cairo_surface_destroy(s);
  return r;
}

}  // namespace delvo_test
