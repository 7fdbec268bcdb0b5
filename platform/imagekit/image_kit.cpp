// The kit's entry points: type numbers, format recognition, the decoders'
// dispatch, the caps and the bitmaps made from images.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/files/named_file.h"
#include "platform/imagekit/image_support.h"
#include "platform/text/unicode.h"
#include "platform/win32/gdi.h"

namespace imagekit {

namespace {

// Turns picture bytes or files into images and images into bitmaps. load_file reads the bytes and
// passes them to decode, which settles the format from the content and the requested type, then
// calls that format's decoder. Decoders use allocate for the size limits and fail for error
// messages, and make_bitmap copies the finished pixels into a DIB section. The last error is kept
// per thread, so it has to be read on the thread that decoded.
thread_local std::string last_error;
// One handler for the whole process, unlike last_error; while it is null, warn drops its text.
warning_handler warnings = nullptr;

bool ends_with(const std::string& name, const char* tail) {
  const size_t n = std::strlen(tail);
  return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

}  // namespace

// Returns false so that a decoder can record the reason and leave in one statement.
bool fail(const std::string& why) {
  last_error = why;
  return false;
}

bool library_bound(plat_lazy_library& library, const char* format) {
  std::string why;
  if (plat_lazy_bind(library, &why)) return true;
  return fail(std::string(format) + " pictures cannot be read: " + plat_lazy_missing_text(library, why));
}

// Refers to the thread's live string, so the next decode on this thread changes it; copy the text
// to keep it.
const std::string& error_text() { return last_error; }

void set_warning_handler(warning_handler handler) { warnings = handler; }

void warn(const std::string& text) {
  if (warnings) warnings(text);
}

// Compares the end of the name without regard to case and without requiring a dot. A name that
// matches nothing gives type_detect, which leaves the choice to the content.
int type_from_name(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The order of the tests matters: ".jpeg" must not be taken for "PEG".
  static const struct { const char* tail; int type; } table[] = {
      {"BMP", type_bmp}, {"GIF", type_gif}, {"JPG", type_jpeg}, {"JPEG", type_jpeg}, {"PNG", type_png},
      {"ICO", type_ico}, {"TIF", type_tiff}, {"TIFF", type_tiff}, {"TGA", type_tga}, {"PCX", type_pcx},
      {"WMF", type_wmf}, {"RAS", type_ras}, {"SYS", type_bmp},
  };
  for (const auto& e : table)
    if (ends_with(upper, e.tail)) return e.type;
  return type_detect;
}

int type_from_name(std::wstring_view name) {
  std::u16string wide(name.begin(), name.end());
  return type_from_name(plat_utf16_to_utf8(wide));
}

// Distinct signatures are tested first and the looser checks for PCX, WBMP and TGA last, since
// those could also match the bytes of another format.
int type_from_content(const uint8_t* data, size_t size) {
  const bytes b{data, size};
  if (size < 4) return type_detect;
  if (data[0] == 'B' && data[1] == 'M') return type_bmp;
  if (size >= 6 && std::memcmp(data, "GIF8", 4) == 0) return type_gif;
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return type_jpeg;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return type_png;
  if (looks_like_ico(data, size)) return type_ico;
  if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0) return type_tiff;
  if (b.be32(0) == 0x59A66A95) return type_ras;
  if (b.le32(0) == 0x9AC6CDD7) return type_wmf;
  if ((b.le16(0) == 1 || b.le16(0) == 2) && b.le16(2) == 9 && (b.le16(4) == 0x100 || b.le16(4) == 0x300))
    return type_wmf;
  if (size >= 12 && std::memcmp(data, "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return type_jp2;
  if (data[0] == 0xFF && data[1] == 0x4F && data[2] == 0xFF && data[3] == 0x51) return type_jp2;
  if (data[0] == 0x0A && data[1] <= 5 && data[2] <= 1) return type_pcx;
  if (looks_like_wbmp(data, size)) return type_wbmp;
  if (looks_like_tga(data, size)) return type_tga;
  return type_detect;
}

bool allocate(image& img, int64_t width, int64_t height, bool indexed, size_t colours) {
  if (width <= 0 || height <= 0) return fail("empty picture");
  // The sides are tested before the product, which is therefore evaluated only for sides within
  // max_side.
  if (width > max_side || height > max_side || width * height > max_pixels) return fail("picture too large");
  img = image{};
  img.width = int(width);
  img.height = int(height);
  // Pixels start as opaque black, so parts a decoder does not write are still defined.
  img.pixels.assign(size_t(width * height), 0xFF000000);
  if (indexed) {
    img.indices.assign(img.pixels.size(), 0);
    // At least one entry, so the palette of an indexed picture is never empty.
    img.palette.assign(std::max<size_t>(colours, 1), 0xFF000000);
  }
  return true;
}

// An index beyond the palette becomes opaque black instead of reading outside it.
void expand_indices(image& img) {
  for (size_t i = 0; i < img.pixels.size(); ++i)
    img.pixels[i] = img.indices[i] < img.palette.size() ? img.palette[img.indices[i]] : 0xFF000000;
  note_alpha(img);
}

void note_alpha(image& img) {
  img.has_alpha = std::any_of(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
}

bool decode(const uint8_t* data, size_t size, int type, image& out) {
  out = image{};
  last_error.clear();
  if (!data || size == 0) return fail("no bytes");
  // A name may lie about its picture ("logo.wbmp" ends like a BMP): bytes
  // that carry another format's signature are read as that format.
  const int found = type_from_content(data, size);
  // PNG bytes in a file named as a BMP are read as PNG. A TGA match is too weak to overrule a
  // stated type, so it counts only when the type is type_detect.
  if (type == type_detect || (found != type_detect && found != type_tga)) type = found;
  if (type == type_detect) return fail("unknown picture format");
  bool ok = false;
  switch (type) {
    case type_bmp: ok = decode_bmp(data, size, out); break;
    case type_gif: ok = decode_gif(data, size, out); break;
    case type_jpeg: ok = decode_jpeg(data, size, out); break;
    case type_png: ok = decode_png(data, size, out); break;
    case type_ico: ok = decode_ico(data, size, out); break;
    case type_tiff: ok = decode_tiff(data, size, out); break;
    case type_tga: ok = decode_tga(data, size, out); break;
    case type_pcx: ok = decode_pcx(data, size, out); break;
    case type_wmf: ok = decode_wmf(data, size, out); break;
    case type_ras: ok = decode_ras(data, size, out); break;
    case type_wbmp: ok = decode_wbmp(data, size, out); break;
    case type_jp2: ok = decode_jp2(data, size, out); break;
    default: ok = fail("unknown picture type"); break;
  }
  if (!ok) {
    // Throws away a partly decoded picture, so a caller sees either a whole image or an empty one.
    out = image{};
    if (last_error.empty()) last_error = "damaged picture";
  }
  return ok;
}

bool load_file(const std::string& path, int type, image& out) {
  out = image{};
  std::string bytes;
  std::string refusal;
  // The reader's own refusal text is preferred; the general message covers failures that give
  // none.
  if (plat_read_named_file(path, bytes, PLAT_PICTURE_FILE_CAP, &refusal, "picture") != named_read::read)
    return fail(refusal.empty() ? "cannot read " + path : refusal);
  return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), type, out);
}

// Builds a top-down DIB section: 8-bit with its palette when asked for and possible, otherwise
// 32-bit and blended onto the background. An image whose pixel count does not match its size gives
// a null handle. The caller owns the bitmap and must delete it.
HBITMAP make_bitmap(const image& img, COLORREF background, bool keep_palette) {
  if (img.width <= 0 || img.height <= 0 || img.pixels.size() != size_t(img.width) * size_t(img.height))
    return HBITMAP{};
  const bool eight = keep_palette && img.indexed() && img.palette.size() <= 256;
  // Room for a full 256-entry colour table after the header, zeroed so that unset fields and
  // entries are 0.
  std::vector<uint8_t> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = img.width;
  // A negative height means the top row comes first, matching the order of the image's pixels, so
  // no flipping is needed.
  h.biHeight = -img.height;
  h.biPlanes = 1;
  h.biBitCount = eight ? 8 : 32;
  h.biCompression = BI_RGB;
  if (eight) {
    h.biClrUsed = DWORD(img.palette.size());
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(info_bytes.data() + sizeof(BITMAPINFOHEADER));
    // The palette's alpha is dropped here, so the 8-bit form does no blending with the background.
    for (size_t i = 0; i < img.palette.size(); ++i)
      table[i] = RGBQUAD{uint8_t(img.palette[i]), uint8_t(img.palette[i] >> 8), uint8_t(img.palette[i] >> 16), 0};
  }
  void* bits = nullptr;
  HBITMAP out = CreateDIBSection(HDC{}, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out || !bits) return HBITMAP{};
  if (eight) {
    // DIB rows are padded to four bytes but the indices are not, so rows are copied one at a time:
    // a width of 5 takes 8 bytes.
    const size_t stride = (size_t(img.width) + 3) & ~size_t(3);
    uint8_t* rows = static_cast<uint8_t*>(bits);
    for (int y = 0; y < img.height; ++y)
      std::memcpy(rows + size_t(y) * stride, img.indices.data() + size_t(y) * size_t(img.width), size_t(img.width));
  } else {
    // Partial transparency is flattened: the screens draw pictures opaque.
    const COLORREF bg = background == window_colour ? GetSysColor(COLOR_WINDOW) : background;
    // COLORREF keeps red in its low byte, whereas the image's pixels keep blue there.
    const uint32_t br = bg & 0xFF, bgc = (bg >> 8) & 0xFF, bb = (bg >> 16) & 0xFF;
    uint32_t* px = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      const uint32_t p = img.pixels[i], a = p >> 24;
      // Weighted average with rounding: c = 200 with a = 128 over 0 gives (25600 + 127) / 255 =
      // 100. An alpha of 255 returns c unchanged and 0 returns the background.
      const auto mix = [a](uint32_t c, uint32_t under) { return (c * a + under * (255 - a) + 127) / 255; };
      px[i] = mix((p >> 16) & 0xFF, br) << 16 | mix((p >> 8) & 0xFF, bgc) << 8 | mix(p & 0xFF, bb);
    }
  }
  return out;
}

// A null handle covers both a failed load and a failed bitmap; for a failed load the reason is in
// error_text.
HBITMAP load_bitmap(const std::string& path, int type) {
  image img;
  return load_file(path, type, img) ? make_bitmap(img) : HBITMAP{};
}

HBITMAP load_bitmap(const uint8_t* data, size_t size, int type) {
  image img;
  return decode(data, size, type, img) ? make_bitmap(img) : HBITMAP{};
}

}  // namespace imagekit
