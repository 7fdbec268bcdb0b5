// Sketch pictures, copies and prints: stored metafiles in either header
// form (and damaged ones) drawn in their boxes, a copy that plays back to
// the view's pixels, prints on one page or tiled, their page texts read
// from the PDF, every named view printed with the user's print range kept,
// and the print options dialog's sketch part.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/sketch_commands.h"
#include "engine/windows/sketch_picture.h"
#include "engine/windows/sketch_print.h"
#include "engine/windows/sketch_view.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/tests/printing_host_fixture.h"
#include "engine/windows/utf8_layer.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi_rings.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/metafile_bytes.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/responder_rules.h"
#include "tests/support/shown_errors.h"

namespace {

// 40 x 30 pixels, in the enhanced metafile's 0.01 mm frame units.
const RECT kPictureFrame{0, 0, 40 * 2540 / 96, 30 * 2540 / 96};

std::string solid_wmf(COLORREF colour) { return delvo_test::recorded_wmf(delvo_test::solid_fill(colour, 40, 30)); }
// The frame is for 96 pixels per inch, cut to whole units: 40 * 2540 / 96 is 1058 and 30 * 2540 /
// 96 is 793. A plain metafile has no such frame, so solid_wmf passes none.
std::string solid_emf(COLORREF colour) { return delvo_test::recorded_emf(kPictureFrame, delvo_test::solid_fill(colour, 40, 30)); }

// A 40 x 30 blue frame around a hole (10, 8)-(30, 22), one poly-polygon.
void draw_holed(HDC dc) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  const POINT pts[8] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {10, 8}, {30, 8}, {30, 22}, {10, 22}};
  const INT counts[2] = {4, 4};
  // Both rings go into one call because the hole depends on it. Under a device context's default
  // alternate fill mode, the area inside both rings stays unpainted although they run in the same
  // direction. Two separate polygons would paint it over.
  PolyPolygon(dc, pts, counts, 2);
  // The old objects go back first, since a brush must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old_brush), SelectObject(dc, old_pen);
  DeleteObject(brush);
}

std::string holed_emf() { return delvo_test::recorded_emf(kPictureFrame, draw_holed); }
std::string holed_wmf() { return delvo_test::recorded_wmf(draw_holed); }

std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up give an index of 0 to 15 after the
  // shift and not a negative one.
  for (unsigned char ch : bytes) out += {digits[ch >> 4], digits[ch & 15]};
  return out;
}

// Writes the lowest byte first, so 0x9AC6CDD7 is stored as D7 CD C6 9A. The vector is not grown:
// at + 4 must lie within it.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A stored metafile block: 32-bit or 16-bit header, then the bits.
std::vector<uint8_t> metafile_block(bool long_form, uint32_t mode, uint32_t x, uint32_t y, const std::string& bits) {
  // The long header holds count, mode, x and y as 32-bit values at 0, 4, 8 and 12, and its last
  // four bytes stay 0. The short one keeps the 32-bit count, with 16-bit values from offset 4 on
  // and two zero bytes at the end.
  const size_t head = long_form ? 20 : 12;
  std::vector<uint8_t> b(head, 0);
  if (long_form) {
    put32(b, 4, mode), put32(b, 8, x), put32(b, 12, y);
  } else {
    // The short form stores y before x. With unequal extents such as 500 and 300, a reader that
    // mixes them up is noticed.
    put16(b, 4, uint16_t(mode)), put16(b, 6, uint16_t(y)), put16(b, 8, uint16_t(x));
  }
  b.insert(b.end(), bits.begin(), bits.end());
  // The count covers the header and the bits together, so it can be written only once the bits are
  // appended.
  put32(b, 0, uint32_t(b.size()));
  return b;
}

