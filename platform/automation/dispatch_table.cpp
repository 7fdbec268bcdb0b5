// Table-made automation objects: lookup by name without regard to case, the
// first row of a name winning; arguments converted to their row's kinds.
#include "platform/automation/dispatch_table.h"

#include <cmath>
#include <cstring>

#include "platform/text/casefold.h"

namespace {

// Converts `v` in place to the kind of letter `k`; false when it cannot.
bool convert(plat_variant& v, char k) {
  if (k == 'v') return true;
  // An optional value keeps whatever kind the caller gave it.
  if (k == 'V') return true;
  if (k == 's') {
    std::u16string text;
    if (!plat_variant_to_text(v, &text)) return false;
    v = plat_variant::from_text(std::move(text));
    return true;
  }
  double n;
  if (!plat_variant_to_number(v, &n)) return false;
  switch (k) {
    case 'b': v = plat_variant::from_number(plat_variant::boolean, n != 0); return true;
    case 'd': v = plat_variant::from_number(plat_variant::f64, n); return true;
    // Passing through float drops the digits a single cannot hold, though `number` itself stays a
    // double.
    case 'f': v = plat_variant::from_number(plat_variant::f32, double(float(n))); return true;
    case 'i':
    case 'h': {
      // Integers round half to even, as automation converts reals.
      const double r = std::nearbyint(n);
      const double low = k == 'h' ? -32768.0 : -2147483648.0, high = k == 'h' ? 32767.0 : 2147483647.0;
      // The range is tested after rounding: for 'h', 32767.4 becomes 32767 and fits, while 32767.5
      // becomes 32768 and is refused. Written this way round, the test also refuses NaN.
      if (!(r >= low && r <= high)) return false;
      v = plat_variant::from_number(k == 'h' ? plat_variant::i16 : plat_variant::i32, r);
      return true;
    }
    default: return false;
  }
}

}  // namespace

const plat_dispatch_row* plat_table_dispatch::row_of(int dispid) const {
  for (const plat_dispatch_row& r : rows_)
    if (r.dispid == dispid) return &r;
  return nullptr;
}

int plat_table_dispatch::GetIDOfName(std::u16string_view name) {
  for (const plat_dispatch_row& r : rows_)
    if (plat_equal_nocase(std::u16string_view(r.name), name)) return r.dispid;
  return PLAT_DISPID_UNKNOWN;
}

std::vector<plat_dispatch_member> plat_table_dispatch::Members() {
  std::vector<plat_dispatch_member> out;
  for (const plat_dispatch_row& r : rows_) {
    // GetIDOfName yields the first row of a name, so a later row with another id is left out of
    // the list.
    if (GetIDOfName(r.name) != r.dispid) continue;  // a name's second row answers only by id
    plat_dispatch_member m;
    m.name = r.name;
    m.dispid = r.dispid;
    m.property = r.result == 'p';
    // Counts each letter: "siV" gives two required arguments and one optional.
    for (const char* k = r.args; *k; ++k) ++(*k == 'V' ? m.optional : m.required);
    out.push_back(std::move(m));
  }
  return out;
}

plat_dispatch_status plat_table_dispatch::Invoke(int dispid, unsigned flags, std::vector<plat_variant>& args,
                                                 plat_variant* result, std::u16string* error) {
  const plat_dispatch_row* row = row_of(dispid);
  if (!row) return plat_dispatch_status::member_not_found;
  // Properties take the first branch and methods the second, where either the method or the
  // property-get flag will do.
  if (row->result == 'p') {
    // Read-only properties: an assignment is taken and changes nothing.
    if (flags & PLAT_INVOKE_PROPERTYPUT) return plat_dispatch_status::ok;
    if (!args.empty()) return plat_dispatch_status::bad_param_count;
  } else if (!(flags & PLAT_INVOKE_METHOD) && !(flags & PLAT_INVOKE_PROPERTYGET)) {
    return plat_dispatch_status::member_not_found;
  }
  const size_t kinds = std::strlen(row->args);
  size_t required = 0;
  // For "siV" this gives 2 required out of 3 kinds, so two or three arguments pass.
  for (size_t i = 0; i < kinds; ++i) required += row->args[i] != 'V';
  if (args.size() < required || args.size() > kinds) return plat_dispatch_status::bad_param_count;
  // Conversion works in the caller's vector; when one argument fails, those before it stay
  // converted.
  for (size_t i = 0; i < args.size(); ++i)
    if (!convert(args[i], row->args[i])) return plat_dispatch_status::type_mismatch;
  plat_variant left_out;
  left_out.kind = plat_variant::missing;
  // Left-out arguments are filled in as `missing`, so a handler may index every letter of its row.
  // This comes after the conversion, because `missing` turns into neither text nor number.
  args.resize(kinds, left_out);
  plat_dispatch_call call{object_, args, {}, {}};
  row->handler(call);
  // A failed call leaves `result` untouched and passes on the handler's own description.
  if (call.failed) {
    if (error) *error = call.error;
    return plat_dispatch_status::exception;
  }
  // Without a place for the result, the handler's value is dropped unconverted.
  if (result) {
    *result = plat_variant{};
    const char k = row->result == 'p' ? 'i' : row->result;
    if (k) {
      *result = std::move(call.result);
      // The handler has already run here, so a mismatch does not mean that nothing happened.
      if (!convert(*result, k)) return plat_dispatch_status::type_mismatch;
    }
  }
  return plat_dispatch_status::ok;
}
