// The Document tool over small models: the whole model to a file in model
// order with numbering, units, ranges, groups and comments, the index; the
// number widths; the orders; the sector view; the workbench variable with
// its causes; a file that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/analysis/document_echo.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/document_tool.h"
#include "engine/analysis/tests/current_model_test.h"
#include "engine/analysis/text_output.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/ui_services.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "tests/support/responder_rules.h"

namespace {

namespace fs = std::filesystem;

// build appends these to each model's text, so every model has four more variables than it shows,
// and they are numbered last.
const char* const DOCUMENT_CONTROLS =
    "FINAL TIME = 10 ~ Month ~ The final time. |\n"
    "INITIAL TIME = 0 ~ Month ~ The initial time. |\n"
    "SAVEPER = 1 ~ Month ~ The save period. |\n"
    "TIME STEP = 1 ~ Month ~ The time step. |\n";

// Two sectors: supply makes coal and oil, demand burns them.
const char* const ENERGY_MODEL =
    "{UTF-8}\n"
    "***\n.Energy.Supply\n***~ Where the energy comes from. |\n"
    "coal = 10 ~ Ton [?,10] ~ Coal mined each month. |\n"
    "oil = coal * 2 ~~|\n"
    "stock of coal = INTEG(coal - burning, 100) ~ Ton [0,1000,10] ~ Coal kept.\nSecond line. |\n"
    "***\n.Energy.Demand\n***~|\n"
    "burning = stock of coal * burn rate ~ Ton/Month ~|\n"
    "burn rate = 0.1 ~ 1/Month ~|\n"
    "heat = burning * 2 + oil ~ Joule/Month ~|\n"
    "lost heat = heat / 2 ~ Joule/Month ~|\n"
    "cold = 1 - lost heat / 100 ~ Dmnl ~|\n";

// An empty line inside the text is kept as an empty string, but the final newline adds none:
// \"a\\n\\nb\\n\" gives three lines.
std::vector<std::string> document_split(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// The model is not built in SetUp: each test calls build or use_model with its own text, and the
// base class frees it.
class DocumentToolTest : public current_model_test {
 protected:
  void SetUp() override {
    // The process number in the name keeps test programs running at the same time out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("delvo_document_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    clear_shown_messages();
  }
  void TearDown() override {
    // The workbench may still hold the handle of the model, so it is cleared before the base class
    // frees that model. The dialog rules are global too and would otherwise answer for the next
    // test.
    workbench = workbench_selection{};
    plat_responder_clear_rules();
    plat_responder_clear_log();
    fs::remove_all(dir_);
    current_model_test::TearDown();
  }
  // The joined text is a temporary that lives until use_model returns, which is long enough for
  // the pointer passed to it.
  void build(const std::string& text) { use_model((text + DOCUMENT_CONTROLS).c_str(), "energy.mdl"); }
  // The body of scopes 1 to 5 written into a file as the tool writes it.
  std::vector<std::string> document_to_file(const document_options& o) {
    document_request r;
    r.model = model;
    r.options = o;
    const std::string path = (dir_ / "doc.txt").string();
    FILE* file = std::fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    // The buffer is given more than twice the line width. A line is broken at the width only when
    // the next write arrives, so it may have to hold more than one width of text.
    begin_document(2 * o.line_width + 30, o.line_width, 0, DOCUMENT_FILE, nullptr, file);
    write_document_body(r, true);
    // The document is ended first, then the file closed, which flushes it. Only after that is the
    // path opened again for reading.
    end_document();
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return document_split(s.str());
  }
  // The defaults with the scope set to the whole model and the output sent to a file. Tests change
  // single options on the copy they get.
  static document_options whole_model() {
    document_options o = default_document_options();
    o.scope = DOCUMENT_SCOPE_MODEL;
    o.to_file = 1;
    return o;
  }
  fs::path dir_;
};

TEST_F(DocumentToolTest, WholeModelInModelOrderWithNumbersUnitsRangesGroupsAndIndex) {
  build(ENERGY_MODEL);
  document_options o = whole_model();
  o.numbering = 1;
  const std::vector<std::string> lines = document_to_file(o);
  // An equation without units still gets a units line, saying undefined, while an empty comment
  // gets no line at all. Each line of a comment is indented by two tabs, including the second one
  // of stock of coal. The heading of a group stands before its first variable and has its comment
  // beneath it.
  const std::vector<std::string> expected_start = {
      "********************************",
      "   .Energy.Supply",
      "********************************",
      "\t\tWhere the energy comes from.",
      "",
      "(01)\tcoal = 10",
      "Units: Ton [?,10]",
      ":GROUP .Energy.Supply",
      "\t\tCoal mined each month.",
      "",
      "(02)\toil = coal * 2",
      "Units: **undefined**",
      ":GROUP .Energy.Supply",
      "",
      "(03)\tstock of coal = INTEG(coal - burning, 100)",
      "Units: Ton [0,1000,10]",
      ":GROUP .Energy.Supply",
      "\t\tCoal kept.",
      "\t\tSecond line.",
      "",
      "********************************",
      "   .Energy.Demand",
      "********************************",
      "",
      "(04)\tburning = stock of coal * burn rate",
      "Units: Ton/Month",
      ":GROUP .Energy.Demand",
      "",
  };
  // The length is asserted first because the loop below indexes lines up to the end of the
  // expected part.
  ASSERT_GE(lines.size(), expected_start.size());
  for (size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(lines[i], expected_start[i]) << "line " << i;
  // Twelve numbered variables, the controls last in the text; the index
  // lists them all alphabetically with their numbers.
  auto at = std::find(lines.begin(), lines.end(), "  Alphabetic Index:");
  ASSERT_NE(at, lines.end());
  // The two lines skipped are the heading of the index and the one after it; the rest of the file
  // must be index entries.
  std::vector<std::string> index(at + 2, lines.end());
  std::string listed;
  for (const std::string& line : index) listed += line + "|";
  // Eight variables of the model and four controls make twelve. Groups are not counted.
  ASSERT_EQ(index.size(), 12u) << listed;
  // The index is sorted by name but shows the number from the text: burn rate comes first here and
  // is the fifth variable there.
  EXPECT_EQ(index[0], "(05)    burn rate");
  EXPECT_EQ(index[2], "(01)    coal");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "(12)\tTIME STEP = 1"), lines.end());
  // The workbench-only parts never show without it.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "**************************************************************"),
            lines.end());
}

