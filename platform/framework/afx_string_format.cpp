// CString::Format: printf with the Windows rules for wide strings (%s wide,
// %S narrow, %d and %ld 32 bits), in the C locale whatever the user
// interface has set. Arguments arrive typed (CFormatArg), so a format that
// asks for the wrong kind fails cleanly instead of reading garbage.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string>

#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_string.h"
#include "platform/text/codepage.h"
#include "platform/text/number_pattern.h"
#include "platform/text/unicode.h"

namespace {

// Widths and precisions beyond this are a mistake, not a layout.
constexpr int MAX_FIELD = 1 << 16;

[[noreturn]] void bad_format(const char16_t* why) { throw CInvalidArgException(CString(u"Format: ") + why); }

// snprintf in the C locale, whatever the thread's or process's locale is.
template <class T>
std::string c_printf(const std::string& spec, T value) {
  // Created once on first use and kept for the life of the process. uselocale switches only the
  // calling thread, so other threads keep their own locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t before = c_locale ? uselocale(c_locale) : nullptr;
  std::string out(64, '\0');
  int n = std::snprintf(out.data(), out.size(), spec.c_str(), value);
  // snprintf reports the length it needed without the NUL. A field 100 wide returns 100, which
  // does not fit in 64 bytes, so the buffer grows to 101 and the call is repeated.
  if (n >= 0 && static_cast<size_t>(n) >= out.size()) {
    out.resize(static_cast<size_t>(n) + 1);
    n = std::snprintf(out.data(), out.size(), spec.c_str(), value);
  }
  if (before) uselocale(before);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

enum class Size { Default, Byte, Short, Long64 };

// -1 marks a width or precision that was not given, and narrow_spec then leaves it out. A
// precision of 0 differs from none: for 3.0, "%.0f" prints 3 and "%f" prints 3.000000.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  Size size = Size::Default;
  bool narrow = false;  // 'h' on s/c
  bool wide = false;    // 'l' or 'w' on S/C
  char16_t conv = 0;
};

// Borrows the argument array and the text it points to, so both must outlive run. m_next is never
// reset, so one object serves one format.
class Formatter {
 public:
  Formatter(const CFormatArg* args, size_t count) : m_args(args), m_count(count) {}

  std::u16string run(std::u16string_view format) {
    std::u16string out;
    size_t i = 0;
    while (i < format.size()) {
      const char16_t ch = format[i++];
      if (ch != u'%') {
        out += ch;
        continue;
      }
      if (i < format.size() && format[i] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      Spec spec;
      parse(format, i, spec);
      convert(spec, out);
    }
    return out;
  }

 private:
  const CFormatArg& next() {
    if (m_next >= m_count) bad_format(u"a conversion has no argument.");
    return m_args[m_next++];
  }

  int star() {
    const CFormatArg& a = next();
    if (a.kind != CFormatArg::Int && a.kind != CFormatArg::UInt) bad_format(u"a \"*\" takes an integer.");
    return static_cast<int>(static_cast<int32_t>(a.i));
  }

  // Checking inside the loop stops a long run of digits before it can overflow. No digits give 0,
  // so "%.f" means precision 0.
  static int digits(std::u16string_view f, size_t& i) {
    int64_t n = 0;
    while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
      n = n * 10 + (f[i++] - u'0');
      if (n > MAX_FIELD) bad_format(u"a width or precision is too large.");
    }
    return static_cast<int>(n);
  }

