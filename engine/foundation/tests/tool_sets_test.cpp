// Option-set lines and tool-set files: round trips, the grid's placement
// rules, the built-in set, and damaged files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/tool_sets.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

// A record goes through toptset_text and read_toptset and is compared field by field. Tool-set
// files are built as text in a temporary folder and loaded with read_settings_file, which fills
// tool_grids[0] and returns the number of tools. The checks then look at that grid, at
// find_tool_by_name and at the messages shown. Grids, run requests, messages and the question hook
// are shared globals, so the fixture clears them around each test. The last tests cover joined
// paths, the overwrite question and run_tool, which calls a tool's callback or records a request.
struct options_record {
  int32_t count;
  uint8_t flag;
  float scale;
  float missing;
  font_desc font;
  int32_t wide;
  char title[8];
};

// The order of entries is the order of fields in the line. A plain number as type is the size of a
// text buffer, so 8 must match title, and offset -1 ends the table.
const toptset_descriptor OPTIONS[] = {
    {offsetof(options_record, count), TOPT_INT},   {offsetof(options_record, flag), TOPT_BYTE},
    {offsetof(options_record, scale), TOPT_FLOAT}, {offsetof(options_record, missing), TOPT_FLOAT},
    {offsetof(options_record, font), TOPT_FONT},   {offsetof(options_record, wide), TOPT_LONG},
    {offsetof(options_record, title), 8},          {-1, 0},
};

class ToolSetTest : public ::testing::Test {
 protected:
  // header() and shown_number() take their texts from the language file, so a failed load must
  // stop the test here.
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    // The responders set by tests capture locals by reference, and those are gone by now, so the
    // hook is dropped first.
    question_responder = nullptr;
    free_toolset_table(0);
    free_toolset_table(1);
    tool_run_requests.clear();
    input_close_all();
    lang_file_load(1, nullptr);
    // Every holder of handle blocks lets go before they are all freed, as
    // at engine shutdown; a later test would otherwise find stale handles.
    vfile_close_all();
    free_memory_globals();
  }
  std::string write(const std::string& name, const std::string& text) {
    dir.write(name, text);
    return dir.file(name);
  }
  // Whether message `number` was shown, with the text before its first
  // conversion.
  static bool shown_number(int number) {
    std::string format = message_text(number);
    std::string start = format.substr(0, format.find('%'));
    // Messages are matched by their text, since shown_number has only the format. The end starts
    // two characters after the last "%", which fits a conversion of one letter: "Tool %s is new"
    // gives "Tool " and " is new". Without a "%" both parts are the whole text.
    std::string end = format.substr(format.rfind('%') == std::string::npos ? 0 : format.rfind('%') + 2);
    for (const shown_message& m : shown_messages())
      if (m.text.find(start) != std::string::npos && m.text.find(end) != std::string::npos) return true;
    return false;
  }
  static std::string header() { return std::string(message_text(2350)) + "\n"; }
  // Builds one tool entry: kind line, placement line, option line. The kind line may carry the
  // tool's own name after a bar, as in "graph|lower".
  static std::string tool(const std::string& kind_line, int row, int column, const std::string& options = "0,") {
    return kind_line + "\nRow=" + std::to_string(row) + ",Column=" + std::to_string(column) +
           ",Value1=0,Value2=0,Flags=0,Left=-1,Top=-1,Width=-1,Height=-1,\n" + options + "\n";
  }
  static int tool_count(const tool_grid& g) {
    int n = 0;
    for (const auto& s : g.slots) n += s ? 1 : 0;
    return n;
  }

  delvo_test::temp_dir dir;
  delvo_test::temp_dir log_dir;
  // Must stay below log_dir: members are initialised in the order they are declared, and this one
  // reads the folder's path.
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
};