TEST_F(DocumentToolTest, NumbersArePaddedToTheDigitsTheCountNeeds) {
  struct number_case {
    const char* model;
    const char* first;
    const char* last;
  };
  // The four controls are numbered with the model's own variables.
  const number_case cases[] = {
      {"a = 1 ~~|\n", "(1)\ta - ", "(5)\tTIME STEP - "},
      {"a = 1 ~~|\nb = 2 ~~|\nc = 3 ~~|\nd = 4 ~~|\ne = 5 ~~|\n", "(01)\ta - ", "(09)\tTIME STEP - "},
      {"a = 1 ~~|\nb = 2 ~~|\nc = 3 ~~|\nd = 4 ~~|\ne = 5 ~~|\nf = 6 ~~|\n", "(01)\ta - ", "(10)\tTIME STEP - "},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.first);
    // The model of the previous pass is freed here and the last one by the fixture. The base
    // version is called by name because the fixture's own would also delete the folder the next
    // file is written to. On the first pass model is still 0 and nothing is freed.
    current_model_test::TearDown();
    build(std::string("{UTF-8}\n") + c.model);
    document_options o = whole_model();
    o.numbering = 1;
    // With the other parts off, an entry shrinks to its number, a tab, the name and the comment,
    // so one line stands for one variable.
    o.equations = o.units = o.range = o.comments = o.group_line = 0;
    std::vector<std::string> lines = document_to_file(o);
    std::vector<std::string> numbered;
    // Index entries also begin with a bracketed number but have blanks after it, so asking for a
    // tab leaves them out.
    for (const std::string& line : lines)
      if (!line.empty() && line[0] == '(' && line.find('\t') != std::string::npos) numbered.push_back(line);
    ASSERT_FALSE(numbered.empty());
    std::string all;
    for (const std::string& line : numbered) all += line + "|";
    EXPECT_EQ(numbered.front().substr(0, std::string(c.first).size()), c.first) << all;
    EXPECT_EQ(numbered.back().substr(0, std::string(c.last).size()), c.last);
  }
}

