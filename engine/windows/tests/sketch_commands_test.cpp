// Sketch commands through the frame's WM_COMMAND and the SKETCH command
// seams: hidden levels more and less over the levels a view uses, fitting,
// the zoom commands and the zoom question, the queue refusing work while
// the engine is busy, the runs of the shown variables, and the Flexitune set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_commands.h"
#include "engine/windows/sketch_flexitune.h"
#include "engine/windows/sketch_settings.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Drives a real sketch frame over a small built model and reads back the fields that commands
// change. SetUp registers the window classes, installs the sketch links and builds a model whose
// sketch text has four view slots; open() shows one of them through the host window, and command()
// sends its frame a menu command. The tests then compare sketch_fields, return values and shown
// messages. Globals such as current_model and the Flexitune set outlive a test, so TearDown resets
// them before it frees the model.
class sketch_command_window : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    // View slots by index: 0 "Levels", 1 with an empty name, 2 "Far", 3 "Small". In slot 0 the
    // tenth field of an object line is its level (b 2, c 9, the comment 25), and in the arrow line
    // the sixth (7). Tests rely on these numbers and positions, so a change here can change their
    // expected values.
    model = model_builder::build_model_from_text(
        "a = 1 ~~|\nb = a ~~|\nc = b ~~|\nINITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\n"
        "SAVEPER = 1 ~~|\n"
        "\\\\\\---/// Sketch information - do not modify anything except names\n"
        "*Levels\n"
        "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
        "10,1,a,50,50,0,0,0,1,0,0,0,0,0,0\n"
        "10,2,b,120,50,0,0,0,1,2,0,0,0,0,0\n"
        "10,3,c,190,50,0,0,0,1,9,0,0,0,0,0\n"
        "1,4,1,2,0,7,0,0,0,0,0,-1--1--1,,0|\n12,5,x,40,120,0,0,0,0,25,0,0,0,0,0\n"
        "*\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
        "*Far\n"
        "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
        "10,1,a,100,100,0,0,0,1,0,0,0,0,0,0\n"
        "10,2,b,5100,2100,0,0,0,1,0,0,0,0,0,0\n"
        "*Small\n"
        "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
        "10,1,a,100,100,0,0,0,1,0,0,0,0,0,0\n"
        "10,2,b,200,100,0,0,0,0,0,0,0,0,0,0\n"
        "///---\\\\\\\n",
        "cmds.mdl", &errors, nullptr, options);
    // Reports each build error with its line first, because the ASSERT below ends SetUp and would
    // otherwise say only that there is no model.
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    ASSERT_NE(model, 0u);
  }
  // Runs even when an ASSERT stopped SetUp half way, hence the checks on host and model.
  // current_model is zeroed before model_free so that it does not name a freed model.
  void TearDown() override {
    if (IsWindow(host)) DestroyWindow(host);
    output_target_window = 0;
    current_model = 0;
    clear_flexitune_set();
    remove_sketch_links();
    window_test::fixture::TearDown();
    unregister_window_classes();
    if (model) model_free(model);
    lang_file_load(1, nullptr);
  }
  // The target window is set just for this call and zeroed again, so a later open does not land in
  // the host by accident. The new record comes back through the global current_sketch_record,
  // which the tests check for null.
  output_record* open(int view, int zoom = 100) {
    output_target_window = handle_id(host);
    open_sketch_window(model, view, -1, zoom, -1);
    output_target_window = 0;
    return current_sketch_record;
  }
  // SendMessageW returns only after the frame has handled the command, so a test can read the
  // changed fields at once. The result is the handler's own: 1 for done, 0 for refused.
  int command(output_record* record, int number) {
    return static_cast<int>(SendMessageW(record->window, WM_COMMAND, number, 0));
  }
  HWND host{};
  model_db model = 0;
};

}  // namespace

