// The working copies of the coming run: SETVAL of values, lookups and texts,
// based runs, and the loaded model left as it was.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// With the model's own values the flow is 1 * 1 * 1, so ten steps of length 1 bring stock to 10.
// The tests change rate, tab and price[south] and tell from the final stock which values a run
// used.
const char* const CHANGES_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(flow, 0) ~~|\n"
    "flow = rate * tab(Time) * price[south] ~~|\n"
    "rate = 1 ~~|\n"
    "tab((0,1),(10,1)) ~~|\n"
    "label :IS: 'first' ~~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 1 ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

// What the loaded model holds: values, lookup records, lookup points and texts.
struct model_state {
  std::vector<float> values;
  std::vector<uint8_t> records;
  std::vector<uint32_t> points;
  // The handle is compared along with the points, so a block exchanged for another with equal
  // contents also counts as a change.
  handle_block points_handle = 0;
  std::vector<std::string> texts;
  // Compares member by member, the vectors by their elements, so a single changed value, byte or
  // text makes two states differ.
  bool operator==(const model_state&) const = default;
};

class RunChangesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    std::string path = write_model("changes.qmf", settings_section(""), CHANGES_MODEL);
    ASSERT_EQ(load(path), 1);
    clear_shown_messages();
  }

  // Copies everything out of the loaded model, so a state taken earlier isn't affected by what
  // happens to the model's blocks later.
  model_state state() {
    model_state s;
    model_parts* parts = model_parts_of(current_model);
    s.values = parts->values;
    s.records = parts->lookup_records;
    s.points_handle = model_word_of(current_model, MDB_LOOKUP_POINTS);
    if (s.points_handle) {
      // The block's fourth word is taken as the number of words to copy, counted from the start of
      // the block, so its leading words are compared as well.
      const uint32_t* w = hblock_words(s.points_handle);
      s.points.assign(w, w + w[3]);
    }
    handle_block store = model_word_of(current_model, MDB_TEXT_VALUES);
    // A text slot of 0, or a model without a text store, is recorded as an empty string, which
    // keeps one entry for each slot.
    for (uint32_t at : parts->compile.text_slots) s.texts.push_back(at && store ? hblock_at(store, at) : "");
    return s;
  }
  // Runs the model under `name`; the final value of stock and the label.
  void run_as(const std::string& name, float* stock, std::string* label) {
    // One command text carries both steps, joined by &. The full path keeps the run file in the
    // test's own folder.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN").c_str()), 1)
        << shown_errors_text(LEVEL_ERROR);
    int run = open_run_file(dir.file(name).c_str());
    ASSERT_GE(run, 0);
    *stock = run_series(run, "stock").back();
    // The text is copied into the label before the run is closed, and a null result becomes an
    // empty string.
    const char* text = read_run_text_value("label", run);
    *label = text ? text : "";
    close_loaded_run(run);
  }
};

TEST_F(RunChangesTest, SetValueChangesOnlyTheComingRun) {
  model_state before = state();
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=2"), 1);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|tab((0,3),(10,3))"), 1);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|label :IS:  second"), 1);
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|price[south]=0.5"), 1);
  EXPECT_TRUE(state() == before) << "the loaded model is not written";
  // value_of already gives the changed rate although the model's state is the same as before: it
  // sees the working copy.
  EXPECT_EQ(value_of("rate"), 2.0f);

  float stock = 0;
  std::string label;
  run_as("changed", &stock, &label);
  EXPECT_EQ(stock, 30.0f) << "ten steps of 2 * 3 * 0.5";
  EXPECT_EQ(label, "second");
  EXPECT_TRUE(state() == before);
  EXPECT_FALSE(run_changes_exist()) << "the run used its changes up";

  // No command comes between the two runs, so any change left over from the first would show here.
  run_as("plain", &stock, &label);
  EXPECT_EQ(stock, 10.0f) << "the model's own constant, lookup and text";
  EXPECT_EQ(label, "first");
  EXPECT_TRUE(state() == before);
}

