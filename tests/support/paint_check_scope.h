#pragma once
// A test that must run without the paint check (one that checks the check
// itself, or draws on purpose what a repaint would not) says why.
#include "platform/window/paint_check.h"

struct scoped_no_paint_check {
  explicit scoped_no_paint_check(const char* why) { (void)why; plat_paint_check_remove(); }
};