TEST_F(sketch_command_window, more_and_less_step_through_the_levels_the_view_uses) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  engine_window frame = handle_id(record->window);
  // Objects use levels 0, 2, 9, the arrow 7 and the comment 25 (counted 17).
  struct level_case {
    int from, step, expected;
  };
  // Start levels 1 and 3 are not used by the view: a step from them goes to the nearest used level
  // in that direction, so 3 more gives 7 and 1 less gives 0. The end rows, 17 more and 0 less,
  // stay where they are.
  const std::vector<level_case> cases = {
      {0, 1, 2}, {2, 1, 7}, {3, 1, 7}, {7, 1, 9}, {9, 1, 17}, {17, 1, 17},
      {17, -1, 9}, {7, -1, 2}, {9, -1, 7}, {2, -1, 0}, {0, -1, 0}, {1, -1, 0},
  };
  for (const level_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.step > 0 ? " more" : " less"));
    // Sets the field directly, so no case depends on the level the one before it reached.
    sk->hidden_level = static_cast<uint8_t>(c.from);
    // The command answers 1 even at the ends, where the level does not move.
    EXPECT_EQ(command(record, c.step > 0 ? SKETCH_CMD_LEVEL_MORE : SKETCH_CMD_LEVEL_LESS), 1);
    EXPECT_EQ(sk->hidden_level, c.expected);
  }
  // Through the SKETCH>SHOWHIDDEN seam: "+", "-" and numbers past the top.
  sk->hidden_level = 17;
  // The last argument picks the manner: 1 steps up, -1 steps down, 0 takes the second argument as
  // the level itself.
  sketch_links.set_hidden_level(frame, 1, 1);
  EXPECT_EQ(sk->hidden_level, 17);
  sketch_links.set_hidden_level(frame, 25, 0);
  EXPECT_EQ(sk->hidden_level, 17);
  // A level given as a number is taken as it is, though no object here uses 4; only steps look for
  // used levels.
  sketch_links.set_hidden_level(frame, 4, 0);
  EXPECT_EQ(sk->hidden_level, 4);
  sk->hidden_level = 0;
  sketch_links.set_hidden_level(frame, -1, -1);
  EXPECT_EQ(sk->hidden_level, 0);
  // A stored level above 17 counts as 17.
  sk->hidden_level = 30;
  command(record, SKETCH_CMD_LEVEL_LESS);
  // Without the cap, a step down from 30 would stop at 17, the comment's level. Reaching 9 shows
  // that the step began at 17.
  EXPECT_EQ(sk->hidden_level, 9);
}

TEST_F(sketch_command_window, fitting_centres_small_content_at_100_and_shrinks_large_content_to_no_less_than_10) {
  output_record* record = open(3, 5);  // "Small": narrower than the window less 20
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  EXPECT_EQ(sk->zoom, 100);
  // extent holds left, top, right, bottom, so 2 less 0 is the width and 3 less 1 the height.
  int32_t sx = sk->extent[2] - sk->extent[0], sy = sk->extent[3] - sk->extent[1];
  // The frame puts the fitted origin onto whole scroll units; the fit
  // itself centres the content.
  fit_sketch_zoom(record);
  // Half of the unused width goes to the left of the content: with sx 140 the margin is 80, and
  // the scroll lies 80 before the left edge of the extent.
  EXPECT_EQ(sk->scroll_x, sk->extent[0] - (300 - sx) / 2);
  EXPECT_EQ(sk->scroll_y, sk->extent[1] - (200 - sy) / 2);

  DestroyWindow(record->window);
  record = open(2, 5);  // "Far": 5,000 wide in a 300-pixel window
  ASSERT_NE(record, nullptr);
  // Fetched again, since the earlier pointer belonged to the window just destroyed.
  sk = sketch_of(record);
  sx = sk->extent[2] - sk->extent[0];
  sy = sk->extent[3] - sk->extent[1];
  // The window's 300 by 200 less 20 each way. With a width near 5,000 and a height near 2,000 the
  // ratios are about 0.056 and 0.09; the smaller gives 5 %, which the lower limit raises to 10.
  double r = std::min(280.0 / sx, 180.0 / sy);
  EXPECT_EQ(sk->zoom, std::max(10, static_cast<int>(r * 100)));
  EXPECT_EQ(sk->zoom, 10) << "a very large content gives at least 10 %";
  EXPECT_EQ(sk->fit, 1);
}

