// Windows code pages through glibc's iconv. UTF-8 and UTF-16 are converted
// by our own code, so their malformed input follows the Unicode rules.
#include "platform/text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/text/unicode.h"
#include "platform/win32/error.h"

namespace {

// Converts text between bytes in a numbered Windows code page and UTF-16. The conversions all end
// in decode or encode, which map alias numbers to real ones, handle the Unicode pages directly and
// otherwise open an iconv descriptor for that one call, with a callback deciding what stands in
// for input iconv rejects. UTF-8 to or from another code page passes through UTF-16. The Win32
// pair adds argument checks, flags and size limits, and converts into a temporary string before it
// touches the caller's buffer. The one lasting state is the cache of code pages iconv can open,
// guarded by known_mutex.
constexpr char16_t REPLACEMENT = 0xFFFD;

// Maps the alias numbers to real code pages. The results map to themselves, so applying it twice
// is harmless, and callers here do: decode passes its mapped number on to functions that map it
// again.
UINT effective(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP: return 1252;
    case CP_OEMCP: return 437;
    case CP_MACCP: return 10000;
    default: return cp;
  }
}

// These pages need no iconv descriptor. The list must match the branches decode and encode handle
// themselves, because plat_codepage_known accepts these numbers without trying iconv.
bool is_unicode(UINT cp) { return cp == CP_UTF8 || cp == 1200 || cp == 1201; }

// Single-byte Windows code pages whose undefined positions 0x80..0x9F stand
// for the C1 controls of the same number.
bool has_c1_fallback(UINT cp) { return cp == 874 || (cp >= 1250 && cp <= 1258); }

