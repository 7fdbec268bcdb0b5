#pragma once
// Whether a file name matches a wildcard pattern by Windows rules: '*' any
// run, '?' one character, without regard to case; a trailing ".*" may match
// nothing (so "*.*" matches "notes"), and a trailing "." matches names
// without an extension.
#include <string_view>

bool plat_wildcard_match(std::u16string_view pattern, std::u16string_view name);
