// The run table's numbers laid out, by hand: a row of 3,000 changing
// columns (the 1,000-stock model's) a thousand times, eight at a time on
// the vector route (a row at a time, and sixteen rows at a time) and one at
// a time as the row loop writes what the lay-out leaves. The values are
// those of a run: fixed forms of one to six significant digits, signs
// mixed, some zeros.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/simulation/run_control.h"
#include "engine/simulation/table_number.h"
#include "engine/simulation/table_numbers.h"

namespace {

constexpr size_t COLUMNS = 3000, ROWS = 1000;

// Column after column, as the table reads its series.
std::vector<float> run_values() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> scale(-4.0f, 6.0f);
  std::vector<float> values(COLUMNS * ROWS);
  for (size_t c = 0; c < COLUMNS; ++c) {
    const float size = std::pow(10.0f, scale(random)) * (c % 5 == 0 ? -1.0f : 1.0f);
    for (size_t r = 0; r < ROWS; ++r) values[c * ROWS + r] = c % 97 == 0 ? 0.0f : size * (1.0f + 0.001f * static_cast<float>(r));
  }
  return values;
}

void BM_TableNumbersLaidOut(benchmark::State& state) {
  if (!table_numbers_vectored()) {
    state.SkipWithError("this processor writes every number one at a time");
    return;
  }
  const std::vector<float> values = run_values();
  std::vector<const float*> columns(COLUMNS + 8, values.data());
  std::vector<int32_t> places(COLUMNS + 8, static_cast<int32_t>(TABLE_RECORD * COLUMNS));
  for (size_t c = 0; c < COLUMNS; ++c) {
    columns[c] = values.data() + c * ROWS;
    places[c] = static_cast<int32_t>(TABLE_RECORD * c);
  }
  std::vector<char> records(TABLE_RECORD * (COLUMNS + 1));
  for (auto _ : state) {
    for (size_t r = 0; r < ROWS; ++r)
      benchmark::DoNotOptimize(lay_out_table_numbers(columns.data(), r, places.data(), COLUMNS, records.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COLUMNS * ROWS));
}
BENCHMARK(BM_TableNumbersLaidOut)->Unit(benchmark::kMillisecond);

// Sixteen rows at a time, each column's values of them read side by side as
// they lie, into sixteen rows of records.
void BM_TableNumbersLaidOutRowsAtOnce(benchmark::State& state) {
  if (!table_numbers_vectored()) {
    state.SkipWithError("this processor writes every number one at a time");
    return;
  }
  const std::vector<float> values = run_values();
  std::vector<const float*> columns(COLUMNS);
  std::vector<int32_t> places(COLUMNS);
  for (size_t c = 0; c < COLUMNS; ++c) {
    columns[c] = values.data() + c * ROWS;
    places[c] = static_cast<int32_t>(TABLE_RECORD * c);
  }
  const size_t row_bytes = TABLE_RECORD * (COLUMNS + 1);
  std::vector<char> records(TABLE_ROWS_AT_ONCE * row_bytes);
  // The argument: the lanes, 16 where the processor has AVX-512, else 8.
  const bool sixteen_before = table_rows_sixteen_lanes;
  table_rows_sixteen_lanes = state.range(0) == 16;
  for (auto _ : state) {
    for (size_t r = 0; r < ROWS; r += TABLE_ROWS_AT_ONCE)
      benchmark::DoNotOptimize(
          lay_out_table_rows(columns.data(), r, places.data(), COLUMNS, records.data(), row_bytes));
    benchmark::ClobberMemory();
  }
  table_rows_sixteen_lanes = sixteen_before;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COLUMNS * ROWS));
}
BENCHMARK(BM_TableNumbersLaidOutRowsAtOnce)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// A row at a time from rows of values (a run store's saving times: a
// row's values side by side), each number read by its position, the
// columns in the order of their positions (the argument 1) or every
// eighth apart (0: gathered).
void BM_TableNumbersLaidOutRowByPositions(benchmark::State& state) {
  if (!table_numbers_vectored()) {
    state.SkipWithError("this processor writes every number one at a time");
    return;
  }
  const std::vector<float> values = run_values();
  // The same values time after time: row r holds column c's value at c.
  std::vector<float> rows(COLUMNS * ROWS);
  for (size_t c = 0; c < COLUMNS; ++c)
    for (size_t r = 0; r < ROWS; ++r) rows[r * COLUMNS + c] = values[c * ROWS + r];
  const size_t lanes = (COLUMNS + 15) / 16 * 16;
  std::vector<int32_t> positions(lanes, 0), places(lanes, static_cast<int32_t>(TABLE_RECORD * COLUMNS));
  for (size_t c = 0; c < COLUMNS; ++c) {
    positions[c] = static_cast<int32_t>(state.range(0) ? c : c * 8 % COLUMNS + c * 8 / COLUMNS);
    places[c] = static_cast<int32_t>(TABLE_RECORD * c);
  }
  std::vector<char> records(TABLE_RECORD * (COLUMNS + 1));
  for (auto _ : state) {
    for (size_t r = 0; r < ROWS; ++r)
      benchmark::DoNotOptimize(
          lay_out_table_row(rows.data() + r * COLUMNS, positions.data(), places.data(), COLUMNS, records.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COLUMNS * ROWS));
}
BENCHMARK(BM_TableNumbersLaidOutRowByPositions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TableNumbersOneAtATime(benchmark::State& state) {
  const std::vector<float> values = run_values();
  std::vector<char> text(COLUMNS * (TABLE_NUMBER_ROOM + 1));
  for (auto _ : state) {
    for (size_t r = 0; r < ROWS; ++r) {
      char* at = text.data();
      for (size_t c = 0; c < COLUMNS; ++c) {
        *at++ = '\t';
        at = put_table_number(at, TABLE_NUMBER_ROOM, values[c * ROWS + r]);
      }
      benchmark::DoNotOptimize(at);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COLUMNS * ROWS));
}
BENCHMARK(BM_TableNumbersOneAtATime)->Unit(benchmark::kMillisecond);

}  // namespace
