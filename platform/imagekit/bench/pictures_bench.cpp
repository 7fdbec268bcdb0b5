// Run by hand: build with -DDELVO_BENCHMARKS=ON, then
// build/bin/platform_pictures_bench.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/chart/chart_ctrl.h"
#include "platform/grid/grid_ctrl.h"
#include "platform/imagekit/image_kit.h"
#include "platform/win32/controls.h"

namespace {

// Measures how long picture decoding, chart drawing and grid scrolling take. The decode benchmarks
// run on a synthetic 4000x3000 picture, compressed in memory by libjpeg or libpng at first use and
// kept for later runs. The drawing benchmarks fill a control and select a 32-bit bitmap into a
// memory DC before their timed loops. Setup therefore stays outside the measured time.
constexpr int W = 4000, H = 3000;

// A photograph-like picture: smooth gradients with some texture.
std::vector<uint8_t> rgb_picture() {
  std::vector<uint8_t> px(size_t(W) * H * 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 3];
      // The multiplication comes before the division, or the integer result would be 0 throughout:
      // x = 2000 gives 2000 * 255 / 4000 = 127.
      p[0] = uint8_t(x * 255 / W);
      p[1] = uint8_t(y * 255 / H);
      // The sum stays between 68 and 196 (128 plus or minus 60, plus 0 to 8), so the cast to a
      // byte never wraps.
      p[2] = uint8_t(128 + 60 * std::sin(x * 0.01) * std::cos(y * 0.013) + (x * 7 + y * 13) % 9);
    }
  return px;
}

// The static is filled on the first call. The benchmark evaluates this argument before it enters
// decode, so compression is not timed.
const std::string& jpeg_bytes() {
  static const std::string bytes = [] {
    const std::vector<uint8_t> px = rgb_picture();
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself, and jpeg_destroy_compress does not
    // release it. That is why the bytes are copied and then freed by hand.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = W, c.image_height = H, c.input_components = 3, c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set beforehand; the quality comes after,
    // since the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < H) {
      JSAMPROW row = const_cast<uint8_t*>(&px[size_t(c.next_scanline) * W * 3]);
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string s(reinterpret_cast<char*>(out), size);
    std::free(out);
    return s;
  }();
  return bytes;
}

const std::string& png_bytes() {
  static const std::string bytes = [] {
    const std::vector<uint8_t> px = rgb_picture();
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = W, img.height = H, img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A null buffer makes libpng report the size needed; the second call writes into a string of
    // that size, and the resize trims it to the bytes written.
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string s(size, '\0');
    png_image_write_to_memory(&img, s.data(), &size, 0, px.data(), 0, nullptr);
    s.resize(size);
    return s;
  }();
  return bytes;
}

void decode(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    // Declared inside the loop, so allocating and releasing the pixels is part of the measured
    // time.
    imagekit::image img;
    if (!imagekit::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), imagekit::type_detect, img))
      state.SkipWithError(imagekit::error_text().c_str());
    benchmark::DoNotOptimize(img.pixels.data());
  }
}

void BM_DecodeJpeg4000x3000(benchmark::State& state) { decode(state, jpeg_bytes()); }
void BM_DecodePng4000x3000(benchmark::State& state) { decode(state, png_bytes()); }

void BM_DrawChart10Series10000Points(benchmark::State& state) {
  chart::CChartCtrl c;
  c.SetSize(800, 600);
  for (int s = 0; s < 10; ++s) {
    c.AddSeries(chart::class_line);
    for (int i = 0; i < 10000; ++i) c.AddXY(s, i, s * 10 + 5 * std::sin(i * 0.01 + s));
  }
  HDC dc = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(800, 600, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  for (auto _ : state) c.Draw(dc, RECT{0, 0, 800, 600});
  // A bitmap must not be deleted while it is selected into a DC, so the old object goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

void BM_GridRedrawWhileScrolling(benchmark::State& state) {
  CGridCtrl grid;
  HWND parent = CreateWindowExW(0, u"Static", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  grid.Create(RECT{0, 0, 640, 480}, parent, 1);
  // One fixed heading row plus 10000 data rows, which is why the filling loop starts at row 1.
  grid.SetRowCount(10001);
  grid.SetColumnCount(10);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int r = 1; r < 10001; ++r)
    for (int c = 0; c < 10; ++c) grid.SetItemText(r, c, (u"cell " + std::u16string(1, char16_t(u'0' + c))).c_str());
  HDC dc = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(640, 480, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  for (auto _ : state) {
    SendMessageW(grid.GetSafeHwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
    // Jumps back to the top near the end; at the last row a page down would no longer move the
    // grid.
    if (grid.GetTopRow() > 9900) SendMessageW(grid.GetSafeHwnd(), WM_VSCROLL, SB_TOP, 0);
    grid.Draw(dc);
  }
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  DestroyWindow(parent);
}

}  // namespace

BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawChart10Series10000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRedrawWhileScrolling)->Unit(benchmark::kMillisecond);
