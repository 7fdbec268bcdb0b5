// Text output records: lines, placement and font kept, freed with their
// destroy action and forgotten as the current output.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/analysis/text_output.h"
#include "engine/simulation/command_links.h"

namespace {

// Prints text in pieces to one output, checks how it is split into lines, then frees the output.
// The counter stands outside the test because the destroy action is a lambda without captures.
int destroyed = 0;

TEST(TextOutputTest, LinesPlacementAndFreeing) {
  destroyed = 0;
  font_desc font{};
  font.size = 9;
  std::strcpy(font.face, "Courier");
  text_output* out = open_text_output("Units", 10, -1, 300, -1, 0, &font);
  ASSERT_NE(out, nullptr);
  // The result counts characters, line break included: 7 + 1 + 6 = 14.
  EXPECT_EQ(outwin_printf(0, out, 0, "%s %d\nsecond", "first", 1), 14);
  // Continues the unfinished "second"; the carriage return is dropped, the empty line kept, and
  // "last" waits in partial for its line break.
  outwin_printf(0, out, 0, " line\r\n\nlast");
  EXPECT_EQ(out->lines, (std::vector<std::string>{"first 1", "second line", ""}));
  EXPECT_EQ(out->partial, "last");
  EXPECT_EQ(out->title, "Units");
  EXPECT_EQ(out->left, 10);
  EXPECT_EQ(out->top, -1);
  EXPECT_TRUE(out->has_font);
  EXPECT_STREQ(out->font.face, "Courier");
  EXPECT_EQ(outwin_printf(0, nullptr, 0, "x"), 0);

  ASSERT_EQ(open_text_outputs().size(), 1u);
  current_output_record = out;
  out->destroy_action = [](text_output*) { ++destroyed; };
  EXPECT_EQ(free_text_output(out), 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(current_output_record, nullptr);
  EXPECT_TRUE(open_text_outputs().empty());
}

}  // namespace