TEST_F(RunChangesTest, BasedRunTakesTheStoredStateIntoTheCopiesOnly) {
  float stock = 0;
  std::string label;
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=2&SIMULATE>SETVAL|tab((0,4),(10,4))&SIMULATE>SETVAL|label:IS:based"),
            1);
  run_as("base", &stock, &label);
  // The rate of 2 times the lookup's 4 makes 8 a step. The later based run has to reach the same
  // 80 without a SETVAL of its own.
  ASSERT_EQ(stock, 80.0f);
  model_state before = state();
  // Kept to check after the based run that the active lookup block is again the one from before
  // it.
  handle_block active_before = lookup_value_block();

  ASSERT_EQ(run_command_text(("SIMULATE>BASED|" + dir.file("base")).c_str()), 1) << shown_errors_text(LEVEL_ERROR);
  EXPECT_EQ(value_of("rate"), 2.0f) << "the base run is taken at the command";
  EXPECT_TRUE(state() == before);
  run_as("next", &stock, &label);
  EXPECT_EQ(stock, 80.0f) << "the stored run's rate and lookup";
  EXPECT_EQ(label, "based");
  EXPECT_TRUE(state() == before) << "the model keeps its own blocks";
  EXPECT_EQ(lookup_value_block(), active_before) << "no handle of the run stays active";
  // The model's points must still be reachable through their handle, so ending the run may not
  // have released them.
  if (handle_block points = model_word_of(current_model, MDB_LOOKUP_POINTS)) {
    EXPECT_NE(hblock_words(points), nullptr);
  }

  // BASED without a name drops the base run.
  ASSERT_EQ(run_command_text("SIMULATE>BASED"), 1);
  run_as("after", &stock, &label);
  EXPECT_EQ(stock, 10.0f) << "an unbased run starts from the model again";
  EXPECT_EQ(label, "first");

  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SIMULATE>BASED|" + dir.file("nowhere")).c_str()), 0);
  EXPECT_TRUE(shown_number(246));
  EXPECT_TRUE(shown_text("nowhere"));
}

// One command, the result it returns and the message expected with it. Where the message is 0 only
// the result is checked.
struct setval_case {
  const char* text;
  int result;
  int message;  // the message of a refusal, 0 none
};

// The cases run in order on the same working copies, without a reset between them. What is checked
// after the loop is therefore what the last accepted change left: for tab the second case, since
// the later commands on it are refused.
TEST_F(RunChangesTest, LookupAndTextForms) {
  const setval_case cases[] = {
      {"SIMULATE>SETVAL|tab((10,1),(0,2),(5,9))", 1, 0},
      {"SIMULATE>SETVAL|tab((1,2),(x y,3),(4,5))", 1, 0},
      {"SIMULATE>SETVAL|tab(", 0, 0},
      {"SIMULATE>SETVAL|tab((a,b))", 0, 0},
      {"SIMULATE>SETVAL|rate((1,2))", 0, 467},
      {"SIMULATE>SETVAL|label=3", 0, 467},
      {"SIMULATE>SETVAL|tab=3", 0, 467},
      {"SIMULATE>SETVAL|rate :IS: x", 0, 467},
      {"SIMULATE>SETVAL|label :IS:", 1, 0},
  };
  for (const setval_case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    EXPECT_EQ(run_command_text(c.text), c.result);
    if (c.message) {
      EXPECT_TRUE(shown_number(c.message));
    }
  }
  // The points are sorted by x, and an unreadable pair is skipped.
  variable_slot tab = resolve_reference_slot(current_model, "tab");
  std::vector<float> x, y;
  ASSERT_TRUE(working_lookup_points(int32_t(tab.place), &x, &y));
  // From (1,2),(x y,3),(4,5) the middle pair is dropped whole, so its readable y of 3 doesn't slip
  // into the list of y values.
  EXPECT_EQ(x, (std::vector<float>{1, 4}));
  EXPECT_EQ(y, (std::vector<float>{2, 5}));
  // label is the model's only text variable, so its text has number 0.
  EXPECT_STREQ(working_text(0), " ") << "an empty text is kept as one blank";

  // While a run goes on neither lookups nor texts change.
  run_phase = 5;
  EXPECT_EQ(run_command_text("SIMULATE>SETVAL|tab((0,7),(1,7))"), 0);
  // The phase is global state, so it is put back before anything else is done.
  run_phase = 0;
  ASSERT_TRUE(working_lookup_points(int32_t(tab.place), &x, &y));
  EXPECT_EQ(x.size(), 2u);
}

