// SIMULATE commands: the settings of the next run and SETVAL.
#include <cmath>
#include <limits>

#include "engine/simulation/tests/command_test_support.h"

namespace {

// The fixture loads the test model and then clears the messages shown while loading, so a later
// shown_number or shown_text can match only what the commands under test reported.
class SimulateCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
};

// One row of the table below. The field is a pointer to member, so a single loop can check a
// different string option for each command.
struct setting_case {
  const char* text;
  int result;
  std::string run_options::*field;
  const char* value;
};

TEST_F(SimulateCommandTest, TextSettings) {
  // The rows share one set of run options and build on each other, so their order matters. The
  // data rows go from a.qdf to a.qdf,b.qdf, stay there when ADDDATA has no argument, are emptied
  // by a bare DATA, and then become c.qdf without a leading comma. The "!" row gives run1.cmd only
  // because the first row set the run name to run1.
  const setting_case cases[] = {
      {"SIMULATE>RUNNAME|run1", 1, &run_options::run_name, "run1"},
      {"SIMULATE>RUNNAME", 0, &run_options::run_name, "run1"},
      {"SIMULATE>CHGFILE|c.cin", 1, &run_options::change_files, "c.cin"},
      {"SIMULATE>OPTPARM|o.prm", 1, &run_options::optimiser_control, "o.prm"},
      {"SIMULATE>PAYOFF|p.prm", 1, &run_options::payoff_definition, "p.prm"},
      {"SIMULATE>SAVELIST|s.lst", 1, &run_options::save_list, "s.lst"},
      {"SIMULATE>SENSSAVELIST|ss.lst", 1, &run_options::sensitivity_save_list, "ss.lst"},
      {"SIMULATE>SENSITIVITY|sens.prm", 1, &run_options::sensitivity_control, "sens.prm"},
      {"SIMULATE>RUNCOMMENT|\"a comment\"", 1, &run_options::run_comment, "\"a comment\""},
      {"SIMULATE>RUNCOMMENT", 1, &run_options::run_comment, ""},
      // The base run is taken at once: one that cannot be loaded gives 0.
      {"SIMULATE>BASED|@old", 0, &run_options::base_run, "old"},
      {"SIMULATE>DATA|a.qdf", 1, &run_options::data_files, "a.qdf"},
      {"SIMULATE>ADDDATA|b.qdf", 1, &run_options::data_files, "a.qdf,b.qdf"},
      {"SIMULATE>ADDDATA", 1, &run_options::data_files, "a.qdf,b.qdf"},
      {"SIMULATE>DATA", 1, &run_options::data_files, ""},
      {"SIMULATE>ADDDATA|c.qdf", 1, &run_options::data_files, "c.qdf"},
      // "!" is the run name with the type's extension.
      {"SIMULATE>POSTPROCESS|!", 1, &run_options::postprocess_commands, "run1.cmd"},
      {"SIMULATE>PREPROCESS|\"pre.cmd\"", 1, &run_options::preprocess_commands, "pre.cmd"},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run_command_text(c.text), c.result);
    // The field is compared after refused commands too. A bare RUNNAME gives 0 and must leave run1
    // in place, while the failed BASED row still stores the name, without its "@".
    EXPECT_EQ(run().*c.field, c.value);
  }
}

TEST_F(SimulateCommandTest, Switches) {
  struct switch_case {
    const char* text;
    uint8_t run_options::*field;
    int value;
  };
  // Each row starts from what the one before left. Method 7 is not taken and gives 0, 5 is taken,
  // and a missing argument goes back to 0. MINMEM counts the word "yes" as on and a missing
  // argument as off.
  const switch_case cases[] = {
      {"SIMULATE>INTEGTYPE|3", &run_options::integration_method, 3},
      {"SIMULATE>INTEGTYPE|7", &run_options::integration_method, 0},
      {"SIMULATE>INTEGTYPE|5", &run_options::integration_method, 5},
      {"SIMULATE>INTEGTYPE", &run_options::integration_method, 0},
      {"SIMULATE>KALMAN|1", &run_options::kalman, 1},
      {"SIMULATE>KALMAN|0", &run_options::kalman, 0},
      {"SIMULATE>MINMEM|yes", &run_options::minimal_memory, 1},
      {"SIMULATE>MINMEM", &run_options::minimal_memory, 0},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run_command_text(c.text), 1);
    EXPECT_EQ(run().*c.field, c.value);
  }
  // The second argument is the time to resume from. 12.5 has an exact float form, so the
  // comparison below needs no tolerance.
  EXPECT_EQ(run_command_text("SIMULATE>RESUME|1|12.5"), 1);
  EXPECT_EQ(run().resume, 1);
  EXPECT_EQ(run().resume_time, 12.5f);
  // Switching resume off also has to drop the 12.5 set above: the time becomes NA instead of
  // keeping a stale value.
  EXPECT_EQ(run_command_text("SIMULATE>RESUME|0"), 1);
  EXPECT_EQ(run().resume, 0);
  EXPECT_TRUE(is_na(run().resume_time));
}

