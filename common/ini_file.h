#pragma once
// INI files: CIni over the platform's private-profile functions for one
// file, and ReadProfileStringFromTextFile, which reads one key line by line
// through TextFile so that files in any of its encodings are read.
#include "platform/framework/afx_array.h"
#include "platform/framework/afx_string.h"
#include "platform/win32/visual_types.h"

class CIni {
 public:
  CIni() = default;
  explicit CIni(const char16_t* path) { SetFile(path); }
  virtual ~CIni() = default;

  void SetFile(const char16_t* path);
  CString GetFile() const { return m_path; }
  // Copies the path into `buffer` (cut to size - 1): its length.
  int GetFile(char16_t* buffer, int size) const;

  // The key's value, or `def` (null: empty) when it is missing or section
  // or key is null.
  CString ReadText(const char16_t* section, const char16_t* key, const char16_t* def = nullptr) const;
  // At most `size` units into `buffer` (and a terminator): the length kept.
  int ReadTextInto(const char16_t* section, const char16_t* key, char16_t* buffer, int size,
                   const char16_t* def = nullptr) const;
  BOOL WriteText(const char16_t* section, const char16_t* key, const char16_t* value) const;
  BOOL AppendText(const char16_t* section, const char16_t* key, const char16_t* more) const;

  // Base 2, 8 or 16; any other base is 10. An empty value gives `def`.
  int ReadSigned(const char16_t* section, const char16_t* key, int def, int base = 10) const;
  UINT ReadUnsigned(const char16_t* section, const char16_t* key, UINT def, int base = 10) const;
  BOOL WriteSigned(const char16_t* section, const char16_t* key, int value, int base = 10) const;
  BOOL WriteUnsigned(const char16_t* section, const char16_t* key, UINT value, int base = 10) const;
  BOOL AddToSigned(const char16_t* section, const char16_t* key, int increment, int base = 10) const;
  BOOL AddToUnsigned(const char16_t* section, const char16_t* key, UINT increment, int base = 10) const;
  // "true" and "yes" (any case) or a non-zero number are 1.
  BOOL ReadFlag(const char16_t* section, const char16_t* key, BOOL def) const;
  BOOL WriteFlag(const char16_t* section, const char16_t* key, BOOL value) const;
  BOOL ToggleFlag(const char16_t* section, const char16_t* key) const;
  double ReadReal(const char16_t* section, const char16_t* key, double def) const;
  // "%f", or "%.<precision>f" for a precision above 0.
  BOOL WriteReal(const char16_t* section, const char16_t* key, double value, int precision = -1) const;
  BOOL AddToReal(const char16_t* section, const char16_t* key, double increment, int precision = -1) const;
  char16_t ReadCharacter(const char16_t* section, const char16_t* key, char16_t def) const;
  BOOL WriteCharacter(const char16_t* section, const char16_t* key, char16_t ch) const;

  // The value split at `delimiter` (empty: the whole value), parts trimmed
  // of blanks, tabs, CR and LF when asked; the array is emptied first.
  int ReadList(const char16_t* section, const char16_t* key, CStringArray* out, const char16_t* delimiter = u",",
               BOOL trim = TRUE) const;
  // The first `count` entries (all when negative or too many) joined.
  BOOL WriteList(const char16_t* section, const char16_t* key, const CStringArray* list, int count = -1,
                 const char16_t* delimiter = u",") const;

  // Bytes as two upper-case hexadecimal digits each.
  BOOL WriteHexBytes(const char16_t* section, const char16_t* key, const BYTE* data, int size) const;
  BOOL AppendHexBytes(const char16_t* section, const char16_t* key, const BYTE* data, int size) const;
  // The number of bytes the value holds past `offset` (0 when it is not
  // all hexadecimal digits); with a buffer, at most `size` of them decoded.
  int ReadHexBytes(const char16_t* section, const char16_t* key, BYTE* buffer, int size, int offset = 0) const;
  // 8 (x, y) or 16 (left, top, right, bottom) bytes as a block; the default
  // unless the value holds exactly that many.
  POINT ReadPointValue(const char16_t* section, const char16_t* key, POINT def) const;
  RECT ReadRectValue(const char16_t* section, const char16_t* key, RECT def) const;
  BOOL WritePointValue(const char16_t* section, const char16_t* key, POINT value) const;
  BOOL WriteRectValue(const char16_t* section, const char16_t* key, RECT value) const;
  // Refuse equal names (without regard to case), a missing source and, when
  // asked, an existing target; the target is emptied and gets the source's
  // lines (or value); a rename then removes the source.
  BOOL DuplicateSection(const char16_t* from, const char16_t* to, BOOL fail_if_exists) const;
  BOOL RenameSection(const char16_t* from, const char16_t* to, BOOL fail_if_exists) const;
  BOOL DuplicateKey(const char16_t* from_section, const char16_t* from_key, const char16_t* to_section,
                    const char16_t* to_key, BOOL fail_if_exists) const;
  BOOL RenameKey(const char16_t* from_section, const char16_t* from_key, const char16_t* to_section,
                 const char16_t* to_key, BOOL fail_if_exists) const;

  // The section's key names in file order, without surrounding blanks;
  // lines without "=" or starting with it give none.
  void ListKeys(const char16_t* section, CStringArray* out) const;
  void ListSections(CStringArray* out) const;
  void ListLines(const char16_t* section, CStringArray* out) const;
  BOOL HasSection(const char16_t* section) const;
  BOOL HasKey(const char16_t* section, const char16_t* key) const;
  BOOL RemoveSection(const char16_t* section) const;
  BOOL RemoveKey(const char16_t* section, const char16_t* key) const;

 private:
  CString m_path;
};

// The value of `key` in `section` of an INI-style text file in any of
// TextFile's encodings, cut to `size` units, into `buffer` (which holds
// size + 1 units); the default when the file, the section or the key is
// missing. A section starts at a line that is "[name]" once trimmed; a key
// matches the whole trimmed name before the line's first "=". Names ignore
// case. The result is the length of the text in the buffer.
int ReadProfileStringFromTextFile(const char16_t* section, const char16_t* key, const char16_t* def,
                                  char16_t* buffer, int size, const char16_t* path);
