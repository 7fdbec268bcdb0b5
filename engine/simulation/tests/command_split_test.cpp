// Splitting command text into commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/simulation/command.h"

namespace {

struct parsed {
  std::string category;
  std::string subcommand;
  std::vector<std::string> arguments;
  bool operator==(const parsed&) const = default;
};

std::vector<parsed> split(const char* text) {
  std::vector<parsed> out;
  for (const command_entry& c : split_commands(text, 0)) out.push_back({c.category, c.subcommand, c.arguments});
  return out;
}

struct split_case {
  const char* text;
  std::vector<parsed> expected;
};

TEST(CommandSplit, Table) {
  const split_case cases[] = {
      {"MENU>RUN", {{"MENU", "RUN", {}}}},
      {"  SIMULATE>SETVAL|rate=1.5", {{"SIMULATE", "SETVAL", {"rate=1.5"}}}},
      {"MENU>RUN & MENU>GAME", {{"MENU", "RUN", {}}, {"MENU", "GAME", {}}}},
      {"CANCEL&MENU>RUN", {{"CANCEL", "", {}}, {"MENU", "RUN", {}}}},
      {"SPECIAL>", {{"SPECIAL", "", {}}}},
      // A "|" inside double quotes stays in its argument, with the quotes.
      {"SPECIAL>MESSAGE|0|\"a|b\"|c", {{"SPECIAL", "MESSAGE", {"0", "\"a|b\"", "c"}}}},
      {"SPECIAL>MESSAGE|\"a&b\"&MENU>RUN", {{"SPECIAL", "MESSAGE", {"\"a&b\""}}, {"MENU", "RUN", {}}}},
      // Empty arguments between others stay; an empty last one ends the list.
      {"X>Y|a||b", {{"X", "Y", {"a", "", "b"}}}},
      {"X>Y|a|", {{"X", "Y", {"a"}}}},
      {"X>Y|   a", {{"X", "Y", {"a"}}}},
      // Outside quotes a backslash before a quote is dropped; inside it stays.
      {"X>Y|say \\\"hi\\\"", {{"X", "Y", {"say \"hi\""}}}},
      {"X>Y|\"a\\\"b\"", {{"X", "Y", {"\"a\\\"b\""}}}},
      {"X>\"QUOTED\"|a", {{"X", "QUOTED", {"a"}}}},
      // A subcommand that only begins with a quoted name keeps its quotes.
      {"TEST>\"a name\"=5", {{"TEST", "\"a name\"=5", {}}}},
      {"TEST>\"a name\" < \"b\"|x", {{"TEST", "\"a name\" < \"b\"", {"x"}}}},
      // A command given whole in quotes: "&" inside is an ordinary character.
      {"\"SPECIAL>MESSAGE|a&b\"&MENU>RUN", {{"SPECIAL", "MESSAGE", {"a&b"}}, {"MENU", "RUN", {}}}},
      {"IFTHENELSE&SPECIAL>ASKYESNO|q&MENU>RUN",
       {{"IFTHENELSE", "", {}}, {"SPECIAL", "ASKYESNO", {"q"}}, {"MENU", "RUN", {}}}},
      {"   ", {}},
      {"", {}},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split(c.text), c.expected);
  }
  EXPECT_TRUE(split_commands(nullptr, 0).empty());
}

TEST(CommandSplit, ArgumentsByPositionAndPresence) {
  std::vector<command_entry> c = split_commands("TIMEAXIS>DATEDISPLAY|Date||1990", 0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_STREQ(c[0].arg(0), "Date");
  EXPECT_STREQ(c[0].arg(1), "");
  EXPECT_EQ(c[0].nonempty_arg(1), nullptr);
  EXPECT_EQ(c[0].arg(3), nullptr);
  command_argv(c[0]);
  EXPECT_EQ(command_args, (std::vector<std::string>{"Date", "", "1990"}));  // the empty one keeps its place
  clear_command_argv();
  EXPECT_TRUE(command_args.empty());
}

}  // namespace