TEST_F(RunChangesTest, AnotherModelMakesTheCopiesStale) {
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=3"), 1);
  // Without this check the test would also pass if SETVAL had made no copies at all.
  ASSERT_TRUE(run_changes_exist());
  std::string other = write_model("other.qmf", settings_section(""));
  ASSERT_EQ(load(other), 1);
  EXPECT_FALSE(run_changes_exist()) << "copies of another model are never used";
}

TEST_F(RunChangesTest, ChangeFilesWrittenAndReadBackGiveTheSameRun) {
  std::string empty = dir.file("empty.cin");
  // READCIN without a file name starts from the model's own values, so a WRITECIN without a mode
  // has no difference to write.
  ASSERT_EQ(run_command_text("SIMULATE>READCIN"), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>WRITECIN|" + empty).c_str()), 1);
  EXPECT_EQ(file_text(empty), "") << "nothing differs from the model right after READCIN";

  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=1.5&SIMULATE>SETVAL|price[south]=2&SIMULATE>SETVAL|label:IS:kept"),
            1);
  // Nine points are needed to see the line breaks of the written lookup: four pairs to a line
  // gives lines of four, four and one.
  ASSERT_EQ(run_command_text(
                "SIMULATE>SETVAL|tab((0,1),(1,2),(2,3),(3,4),(4,5),(5,6),(6,7),(7,8),(10,9))"),
            1);
  std::string changes = dir.file("all.cin");
  ASSERT_EQ(run_command_text(("SIMULATE>WRITECIN|" + changes + "|1").c_str()), 1);
  std::string text = file_text(changes);
  EXPECT_NE(text.find("rate = 1.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("price[south] = 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("price[north] = 1\n"), std::string::npos) << "mode 1 writes every constant";
  EXPECT_NE(text.find("tab(\n(0,1),(1,2),(2,3),(3,4),\n(4,5),(5,6),(6,7),(7,8),\n(10,9))\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("label :IS: kept\n"), std::string::npos) << text;

  float direct = 0, read_back = 0;
  std::string label, read_label;
  // This run uses up the SETVAL changes, so the second run can get them only from the file. With
  // 1.5 * 2 = 3 times the lookup at times 0 to 9, whose values add up to about 53, stock ends near
  // 159, far from the model's own 10.
  run_as("direct", &direct, &label);
  ASSERT_EQ(run_command_text(("SIMULATE>READCIN|" + changes).c_str()), 1);
  EXPECT_EQ(shown_errors_text(LEVEL_ERROR), "");
  run_as("readback", &read_back, &read_label);
  EXPECT_EQ(read_back, direct);
  EXPECT_EQ(read_label, "kept");
  EXPECT_EQ(value_of("rate"), 1.0f) << "the run used the read changes up";
}

// A faulty line of a change file and the number of the message it must bring.
struct file_case {
  const char* line;
  int message;
};

// Each faulty line is reported with its message; the lines after it are
// still read.
TEST_F(RunChangesTest, ChangeFileErrors) {
  const file_case cases[] = {
      {"nosuch = 1", 1199},
      {"stock = 2", 1201},
      {"tab = 3", 1188},
      {"tab((1,2),3)", 1189},
      {"tab((1,),(2,3))", 1190},
      {"tab((1 2),(2,3))", 1191},
      {"tab((1,2))", 1194},
      {"tab(1,2,3)", 1195},
      {"tab()", 1196},
      {"label 'x'", 1197},
      {"label =", 1198},
      {"rate = 3 x", 1200},
      {"rate = ", 1187},
      {"price[north] = 1 , x", 1200},
      {"= 4", 1202},
  };
  int n = 0;
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case gets a file name of its own through the counter.
    std::string path = dir.file("bad" + std::to_string(n++) + ".cin");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it. The faulty line is followed by a good one and then by two kinds
    // of host marks, one of them a block over two lines.
    std::ofstream(path) << ":NOMSG\n" << c.line << "\nrate = 7\n:C a host mark\n{ a host\nblock }\n";
    clear_shown_messages();
    // The failed file (1181) returns to the command level.
    EXPECT_EQ(run_command_text(("SIMULATE>READCIN|" + path).c_str()), 0);
    EXPECT_TRUE(shown_number(c.message));
    EXPECT_TRUE(shown_number(1181)) << "the file is reported as failed";
    EXPECT_EQ(value_of("rate"), 7.0f) << "the rest is still read";
    // 1202 is the message for a line such as "= 4". If a host mark were taken for a change it
    // could show up in the other cases too, so it is allowed only where it is expected.
    EXPECT_FALSE(shown_number(1202) && c.message != 1202) << "host marks are skipped";
  }
  // A missing file, and a data-link file with a line that is no command,
  // fail with their messages.
  clear_shown_messages();
  EXPECT_EQ(run_command_text(("SIMULATE>READCIN|" + dir.file("missing.cin")).c_str()), 0);
  EXPECT_TRUE(shown_number(1182));
  clear_shown_messages();
  std::string link = dir.file("link.qdi");
  // A line that is no command makes the reading fail, which is what brings out the report line in
  // the cases below.
  std::ofstream(link) << "select 1\n";
  EXPECT_EQ(run_command_text(("SIMULATE>ADDCIN|" + link).c_str()), 0);
  EXPECT_TRUE(shown_number(841));
  EXPECT_TRUE(shown_number(1181));
  // The report line of a data-link file says what the reading is for; a game
  // under way reads it without one.
  struct link_case {
    // A report of 0 means that none of the three report texts may appear. Mode 2 occurs twice to
    // show that the game state alone makes that difference.
    int mode, game, report;
  } link_cases[] = {{0, 0, 1183}, {1, 0, 2583}, {2, 0, 2584}, {4, 0, 2584}, {2, 2, 0}};
  for (const link_case& c : link_cases) {
    SCOPED_TRACE(c.mode);
    clear_shown_messages();
    // The game state is global, so it is saved and put back around the call.
    const int32_t game = game_state;
    game_state = c.game;
    EXPECT_EQ(read_change_file(link.c_str(), c.mode), 0);
    game_state = game;
    // The three texts begin alike: each is told by its whole text.
    for (int report : {1183, 2583, 2584}) {
      bool shown = false;
      for (const shown_message& m : shown_messages()) shown |= m.text == message_text(report);
      // Checks both ways: the expected report must be there and the other two must not.
      EXPECT_EQ(shown, report == c.report) << report;
    }
  }
}

TEST_F(RunChangesTest, ChangeFileForms) {
  // The name is kept without its extension, so the command has to find forms.cin from "forms"
  // alone.
  std::string path = dir.file("forms");
  std::ofstream(path + ".cin") << "! a comment\n"
                               << "price[region] = 3, 4\n"
                               << "tab([0,10], 10, 0, 5, 6)\n"
                               << "label = 'quoted'\n"
                               << ":NODATA rate\n";
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>READCIN|" + path).c_str()), 1);
  EXPECT_EQ(shown_errors_text(LEVEL_ERROR), "");
  EXPECT_TRUE(shown_number(1184)) << "a file without a message line is announced";
  // The values of a subscripted constant are given out in range order, 3 to north and 4 to south.
  EXPECT_EQ(value_of("price[north]"), 3.0f);
  EXPECT_EQ(value_of("price[south]"), 4.0f);
  variable_slot tab = resolve_reference_slot(current_model, "tab");
  std::vector<float> x, y;
  ASSERT_TRUE(working_lookup_points(int32_t(tab.place), &x, &y));
  // In the flat list all x come first and then all y: 10, 0, 5, 6 makes the points (10,5) and
  // (0,6). The bracketed part adds no point, and sorting by x moves each y along with its x, which
  // gives 6 before 5.
  EXPECT_EQ(x, (std::vector<float>{0, 10})) << "a flat list, sorted by x";
  EXPECT_EQ(y, (std::vector<float>{6, 5}));
  EXPECT_STREQ(working_text(0), "quoted");
  variable_slot rate = resolve_reference_slot(current_model, "rate");
  // The checks run parallel to the values, one for each slot. Equal sizes have to be certain
  // before the slot of rate is used as an index.
  ASSERT_EQ(run_changes()->data_checks.size(), run_changes()->values.size());
  // The :NODATA line sets the mark of the constant it names.
  EXPECT_EQ(run_changes()->data_checks[size_t(rate.slot)], 1);
}

}  // namespace
