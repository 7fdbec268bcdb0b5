// CArchive: buffering, values, strings and counts.
#include "platform/framework/afx_archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Moves binary values between a CFile and its callers through one buffer, in the single direction
// that the mode sets; calls for the other direction throw. m_cur is the next position in the
// buffer. When loading, m_max ends the bytes read ahead and m_fileRemaining counts those still in
// the file. PutRaw gathers output for WriteBuffer, while Read, Peek and ReadLine refill through
// FillBuffer. Small writes reach the file only when the buffer fills or is flushed, so Close has
// to run before the file is closed, and Abort drops what is pending.
constexpr size_t MIN_BUFFER = 128;
constexpr BYTE STRING_MARK_BYTE = 0xFF;
constexpr WORD STRING_UNICODE_MARK = 0xFFFE;
constexpr WORD COUNT_ESCAPE = 0xFFFF;

}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int buffer_size, void*)
    : m_pFile(file), m_nMode(mode), m_buffer(std::max<size_t>(MIN_BUFFER, buffer_size > 0 ? buffer_size : 0)) {
  if (!file) throw CInvalidArgException(u"An archive needs a file.");
  m_strFileName = file->GetFilePath();
  // Slot 0 is taken by a null entry, so entries added later start at index 1.
  m_loadArray.push_back({load_entry::Null, nullptr});
  if (IsLoading()) {
    const ULONGLONG length = file->GetLength();
    const ULONGLONG at = file->GetPosition();
    // A position past the end counts as nothing left, since the unsigned subtraction would wrap.
    m_fileRemaining = length > at ? length - at : 0;
  }
}

CArchive::~CArchive() {
  if (m_closed || (m_nMode & bNoFlushOnDelete)) return;
  try {
    Close();
  } catch (...) {
    m_closed = true;  // a destructor must not throw; Close reports errors
  }
}

void CArchive::Throw(int cause) const { throw CArchiveException(cause, m_strFileName); }

void CArchive::CheckOpen() const {
  if (m_closed) Throw(CArchiveException::genericException);
}

void CArchive::WriteBuffer() {
  if (m_cur > 0) m_pFile->Write(m_buffer.data(), static_cast<UINT>(m_cur));
  m_cur = 0;
}

void CArchive::Flush() {
  CheckOpen();
  if (IsStoring()) {
    WriteBuffer();
  } else if (m_cur < m_max) {
    // Gives back what was read ahead: with m_max 128 and m_cur 28 the file steps back 100 bytes,
    // to where the caller stopped. BytesRemaining is the same before and after.
    m_pFile->Seek(-static_cast<LONGLONG>(m_max - m_cur), CFile::current);
    m_fileRemaining += m_max - m_cur;
    m_cur = m_max = 0;
  }
}

void CArchive::Close() {
  if (m_closed) return;
  // If Flush throws, m_closed is still false, so the destructor tries once more and swallows the
  // error.
  Flush();
  m_closed = true;
}

void CArchive::Abort() { m_closed = true; }

ULONGLONG CArchive::BytesRemaining() const { return (m_max - m_cur) + m_fileRemaining; }

void CArchive::CheckRemaining(ULONGLONG bytes) const {
  if (IsLoading() && bytes > BytesRemaining()) Throw(CArchiveException::endOfFile);
}

void CArchive::CheckRemaining(ULONGLONG count, ULONGLONG bytes_each) const {
  // Dividing avoids the overflow that count * bytes_each could have. With 20 bytes left and 8 for
  // each element, a count of 2 passes and 3 throws.
  if (bytes_each != 0 && count > BytesRemaining() / bytes_each) Throw(CArchiveException::endOfFile);
}

CArchive& CArchive::PutRaw(const void* bytes, size_t count) {
  CheckOpen();
  if (IsLoading()) Throw(CArchiveException::readOnly);
  const BYTE* p = static_cast<const BYTE*>(bytes);
  while (count > 0) {
    if (m_cur == m_buffer.size()) WriteBuffer();
    const size_t n = std::min(count, m_buffer.size() - m_cur);
    std::memcpy(m_buffer.data() + m_cur, p, n);
    m_cur += n;
    p += n;
    count -= n;
  }
  return *this;
}

void CArchive::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  CheckOpen();
  if (IsLoading()) Throw(CArchiveException::readOnly);
  if (count >= m_buffer.size()) {  // large blocks go straight to the file
    // Earlier bytes still in the buffer must go out first to keep their place in the file.
    WriteBuffer();
    m_pFile->Write(buffer, count);
    return;
  }
  PutRaw(buffer, count);
}

