// Variant conversions by the automation rules, in the C locale.
#include "platform/automation/dispatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text/unicode.h"

bool plat_variant_to_number(const plat_variant& v, double* out) {
  // Booleans are held as 0 or 1 but leave as 0 or -1; the other numeric kinds pass unchanged.
  if (v.is_numeric()) {
    *out = v.kind == plat_variant::boolean ? (v.number != 0 ? -1.0 : 0.0) : v.number;
    return true;
  }
  if (v.kind == plat_variant::empty) {
    *out = 0;
    return true;
  }
  // `missing` and `object` have no number.
  if (v.kind != plat_variant::text) return false;
  const std::string text = plat_utf16_to_utf8(v.string);
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  // A text of blanks alone is refused, whereas an `empty` variant above counts as 0.
  if (!*start) return false;
  char* end = nullptr;
  const double n = std::strtod(start, &end);
  while (*end == ' ' || *end == '\t') ++end;
  // The whole text must be used up: "12 " gives 12, while "12x" stops at the x and fails. The
  // finite test refuses "inf", "nan" and overflow such as "1e999".
  if (*end || !std::isfinite(n)) return false;
  *out = n;
  return true;
}

bool plat_variant_to_text(const plat_variant& v, std::u16string* out) {
  switch (v.kind) {
    case plat_variant::text: *out = v.string; return true;
    case plat_variant::empty: out->clear(); return true;
    case plat_variant::boolean: *out = v.number != 0 ? u"True" : u"False"; return true;
    case plat_variant::missing:
    case plat_variant::object: return false;
    default: break;
  }
  char buffer[40];
  // A single carries only about seven good digits: 0.1 stored as f32 prints as "0.1" here, but
  // with 15 digits it would read 0.100000001490116.
  std::snprintf(buffer, sizeof buffer, v.kind == plat_variant::f32 ? "%.7g" : "%.15g", v.number);
  *out = plat_utf8_to_utf16(buffer);
  return true;
}

std::u16string plat_dispatch_status_text(plat_dispatch_status status) {
  switch (status) {
    case plat_dispatch_status::ok: return u"";
    case plat_dispatch_status::member_not_found: return u"Object doesn't support this property or method";
    case plat_dispatch_status::bad_param_count: return u"Wrong number of arguments or invalid property assignment";
    case plat_dispatch_status::type_mismatch: return u"Type mismatch";
    case plat_dispatch_status::exception: return u"Exception occurred";
  }
  return u"";
}
