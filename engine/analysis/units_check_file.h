#pragma once
// The Units Check on a binary model file, for hosts: the report and the
// verdict as text.
#include <cstdint>
#include <string>

struct units_check_result {
  bool loaded = false;        // the file loaded as a model
  int32_t messages = 0;       // messages the check counted
  bool report_opened = false; // the check opened its report
  std::string text;           // the report's lines, then the verdict line
};

// Loads the model file, checks it as the Units Check tool does (the verdict
// is reported too) and frees it again; the current model stays as it was.
units_check_result units_check_file(const char* path);
