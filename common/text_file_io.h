#pragma once
// The readers and writers behind TextFile, one per encoding. Readers pull
// bytes through one buffer; writers collect bytes in one buffer.
#include <memory>
#include <vector>

#include "platform/framework/afx_string.h"
#include "platform/win32/file_handles.h"

class TextFile;

class TextFileReader {
 public:
  TextFileReader(const char16_t* path, HANDLE handle, int capacity);
  virtual ~TextFileReader();
  // The next character's code, -1 at the end, -2 on a failure.
  virtual int ReadChar() { return -1; }
  // 0 with the next line in *line (a growable buffer), -1 at the end.
  virtual int ReadLine(char16_t** line) {
    (void)line;
    return -1;
  }
  // 0 when bytes are available, -1 at the end, -2 on a read failure.
  int Fill();

 protected:
  // The next byte (0-255), -1 at the end, -2 on a failure.
  int GetByte();
  // Bytes up to a LF (consumed, not kept), a CR before it or at the end
  // dropped: true when a LF or any byte was read.
  bool ReadByteLine(std::string& bytes);
  // The next 16-bit unit in file order (low byte first), -1 at the end
  // (a lone last byte is dropped), -2 on a failure.
  int GetUnit();
  bool ReadUnitLine(std::u16string& units, bool swapped);

  const char16_t* path_;
  HANDLE handle_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0, count_ = 0;
  bool at_end_ = false;
};

class ANSI_TextFileReader : public TextFileReader {
 public:
  ANSI_TextFileReader(const char16_t* path, HANDLE handle, int capacity, TextFile* owner)
      : TextFileReader(path, handle, capacity), owner_(owner) {}
  int ReadChar() override;
  int ReadLine(char16_t** line) override;

 private:
  TextFile* owner_;
};

class UTF16LE_TextFileReader : public TextFileReader {
 public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(char16_t** line) override;
};

class UTF16BE_TextFileReader : public TextFileReader {
 public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(char16_t** line) override;
};

class UTF8_TextFileReader : public TextFileReader {
 public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(char16_t** line) override;
};

class TextFileWriter {
 public:
  TextFileWriter(const char16_t* path, HANDLE handle, int capacity);
  virtual ~TextFileWriter() = default;
  virtual int WriteChar(int ch, UINT code_page, const char* replacement, int* used_default);
  virtual int WriteChars(const char16_t* text, int count, UINT code_page, const char* replacement,
                         int* used_default);
  virtual int WriteByteOrderMark() { return 0; }
  // 0 or -2 (message 20002 recorded; unwritten bytes stay).
  int Flush();
  int WriteBytes(const void* bytes, size_t count);

 protected:
  const char16_t* path_;
  HANDLE handle_;
  std::vector<uint8_t> buffer_;
  size_t pending_ = 0;
};

class ANSI_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int ch, UINT code_page, const char* replacement, int* used_default) override;
  int WriteChars(const char16_t* text, int count, UINT code_page, const char* replacement,
                 int* used_default) override;
};

class UTF16LE_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int ch, UINT, const char*, int*) override;
  int WriteChars(const char16_t* text, int count, UINT, const char*, int*) override;
  int WriteByteOrderMark() override;
};

class UTF16BE_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int ch, UINT, const char*, int*) override;
  int WriteChars(const char16_t* text, int count, UINT, const char*, int*) override;
  int WriteByteOrderMark() override;
};

class UTF8_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int ch, UINT, const char*, int*) override;
  int WriteChars(const char16_t* text, int count, UINT, const char*, int*) override;
  int WriteByteOrderMark() override;
};