// Returns the pixels row by row from the top, so (x, y) is at y * width + x. Without an image the
// result is empty and width is 0, which callers check before they index.
std::vector<uint32_t> surface_pixels(HWND window, int* width) {
  cairo_surface_t* image = plat_window_image(window);
  std::vector<uint32_t> pixels;
  *width = 0;
  if (!image) return pixels;
  // Cairo requires a flush before the pixel memory is read directly, so that pending drawing has
  // arrived there.
  cairo_surface_flush(image);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  // A row may take more bytes than its pixels need, so rows are found by the stride and not by the
  // width.
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    // The mask drops the top byte and leaves 0xRRGGBB. Red is therefore 0xFF0000 here, while the
    // COLORREF from RGB(255, 0, 0) has its red in the lowest byte.
    for (int x = 0; x < w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  *width = w;
  cairo_surface_destroy(image);
  return pixels;
}

std::string pdf_text(const std::string& pdf) {
  std::string text;
  // The final dash sends the text to standard output, where the pipe picks it up. If the pipe
  // cannot be opened the result is an empty string, and the searches in it fail.
  if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

int pages_in(const std::vector<std::string>& log) {
  // rfind with position 0 can match only at the start of an entry, so this is a prefix test and an
  // entry that merely contains the word is not counted.
  return int(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("StartPage", 0) == 0; }));
}

bool sketch_message_shown(int number) {
  // The shown text has its values filled in, so it is searched for a fixed stretch of the message
  // and not compared with the whole format.
  const std::string lead = delvo_test::longest_format_literal(message_text(number));
  for (const std::string& text : delvo_test::shown_error_texts())
    if (text.find(lead) != std::string::npos) return true;
  return false;
}

// Adds a model and a folder of picture files to the printing host. A test first writes its
// pictures, then calls open once, and works on the returned record.
class sketch_prints : public printing_host_fixture {
 protected:
  void SetUp() override {
    printing_host_fixture::SetUp();
    install_sketch_links();
  }
  void TearDown() override {
    if (IsWindow(host)) {
      // The sketch window is the host's child. It goes while the links are still installed and the
      // model is alive, and the model is freed last, after the base class has finished.
      HWND child = GetWindow(host, GW_CHILD);
      if (child) DestroyWindow(child);
    }
    remove_sketch_links();
    // The title lives in memory from mem_calloc and in a global setting, so it is both freed and
    // cleared. Otherwise the next test would start with a pointer to freed memory.
    if (engine_settings.print_title) {
      mem_free(engine_settings.print_title);
      engine_settings.print_title = nullptr;
    }
    printing_host_fixture::TearDown();
    if (model) model_free(model);
  }
  output_record* open(const std::string& sketch, int view = 0, int zoom = 100) {
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    // Picture names in the sketch text are looked up in this folder, the one picture() writes to.
    options.source_folder = pictures_.path();
    model = model_builder::build_model_from_text(
        "a = 1 ~~|\nb = a ~~|\nINITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n"
        "\\\\\\---/// Sketch information - do not modify anything except names\n" +
            sketch + "///---\\\\\\\n",
        "pictures.mdl", &errors, nullptr, options);
    // Every line of the fixture maps: no warning, no error.
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    // A null record stops the test at its ASSERT_NE, before anything is opened on a model that was
    // not built.
    if (!model) return nullptr;
    output_target_window = handle_id(host);
    open_sketch_window(model, view, -1, zoom, -1);
    // Set once more so that the commands a test sends next find the host as target, whatever the
    // opening left there.
    output_target_window = handle_id(host);
    return current_sketch_record;
  }
  // A picture file beside the model text, as model files name theirs; the
  // name for its record.
  std::string picture(const std::string& name, const std::string& bytes) {
    // The file must exist before the model is built. A call inside the argument of open meets
    // this, since arguments are evaluated before the function runs.
    pictures_.write(name, bytes);
    return name;
  }
  model_db model = 0;
  delvo_test::temp_dir pictures_;
};

}  // namespace

