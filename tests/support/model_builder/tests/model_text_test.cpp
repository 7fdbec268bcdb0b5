// Whole model texts: entries with units and comments, groups, macros,
// continued lines, the sketch and the text section; and the units texts.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/model_builder/mdl_reader.h"

namespace model_builder {
namespace {

TEST(model_text, reads_entries_groups_macros_sketch_and_text_section) {
  const std::string text =
      "{UTF-8}\n"
      ":MACRO: AVG(input, t : out)\n"
      "AVG = INTEG((input - AVG) / t, input) ~ ~ |\n"
      "out = AVG ~~|\n"
      ":END OF MACRO:\n"
      "stock = INTEG(flow, 10)\n"
      "\t~\tWidget\n"
      "\t~\tThe widgets on hand, \\\n"
      "\t\tcounted daily.\n"
      "\tSecond line.\n"
      "\t|\n"
      "flow = a long \\\n"
      "    name + AVG(stock, 2)\n"
      "\t~\tWidget/Day [0,100,1]\n"
      "\t~\t|\n"
      "********************************************************\n"
      "\t.Control\n"
      "********************************************************~\n"
      "\t\tSettings of the run.\n"
      "\t|\n"
      "TIME STEP = 1 ~ Day ~ The step. |\n"
      "\\\\\\---/// Sketch information - do not modify anything except names\n"
      "view 1\n"
      "stock at 100,100\n"
      "///---\\\\\\\n"
      ":GRAPH G\n" +
      std::string(SETTINGS_MARKER) + "\n15:0,0,0,0,0,0\n";
  parsed_model model;
  std::vector<build_error> errors;
  ASSERT_TRUE(parse_model_text(text, &model, &errors)) << errors[0].line << ": " << errors[0].message;

  ASSERT_EQ(model.macros.size(), 1u);
  EXPECT_EQ(model.macros[0].name, "AVG");
  EXPECT_EQ(model.macros[0].inputs, (std::vector<std::string>{"input", "t"}));
  EXPECT_EQ(model.macros[0].outputs, (std::vector<std::string>{"out"}));
  // The macro keeps its source from the opening keyword through the closing one. The 14 is the
  // length of ":END OF MACRO:".
  EXPECT_EQ(model.macros[0].text.substr(0, 7), ":MACRO:");
  EXPECT_EQ(model.macros[0].text.substr(model.macros[0].text.size() - 14), ":END OF MACRO:");

  // Two macro equations, stock, flow, the group header and TIME STEP. The macro itself makes no
  // entry; its equations carry its name in the macro field.
  ASSERT_EQ(model.entries.size(), 6u);
  // Macro equations name the macro's own variables apart from the model's.
  EXPECT_EQ(model.entries[0].macro, "AVG");
  // Inside the macro a name such as t is stored as "#AVG.t#". That also holds for AVG, which is
  // both the macro's name and a variable in it.
  EXPECT_EQ(tree_shape(model.entries[0].part.equations[0].tree),
            "8(149:#AVG.AVG#),71(39(2(36(149:#AVG.input#),149:#AVG.AVG#)),149:#AVG.t#),149:#AVG.input#");
  EXPECT_EQ(tree_shape(model.entries[1].part.equations[0].tree), "17(149:#AVG.out#),149:#AVG.AVG#");

  const parsed_entry& stock = model.entries[2];
  EXPECT_EQ(stock.line, 6);
  EXPECT_EQ(stock.macro, "");
  EXPECT_EQ(stock.units.numerator, (std::vector<std::string>{"Widget"}));
  // A backslash at a line's end joins the next line and drops its indent, so the first two lines
  // become one. A plain line break stays, but the tab after it goes.
  EXPECT_EQ(stock.comment, "The widgets on hand, counted daily.\nSecond line.");

  const parsed_entry& flow = model.entries[3];
  EXPECT_EQ(flow.line, 12);
  // The name broken over two lines reads as "a long name". In the model's own equations names stay
  // plain, and the macro appears as a call node, 155:AVG, with its arguments after it.
  EXPECT_EQ(tree_shape(flow.part.equations[0].tree), "17(149:flow),35(149:a long name),155:AVG,48(149:stock),166:2");
  EXPECT_EQ(flow.units.denominator, (std::vector<std::string>{"Day"}));
  EXPECT_TRUE(flow.units.has_range);
  EXPECT_FLOAT_EQ(flow.units.range_max, 100);
  EXPECT_EQ(flow.comment, "");

  EXPECT_EQ(model.entries[4].kind, ENTRY_GROUP);
  EXPECT_EQ(model.entries[4].group, ".Control");
  EXPECT_EQ(model.entries[4].comment, "Settings of the run.");
  EXPECT_EQ(model.entries[4].line, 16);
  EXPECT_EQ(model.entries[5].line, 21);

  EXPECT_TRUE(model.has_sketch);
  // Neither the opening marker line nor the closing one belongs to the sketch, and its line ends
  // stay as they were in the text.
  EXPECT_EQ(model.sketch, "view 1\nstock at 100,100\n");
  // The text section does include the closing marker as its first line, and its line ends are
  // turned into \r\n whatever the input had.
  EXPECT_EQ(model.text_section,
            "///---\\\\\\\r\n:GRAPH G\r\n" + std::string(SETTINGS_MARKER) + "\r\n15:0,0,0,0,0,0\r\n");
}

TEST(model_text, windows_line_ends_read_as_plain_ones) {
  const std::string text = "x = a \\\n  + 1\n ~ m/\\\n s ~ One \\\n line.\n Two.|\n\\\\\\---///\nsketch\n///---\\\\\\\n9:run\n";
  std::string windows;
  // Turns each \n into \r\n and copies the other characters one at a time, so the two texts differ
  // in nothing but their line ends.
  for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  parsed_model plain, crlf;
  std::vector<build_error> errors;
  ASSERT_TRUE(parse_model_text(text, &plain, &errors));
  ASSERT_TRUE(parse_model_text(windows, &crlf, &errors)) << errors[0].message;
  ASSERT_EQ(crlf.entries.size(), 1u);
  EXPECT_EQ(tree_shape(crlf.entries[0].part.equations[0].tree), "17(149:x),35(149:a),166:1");
  EXPECT_EQ(crlf.entries[0].comment, plain.entries[0].comment);
  EXPECT_EQ(crlf.entries[0].comment, "One line.\nTwo.");
  EXPECT_EQ(crlf.entries[0].units.denominator, (std::vector<std::string>{"s"}));
  // Both are equal because the text section is stored with \r\n in either case. The sketch below
  // is kept as read, so its \r\n comes from the Windows text.
  EXPECT_EQ(crlf.text_section, plain.text_section);
  EXPECT_EQ(crlf.sketch, "sketch\r\n");
}

// The sketch marker opens with three backslashes or, as some writers put
// it, two; the equations end there even when the text ends with the marker.
// A line of one or four backslashes is no marker.
TEST(model_text, the_sketch_marker_ends_the_equations_after_two_or_three_backslashes) {
  struct sketch_case {
    const char* marker_and_rest;
    bool opens;
    const char* sketch;
  };
  // In the source each backslash is doubled, so the rows hold two, three, two, one and four. The
  // first two rows stop right after the marker without a line break, which must still open the
  // sketch.
  const sketch_case cases[] = {
      {"\\\\---/// Sketch information - do not modify anything except names", true, ""},
      {"\\\\\\---/// Sketch information - do not modify anything except names", true, ""},
      {"\\\\---///\nV300\n///---\\\\\\\n", true, "V300\n"},
      {"\\---///\n", false, ""},
      {"\\\\\\\\---///\n", false, ""},
  };
  for (const sketch_case& c : cases) {
    const std::string text = std::string("x = 1 ~~|\n") + c.marker_and_rest;
    parsed_model model;
    std::vector<build_error> errors;
    // With one or four backslashes the line stays part of the equations, where it cannot be read,
    // so the parse itself is expected to fail. That lets opens serve as the expected result of
    // both this check and the next.
    EXPECT_EQ(parse_model_text(text, &model, &errors), c.opens) << text;
    EXPECT_EQ(model.has_sketch, c.opens) << text;
    // A refused text has errors, and its sketch column is only a filler, so the checks below do
    // not apply.
    if (!c.opens) continue;
    EXPECT_TRUE(errors.empty()) << text << "\n" << errors[0].message;
    EXPECT_EQ(model.entries.size(), 1u) << text;
    EXPECT_EQ(model.sketch, c.sketch) << text;
  }
}

TEST(model_text, settings_without_a_sketch_still_open_with_the_closing_marker) {
  parsed_model model;
  std::vector<build_error> errors;
  ASSERT_TRUE(parse_model_text("x = 1 ~~|\n" + std::string(SETTINGS_MARKER) + "\n9:run\n", &model, &errors));
  EXPECT_FALSE(model.has_sketch);
  // The input has no closing marker, yet one is put in front of the settings, so the text section
  // opens the same way with or without a sketch.
  EXPECT_EQ(model.text_section, "///---\\\\\\\r\n" + std::string(SETTINGS_MARKER) + "\r\n9:run\r\n");
}

TEST(model_text, separators_inside_names_literals_and_comments_stay_in_the_equation) {
  parsed_model model;
  std::vector<build_error> errors;
  // The | and ~ inside the quoted name, the literal and the braces must not end the equation. The
  // apostrophe in "it's" must not open a literal, or the closing | would be swallowed.
  ASSERT_TRUE(parse_model_text("\"a|b~c\" :IS: 'x|y~z' {~|} ~~ it's a |\n", &model, &errors));
  ASSERT_EQ(model.entries.size(), 1u);
  EXPECT_EQ(tree_shape(model.entries[0].part.equations[0].tree), "27(149:\"a|b~c\"),170:'x|y~z'");
  EXPECT_EQ(model.entries[0].comment, "it's a");
}

struct units_case {
  const char* text;
  const char* numerator;    // names joined by "*"
  const char* denominator;
  bool range;
  const char* range_text;   // "min,max,step" with "?" for missing
};

std::string join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : "*") + name;
  return out;
}