// The file dialog: "chosen.qdf" for a proposal of "pick", cancelled otherwise.
const char* scripted_dialog(const char*, const char* proposed, int) {
  // The answer is a string literal, so the pointer stays valid after the temporary string is gone.
  // A null return plays the user cancelling the dialog.
  return std::string(proposed) == "pick" ? "chosen.qdf" : nullptr;
}

TEST_F(SimulateCommandTest, FileArgumentsCanAskTheUser) {
  // The link is global, so it is set back to null at the end of the test. The dialog sees the
  // argument without its "?", or the comparison with "pick" would fail.
  vfile_links.file_dialog = scripted_dialog;
  EXPECT_EQ(run_command_text("SIMULATE>DATA|?pick"), 1);
  EXPECT_EQ(run().data_files, "chosen.qdf");
  EXPECT_EQ(run_command_text("SIMULATE>RUNNAME|?other"), 0) << "a cancelled choice names no run";
  EXPECT_TRUE(run().run_name.empty());
  vfile_links.file_dialog = nullptr;
}

TEST_F(SimulateCommandTest, RefusedAndUnknown) {
  EXPECT_EQ(run_command_text("SIMULATE>NOSUCH|x"), 0);
  EXPECT_TRUE(shown_text("Unknown SIMULATE>NOSUCH"));
  // Phase 5 stands for a simulation under way. The command must be refused before it touches the
  // options, so change_files is still empty afterwards.
  run_phase = 5;
  EXPECT_EQ(dispatch_commands(nullptr, nullptr, "SIMULATE>CHGFILE|x", 0, EXECUTE_QUIET, 0, 0), 0);
  EXPECT_TRUE(run().change_files.empty());
}

// A model built but not compiled, stored with the given build byte.
std::string write_uncompiled(const std::string& path, uint8_t build_byte) {
  // The checks in this helper are EXPECT and not ASSERT, because a fatal googletest assertion can
  // be used only in a function that returns void.
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text(COMMAND_TEST_MODEL, "raw", &errors, nullptr, {});
  EXPECT_NE(model, 0u);
  // The byte is changed between building and writing, so the file on disk carries it. The two
  // tests below use 2 for a model that loads but cannot run yet, and 0 for one that is refused on
  // loading.
  model_byte_of(model, MDB_BYTE_COMPILE_STATE) = build_byte;
  std::string error;
  EXPECT_TRUE(model_builder::write_model_file(model, path, settings_section(""), &error)) << error;
  model_free(model);
  return path;
}

TEST_F(SimulateCommandTest, UncompiledModelIsNotReady) {
  // Built, not compiled since: it loads, and runs wait for a compile.
  std::string path = write_uncompiled(dir.file("raw.qmf"), 2);
  ASSERT_EQ(load(path), 1);
  clear_shown_messages();
  // Even naming a run is refused for such a model: message 2088 is shown and the name is not
  // stored.
  EXPECT_EQ(run_command_text("SIMULATE>RUNNAME|x"), 0);
  EXPECT_TRUE(shown_number(2088));
  EXPECT_TRUE(run().run_name.empty());
}

TEST_F(SimulateCommandTest, ModelWhoseBuildNeverFinishedIsRefused) {
  load_test_model();
  // The handle is taken before the failing load, so the last check can tell that the refused file
  // did not replace the current model.
  model_db before = current_model;
  std::string path = write_uncompiled(dir.file("broken.qmf"), 0);
  clear_shown_messages();
  EXPECT_EQ(load(path), 0);
  EXPECT_TRUE(shown_number(2048));
  EXPECT_EQ(current_model, before) << "the model worked on stays current";
}

