#pragma once
// The records an external function library receives when a model reads data,
// lookups or constants through one of its functions. The library's entry gets
// the argument cells, its count of arguments and the function's number, as
// for any external function; for these calls every cell is pointer-sized:
// cell 0 holds the address of the request, a text argument the address of
// its UTF-8 text, a number argument its 32-bit float in the cell's first four
// bytes. The library answers non-zero and fills what the record marks as
// its own; the arrays it points the record at stay the library's, and the
// engine copies them before the entry is called again.
#include <cstdint>

constexpr uint32_t EXTERNAL_DATA_REQUEST = 0x33F27413u;
constexpr uint32_t EXTERNAL_CONSTANTS_REQUEST = 0xF722438Eu;

// A data series or a lookup: times (or x values) and one series per element.
struct external_data_request {
  uint32_t marker;            // EXTERNAL_DATA_REQUEST
  const char* name;           // the variable, for the library's messages
  float* times;               // the library's: `points` times
  float** series;             // `series_count` entries, each set by the library to `points` values
  int32_t series_count;
  int32_t points;             // set by the library
};

// A matrix of constants, row after row.
struct external_constants_request {
  uint32_t marker;            // EXTERNAL_CONSTANTS_REQUEST
  const char* name;
  float** rows;               // `row_count` entries, each set by the library to `columns` values
  int32_t columns;
  int32_t row_count;
};
