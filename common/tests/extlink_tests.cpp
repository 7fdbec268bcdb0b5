// The external-link binder against stand-in libraries: the two ways of
// naming entries, values that reach Update as floats, the parameter text,
// placements, and bindings that cannot load.
#include <gtest/gtest.h>

#include <string>

#include "common/extlink.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "tests/support/fixture_folder.h"

namespace {

CString fake(int variant) {
  const std::string path = delvo_test::fixture_folder("fake_links") + "libFakeLink" + std::to_string(variant) + "U.so";
  return CString(plat_utf8_to_utf16(path).c_str());
}

// The stand-in's log, read through its own export.
std::string log_of(const CString& path) {
  HMODULE module = LoadLibraryW(path);
  auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "FakeLinkLog"));
  // Copied into a string before the clear and the FreeLibrary below, because the pointer leads
  // into the library's own storage.
  std::string text = log ? log() : "";
  if (auto clear = reinterpret_cast<void (*)()>(GetProcAddress(module, "FakeLinkClearLog"))) clear();
  FreeLibrary(module);
  return text;
}

TEST(ExternalLinks, ValuesReachTheLibraryAsFloatsUnderEitherName) {
  for (int variant : {1, 2}) {
    SCOPED_TRACE(variant);
    CExternalDll_impl link(u"Tornado");
    link.SetLibraryPath(fake(variant));
    link.SetParameterText(u"abc");
    ASSERT_EQ(link.Load(), 1);
    // Throws away what Load itself made the library log, such as the parameter call, so the
    // comparison below starts at the first Update.
    log_of(fake(variant));
    char name[] = "Price";
    EXPECT_EQ(link.Update(name, 2.7f), 1);
    EXPECT_EQ(link.Update(name, -3.25f), 1);
    EXPECT_EQ(link.UpdateSS(name, 1, 2, 0.5f), 2);
    const float value = 4.75f;
    // Passed by address here, but the library's entry takes a float by value, so the binder has to
    // read the number through the pointer: the log shows 4.75.
    EXPECT_EQ(link.UpdateArray_SXD(name, &value, 3, 4), 3);
    EXPECT_EQ(link.RequestInfo(name, 9), 4);
    EXPECT_EQ(link.Command(name), -1) << "an entry the library lacks";
    EXPECT_EQ(log_of(fake(variant)),
              "Update Price 2.7\nUpdate Price -3.25\nUpdateSS 1 2 0.5\nUpdateArray_SXD 4.75 3 4\nRequestInfo 9\n");
    EXPECT_EQ(link.GetParameterText(), CString(u"Zbc")) << "the library may rewrite its parameters";
  }
}

TEST(ExternalLinks, ThePrefixedNameWinsAndNoneSuppressesTheParameters) {
  CExternalDll_impl link(u"Both");
  link.SetLibraryPath(fake(3));
  link.SetParameterText(u"NONE");
  ASSERT_EQ(link.Load(), 1);
  // Variant 3 answers 11 from EXDLL_Update and 12 from Update, so 11 shows which of the two was
  // bound.
  EXPECT_EQ(link.Update(nullptr, 1.5f), 11);
  EXPECT_EQ(link.GetParameterText(), CString(u"NONE"));
  EXPECT_EQ(log_of(fake(3)), "EXDLL_Update 1.5\n");
}

TEST(ExternalLinks, BindingsThatCannotLoadAnswerMinusOne) {
  CExternalDll_impl missing(u"Missing");
  missing.SetLibraryPath(u"NoSuchLinkU.DLL");
  EXPECT_EQ(missing.Load(), 0);
  EXPECT_EQ(missing.Create(nullptr), 0);
  missing.SetStartup(1);
  EXPECT_EQ(missing.Destroy(), -1);
  EXPECT_EQ(missing.Update(nullptr, 1.0f), -1);
  // A library without the three required entries is not kept.
  CExternalDll_impl incomplete(u"Platform");
  incomplete.SetLibraryPath(CString(plat_utf8_to_utf16(plat_module_path_of(nullptr)).c_str()));
  EXPECT_EQ(incomplete.Load(), 0);
  EXPECT_FALSE(incomplete.IsLoaded());
}

TEST(ExternalLinks, Placements) {
  CExternalDll_impl link(u"Mini");
  EXPECT_FALSE(link.HasPlacement());
  link.SetPlacementText(u"10, 20");
  ASSERT_NE(link.GetPlacement(), nullptr);
  EXPECT_EQ(link.GetPlacement()->left, 10);
  EXPECT_EQ(link.GetPlacement()->top, 20);
  EXPECT_EQ(link.GetPlacement()->right, 0);
  EXPECT_EQ(link.GetPlacement()->bottom, 0);
  // The fourth number becomes the bottom edge and the fifth is dropped. With only two numbers, as
  // above, the missing edges read as 0.
  link.SetPlacementText(u"1 2 3 4 5");
  EXPECT_EQ(link.GetPlacement()->bottom, 4);
  // The last two arguments are a width and a height, stored as edges: 5 + 100 = 105 and 6 + 50 =
  // 56.
  link.SetPlacement(5, 6, 100, 50);
  EXPECT_EQ(link.GetPlacement()->right, 105);
  EXPECT_EQ(link.GetPlacement()->bottom, 56);
  link.SetRectEmpty();
  EXPECT_TRUE(link.HasPlacement());
  EXPECT_EQ(link.GetPlacement()->right, 0);
}

TEST(ExternalLinks, DestroyActsOnlyOnStartupLinksWithAWindow) {
  CExternalDll_impl link(u"Start");
  link.SetLibraryPath(fake(1));
  EXPECT_EQ(link.Destroy(), -1);
  ASSERT_EQ(link.Load(), 1);
  // The library's own Destroy returns 5, so -1 shows that it was not called.
  EXPECT_EQ(link.Destroy(), -1) << "no window yet";
}

}  // namespace
