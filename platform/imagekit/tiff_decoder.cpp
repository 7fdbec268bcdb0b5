// TIFF through libtiff, read from memory: the first page as RGBA. Errors
// end the decode; warnings go to the kit's warning handler.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

// Decodes a TIFF held in memory by giving libtiff file callbacks over one memory_file, whose `at`
// is the position that read_proc and seek_proc share. decode_tiff opens the picture, sizes the
// output, reads the pixels into it and then reorders each one in place. The first error libtiff
// reports is kept in `error`, and becomes the failure message if opening or reading fails.
struct memory_file {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::string error;
};

tmsize_t read_proc(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<memory_file*>(h);
  if (n < 0) return 0;
  const size_t take = f->at >= f->size ? 0 : std::min(size_t(n), f->size - f->at);
  if (take) std::memcpy(buf, f->data + f->at, take);
  f->at += take;
  return tmsize_t(take);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
// `off` is unsigned, so a backward step arrives as a huge value and the sum wraps to the right
// place: from 100, a step of -20 gives 80. A target past the end is refused and leaves `at`
// unmoved.
toff_t seek_proc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<memory_file*>(h);
  uint64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->size : 0;
  const uint64_t to = base + off;
  if (to > f->size) return toff_t(-1);
  f->at = size_t(to);
  return to;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<memory_file*>(h)->size; }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

std::string format(const char* module, const char* fmt, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, args);
  return std::string(module ? module : "TIFF") + ": " + text;
}
int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list args) {
  auto* f = static_cast<memory_file*>(user);
  if (f->error.empty()) f->error = format(module, fmt, args);
  // Nonzero marks the error as handled, so libtiff doesn't pass it to its global handler too.
  return 1;
}
int on_warning(TIFF*, void*, const char* module, const char* fmt, va_list args) {
  warn(format(module, fmt, args));
  return 1;
}

}  // namespace

bool decode_tiff(const uint8_t* data, size_t size, image& out) {
  if (!library_bound(delvo_lazy_tiff, "TIFF")) return false;
  memory_file file{data, size, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(max_pixels) * 4 + 4096);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &file);
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &file, read_proc, write_proc, seek_proc, close_proc, size_proc,
                                map_proc, unmap_proc, options);
  // The open has copied what it needs from the options, so they can go whether or not it
  // succeeded.
  TIFFOpenOptionsFree(options);
  if (!tif) return fail(file.error.empty() ? "not a TIFF picture" : file.error);
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  char why[1024] = "";
  bool ok = allocate(out, w, h);
  if (ok && !TIFFRGBAImageOK(tif, why)) ok = fail(std::string("TIFF: ") + why);
  // Rows are asked for top first, since libtiff's plain RGBA read puts the bottom row first.
  if (ok && !TIFFReadRGBAImageOriented(tif, w, h, out.pixels.data(), ORIENTATION_TOPLEFT, 0))
    ok = fail(file.error.empty() ? "TIFF: unreadable pixels" : file.error);
  TIFFClose(tif);
  if (!ok) return false;
  // libtiff's words are A B G R from the top byte down.
  for (uint32_t& p : out.pixels)
    p = argb(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
  note_alpha(out);
  return true;
}

}  // namespace imagekit
