// The numbers of the run table are written without printf, in the text
// "%g" gives: a table of awkward values and a sweep of float bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/table_numbers.h"

namespace {

std::string table_number(float v) {
  std::string out;
  append_table_number(out, v);
  return out;
}

TEST(RunTableNumber, WritesWhatPercentGWrites) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.125f, 1.5e-5f, 1e-4f, 9.99999e-5f, 123456.0f, 999999.0f,
                          999999.5f, 1e6f, 1234567.0f, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          2.0f / 3.0f, 100.0f, 1e5f, 0.000123456f, na_value(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                          // exact ties of the sixth digit (to even), and the carries into a new place
                          1234565.0f, 1234575.0f, -1234565.0f, 2.5f, 9.999995f, 99999.95f, 0.000999999f,
                          9999995.0f, 1e-5f, 1e38f, 1e-38f, 3.0517578e-05f, 7.6293945e-06f};
  for (float v : values) EXPECT_EQ(table_number(v), format_text("%g", static_cast<double>(v))) << v;
  // The floats on both sides of every power of ten a float reaches, where
  // the decimal exponent steps.
  for (int k = -38; k <= 38; ++k) {
    float v = std::nextafter(static_cast<float>(std::pow(10.0, k)), 0.0f);
    for (int i = 0; i < 5; ++i, v = std::nextafter(v, std::numeric_limits<float>::infinity())) {
      ASSERT_EQ(table_number(v), format_text("%g", static_cast<double>(v))) << k << " " << i;
      ASSERT_EQ(table_number(-v), format_text("%g", static_cast<double>(-v))) << k << " " << i;
    }
  }
  // Every 65,521st bit pattern covers every exponent and many mantissas.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
    float v = __builtin_bit_cast(float, static_cast<uint32_t>(bits));
    ASSERT_EQ(table_number(v), format_text("%g", static_cast<double>(v))) << bits;
  }
}

