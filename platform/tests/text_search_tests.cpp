// The linear text search against the library's own search: every text of
// up to 11 characters and part of up to 6 over two letters (the letters
// that make the periods the search depends on), from the start and from
// inside the text; and texts of a million characters whose parts are
// periodic, found far in or not at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_search.h"

namespace {

std::u16string word(int length, int bits) {
  std::u16string w;
  for (int i = 0; i < length; ++i) w += (bits >> i & 1) ? u'b' : u'a';
  return w;
}

TEST(TextSearch, FindsWhatTheLibrarysSearchFinds) {
  for (int text_length = 0; text_length <= 11; ++text_length)
    for (int text_bits = 0; text_bits < 1 << text_length; ++text_bits) {
      const std::u16string text = word(text_length, text_bits);
      for (int part_length = 0; part_length <= 6; ++part_length)
        for (int part_bits = 0; part_bits < 1 << part_length; ++part_bits) {
          const std::u16string part = word(part_length, part_bits);
          for (size_t start : {size_t(0), size_t(text_length / 2), size_t(text_length), size_t(text_length + 1)})
            ASSERT_EQ(plat_find_text(text, part, start), text.find(part, start))
                << std::string(text.begin(), text.end()) << " / " << std::string(part.begin(), part.end()) << " from "
                << start;
        }
    }
}

TEST(TextSearch, LongPeriodicParts) {
  const std::u16string run(1 << 20, u'a');
  const struct {
    const char* what;
    std::u16string text, part;
    size_t found;
  } rows[] = {
      {"half the text and a letter it lacks", run, run.substr(0, 1 << 19) + u'b', std::u16string::npos},
      {"the same ending the text", run + u'b', run.substr(0, 1 << 19) + u'b', 1 << 19},
      {"a short period repeated", u"x" + std::u16string(1 << 20, u'a') + u"ba", u"aab" + std::u16string(1, u'a'),
       (1 << 20) - 1},
  };
  for (const auto& r : rows) EXPECT_EQ(plat_find_text(r.text, r.part), r.found) << r.what;
}

}  // namespace