TEST_F(DocumentToolTest, OrdersListTheVariablesAsTheyPromise) {
  build(ENERGY_MODEL);
  // Returns the names in the order the tool would document them. For the group order the list
  // holds the groups as well as the variables.
  auto names = [&](uint8_t order) {
    document_request r;
    r.model = model;
    r.options = whole_model();
    r.options.order = order;
    std::vector<std::string> out;
    for (int32_t v : document_variable_list(r, nullptr)) out.emplace_back(var_name(model, v));
    return out;
  };
  const std::vector<std::string> alphabetical = names(DOCUMENT_ORDER_ALPHABETICAL);
  EXPECT_TRUE(std::is_sorted(alphabetical.begin(), alphabetical.end(),
                             [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }));
  // Computation order: everything a variable's equation needs comes before
  // it, a stock needing only its initial value.
  const std::vector<std::string> computed = names(DOCUMENT_ORDER_COMPUTATION);
  // A name's place in the list; a smaller place means it is documented earlier. The stock and
  // burning depend on each other, and the loop is opened at the stock, whose initial value is the
  // constant 100.
  auto pos = [&](const char* n) { return std::find(computed.begin(), computed.end(), n) - computed.begin(); };
  EXPECT_LT(pos("stock of coal"), pos("burning"));
  EXPECT_LT(pos("burn rate"), pos("burning"));
  EXPECT_LT(pos("burning"), pos("heat"));
  EXPECT_LT(pos("oil"), pos("heat"));
  EXPECT_LT(pos("heat"), pos("lost heat"));
  EXPECT_LT(pos("lost heat"), pos("cold"));
  // By group: each group, then its members alphabetically (the controls
  // come after the demand group in the text, so they are its members).
  const std::vector<std::string> grouped = names(DOCUMENT_ORDER_GROUP);
  // Case is ignored inside a group too, which puts FINAL TIME between cold and heat.
  const std::vector<std::string> head(grouped.begin(), grouped.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{".Energy.Demand", "burn rate", "burning", "cold", "FINAL TIME", "heat"}));
  const auto supply = std::find(grouped.begin(), grouped.end(), ".Energy.Supply");
  ASSERT_NE(supply, grouped.end());
  // Supply is the last group, so everything after its name belongs to it.
  EXPECT_EQ(std::vector<std::string>(supply + 1, grouped.end()),
            (std::vector<std::string>{"coal", "oil", "stock of coal"}));
}

TEST_F(DocumentToolTest, SectorViewNamesWhatEachGroupUsesFromOthers) {
  build(ENERGY_MODEL);
  // The leading dot is dropped, the inner one becomes a blank, and the name is quoted because it
  // now contains blanks.
  EXPECT_EQ(sector_name(".Energy.Supply"), "\"Energy Supply sector\"");
  const std::string path = (dir_ / "sectors.mdl").string();
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  write_sector_view(model, file);
  end_document();
  std::fclose(file);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // Demand takes stock of coal for burning and oil for heat; Supply takes burning for its stock.
  // Each variable that crosses is then defined as a function of the sector it comes from, which
  // closes the links between the sectors. coal is used inside Supply alone and so is not among the
  // inputs of Demand.
  EXPECT_NE(text.find("\"Energy Demand sector\" = A FUNCTION OF(\nstock of coal,\noil\n)~~|\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Energy Supply sector\" = A FUNCTION OF(\nburning\n)~~|\n"), std::string::npos) << text;
  EXPECT_NE(text.find("burning = A FUNCTION OF(\"Energy Demand sector\")~~|\n"), std::string::npos) << text;
  EXPECT_NE(text.find("oil = A FUNCTION OF(\"Energy Supply sector\")~~|\n"), std::string::npos) << text;
}

TEST_F(DocumentToolTest, WorkbenchVariableWithItsCausesAndTheirComments) {
  build(ENERGY_MODEL);
  // The selection is set directly, without the workbench's own commands; the tool reads its model
  // and variable from here.
  workbench.model = model;
  workbench.variable = symtab_lookup(model, "burning");
  tool_record record;
  record.name = "Document";
  // The options belong to the record, so changing them through this pointer changes what the run
  // below uses.
  document_options* o = document_options_of(&record);
  o->scope = DOCUMENT_SCOPE_WORKBENCH;
  o->comments_of_causes = 1;
  // Outputs are counted before and after because others may be open already; the new one is the
  // last in the list.
  const size_t before = open_text_outputs().size();
  ASSERT_EQ(document_tool_run(&record, nullptr), 1);
  ASSERT_EQ(open_text_outputs().size(), before + 1);
  text_output* out = open_text_outputs().back();
  std::vector<std::string> lines = out->lines;
  // A last line that has not been ended by a newline is held apart from the finished ones and is
  // added here so that the checks see the whole text.
  if (!out->partial.empty()) lines.push_back(out->partial);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "burning = stock of coal * burn rate");
  EXPECT_EQ(lines[1], "Units: Ton/Month");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "          stock of coal - Coal kept."), lines.end());
  EXPECT_EQ(lines.back(), "**************************************************************");
  free_text_output(out);
}

