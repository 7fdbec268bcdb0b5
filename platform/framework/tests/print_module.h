#pragma once
// Module handles in test failure messages as the addresses they are.
#include <ostream>

#include "platform/loader/loader.h"

inline void PrintTo(plat_module* module, std::ostream* out) { *out << static_cast<const void*>(module); }
