// TextFile: opening, recognising the encoding, and the text operations.
#include "common/text_file.h"

#include "common/error_text.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"

// Reads and writes text files by handing the work to a reader or writer object chosen for the
// encoding. Open creates the file handle and then one of the two; the read and write calls depend
// on which exists and fail if theirs does not. A mode of 0 means closed, and Close returns to that
// state, so an object can be opened again. For reading, the encoding may come from the byte order
// mark; for writing, the mark is held back until the first text.
TextFile::~TextFile() { Close(); }

int TextFile::Open(const char16_t* path, int mode, DWORD flags, int buffer_size) {
  // An object that is already open is refused, so its handle cannot be overwritten and lost.
  if (mode_ != 0 || !path) return -2;
  bool reading = mode == TEXTFILE_READ;
  // The low byte of the flags is the encoding and the bits above it are options. TEXTFILE_UTF8 is
  // the highest encoding, and a wrong one is refused before any file is created or emptied.
  int kind = int(flags & 0xFF);
  if (kind > TEXTFILE_UTF8) return -2;
  HANDLE h;
  if (reading) {
    h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  } else {
    h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, mode == TEXTFILE_CREATE ? CREATE_ALWAYS : OPEN_ALWAYS,
                    0, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) {
    // Taken at once, because later calls may change the thread's last error.
    DWORD e = GetLastError();
    RecordError(reading ? MSG_TEXTFILE_OPEN_READ : MSG_TEXTFILE_OPEN_WRITE, path, int(e), SystemErrorText(e));
    return -2;
  }
  path_ = path;
  mode_ = mode;
  flags_ = flags;
  // Writing needs a definite encoding, so 0 becomes ANSI. Reading keeps the 0, which tells
  // OpenReader to look for a mark.
  encoding_ = reading ? kind : (kind == 0 ? TEXTFILE_ANSI : kind);
  narrow_lines_ = false;
  buffer_size_ = buffer_size;
  handle_ = h;
  if (reading) {
    int r = OpenReader();
    // The mode and handle are already set, so Close can release the file.
    if (r != 0) Close();
    return r;
  }
  bom_pending_ = true;
  // A file with contents gets no mark in its middle; an existing but empty one still counts as
  // new.
  if (mode == TEXTFILE_APPEND && GetFileSize(h, nullptr) > 0) {
    SetFilePointer(h, 0, nullptr, FILE_END);
    bom_pending_ = false;
  }
  const char16_t* p = path_.GetString();
  switch (encoding_) {
    case TEXTFILE_UTF16LE:
      writer_ = std::make_unique<UTF16LE_TextFileWriter>(p, h, buffer_size);
      break;
    case TEXTFILE_UTF16BE:
      writer_ = std::make_unique<UTF16BE_TextFileWriter>(p, h, buffer_size);
      break;
    case TEXTFILE_UTF8:
      writer_ = std::make_unique<UTF8_TextFileWriter>(p, h, buffer_size);
      break;
    default:
      writer_ = std::make_unique<ANSI_TextFileWriter>(p, h, buffer_size);
      break;
  }
  return 0;
}

