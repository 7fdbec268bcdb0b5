#pragma once
// The engine started as a host starts it, for fixtures that go through its
// exports. The started engine is process-wide: each case begins with message
// counts and filters fresh, the language file loaded and the empty model
// current, and ends with stop_engine.
//
// started_engine_test is the fixture of the tests that drive it as a host
// does: a folder of the case's own for its models, its runs and the engine's
// log, a registry from the seeded defaults, models written from their text
// by the model builder, and commands sent through the command export.
//
// Header-only: compiled into the engine test program that uses it, beside
// the engine and the model builder it calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/interface_exports.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

inline void start_engine_fresh(void* instance) {
  engine_process_attach(instance);
  ASSERT_EQ(engine_ensure_started(), 1);
  reset_message_counts();
  message_quiet = 0;
  display_suppression = 0;
  if (!lang_file_loaded()) {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
  }
  reset_current_model(0);
  clear_shown_messages();
}

// Shuts a started engine down as a host's unload does, so that the next case
// finds no engine, none of the links and tools its start installs, and no
// module instance of a fixture that is gone.
inline void stop_engine() {
  if (engine_start_state.load() == 1) engine_shutdown(0);
  engine_process_attach(nullptr);
}

namespace delvo_test {

// A command as a host sends it: its text through the command export.
inline int send_command(const std::string& text) { return z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0); }

// Started in SetUp, shut down in TearDown; a fixture that overrides them
// calls these first and last (one that must begin with no engine started
// attaches its instance itself instead). `Base` is ::testing::Test or a
// TestWithParam.
template <class Base = ::testing::Test>
class started_engine_test : public Base {
 public:
  void SetUp() override { start_engine_fresh(&instance); }
  void TearDown() override { stop_engine(); }

  // Writes the model text, compiled, as the binary model file `name`.qmf in
  // the folder; the path.
  std::string write_model(const std::string& text, const std::string& name) const {
    const std::string path = folder.file(name + ".qmf");
    model_builder::build_options options;
    options.compile = true;
    std::string error;
    EXPECT_TRUE(model_builder::write_model_from_text(text, name + ".mdl", path, "", &error, options)) << error;
    return path;
  }
  static int send(const std::string& text) { return send_command(text); }
  // Loads the model text (written as `name`) and runs it under `run_name`,
  // as a host's three commands do; true when the engine took all three.
  bool load_and_run(const std::string& text, const std::string& name, const std::string& run_name) const {
    return send("SPECIAL>LOADMODEL|" + write_model(text, name)) == 1 && send("SIMULATE>RUNNAME|" + run_name) == 1 &&
           send("MENU>RUN") == 1;
  }

  scoped_registry registry;
  temp_dir folder;
  scoped_env log_env{"TREVIKERROR", folder.path()};
  int instance = 0;
};

}  // namespace delvo_test