TEST_F(ToolSetTest, OptionSetLineRoundTrip) {
  options_record out{};
  out.count = -42;
  out.flag = 200;
  out.scale = 2.5f;
  out.missing = na_value();
  out.font.colour = -1;
  out.font.size = 12;
  out.font.style = 48;
  std::strcpy(out.font.face, "Courier New");
  out.wide = 2147483647;
  std::strcpy(out.title, "Seven c");
  std::string line = toptset_text(&out, OPTIONS);
  // The exact text is pinned, so a mistake shared by writer and reader cannot cancel out. A colour
  // of -1 is written as -1 three times with dashes between, and style 48, two bits, as the two
  // letters VD.
  EXPECT_EQ(line, "-42,200,2.5,NA,Courier New|12|VD|-1--1--1,2147483647,Seven c,");

  options_record in{};
  // Starts at another colour, so a reader that skipped the -1 would be noticed.
  in.font.colour = 0x123456;
  read_toptset(line.c_str(), &in, OPTIONS);
  EXPECT_EQ(in.count, -42);
  EXPECT_EQ(in.flag, 200);
  EXPECT_EQ(in.scale, 2.5f);
  EXPECT_TRUE(is_na(in.missing));
  EXPECT_EQ(std::string(in.font.face), "Courier New");
  EXPECT_EQ(in.font.size, 12);
  EXPECT_EQ(in.font.style, 48);
  EXPECT_EQ(in.font.colour, -1);
  EXPECT_EQ(in.wide, 2147483647);
  EXPECT_STREQ(in.title, "Seven c");

  // A text longer than its buffer is cut; a line that ends early leaves the
  // rest of the record as it was.
  options_record cut = in;
  read_toptset("7,1,0.25,1,Arial|9|B|0-0-255,5,a much longer title,", &cut, OPTIONS);
  // Seven characters and the terminator fill the eight bytes of title.
  EXPECT_STREQ(cut.title, "a much ");
  // Red is the lowest byte and blue the third, so 0-0-255 reads as 0xFF0000.
  EXPECT_EQ(cut.font.colour, 0xFF0000);
  options_record early = in;
  read_toptset("9,3,", &early, OPTIONS);
  EXPECT_EQ(early.count, 9);
  EXPECT_EQ(early.flag, 3);
  EXPECT_EQ(early.scale, 2.5f);
  EXPECT_STREQ(early.title, "Seven c");

  char buffer[16];
  EXPECT_STREQ(write_rgb_text(-2, nullptr, buffer), "-2--2--2");
  EXPECT_STREQ(write_rgb_text(0x0000FF, nullptr, buffer), "255-0-0");
  font_desc f{};
  f.size = 10;
  f.style = 1 | 4;
  f.colour = 0x00FF00;
  std::strcpy(f.face, "Arial");
  // With 0 as last argument the face is left out but its bar stays, so the other parts keep their
  // places.
  EXPECT_STREQ(write_font_text(&f, nullptr, 0), "|10|BU|0-255-0");
  EXPECT_STREQ(write_font_text(&f, nullptr, 1), "Arial|10|BU|0-255-0");
}