  void parse(std::u16string_view f, size_t& i, Spec& spec) {
    // A leading 0 is taken here as a flag before the width is read: "%05d" gives flag "0" and
    // width 5.
    while (i < f.size() && std::u16string_view(u"-+ #0").find(f[i]) != std::u16string_view::npos)
      spec.flags += static_cast<char>(f[i++]);
    if (i < f.size() && f[i] == u'*') {
      ++i;
      int w = star();
      // A negative "*" width means left-aligned: -8 becomes flag "-" and width 8. INT32_MIN has no
      // positive counterpart, so it is replaced by a value that the limit check below rejects.
      if (w < 0) {
        spec.flags += '-';
        w = w == INT32_MIN ? MAX_FIELD + 1 : -w;
      }
      spec.width = w;
    } else if (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
      spec.width = digits(f, i);
    }
    if (i < f.size() && f[i] == u'.') {
      ++i;
      if (i < f.size() && f[i] == u'*') {
        ++i;
        spec.precision = star();
        if (spec.precision < 0) spec.precision = -1;  // as if none were given
      } else {
        spec.precision = digits(f, i);
      }
    }
    // Written numbers were already checked in digits; this catches those that came through "*".
    if (spec.width > MAX_FIELD || spec.precision > MAX_FIELD) bad_format(u"a width or precision is too large.");
    // Size prefixes.
    if (f.substr(i, 3) == u"I64") {
      spec.size = Size::Long64;
      i += 3;
    } else if (f.substr(i, 3) == u"I32") {
      i += 3;
    } else if (f.substr(i, 2) == u"ll") {
      spec.size = Size::Long64;
      i += 2;
    } else if (f.substr(i, 2) == u"hh") {
      spec.size = Size::Byte;
      spec.narrow = true;
      i += 2;
    } else if (i < f.size()) {
      switch (f[i]) {
        case u'h': spec.size = Size::Short; spec.narrow = true; ++i; break;
        case u'l': spec.wide = true; ++i; break;  // %ld stays 32 bits
        case u'w': spec.wide = true; ++i; break;
        case u'L': ++i; break;
        case u'I':
        case u'z':
        case u'j':
        case u't': spec.size = Size::Long64; ++i; break;
        default: break;
      }
    }
    if (i >= f.size()) bad_format(u"the format ends inside a conversion.");
    spec.conv = f[i++];
  }