TEST_F(DocumentToolTest, AFileThatCannotBeOpenedLeavesNothingBehind) {
  build(ENERGY_MODEL);
  // The setting is 1 beforehand and must be 1 again after the run was abandoned. With 0 here, a
  // run that left it cleared could not be told from one that put it back.
  engine_settings.macro_warning_new_over[0] = 1;
  plat_ui_action pick;
  pick.type = plat_ui_action::pick_path;
  // The rule answers the save dialog with a path in a folder that does not exist, so the dialog
  // succeeds and opening the file is what fails.
  pick.text = plat_utf8_to_utf16((dir_ / "no such folder" / "doc.txt").string());
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {pick}));
  tool_record record;
  record.name = "Document";
  document_options* o = document_options_of(&record);
  *o = whole_model();
  const size_t outputs = open_text_outputs().size();
  // The tool does not return normally: the error leaves it midway, and the recovery wrapper hands
  // back the level. The checks that follow look at what must hold after such an exit.
  EXPECT_EQ(run_with_error_recovery([&] { document_tool_run(&record, nullptr); }), LEVEL_RECOVER);
  EXPECT_EQ(engine_settings.macro_warning_new_over[0], 1);
  EXPECT_EQ(open_text_outputs().size(), outputs);
  bool reported = false;
  // The message must name the file that could not be opened.
  for (const shown_message& m : shown_messages()) reported |= m.text.find("doc.txt") != std::string::npos;
  EXPECT_TRUE(reported);
  engine_settings.macro_warning_new_over[0] = 0;
}

