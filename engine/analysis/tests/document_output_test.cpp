// The document writer: break modes, whitespace modes, indentation, line
// tags, the buffer limit and the destinations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/document_echo.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/text_output.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/report.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Writes each text as docprintf's format, as callers do (the format's own
// first and last characters decide).
void write_formats(const std::vector<std::string>& formats) {
  // The texts are passed as formats with no arguments after them, so a case must not contain a per
  // cent sign: docprintf would look for an argument that was not given.
  void (*write)(const char*, ...) = docprintf;
  for (const std::string& format : formats) write(format.c_str());
}

// One run of the writer: its settings, the texts written one after another, and what must come
// out. A line that was never ended is found in held and not among lines, so both are compared.
struct writer_case {
  const char* name;
  int32_t size, width, break_mode, join_mode;
  std::vector<std::string> formats;
  std::vector<std::string> lines;  // collected, in order
  std::string held;                // left in the line buffer
};

TEST(DocumentOutput, BreakAndWhitespaceModes) {
  // In the width cases the first text has 12 characters against a width of 10. It is not cut: the
  // line is ended when the next write arrives, and the break mode decides how the break is marked.
  // In the last three cases the newline counts as white space, so no line is finished and
  // everything stays in the buffer. The final case shows that a blank at the end of one write and
  // one at the start of the next become one.
  const writer_case cases[] = {
      {"width ends the line before the next write", 16, 10, 0, 0, {"abcdefghijkl", "m", "\n"},
       {"abcdefghijkl", "m"}, ""},
      {"a format starting with a newline ends the line unmarked", 16, 10, 2, 0, {"abcdefghijkl", "\n"},
       {"abcdefghijkl"}, ""},
      {"mode 1 adds a newline to every line", 16, 10, 1, 0, {"abcdefghijkl", "m\n"},
       {"abcdefghijkl\n", "m\n"}, ""},
      {"mode 2 marks a continued line", 16, 10, 2, 0, {"abcdefghijkl", "m\n", "n\n"},
       {"abcdefghijkl\\", "m", "n"}, ""},
      {"mode 3 continues after two tabs", 16, 10, 3, 0, {"abcdefghijkl", "m\n", "n\n"},
       {"abcdefghijkl\\", "\t\tm", "n"}, ""},
      {"mode 4 marks, adds a newline and continues after two tabs", 16, 10, 4, 0, {"abcdefghijkl", "m\n"},
       {"abcdefghijkl\\\n", "\t\tm\n"}, ""},
      {"mode -1 squeezes newlines and ends on an empty format", 64, 64, -1, 0, {"a +\n b\n", "c d\n", ""},
       {"a+bc d"}, ""},
      {"whitespace mode 1 joins operators and keeps blanks inside names", 64, 64, 0, 1,
       {"birth rate + deaths\n"}, {}, "birth rate+deaths"},
      {"whitespace mode 2 collapses runs and drops leading ones", 64, 64, 0, 2, {" \t lead", "a \t\n b\n"}, {},
       "leada b "},
      {"whitespace mode 2 across writes", 64, 64, 0, 2, {"x ", " y"}, {}, "x y"},
  };
  for (const writer_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whitespace mode is a global and not an argument of begin_document, so it is set for each
    // case and returned to 0 after the loop; the tests that follow would otherwise write under the
    // last case's mode.
    document_join_mode = c.join_mode;
    begin_document(c.size, c.width, c.break_mode, DOCUMENT_LINE_LIST, nullptr, nullptr);
    write_formats(c.formats);
    EXPECT_EQ(document_lines(), c.lines);
    EXPECT_EQ(document_current_line(), c.held);
  }
  document_join_mode = 0;
}

// An indentation is laid down when a line ends, for the line after it. \"first\" was begun before
// 3 was set and has none; its newline gives \"second\" three blanks, and the -2 set afterwards
// shows up on \"third\". A positive value counts blanks, a negative one tabs.
TEST(DocumentOutput, IndentationAndLineTags) {
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  set_document_line_tag(7);
  set_document_indentation(3);
  docprintf("first\n");
  set_document_indentation(-2);
  docprintf("second");
  set_document_line_tag(9);  // the tag in force when the line ends counts
  docprintf("\n");
  docprintf("third\n");
  std::vector<std::pair<int32_t, std::string>> got;
  for (const tree_node* node = document_line_list(); node; node = node->next) got.emplace_back(node->variable, node->text);
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::string>>{{7, "first"}, {9, "   second"}, {9, "\t\tthird"}}));
  // The indentation is put back to none for the tests that follow.
  set_document_indentation(0);
}

TEST(DocumentOutput, OverlongWriteIsCutAndReported) {
  clear_shown_messages();
  begin_document(4, 100, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);  // an 8-byte buffer
  docprintf("%s", "abcdefghijkl");
  // Eight bytes hold seven characters and the closing zero, so \"abcdefghijkl\" is cut after g.
  EXPECT_STREQ(document_current_line(), "abcdefg");
  docprintf("xyz\n");  // a full buffer takes nothing more, and still ends its line
  docprintf("next\n");
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"abcdefg", "next"}));
  ASSERT_GE(shown_messages().size(), 2u);
  EXPECT_EQ(shown_messages()[0].level, LEVEL_ERROR);
  // The first message begins with the text that did fit and the second gives the reason.
  EXPECT_EQ(shown_messages()[0].text.rfind("abcdefg", 0), 0u);
  EXPECT_EQ(shown_messages()[1].level, LEVEL_INTERNAL);
  EXPECT_NE(shown_messages()[1].text.find("Tried to create too long a line in docprintf"), std::string::npos);
}

