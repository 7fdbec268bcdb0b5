#pragma once
// An automation object made from one table of rows: name, dispatch id,
// argument kinds, result kind and handler. The table converts the
// arguments to their kinds before the handler runs and the handler's
// value to the result kind after, and refuses a wrong number of arguments,
// so a handler reads ready values.
#include <cstddef>
#include <span>

#include "platform/automation/dispatch.h"

// Argument and result kinds, one letter each:
//   s text, i 32-bit integer, h 16-bit integer, d double, f single,
//   b boolean, v any value; upper case V an optional value (left out: the
//   `missing` kind). A row's result kind 0 returns nothing; 'p' marks a
//   read-only property (its value is the handler's, with the kind `i`).
struct plat_dispatch_call {
  void* object;
  std::vector<plat_variant>& args;
  plat_variant result;
  std::u16string error;  // set with `failed` to raise an error to the script
  bool failed = false;

  const std::u16string& text(size_t i) const { return args[i].string; }
  double number(size_t i) const { return args[i].number; }
  int integer(size_t i) const { return int(args[i].number); }
};
using plat_dispatch_handler = void (*)(plat_dispatch_call& call);

struct plat_dispatch_row {
  const char16_t* name;
  int dispid;
  const char* args;  // kinds, "" for none
  char result;       // kind of the value, 0 for none, 'p' for a property
  plat_dispatch_handler handler;
};

class plat_table_dispatch : public plat_dispatch {
 public:
  plat_table_dispatch(std::span<const plat_dispatch_row> rows, void* object) : rows_(rows), object_(object) {}
  int GetIDOfName(std::u16string_view name) override;
  std::vector<plat_dispatch_member> Members() override;
  plat_dispatch_status Invoke(int dispid, unsigned flags, std::vector<plat_variant>& args, plat_variant* result,
                              std::u16string* error) override;

 private:
  const plat_dispatch_row* row_of(int dispid) const;
  std::span<const plat_dispatch_row> rows_;
  void* object_;
};
