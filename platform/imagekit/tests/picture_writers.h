#pragma once
// Tiny pictures for the kit's tests, written byte by byte or with the same
// libraries the kit reads them with. Most show the reference picture: 4 x 3
// pixels of eight colours (see reference_colour); one-bit formats show the
// reference checker.
#include <cstdint>
#include <string>

namespace picture_test {

constexpr int ref_width = 4, ref_height = 3;
// 0xAARRGGBB of the reference picture at (x, y).
uint32_t reference_colour(int x, int y);
// Its index in the reference colour table (8 entries).
int reference_index(int x, int y);
uint32_t reference_table(int i);
// The checker of the one-bit pictures: white where (x + y) is even.
bool checker_white(int x, int y);

std::string bmp_24();
std::string bmp_8();
std::string bmp_rle8();
std::string bmp_rle4();
std::string bmp_bitfields_16();   // 5-6-5
std::string bmp_32_top_down();
std::string bmp_core_1();         // 12-byte header, checker
std::string ico_dib();            // 32-bit, pixel (0, 0) transparent
std::string ico_png();
std::string tga_24();
std::string tga_rle_32_top_down();
std::string tga_mapped();
std::string pcx_8();
std::string pcx_24();
std::string ras_24();
std::string ras_8_rle();
std::string wbmp();               // checker
std::string png_rgba();           // pixel (3, 2) fully transparent
std::string jpeg_halves();        // 16 x 16: left half red, right half blue
std::string tiff_rgb();
std::string gif_interlaced();     // index of pixel (3, 2) transparent
std::string jp2_rgb();
std::string wmf_square();         // 20 x 10 at 96 per inch: white, a red square at (5, 2)-(9, 6)

// Little-endian writers for patching fixtures.
void put16(std::string& s, size_t at, uint32_t v);
void put32(std::string& s, size_t at, uint32_t v);
void put_be32(std::string& s, size_t at, uint32_t v);

}  // namespace picture_test