TEST_F(DocumentToolTest, OptionLineRoundTrip) {
  tool_record record;
  record.name = "Document";
  document_options* o = document_options_of(&record);
  o->numbering = 1;
  o->scope = DOCUMENT_SCOPE_KIND;
  o->kind = 5;
  o->line_width = 90;
  const std::string path = (dir_ / "set.txt").string();
  FILE* file = std::fopen(path.c_str(), "w");
  // The first argument of 1 writes the record's options to the stream as an option line.
  document_tool_setup(1, &record, file, nullptr);
  end_document();
  std::fclose(file);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  // Twenty fields of one digit, each with its comma, make the 40 characters compared. The line
  // width has two digits and comes later in the line, so it is looked for by itself.
  EXPECT_EQ(line.substr(0, 40), "0,0,0,0,1,1,1,1,1,0,5,1,0,1,0,0,0,3,0,0,");
  EXPECT_NE(line.find(",90,"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DocumentToolTest, APositionedMessageEchoesTheEquationBeingProcessed) {
  build(ENERGY_MODEL);
  const int32_t oil = symtab_lookup(model, "oil");
  // The hook, the equation being processed and the input state are globals shared by the whole
  // engine. They are saved here and put back before the checks, so a failed check cannot leave
  // them changed.
  const auto saved_hook = equation_echo_hook;
  const equation_in_process saved = processed_equation;
  const int32_t saved_state = input_position.state;
  equation_echo_hook = echo_equation_to_messages;
  // The echo is taken from this pair of model and equation record. It is aimed at oil, so the
  // message must be followed by the equation of oil.
  processed_equation = {model, var_record(model, oil)[VR_EQUATION]};
  input_position.state = 0;
  report_at_position(LEVEL_ERROR, -1, "Something is wrong");
  input_position.state = saved_state;
  processed_equation = saved;
  equation_echo_hook = saved_hook;
  // The renderer's own layout over several lines, blanks squeezed.
  std::string echoed;
  // The messages are joined with single blanks, so the search works wherever the renderer broke
  // its lines. The error itself is part of the joined text, hence a search and not an exact
  // comparison.
  for (const shown_message& m : shown_messages())
    for (char c : m.text + " ")
      if (c != ' ' || (!echoed.empty() && echoed.back() != ' ')) echoed += c;
  EXPECT_NE(echoed.find("oil = coal * 2"), std::string::npos) << echoed;
}

}  // namespace

namespace {

// Looks for the sample from the folder of the running program upwards, so the result does not
// depend on the working directory. The nearest samples folder that has the file wins; the root
// folder itself is not tried, and an empty string means not found.
std::string document_sample_path(const char* name) {
  char exe[4096] = {};
  // readlink writes no closing zero. The buffer is zeroed and one byte is held back, so the path
  // ends properly even when it fills the rest.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return {};
  for (fs::path dir = fs::path(exe).parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
    if (fs::exists(dir / "samples" / name)) return (dir / "samples" / name).string();
  return {};
}

// Runs of white space become one blank and those at either end go: \" a \\n\\t b \" gives \"a b\".
std::string document_squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // A blank is skipped at the very start or after another blank, so at most one can be left at
    // the end for the loop below to remove.
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The analysis sample documented whole against the text it was built from:
// each equation as written, its units and range, and a number padded to
// the digits the count needs.
TEST_F(DocumentToolTest, TheAnalysisSampleAgainstItsModelText) {
  const std::string path = document_sample_path("analysis.mdl");
  // Without the sample there is nothing to compare, so the test is skipped and not failed.
  if (path.empty()) GTEST_SKIP() << "the samples folder is not above the test program";
  std::ifstream file(path);
  std::stringstream read;
  read << file.rdbuf();
  const std::string text = read.str();
  use_model(text.c_str(), "analysis.mdl");
  document_options o = whole_model();
  o.numbering = 1;
  const std::vector<std::string> lines = document_to_file(o);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  // Lines are broken at the width: the equations are compared without
  // their blanks.
  auto unblanked = [](const std::string& t) {
    std::string out;
    for (char c : t)
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
  };
  const std::string squeezed = unblanked(all);

  // The entries of the text: equation ~ units ~ comment |, up to the sketch.
  std::string body = text.substr(0, text.find("\\\\\\---///"));
  body = body.substr(body.find('\n') + 1);  // past {UTF-8}
  size_t entries = 0;
  // Each entry ends at a bar and the next search starts just past it. Text after the last bar is
  // not looked at.
  for (size_t start = 0, bar; (bar = body.find('|', start)) != std::string::npos; start = bar + 1) {
    const std::string entry = body.substr(start, bar - start);
    const size_t first = entry.find('~');
    // A piece without a tilde is not an equation and must not be counted, since the count is
    // compared with the last number in the document.
    if (first == std::string::npos) continue;
    ++entries;
    const std::string equation = document_squeezed(entry.substr(0, first));
    SCOPED_TRACE(equation);
    EXPECT_NE(squeezed.find(unblanked(equation)), std::string::npos);
    const size_t second = entry.find('~', first + 1);
    // If there is no second tilde, npos minus the position is still a very large count, and substr
    // stops at the end of the entry.
    std::string units = document_squeezed(entry.substr(first + 1, second - first - 1));
    // Ranges are skipped after they were counted, because they take a number in the document like
    // any variable.
    if (equation.find(" : ") != std::string::npos) continue;  // a subscript range shows no units
    const std::string expected = "Units: " + (units.empty() ? std::string("**undefined**") : units);
    // The units line is looked for anywhere in the document, not next to its equation, so this
    // shows that such a line exists and not where.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
  // Guards against a sample that was read badly or hardly at all, in which case the loop would
  // have checked next to nothing.
  ASSERT_GE(entries, 10u);
  // The same rule as for the small models: the count plus one decides the width. With 25 entries
  // the document must have lines starting with (01) and (25).
  const int digits = entries + 1 >= 10 ? 2 : 1;
  char first_number[16], last_number[16];
  std::snprintf(first_number, sizeof first_number, "(%0*d)\t", digits, 1);
  std::snprintf(last_number, sizeof last_number, "(%0*d)\t", digits, int(entries));
  auto starts = [&](const char* prefix) {
    // Searching backwards from position 0 can match at the start of the line and nowhere else.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(starts(first_number));
  EXPECT_TRUE(starts(last_number));
}

}  // namespace
