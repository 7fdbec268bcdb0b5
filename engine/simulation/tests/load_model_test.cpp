// SPECIAL>LOADMODEL: models from disk and from packaged containers, their
// settings lines, and what happens with missing and damaged files.
#include <filesystem>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/engine_defaults.h"
#include "tests/support/container_writer.h"

namespace {

// Each test writes model files into a temporary folder, loads them by command and compares the
// result with the state shared by the whole program: current model, file name, folders and run
// settings. A load gives 1 on success and 0 on failure. Because that state outlives a single load,
// the failure and replacement tests first load a good model and then check what a second load
// leaves or changes.
class LoadModelTest : public CommandTest {};

TEST_F(LoadModelTest, LoadsAModelWithItsSettings) {
  // The fourth field of the 15 line is the integration method, so 0,0,0,3,0,0 must read back as 3.
  std::string path = write_model("m.qmf", settings_section("9:stored run\n15:0,0,0,3,0,0\n5:rate\n"));
  ASSERT_EQ(load(path), 1);
  EXPECT_EQ(current_model_status, CURRENT_MODEL_LOADED);
  EXPECT_EQ(current_model_file(), path);
  EXPECT_NE(symtab_lookup(current_model, "rate"), 0);
  EXPECT_EQ(run().run_name, "stored run");
  EXPECT_EQ(run().integration_method, 3);
  EXPECT_EQ(settings().workbench_variable, "rate");
  // No settings line above names a time axis, so this is the value expected without one.
  EXPECT_EQ(settings().time_axis_variable, "Time");
  EXPECT_EQ(current_model_folder(), dir.path());
}

TEST_F(LoadModelTest, ANameWithoutExtensionGetsTheModelExtension) {
  write_model("m.qmf", settings_section(""));
  EXPECT_EQ(run_command_text(("SPECIAL>LOADMODEL|" + dir.file("m")).c_str()), 1);
  EXPECT_EQ(current_model_file(), dir.file("m.qmf"));
}

TEST_F(LoadModelTest, MissingAndDamagedFilesFailAndKeepTheCurrentModel) {
  std::string good = write_model("good.qmf", settings_section(""));
  ASSERT_EQ(load(good), 1);
  model_db before = current_model;
  std::string working = engine_working_folder();
  // A second folder makes the working folder check meaningful: a failed load that had already
  // moved there would show.
  delvo_test::temp_dir elsewhere;
  elsewhere.write("damaged.qmf", std::string("\x7F\xF7\x17" " not a model at all"));
  struct bad_case {
    std::string path;
    int message;
  };
  const bad_case cases[] = {{elsewhere.file("missing.qmf"), 2045}, {elsewhere.file("damaged.qmf"), 2047}};
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this, the message of one case could satisfy the check of the next.
    clear_shown_messages();
    EXPECT_EQ(load(c.path), 0);
    EXPECT_TRUE(shown_number(c.message));
    EXPECT_EQ(current_model, before);
    EXPECT_EQ(current_model_file(), good);
    EXPECT_EQ(engine_working_folder(), working);
  }
}

TEST_F(LoadModelTest, FromACommandFileTheModelIsLoaded) {
  std::string path = write_model("m.qmf", settings_section("9:from file\n"));
  std::string text = "SPECIAL>LOADMODEL|" + path;
  EXPECT_EQ(dispatch_commands(nullptr, nullptr, text.c_str(), 0, EXECUTE_QUIET, 0, 1), 1);
  EXPECT_EQ(current_model_file(), path);
  EXPECT_EQ(run().run_name, "from file");
  EXPECT_EQ(engine_settings.mode_options[0], 0) << "the command-file loading byte is set only while loading";

  // A failure is a failure there too.
  std::string missing = "SPECIAL>LOADMODEL|" + dir.file("missing.qmf");
  // With no recovery armed, the failure has to come back as an ordinary result of 0.
  ASSERT_FALSE(error_recovery_armed());
  EXPECT_EQ(dispatch_commands(nullptr, nullptr, missing.c_str(), 0, EXECUTE_QUIET, 0, 1), 0);
  EXPECT_TRUE(shown_number(2045));
  EXPECT_EQ(current_model_file(), path);
}

TEST_F(LoadModelTest, ReplacingAModelWritesItsSettingsBack) {
  std::string first = write_model("first.qmf", settings_section("9:old name\n"));
  std::string second = write_model("second.qmf", settings_section(""));
  ASSERT_EQ(load(first), 1);
  // The ampersand joins two commands; both change settings in memory before the next load replaces
  // the model.
  ASSERT_EQ(run_command_text("SIMULATE>RUNNAME|new name&SIMULATE>INTEGTYPE|4"), 1);
  ASSERT_EQ(load(second), 1);
  std::string stored = file_text(first);
  EXPECT_NE(stored.find("9:new name\r\n"), std::string::npos);
  EXPECT_EQ(stored.find("old name"), std::string::npos);
  EXPECT_NE(stored.find("15:0,0,0,4,0,0\r\n"), std::string::npos);

  // Reading the file back shows that the written lines are also understood by the loader.
  ASSERT_EQ(load(first), 1);
  EXPECT_EQ(run().run_name, "new name");
  EXPECT_EQ(run().integration_method, 4);
}

TEST_F(LoadModelTest, FromAPackagedContainer) {
  std::string model_file = write_model("packed.qmf", settings_section("9:packed run\n"));
  delvo_test::container_spec spec;
  // Member 1 is the primary member, the model.
  spec.members.push_back({"notes.txt", "about the model"});
  // Members count from 0, so pushing the notes first makes this one member 1; the order matters.
  spec.members.push_back({"packed.qmf", file_text(model_file)});
  // With the disk file gone, the model can only come from the container.
  std::filesystem::remove(model_file);
  std::string container = dir.file("model.qpm");
  delvo_test::write_container(container, spec);

  ASSERT_EQ(load(container), 1);
  EXPECT_NE(symtab_lookup(current_model, "rate"), 0);
  EXPECT_EQ(run().run_name, "packed run");
  EXPECT_TRUE(vfile_container_mounted());

  // Its settings are never written into the container.
  std::string before = file_text(container);
  // A changed setting gives the save something to write, so unchanged bytes prove it was refused.
  ASSERT_EQ(run_command_text("SIMULATE>RUNNAME|changed"), 1);
  EXPECT_EQ(save_current_model_settings(), 0);
  EXPECT_EQ(file_text(container), before);
}

}  // namespace
