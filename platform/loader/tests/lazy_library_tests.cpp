// The libraries of single features are bound at the feature's first use: a
// feature whose library is missing fails as that feature fails, with its
// own result and message, and the program goes on; with the library back
// the feature works again.
#include <gtest/gtest.h>

#include <ctime>

#include <functional>
#include <string>

#include "platform/compound/compound_file.h"
#include "platform/imagekit/image_kit.h"
#include "platform/loader/lazy_library.h"
#include "platform/win32/error.h"
#include "platform/wininet/wininet.h"

namespace {

struct missing_case {
  const char* feature;
  plat_lazy_library* library;
  // Uses the feature; "" when it worked, else what it said.
  std::function<std::string()> use;
};

std::string picture(int type, const char* format) {
  const uint8_t bytes[] = {0, 1, 2, 3};
  imagekit::image out;
  if (imagekit::decode(bytes, sizeof bytes, type, out)) return "";
  const std::string& why = imagekit::error_text();
  // With the library there, the four bytes are only a damaged picture.
  return why.find(std::string(format) + " pictures cannot be read") == std::string::npos ? "" : why;
}

TEST(lazy_library, a_missing_library_fails_its_feature_with_its_message_and_the_feature_works_once_it_is_back) {
  const missing_case cases[] = {
      {"downloads", &delvo_lazy_curl,
       [] {
         HINTERNET session = InternetOpenW(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
         if (session) {
           InternetCloseHandle(session);
           return std::string();
         }
         return GetLastError() == ERROR_INTERNET_INTERNAL_ERROR ? std::string("no session") : std::string("?");
       }},
      {"compound files", &delvo_lazy_gsf,
       [] {
         compound_file file = compound_file::create("memory");
         std::vector<uint8_t> bytes;
         return file.save_to_memory(bytes) == compound_result::io_error ? std::string("not written") : std::string();
       }},
      {"TIFF", &delvo_lazy_tiff, [] { return picture(imagekit::type_tiff, "TIFF"); }},
      {"JPEG 2000", &delvo_lazy_openjp2, [] { return picture(imagekit::type_jp2, "JPEG 2000"); }},
      {"GIF", &delvo_lazy_gif, [] { return picture(imagekit::type_gif, "GIF"); }},
      {"JPEG", &delvo_lazy_jpeg, [] { return picture(imagekit::type_jpeg, "JPEG"); }},
      {"PNG", &delvo_lazy_png, [] { return picture(imagekit::type_png, "PNG"); }},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.feature);
    plat_lazy_redirect(*c.library, "libdelvo-no-such-library.so.1");
    const std::string said = c.use();
    EXPECT_FALSE(said.empty()) << "the feature worked without its library";
    if (said.find("pictures") != std::string::npos) {
      EXPECT_NE(said.find("libdelvo-no-such-library.so.1"), std::string::npos) << said;
    }
    EXPECT_FALSE(plat_lazy_bound(*c.library));
    plat_lazy_redirect(*c.library, nullptr);
    EXPECT_EQ(c.use(), "");
    EXPECT_TRUE(plat_lazy_bound(*c.library));
  }
}

// A call that reaches a stub before its library is bound binds it on the
// way, with the call's arguments intact (the slot's first value is the
// stub's way into the binder).
TEST(lazy_library, the_first_call_through_a_stub_binds_its_library) {
  plat_lazy_redirect(delvo_lazy_curl, nullptr);
  ASSERT_FALSE(plat_lazy_bound(delvo_lazy_curl));
  size_t at = 0;
  while (at < delvo_lazy_curl.count && std::string(delvo_lazy_curl.symbols[at]) != "curl_getdate") ++at;
  ASSERT_LT(at, delvo_lazy_curl.count);
  auto getdate = reinterpret_cast<time_t (*)(const char*, const time_t*)>(delvo_lazy_curl.unbound[at]);
  EXPECT_EQ(getdate("Sun, 06 Nov 1994 08:49:37 GMT", nullptr), 784111777);
  EXPECT_TRUE(plat_lazy_bound(delvo_lazy_curl));
}

}  // namespace
