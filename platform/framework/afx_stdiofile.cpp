// CStdioFile: lines of text, 1252 with CR LF in text mode, UTF-16LE units
// in binary mode.
#include <cerrno>

#include "platform/framework/afx_file.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t READ_AHEAD = 4096;
}

CStdioFile::CStdioFile(const char16_t* file_name, UINT open_flags) {
  CFileException error;
  // A constructor cannot return FALSE, so a failed open is thrown.
  if (!Open(file_name, open_flags, &error)) throw error;
}

BOOL CStdioFile::Open(const char16_t* file_name, UINT open_flags, CFileException* error) {
  // Bytes read ahead from a previous file must not be served as the new one's.
  DropBuffer();
  return CFile::Open(file_name, open_flags, error);
}

void CStdioFile::DropBuffer() {
  m_buffer.clear();
  m_next = 0;
}

bool CStdioFile::NextByte(BYTE& b) {
  if (m_next >= m_buffer.size()) {
    m_buffer.resize(READ_AHEAD);
    // CFile::Read is named outright because this class's Read would drain the very buffer being
    // filled. The second resize cuts it to the bytes received, so empty means end of file.
    m_buffer.resize(CFile::Read(m_buffer.data(), static_cast<UINT>(READ_AHEAD)));
    m_next = 0;
    if (m_buffer.empty()) return false;
  }
  b = static_cast<BYTE>(m_buffer[m_next++]);
  return true;
}

BOOL CStdioFile::ReadString(CString& line) {
  line.Empty();
  BYTE b = 0;
  if (m_nOpenFlags & typeBinary) {
    std::u16string units;
    bool any = false;
    for (;;) {
      BYTE lo = 0, hi = 0;
      if (!NextByte(lo)) break;
      any = true;
      if (!NextByte(hi)) break;  // an odd last byte is dropped
      const char16_t u = static_cast<char16_t>(lo | (hi << 8));
      if (u == u'\n') break;
      units += u;
    }
    if (!units.empty() && units.back() == u'\r') units.pop_back();
    line = CString(std::move(units));
    // An empty line consumed its line end and gives TRUE; only a call that found no byte at all
    // gives FALSE.
    return any ? TRUE : FALSE;
  }
  std::string bytes;
  bool any = false;
  while (NextByte(b)) {
    any = true;
    if (b == '\n') break;
    bytes += static_cast<char>(b);
  }
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  line = CString::FromCodePage(1252, bytes);
  return any ? TRUE : FALSE;
}

void CStdioFile::WriteString(const char16_t* text) {
  const CString s = text;
  if (m_nOpenFlags & typeBinary) {
    std::string bytes;
    for (char16_t u : s.view()) {
      // Low byte first: 0x0041 is written as 41 00. Line ends are not expanded in this mode.
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return;
  }
  CString crlf = s;
  crlf.Replace(u"\n", u"\r\n");
  const std::string bytes = crlf.ToCodePage(1252);
  Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  UINT done = 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  while (done < count && m_next < m_buffer.size()) out[done++] = static_cast<BYTE>(m_buffer[m_next++]);
  return done + (done < count ? CFile::Read(out + done, count - done) : 0);
}

void CStdioFile::Write(const void* buffer, UINT count) {
  if (m_next < m_buffer.size()) {  // put the file where the reader stands
    // With 4096 bytes buffered and 96 consumed, the file moves back 4000. CFile::Seek is used
    // because this class's Seek would subtract the unread part again.
    CFile::Seek(-static_cast<LONGLONG>(m_buffer.size() - m_next), current);
    DropBuffer();
  }
  CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  // The caller's position lies behind the file's by the unread bytes, so a relative move is
  // corrected before the buffer is dropped.
  if (from == current) offset -= static_cast<LONGLONG>(m_buffer.size() - m_next);
  DropBuffer();
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_buffer.size() - m_next); }

void CStdioFile::Close() {
  DropBuffer();
  CFile::Close();
}

void CStdioFile::Abort() {
  DropBuffer();
  CFile::Abort();
}