void CArchive::FillBuffer(size_t wanted) {
  // Keep the unread bytes, then read as much as fits.
  if (m_cur > 0) {
    std::memmove(m_buffer.data(), m_buffer.data() + m_cur, m_max - m_cur);
    m_max -= m_cur;
    m_cur = 0;
  }
  // Read may return less than asked, so this repeats until enough is there or the file ends. The
  // callers here want at most 64 bytes and the buffer has at least 128, so room cannot be 0.
  while (m_max < wanted) {
    const UINT room = static_cast<UINT>(m_buffer.size() - m_max);
    const UINT got = m_pFile->Read(m_buffer.data() + m_max, room);
    if (got == 0) break;
    m_max += got;
    // Limited to what is left, so that a file that has grown since the archive was opened does not
    // wrap the counter.
    m_fileRemaining -= std::min<ULONGLONG>(got, m_fileRemaining);
  }
}

UINT CArchive::Peek(void* buffer, UINT count) {
  CheckOpen();
  if (IsStoring()) Throw(CArchiveException::writeOnly);
  if (count > 64) count = 64;
  if (m_max - m_cur < count) FillBuffer(count);
  const size_t n = std::min<size_t>(count, m_max - m_cur);
  std::memcpy(buffer, m_buffer.data() + m_cur, n);
  return static_cast<UINT>(n);
}

UINT CArchive::Read(void* buffer, UINT count) {
  CheckOpen();
  if (IsStoring()) Throw(CArchiveException::writeOnly);
  BYTE* out = static_cast<BYTE*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (m_cur == m_max) {
      const size_t left = count - done;
      if (left >= m_buffer.size()) {  // large reads go straight to the file
        m_cur = m_max = 0;
        const UINT got = m_pFile->Read(out + done, static_cast<UINT>(left));
        m_fileRemaining -= std::min<ULONGLONG>(got, m_fileRemaining);
        done += got;
        // A direct read is tried once, and a short result goes back to the caller as it is.
        break;
      }
      FillBuffer(1);
      if (m_cur == m_max) break;
    }
    const size_t n = std::min(count - done, m_max - m_cur);
    std::memcpy(out + done, m_buffer.data() + m_cur, n);
    m_cur += n;
    done += n;
  }
  return static_cast<UINT>(done);
}

CArchive& CArchive::GetRaw(void* bytes, size_t count) {
  CheckOpen();
  if (IsStoring()) Throw(CArchiveException::writeOnly);
  if (m_max - m_cur >= count) {  // the common case: all in the buffer
    std::memcpy(bytes, m_buffer.data() + m_cur, count);
    m_cur += count;
    return *this;
  }
  if (Read(bytes, static_cast<UINT>(count)) != count) Throw(CArchiveException::endOfFile);
  return *this;
}

CArchive& CArchive::operator<<(float v) { return PutLE(std::bit_cast<DWORD>(v)); }
CArchive& CArchive::operator<<(double v) { return PutLE(std::bit_cast<ULONGLONG>(v)); }

CArchive& CArchive::operator>>(float& v) {
  DWORD bits = 0;
  GetLE(bits);
  v = std::bit_cast<float>(bits);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  ULONGLONG bits = 0;
  GetLE(bits);
  v = std::bit_cast<double>(bits);
  return *this;
}

// ---- Strings ---------------------------------------------------------------

CArchive& CArchive::operator<<(const CString& v) {
  // The length takes the smallest form that fits. After the byte 0xFF and the word 0xFFFE that
  // mark UTF-16, 5 units give the byte 5, and 300 units give the byte 0xFF and the word 300,
  // followed by 600 bytes of text. 0xFF and 0xFFFE are not used as short lengths, because the
  // reader takes them as marks.
  const DWORD length = static_cast<DWORD>(v.GetLength());
  *this << STRING_MARK_BYTE << STRING_UNICODE_MARK;
  if (length < 0xFF) {
    *this << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    *this << STRING_MARK_BYTE << static_cast<WORD>(length);
  } else {
    *this << STRING_MARK_BYTE << static_cast<WORD>(0xFFFF) << length;
  }
  if constexpr (std::endian::native == std::endian::little) {
    PutRaw(v.GetString(), length * sizeof(char16_t));
  } else {
    for (char16_t u : v.view()) *this << u;
  }
  return *this;
}

