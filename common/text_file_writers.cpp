// The writers of TextFile: bytes by encoding into one buffer.
#include <cstring>

#include "common/error_text.h"
#include "common/text_file.h"
#include "platform/text/codepage.h"
#include "platform/win32/error.h"

TextFileWriter::TextFileWriter(const char16_t* path, HANDLE handle, int capacity) : path_(path), handle_(handle) {
  // The buffer must not be empty: WriteBytes would then loop without ever making progress.
  buffer_.resize(capacity <= 0 ? 4096 : size_t(capacity));
}

// The base class refuses text; each encoding overrides both methods.
int TextFileWriter::WriteChar(int, UINT, const char*, int*) { return -2; }
int TextFileWriter::WriteChars(const char16_t*, int, UINT, const char*, int*) { return -2; }

int TextFileWriter::Flush() {
  if (pending_ == 0) return 0;
  DWORD written = 0;
  // A short write counts as a failure too, even when WriteFile itself succeeds.
  if (!WriteFile(handle_, buffer_.data(), DWORD(pending_), &written, nullptr) || written != pending_) {
    DWORD e = GetLastError();
    // What was written goes; the rest stays for a later try.
    if (written && written <= pending_) {
      // With 100 bytes pending and 60 written, the last 40 move to the front and pending_ becomes
      // 40, so a later Flush repeats nothing. The two ranges may overlap, hence memmove.
      memmove(buffer_.data(), buffer_.data() + written, pending_ - written);
      pending_ -= written;
    }
    RecordError(MSG_TEXTFILE_WRITE, int(e), path_, SystemErrorText(e));
    return -2;
  }
  pending_ = 0;
  return 0;
}

int TextFileWriter::WriteBytes(const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count) {
    // A full buffer is flushed only when more bytes come, so the last ones stay pending until
    // Flush is called; the destructor does not write them. With 4090 of 4096 bytes used, a 10-byte
    // write copies 6, flushes, then copies 4. After a failure, part of the input may already have
    // been taken.
    if (pending_ == buffer_.size() && Flush() != 0) return -2;
    size_t n = std::min(count, buffer_.size() - pending_);
    memcpy(buffer_.data() + pending_, p, n);
    pending_ += n;
    p += n;
    count -= n;
  }
  return 0;
}

// ---- ANSI ---------------------------------------------------------------------

int ANSI_TextFileWriter::WriteChars(const char16_t* text, int count, UINT code_page, const char* replacement,
                                    int* used_default) {
  // Returns before *used_default is set, so the caller's value stands for empty text.
  if (count <= 0) return 0;
  // Two bytes per unit suffice for single-byte and double-byte code pages. A result that does not
  // fit makes the conversion return 0, and this method -2.
  std::string bytes(size_t(count) * 2 + 1, '\0');
  BOOL used = FALSE;
  int n = WideCharToMultiByte(code_page ? code_page : GetACP(), 0, text, count, bytes.data(), int(bytes.size()),
                              replacement, &used);
  // Tells of this call alone: an earlier 1 is overwritten, not kept.
  if (used_default) *used_default = used ? 1 : 0;
  if (n <= 0) return -2;
  return WriteBytes(bytes.data(), size_t(n));
}

int ANSI_TextFileWriter::WriteChar(int ch, UINT code_page, const char* replacement, int* used_default) {
  char16_t unit = char16_t(ch);
  return WriteChars(&unit, 1, code_page, replacement, used_default);
}

// ---- UTF-16 -------------------------------------------------------------------

int UTF16LE_TextFileWriter::WriteChars(const char16_t* text, int count, UINT, const char*, int*) {
  for (int i = 0; i < count; ++i) {
    // Bytes are split by shifting, so the file order does not depend on the machine's: 0x20AC is
    // written as AC 20.
    uint8_t b[2] = {uint8_t(text[i]), uint8_t(text[i] >> 8)};
    if (WriteBytes(b, 2)) return -2;
  }
  return 0;
}

int UTF16LE_TextFileWriter::WriteChar(int ch, UINT, const char*, int*) {
  char16_t unit = char16_t(ch);
  return WriteChars(&unit, 1, 0, nullptr, nullptr);
}

// The mark goes through the same buffer as text, so it must be written before any text to stand
// first in the file.
int UTF16LE_TextFileWriter::WriteByteOrderMark() { return WriteBytes("\xFF\xFE", 2); }

int UTF16BE_TextFileWriter::WriteChars(const char16_t* text, int count, UINT, const char*, int*) {
  for (int i = 0; i < count; ++i) {
    uint8_t b[2] = {uint8_t(text[i] >> 8), uint8_t(text[i])};
    if (WriteBytes(b, 2)) return -2;
  }
  return 0;
}

int UTF16BE_TextFileWriter::WriteChar(int ch, UINT, const char*, int*) {
  char16_t unit = char16_t(ch);
  return WriteChars(&unit, 1, 0, nullptr, nullptr);
}

int UTF16BE_TextFileWriter::WriteByteOrderMark() { return WriteBytes("\xFE\xFF", 2); }

// ---- UTF-8 --------------------------------------------------------------------

namespace {

int put_utf8(TextFileWriter& w, uint32_t v) {
  uint8_t b[4];
  size_t n;
  // Picks the shortest form: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC and 0x1F600 gives F0 9F 98
  // 80.
  if (v < 0x80) {
    b[0] = uint8_t(v), n = 1;
  } else if (v < 0x800) {
    b[0] = uint8_t(0xC0 | v >> 6), b[1] = uint8_t(0x80 | (v & 0x3F)), n = 2;
  } else if (v <= 0xFFFF) {
    b[0] = uint8_t(0xE0 | v >> 12), b[1] = uint8_t(0x80 | ((v >> 6) & 0x3F)), b[2] = uint8_t(0x80 | (v & 0x3F)), n = 3;
  } else {
    b[0] = uint8_t(0xF0 | v >> 18), b[1] = uint8_t(0x80 | ((v >> 12) & 0x3F)),
    b[2] = uint8_t(0x80 | ((v >> 6) & 0x3F)), b[3] = uint8_t(0x80 | (v & 0x3F)), n = 4;
  }
  return w.WriteBytes(b, n);
}

}  // namespace

int UTF8_TextFileWriter::WriteChars(const char16_t* text, int count, UINT, const char*, int*) {
  for (int i = 0; i < count; ++i) {
    uint32_t v = text[i];
    if (v >= 0xD800 && v <= 0xDBFF) {
      // A lone high surrogate becomes U+FFFD; the unit after it is kept.
      if (i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Both halves must come in one call: a
        // high surrogate that ends the text becomes U+FFFD even if the next call starts with its
        // partner.
        v = 0x10000 + ((v - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        v = 0xFFFD;
      }
    }
    if (put_utf8(*this, v)) return -2;
  }
  return 0;
}

// Takes a whole code point, so 0x1F600 is written in one call, while the UTF-16 and ANSI writers
// take ch as a single 16-bit unit.
int UTF8_TextFileWriter::WriteChar(int ch, UINT, const char*, int*) { return put_utf8(*this, uint32_t(ch)); }

int UTF8_TextFileWriter::WriteByteOrderMark() { return WriteBytes("\xEF\xBB\xBF", 3); }
