// A host that ends while libDelvoU.so and its plug-ins are still loaded: the
// library's application object then goes with the process, after the
// statics of everything loaded later (the plug-ins, the script manager, the
// engine). The program must still end normally.
#include <cxxabi.h>

#include <cstdlib>

#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace library_exit_test {

class LibraryExit : public sample_host::SampleLibraryHost {};

void nothing(void*) {}

TEST_F(LibraryExit, AHostEndingWithTheLibraryLoadedEndsNormally) {
  // The child runs the test again from the start, alone: a forked copy of
  // this process would lack the library's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(command(5, 2, nullptr), 1);  // a run, so that the engine holds one
  pump();
  const struct {
    const char* what;
    bool free_first;  // the host frees the library, then ends
  } cases[] = {
      {"still holding it", false},
      // A thread-local object of the library that has a destructor keeps it
      // mapped until its thread ends: freed, it stays until the process ends.
      {"after freeing it", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          if (c.free_first) {
            __cxxabiv1::__cxa_thread_atexit(nothing, nullptr, reinterpret_cast<void*>(command));
            command(101, 0, nullptr);
            FreeLibrary(lib);
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace library_exit_test
