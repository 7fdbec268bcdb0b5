#pragma once
// A screen's password as the document keeps it: never the text itself, only
// a salted hash of it. Screen files hold the same form in the password
// field ("$s1$" with the salt and the hash in hexadecimal); files of older
// writers hold the text scrambled, which is read only to be turned into the
// hash at once (the next save writes the hash).
#include <string>

#include "platform/framework/afx.h"

class screen_password {
 public:
  bool IsEmpty() const { return m_stored.IsEmpty(); }
  void Clear() { m_stored.Empty(); }
  // A new salt and the hash of `text`; empty text clears.
  void Set(const CString& text);
  // Whether `text` is the password.
  bool Matches(const CString& text) const;
  // The form written to screen files (empty: no password).
  const CString& Stored() const { return m_stored; }
  // Takes the password field as read from a file: the hashed form as it is,
  // an older file's scrambled text (already unscrambled by the reader)
  // turned into a hash.
  void TakeFromFile(const CString& field);
  // Whether a field read from a file is already in the hashed form.
  static bool IsHashedForm(const CString& field);

  bool operator==(const screen_password& other) const { return m_stored == other.m_stored; }

 private:
  CString m_stored;
};

// The addend older writers scrambled password characters with: each code
// was stored minus it and read back plus it.
constexpr unsigned SCREEN_PASSWORD_ADDEND = 7;

// The hashes verified since the library loaded: a screen whose hash was
// unlocked once is not asked for again (except to change it).
bool IsVerifiedPassword(const screen_password& password);
void RememberVerifiedPassword(const screen_password& password);
void ForgetVerifiedPasswords();
