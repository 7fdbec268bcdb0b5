// A sketch view of 2,000 objects and 2,000 arrows (straight and arcs): a
// full paint onto a window-sized bitmap, and the hit test a hover runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_view.h"

namespace {

// Builds one large sketch in memory and times two operations on it. big_sketch_model packs each
// object and arrow into a byte record, stores it in the view's item block and notes its place in
// index_array; bench_sketch wraps that model in an output record and makes the view current. Both
// benchmarks do this set-up before their timed loop, so it is not part of the measured time.
constexpr int OBJECTS = 2000;
constexpr int ARROWS = 2000;

// Low byte first: 300 (0x012C) is stored as 0x2C, then 0x01.
void put16(uint8_t* p, int at, int v) {
  p[at] = static_cast<uint8_t>(v);
  p[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Boxed comments on a grid, each joined to its right neighbour, every other
// arrow curved.
model_db big_sketch_model() {
  model_db model = model_create("bench.mdl", 1);
  model_parts* parts = model_parts_of(model);
  parts->sketch_views.resize(1);
  sketch_view& view = parts->sketch_views[0];
  // Entry 0 of the index stays 0, so the objects take entries 1 to 2000 and the arrows 2001 to
  // 4000.
  const int count = OBJECTS + ARROWS + 1;
  put16(view.record, 64, count);
  put16(view.record, 66, count);
  std::strcpy(reinterpret_cast<char*>(view.record + 72), "Bench");
  view.record[0] = 1;
  view.items = cblock_create(0, 0, false);
  view.index_array.assign(count, 0);
  for (int i = 0; i < OBJECTS; ++i) {
    uint8_t r[32] = {};
    r[2] = 12;
    put16(r, 8, 40 + (i % 50) * 30);
    put16(r, 10, 30 + (i / 50) * 30);
    put16(r, 12, 12);
    put16(r, 14, 8);
    r[16] = 3;
    r[17] = 0x43;  // lets arrows through, as a cloud does
    std::memcpy(r + 24, "obj", 4);
    put16(r, 0, 28);
    uint32_t item = cblock_alloc_item(view.items, 28, true, 0);
    std::memcpy(hblock_words(view.items) + item, r, 28);
    view.index_array[i + 1] = static_cast<int32_t>(item);
  }
  for (int i = 0; i < ARROWS; ++i) {
    uint8_t a[20] = {};
    a[2] = 1;
    // Object numbers start at 1 as in the index, and the last one wraps round: i = 1999 joins 2000
    // to 1.
    int from = i % OBJECTS + 1, to = (i + 1) % OBJECTS + 1;
    put16(a, 4, from);
    put16(a, 6, to);
    a[8] = i % 2 ? 1 : 0;
    a[10] = '+';
    a[13] = 1;
    put16(a, 16, 40 + (from - 1) % 50 * 30 + 15);
    put16(a, 18, 30 + (from - 1) / 50 * 30 + (i % 2 ? 10 : 0));
    put16(a, 0, 20);
    uint32_t item = cblock_alloc_item(view.items, 20, true, 0);
    std::memcpy(hblock_words(view.items) + item, a, 20);
    view.index_array[OBJECTS + i + 1] = static_cast<int32_t>(item);
  }
  return model;
}

struct bench_sketch {
  model_db model = big_sketch_model();
  output_record* record = new_output_record(sizeof(sketch_fields), OUTPUT_KIND_SKETCH);
  bench_sketch() {
    sketch_fields* sk = sketch_of(record);
    sk->model = model;
    sk->zoom = 100;
    sk->drawing_allowed = 1;
    make_sketch_view_current(record, 0, 0, false, 0, false);
  }
  ~bench_sketch() {
    // The view is reached through the record, so it is freed before the record; the model goes
    // last.
    free_sketch_view_store(sketch_of(record)->view);
    free_output_record(record);
    model_free(model);
  }
};

void full_paint_of_2000_objects_and_2000_arrows(benchmark::State& state) {
  set_default_settings();
  engine_settings.graphics_options[0] = 1;
  bench_sketch b;
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 1600, 1300);
  SelectObject(dc, make_handle<HGDIOBJ>(handle_id(bm)));
  for (auto _ : state) {
    gfx_context* c = gfx_open_window(HWND{}, dc, nullptr);
    draw_sketch(b.record, c);
    gfx_close(c);
  }
  // A bitmap cannot be deleted while a context holds it, so the context goes first.
  DeleteDC(dc);
  DeleteObject(bm);
  DeleteDC(screen);
}
BENCHMARK(full_paint_of_2000_objects_and_2000_arrows)->Unit(benchmark::kMillisecond);

void hover_hit_test(benchmark::State& state) {
  set_default_settings();
  bench_sketch b;
  sketch_fields* sk = sketch_of(b.record);
  int i = 0;
  for (auto _ : state) {
    // Each point is the position given to some object: i = 57 tests (250, 540). The points repeat
    // after 200 steps.
    benchmark::DoNotOptimize(hit_test_sketch_object(sk, 0, 40 + (i % 50) * 30, 30 + (i % 40) * 30, true));
    ++i;
  }
}
BENCHMARK(hover_hit_test)->Unit(benchmark::kMicrosecond);

}  // namespace
