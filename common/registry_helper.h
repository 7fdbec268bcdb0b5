#pragma once
// CRegistryHelper: reads and writes values under one key of one root. Every
// operation opens the key, does its work and closes it again.
#include "platform/framework/afx_string.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/registry.h"

class CRegistryHelper {
 public:
  CRegistryHelper() = default;
  virtual ~CRegistryHelper() = default;

  // 1 when `root` is one of the four predefined roots (it becomes the root).
  int SetRootKey(HKEY root);
  // An empty path empties the key path. Otherwise the key is created when
  // asked, else opened with full access; the path is kept only on success.
  int SetKey(const char16_t* path, BOOL create);
  int MakeKey(const char16_t* path);
  // 1 also when the key does not exist; 0 when it exists and cannot go.
  int RemoveKey(const char16_t* path);
  int HasKey(const char16_t* path, HKEY root = nullptr);
  int HasValue(const char16_t* name);
  int RemoveValue(const char16_t* name);
  DWORD ValueType(const char16_t* name);
  int ValueSize(const char16_t* name);
  int CountSubKeys();
  int CountValues();

  // A REG_SZ or REG_EXPAND_SZ value of at most 255 bytes (as stored), else
  // `def`. Expandable text is not expanded.
  CString ReadString(const char16_t* name, const char16_t* def);
  // The first four bytes of a value of at most four bytes, else `def`.
  int ReadInt(const char16_t* name, int def);
  double ReadReal(const char16_t* name, double def);
  int ReadLogFont(const char16_t* name, LOGFONTW* font);
  // The key must exist. Numbers are REG_BINARY, little-endian.
  int WriteInt(const char16_t* name, int value);
  int WriteReal(const char16_t* name, double value);
  int WriteLogFont(const char16_t* name, const LOGFONTW& font);
  // Text shorter than 255 characters, as REG_SZ with its terminator.
  int WriteText(const char16_t* name, const char16_t* text);

  LSTATUS GetLastError() const { return m_lastError; }
  const CString& GetKey() const { return m_keyPath; }

 private:
  HKEY Open(REGSAM access, bool record);
  // The value's bytes when it holds at most `max` of them.
  bool ReadBytes(const char16_t* name, BYTE* out, DWORD max, DWORD* got);
  int WriteBytes(const char16_t* name, DWORD type, const BYTE* data, DWORD size);

  LSTATUS m_lastError = 0;
  HKEY m_root = HKEY_CURRENT_USER;
  bool m_lazyWrite = true;
  CString m_keyPath;
};
