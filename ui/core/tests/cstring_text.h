#pragma once
// A UTF-8 text as the framework's string, for the tests' expectations.
#include <string>

#include "platform/text/unicode.h"
#include "platform/framework/afx_string.h"

inline CString cs(const std::string& s) { return CString(plat_utf8_to_utf16(s).c_str()); }
