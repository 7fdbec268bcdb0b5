// CMemFile: a file in a block of memory.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/framework/afx_file.h"

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT grow_bytes) : m_nGrowBytes(grow_bytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT grow_bytes) : m_nGrowBytes(grow_bytes) {
  Attach(buffer, size, grow_bytes);
}

CMemFile::~CMemFile() { Close(); }

// The block stays the caller's: Close will not free it and Grow will not enlarge it. Attaching 100
// bytes with grow_bytes 0 gives a file of length 100; with 16 it gives an empty file with room for
// 100.
void CMemFile::Attach(BYTE* buffer, UINT size, UINT grow_bytes) {
  Close();
  m_lpBuffer = buffer;
  m_nBufferSize = buffer ? size : 0;
  m_nGrowBytes = grow_bytes;
  // A block that may not grow is the file's contents; one that may grow is
  // room for a new file.
  m_nFileSize = grow_bytes == 0 ? m_nBufferSize : 0;
  m_nPosition = 0;
  m_bAutoDelete = false;
}

// Hands the block to the caller; one that the file allocated itself comes from realloc and needs
// std::free.
BYTE* CMemFile::Detach() {
  BYTE* block = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
  return block;
}

BOOL CMemFile::Open(const char16_t*, UINT, CFileException* error) {
  if (error) *error = CFileException(CFileException::genericException, EINVAL);
  return FALSE;
}

void CMemFile::Close() {
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
}

void CMemFile::Grow(size_t new_length) {
  if (new_length <= m_nBufferSize) return;
  if (m_nGrowBytes == 0 || !m_bAutoDelete) throw CMemoryException();
  // Whole steps of the growth size, at least half again the old block, so
  // that a file written piece by piece is not copied over and over.
  const size_t wanted = std::max(new_length, m_nBufferSize + m_nBufferSize / 2);
  // With a block of 1024, steps of 1024 and 1100 bytes needed, `wanted` is 1536 and the size
  // becomes 2048.
  const size_t size = (wanted + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  BYTE* block = static_cast<BYTE*>(std::realloc(m_lpBuffer, size));
  // A failed realloc leaves the old block valid, and the members still describe it.
  if (!block) throw CMemoryException();
  m_lpBuffer = block;
  m_nBufferSize = size;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  if (m_nPosition >= m_nFileSize || count == 0) return 0;
  // Reads stop at the end of the file: 5 bytes asked for at position 8 of 10 give 2.
  const size_t n = std::min<size_t>(count, m_nFileSize - m_nPosition);
  std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  const size_t end = m_nPosition + count;
  // Growing comes first, so a throw leaves the length and position as they were.
  Grow(end);
  // Fills the gap left by a seek past the end: at length 4 and position 10, writing 2 bytes clears
  // bytes 4 to 9 and makes the length 12.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  LONGLONG base = 0;
  if (from == current)
    base = static_cast<LONGLONG>(m_nPosition);
  else if (from == end)
    base = static_cast<LONGLONG>(m_nFileSize);
  else if (from != begin)
    throw CFileException(CFileException::badSeek, EINVAL);
  // A position past the end is accepted and allocates nothing until a write.
  const LONGLONG at = base + offset;
  if (at < 0) throw CFileException(CFileException::badSeek, EINVAL);
  m_nPosition = static_cast<size_t>(at);
  return static_cast<ULONGLONG>(at);
}

void CMemFile::SetLength(ULONGLONG length) {
  Grow(static_cast<size_t>(length));
  // The spare room may still hold bytes from before an earlier shortening, so it is cleared.
  if (length > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(length) - m_nFileSize);
  m_nFileSize = static_cast<size_t>(length);
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}