TEST(sketch_pictures, stored_metafiles_are_read_in_either_header_form_and_checked_against_their_block) {
  const std::string bits = solid_wmf(RGB(255, 0, 0));
  // A placeable metafile has 22 extra bytes ahead of its normal header. Only the key at their
  // start is filled in, and the row that uses them still expects the picture to load.
  std::vector<uint8_t> placeable_bits(22, 0);
  put32(placeable_bits, 0, 0x9AC6CDD7u);
  placeable_bits.insert(placeable_bits.end(), bits.begin(), bits.end());
  // Read as the long form, bytes 4 to 7 join mode 8 and y 300 into 8 + 300 * 65536 = 19660808.
  // That is no mapping mode, so the block has to be tried as the short form.
  std::vector<uint8_t> ours_short = metafile_block(false, 8, 500, 300, bits);
  std::vector<uint8_t> past_block = metafile_block(true, 8, 500, 300, bits);
  // The count now claims four bytes more than the block has.
  put32(past_block, 0, uint32_t(past_block.size() + 4));
  std::vector<uint8_t> bits_past = metafile_block(true, 8, 500, 300, bits);
  // The bits start at 20, and a metafile header keeps its size at byte 6, in 16-bit words. Writing
  // the byte count there doubles the claim: 100 bytes are 50 words, and a stored 100 means 200
  // bytes.
  put32(bits_past, 20 + 6, uint32_t(bits.size()));  // the metafile's own size in words, doubled
  // A refused row has to fail in both forms. For mode 11, the low half of the 32-bit mode lies
  // just where the short form keeps its own, so the second reading finds 11 as well.
  struct row {
    const char* what;
    std::vector<uint8_t> block;
    bool loads;
    int mode, x, y;
  } rows[] = {
      {"32-bit form", metafile_block(true, 8, 500, 300, bits), true, 8, 500, 300},
      {"16-bit form (fails the 32-bit checks)", ours_short, true, 8, 500, 300},
      {"mapping mode 11 in both forms", metafile_block(true, 11, 500, 300, bits), false, 0, 0, 0},
      {"extent 0", metafile_block(true, 8, 0, 300, bits), false, 0, 0, 0},
      {"byte count past the block", past_block, false, 0, 0, 0},
      {"metafile size past the bits", bits_past, false, 0, 0, 0},
      {"placeable bits", metafile_block(true, 1, 40, 30, std::string(placeable_bits.begin(), placeable_bits.end())),
       true, 1, 40, 30},
      {"no bits", metafile_block(true, 8, 500, 300, ""), false, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The kind is the record number used in sketch lines: 31 for a plain metafile, 32 for an
    // enhanced one.
    sketch_picture* p = load_sketch_picture(31, r.block);
    EXPECT_EQ(p != nullptr, r.loads);
    if (p) {
      EXPECT_EQ(p->map_mode, r.mode);
      EXPECT_EQ(p->x_extent, r.x);
      EXPECT_EQ(p->y_extent, r.y);
    }
    free_sketch_picture(p);
  }
  // Enhanced: the count and the metafile's own length within the block.
  const std::string emf = solid_emf(RGB(0, 0, 255));
  // An enhanced block has only the 32-bit count before its bits, with no mode or extents, because
  // the metafile brings its own frame.
  std::vector<uint8_t> good(4, 0);
  good.insert(good.end(), emf.begin(), emf.end());
  put32(good, 0, uint32_t(good.size()));
  // Each copy gets one wrong length and keeps the other correct, so the two checks are tested
  // apart.
  std::vector<uint8_t> long_count = good, long_emf = good;
  put32(long_count, 0, uint32_t(good.size() + 8));
  // The enhanced header keeps the metafile's length in bytes at offset 48, and the 4 steps over
  // the count in front of it.
  put32(long_emf, 4 + 48, uint32_t(emf.size() + 8));
  sketch_picture* p = load_sketch_picture(32, good);
  EXPECT_NE(p, nullptr);
  free_sketch_picture(p);
  EXPECT_EQ(load_sketch_picture(32, long_count), nullptr);
  EXPECT_EQ(load_sketch_picture(32, long_emf), nullptr);
}

TEST_F(sketch_prints, metafile_pictures_fill_their_boxes_and_a_damaged_one_shows_nothing_while_the_rest_shows) {
  const std::string emf = solid_emf(RGB(0, 0, 255));
  std::string damaged = emf;
  const uint32_t lying = uint32_t(emf.size() + 64);
  // Only the length inside the metafile is changed. The block is still built around the real
  // number of bytes, so its outer count is right and the picture has to be refused for its own
  // header.
  std::memcpy(damaged.data() + 48, &lying, 4);
  // The builder's own notation: the third picture is stored with the 16-bit
  // metafile header, which the standard form cannot ask for.
  output_record* record = open("view One bg=0xFFFFFF\n"
                               "1 wmf at=60,50 size=20,15 map=8 extent=40,30 hex=" +
                               hex_of(solid_wmf(RGB(255, 0, 0))) +
                               "\n"
                               "2 emf at=160,50 size=20,15 hex=" +
                               hex_of(emf) +
                               "\n"
                               "3 wmf at=60,120 size=20,15 map=8 extent=40,30 form=16 hex=" +
                               hex_of(solid_wmf(RGB(0, 255, 0))) +
                               "\n"
                               "4 emf at=160,120 size=20,15 hex=" +
                               hex_of(damaged) + "\n");
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  ASSERT_NE(sk->surface, nullptr);
  InvalidateRect(sk->surface, nullptr, TRUE);
  // UpdateWindow paints at once, without waiting for the message loop, so the pixels read next
  // show the finished view.
  UpdateWindow(sk->surface);
  int width = 0;
  const std::vector<uint32_t> px = surface_pixels(sk->surface, &width);
  ASSERT_GT(width, 0);
  // Takes sketch coordinates and does not check the range, so the points asked for must lie on the
  // visible surface.
  auto at = [&](int x, int y) {
    const int dx = sketch_to_device(x, sk->zoom, sk->scroll_x), dy = sketch_to_device(y, sk->zoom, sk->scroll_y);
    return px[size_t(dy) * size_t(width) + size_t(dx)];
  };
  EXPECT_EQ(at(60, 50), 0xFF0000u);
  EXPECT_EQ(at(160, 50), 0x0000FFu);
  EXPECT_EQ(at(60, 120), 0x00FF00u);
  EXPECT_EQ(at(160, 120), 0xFFFFFFu);  // the damaged picture: background
  // Corners inside the box are the picture's; outside the view's.
  EXPECT_EQ(at(42, 37), 0xFF0000u);
  // Sizes in the sketch text are half extents. A picture at (60, 50) with size 20,15 covers 40 to
  // 80 across and 35 to 65 down, so (42, 37) is just inside and (36, 50) is four pixels left of
  // it.
  EXPECT_EQ(at(36, 50), 0xFFFFFFu);
}

TEST_F(sketch_prints, metafile_pictures_keep_the_holes_of_their_poly_polygons) {
  // A plain metafile fills its object's box (40 x 30); the enhanced one
  // brings its frame.
  output_record* record = open("*One\n"
                               "$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "31,1," + picture("holed.wmf", holed_wmf()) + ",60,50,20,15,0,0,0,0,0,0,0,0\n"
                               "31,2," + picture("holed.emf", holed_emf()) + ",160,50,20,15,0,0,0,0,0,0,0,0\n");
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  InvalidateRect(sk->surface, nullptr, TRUE);
  UpdateWindow(sk->surface);
  int width = 0;
  const std::vector<uint32_t> px = surface_pixels(sk->surface, &width);
  ASSERT_GT(width, 0);
  auto at = [&](int x, int y) {
    const int dx = sketch_to_device(x, sk->zoom, sk->scroll_x), dy = sketch_to_device(y, sk->zoom, sk->scroll_y);
    return px[size_t(dy) * size_t(width) + size_t(dx)];
  };
  // Each box starts 20 left of and 15 above its centre. The point (x - 16, 40) is therefore
  // picture pixel (4, 5), in the frame, and (x, 50) is pixel (20, 15), in the hole that spans 10
  // to 30 and 8 to 22.
  for (int x : {60, 160}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(at(x - 16, 40), 0x0000FFu) << "the frame";
    EXPECT_EQ(at(x, 50), 0xFFFFFFu) << "the hole";
  }
}

TEST_F(sketch_prints, a_copy_puts_an_enhanced_metafile_that_plays_back_to_the_views_pixels) {
  output_record* record = open("*One\n"
                               "$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,a,50,40,0,0,0,1,0,0,0,0,0,0\n"
                               "10,2,b,170,40,0,0,0,1,0,0,0,0,0,0\n"
                               "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n"
                               "31,4," + picture("red.wmf", solid_wmf(RGB(255, 0, 0))) +
                               ",110,110,20,15,0,0,0,0,0,0,0,0\n");
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  InvalidateRect(sk->surface, nullptr, TRUE);
  UpdateWindow(sk->surface);
  int width = 0;
  const std::vector<uint32_t> view = surface_pixels(sk->surface, &width);
  ASSERT_GT(width, 0);
  const int height = int(view.size()) / width;
  const int32_t zoom = sk->zoom, sx = sk->scroll_x, sy = sk->scroll_y;
  // The comparison below pairs pixels one to one, which holds only at 100 percent.
  ASSERT_EQ(zoom, 100);
  ASSERT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_COPY, 0), 1);
  // The record is as it was.
  EXPECT_EQ(sk->zoom, zoom);
  // The scroll position and the font flag are compared too, so that a copy which changes them for
  // its own drawing has to put them back.
  EXPECT_EQ(sk->scroll_x, sx);
  EXPECT_EQ(sk->fixed_font, 0);
  ASSERT_TRUE(OpenClipboard(HWND{}));
  // The clipboard keeps ownership of this handle. It is played before CloseClipboard and is not
  // deleted here.
  auto picture = reinterpret_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_TRUE(picture);
  ENHMETAHEADER head{};
  ASSERT_TRUE(GetEnhMetaFileHeader(picture, sizeof head, &head));
  // The extent is ordered left, top, right, bottom, so the differences of entries 2 and 0 and of 3
  // and 1 give the size.
  const int w = sk->extent[2] - sk->extent[0], h = sk->extent[3] - sk->extent[1];
  // The canvas starts white like the view's 255-255-255 background, so places where the metafile
  // draws nothing match as well.
  gdi_test::canvas played(w, h, RGB(255, 255, 255));
  const RECT into{0, 0, w, h};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc(), picture, &into));
  CloseClipboard();
  const std::vector<uint32_t> copy = played.pixels();
  // Copy pixel (i, j) is the view's pixel of the same sketch point.
  int compared = 0, differing = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Adding the extent's corner turns a copy pixel into a sketch point, and subtracting the
      // scroll turns that into a surface pixel. With a left edge of 20 and a scroll of 5, copy
      // column 0 is view column 15.
      const int vx = i + sk->extent[0] - sx, vy = j + sk->extent[1] - sy;
      // Parts of the sketch that are scrolled out or lie beyond the window have no view pixel to
      // compare with.
      if (vx < 0 || vy < 0 || vx >= width || vy >= height) continue;
      ++compared;
      if (copy[size_t(j) * size_t(w) + size_t(i)] != view[size_t(vy) * size_t(width) + size_t(vx)]) ++differing;
    }
  // Without this the test would also pass if nearly all pixels had been skipped. More than half of
  // the copy must really have been compared.
  EXPECT_GT(compared, w * h / 2);
  EXPECT_EQ(differing, 0);
}

