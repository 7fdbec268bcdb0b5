// Fuzzing the image kit: each input is decoded as whatever format its bytes
// show, and a decoded picture is made into a bitmap. Nothing may crash, read
// outside the input, or allocate more than the caps allow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/imagekit/image_kit.h"
#include "platform/imagekit/tests/picture_writers.h"
#include "platform/win32/gdi.h"

namespace {

void write_seed(const std::string& folder, const char* name, const std::string& bytes) {
  FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void write_seeds() {
  const char* folder = std::getenv("DELVO_FUZZ_SEEDS");
  if (!folder) return;
  using namespace picture_test;
  const struct { const char* name; std::string (*write)(); } seeds[] = {
      {"bmp_24", bmp_24}, {"bmp_8", bmp_8}, {"bmp_rle8", bmp_rle8}, {"bmp_rle4", bmp_rle4},
      {"bmp_16", bmp_bitfields_16}, {"bmp_32", bmp_32_top_down}, {"bmp_core", bmp_core_1}, {"ico_dib", ico_dib},
      {"ico_png", ico_png}, {"tga_24", tga_24}, {"tga_rle", tga_rle_32_top_down}, {"tga_mapped", tga_mapped},
      {"pcx_8", pcx_8}, {"pcx_24", pcx_24}, {"ras_24", ras_24}, {"ras_8", ras_8_rle}, {"wbmp", wbmp},
      {"png", png_rgba}, {"jpeg", jpeg_halves}, {"tiff", tiff_rgb}, {"gif", gif_interlaced}, {"jp2", jp2_rgb},
      {"wmf", wmf_square},
  };
  for (const auto& s : seeds) write_seed(folder, s.name, s.write());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  write_seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imagekit::image img;
  if (imagekit::decode(data, size, imagekit::type_detect, img)) {
    // Small pictures go on to the drawing layer too.
    if (int64_t(img.width) * img.height <= 4096) {
      HBITMAP bm = imagekit::make_bitmap(img, imagekit::window_colour, true);
      if (bm) DeleteObject(bm);
    }
  }
  return 0;
}
