#include <gtest/gtest.h>

#include "engine/analysis/document_output.h"
#include "engine/windows/ui_services.h"

namespace {

TEST(DocumentOutput, CollectsLinesWithinTheLimit) {
  begin_document(512, 2, 0, 0, nullptr, 0);
  docprintf("a = %d", 1);
  docprintf("\nb\nc\n");
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"a = 1", "b"}));
}

TEST(DocumentOutput, OverlongLineIsCutAndReportedOnce) {
  clear_shown_messages();
  begin_document(5, 10, 0, 0, nullptr, 0);
  docprintf("abcdefgh");
  docprintf("ij\nnext\n");
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"abcde", "next"}));
  ASSERT_EQ(shown_messages().size(), 2u);
  EXPECT_EQ(shown_messages()[0].level, 5);
  EXPECT_EQ(shown_messages()[1].text, "Tried to create too long a line in docprintf.    ");
}

}  // namespace