  int64_t integer_of(const CFormatArg& a) {
    switch (a.kind) {
      case CFormatArg::Int:
      case CFormatArg::UInt: return a.i;
      case CFormatArg::Float:
        // Casting a double outside the int64_t range is undefined, so huge values, infinities and
        // NaN give 0. Others lose their fraction: 3.9 gives 3.
        return std::isfinite(a.d) && std::fabs(a.d) < 9.2e18 ? static_cast<int64_t>(a.d) : 0;
      case CFormatArg::Pointer: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a.p));
      default: bad_format(u"text given to a number conversion.");
    }
  }

  static double float_of(const CFormatArg& a) {
    switch (a.kind) {
      case CFormatArg::Int: return static_cast<double>(a.i);
      // CFormatArg keeps unsigned values in a signed field. Without the cast back,
      // 18446744073709551615 would come out as -1.
      case CFormatArg::UInt: return static_cast<double>(static_cast<uint64_t>(a.i));
      case CFormatArg::Float: return a.d;
      default: bad_format(u"a floating conversion needs a number.");
    }
  }

  // Rebuilds the conversion for snprintf from checked parts, with "*" already replaced by numbers.
  // The length must match the type passed to c_printf: "ll" for the 64-bit integers, empty for
  // double.
  static std::string narrow_spec(const Spec& spec, const char* length, char conv) {
    std::string s = "%" + spec.flags;
    if (spec.width >= 0) s += std::to_string(spec.width);
    if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
    return s + length + conv;
  }

  // Width counts UTF-16 units and the fill is spaces, even with the "0" flag: "ab" in width 5 gets
  // three in front, or behind with "-".
  static void pad(const Spec& spec, std::u16string text, std::u16string& out) {
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    if (text.size() < width) {
      if (spec.flags.find('-') != std::string::npos)
        text.append(width - text.size(), u' ');
      else
        text.insert(0, width - text.size(), u' ');
    }
    out += text;
  }

  void convert(const Spec& spec, std::u16string& out) {
    switch (spec.conv) {
      case u'd':
      case u'i': {
        int64_t v = integer_of(next());
        // The value is cut to the size the format names, then printed as 64 bits. 4294967295 under
        // "%d" becomes -1.
        if (spec.size == Size::Default) v = static_cast<int32_t>(v);
        if (spec.size == Size::Short) v = static_cast<int16_t>(v);
        if (spec.size == Size::Byte) v = static_cast<int8_t>(v);
        append_ascii(c_printf(narrow_spec(spec, "ll", 'd'), static_cast<long long>(v)), out);
        return;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        uint64_t v = static_cast<uint64_t>(integer_of(next()));
        // Without this cut a negative int keeps its extended sign bits: -1 under "%x" would give
        // sixteen f's instead of eight.
        if (spec.size == Size::Default) v = static_cast<uint32_t>(v);
        if (spec.size == Size::Short) v = static_cast<uint16_t>(v);
        if (spec.size == Size::Byte) v = static_cast<uint8_t>(v);
        append_ascii(c_printf(narrow_spec(spec, "ll", static_cast<char>(spec.conv)), static_cast<unsigned long long>(v)),
                     out);
        return;
      }
      case u'e':
      case u'E':
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        append_ascii(c_printf(narrow_spec(spec, "", static_cast<char>(spec.conv)), float_of(next())), out);
        return;
      case u'p': {
        const CFormatArg& a = next();
        const uint64_t v = static_cast<uint64_t>(integer_of(a));
        append_ascii(c_printf(std::string("%016llX"), static_cast<unsigned long long>(v)), out);
        return;
      }
      case u'c':
      case u'C': {
        const bool narrow = spec.conv == u'c' ? spec.narrow : !spec.wide;
        const CFormatArg& a = next();
        if (a.kind != CFormatArg::Int && a.kind != CFormatArg::UInt) bad_format(u"%c takes a character.");
        std::u16string text;
        if (narrow) {
          const char byte = static_cast<char>(a.i);
          // One byte cannot hold a UTF-8 character above 0x7F, so it is read as code page 1252.
          plat_codepage_to_utf16(1252, std::string_view(&byte, 1), text);
        } else {
          text.assign(1, static_cast<char16_t>(a.i));
        }
        pad(spec, std::move(text), out);
        return;
      }
      case u's':
      case u'S': {
        // The kind of the argument, not the case of the letter, decides how the text is read, so
        // both letters accept wide and UTF-8 text.
        const CFormatArg& a = next();
        std::u16string text;
        if (a.kind == CFormatArg::Wide) {
          text = a.ws ? std::u16string(plat_wview(a.ws)) : std::u16string(u"(null)");
        } else if (a.kind == CFormatArg::Narrow) {
          text = a.ns ? plat_utf8_to_utf16(a.ns) : std::u16string(u"(null)");
        } else if (a.kind == CFormatArg::Pointer && !a.p) {
          text = u"(null)";
        } else {
          bad_format(u"%s takes a text.");
        }
        // Precision cuts before padding and counts units after conversion: "%5.2s" of "abcd" gives
        // three spaces and "ab".
        if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
          text.resize(static_cast<size_t>(spec.precision));
        pad(spec, std::move(text), out);
        return;
      }
      case u'n': bad_format(u"%n is not supported.");
      default: bad_format(u"unknown conversion.");
    }
  }

  static void append_ascii(const std::string& text, std::u16string& out) {
    for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  }

  const CFormatArg* m_args;
  size_t m_count;
  size_t m_next = 0;
};

}  // namespace

void CString::FormatArgs(const char16_t* format, const CFormatArg* args, size_t count) {
  if (!format) throw CInvalidArgException(u"Format: no format.");
  // The new text is complete before m_str is replaced, so the format and arguments may point into
  // this same string, and a throw leaves it unchanged.
  m_str = Formatter(args, count).run(plat_wview(format));
}

BOOL CString::FormatNumber(const char16_t* pattern, double value) {
  if (!pattern) return FALSE;
  const std::string narrow = plat_utf16_to_utf8(plat_wview(pattern));
  // The validity check reads a C string and would not see anything after a NUL, so such a pattern
  // is refused first.
  if (narrow.find('\0') != std::string::npos || !number_pattern_valid(narrow.c_str(), nullptr)) return FALSE;
  Format(pattern, value);
  return TRUE;
}