// A row's numbers laid out four at a time are each the text of the number
// alone, wherever they lie in the block; those left to the one-at-a-time
// routine are the unusual ones only.
TEST(RunTableNumber, NumbersLaidOutEightAtATimeAreTheTextsOfEachAlone) {
  std::vector<float> values = {1.0f, -1.0f, 0.1f, 0.125f, 1e-4f, 9.99999e-5f, 123456.0f, 999999.0f, 999999.5f,
                               1e6f, 2.5f, 9.999995f, 99999.95f, 0.000999999f, 2.0f / 3.0f, -0.000123456f, 0.0f,
                               -0.0f, 1e-45f, na_value(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 3.4028235e38f, 1.17549435e-38f};
  for (int k = -6; k <= 7; ++k) {
    float v = std::nextafter(static_cast<float>(std::pow(10.0, k)), 0.0f);
    for (int i = 0; i < 5; ++i, v = std::nextafter(v, std::numeric_limits<float>::infinity())) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
    values.push_back(__builtin_bit_cast(float, static_cast<uint32_t>(bits)));
  const size_t count = values.size();
  const size_t room = (count + 7) / 8 * 8;
  // Every third number from the far end: the numbers are not side by side.
  std::vector<const float*> columns(room, values.data());
  for (size_t i = 0; i < count; ++i) columns[i] = values.data() + (count - 1 - i * 3 % count);
  // A record is a tab and the text, its length in its last byte; each goes
  // where its place says (here every other record, from the far end).
  std::vector<int32_t> places(room);
  for (size_t i = 0; i < room; ++i) places[i] = static_cast<int32_t>(TABLE_RECORD * 2 * (room - 1 - i));
  auto length_of = [](const std::vector<char>& records, size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(records[at + TABLE_RECORD_LENGTH]));
  };
  std::vector<char> records(TABLE_RECORD * 2 * room);
  const bool whole = lay_out_table_numbers(columns.data(), 0, places.data(), count, records.data());
  EXPECT_FALSE(whole);
  for (size_t i = 0; i < count; ++i) {
    const float v = *columns[i];
    const size_t length = length_of(records, static_cast<size_t>(places[i]));
    if (length == 0) continue;
    ASSERT_LE(length, TABLE_RECORD_LENGTH) << v;
    ASSERT_EQ(std::string(&records[static_cast<size_t>(places[i])], length), "\t" + table_number(v)) << v;
  }
  if (!table_numbers_vectored()) GTEST_SKIP() << "this processor writes every number one at a time";
  // The forms a table is made of are laid out: fixed from 1e-4 to 1e6, and
  // zeros; a row of them is laid out whole (eight and the rest at a
  // time), whatever the lanes past its end.
  const float usual[] = {1.0f, -2.5f, 0.125f, -0.000123456f, 123456.0f, 0.1f, 99.0f, 0.0f,
                         -0.0f, 4.2f, -999999.0f, 0.0001f, -7.0f, 1e-45f};
  std::vector<const float*> at(16, usual + 13);
  std::vector<int32_t> usual_places(16, 16 * 13);
  for (int32_t i = 0; i < 13; ++i) {
    at[static_cast<size_t>(i)] = usual + i;
    usual_places[static_cast<size_t>(i)] = 16 * i;
  }
  std::vector<char> usual_records(TABLE_RECORD * 14);
  for (size_t n : {13, 12, 11, 9, 8, 7, 4, 3}) {
    EXPECT_TRUE(lay_out_table_numbers(at.data(), 0, usual_places.data(), n, usual_records.data())) << n;
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(std::string(&usual_records[TABLE_RECORD * i], length_of(usual_records, TABLE_RECORD * i)),
                "\t" + table_number(usual[i]))
          << usual[i];
  }
  EXPECT_FALSE(lay_out_table_numbers(at.data(), 0, usual_places.data(), 14, usual_records.data()));
}

// Rows laid out at once, a column's values of them side by side: each
// record the text of its number alone, in its row and place, and the rows
// with a number left to the one-at-a-time routine are told apart.
TEST(RunTableNumber, RowsLaidOutAtOnceAreTheTextsOfEachAlone) {
  // Columns of sixteen rows, one after another, the columns in a row laid
  // out from the far end; rows 2 and 12 hold an exponent form, row 5 a NaN,
  // row 7 a subnormal, row 14 an infinity, the other rows only fixed forms
  // and zeros.
  const float rows[TABLE_ROWS_AT_ONCE][5] = {{1.0f, -2.5f, 0.125f, 0.0f, 999999.0f},
                                             {-0.000123456f, 123456.0f, 0.1f, 99.0f, -0.0f},
                                             {4.2f, 1e7f, -7.0f, 0.0001f, 2.0f / 3.0f},
                                             {-999999.0f, 3.25f, 0.5f, 10.0f, -1e-4f},
                                             {7.5f, 0.0f, -0.03125f, 100000.0f, 1.0f},
                                             {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f, 5.0f},
                                             {0.001f, 0.01f, 0.1f, 1.0f, 10.0f},
                                             {-6.5f, 1e-45f, 8.0f, -9.0f, 0.0f},
                                             {12.5f, -0.0625f, 31.0f, 0.0f, 654321.0f},
                                             {-1.5f, 2.25f, -0.00097f, 77.0f, 0.2f},
                                             {3.0f, 4.0f, 5.0f, 6.0f, 7.0f},
                                             {0.3f, -0.7f, 1000.0f, -42.0f, 0.000999f},
                                             {9.0f, 8.0f, -2e-5f, 6.0f, 5.0f},
                                             {-0.0f, 0.0f, 123.456f, -98765.4f, 1.0f},
                                             {1.0f, -std::numeric_limits<float>::infinity(), 0.0f, 2.0f, 3.0f},
                                             {555555.0f, 0.05f, -0.5f, 42.0f, 1e-3f}};
  constexpr size_t columns = 5;
  std::vector<float> values(columns * TABLE_ROWS_AT_ONCE);
  std::vector<const float*> at(columns);
  std::vector<int32_t> places(columns);
  for (size_t c = 0; c < columns; ++c) {
    for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k) values[c * TABLE_ROWS_AT_ONCE + k] = rows[k][c];
    at[c] = values.data() + c * TABLE_ROWS_AT_ONCE;
    places[c] = static_cast<int32_t>(TABLE_RECORD * (columns - 1 - c));
  }
  const size_t row_bytes = TABLE_RECORD * (columns + 1);
  std::vector<char> records(TABLE_ROWS_AT_ONCE * row_bytes, 'x');
  const unsigned left = lay_out_table_rows(at.data(), 0, places.data(), columns, records.data(), row_bytes);
  for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k)
    for (size_t c = 0; c < columns; ++c) {
      const char* record = &records[k * row_bytes + static_cast<size_t>(places[c])];
      const size_t length = static_cast<uint8_t>(record[TABLE_RECORD_LENGTH]);
      if (length == 0) continue;
      ASSERT_LE(length, TABLE_RECORD_LENGTH);
      EXPECT_EQ(std::string(record, length), "\t" + table_number(rows[k][c])) << k << " " << c;
    }
  // The record past the last of each row is untouched.
  for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k)
    EXPECT_EQ(records[k * row_bytes + TABLE_RECORD * columns], 'x') << k;
  if (!table_numbers_vectored()) {
    EXPECT_EQ(left, (1u << TABLE_ROWS_AT_ONCE) - 1);
    GTEST_SKIP() << "this processor writes every number one at a time";
  }
  EXPECT_EQ(left, 1u << 2 | 1u << 5 | 1u << 7 | 1u << 12 | 1u << 14);
}

