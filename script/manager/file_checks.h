#pragma once
// The library's two file checks, which the application object and the
// built-ins share: whether the file system knows a path, and whether a file
// search for it finds anything (a pattern with '*' or '?' finds a match).
#include "platform/framework/afx.h"

// 1 when the file system knows `path`; 0 otherwise, after "Invalid File :
// '<path>'" when `show_message` is 1.
int CheckFileExists(const CString& path, int show_message);

// 1 when a file search for `path` finds something; 0 otherwise, after
// "Invalid File - <path>" with the error icon when `show_message` is 1. A
// null path is not found.
int FindFileExists(const char16_t* path, int show_message);
