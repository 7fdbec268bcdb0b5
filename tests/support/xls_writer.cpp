// XLS files for tests: BIFF8 or BIFF5 workbook streams of our own records,
// stored in a compound file through the platform's compound-file layer
// (libgsf's writer), and bare BIFF2-4 worksheet streams.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/compound/compound_file.h"
#include "tests/support/workbook_writer.h"

namespace delvo_test {

namespace {

// Writes the low 16 bits, low byte first, and drops anything above them; the callers keep counts
// and indexes within that range.
void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void put_double(std::string& s, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  put32(s, static_cast<uint32_t>(bits));
  put32(s, static_cast<uint32_t>(bits >> 32));
}

// The whole text has to be consumed for it to count as a number: "1e3" is one, while "12a" and "
// 5" stay strings.
bool number_of(const std::string& text, double* value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// An RK for whole numbers that fit 30 bits.
bool rk_of(double value, uint32_t* rk) {
  // The range is that of a signed 30-bit integer, as the low two bits are flags: bit 1 marks an
  // integer and a clear bit 0 means it is not scaled by 100. So 5 becomes 5 * 4 + 2 = 22. A NaN
  // fails the first test, since it is not equal to itself.
  if (value != std::floor(value) || value < -(1 << 29) || value >= (1 << 29)) return false;
  *rk = (static_cast<uint32_t>(static_cast<int32_t>(value)) << 2) | 2;
  return true;
}

// "Sheet!$B$2:$C$4" to sheet name and 0-based rectangle.
bool parse_ref(const std::string& ref, std::string* sheet, int* r0, int* c0, int* r1, int* c1) {
  // The last "!" is the separator, so a sheet name may contain one itself.
  size_t bang = ref.rfind('!');
  if (bang == std::string::npos) return false;
  *sheet = ref.substr(0, bang);
  if (sheet->size() >= 2 && sheet->front() == '\'') *sheet = sheet->substr(1, sheet->size() - 2);
  // Reads one cell and leaves p just behind it, where the caller looks for the colon. Letters
  // count in base 26 from A = 1, so AB is 1 * 26 + 2 = 28, stored as column 27; $C$4 gives column
  // 2 and row 3.
  auto cell = [](const char*& p, int* r, int* c) {
    if (*p == '$') ++p;
    int col = 0;
    while (*p >= 'A' && *p <= 'Z') col = col * 26 + (*p++ - 'A' + 1);
    if (*p == '$') ++p;
    int row = 0;
    while (*p >= '0' && *p <= '9') row = row * 10 + (*p++ - '0');
    *c = col - 1;
    *r = row - 1;
  };
  const char* p = ref.c_str() + bang + 1;
  cell(p, r0, c0);
  // A single cell becomes a rectangle of one cell.
  if (*p == ':') {
    ++p;
    cell(p, r1, c1);
  } else {
    *r1 = *r0;
    *c1 = *c0;
  }
  return true;
}

// Splits a long record body into the record and CONTINUE records; SST
// strings are cut only between characters, with a new option byte.
struct sst_builder {
  size_t limit;
  // The first body is for the SST record and the later ones for CONTINUE records. It starts with
  // one empty body, so back() is valid from the beginning.
  std::vector<std::string> bodies{std::string()};
  void room(size_t need) {
    // A body opened here begins with a new string's count, so it gets no option byte of its own;
    // one opened in the middle of a string has to start with that byte.
    if (bodies.back().size() + need > limit) bodies.emplace_back();
  }
  void add(const std::string& s) {
    room(3);  // count and options stay together
    put16(bodies.back(), static_cast<uint32_t>(s.size()));
    bodies.back() += '\0';  // 8-bit characters
    for (size_t i = 0; i < s.size(); ++i) {
      if (bodies.back().size() + 1 > limit) {
        // Go on in a CONTINUE record with 16-bit characters, so the width changes.
        bodies.emplace_back();
        bodies.back() += '\x01';
        // Carries on with the same i to the end of the string. With a limit of 10 and an empty
        // body, a string of 12 characters puts 3 + 7 bytes in the first body, 1 + 4 * 2 in the
        // second, and the last character in a third.
        for (; i < s.size(); ++i) {
          if (bodies.back().size() + 2 > limit) {
            bodies.emplace_back();
            bodies.back() += '\x01';
          }
          put16(bodies.back(), static_cast<unsigned char>(s[i]));
        }
        return;
      }
      bodies.back() += s[i];
    }
  }
};

// From BIFF5 on the record type is shared and the version stands in the body; before that each
// version has its own record type. The body is 8 bytes in BIFF5 and 16 in BIFF8.
std::string bof(int biff, uint16_t kind) {
  std::string b;
  if (biff >= 5) {
    put16(b, biff == 8 ? 0x0600 : 0x0500);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    if (biff == 8) {
      put32(b, 0);
      put32(b, 0x06);
    }
    return biff_record(0x0809, b);
  }
  put16(b, static_cast<uint32_t>(biff == 2 ? 2 : biff == 3 ? 3 : 4));
  put16(b, kind);
  return biff_record(biff == 2 ? 0x0009 : biff == 3 ? 0x0209 : 0x0409, b);
}

// The length is a single byte, so the text must not exceed 255 bytes. BIFF8 adds an option byte,
// where zero means 8-bit characters.
std::string short_text(int biff, const std::string& s) {
  std::string b;
  b += static_cast<char>(s.size());
  if (biff == 8) b += '\0';
  return b + s;
}

}  // namespace

// The length field has 16 bits and nothing is split here; a body that may grow long has to be
// divided by the caller, as sst_builder does.
std::string biff_record(uint16_t type, const std::string& body) {
  std::string r;
  put16(r, type);
  put16(r, static_cast<uint32_t>(body.size()));
  return r + body;
}

// The sheets are built first, because writing their cells collects the shared strings and their
// sizes decide the stream positions. The globals follow with zero as each position, and the real
// ones are patched in once the globals are complete.
std::string xls_workbook_stream(const workbook_spec& book, const xls_options& options) {
  const int biff = options.biff;
  std::vector<std::string> strings;
  // Equal texts share one entry, and entries keep the order of first use, which is the order the
  // SST is written in.
  auto string_index = [&](const std::string& s) {
    for (size_t i = 0; i < strings.size(); ++i)
      if (strings[i] == s) return static_cast<uint32_t>(i);
    strings.push_back(s);
    return static_cast<uint32_t>(strings.size() - 1);
  };

  std::vector<std::string> sheets;
  for (const sheet_spec& sheet : book.sheets) {
    std::string s = bof(biff, 0x0010);
    size_t rows = sheet.rows.size(), columns = 0;
    for (const auto& r : sheet.rows) columns = std::max(columns, r.size());
    std::string d;
    // BIFF8 holds the row bounds in 32 bits, BIFF5 in 16. The upper bounds are one past the last
    // row and column, so they equal the counts.
    if (biff == 8) {
      put32(d, 0);
      put32(d, static_cast<uint32_t>(rows));
    } else {
      put16(d, 0);
      put16(d, static_cast<uint32_t>(rows));
    }
    put16(d, 0);
    put16(d, static_cast<uint32_t>(columns));
    put16(d, 0);
    s += biff_record(0x0200, d);
    for (size_t r = 0; r < rows; ++r) {
      const auto& row = sheet.rows[r];
      // The step is taken inside the loop, since a MULRK record covers several cells at once.
      for (size_t c = 0; c < row.size();) {
        double value;
        uint32_t rk = 0;
        if (row[c].empty() || row[c] == STYLED_BLANK) {
          ++c;
          continue;
        }
        std::string body;
        put16(body, static_cast<uint32_t>(r));
        put16(body, static_cast<uint32_t>(c));
        if (number_of(row[c], &value)) {
          // A run of whole numbers goes into one MULRK.
          size_t end = c;
          uint32_t ignored;
          while (options.integers_as_rk && end < row.size() && number_of(row[end], &value) && rk_of(value, &ignored)) ++end;
          // One whole number alone goes on to a plain RK record. For "1", "2", "3" from column 0,
          // end is 3: the record holds three pairs of format and RK, then 2 as its last column.
          if (end - c >= 2) {
            for (size_t i = c; i < end; ++i) {
              number_of(row[i], &value);
              rk_of(value, &rk);
              put16(body, 0x0F);
              put32(body, rk);
            }
            put16(body, static_cast<uint32_t>(end - 1));
            s += biff_record(0x00BD, body);
            c = end;
            continue;
          }
          // The scan above has overwritten value with that of a later cell: for "7", "2.5" it
          // stops with 2.5. The cell's own text is therefore parsed again.
          number_of(row[c], &value);
          put16(body, 0x0F);
          if (options.integers_as_rk && rk_of(value, &rk)) {
            put32(body, rk);
            s += biff_record(0x027E, body);
          } else {
            put_double(body, value);
            s += biff_record(0x0203, body);
          }
        } else if (biff == 8) {
          put16(body, 0x0F);
          // A BIFF8 cell holds the string's index in the SST, while BIFF5 below keeps the text in
          // the cell's record.
          put32(body, string_index(row[c]));
          s += biff_record(0x00FD, body);
        } else {
          put16(body, 0x0F);
          put16(body, static_cast<uint32_t>(row[c].size()));
          s += biff_record(0x0204, body + row[c]);
        }
        ++c;
      }
    }
    s += biff_record(0x000A, "");
    sheets.push_back(s);
  }

  // The globals, with the sheets' positions patched in once known.
  std::string g = bof(biff, 0x0005);
  std::string cp;
  put16(cp, biff == 8 ? 1200 : 1252);
  g += biff_record(0x0042, cp);
  std::vector<size_t> position_at;
  if (options.chart_sheet) {
    std::string b;
    // The chart sheet's position stays zero and is not put in position_at, so that position_at[i]
    // still belongs to sheets[i].
    put32(b, 0);
    b += '\0';
    b += '\x02';
    g += biff_record(0x0085, b + short_text(biff, "Chart"));
  }
  for (const sheet_spec& sheet : book.sheets) {
    std::string b;
    put32(b, 0);
    b += '\0';
    b += '\0';
    // Skips the 4 bytes of record type and length, to reach the position field that opens the
    // body.
    position_at.push_back(g.size() + 4);
    g += biff_record(0x0085, b + short_text(biff, sheet.name));
  }
  if (biff == 8 && !book.names.empty()) {
    std::string x;
    // One entry per worksheet, with i as both first and last sheet; the names below refer to a
    // sheet by its entry number here.
    put16(x, static_cast<uint32_t>(book.sheets.size()));
    for (size_t i = 0; i < book.sheets.size(); ++i) {
      put16(x, 0);
      put16(x, static_cast<uint32_t>(i));
      put16(x, static_cast<uint32_t>(i));
    }
    g += biff_record(0x0017, x);
    for (const auto& [name, ref] : book.names) {
      std::string sheet;
      int r0, c0, r1, c1;
      // A name whose reference has no "!" is left out.
      if (!parse_ref(ref, &sheet, &r0, &c0, &r1, &c1)) continue;
      size_t index = 0;
      while (index < book.sheets.size() && book.sheets[index].name != sheet) ++index;
      std::string n;
      put16(n, 0);
      n += '\0';
      n += static_cast<char>(name.size());
      // The length of the formula below: one token byte and five 16-bit fields, 1 + 5 * 2 = 11.
      put16(n, 11);
      put16(n, 0);
      put16(n, 0);
      put32(n, 0);
      n += '\0';
      n += name;
      n += '\x3B';
      put16(n, static_cast<uint32_t>(index));
      // Both rows come before both columns: $B$2:$C$4 is written as 1, 3, 1, 2.
      put16(n, static_cast<uint32_t>(r0));
      put16(n, static_cast<uint32_t>(r1));
      put16(n, static_cast<uint32_t>(c0));
      put16(n, static_cast<uint32_t>(c1));
      g += biff_record(0x0018, n);
    }
  }
  if (biff == 8 && !strings.empty()) {
    sst_builder sst{options.max_record};
    // The two counts take up 8 bytes of the first body and so count against its limit.
    put32(sst.bodies.back(), static_cast<uint32_t>(strings.size()));
    put32(sst.bodies.back(), static_cast<uint32_t>(strings.size()));
    for (const std::string& s : strings) sst.add(s);
    g += biff_record(0x00FC, sst.bodies[0]);
    for (size_t i = 1; i < sst.bodies.size(); ++i) g += biff_record(0x003C, sst.bodies[i]);
  }
  g += biff_record(0x000A, "");
  // Taken after the closing record, when the globals have their final length. With 300 bytes of
  // globals and a first sheet of 120, the sheets start at 300 and 420. The patch overwrites bytes
  // in place and so moves nothing.
  size_t at = g.size();
  for (size_t i = 0; i < sheets.size(); ++i) {
    uint32_t p = static_cast<uint32_t>(at);
    for (int k = 0; k < 4; ++k) g[position_at[i] + static_cast<size_t>(k)] = static_cast<char>((p >> (8 * k)) & 0xFF);
    at += sheets[i].size();
  }
  for (const std::string& s : sheets) g += s;
  return g;
}

std::string xls_compound_bytes(const std::string& stream, int biff) {
  compound_file file = compound_file::create("");
  compound_storage root = file.root();
  compound_stream out;
  // The stream's name tells a reader which version to expect, so biff must be the one the stream
  // was built with.
  if (root.create_stream(biff == 8 ? u"Workbook" : u"Book", out) != compound_result::ok ||
      out.write(stream.data(), stream.size()) != compound_result::ok)
    throw std::runtime_error("cannot write the workbook stream");
  std::vector<uint8_t> bytes;
  if (file.save_to_memory(bytes) != compound_result::ok) throw std::runtime_error("cannot save the compound file");
  return std::string(bytes.begin(), bytes.end());
}

void write_xls(const std::string& path, const workbook_spec& book, const xls_options& options) {
  write_bytes(path, xls_compound_bytes(xls_workbook_stream(book, options), options.biff));
}

// There are no globals and no shared strings: the one sheet is the whole stream, with each text in
// its own cell record and each number as a double.
std::string biff_stream_bytes(const sheet_spec& sheet, int biff) {
  std::string s = bof(biff, 0x0010);
  size_t rows = sheet.rows.size(), columns = 0;
  for (const auto& r : sheet.rows) columns = std::max(columns, r.size());
  std::string d;
  put16(d, 0);
  put16(d, static_cast<uint32_t>(rows));
  put16(d, 0);
  put16(d, static_cast<uint32_t>(columns));
  if (biff > 2) put16(d, 0);
  s += biff_record(biff == 2 ? 0x0000 : 0x0200, d);
  // BIFF2 cells carry three attribute bytes, later ones a 16-bit format index. The explicit length
  // of 2 keeps the zero byte, at which the literal would otherwise end.
  std::string attributes = biff == 2 ? std::string(3, '\0') : std::string("\x0F\0", 2);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const std::string& text = sheet.rows[r][c];
      if (text.empty() || text == STYLED_BLANK) continue;
      std::string body;
      put16(body, static_cast<uint32_t>(r));
      put16(body, static_cast<uint32_t>(c));
      body += attributes;
      double value;
      if (number_of(text, &value)) {
        put_double(body, value);
        s += biff_record(biff == 2 ? 0x0003 : 0x0203, body);
      } else {
        // The one-byte length of BIFF2 limits a text to 255 bytes.
        if (biff == 2)
          body += static_cast<char>(text.size());
        else
          put16(body, static_cast<uint32_t>(text.size()));
        s += biff_record(biff == 2 ? 0x0004 : 0x0204, body + text);
      }
    }
  return s + biff_record(0x000A, "");
}

}  // namespace delvo_test
