#pragma once
// A line-language file checked before it runs: blocks that never end, loop
// headers that are too short, and lines inside a function that no statement
// takes. The run would stop at each of them with no word of where.
#include "platform/framework/afx.h"

struct script_check_failure {
  int line = 0;         // from 1, in the file
  CString source;       // the line as written
  CString description;  // what is wrong
};

// True when `text` (the whole file) passes; else the first failure.
bool CheckScriptText(const CString& text, script_check_failure* failure);