int TextFile::OpenReader() {
  // The mark is read byte by byte, straight from the file.
  auto byte = [this]() -> int {
    uint8_t b;
    DWORD got = 0;
    if (!ReadFile(handle_, &b, 1, &got, nullptr)) return -2;
    return got ? b : -1;
  };
  auto rewind = [this] { SetFilePointer(handle_, 0, nullptr, FILE_BEGIN); };
  const char16_t* p = path_.GetString();
  // Indexed by encoding: the first number of a row is the length of the mark, and its bytes
  // follow.
  static const uint8_t marks[5][4] = {{}, {}, {2, 0xFF, 0xFE}, {2, 0xFE, 0xFF}, {3, 0xEF, 0xBB, 0xBF}};
  int kind = encoding_;
  // With a given encoding the mark is optional. A match leaves the file behind it, anything else
  // goes back to the start, and TEXTFILE_KEEP_MARK leaves the mark to be read as text.
  if (kind >= TEXTFILE_UTF16LE && !(flags_ & TEXTFILE_KEEP_MARK)) {
    bool match = true;
    for (int i = 1; i <= marks[kind][0] && match; ++i) match = byte() == marks[kind][i];
    if (!match) rewind();
  } else if (kind == TEXTFILE_AUTO) {
    int first = byte();
    if (first == -2) return -2;
    if (first == -1) {
      // An empty file gets the plain base reader, and the encoding stays TEXTFILE_AUTO.
      reader_ = std::make_unique<TextFileReader>(p, handle_, buffer_size_);
      return 0;
    }
    kind = TEXTFILE_ANSI;
    // The three marks begin with different bytes, so at most one can fit and the loop ends after
    // trying it.
    for (int k = TEXTFILE_UTF16LE; k <= TEXTFILE_UTF8; ++k) {
      if (first != marks[k][1]) continue;
      bool match = true;
      for (int i = 2; i <= marks[k][0] && match; ++i) {
        int b = byte();
        if (b == -2) return -2;
        match = b == marks[k][i];
      }
      if (match) kind = k;
      break;
    }
    // The bytes looked at belong to the text. With FF 41 the first byte fits UTF-16LE but the
    // second does not, so both are read again as ANSI.
    if (kind == TEXTFILE_ANSI) rewind();
    encoding_ = kind;
  }
  switch (kind) {
    case TEXTFILE_UTF16LE:
      reader_ = std::make_unique<UTF16LE_TextFileReader>(p, handle_, buffer_size_);
      break;
    case TEXTFILE_UTF16BE:
      reader_ = std::make_unique<UTF16BE_TextFileReader>(p, handle_, buffer_size_);
      break;
    case TEXTFILE_UTF8:
      reader_ = std::make_unique<UTF8_TextFileReader>(p, handle_, buffer_size_);
      break;
    default:
      reader_ = std::make_unique<ANSI_TextFileReader>(p, handle_, buffer_size_, this);
      break;
  }
  return 0;
}

int TextFile::ReadLine(int* used_default, char16_t** line) {
  if (used_default) *used_default = 0;
  if (!reader_ || !line) return -1;
  int r = reader_->ReadLine(line);
  // Failures and the end of the file both come out as -1 here, unlike in ReadChar.
  return r == 0 ? 0 : -1;
}

int TextFile::ReadChar() { return reader_ ? reader_->ReadChar() : -2; }

int TextFile::WriteText(int* used_default, const char16_t* text) {
  if (used_default) *used_default = 0;
  if (!writer_) return -2;
  // The mark is written even for a null or empty text, and stays due if writing it fails.
  if (bom_pending_) {
    int r = writer_->WriteByteOrderMark();
    if (r < 0) return r;
    bom_pending_ = false;
  }
  if (!text) return 0;
  const char* replacement = has_default_char_ ? default_char_.c_str() : nullptr;
  std::u16string_view rest(text);
  for (;;) {
    // Splits at line feeds: "x\ny" goes out as "x", CR LF and "y". A CR already in the text is
    // passed on, so CR LF becomes CR CR LF. With raw line feeds the whole text goes in one piece.
    size_t lf = (flags_ & TEXTFILE_RAW_LINE_FEEDS) ? std::u16string_view::npos : rest.find(u'\n');
    size_t n = lf == std::u16string_view::npos ? rest.size() : lf;
    if (n) {
      int r = writer_->WriteChars(rest.data(), int(n), code_page_, replacement, used_default);
      if (r < 0) return r;
    }
    if (lf == std::u16string_view::npos) return 0;
    // The flag is not passed for the line end, so it reports only on the caller's own characters.
    int r = writer_->WriteChars(u"\r\n", 2, code_page_, replacement, nullptr);
    if (r < 0) return r;
    rest.remove_prefix(lf + 1);
  }
}

int TextFile::WriteChar(int* used_default, int ch) {
  // Goes through WriteText so that a line feed follows the same CR LF rule there.
  if (ch == '\n') return WriteText(used_default, u"\n");
  if (used_default) *used_default = 0;
  if (!writer_) return -2;
  if (bom_pending_) {
    int r = writer_->WriteByteOrderMark();
    if (r < 0) return r;
    bom_pending_ = false;
  }
  return writer_->WriteChar(ch, code_page_, has_default_char_ ? default_char_.c_str() : nullptr, used_default);
}

int TextFile::Flush() {
  if (mode_ == TEXTFILE_READ || !writer_) return 0;
  return writer_->Flush();
}

int TextFile::Close() {
  if (mode_ == 0) return 0;
  // Flushing must come first, while writer and handle still exist; its result is what the caller
  // gets, so a late write error is not lost.
  int r = Flush();
  reader_.reset();
  writer_.reset();
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  mode_ = 0;
  path_.Empty();
  return r;
}

void TextFile::SetDefaultChar(const char* replacement) {
  // Kept apart from the string, because null means no replacement was given while an empty string
  // is still passed on to the writer.
  has_default_char_ = replacement != nullptr;
  default_char_ = replacement ? replacement : "";
}