TEST_F(sketch_command_window, zoom_commands_keep_the_top_left_point_and_the_question_checks_its_answer) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  sk->scroll_x = 40;
  sk->scroll_y = 20;
  struct zoom_case {
    int command, zoom;
  };
  // The cases run in this order on one window, each starting from the zoom and scroll the last one
  // left.
  for (const zoom_case& c : std::vector<zoom_case>{{367, 200}, {369, 75}, {370, 50}, {368, 100}}) {
    SCOPED_TRACE(c.command);
    // Turns the scroll back into a sketch coordinate, the point that must stay at the left edge.
    // It is 40 throughout: scroll 80 at 200 %, 30 at 75 %, 20 at 50 % and 40 again at 100 %.
    int32_t old = sk->zoom, x = sk->scroll_x * 100 / old;
    EXPECT_EQ(command(record, c.command), 1);
    EXPECT_EQ(sk->zoom, c.zoom);
    EXPECT_EQ(sk->fit, 0);
    EXPECT_EQ(sk->scroll_x, x * c.zoom / 100);
  }
  // Turns fitting on, so that the check after the question shows a typed zoom turning it off.
  command(record, SKETCH_CMD_ZOOM_FIT);
  EXPECT_EQ(sk->fit, 1);

  clear_shown_messages();
  std::vector<std::string> answers = {"250", "700", "abc"};
  size_t next = 0;
  // Hands out one answer per question and captures locals by reference, so it must be unset before
  // they go. A fourth question would read past the three answers.
  text_responder = [&](const char*, const char*) -> const char* { return answers[next++].c_str(); };
  EXPECT_EQ(command(record, SKETCH_CMD_ZOOM_ASK), 1);
  EXPECT_EQ(sk->zoom, 250);
  EXPECT_EQ(sk->fit, 0);
  // 700 is out of range and "abc" is no number; both leave the accepted 250 in place.
  for (int bad = 0; bad < 2; ++bad) {
    EXPECT_EQ(command(record, SKETCH_CMD_ZOOM_ASK), 0);
    EXPECT_EQ(sk->zoom, 250);
  }
  text_responder = nullptr;
  int refusals = 0;
  for (const shown_message& m : shown_messages()) refusals += m.level == 8 && m.text.find("zoom") != std::string::npos;
  EXPECT_EQ(refusals, 2);
  clear_shown_messages();
}

TEST_F(sketch_command_window, a_busy_engine_takes_only_forced_commands) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  // Stands in for a modal state of the engine. The checks up to the decrement are all EXPECTs,
  // which do not leave the test, so the count is always restored.
  ++engine_modal_count;
  EXPECT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_ZOOM_50, 0), 0);
  EXPECT_EQ(sk->zoom, 100);
  EXPECT_EQ(command(record, SKETCH_CMD_CLOSE), 0);
  EXPECT_TRUE(IsWindow(record->window));
  // The last argument -1 forces the command through, where 0 was refused above.
  EXPECT_EQ(queue_sketch_command(record, 0, SKETCH_CMD_ZOOM_50, -1), 1);
  EXPECT_EQ(sk->zoom, 50);
  --engine_modal_count;
  // The engine is no longer busy here, so the 0 comes from the unknown number.
  EXPECT_EQ(queue_sketch_command(record, 0, 9999, 0), 0) << "an unknown command does nothing";
}

