// The model's name lists, filled from the stand-in general engine: full
// names with subscripts, ranges and lookups kept out of the variables,
// subscript records under 32-bit keys, and the requests of code 103.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/general_container.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/parameters.h"
#include "ui/core/project.h"
#include "ui/core/tests/fake_engine_project.h"

namespace {

class Parameters : public ::testing::Test {
 protected:
  void SetUp() override {
    project = delvo_test::use_fake_engine_project(dir, core);
    core.SyncEngineHost();
    ASSERT_EQ(core.GetEngine()->LoadEngine(), 1);
  }
  void TearDown() override {
    core.Close();
    project->Reset();
    SetDelvoCore(nullptr);
  }
  CParameters& lists() { return *project->Parameters(); }
  delvo_test::temp_dir dir;
  CProject* project = nullptr;
  CDelvoBase core;
};

TEST_F(Parameters, ListsAfterAModelLoad) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  lists().Reload(core.GetEngine());
  const CStringArray& constants = lists().Constants();
  ASSERT_EQ(constants.GetSize(), 3);
  EXPECT_EQ(constants[0], CString(u"Price[Region]"));
  EXPECT_EQ(constants[1], CString(u"rate"));
  EXPECT_EQ(constants[2], CString(u"decision"));
  const CStringArray& variables = lists().Variables();
  ASSERT_EQ(variables.GetSize(), 4);  // neither the range nor the lookup
  EXPECT_EQ(variables[2], CString(u"Population"));
  EXPECT_EQ(lists().Subscripts().begin()->first, CParameters::FIRST_KEY);

  struct row {
    int minor;
    const char16_t* name;
    int result;
  };
  const row rows[] = {
      {2, u"Price[e1]", 1}, {2, u"price", 1}, {2, u"Region", 0}, {2, u"table", 0},
      {7, u"rate", 1},      {7, u"Population", 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(DelvoCommandProc(103, r.minor, const_cast<char16_t*>(r.name)), r.result)
        << r.minor << " " << plat_utf16_to_utf8(r.name);
  CString name(u"Price");
  EXPECT_EQ(DelvoCommandProc(103, 0, &name), 1);
  EXPECT_EQ(name, CString(u"Price[Region]"));
  CStringArray all;
  EXPECT_EQ(DelvoCommandProc(103, 1, &all), 4);  // the number of variables
  EXPECT_EQ(all.GetSize(), 7);                   // a constant stands there twice
  GENERALCONTAINER subscripted;
  CStringArray with_brackets;
  subscripted.pName = &with_brackets;
  EXPECT_EQ(DelvoCommandProc(103, 6, &subscripted), 1);
  GENERALCONTAINER elements;
  CString range(u"Region");
  CStringArray out;
  out.Add(u"kept");
  elements.nCode = 3;
  elements.pName = &range;
  elements.pData = &out;
  EXPECT_EQ(DelvoCommandProc(103, 12, &elements), 2);
  EXPECT_EQ(out.GetSize(), 3);  // appended, not emptied
  CString unknown(u"nothing");
  elements.pName = &unknown;
  EXPECT_EQ(DelvoCommandProc(103, 12, &elements), -1);
  EXPECT_THROW(DelvoCommandProc(103, 15, nullptr), CDelvoBase::CDelvoException);
}

// More elements than 16-bit keys above 33000 could hold: every one is kept.
TEST_F(Parameters, ManySubscriptElements) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  ASSERT_EQ(core.GetEngine()->Command(u"FAKE>ELEMENTS|40000"), 1);
  lists().Reload(core.GetEngine());
  const auto& subscripts = lists().Subscripts();
  ASSERT_EQ(subscripts.size(), 40000u);
  EXPECT_EQ(subscripts.rbegin()->first, CParameters::FIRST_KEY + 39999);
  EXPECT_EQ(subscripts.rbegin()->second.strElement, CString(u"e39999"));
}

}  // namespace