TEST_F(sketch_prints, a_view_that_fits_prints_on_one_page_a_large_one_tiles_and_fit_brings_it_to_one) {
  output_record* record = open("*Small\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,a,50,40,0,0,0,1,0,0,0,0,0,0\n"
                               "10,2,b,170,40,0,0,0,1,0,0,0,0,0,0\n"
                               "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n"
                               "*Large\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,a,30,30,0,0,0,1,0,0,0,0,0,0\n"
                               "10,2,b,2000,1500,0,0,0,1,0,0,0,0,0,0\n"
                               "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n");
  ASSERT_NE(record, nullptr);
  engine_settings.size_options[2] = 16;  // a percentage: 100
  // The log grows from job to job, so it is cleared before each print and the count then belongs
  // to one job.
  plat_clear_recording_printer_log();
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  EXPECT_EQ(pages_in(plat_recording_printer_log()), 1);
  // In the second view b is at (2000, 1500). At 96 pixels per inch that is about 20.8 by 15.6
  // inches, which is expected to need several pages at full size.
  make_sketch_view_current(record, 1, 0, false, 0, false);
  plat_clear_recording_printer_log();
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  const int tiled = pages_in(plat_recording_printer_log());
  EXPECT_GT(tiled, 1);
  engine_settings.size_options[2] = 4;  // fit, never enlarged
  plat_clear_recording_printer_log();
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  EXPECT_EQ(pages_in(plat_recording_printer_log()), 1);
  // Half the size by percentage: fewer tiles.
  engine_settings.size_options[2] = 16;
  print_scale_percent = 50;
  plat_clear_recording_printer_log();
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  EXPECT_LT(pages_in(plat_recording_printer_log()), tiled);
  // The percentage is a global, so it goes back to 100 for the tests that follow.
  print_scale_percent = 100;
}