TEST_F(ToolSetTest, EveryKindWrittenAndReadBackEqual) {
  std::string text = header() + "Rows=4,Columns=30,A=0,B=0,C=0,D=0,\n";
  for (int i = 0; i < TOOL_KIND_COUNT; ++i) {
    std::string kind = tool_table[i].name;
    std::string line = i % 2 ? kind + "|My " + kind : kind;
    // Ten tools go on a row, in every second column: kind 13 lands at row 1, column 6. The options
    // hold the kind's index, so mixed-up lines would show in the comparison.
    text += tool(line, i / 10, (i % 10) * 2, tool_table[i].option_line_count ? std::to_string(i) + ",NA,x," : "");
    // With empty options tool() ends in a blank line; without it the next kind line follows the
    // placement line directly.
    if (!tool_table[i].option_line_count) text.pop_back();  // no option line
  }
  std::string first = write("first.qts", text);
  ASSERT_EQ(read_settings_file(first.c_str(), 0), TOOL_KIND_COUNT);
  EXPECT_EQ(tool_grids[0].rows, 4);
  EXPECT_EQ(tool_grids[0].columns, 30);
  tool_record* graph = find_tool_by_name("graph");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->kind, 5);

  std::string second = dir.file("second.qts");
  ASSERT_EQ(write_settings_file(second.c_str(), 0), 1);
  // The second read fills the same grid again, so the tools are copied by value first. A
  // table_index of -1 marks an empty slot.
  std::vector<tool_record> kept;
  for (const auto& s : tool_grids[0].slots) {
    tool_record copy;
    copy.table_index = -1;
    kept.push_back(s ? *s : copy);
  }
  ASSERT_EQ(read_settings_file(second.c_str(), 0), TOOL_KIND_COUNT);
  ASSERT_EQ(tool_grids[0].slots.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const tool_record* now = tool_grids[0].slots[i].get();
    if (kept[i].table_index < 0) {
      EXPECT_EQ(now, nullptr) << i;
      continue;
    }
    ASSERT_NE(now, nullptr) << i;
    EXPECT_EQ(now->name, kept[i].name);
    EXPECT_EQ(now->kind, kept[i].kind);
    EXPECT_EQ(now->option_lines, kept[i].option_lines);
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(ToolSetTest, GridSizeAndPlacementRules) {
  std::string path = write("grid.qts", header() + "Rows=1,Columns=200,a=0,b=0,c=0,d=0,\n" + tool("Graph", 0, 0) +
                                           tool("Table", 0, 0) + tool("graph|lower", 0, 6) + tool("Stats", 9, 3));
  EXPECT_EQ(read_settings_file(path.c_str(), 0), 3);
  const tool_grid& g = tool_grids[0];
  EXPECT_EQ(g.rows, 3);
  // The 30 columns of the test before are kept, while 200 becomes 24, so 24 is a fallback and not
  // the upper limit.
  EXPECT_EQ(g.columns, 24);
  ASSERT_NE(g.at(0, 0), nullptr);
  EXPECT_EQ(g.at(0, 0)->name, "Graph");
  // The second tool on the taken slot goes to the first slot with free
  // neighbours; so does the one placed outside the grid.
  ASSERT_NE(g.at(0, 2), nullptr);
  EXPECT_EQ(g.at(0, 2)->name, "Table");
  ASSERT_NE(g.at(0, 4), nullptr);
  EXPECT_EQ(g.at(0, 4)->name, "Stats");
  EXPECT_TRUE(shown_number(2268));
  EXPECT_TRUE(shown_number(2267));  // a kind in lower case is not known

  // A full grid grows by a row.
  std::string full = header() + "Rows=2,Columns=8,a=0,b=0,c=0,d=0,\n";
  // All nine ask for the same slot. With a free column between tools, 8 columns hold 4 per row, so
  // two rows take eight and the ninth needs a third.
  for (int i = 0; i < 9; ++i) full += tool("Gantt", 0, 0);
  std::string full_path = write("full.qts", full);
  EXPECT_EQ(read_settings_file(full_path.c_str(), 0), 9);
  EXPECT_EQ(tool_grids[0].rows, 3);
  EXPECT_EQ(tool_count(tool_grids[0]), 9);
}

TEST_F(ToolSetTest, BuiltInSetAndDefaults) {
  EXPECT_EQ(builtin_toolset_message_count, 39);
  EXPECT_EQ(read_settings_file(nullptr, 0), TOOL_KIND_COUNT);
  // The built-in set comes from no file, so the grid keeps no file name.
  EXPECT_TRUE(tool_grids[0].file_name.empty());
  for (int i = 0; i < TOOL_KIND_COUNT; ++i) EXPECT_NE(find_tool_by_name(tool_table[i].name), nullptr) << i;
  EXPECT_TRUE(shown_messages().empty());
  // A missing default file falls back to the built-in set without a word.
  EXPECT_EQ(read_settings_file(dir.file("default.qts").c_str(), 0), TOOL_KIND_COUNT);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(ToolSetTest, DamagedFilesGiveTheirMessages) {
  struct damage_case {
    const char* name;
    std::string text;  // empty: no file
    int answer;        // to the header question
    int tools;
    int message;
  };
  // A wrong first line leads to a question. Answer 1 reads on after that line, so noheader.qts
  // gives its one tool; answer 0 loads the built-in set, so refused.qts gives every kind.
  const damage_case cases[] = {
      {"missing.qts", "", 1, 0, 2264},
      {"cut.qts", header(), 1, 0, 2265},
      {"empty.qts", "\n", 1, 0, 2266},
      {"notools.qts", header() + "Rows=3,Columns=24,a=0,b=0,c=0,d=0,\n", 1, 0, 2269},
      {"noheader.qts", "something else\nRows=3,Columns=24,a=0,b=0,c=0,d=0,\n" + tool("Loops", 0, 0), 1, 1, 2266},
      {"refused.qts", "something else\nRows=3,Columns=24,a=0,b=0,c=0,d=0,\n" + tool("Loops", 0, 0), 0,
       TOOL_KIND_COUNT, 2266},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_shown_messages();
    std::string asked;
    question_responder = [&](const std::string& q) {
      asked = q;
      return c.answer;
    };
    std::string path = c.text.empty() ? dir.file(c.name) : write(c.name, c.text);
    EXPECT_EQ(read_settings_file(path.c_str(), 0), c.tools);
    // 2266 is put as a question, so its text is looked for in what the responder received, not
    // among the shown messages.
    if (c.message == 2266) {
      EXPECT_NE(asked.find("does not look like a tool set file"), std::string::npos) << asked;
    } else {
      EXPECT_TRUE(shown_number(c.message));
    }
    // Whichever way the read ends, it must have closed the input it opened.
    EXPECT_EQ(input_depth(), 0);
  }
}

TEST_F(ToolSetTest, FileNameServices) {
  struct join_case {
    const char* folder;
    const char* name;
    char character;
    int backslash;
    const char* expected;
  };
  // The character goes in front of the extension after the last dot, or becomes the extension if
  // there is none: "base.qdf" with '2' gives "base.2qdf". A backslash is added only when asked
  // for, and not after a colon or another backslash.
  const join_case cases[] = {
      {"C:\\runs", "base.qdf", '2', 1, "C:\\runs\\base.2qdf"}, {"C:\\runs\\", "base", 'x', 1, "C:\\runs\\base.x"},
      {"a:", "b.c", 0, 1, "a:b.c"},                          {nullptr, "long.name.qdf", '3', 1, "long.name.3qdf"},
      {"dir", "f.txt", 0, 0, "dirf.txt"},
  };
  for (const join_case& c : cases) EXPECT_STREQ(path_join_with_ext(c.folder, c.name, c.character, c.backslash), c.expected);

  std::string there = write("there.txt", "x");
  int asked = 0;
  question_responder = [&](const std::string&) {
    ++asked;
    return 0;
  };
  EXPECT_EQ(confirm_overwrite(dir.file("absent.txt").c_str()), 1);
  EXPECT_EQ(confirm_overwrite(there.c_str()), 0);
  // Two calls but one question: an absent file is accepted without asking.
  EXPECT_EQ(asked, 1);
}

}  // namespace

namespace {

int callback_runs = 0;
std::string callback_option;
// Keeps its own copy of the option, so the test can compare it after run_tool has returned.
int counting_callback(tool_record*, const char* option) {
  ++callback_runs;
  callback_option = option ? option : "";
  return 1;
}

}  // namespace

// The handler's contract: asked with no record it gives the size of its
// option record (the default 80 bytes for 0); a tool whose handler installed
// a callback runs through it, others are recorded until their tool exists.
TEST_F(ToolSetTest, ToolsRunThroughTheCallbackTheirHandlerInstalled) {
  ASSERT_EQ(read_settings_file(nullptr, 0), TOOL_KIND_COUNT);
  tool_record* graph = find_tool_by_name(tool_table[6].name);
  tool_record* table = find_tool_by_name(tool_table[4].name);
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(graph->options.size(), size_t(TOOL_OPTION_RECORD_DEFAULT));
  EXPECT_EQ(graph->current_output, nullptr);
  // Set by hand here, in place of a handler that installs one.
  graph->callback = counting_callback;
  callback_runs = 0;
  EXPECT_EQ(run_tool(graph, "!x"), 1);
  EXPECT_EQ(callback_runs, 1);
  EXPECT_EQ(callback_option, "!x");
  EXPECT_TRUE(tool_run_requests.empty());
  // This tool has no callback, so the run is added to tool_run_requests and the counter stays at
  // 1. run_tool returns 1 both ways, so the result alone does not tell which path was taken.
  EXPECT_EQ(run_tool(table, ""), 1);
  EXPECT_EQ(callback_runs, 1);
  ASSERT_EQ(tool_run_requests.size(), 1u);
  EXPECT_EQ(tool_run_requests[0].kind, table->kind);
}