// Reads the length forms back, going on to the next wider one only when the narrower holds its
// escape value. Text without the UTF-16 mark has one byte for each character.
DWORD CArchive::ReadStringLength(int& char_size) {
  char_size = 1;
  BYTE b = 0;
  *this >> b;
  if (b < 0xFF) return b;
  WORD w = 0;
  *this >> w;
  if (w == STRING_UNICODE_MARK) {  // UTF-16 text: the length starts over
    char_size = 2;
    *this >> b;
    if (b < 0xFF) return b;
    *this >> w;
  }
  if (w < 0xFFFF) return w;
  DWORD d = 0;
  *this >> d;
  if (d < 0xFFFFFFFF) return d;
  // A 64-bit length never fits what remains of an archive we can read.
  Throw(CArchiveException::endOfFile);
}

CArchive& CArchive::operator>>(CString& v) {
  int char_size = 1;
  const DWORD length = ReadStringLength(char_size);
  // Comes before the allocation, so a damaged length throws endOfFile instead of reserving
  // gigabytes.
  CheckRemaining(length, static_cast<ULONGLONG>(char_size));
  if (char_size == 2) {
    std::u16string units(length, u'\0');
    GetRaw(units.data(), length * sizeof(char16_t));
    if constexpr (std::endian::native != std::endian::little)
      for (auto& u : units) u = static_cast<char16_t>((u >> 8) | (u << 8));
    v = CString(std::move(units));
  } else {
    std::string bytes(length, '\0');
    GetRaw(bytes.data(), length);
    v = CString::FromCodePage(1252, bytes);
  }
  return *this;
}

// Appends UTF-16 units, low byte first, up to a line end, which is consumed but not stored. The
// result tells an empty line (true) from the end of the data (false). With a limit of 3, "abc" and
// its line end go in one call, while "abcd" leaves the "d" for the next.
bool CArchive::ReadLine(std::u16string& units, size_t limit) {
  CheckOpen();
  if (IsStoring()) Throw(CArchiveException::writeOnly);
  bool any = false;
  // The next unit without taking it; false at the end (an odd last byte is
  // dropped).
  auto peek = [this](char16_t& u) {
    if (m_max - m_cur < 2) FillBuffer(2);
    if (m_max - m_cur < 2) {
      m_cur = m_max;
      return false;
    }
    u = static_cast<char16_t>(m_buffer[m_cur] | (m_buffer[m_cur + 1] << 8));
    return true;
  };
  char16_t u = 0;
  while (peek(u)) {
    // A full buffer still takes the line end that follows it: the line fit.
    if (units.size() == limit && u != u'\n' && u != u'\r') break;
    any = true;
    m_cur += 2;
    if (u == u'\n') break;
    if (u == u'\r') {
      char16_t next = 0;
      // CR LF is one line end; after a lone CR the next unit stays unread.
      if (peek(next) && next == u'\n') m_cur += 2;
      break;
    }
    units += u;
  }
  return any;
}

BOOL CArchive::ReadString(CString& line) {
  std::u16string units;
  const bool any = ReadLine(units, SIZE_MAX);
  line = CString(std::move(units));
  return any ? TRUE : FALSE;
}

char16_t* CArchive::ReadString(char16_t* buffer, UINT max) {
  // max includes the terminator, so a smaller value would leave no room for text and reading could
  // not advance.
  if (!buffer || max < 2) throw CInvalidArgException();
  std::u16string units;
  if (!ReadLine(units, max - 1)) return nullptr;
  std::copy(units.begin(), units.end(), buffer);
  buffer[units.size()] = u'\0';
  return buffer;
}

// Writes the units alone, without a length, a terminator or a line end.
void CArchive::WriteString(const char16_t* text) {
  for (char16_t u : plat_wview(text)) *this << u;
}

// ---- Counts ----------------------------------------------------------------

void CArchive::WriteCount(DWORD_PTR count) {
  // 65534 takes two bytes; 65535 is the escape value itself and therefore takes six.
  if (count < COUNT_ESCAPE) {
    *this << static_cast<WORD>(count);
    return;
  }
  *this << COUNT_ESCAPE;
  if (count > 0xFFFFFFFEu) Throw(CArchiveException::genericException);  // no 64-bit counts here
  *this << static_cast<DWORD>(count);
}

DWORD_PTR CArchive::ReadCount() {
  WORD w = 0;
  *this >> w;
  if (w != COUNT_ESCAPE) return w;
  DWORD d = 0;
  *this >> d;
  if (d == 0xFFFFFFFF) Throw(CArchiveException::endOfFile);  // a 64-bit count never fits
  return d;
}