TEST(DocumentOutput, Destinations) {
  text_output* out = open_text_output("doc", -1, -1, -1, -1, 0, nullptr);
  begin_document(512, 512, 0, DOCUMENT_TEXT, out, nullptr);
  docprintf("one\n");
  docprintf("two %d\n", 2);
  EXPECT_EQ(out->lines, (std::vector<std::string>{"one", "two 2"}));
  EXPECT_TRUE(document_lines().empty());
  // The output is freed while the document still writes to it. The next write must then go to the
  // line list, where it can be checked.
  free_text_output(out);
  docprintf("after the output went\n");  // the record is forgotten, not written
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"after the output went"}));

  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  begin_document(512, 512, 0, DOCUMENT_FILE, nullptr, file);
  docprintf("a\n");
  docprintf("b\n");
  // Rewinding lies between the last write and the first read, as C requires for a stream used both
  // ways, and takes the position back to the start.
  std::rewind(file);
  // The buffer is zeroed and one byte is held back from the read, though the comparison uses the
  // length that was read.
  char text[32] = {};
  size_t got = std::fread(text, 1, sizeof text - 1, file);
  // The writer lets go of the stream before it is closed, so it keeps no pointer to a closed file.
  end_document();
  std::fclose(file);
  EXPECT_EQ(std::string(text, got), "a\nb\n");

  clear_shown_messages();
  begin_document(256, 60, 0, DOCUMENT_MESSAGES, nullptr, nullptr);
  docprintf("to the messages\n");
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].level, LEVEL_PLAIN);
  // The newline ends the message and is not part of its text.
  EXPECT_EQ(shown_messages()[0].text, "to the messages");
}

TEST(DocumentOutput, GridTakesLinesAndSplitsAtTabsWhenAsked) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  ASSERT_EQ(register_window_classes(), 1);
  grid_output* grid = create_grid_output("Table", nullptr, RECT{0, 0, 400, 300}, nullptr, 80, 60, 0);
  ASSERT_NE(grid, nullptr);
  begin_grid_document(512, 512, 0, grid);
  // Splitting is off when a grid document begins, so the first line keeps its tab inside the
  // label. Once it is on, the text before the tab becomes the label and the text after it a cell.
  docprintf("whole\tline\n");
  set_document_grid_tab_split(true);
  docprintf("label\tcell\n");
  ASSERT_EQ(grid->lines.size(), 2u);
  EXPECT_EQ(grid->lines[0].label, "whole\tline");
  EXPECT_FALSE(grid->lines[0].has_cells);
  EXPECT_EQ(grid->lines[1].label, "label");
  ASSERT_EQ(grid->lines[1].cells.size(), 1u);
  EXPECT_STREQ(grid->lines[1].texts.c_str(), "cell");
  // The writer must forget the grid before the grid is freed, or the next write would go to freed
  // memory. What is written afterwards lands in the line list.
  document_forget_output(grid);
  grid_free(grid);
  docprintf("after the grid went\n");
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"after the grid went"}));
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  // Beginning a new document turns the splitting off again, so the setting does not carry over
  // from one document to the next.
  EXPECT_FALSE(document_grid_tab_split());
  unregister_window_classes();
  lang_file_load(1, nullptr);
}

TEST(DocumentOutput, IndentedTextAndTheRenderersRoutine) {
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  // Beginning a document also makes docprintf the routine the equation renderer prints through, so
  // rendered equations land in the document. The tests that check this hand the renderer back to
  // log_wrap_printf when they finish.
  EXPECT_EQ(render_output, docprintf);
  // The indentation of 1 is applied after the newline inside the text: \"second\" gets a tab and
  // \"first\" stays as it is.
  docprint_indented_text("first\nsecond", 1, 0);
  docprintf("\n");
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"first", "\tsecond"}));
  render_output = log_wrap_printf;
}

TEST(DocumentOutput, EquationEchoedAfterAMessage) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text("x = alpha + beta ~~|\nalpha = 1 ~~|\nbeta = 2 ~~|\n",
                                                        "echo.mdl", &errors);
  ASSERT_NE(model, 0u);
  clear_shown_messages();
  // The echo wants the record of the equation, not the variable, so it is taken from the
  // variable's own record.
  const uint32_t record = var_record(model, model_builder::find_variable(model, "x"))[VR_EQUATION];
  EXPECT_EQ(echo_equation_to_messages(model, record, 0), 0);
  // The renderer's own layout, one message per line.
  std::string echoed;
  for (const shown_message& m : shown_messages()) {
    EXPECT_EQ(m.level, LEVEL_PLAIN);
    // The messages are joined with a blank after each, and runs of blanks shrink to one, so the
    // result does not depend on where the renderer broke the line. The blank added after the last
    // message stays, which is why the expected text ends in one.
    for (char c : m.text + " ")
      if (c != ' ' || (!echoed.empty() && echoed.back() != ' ')) echoed += c;
  }
  EXPECT_EQ(echoed, "x = alpha + beta ");
  render_output = log_wrap_printf;
  model_free(model);
  lang_file_load(1, nullptr);
}

}  // namespace