// Owns one iconv descriptor and closes it on every way out of a scope. iconv_open reports failure
// as (iconv_t)-1, not null, so that value is what the tests compare with. Each instance closes its
// descriptor, so hand on `cd`, not a copy of the handle.
struct iconv_handle {
  iconv_t cd;
  explicit iconv_handle(iconv_t c) : cd(c) {}
  ~iconv_handle() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Runs iconv over all of `in`, appending to `out`. On a character it cannot
// convert it calls `bad(offset_in_input, incomplete)`, which appends a
// replacement and returns how many input bytes to skip.
template <typename OnBad>
void run_iconv(iconv_t cd, std::string_view in, std::string& out, OnBad bad) {
  // iconv takes a non-const char** but does not write to the input bytes.
  char* inp = const_cast<char*>(in.data());
  size_t inleft = in.size();
  char chunk[4096];
  for (;;) {
    char* outp = chunk;
    size_t outleft = sizeof chunk;
    // Once the input is used up, which also happens when the last bytes were skipped, the call
    // gets null input, and iconv then writes any pending shift sequence instead of converting.
    size_t r = iconv(cd, inleft ? &inp : nullptr, inleft ? &inleft : nullptr, &outp, &outleft);
    // errno is saved first because the append below may allocate and change it.
    int error = errno;
    // Whatever was converted before a stop is appended before `bad` runs. The callbacks append to
    // this same string, so the order keeps a replacement in its place in the text.
    out.append(chunk, static_cast<size_t>(outp - chunk));
    if (r != static_cast<size_t>(-1)) {
      if (inleft == 0) {
        // Flush a stateful converter (composing or shifting encodings).
        for (;;) {
          outp = chunk;
          outleft = sizeof chunk;
          size_t f = iconv(cd, nullptr, nullptr, &outp, &outleft);
          int ferror = errno;
          out.append(chunk, static_cast<size_t>(outp - chunk));
          if (f != static_cast<size_t>(-1) || ferror != E2BIG) break;
        }
        return;
      }
      continue;
    }
    // The chunk was full. It has been saved and iconv has advanced `inp`, so the next round goes
    // on with an empty chunk.
    if (error == E2BIG) continue;
    // On a rejected or cut-off sequence iconv leaves `inp` at its first byte, so the offset points
    // at the character that failed.
    size_t offset = static_cast<size_t>(inp - in.data());
    size_t skip = bad(offset, error == EINVAL);
    if (error != EILSEQ && error != EINVAL) skip = inleft;  // anything else: give up on the rest
    if (skip > inleft) skip = inleft;
    inp += skip;
    inleft -= skip;
  }
}

// Not recursive: code that holds it must not call plat_codepage_known, and so neither decode nor
// encode.
std::mutex known_mutex;
std::map<UINT, bool>& known_cache() {
  static std::map<UINT, bool> cache;
  return cache;
}

// Returns false only when the code page cannot be used. Malformed input still converts, with
// replacements, and sets `invalid`, leaving it to the caller whether that is an error.
bool decode(UINT cp, std::string_view in, std::u16string& out, bool& invalid) {
  cp = effective(cp);
  out.clear();
  invalid = false;
  if (cp == CP_UTF8) {
    size_t pos = 0;
    while (pos < in.size()) {
      char32_t c = plat_utf8_decode(in, pos, &invalid);
      plat_utf16_append(out, c);
    }
    return true;
  }
  if (cp == 1200 || cp == 1201) {
    // Units are copied without checking surrogate pairs. An odd last byte gives one U+FFFD: 41 00
    // 42 in 1200 becomes U+0041 U+FFFD.
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
      unsigned a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
      out += static_cast<char16_t>(cp == 1200 ? (a | (b << 8)) : ((a << 8) | b));
    }
    if (in.size() % 2) {
      out += REPLACEMENT;
      invalid = true;
    }
    return true;
  }
  if (!plat_codepage_known(cp)) return false;
  iconv_handle h(iconv_open("UTF-16LE", plat_codepage_iconv_name(cp)));
  if (!h.ok()) return false;
  std::string bytes;
  // `bytes` holds UTF-16LE, so the callback appends two bytes per unit, low byte first: FD FF is
  // U+FFFD. It skips a single input byte, so the byte after a bad lead byte gets its own chance to
  // start a character.
  run_iconv(h.cd, in, bytes, [&](size_t offset, bool) -> size_t {
    unsigned char b = static_cast<unsigned char>(in[offset]);
    if (has_c1_fallback(cp) && b >= 0x80 && b <= 0x9F) {
      bytes += static_cast<char>(b);
      bytes += '\0';
    } else {
      bytes += static_cast<char>(0xFD);
      bytes += static_cast<char>(0xFF);
      invalid = true;
    }
    return 1;
  });
  // Units are put together from byte pairs by arithmetic, so the result does not depend on the
  // machine's byte order.
  out.resize(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return true;
}

// True when byte `b` (0x80..0x9F) is undefined in the single-byte code page,
// so that U+00b encodes back to it.
bool c1_undefined(UINT cp, unsigned char b) {
  std::u16string u;
  bool invalid = false;
  std::string one(1, static_cast<char>(b));
  // Byte 0x81 in 1252 decodes to U+0081, so it counts as undefined. 0x80 is the euro sign there,
  // so U+0080 has no byte to go back to. The nested decode opens its own descriptor and leaves a
  // running conversion's state alone.
  return decode(cp, one, u, invalid) && u.size() == 1 && u[0] == b;
}

// Characters the code page lacks become `default_char` and set `used_default`. The Unicode
// branches leave `used_default` false.
bool encode(UINT cp, std::u16string_view in, std::string& out, std::string_view default_char,
            bool& used_default, bool& invalid) {
  cp = effective(cp);
  out.clear();
  used_default = false;
  invalid = false;
  if (cp == CP_UTF8) {
    for (size_t i = 0; i < in.size(); ++i) {
      char16_t u = in[i];
      bool high = u >= 0xD800 && u <= 0xDBFF;
      bool pair = high && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF;
      if (u >= 0xD800 && u <= 0xDFFF && !pair) invalid = true;
    }
    out = plat_utf16_to_utf8(in);
    return true;
  }
  if (cp == 1200 || cp == 1201) {
    for (char16_t u : in) {
      char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      if (cp == 1200) {
        out += lo;
        out += hi;
      } else {
        out += hi;
        out += lo;
      }
    }
    return true;
  }
  if (!plat_codepage_known(cp)) return false;
  iconv_handle h(iconv_open(plat_codepage_iconv_name(cp), "UTF-16LE"));
  if (!h.ok()) return false;
  // The input is laid out as UTF-16LE, two bytes per unit, to match the name given to iconv_open.
  // That is why the callback finds the failing unit at offset / 2.
  std::string bytes(in.size() * 2, '\0');
  for (size_t i = 0; i < in.size(); ++i) {
    bytes[2 * i] = static_cast<char>(in[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(in[i] >> 8);
  }
  run_iconv(h.cd, bytes, out, [&](size_t offset, bool) -> size_t {
    size_t unit = offset / 2;
    char16_t u = unit < in.size() ? in[unit] : 0;
    if (has_c1_fallback(cp) && u >= 0x80 && u <= 0x9F && c1_undefined(cp, static_cast<unsigned char>(u))) {
      out += static_cast<char>(u);
      return 2;
    }
    out.append(default_char);
    used_default = true;
    // A surrogate pair is one character, so it gets one default and both units are skipped.
    // U+1F600 (D83D DE00) in 1252 skips 4 bytes and gives a single "?"; skipping 2 would leave
    // DE00 to fail again and give a second one.
    bool pair = u >= 0xD800 && u <= 0xDBFF && unit + 1 < in.size() && in[unit + 1] >= 0xDC00 &&
                in[unit + 1] <= 0xDFFF;
    return pair ? 4 : 2;
  });
  return true;
}

}  // namespace

// A name here does not mean the installed iconv supports it; plat_codepage_known finds that out.
// Aliases are resolved before the switch, so 0 gives "CP1252". Some numbers share a name, such as
// 28598 and 38598.
const char* plat_codepage_iconv_name(UINT codepage) {
  switch (effective(codepage)) {
    case 437: return "CP437";
    case 737: return "CP737";
    case 775: return "CP775";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 858: return "CP858";
    case 860: return "CP860";
    case 861: return "CP861";
    case 862: return "CP862";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 20932: return "EUC-JP";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case 38598: return "ISO-8859-8";
    case 50220: return "ISO-2022-JP";
    case 50225: return "ISO-2022-KR";
    case 51932: return "EUC-JP";
    case 51936: return "GB2312";
    case 51949: return "EUC-KR";
    case 52936: return "HZ-GB-2312";
    case 54936: return "GB18030";
    case 65000: return "UTF-7";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

bool plat_codepage_known(UINT codepage) {
  UINT cp = effective(codepage);
  if (is_unicode(cp)) return true;
  const char* name = plat_codepage_iconv_name(cp);
  if (!name) return false;
  // Held through the iconv_open calls too, so two threads do not probe the same page at once.
  std::lock_guard<std::mutex> lock(known_mutex);
  auto& cache = known_cache();
  auto it = cache.find(cp);
  if (it != cache.end()) return it->second;
  // Both directions must open, since one answer serves decode and encode. A failure is cached as
  // well, so a page found missing stays unknown for the life of the process.
  iconv_handle h(iconv_open("UTF-16LE", name));
  iconv_handle back(iconv_open(name, "UTF-16LE"));
  bool ok = h.ok() && back.ok();
  cache[cp] = ok;
  return ok;
}

bool plat_codepage_to_utf16(UINT codepage, std::string_view in, std::u16string& out) {
  bool invalid = false;
  if (!decode(codepage, in, out, invalid)) {
    out.clear();
    return false;
  }
  return true;
}

bool plat_utf16_to_codepage(UINT codepage, std::u16string_view in, std::string& out) {
  bool used = false, invalid = false;
  if (!encode(codepage, in, out, "?", used, invalid)) {
    out.clear();
    return false;
  }
  return true;
}

bool plat_codepage_to_utf8(UINT codepage, std::string_view in, std::string& out) {
  std::u16string wide;
  if (!plat_codepage_to_utf16(codepage, in, wide)) {
    out.clear();
    return false;
  }
  out = plat_utf16_to_utf8(wide);
  return true;
}

bool plat_utf8_to_codepage(UINT codepage, std::string_view in, std::string& out) {
  // Checked first so that an unknown page does not cost a conversion of the whole input to UTF-16.
  if (!plat_codepage_known(codepage)) {
    out.clear();
    return false;
  }
  return plat_utf16_to_codepage(codepage, plat_utf8_to_utf16(in), out);
}

int MultiByteToWideChar(UINT codepage, DWORD flags, const char* in, int in_len, char16_t* out,
                        int out_len) {
  if (!in || in_len == 0 || in_len < -1 || out_len < 0 || (out_len > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!plat_codepage_known(codepage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted: "abc" in 1252 returns 4. An explicit length
  // adds no terminator.
  size_t n = in_len == -1 ? strlen(in) + 1 : static_cast<size_t>(in_len);
  std::u16string wide;
  bool invalid = false;
  if (!decode(codepage, std::string_view(in, n), wide, invalid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & MB_ERR_INVALID_CHARS) && invalid) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (wide.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int needed = static_cast<int>(wide.size());
  // The size query comes after the whole conversion, so it reports the same errors and count as
  // the real call.
  if (out_len == 0) return needed;
  if (out_len < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(wide.begin(), wide.end(), out);
  return needed;
}

int WideCharToMultiByte(UINT codepage, DWORD flags, const char16_t* in, int in_len, char* out,
                        int out_len, const char* default_char, BOOL* used_default) {
  if (!in || in_len == 0 || in_len < -1 || out_len < 0 || (out_len > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT cp = effective(codepage);
  if (!plat_codepage_known(cp) || (is_unicode(cp) && (default_char || used_default))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = in_len == -1 ? plat_wcslen(in) + 1 : static_cast<size_t>(in_len);
  std::string bytes;
  bool used = false, invalid = false;
  // Only the first byte of `default_char` is used.
  std::string_view fill = default_char && *default_char ? std::string_view(default_char, 1) : "?";
  if (!encode(cp, std::u16string_view(in, n), bytes, fill, used, invalid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS) && invalid) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the size checks, so a size query or a short buffer still reports whether a default
  // was needed.
  if (used_default) *used_default = used ? TRUE : FALSE;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int needed = static_cast<int>(bytes.size());
  if (out_len == 0) return needed;
  if (out_len < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(out, bytes.data(), bytes.size());
  return needed;
}

UINT GetACP() { return 1252; }
UINT GetOEMCP() { return 437; }
