#pragma once
// Automation objects as this platform offers them to script engines: an
// object answers member names (without regard to case, first match wins)
// with dispatch ids, and is invoked by id with variant arguments. It is our
// own interface: member names, argument kinds and variant values, nothing
// of a binary object model.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class plat_dispatch;

// A variant value. `missing` is an optional argument left out (the error
// kind of a variant), `empty` a value that holds nothing.
struct plat_variant {
  enum kind_t { empty, missing, boolean, byte, i16, i32, f32, f64, text, object } kind = empty;
  double number = 0;  // every numeric kind, and booleans as 0/1
  std::u16string string;
  plat_dispatch* dispatch = nullptr;

  static plat_variant from_text(std::u16string s) {
    plat_variant v;
    v.kind = text;
    v.string = std::move(s);
    return v;
  }
  static plat_variant from_number(kind_t k, double n) {
    plat_variant v;
    v.kind = k;
    v.number = n;
    return v;
  }
  bool is_numeric() const { return kind == boolean || kind == byte || kind == i16 || kind == i32 || kind == f32 || kind == f64; }
};

// Conversions by the automation rules: a text becomes a number when it reads
// whole as one (blanks around it allowed); a number becomes its shortest
// decimal text; a boolean is -1 or 0 as a number and "True"/"False" as text.
// False when the value cannot take the kind.
bool plat_variant_to_number(const plat_variant& v, double* out);
bool plat_variant_to_text(const plat_variant& v, std::u16string* out);

constexpr int PLAT_DISPID_UNKNOWN = -1;

// How a member is reached.
enum plat_invoke_flags : unsigned { PLAT_INVOKE_METHOD = 1, PLAT_INVOKE_PROPERTYGET = 2, PLAT_INVOKE_PROPERTYPUT = 4 };

enum class plat_dispatch_status { ok, member_not_found, bad_param_count, type_mismatch, exception };

struct plat_dispatch_member {
  std::u16string name;
  int dispid = PLAT_DISPID_UNKNOWN;
  bool property = false;
  int required = 0;  // arguments that must be given
  int optional = 0;  // arguments that may be left out (at the end)
};

class plat_dispatch {
 public:
  virtual ~plat_dispatch() = default;
  // The id of a member, or PLAT_DISPID_UNKNOWN.
  virtual int GetIDOfName(std::u16string_view name) = 0;
  // Every member in order; a name that stands twice is listed once, first.
  virtual std::vector<plat_dispatch_member> Members() = 0;
  // Runs a member with its arguments in order. On `exception`, `error`
  // holds the description the script is shown.
  virtual plat_dispatch_status Invoke(int dispid, unsigned flags, std::vector<plat_variant>& args, plat_variant* result,
                                      std::u16string* error) = 0;
};

// The text the script engines show for a status other than `ok` (and for
// `exception`, the object's own description).
std::u16string plat_dispatch_status_text(plat_dispatch_status status);