// The rows laid out at once on either lane width (sixteen where the
// processor has AVX-512, else eight): the same records and the same rows
// left, over a sweep of bit patterns and the floats beside every power of
// ten, each record laid out the text of its number alone.
TEST(RunTableNumber, RowsLaidOutAtOnceAreTheSameOnBothLaneWidths) {
  std::vector<float> values;
  for (int k = -38; k <= 38; ++k) {
    float v = std::nextafter(static_cast<float>(std::pow(10.0, k)), 0.0f);
    for (int i = 0; i < 5; ++i, v = std::nextafter(v, std::numeric_limits<float>::infinity())) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (float v : {999999.5f, 999999.4f, 99999.95f, 9.999995f, 0.000999999f, 2.5f, 1234565.0f, -0.0f, 0.0f})
    values.push_back(v);
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
    values.push_back(__builtin_bit_cast(float, static_cast<uint32_t>(bits)));
  // Numbers a table is made of: fixed forms of one to six digits.
  for (int i = 1; i < 4000; ++i) values.push_back(static_cast<float>(i) * 0.37f * (i % 3 ? 1.0f : -1.0f));
  values.resize((values.size() + TABLE_ROWS_AT_ONCE - 1) / TABLE_ROWS_AT_ONCE * TABLE_ROWS_AT_ONCE, 1.0f);
  const size_t columns = values.size() / TABLE_ROWS_AT_ONCE;
  std::vector<const float*> at(columns);
  std::vector<int32_t> places(columns);
  for (size_t c = 0; c < columns; ++c) {
    at[c] = values.data() + c * TABLE_ROWS_AT_ONCE;
    places[c] = static_cast<int32_t>(TABLE_RECORD * (columns - 1 - c));
  }
  const size_t row_bytes = TABLE_RECORD * (columns + 1);
  auto lay_out = [&](bool sixteen, unsigned* left) {
    const bool before = table_rows_sixteen_lanes;
    table_rows_sixteen_lanes = sixteen;
    std::vector<char> records(TABLE_ROWS_AT_ONCE * row_bytes, 'x');
    *left = lay_out_table_rows(at.data(), 0, places.data(), columns, records.data(), row_bytes);
    table_rows_sixteen_lanes = before;
    return records;
  };
  unsigned left_eight = 0, left_sixteen = 0;
  const std::vector<char> eight = lay_out(false, &left_eight);
  const std::vector<char> sixteen = lay_out(true, &left_sixteen);
  EXPECT_EQ(left_eight, left_sixteen);
  for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k)
    for (size_t c = 0; c < columns; ++c) {
      const size_t place = k * row_bytes + static_cast<size_t>(places[c]);
      const size_t length = static_cast<uint8_t>(sixteen[place + TABLE_RECORD_LENGTH]);
      const float v = values[c * TABLE_ROWS_AT_ONCE + k];
      ASSERT_EQ(std::string(&sixteen[place], TABLE_RECORD), std::string(&eight[place], TABLE_RECORD)) << v;
      if (length == 0) {
        EXPECT_TRUE(left_sixteen >> k & 1) << v;
        continue;
      }
      ASSERT_LE(length, TABLE_RECORD_LENGTH);
      ASSERT_EQ(std::string(&sixteen[place], length), "\t" + table_number(v)) << v;
    }
}

