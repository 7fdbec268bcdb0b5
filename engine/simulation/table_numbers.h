#pragma once
// The numbers of a row of the run table laid out eight at a time (on a
// processor with AVX2 and FMA): the scaling, rounding and digit layout of
// put_table_number done in vector lanes, so a row of a thousand numbers
// costs a fraction of the one-at-a-time routine. Each text is the one
// put_table_number writes; the numbers the vector route leaves (zeros,
// subnormals, infinities, NaNs, those near a half way and those written
// with an exponent) are marked for put_table_number.
#include <cstddef>
#include <cstdint>

// The text of a number as a record of 16 bytes: a tab, the number's text,
// and in the last byte the length of both (at most 13), so that a row is
// written a whole record at a time, each the length on from the last; 0:
// write it with put_table_number.
constexpr size_t TABLE_RECORD = 16;
constexpr size_t TABLE_RECORD_LENGTH = 15;

// Whether this processor takes the vector route (else every length is 0).
bool table_numbers_vectored();

// Lays out the numbers columns[i][row], i < count, as the records at
// records + places[i] (a byte offset, a multiple of 16); the columns and
// places are read for count rounded up to a multiple of 8 (the extra ones
// must name a column with a value at `row` and a record that may be
// overwritten). True when every number was laid out (no record of length 0).
bool lay_out_table_numbers(const float* const* columns, size_t row, const int32_t* places, size_t count,
                           char* records);

// The rows laid out at once by lay_out_table_rows: a column's values of
// these rows fill a cache line.
constexpr size_t TABLE_ROWS_AT_ONCE = 16;

// Lays out sixteen rows at once: for each column i < count, the values
// columns[i][row + k], k < 16 (a column's values of sixteen rows, side by
// side, as a run's series lie) as the records at records + k * row_bytes +
// places[i]. Reading a row's values one from each column is what holds the
// row-at-a-time lay-out's time; here each column is two plain loads and no
// place is gathered. Returns the rows (bit k for row k) with a number not
// laid out.
unsigned lay_out_table_rows(const float* const* columns, size_t row, const int32_t* places, size_t count, char* records,
                            size_t row_bytes);
// Off: the rows are laid out eight lanes at a time even where the processor
// has AVX-512, which takes a column's sixteen at once (tests compare the
// two).
extern bool table_rows_sixteen_lanes;

// The numbers of a table of two rows, `count` columns of them: column i's
// values pairs[2i] and pairs[2i + 1], each after a tab, written at
// pens.first (the first row's) and pens.second; returns both moved on. Each
// text is the one put_table_number writes. A row's room: TABLE_NUMBER_ROOM +
// 1 bytes a number and 16 more past its end. Four columns at a time on a
// processor with AVX2, their eight values one load.
struct two_pens {
  char* first;
  char* second;
};
two_pens put_two_rows(const float* pairs, size_t count, two_pens pens);

// One row's numbers, row[positions[i]] for i < count, laid out as the
// records at records + places[i]: a row of values that lies in the cache
// (a run store's saving time), its numbers read by their positions. The
// positions and places are read for count rounded up to 16 (the extra ones
// must name a value in the row and a record that may be overwritten).
// True when every number was laid out.
bool lay_out_table_row(const float* row, const int32_t* positions, const int32_t* places, size_t count, char* records);
