#pragma once
// The progress bar ("msctls_progress32", a built-in class registered with
// the standard controls). The PBM_* messages are rows of the message table.
#include "platform/win32/window.h"

inline constexpr const char16_t* PROGRESS_CLASSW = u"msctls_progress32";

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

struct PBRANGE {
  int iLow;
  int iHigh;
};
