#pragma once
// Text files in four encodings behind one UTF-16 interface. Reading
// recognises the encoding by its byte-order mark (or takes the one given);
// writing puts the chosen encoding's mark before the first text. Written
// line feeds become CR LF unless asked otherwise; read lines end at a LF
// and come without it (and without a CR just before it).
//
// Results: 0 success, -1 end of file, -2 failure (the thread's last-error
// text, common/error_text.h, says why).
#include "common/error_text.h"
#include "common/text_file_io.h"
#include "platform/framework/afx_object.h"

enum TextFileEncoding : int {
  TEXTFILE_AUTO = 0,  // reading only: by byte-order mark, else ANSI
  TEXTFILE_ANSI = 1,  // code page 1252
  TEXTFILE_UTF16LE = 2,
  TEXTFILE_UTF16BE = 3,
  TEXTFILE_UTF8 = 4,
};
constexpr DWORD TEXTFILE_RAW_LINE_FEEDS = 0x100;  // write LF as it stands
constexpr DWORD TEXTFILE_KEEP_MARK = 0x200;       // a given encoding's mark read as text

enum TextFileMode : int { TEXTFILE_READ = 1, TEXTFILE_CREATE = 2, TEXTFILE_APPEND = 3 };

class TextFile : public CObject {
 public:
  TextFile() = default;
  ~TextFile() override;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Mode 1 reads; 2 creates or empties; 3 appends (no second mark for a
  // file that has text); others open or create and write from the start.
  // `buffer_size` 0 means 4096. 0 or -2 (messages 20003/20004).
  int Open(const char16_t* path, int mode, DWORD flags, int buffer_size = 0);
  int ReadLine(int* used_default, char16_t** line);
  int ReadChar();
  int WriteText(int* used_default, const char16_t* text);
  int WriteChar(int* used_default, int ch);
  template <class... A>
  int Printf(int* used_default, const char16_t* format, const A&... args) {
    CString text;
    text.Format(format, args...);
    if (text.GetLength() > 8191) text.Truncate(8191);
    return WriteText(used_default, text.GetString());
  }
  // The same with the format taken from the program's string table (the
  // numbers of common/error_text.h are ours).
  template <class... A>
  int Printf(int* used_default, unsigned format_id, const A&... args) {
    return Printf(used_default, MessageFormat(format_id).GetString(), args...);
  }
  int Flush();
  int Close();
  void SetDefaultChar(const char* replacement);
  void SetNarrowLines(bool narrow) { narrow_lines_ = narrow; }
  bool GetNarrowLines() const { return narrow_lines_; }
  int GetEncoding() const { return encoding_; }
  bool IsOpen() const { return mode_ != 0; }

 private:
  int OpenReader();

  CString path_;
  int mode_ = 0;
  int encoding_ = 0;
  DWORD flags_ = 0;
  bool narrow_lines_ = false;
  int buffer_size_ = 0;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<TextFileReader> reader_;
  std::unique_ptr<TextFileWriter> writer_;
  bool bom_pending_ = false;
  UINT code_page_ = 0;
  std::string default_char_;
  bool has_default_char_ = false;
};
