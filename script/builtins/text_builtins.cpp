// Built-ins for arithmetic, mathematics, text and the date.
#include <cmath>
#include <ctime>

#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

namespace {

const char16_t kDivisionByZero[] =
    u"Division by zero in the function \"divide\".\n\nError during script execution. Aborting.";

}  // namespace

// The two integer names are handled first; the rest work in float. An operand that does not read
// as a number counts as 0. The last branch takes every name not tested before it, so a new
// operation needs its own test ahead of the division.
int Arithmetic(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString a = Resolved(c, p, 0), b = Resolved(c, p, 1);
  if (SameNoCase(c.name, u"addint") || SameNoCase(c.name, u"subtractint")) {
    // The operands are widened before the sum, so 2147483647 plus 1 gives 2147483648 and does not
    // overflow an int.
    const long long x = ScanInt(a).value_or(0), y = ScanInt(b).value_or(0);
    c.result = IntText(SameNoCase(c.name, u"addint") ? x + y : x - y);
    return 1;
  }
  const float x = ScanFloat(a).value_or(0.0f), y = ScanFloat(b).value_or(0.0f);
  float r = 0.0f;
  if (SameNoCase(c.name, u"add")) {
    r = x + y;
  } else if (SameNoCase(c.name, u"subtract")) {
    r = x - y;
  } else if (SameNoCase(c.name, u"multiply")) {
    r = x * y;
  } else {
    // An infinite quotient would travel on as "inf" into model values.
    if (y == 0.0f) throw script_abort{kDivisionByZero};
    r = x / y;
  }
  c.result = FloatText(r);
  return 1;
}

// The argument is scanned straight from c.args, without Split or Resolved, and counts as 0 when it
// is not a number, so cos then gives 1. Angles are in radians and Log is the natural logarithm.
int Mathematics(builtin_call& c) {
  static const struct {
    const char16_t* name;
    float (*f)(float);
  } kFunctions[] = {{u"sin", sinf},     {u"cos", cosf},     {u"tan", tanf},     {u"abs", fabsf},
                    {u"ARCTAN", atanf}, {u"ARCCOS", acosf}, {u"ARCSIN", asinf}, {u"Exp", expf},
                    {u"Log", logf},     {u"Sqr", sqrtf}};
  const float x = ScanFloat(c.args).value_or(0.0f);
  for (const auto& f : kFunctions)
    if (SameNoCase(c.name, f.name)) c.result = FloatText(f.f(x));
  return 1;
}

int StrLen(builtin_call& c) {
  c.result = IntText(Whole(c, false, true).GetLength());
  return 1;
}

namespace {

// Slices: a count below 0 is empty, past the end takes what is there.
CString slice(const CString& text, int start, int count) {
  // A negative start moves to 0 without shortening the count: start -2 with count 3 gives the
  // first three characters.
  if (start < 0) start = 0;
  if (count < 0 || start >= text.GetLength()) return CString();
  // Comparing with what is left, not adding start and count, avoids an overflow for a huge count.
  // For "abcdef" with start 4 and count 5, two characters are left, so the result is "ef".
  if (count > text.GetLength() - start) count = text.GetLength() - start;
  return text.Mid(start, count);
}

}  // namespace

int Left(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString text = Resolved(c, p, 0);
  c.result = slice(text, 0, ScanInt(Resolved(c, p, 1)).value_or(0));
  return 1;
}

int Right(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString text = Resolved(c, p, 0);
  const int n = ScanInt(Resolved(c, p, 1)).value_or(0);
  // The min keeps the start from going below 0: "abcdef" with 2 starts at 4 and gives "ef", "abc"
  // with 10 starts at 0 and gives everything. A negative count is answered first, because it would
  // put the start past the end.
  c.result = n < 0 ? CString() : slice(text, text.GetLength() - std::min(n, text.GetLength()), n);
  return 1;
}

int Mid(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString text = Resolved(c, p, 0);
  const int start = ScanInt(Resolved(c, p, 1)).value_or(0);
  // Without a third argument the count is the whole length, which slice cuts down to the rest
  // after start. The start counts from 0.
  const int count = p.GetSize() > 2 ? ScanInt(Resolved(c, p, 2)).value_or(0) : text.GetLength();
  c.result = slice(text, start, count);
  return 1;
}

int StrFind(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString text = Resolved(c, p, 0), part = Resolved(c, p, 1);
  // The position counts from 0; a part that does not occur gives -1.
  c.result = IntText(text.Find(part));
  return 1;
}

int StrRevFind(builtin_call& c) {
  const CStringArray p = Split(c.args);
  CString text = Resolved(c, p, 0);
  const CString part = Resolved(c, p, 1);
  const int length = text.GetLength();
  text.MakeReverse();
  c.result = IntText(length - 1 - text.Find(part));
  return 1;
}

int ChangeCase(builtin_call& c) {
  CString text = Resolved(c, Split(c.args), 0);
  // Any name other than UpperCase makes the text lower case.
  if (SameNoCase(c.name, u"UpperCase"))
    text.MakeUpper();
  else
    text.MakeLower();
  c.result = text;
  return 1;
}

int TrimText(builtin_call& c) {
  CString text = Whole(c, false, true);
  if (SameNoCase(c.name, u"Trim"))
    text.Trim();
  else if (SameNoCase(c.name, u"TrimLeft"))
    text.TrimLeft();
  else
    text.TrimRight();
  c.result = text;
  return 1;
}

int StrCat(builtin_call& c) {
  const CStringArray p = Split(c.args);
  CString joined;
  // The pieces are resolved one at a time and joined with nothing between them; no arguments give
  // the empty text.
  for (int i = 0; i < int(p.GetSize()); ++i) joined += Resolved(c, p, i);
  c.result = joined;
  return 1;
}

int DateTime(builtin_call& c) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // The time is broken down in UTC, not in the machine's time zone. Each call reads the clock
  // anew, so separate calls for minute and second can fall on either side of a full minute.
  gmtime_r(&now, &t);
  CString text;
  if (SameNoCase(c.name, u"date")) {
    text.Format(u"%d-%2d-%2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  } else {
    // The offsets turn the C library's fields into calendar numbers: tm_year counts from 1900 and
    // tm_mon from 0, so 124 becomes 2024 and 0 becomes 1. An unlisted name gives the empty text.
    static const struct {
      const char16_t* name;
      int std::tm::*field;
      int offset;
    } kFields[] = {{u"year", &std::tm::tm_year, 1900}, {u"month", &std::tm::tm_mon, 1},
                   {u"day", &std::tm::tm_mday, 0},     {u"hour", &std::tm::tm_hour, 0},
                   {u"minute", &std::tm::tm_min, 0},   {u"second", &std::tm::tm_sec, 0}};
    for (const auto& f : kFields)
      if (SameNoCase(c.name, f.name)) text = IntText(t.*(f.field) + f.offset);
  }
  c.result = text;
  return 1;
}

}  // namespace builtin
