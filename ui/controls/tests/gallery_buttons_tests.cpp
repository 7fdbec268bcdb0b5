// The gallery's screen of command buttons in their looks matches its
// golden image (delvo-gallery writes the same screen as a PNG file).
#include <gtest/gtest.h>

#include "host/gallery/gallery_buttons.h"
#include "tests/support/golden_image.h"

TEST(command_button_gallery, every_look_matches_its_golden_image) {
  cairo_surface_t* image = gallery_command_buttons_image();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(image, "gallery_command_buttons", {24, 40}));
  cairo_surface_destroy(image);
}
