// File links on a sketch, pressed as a user presses them: command files run
// from the model's folder, and elsewhere only after a Yes; documents and web
// addresses reach the shell only after a question showing them; programs
// never start; a link without "|" is consumed; a run-file link runs within
// the model's folder and replaces a run file only after a Yes.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/sketch_file_links.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/shell/shell_execute.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"
#include "platform/window/input_injection.h"
#include "tests/support/user_input.h"

namespace {

// Writes link texts into a model's sketch, clicks them with injected mouse input and records what
// they cause. show_links() saves and loads a model with one comment per link and opens its sketch;
// press() clicks one and tells whether the press got through to the host. Questions are answered
// from answer_ and kept in questions_, while shell calls are recorded for shell_files() to list. A
// test that presses more than once must clear questions_ itself if it counts them per press.
class SketchFileLinks : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    plat_reset_input_state();
    install_sketch_links();
    plat_shell_record(true);
    host_ = window_test::make("link host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    // Answers each question at once with answer_, 0 for No and 1 for Yes, so no dialog waits for a
    // user. The captured this ties it to the running test.
    question_responder = [this](const std::string& q) {
      questions_.push_back(q);
      return answer_;
    };
  }
  void TearDown() override {
    if (IsWindow(host_)) DestroyWindow(host_);
    window_test::names().clear();
    // Recording is a switch outside the fixture, so it is turned off again for whatever runs next.
    plat_shell_record(false);
    remove_sketch_links();
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // One comment per link text, at (100, 60 + 50 k), its two link fields
  // (-3, -3) saying it links to a file; the sketch shown. The text stands
  // in double quotes, as model files write a name with a comma.
  output_record* show_links(const std::vector<std::string>& links) {
    std::string objects;
    for (size_t k = 0; k < links.size(); ++k) {
      std::string quoted = "\"";
      // A quote or backslash inside the name gets a backslash before it, since a bare quote would
      // end the name early: a\b is written a\\b.
      for (char c : links[k]) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
      // The place must agree with press(), which works out the same 100 and 60 + 50 k: link 0 lies
      // at y 60, link 1 at y 110.
      objects += "12," + std::to_string(k + 1) + "," + quoted + "\",100," + std::to_string(60 + 50 * k) +
                 ",40,15,0,0,0,0,0,0,-3,-3\n";
    }
    std::string text = std::string(COMMAND_TEST_MODEL) +
                       "\\\\\\---/// Sketch information - do not modify anything except names\n"
                       "*One\n"
                       "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n" + objects +
                       "///---\\\\\\\n";
    // Loading afresh also puts the constants back, so a rate changed by one link does not reach
    // the next case.
    EXPECT_EQ(load(write_model("links.qmf", settings_section(""), text.c_str())), 1);
    output_target_window = handle_id(host_);
    open_sketch_window(current_model, 0, -1, 100, -1);
    output_target_window = 0;
    return current_sketch_record;
  }
  // Clicks link k, a little left or right of its middle by turns (a second
  // press at one point soon after the first is a double click); whether
  // the host saw the press.
  bool press(output_record* record, size_t k) {
    // Empties the message log, so that only this click can count as seen by the host.
    window_test::clear();
    sketch_fields* sk = sketch_of(record);
    int y = static_cast<int>(60 + 50 * k);
    presses_++;
    // The count is raised first, so the clicks go to x 98, 102, 98 and so on, each still on the
    // comment.
    int x = 100 + (presses_ % 2 ? -2 : 2);
    delvo_test::click(sk->surface,
                      POINT{sketch_to_device(x, sk->zoom, sk->scroll_x), sketch_to_device(y, sk->zoom, sk->scroll_y)});
    for (const window_test::entry& e : window_test::log())
      if (e.hwnd == host_ && e.message == WM_LBUTTONDOWN) return true;
    return false;
  }
  static bool link_message_shown(int number) {
    // The shown text has its format fields filled in, so it cannot equal the stored message. The
    // longest fixed piece is searched for instead.
    std::string piece = delvo_test::longest_format_literal(message_text(number));
    for (const std::string& t : delvo_test::shown_error_texts())
      if (t.find(piece) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> shell_files() {
    std::vector<std::string> out;
    for (const plat_shell_execute_call& c : plat_shell_recorded()) out.push_back(plat_utf16_to_utf8(c.file));
    return out;
  }
  HWND host_{};
  int presses_ = 0;
  int answer_ = 0;
  std::vector<std::string> questions_;
};

TEST_F(SketchFileLinks, EachTargetActsOnlyWithinTheTrustRule) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  delvo_test::temp_dir elsewhere;
  std::string trusted_commands = dir.file("set.cmd");
  // The temporary stream closes at the end of the statement, so the file is fully written before a
  // link reads it.
  std::ofstream(trusted_commands) << "SIMULATE>SETVAL|rate=3\n";
  std::string far_commands = elsewhere.file("far.cmd");
  std::ofstream(far_commands) << "SIMULATE>SETVAL|rate=7\n";
  std::ofstream(dir.file("notes.txt")) << "notes";
  std::ofstream(dir.file("c.cin")) << "rate = 4\n";
  std::string program = dir.file("tool.sh");
  std::ofstream(program) << "#!/bin/sh\n";
  // Marked executable, so that the refusal below cannot come from a file that could not have run
  // anyway.
  chmod(program.c_str(), 0755);
  char real_notes[PATH_MAX];
  // Questions and the shell get the resolved path, which differs from the temporary folder's own
  // name if that goes through a symbolic link. If realpath fails the text is empty, which the
  // table below reads as "no question".
  std::string notes = realpath(dir.file("notes.txt").c_str(), real_notes) ? real_notes : "";
  char real_far[PATH_MAX];
  std::string far = realpath(far_commands.c_str(), real_far) ? real_far : "";

  struct link_case {
    const char* what;
    std::string link;
    int answer;
    float rate;                // the coming run's rate afterwards
    std::string asked_about;   // "" no question
    std::string opened;        // what reached the shell, "" nothing
    int message;               // shown, 0 none
  };
  // The rates tell the sources apart: 0.5 is the model's own, 3 the file beside the model, 7 the
  // file elsewhere, 4 the change file. Where no question may come, the answer is chosen to expose
  // one: a No would stop the file beside the model, and a Yes does not help another scheme or a
  // program.
  const link_case cases[] = {
      {"no bar: consumed", "set.cmd", 1, 0.5f, "", "", 0},
      {"a command file in the model's folder runs", "set.cmd|Set", 0, 3.0f, "", "", 0},
      {"a command file elsewhere, refused", far_commands + "|Far", 0, 0.5f, far, "", 0},
      {"a command file elsewhere, allowed", far_commands + "|Far", 1, 7.0f, far, "", 0},
      {"a change file sets the coming run's constant", "c.cin|Changes", 0, 4.0f, "", "", 0},
      {"a document, refused", "notes.txt|Notes", 0, 0.5f, notes, "", 0},
      {"a document, allowed", "notes.txt|Notes", 1, 0.5f, notes, notes, 0},
      {"a web address, allowed", "https://example.org/page|Web", 1, 0.5f, "https://example.org/page",
       "https://example.org/page", 0},
      {"another scheme is refused", "ftp://example.org/f|F", 1, 0.5f, "", "", 2734},
      {"a program never starts", "tool.sh|Tool", 1, 0.5f, "", "", 2732},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    output_record* record = show_links({c.link});
    ASSERT_NE(record, nullptr);
    questions_.clear();
    clear_shown_messages();
    // Switching recording on again starts an empty list; otherwise the document opened in one case
    // would still be there in the next.
    plat_shell_record(true);
    answer_ = c.answer;
    // False means the host got no button press: the link used it up, whether or not it then acted.
    EXPECT_FALSE(press(record, 0)) << "a file link keeps the press";
    EXPECT_FLOAT_EQ(value_of("rate"), c.rate);
    if (c.asked_about.empty()) {
      EXPECT_TRUE(questions_.empty());
    } else {
      // Must stop the test when no question came, since the next line reads the first one.
      ASSERT_EQ(questions_.size(), 1u);
      EXPECT_NE(questions_[0].find(c.asked_about), std::string::npos) << questions_[0];
    }
    if (c.opened.empty())
      EXPECT_TRUE(shell_files().empty());
    else
      EXPECT_EQ(shell_files(), std::vector<std::string>{c.opened});
    if (c.message) {
      EXPECT_TRUE(link_message_shown(c.message)) << delvo_test::shown_errors_text();
    }
    // The next case opens a sketch of its own and clicks at the same place, so the old one has to
    // go first.
    DestroyWindow(record->window);
  }
}

TEST_F(SketchFileLinks, ARunFileLinkRunsInTheModelsFolderAndAsksBeforeReplacing) {
  output_record* record = show_links({"base.qdf|Run", "../escape.qdf|Out"});
  ASSERT_NE(record, nullptr);
  std::string run = dir.file("base.qdf");
  // The first press finds no run file and makes one, which stat then confirms.
  press(record, 0);
  struct stat first;
  ASSERT_EQ(stat(run.c_str(), &first), 0) << delvo_test::shown_errors_text();
  EXPECT_TRUE(questions_.empty()) << "a new run file needs no question";

  // The run file is there now: No keeps it and starts no run.
  run_options& options = model_parts_of(current_model)->run;
  // A marker: if the refused press went on to set up a run under its own name, this value would be
  // lost.
  options.run_name = "kept";
  answer_ = 0;
  press(record, 0);
  // Nothing has cleared the list since the start, so one entry means that only the second press
  // asked.
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(questions_[0].find("base.qdf"), std::string::npos);
  EXPECT_EQ(options.run_name, "kept");

  // Out of the model's folder: refused with its message, nothing written.
  clear_shown_messages();
  press(record, 1);
  EXPECT_TRUE(link_message_shown(2733)) << delvo_test::shown_errors_text();
  EXPECT_EQ(options.run_name, "kept");
  // access answers 0 for a file that exists, so any other value shows that none was written one
  // folder up. dir.path() ends in a slash, so the rest can be joined directly.
  EXPECT_NE(access((dir.path() + "../escape.qdf").c_str(), F_OK), 0);
}

// Links to models, graph definitions and game inputs: a model in the
// model's folder replaces this one, one elsewhere only after a Yes; graph
// definitions become the model's; game inputs count only in a game.
TEST_F(SketchFileLinks, ModelGraphAndGameInputLinksAct) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  // The added variable speed tells the models apart: 9 in this one, not there in the one that
  // holds the links.
  std::string other = std::string(COMMAND_TEST_MODEL) + "speed = 9 ~ Dmnl ~|\n";
  std::string error;
  model_builder::build_options compiled;
  compiled.compile = true;
  ASSERT_TRUE(model_builder::write_model_from_text(other.c_str(), "near.qmf", dir.file("near.qmf"),
                                                   settings_section(""), &error, compiled))
      << error;
  delvo_test::temp_dir elsewhere;
  ASSERT_TRUE(model_builder::write_model_from_text(other.c_str(), "far.qmf", elsewhere.file("far.qmf"),
                                                   settings_section(""), &error, compiled))
      << error;
  char real_far[PATH_MAX];
  std::string far = realpath(elsewhere.file("far.qmf").c_str(), real_far) ? real_far : "";

  struct model_case {
    const char* what;
    std::string link;
    int answer;
    bool loaded;
    std::string asked_about;
  };
  const model_case cases[] = {
      {"a model in the model's folder opens", "near.qmf|Near", 0, true, ""},
      {"a model elsewhere, refused", elsewhere.file("far.qmf") + "|Far", 0, false, far},
      {"a model elsewhere, allowed", elsewhere.file("far.qmf") + "|Far", 1, true, far},
  };
  for (const model_case& c : cases) {
    SCOPED_TRACE(c.what);
    output_record* record = show_links({c.link});
    ASSERT_NE(record, nullptr);
    questions_.clear();
    answer_ = c.answer;
    // The handle is copied before the press, because the link may replace the model; the clean-up
    // below then needs only the handle and not the record.
    HWND sketch = record->window;
    EXPECT_FALSE(press(record, 0));
    // -1 is what value_of gives for a name the model lacks, so it shows that the first model is
    // still loaded.
    EXPECT_EQ(value_of("speed"), c.loaded ? 9.0f : -1.0f) << delvo_test::shown_errors_text();
    if (c.asked_about.empty()) {
      EXPECT_TRUE(questions_.empty());
    } else {
      ASSERT_EQ(questions_.size(), 1u);
      EXPECT_NE(questions_[0].find(c.asked_about), std::string::npos) << questions_[0];
    }
    // The sketch, of the old model when one loaded, goes before the next
    // case's opens where it would lie over it.
    if (IsWindow(sketch)) DestroyWindow(sketch);
  }

  std::ofstream(dir.file("own.qcf")) << ":GRAPH own\n:VAR stock\n";
  std::ofstream(dir.file("turn.gin")) << "rate = 4\n";
  output_record* record = show_links({"own.qcf|Graphs", "turn.gin|Turn"});
  ASSERT_NE(record, nullptr);
  // Remembers the chosen graph set, as the link is expected to make a new one current rather than
  // change this one.
  const int before = current_graph_set();
  press(record, 0);
  EXPECT_NE(current_graph_set(), before) << delvo_test::shown_errors_text();
  const graph_set* set = graph_set_at(current_graph_set());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->items.size(), 1u);
  EXPECT_STREQ(graph_set_text(set, rec_u32(graph_definition(set, 0), DH_NAME)), "own");

