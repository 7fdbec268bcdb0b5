#pragma once
// Comparing drawn pixels with golden PNG files. Goldens live in
// platform/tests/golden/ (or the folder DELVO_GOLDEN_DIR names). A missing
// golden is written from the actual pixels and the check fails, saying so:
// goldens are made on purpose and looked at before they are committed.
// On a mismatch the actual image is saved beside the system's temporary
// folder ("delvo-golden/<name>.actual.png") and its path reported.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/visual_types.h"

namespace delvo_test {

struct golden_tolerance {
  int channel = 8;      // largest difference of one channel that still matches
  int bad_pixels = 0;   // pixels allowed beyond that
};

std::string golden_folder();

::testing::AssertionResult matches_golden(cairo_surface_t* surface, const std::string& name,
                                          golden_tolerance tolerance = {});
::testing::AssertionResult matches_golden(HBITMAP bitmap, const std::string& name, golden_tolerance tolerance = {});

}  // namespace delvo_test