// Two rows of numbers laid out four columns at a time are the texts of
// each number alone, row by row, whatever the count of columns (those past
// the last four go one at a time) and wherever a number is left to the
// one-at-a-time routine.
TEST(RunTableNumber, TwoRowsAreTheTextsOfEachAlone) {
  std::vector<float> values = {1.0f, -1.0f, 0.1f, 0.125f, 1e-4f, 9.99999e-5f, 123456.0f, 999999.0f, 999999.5f,
                               1e6f, 2.5f, 9.999995f, 99999.95f, 0.000999999f, 2.0f / 3.0f, -0.000123456f, 0.0f,
                               -0.0f, 1e-45f, na_value(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 3.4028235e38f, 1.17549435e-38f};
  // Numbers all laid out in lanes, stretches of eight of them.
  for (int k = 0; k < 48; ++k)
    values.push_back((k % 2 ? -1.0f : 1.0f) * (0.37f + static_cast<float>(k) * 13.1f) / static_cast<float>(k % 5 + 1));
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
    values.push_back(__builtin_bit_cast(float, static_cast<uint32_t>(bits)));
  // Column i's two values: the ith and one from further on, or the ith
  // again in stretches of columns (a constant's, each text written to both
  // rows), some of eight or more, some not starting at a multiple of four.
  const size_t n = values.size();
  std::vector<float> pairs(2 * n);
  for (size_t i = 0; i < n; ++i) {
    pairs[2 * i] = values[i];
    pairs[2 * i + 1] = i % 29 < 13 ? values[i] : values[(7 * i + 3) % n];
  }
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{8}, size_t{11}, size_t{16},
                       size_t{17}, n}) {
    std::string expected[2];
    for (size_t i = 0; i < count; ++i)
      for (int r = 0; r < 2; ++r) expected[r] += "\t" + table_number(pairs[2 * i + static_cast<size_t>(r)]);
    std::vector<char> rows[2];
    for (auto& row : rows) row.assign(count * (TABLE_NUMBER_ROOM + 1) + TABLE_RECORD, 'x');
    const two_pens ends = put_two_rows(pairs.data(), count, {rows[0].data(), rows[1].data()});
    EXPECT_EQ(std::string(rows[0].data(), ends.first), expected[0]) << count;
    EXPECT_EQ(std::string(rows[1].data(), ends.second), expected[1]) << count;
  }
}

// A row's numbers read by their positions in a row of values (a run
// store's saving time), on either lane width: each record laid out is the
// text of its number alone, the lanes past the count write only the spare
// record, and the row is told whole only when every number was laid out.
TEST(RunTableNumber, ARowReadByPositionsIsLaidOutAsEachNumberAlone) {
  std::vector<float> row;
  for (int i = 0; i < 300; ++i) row.push_back(static_cast<float>(i) * 1.37f * (i % 3 ? 1.0f : -1.0f));
  row.push_back(1e7f);
  row.push_back(std::numeric_limits<float>::quiet_NaN());
  const size_t unusual = row.size() - 2;
  for (bool sixteen : {false, true}) {
    SCOPED_TRACE(sixteen ? "sixteen lanes" : "eight lanes");
    const bool before = table_rows_sixteen_lanes;
    table_rows_sixteen_lanes = sixteen;
    for (size_t count : {size_t{37}, size_t{32}, size_t{5}, size_t{290}}) {
      // Every seventh value from the far end, in records from the far end;
      // the lanes past the count at the spare record (after the last).
      const size_t lanes = (count + 15) / 16 * 16;
      std::vector<int32_t> positions(lanes, 0), places(lanes, static_cast<int32_t>(TABLE_RECORD * count));
      for (size_t i = 0; i < count; ++i) {
        positions[i] = static_cast<int32_t>((unusual - 1 - i * 7 % unusual));
        places[i] = static_cast<int32_t>(TABLE_RECORD * (count - 1 - i));
      }
      std::vector<char> records(TABLE_RECORD * (count + 1), 'x');
      EXPECT_EQ(lay_out_table_row(row.data(), positions.data(), places.data(), count, records.data()),
                table_numbers_vectored());
      if (!table_numbers_vectored()) continue;
      for (size_t i = 0; i < count; ++i) {
        const char* record = &records[static_cast<size_t>(places[i])];
        const size_t length = static_cast<uint8_t>(record[TABLE_RECORD_LENGTH]);
        ASSERT_EQ(std::string(record, length), "\t" + table_number(row[static_cast<size_t>(positions[i])])) << count;
      }
      // An exponent form and a NaN leave the row to the one-at-a-time routine.
      positions[count / 2] = static_cast<int32_t>(unusual + count % 2);
      EXPECT_FALSE(lay_out_table_row(row.data(), positions.data(), places.data(), count, records.data())) << count;
      EXPECT_EQ(records[static_cast<size_t>(places[count / 2]) + TABLE_RECORD_LENGTH], 0) << count;
    }
    table_rows_sixteen_lanes = before;
  }
}

}  // namespace