  // The same link is pressed twice: here with no game on, where the rate stays 0.5, and again once
  // a game has begun, where turn.gin sets it to 4.
  press(record, 1);
  EXPECT_FLOAT_EQ(value_of("rate"), 0.5f) << "game inputs outside a game";
  // One text holds three commands joined by "&", run in order: the run gets its name in the test
  // folder before the game starts, and the interval is set within the game.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("game") + "&MENU>GAME&GAME>GAMEINTERVAL|2").c_str()), 1);
  press(record, 1);
  EXPECT_FLOAT_EQ(value_of("rate"), 4.0f) << delvo_test::shown_errors_text();
  // Ends the game before the sketch and the model are taken down.
  run_command_text("GAME>ENDGAME");
  DestroyWindow(record->window);
}

TEST(SketchLinkTargets, RunFilesResolveWithinTheModelsFolder) {
  delvo_test::temp_dir folder;
  mkdir((folder.path() + "runs").c_str(), 0755);
  // A link inside the folder that leads out of it, to show that the real place counts and not the
  // spelling of the path.
  ASSERT_EQ(symlink("/tmp", (folder.path() + "out").c_str()), 0);
  char real[PATH_MAX];
  ASSERT_NE(realpath(folder.path().c_str(), real), nullptr);
  // Results come back as resolved paths, so the expected ones are built on the resolved folder,
  // while the function itself is given the plain one.
  std::string base = real;
  struct run_case {
    std::string target, expected;  // "" refused
  };
  // A name without an extension gets .qdf, one that has it keeps its own case, and a backslash
  // counts as a folder separator. Steps up are allowed while the result stays inside, so
  // "./runs/../d" becomes d.qdf but "runs/../../x" is refused. A folder that does not exist and an
  // empty target are refused too.
  const run_case cases[] = {
      {"base", base + "/base.qdf"},
      {"base.QDF", base + "/base.QDF"},
      {"runs/b.qdf", base + "/runs/b.qdf"},
      {"runs\\c", base + "/runs/c.qdf"},
      {"./runs/../d", base + "/d.qdf"},
      {base + "/e.qdf", base + "/e.qdf"},
      {"../x", ""},
      {"runs/../../x", ""},
      {"/etc/x.qdf", ""},
      {"out/x", ""},
      {"missing/x", ""},
      {"", ""},
  };
  for (const run_case& c : cases)
    EXPECT_EQ(sketch_run_file_in_folder(c.target, folder.path()), c.expected) << c.target;
}