TEST_F(sketch_prints, printed_pages_carry_the_title_of_their_view_and_the_page_stamp_and_all_views_keep_the_range) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  // The view between One and Two has an empty name. Printing all views passes over it, which is
  // why two pages are expected from three views.
  output_record* record = open("*One\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,a,50,40,0,0,0,1,0,0,0,0,0,0\n"
                               "10,2,b,170,40,0,0,0,1,0,0,0,0,0,0\n"
                               "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n"
                               "*\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "*Two\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,b,60,60,0,0,0,1,0,0,0,0,0,0\n");
  ASSERT_NE(record, nullptr);
  engine_settings.print_title = static_cast<char*>(mem_calloc(64));
  // The part after "view: " is a filler. Printing has to put the name of the printed view there,
  // so the page says One and not whatever.
  std::strcpy(engine_settings.print_title, "pictures.mdl - view: whatever");
  engine_settings.print_text = static_cast<char*>(mem_calloc(32));
  std::strcpy(engine_settings.print_text, "draft stamp");
  set_chosen_printer(PLAT_PDF_PRINTER);
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  std::string text = pdf_text(prints_.file("Trevik.pdf"));
  EXPECT_NE(text.find("pictures.mdl - view: One"), std::string::npos) << text;
  EXPECT_NE(text.find("draft stamp"), std::string::npos) << text;
  // All views: one job with a page per named view, each titled after its
  // view, so the printer's file holds them all; the range the user chose is
  // there afterwards, the view shown too.
  engine_settings.print_range = 2;
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  text = pdf_text(prints_.file("Trevik.pdf"));
  EXPECT_NE(text.find("pictures.mdl - view: One"), std::string::npos) << text;
  EXPECT_NE(text.find("pictures.mdl - view: Two"), std::string::npos) << text;
  // The PDF shows what the pages say, and the recording printer shows how many pages and jobs
  // there were, so the same print is run on both.
  set_chosen_printer(PLAT_RECORDING_PRINTER);
  plat_clear_recording_printer_log();
  ASSERT_EQ(print_or_copy_sketch(record, 0), 1);
  const std::vector<std::string> log = plat_recording_printer_log();
  EXPECT_EQ(pages_in(log), 2);
  // Both pages must belong to one document. A separate job for each view would give two StartDoc
  // entries.
  EXPECT_EQ(std::count(log.begin(), log.end(), "StartDoc Trevik"), 1);
  EXPECT_EQ(engine_settings.print_range, 2);
  // Printing all views has to come back to the first view, which was showing before.
  EXPECT_EQ(sketch_of(record)->view_index, 0);
  ASSERT_NE(engine_settings.print_title, nullptr);
  // TearDown of this class frees only the title, so the stamp text is released here and its
  // pointer cleared.
  mem_free(engine_settings.print_text);
  engine_settings.print_text = nullptr;
}

