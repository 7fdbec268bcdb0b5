// A project's model views counted as the model opens: the engine shows its
// sketch views one by one until it refuses one, and the project file then
// says how many there are.
#include <gtest/gtest.h>

#include "platform/win32/profile.h"
#include "ui/core/exports/tests/projects_fixture.h"

namespace {

using namespace projects_test;

// The sample model of three sketch views, and the small model of none: the
// project file's [MODEL] views= is what the engine lists after the open.
TEST_F(ProjectsLibrary, TheProjectFileCountsTheModelsSketchViews) {
  const std::string three_views = program_folder() + "samples/sketch_views.qmf";
  if (!fs::exists(three_views)) GTEST_SKIP() << "the sample models are not built";
  delvo_test::sample_project spec;
  spec.model_stem = "sketch_views";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("views/"), three_views, spec));
  start(2);
  struct row {
    std::string project;
    int views;
  } rows[] = {{dir.file("views/Sample.qnp"), 3}, {project + "Sample.qnp", 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.project);
    ASSERT_EQ(open_path(r.project), 1);
    EXPECT_EQ(command(104, 19, nullptr), r.views);
    // Any change writes the project file.
    CString title(u"Counted");
    command(104, 45, const_cast<char16_t*>(title.GetString()));
    EXPECT_EQ(GetPrivateProfileIntW(u"MODEL", u"views", -1, u16(r.project).c_str()), UINT(r.views));
  }
}

}  // namespace
