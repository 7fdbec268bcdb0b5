// The resource tests' libraries: the same source built twice (ResTestA,
// ResTestB), each with its own resource table, in which string 1 differs.
#include "platform/loader/loader.h"
#include "platform/win32/resources.h"

extern "C" {

__attribute__((visibility("default"))) HMODULE res_test_self() {
  return plat_module_of_address(reinterpret_cast<const void*>(&res_test_self));
}

// String `id` of this library's own table.
__attribute__((visibility("default"))) int res_test_string(UINT id, LPWSTR buffer, int size) {
  return LoadStringW(res_test_self(), id, buffer, size);
}
}
