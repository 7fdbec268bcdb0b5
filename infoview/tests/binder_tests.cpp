// The external-link binder over libraries that name their entry points in
// each of the ways it accepts (and one it must refuse).
#include <gtest/gtest.h>

#include "common/external_link.h"
#include "infoview/tests/link_support.h"

namespace {

// One library and what binding it must give. The entry points behind complete are among the
// fifteen, so a row cannot have all_fifteen true and complete false.
struct bind_case {
  const char16_t* library;
  bool all_fifteen;  // every entry point found
  bool complete;     // the three an object needs
};

class Binder : public ::testing::TestWithParam<bind_case> {};

TEST_P(Binder, FindsEveryNamingOfTheEntryPoints) {
  const bind_case& c = GetParam();
  test_link link(c.library);
  ASSERT_NE(link.module(), nullptr);
  external_link_entries e;
  external_link_bind(link.module(), &e);
  // The two entries with types of their own are cast to FARPROC so that one loop can check all
  // fifteen.
  const FARPROC all[] = {e.RequestInfoFromArray_SXD, e.RequestInfoFromArray_XD, e.UpdateArray_SXD, e.UpdateArray_XD,
                         e.Command, reinterpret_cast<FARPROC>(e.CreateEmbeddedObject), e.Destroy, e.OnGetFocus,
                         e.RequestInfo, e.RequestInfoSS, e.OnLoseFocus,
                         reinterpret_cast<FARPROC>(e.OnResizeEmbeddedObject), e.SendString, e.Update, e.UpdateSS};
  bool every = true;
  for (FARPROC f : all) every = every && f != nullptr;
  EXPECT_EQ(every, c.all_fifteen);
  EXPECT_EQ(external_link_complete(e), c.complete);
  // Expected even of the library that counts as incomplete, so its refusal cannot come from a
  // missing create or destroy entry.
  EXPECT_NE(e.CreateEmbeddedObject, nullptr);
  EXPECT_NE(e.Destroy, nullptr);
  // Binding calls nothing.
  EXPECT_TRUE(link.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, Binder,
                         ::testing::Values(bind_case{u"TrvInfoU.dll", true, true},
                                           bind_case{u"TrvInfoPlainU.dll", true, true},
                                           bind_case{u"TrvInfoDestroyOnlyU.dll", true, true},
                                           bind_case{u"TrvInfoNoResizeU.dll", false, false}));

TEST(BinderEdges, NoLibraryBindsNothing) {
  external_link_entries e;
  // Any non-null address will do, as it is never called. It plays the leftover of an earlier bind:
  // the null check below shows that binding clears old entries even when there is no module.
  e.Command = reinterpret_cast<FARPROC>(&external_link_complete);
  external_link_bind(nullptr, &e);
  EXPECT_EQ(e.Command, nullptr);
  EXPECT_FALSE(external_link_complete(e));
}

}  // namespace