TEST_F(sketch_command_window, runs_of_the_view_need_a_selection_a_ready_model_and_a_shown_variable) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  struct run_case {
    const char* name;
    int command;
    bool ready;
    int hidden_level;
    int message;
  };
  const std::vector<run_case> cases = {
      {"run selected", SKETCH_CMD_RUN_SELECTED, true, 0, 1650},
      {"not ready", SKETCH_CMD_RUN_VISIBLE, false, 0, 2088},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_shown_messages();
    // Having no current model is what makes the second case "not ready". In the first the model is
    // there but nothing has been selected.
    current_model = c.ready ? model : 0;
    EXPECT_EQ(command(record, c.command), 0);
    ASSERT_FALSE(shown_messages().empty());
    EXPECT_EQ(shown_messages().back().level, 8);
    // rfind from position 0 tests for a prefix, so the message may carry more text after the fixed
    // part.
    EXPECT_EQ(shown_messages().back().text.rfind(message_text(c.message), 0), 0u) << shown_messages().back().text;
  }
  current_model = 0;
  clear_shown_messages();
}

TEST_F(sketch_command_window, the_flexitune_set_shows_the_time_settings_and_the_primary_variables_within_the_level) {
  current_model = model;
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  sk->hidden_level = 2;
  EXPECT_EQ(collect_flexitune_set(record, 1, false), 1);
  // Goes from name to variable to slot, as flags are kept by slot. Seen here: 0 in the set, 1 left
  // out, 2 an input, -1 when no set is on.
  auto flag_of = [&](const char* name) {
    int32_t v = symtab_lookup(model, name);
    return flexitune_slot_flag(static_cast<int32_t>(var_record(model, v)[VR_SLOT]));
  };
  EXPECT_EQ(flag_of("a"), 0);
  EXPECT_EQ(flag_of("b"), 0);
  EXPECT_EQ(flag_of("c"), 1) << "level 9 is above the level shown";
  // FINAL TIME is not drawn in this view, yet it is in the set as a time setting.
  EXPECT_EQ(flag_of("FINAL TIME"), 0);
  // An input of the run is marked and counts as a constant.
  int32_t slot_c = static_cast<int32_t>(var_record(model, symtab_lookup(model, "c"))[VR_SLOT]);
  EXPECT_TRUE(add_flexitune_input(slot_c, FLEXITUNE_INPUT_CONSTANT));
  // The set is collected again so that the new input shows in the flags; c turns from 1 to 2
  // although its level is still hidden.
  collect_flexitune_set(record, 1, false);
  EXPECT_EQ(flag_of("c"), 2);
  EXPECT_TRUE(flexitune_set.inputs_present);
  ASSERT_GT(flexitune_set.kinds.size(), static_cast<size_t>(slot_c));
  EXPECT_EQ(flexitune_set.kinds[slot_c], 23);
  // Raising the level rebuilds the set while it is on.
  command(record, SKETCH_CMD_LEVEL_MORE);
  EXPECT_EQ(sk->hidden_level, 7);
  // With no record and a 2, the call turns the set off.
  collect_flexitune_set(nullptr, 2, false);
  EXPECT_FALSE(flexitune_set.active);
  EXPECT_EQ(flag_of("a"), -1);
}

TEST_F(sketch_command_window, next_and_previous_views_pass_over_unnamed_slots_and_stop_at_the_ends) {
  output_record* record = open(0);
  ASSERT_NE(record, nullptr);
  engine_window frame = handle_id(record->window);
  sketch_fields* sk = sketch_of(record);
  select_sketch_view(frame, nullptr, 1);
  EXPECT_EQ(sk->view_index, 2) << "slot 1 has no name";
  select_sketch_view(frame, nullptr, 1);
  EXPECT_EQ(sk->view_index, 3);
  select_sketch_view(frame, nullptr, 1);
  EXPECT_EQ(sk->view_index, 3) << "after the last named view there is none";
  // Two steps back from 3: first to 2, then over the unnamed slot 1 to 0.
  select_sketch_view(frame, nullptr, -1);
  select_sketch_view(frame, nullptr, -1);
  EXPECT_EQ(sk->view_index, 0);
  select_sketch_view(frame, nullptr, -1);
  EXPECT_EQ(sk->view_index, 0);
}
