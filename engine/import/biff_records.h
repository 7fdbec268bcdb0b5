#pragma once
// BIFF records of an XLS workbook stream held in memory: a cursor that never
// reads past the current record (or past the stream), strings of every BIFF
// version with their CONTINUE records, the shared string table and RK numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct workbook_record;

// Record types, masked with 09FF so that the BIFF2 and BIFF3/4 variants of a
// cell record fall together.
constexpr uint16_t BIFF_MASK = 0x09FF;
constexpr uint16_t BIFF_DIMENSIONS = 0x0000;
constexpr uint16_t BIFF_INTEGER = 0x0002;
constexpr uint16_t BIFF_NUMBER = 0x0003;
constexpr uint16_t BIFF_LABEL = 0x0004;
constexpr uint16_t BIFF_BOOLERR = 0x0005;
constexpr uint16_t BIFF_FORMULA = 0x0006;
constexpr uint16_t BIFF_EOF = 0x000A;
constexpr uint16_t BIFF_EXTERNSHEET = 0x0017;
constexpr uint16_t BIFF_NAME = 0x0018;
constexpr uint16_t BIFF_CONTINUE = 0x003C;
constexpr uint16_t BIFF_CODEPAGE = 0x0042;
constexpr uint16_t BIFF_RK = 0x007E;
constexpr uint16_t BIFF_BOUNDSHEET = 0x0085;
constexpr uint16_t BIFF_MULRK = 0x00BD;
constexpr uint16_t BIFF_SST = 0x00FC;
constexpr uint16_t BIFF_LABELSST = 0x00FD;

struct biff_cursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t next = 0;       // offset of the next record header
  uint16_t raw_type = 0;
  uint16_t type = 0;     // raw_type & BIFF_MASK
  size_t body = 0;       // offset of the current record's body
  size_t length = 0;     // its length
  size_t at = 0;         // read position inside the body
  bool broken = false;   // a record header claimed more than the stream holds
};

void biff_start(biff_cursor* c, const std::vector<uint8_t>& stream, size_t position);
// Steps to the next record; false at the end of the stream or at a record
// that runs past it (then `broken` is set).
bool biff_next(biff_cursor* c);
size_t biff_left(const biff_cursor* c);
bool biff_u8(biff_cursor* c, uint8_t* v);
bool biff_u16(biff_cursor* c, uint16_t* v);
bool biff_u32(biff_cursor* c, uint32_t* v);
bool biff_f64(biff_cursor* c, double* v);
bool biff_skip(biff_cursor* c, size_t count);
// Steps into a directly following CONTINUE record; false when none follows.
bool biff_continue(biff_cursor* c);

// A string at the cursor, as UTF-8. `count` >= 0 gives the character count
// (else it is read: 16-bit with `wide_count`, else 8-bit). BIFF8 strings
// carry an option byte and may go on in CONTINUE records; older ones are
// bytes of the workbook's code page.
bool biff_read_string(biff_cursor* c, const workbook_record* book, int32_t count, bool wide_count, std::string* out);
// The shared string table at the cursor (an SST record).
bool biff_read_sst(biff_cursor* c, workbook_record* book);
double rk_to_number(uint32_t rk);
// 8-bit text of a Windows code page to UTF-8 (1252 when the code page is
// unknown to the converter).
std::string codepage_to_utf8(int codepage, const char* text, size_t length);