// Writes the three bounds as whole hundredths, so that 0.05 shows as 5 and 1 as 100, without
// depending on how a float is printed.
std::string range_text(const parsed_units& units) {
  std::string out;
  for (float value : {units.range_min, units.range_max, units.range_step}) {
    if (!out.empty()) out += ",";
    // Infinite and missing values are sorted out before the cast, since converting them to int is
    // undefined.
    if (std::isinf(value))
      out += value > 0 ? "inf" : "-inf";
    else
      out += is_na(value) ? "?" : std::to_string(static_cast<int>(value * 100));
  }
  return out;
}

TEST(units_text, parses_names_powers_and_ranges) {
  // Powers are written out as repeated names, so Meter^2 gives Meter twice. A negative power or a
  // nested division swaps sides: Second^-1 below the slash moves up, and kg / (m/s) becomes kg*s
  // over m. A 1 is dropped before a slash but kept when it stands alone. Range parts left out read
  // as missing, just like "?", so [0,?] gives "0,?,?".
  const units_case cases[] = {
      {"Person", "Person", "", false, ""},
      {"Person/Year", "Person", "Year", false, ""},
      {"$/(Widget*Month)", "$", "Widget*Month", false, ""},
      {"1/Year", "", "Year", false, ""},
      {"1", "1", "", false, ""},
      {"Meter^2/Second^-1", "Meter*Meter*Second", "", false, ""},
      {"kg / (m/s)", "kg*s", "m", false, ""},
      {"Dmnl [0,1,0.05]", "Dmnl", "", true, "0,100,5"},
      {"Person [0,?]", "Person", "", true, "0,?,?"},
      {"[?,10]", "", "", true, "?,1000,?"},
      {"Dmnl [0, inf]", "Dmnl", "", true, "0,inf,?"},
      {"Person [-INF,inf,?]", "Person", "", true, "-inf,inf,?"},
      {"", "", "", false, ""},
  };
  for (const auto& c : cases) {
    parsed_units units;
    std::string error;
    ASSERT_TRUE(parse_units(c.text, &units, &error)) << c.text << ": " << error;
    EXPECT_EQ(join(units.numerator), c.numerator) << c.text;
    EXPECT_EQ(join(units.denominator), c.denominator) << c.text;
    EXPECT_EQ(units.has_range, c.range) << c.text;
    if (c.range) {
      EXPECT_EQ(range_text(units), c.range_text) << c.text;
    }
  }
}

TEST(units_text, refuses_malformed_units) {
  // Covers a missing operand, unclosed or stray brackets, a bound or power that is no number, and
  // "info", which must not pass as inf with letters left over.
  for (const char* text : {"Person/", "(Person", "Person [0,1", "Person [a]", "Meter^x", "Person ]", "Person [0,info]"}) {
    parsed_units units;
    std::string error;
    EXPECT_FALSE(parse_units(text, &units, &error)) << text;
    // A refusal has to come with a message as well as the false result.
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace model_builder