TEST(SketchLinkTargets, TheTextBeforeTheBarNamesTheTargetAndItsKind) {
  struct kind_case {
    const char* text;
    sketch_link_kind kind;
    const char* target;
  };
  // The first bar ends the target, so "notes.pdf|Notes|more" names notes.pdf. Spaces around the
  // target are dropped, and a blank target counts as none. Extensions and schemes are matched
  // without regard to case, but the target keeps its spelling, as in "out.QDO". Of the schemes
  // only http and https make an address.
  const kind_case cases[] = {
      {"run.qdf", SKETCH_LINK_NOTHING, ""},
      {" |label", SKETCH_LINK_NOTHING, ""},
      {"run.qdf|Run", SKETCH_LINK_RUN, "run.qdf"},
      {" set.cmd |Set", SKETCH_LINK_COMMANDS, "set.cmd"},
      {"out.QDO|Out", SKETCH_LINK_COMMANDS, "out.QDO"},
      {"c.cin|Changes", SKETCH_LINK_CHANGES, "c.cin"},
      {"d.dat|Data", SKETCH_LINK_DATA, "d.dat"},
      {"t.qts|Tools", SKETCH_LINK_TOOLS, "t.qts"},
      {"m.qmf|Model", SKETCH_LINK_MODEL, "m.qmf"},
      {"g.qcf|Graphs", SKETCH_LINK_GRAPHS, "g.qcf"},
      {"t.GIN|Turn", SKETCH_LINK_GAME_INPUT, "t.GIN"},
      {"g.qgd|Graphs", SKETCH_LINK_IGNORED, "g.qgd"},
      {"notes.pdf|Notes|more", SKETCH_LINK_DOCUMENT, "notes.pdf"},
      {"HTTPS://example.org/a|b", SKETCH_LINK_ADDRESS, "HTTPS://example.org/a"},
      {"http://example.org|b", SKETCH_LINK_ADDRESS, "http://example.org"},
      {"file:///etc/passwd|b", SKETCH_LINK_REFUSED, "file:///etc/passwd"},
      {"javascript://x|b", SKETCH_LINK_REFUSED, "javascript://x"},
  };
  for (const kind_case& c : cases) {
    std::string target;
    EXPECT_EQ(classify_sketch_link(c.text, &target), c.kind) << c.text;
    // For a text that links to nothing only the kind is checked, so what the function leaves in
    // target is not fixed here.
    if (c.kind != SKETCH_LINK_NOTHING) {
      EXPECT_EQ(target, c.target) << c.text;
    }
  }
}

}  // namespace