TEST_F(sketch_prints, an_empty_view_has_nothing_to_print_or_copy) {
  output_record* record = open("*Empty\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n");
  ASSERT_NE(record, nullptr);
  // Old messages are dropped, so that a match below can come only from this copy.
  clear_shown_messages();
  EXPECT_EQ(copy_sketch(record), 0);
  EXPECT_TRUE(sketch_message_shown(1321));
  plat_clear_recording_printer_log();
  // Printing gives up in the same way as copying: it returns 0, and no page is started.
  EXPECT_EQ(print_or_copy_sketch(record, 0), 0);
  EXPECT_EQ(pages_in(plat_recording_printer_log()), 0);
}

TEST_F(sketch_prints, the_print_options_dialog_shows_the_sketchs_sizes_views_title_and_zoom) {
  output_record* record = open("*One\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,a,50,40,0,0,0,1,0,0,0,0,0,0\n"
                               "10,2,b,146,40,0,0,0,1,0,0,0,0,0,0\n"
                               "*Two\n"
                               "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                               "10,1,b,60,60,0,0,0,1,0,0,0,0,0,0\n", 0, 50);
  ASSERT_NE(record, nullptr);
  const sketch_fields* sk = sketch_of(record);
  std::string whole, selection, all, title, percent;
  // Both start as true, the opposite of what is expected. If the dialog never appears, the checks
  // for false fail and do not pass by accident.
  bool selection_enabled = true, stamp_enabled = true;
  auto text_of = [](HWND d, int id) {
    char buffer[200] = {};
    utf8_get_dlg_item_text(d, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  // The rule is added before the command because it must be waiting when the dialog opens. It
  // reads the controls first, then presses 950 to choose all views, then OK, so the texts are
  // those the dialog opened with.
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::run([&](HWND d) {
                                         whole = text_of(d, 973), selection = text_of(d, 951), all = text_of(d, 950);
                                         title = text_of(d, 971), percent = text_of(d, 964);
                                         selection_enabled = IsWindowEnabled(GetDlgItem(d, 951));
                                         stamp_enabled = IsWindowEnabled(GetDlgItem(d, 963));
                                       }),
                                       delvo_test::act(plat_ui_action::press, 950),
                                       delvo_test::act(plat_ui_action::press, IDOK)},
                                      u"Print Options", 1));
  plat_clear_recording_printer_log();
  EXPECT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_PRINT, 0), 1);
  char expected[100];
  // The size is the extent in inches at 96 pixels each. A width of 144 pixels is printed as 1.5,
  // since %g leaves out trailing zeros.
  std::snprintf(expected, sizeof expected, "Whole sketch (%g x %g)", (sk->extent[2] - sk->extent[0]) / 96.0,
                (sk->extent[3] - sk->extent[1]) / 96.0);
  EXPECT_EQ(whole, expected);
  // Nothing is selected in the sketch, so the selection has no size and its choice is disabled.
  EXPECT_EQ(selection, "Selection (0 x 0)");
  EXPECT_FALSE(selection_enabled);
  EXPECT_FALSE(stamp_enabled);
  EXPECT_EQ(all, "All 2 views");
  EXPECT_NE(title.find("View: One"), std::string::npos) << title;
  // The view was opened at zoom 50, and the dialog offers that as the print percentage.
  EXPECT_EQ(percent, "50");
  // All views chosen: both printed, and the choice kept.
  EXPECT_EQ(engine_settings.print_range, 2);
  EXPECT_EQ(pages_in(plat_recording_printer_log()), 2);
  // The dialog's choices went into global settings, so the range and the percentage are put back
  // for later tests.
  engine_settings.print_range = 0;
  print_scale_percent = 100;
}
