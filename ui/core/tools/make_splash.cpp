// Makes one of the default splash pictures beside the library: a 24-bit
// BMP (read as such because of its ".sys" ending) of 360 by 200 pixels, a
// vertical blend between two colours with a light band across the middle.
//   make_splash OUTPUT R1 G1 B1 R2 G2 B2
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: make_splash OUTPUT R1 G1 B1 R2 G2 B2\n");
    return 2;
  }
  int c[6];
  for (int i = 0; i < 6; ++i) c[i] = std::atoi(argv[i + 2]);
  const int width = 360, height = 200, row = width * 3;
  std::vector<uint8_t> bmp = {'B', 'M'};
  put32(bmp, uint32_t(54 + row * height));
  put32(bmp, 0);
  put32(bmp, 54);
  put32(bmp, 40);
  put32(bmp, width);
  put32(bmp, height);
  put16(bmp, 1);
  put16(bmp, 24);
  put32(bmp, 0);
  put32(bmp, uint32_t(row * height));
  put32(bmp, 2835);
  put32(bmp, 2835);
  put32(bmp, 0);
  put32(bmp, 0);
  for (int y = 0; y < height; ++y) {  // bottom row first
    const bool band = y > height * 2 / 5 && y < height * 3 / 5;
    for (int x = 0; x < width; ++x) {
      for (int k = 2; k >= 0; --k) {  // blue, green, red
        const int v = (c[k] * (height - y) + c[k + 3] * y) / height;
        bmp.push_back(uint8_t(band ? (v + 255 * 2) / 3 : v));
      }
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
