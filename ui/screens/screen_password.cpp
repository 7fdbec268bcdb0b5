/*
 * Turns a password into a salted hash and checks a later entry by deriving again with the salt
 * taken from the stored form. Setting joins prefix, salt and hash into one string; matching and
 * reading from a file both take it apart through split. The set of unlocked stored strings is
 * separate: a successful match does not add to it, the caller has to.
 */
#include "ui/screens/screen_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <set>
#include <string>

namespace {

constexpr char16_t PREFIX[] = u"$s1$";
constexpr int PREFIX_LENGTH = 4;
constexpr int SALT_BYTES = 16;
constexpr int HASH_BYTES = 32;
constexpr int ROUNDS = 20000;

std::string hex(const unsigned char* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Upper-case digits are refused, since hex writes lower case. On false, out may already be partly
// written.
bool unhex(const std::string& text, unsigned char* out, int count) {
  if (int(text.size()) != count * 2) return false;
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (int i = 0; i < count; ++i) {
    const int hi = value(text[size_t(2 * i)]), lo = value(text[size_t(2 * i + 1)]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

bool derive(const CString& text, const unsigned char* salt, unsigned char* hash) {
  const std::string utf8 = text.ToUtf8();
  return PKCS5_PBKDF2_HMAC(utf8.data(), int(utf8.size()), salt, SALT_BYTES, ROUNDS, EVP_sha256(), HASH_BYTES,
                           hash) == 1;
}

// The salt and hash of a stored form; false when it is not one.
bool split(const CString& stored, unsigned char* salt, unsigned char* hash) {
  if (!screen_password::IsHashedForm(stored)) return false;
  const std::string rest = stored.Mid(PREFIX_LENGTH).ToUtf8();
  const size_t dollar = rest.find('$');
  if (dollar == std::string::npos) return false;
  // As the total length is fixed, both parts fit only if the separator follows exactly 32 digits.
  return unhex(rest.substr(0, dollar), salt, SALT_BYTES) && unhex(rest.substr(dollar + 1), hash, HASH_BYTES);
}

// Keyed by the whole stored form, salt included, so setting the same text again gives a new key
// that must be verified anew.
std::set<std::u16string>& verified() {
  static std::set<std::u16string> hashes;
  return hashes;
}

}  // namespace

bool screen_password::IsHashedForm(const CString& field) {
  // 4 + 32 + 1 + 64 = 101 characters. The separator and the digits are left for split to check.
  return field.GetLength() == PREFIX_LENGTH + 2 * SALT_BYTES + 1 + 2 * HASH_BYTES && field.Left(PREFIX_LENGTH) == PREFIX;
}

void screen_password::Set(const CString& text) {
  m_stored.Empty();
  if (text.IsEmpty()) return;
  unsigned char salt[SALT_BYTES], hash[HASH_BYTES];
  if (RAND_bytes(salt, SALT_BYTES) != 1 || !derive(text, salt, hash)) return;
  m_stored = CString(PREFIX) + CString::FromUtf8(hex(salt, SALT_BYTES) + "$" + hex(hash, HASH_BYTES));
}

bool screen_password::Matches(const CString& text) const {
  unsigned char salt[SALT_BYTES], hash[HASH_BYTES], given[HASH_BYTES];
  // With no password stored, split fails, so even empty text does not match; IsEmpty tells that
  // case apart.
  if (!split(m_stored, salt, hash) || !derive(text, salt, given)) return false;
  return CRYPTO_memcmp(hash, given, HASH_BYTES) == 0;
}

void screen_password::TakeFromFile(const CString& field) {
  unsigned char salt[SALT_BYTES], hash[HASH_BYTES];
  // Keeping the salt unchanged lets an earlier verification still count after the screen is read
  // again.
  if (split(field, salt, hash)) m_stored = field;
  else Set(field);
}

bool IsVerifiedPassword(const screen_password& password) {
  return !password.IsEmpty() && verified().count(std::u16string(password.Stored().GetString())) != 0;
}

void RememberVerifiedPassword(const screen_password& password) {
  if (!password.IsEmpty()) verified().insert(std::u16string(password.Stored().GetString()));
}

void ForgetVerifiedPasswords() { verified().clear(); }