// Marks a row whose value must stay as it was. NaN is free for this because it equals nothing,
// itself included, and so could never serve as an expected value; the loop recognises it with
// isnan.
constexpr float UNCHANGED = std::numeric_limits<float>::quiet_NaN();

// The reference is the variable read back, which need not be the one the command names. A message
// of 0 means that no message is checked, not that none may appear.
struct setval_case {
  const char* text;
  int result;
  const char* reference;
  float value;
  int message = 0;  // the message a refusal shows
};

TEST_F(SimulateCommandTest, SetValue) {
  // Values carry over from row to row. After price[south] is set to 7, setting price[north] to 8
  // must leave the south element at 7. 1e39 is refused because it is beyond the largest float,
  // about 3.4e38. The last row puts rate at 3 for the checks after the loop.
  const setval_case cases[] = {
      {"SIMULATE>SETVAL|rate=2", 1, "rate", 2.0f},
      {"SIMULATE>SETVAL|rate = 1e-1", 1, "rate", 0.1f},
      // The name of another variable gives its current value.
      {"SIMULATE>SETVAL|rate=other rate", 1, "rate", 0.25f},
      {"SIMULATE>SETVAL|\"rate\"=3", 1, "rate", 3.0f},
      {"SIMULATE>SETVAL|price[south]=7", 1, "price[south]", 7.0f},
      {"SIMULATE>SETVAL|price[north]=8", 1, "price[south]", 7.0f},
      {"SIMULATE>SETVAL|rate= +4.5 ", 1, "rate", 4.5f},
      {"SIMULATE>SETVAL|rate=-2.5e-1", 1, "rate", -0.25f},
      {"SIMULATE>SETVAL|rate=not a name", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=abc", 0, "rate", UNCHANGED, 1016},
      // One whole number in the C locale, and a finite one.
      {"SIMULATE>SETVAL|rate=0x10", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=1,2", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=2 3", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=1e39", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=-inf", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=nan", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate=-1.2980742146e33", 0, "rate", UNCHANGED, 1016},
      {"SIMULATE>SETVAL|rate", 0, "rate", UNCHANGED},
      {"SIMULATE>SETVAL|", 0, "rate", UNCHANGED},
      // Only constants are set.
      {"SIMULATE>SETVAL|stock=5", 0, "stock", UNCHANGED, 467},
      {"SIMULATE>SETVAL|inflow=5", 0, "inflow", UNCHANGED, 467},
      {"SIMULATE>SETVAL|Time=3", 0, "Time", UNCHANGED, 467},
      {"SIMULATE>SETVAL|price[west]=1", 0, "price[north]", UNCHANGED, 467},
      {"SIMULATE>SETVAL|rate=3", 1, "rate", 3.0f},
  };
  for (const setval_case& c : cases) {
    SCOPED_TRACE(c.text);
    // The value is read before the command because it depends on the rows already run. For
    // "rate=abc" it is -0.25, left by the row with -2.5e-1, and the refusal must keep it.
    float before = value_of(c.reference);
    clear_shown_messages();
    EXPECT_EQ(run_command_text(c.text), c.result);
    EXPECT_EQ(value_of(c.reference), std::isnan(c.value) ? before : c.value);
    if (c.message) {
      EXPECT_TRUE(shown_number(c.message));
    }
  }
  // While a simulation runs a constant keeps its value.
  run_phase = 5;
  EXPECT_EQ(run_command_text("SIMULATE>SETVAL|rate=9"), 0);
  EXPECT_EQ(value_of("rate"), 3.0f);
  // Every value went to the working copies of the coming run only.
  EXPECT_EQ(model_value_of("rate"), 0.5f);
  // The table set the working copy of this element to 7, while the model itself still holds its
  // own 2.
  EXPECT_EQ(model_value_of("price[south]"), 2.0f);
}

TEST_F(SimulateCommandTest, SetValueOfAnUnknownName) {
  // An unknown name on the left of the equals sign shows 1056 and quotes the name; an unknown name
  // on the right, as in the table above, shows 1016.
  EXPECT_EQ(run_command_text("SIMULATE>SETVAL|no such thing=1"), 0);
  EXPECT_TRUE(shown_number(1056));
  EXPECT_TRUE(shown_text("no such thing"));
}

}  // namespace
