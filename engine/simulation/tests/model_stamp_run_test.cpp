// Models written by the engine's writer carry their date-and-file stamp, and
// runs of two models, opened together, each keep their own model.
#include <cstring>

#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

// Builds two small models, writes them to differently named files, then loads and runs them in
// turn, checking the stamp of the model just loaded before its run. Afterwards both saved runs are
// opened side by side, and a constant that exists in one model but not in the other shows which
// model a run brought with it.
constexpr const char* STAMP_CONTROL =
    "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";

class ModelStampTest : public CommandTest {
 protected:
  // Built under one name, as a host building several models would, and
  // written to `file`.
  std::string write_as(const std::string& text, const std::string& file) {
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    // Both models are built as "model.mdl", so a stamp that names first.qmf or second.qmf can only
    // have taken that name when the file was written.
    model_db built = model_builder::build_model_from_text(text + STAMP_CONTROL, "model.mdl", &errors, nullptr, options);
    EXPECT_NE(built, 0u) << (errors.empty() ? "" : errors[0].message);
    std::string path = dir.file(file);
    std::string error;
    EXPECT_TRUE(model_builder::write_model_file(built, path, settings_section(""), &error)) << error;
    model_free(built);
    return path;
  }
  // Copies the zero-terminated text that starts four bytes into the info block, so the string
  // stays valid after another model is loaded.
  static std::string stamp_of(model_db model) {
    return reinterpret_cast<const char*>(model_parts_of(model)->info + 4);
  }
};

TEST_F(ModelStampTest, RunsOfTwoWrittenModelsKeepTheirOwnModels) {
  std::string a = write_as("only a = 1 ~~|\nstock = INTEG(only a, 0) ~~|\n", "first.qmf");
  std::string b = write_as("only b = 2 ~~|\nstock = INTEG(only b, 0) ~~|\n", "second.qmf");
  const struct {
    std::string path, run, own, other;
  } models[] = {{a, "run_a", "only a", "only b"}, {b, "run_b", "only b", "only a"}};
  for (const auto& m : models) {
    ASSERT_EQ(load(m.path), 1) << delvo_test::shown_errors_text(LEVEL_ERROR);
    std::string stamp = stamp_of(current_model);
    // For a path without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps
    // the whole name.
    std::string file = m.path.substr(m.path.find_last_of("/\\") + 1);
    EXPECT_EQ(stamp.front(), '(') << stamp;
    EXPECT_NE(stamp.find(") From " + file), std::string::npos) << stamp;
    // The 7 is the length of ") From ", so nothing may follow the file name.
    EXPECT_EQ(stamp.size(), stamp.find(") From ") + 7 + file.size()) << stamp;
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file(m.run) + "&MENU>RUN").c_str()), 1)
        << delvo_test::shown_errors_text(LEVEL_ERROR);
  }
  int runs[2] = {open_run_file(dir.file("run_a").c_str()), open_run_file(dir.file("run_b").c_str())};
  ASSERT_GE(runs[0], 0);
  ASSERT_GE(runs[1], 0);
  // Both models have a "stock", so the lookups below use the names that differ.
  EXPECT_NE(loaded_run_model(runs[0]), loaded_run_model(runs[1]));
  for (int i = 0; i < 2; ++i) {
    model_db model = loaded_run_model(runs[i]);
    EXPECT_NE(symtab_lookup(model, models[i].own.c_str()), 0) << models[i].own;
    EXPECT_EQ(symtab_lookup(model, models[i].other.c_str()), 0) << models[i].other << " resolves only in its run";
  }
  close_loaded_run(runs[1]);
  close_loaded_run(runs[0]);
}

}  // namespace
