// The settings lines stored with a model: read when it is loaded, written
// back into its file.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/model_file.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/tests/chunk_test_support.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Builds small models, stores them with chosen settings lines and checks how those lines are read
// and written. A settings line is a number, a colon and a value, and the lines follow a marker in
// the text section of the model file. load_with writes a file and loads it again,
// read_mdl_settings fills the run options and settings of the model, and settings_lines_text and
// write_mdl_file turn them back into lines. The fixture holds the loaded models until TearDown and
// remembers the path of the last file it wrote.
const char* const MODEL_TEXT =
    "{UTF-8}\n"
    "region : north, south, east ~~|\n"
    "stock[region] = 100 ~ Widget ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n";

// The length comes from the array, so all its bytes belong to the marker, zero bytes included. A
// string made from the pointer alone would stop at the first zero.
const std::string MARKER(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER);
const std::string CLOSING_LINE = "///---\\\\\\\r\n";

// A text section as the builder writes it: the closing line, definitions,
// the marker line and the settings lines (given with "\n", stored CR LF).
std::string section(const std::string& lines, const std::string& definitions = "*G graph\r\n") {
  std::string out = CLOSING_LINE + definitions + MARKER + "\r\n";
  for (char c : lines) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

class SettingsLinesTest : public ChunkTest {
 protected:
  void TearDown() override {
    for (model_db m : models_) model_free(m);
    ChunkTest::TearDown();
  }

  // Builds the model, writes it with `text` as its text section, loads it
  // back whole and reads its settings lines.
  model_db load_with(const std::string& text, const std::string& name = "m.qmf") {
    std::vector<model_builder::build_error> errors;
    model_db built = model_builder::build_model_from_text(MODEL_TEXT, "m.mdl", &errors);
    EXPECT_NE(built, 0u);
    path = dir.file(name);
    std::string error;
    EXPECT_TRUE(model_builder::write_model_file(built, path, text, &error)) << error;
    // The tests work on the copy loaded from disk, so the settings they see can only have come
    // from the file.
    model_free(built);
    return reload();
  }
  // Loads the file at path into a new model on each call, so a test can hold an earlier and a
  // later state at once; both are freed in TearDown. A failed load returns 0, which the tests
  // check before they use the model.
  model_db reload() {
    model_db m = load_binary_model(path.c_str(), LOAD_WHOLE);
    EXPECT_NE(m, 0u);
    if (!m) return 0;
    models_.push_back(m);
    // This has to be the first reading for the model, since a second call returns 0.
    EXPECT_EQ(read_mdl_settings(m, dir.path().c_str(), path.c_str(), 1), 1);
    return m;
  }
  bool selected(model_db m, const char* element) {
    int32_t v = symtab_lookup(m, element);
    return v > 0 && (var_flags_of(m, v) & VF_SELECTED) != 0;
  }
  // Parts of a message can be filled in when it is shown, so only the longest fixed piece of its
  // text is looked for.
  bool shown_number(int level, int number) { return shown_text(level, longest_literal(message_text(number))); }

  std::string path;
  std::vector<model_db> models_;
};

TEST_F(SettingsLinesTest, LinesFillTheRunOptionsAndSettings) {
  model_db m = load_with(section(
      "9:base\n10:changes.cin\n11:opt.prm\n12:pay.prm\n13:a.qdf,b.qdf\n14:old\n15:1,1,0,5,3,1\n"
      "17:save.lst\n18:sens.prm\n19:150,2\n20:senssave.lst\n21:a comment\n22:Person,People\n22:Month,Months\n"
      "23:12.5\n24:2\n25:80\n26:40\n27:8,\n28:post.cmd\n29:pre.cmd\n30:one=sheet.xls\n34:3,\n4:Time\n5:rate\n"
      "35:Date\n36:%Y\n37:1990\n38:4\n39:15\n40:2\n41:1\n6:south\n99:ignored\nno colon here\n2:skipped\n"));
  ASSERT_NE(m, 0u);
  const run_options& r = model_parts_of(m)->run;
  const model_settings& s = model_parts_of(m)->settings;
  EXPECT_EQ(r.run_name, "base");
  EXPECT_EQ(r.change_files, "changes.cin");
  EXPECT_EQ(r.optimiser_control, "opt.prm");
  EXPECT_EQ(r.payoff_definition, "pay.prm");
  EXPECT_EQ(r.data_files, "a.qdf,b.qdf");
  EXPECT_EQ(r.base_run, "old");
  EXPECT_EQ(r.save_list, "save.lst");
  EXPECT_EQ(r.sensitivity_control, "sens.prm");
  EXPECT_EQ(r.sensitivity_save_list, "senssave.lst");
  EXPECT_EQ(r.run_comment, "a comment");
  EXPECT_EQ(r.postprocess_commands, "post.cmd");
  EXPECT_EQ(r.preprocess_commands, "pre.cmd");
  EXPECT_EQ((std::vector<int>{r.step_error_files, r.resume, r.kalman, r.integration_method, r.step_error_count,
                              r.minimal_memory}),
            (std::vector<int>{1, 1, 0, 5, 3, 1}));
  EXPECT_EQ(r.resume_time, 12.5f);
  EXPECT_EQ(s.sketch_zoom, 150);
  EXPECT_EQ(s.sketch_first_view, 2);
  EXPECT_EQ(s.unit_synonyms, (std::vector<std::string>{"Person,People", "Month,Months"}));
  EXPECT_EQ(s.spread_aliases, (std::vector<std::string>{"one=sheet.xls"}));
  EXPECT_EQ(s.start_time, 2);
  EXPECT_EQ(s.stop_time, 80);
  EXPECT_EQ(s.special_time, 40);
  EXPECT_TRUE(s.has_model_flags);
  EXPECT_EQ(s.model_flags, 8);
  EXPECT_EQ(s.model_flags2, 3);
  EXPECT_EQ(s.time_axis_variable, "Time");
  EXPECT_EQ(s.workbench_variable, "rate");
  EXPECT_EQ(s.date_label, "Date");
  EXPECT_EQ(s.date_format, "%Y");
  EXPECT_EQ((std::vector<int>{s.start_year, s.start_month, s.start_day, s.time_unit, s.date_display}),
            (std::vector<int>{1990, 4, 15, 2, 1}));
  EXPECT_TRUE(selected(m, "south"));
  EXPECT_FALSE(selected(m, "north"));
  EXPECT_TRUE(no_file_open());
  EXPECT_EQ(input_depth(), 0);
}

TEST_F(SettingsLinesTest, SectionsThatHoldLittleOrNothing) {
  struct one_case {
    const char* what;
    std::string text;
    std::string data_files;
  };
  const one_case cases[] = {
      {"marker and no line", section(""), ""},
      {"empty data list", section("13:\n"), ""},
      {"marker first, no definitions", section("13:x.qdf\n", ""), "x.qdf"},
      {"no marker at all", CLOSING_LINE + "*G graph\r\n13:x.qdf\r\n", ""},
  };
  for (const one_case& c : cases) {
    SCOPED_TRACE(c.what);
    model_db m = load_with(c.text);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(model_parts_of(m)->run.data_files, c.data_files);
    EXPECT_TRUE(is_na(model_parts_of(m)->run.resume_time));
    EXPECT_TRUE(model_parts_of(m)->run.run_name.empty());
  }
}

TEST_F(SettingsLinesTest, SettingsOfOneModelAreInitialisedOnce) {
  model_db m = load_with(section("9:x\n"));
  ASSERT_NE(m, 0u);
  // The second call is refused with 0 and an internal message, and the run name from the first
  // reading stays.
  EXPECT_EQ(read_mdl_settings(m, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(shown_text(LEVEL_INTERNAL, "RMS3321"));
  EXPECT_EQ(model_parts_of(m)->run.run_name, "x");
}

TEST_F(SettingsLinesTest, ReferenceModes) {
  std::string lines = "31:0,bad\n";
  // The unreadable (x,30) is skipped without using up the announced 3 pairs, so those at 1, 2 and
  // 3 are kept and (4,40) is dropped.
  lines += "31:2,first\n32:3,stock[north]\n33:(1,10),(2,20),(x,30),(3,30),(4,40),\n";
  lines += "32:2,stock[west]\n33:(9,9),\n";     // no such element: skipped silently
  // Two pairs are announced and one is given; the entry keeps that one. The skipped stock[west]
  // does not use up a place among the two entries.
  lines += "32:2,rate\n33:(5,50),\n";
  // The set named first and set2 to set16 make 1 + 15 = 16 sets, which is the limit.
  for (int i = 2; i <= 16; ++i) lines += "31:1,set" + std::to_string(i) + "\n";
  lines += "31:1,seventeenth\n32:1,rate\n33:(7,7),\n";
  model_db m = load_with(section(lines));
  ASSERT_NE(m, 0u);
  const model_settings& s = model_parts_of(m)->settings;
  ASSERT_EQ(s.reference_modes.size(), 16u);
  const reference_mode_set& first = s.reference_modes[0];
  EXPECT_EQ(first.name, "first");
  ASSERT_EQ(first.entries.size(), 2u);
  EXPECT_EQ(first.entries[0].reference, "stock[north]");
  EXPECT_EQ(first.entries[0].x, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(first.entries[0].y, (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(first.entries[1].x, (std::vector<float>{5}));
  EXPECT_TRUE(shown_number(LEVEL_ERROR, 1819));
  EXPECT_TRUE(shown_number(LEVEL_ERROR, 1818));
  for (const reference_mode_set& set : s.reference_modes) EXPECT_NE(set.name, "seventeenth");
}

TEST_F(SettingsLinesTest, PointsLinesHoldElevenThenTenPairs) {
  model_db m = load_with(section("31:1,mode\n32:25,rate\n"));
  ASSERT_NE(m, 0u);
  // An entry exists even when no points line followed it, so the test can fill in the 25 pairs
  // itself.
  reference_mode_entry& e = model_parts_of(m)->settings.reference_modes.at(0).entries.at(0);
  for (int i = 0; i < 25; ++i) {
    e.x.push_back(static_cast<float>(i));
    e.y.push_back(static_cast<float>(2 * i));
  }
  std::string text = settings_lines_text(m);
  std::vector<int> pairs_per_line;
  for (size_t at = text.find("33:"); at != std::string::npos; at = text.find("33:", at + 1)) {
    // A match inside a line is not a line number, so only one at the start of the text or after a
    // newline counts. Each pair has one opening bracket, and 11 + 10 + 4 = 25.
    if (at != 0 && text[at - 1] != '\n') continue;
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    pairs_per_line.push_back(static_cast<int>(std::count(line.begin(), line.end(), '(')));
  }
  EXPECT_EQ(pairs_per_line, (std::vector<int>{11, 10, 4}));
  EXPECT_NE(text.find("32:25,rate\r\n"), std::string::npos);
}

TEST_F(SettingsLinesTest, LinesAreWrittenInTheirOrder) {
  // The input already stands in the order expected back, which does not rise by number: 10 follows
  // 33, and 6 comes last.
  model_db m = load_with(section(
      "1:first.qdf\n8:graphs.qgd\n9:run\n21:comment\n22:Person,People\n30:a=b\n31:1,mode\n32:1,rate\n33:(1,2),\n"
      "10:c.cin\n11:o.prm\n12:p.prm\n13:d.qdf\n28:post.cmd\n29:pre.cmd\n14:base\n23:5\n17:s.lst\n18:sens.prm\n"
      "20:ss.lst\n15:0,0,0,0,0,0\n19:100,0\n27:0,\n34:0,\n4:Time\n5:rate\n35:Date\n36:%Y\n37:1990\n38:1\n"
      "39:1\n40:0\n41:1\n24:0\n25:10\n26:5\n6:north\n"));
  ASSERT_NE(m, 0u);
  std::string text = settings_lines_text(m);
  std::vector<int> numbers;
  // stoi stops at the colon. Each line has to end in CR LF, so that after the last one the
  // position equals the text size and the loop ends.
  for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) numbers.push_back(std::stoi(text.substr(at)));
  EXPECT_EQ(numbers, (std::vector<int>{1,  8,  9,  21, 22, 30, 31, 32, 33, 10, 11, 12, 13, 28, 29, 14, 23, 17, 18,
                                       20, 15, 19, 27, 34, 4,  5,  35, 36, 37, 38, 39, 40, 41, 24, 25, 26, 6}));
  EXPECT_NE(text.find("1:first.qdf\r\n"), std::string::npos);
  EXPECT_NE(text.find("37:1990\r\n"), std::string::npos);
}

TEST_F(SettingsLinesTest, WritingReplacesTheSectionAndKeepsTheModelPart) {
  // The long name and the 300 characters of comment make the new section shorter than the old one,
  // so old bytes left at the end would show in the file size.
  model_db m = load_with(section("9:a run name that is rather long\n21:" + std::string(300, 'c') + "\n13:x.qdf\n"));
  ASSERT_NE(m, 0u);
  std::string before = dir.read("m.qmf");
  // The header holds the offset of the text section, from which the marker is looked for.
  // Everything up to the end of the marker must come through the write byte for byte.
  uint32_t text_offset = get_le32(model_parts_of(m)->info + CFH_TEXT_SECTION);
  int64_t marker = find_settings_marker(path.c_str(), text_offset);
  ASSERT_GT(marker, text_offset);

  // An old modification time that a restoring writer would put back.
  struct utimbuf old_times = {946684800, 946684800};  // 2000-01-01
  ASSERT_EQ(utime(path.c_str(), &old_times), 0);

  run_options& r = model_parts_of(m)->run;
  r.run_name = "short";
  r.run_comment.clear();
  r.integration_method = 3;
  model_parts_of(m)->settings.workbench_variable = "rate";
  ASSERT_EQ(write_mdl_file(m, path.c_str()), 1);

  std::string after = dir.read("m.qmf");
  EXPECT_LT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, static_cast<size_t>(marker) + MARKER.size()),
            before.substr(0, static_cast<size_t>(marker) + MARKER.size()));
  // Looked for in the settings section only: the file's header holds the
  // time it was saved, which may read "21:" or "23:" too.
  EXPECT_EQ(after.find("21:", static_cast<size_t>(marker)), std::string::npos);
  EXPECT_EQ(after.find("23:", static_cast<size_t>(marker)), std::string::npos) << "no resume time is written while it is NA";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, old_times.modtime) << "the modification time is not set back";

  model_db again = reload();
  ASSERT_NE(again, 0u);
  EXPECT_EQ(model_parts_of(again)->run.run_name, "short");
  EXPECT_EQ(model_parts_of(again)->run.data_files, "x.qdf");
  EXPECT_EQ(model_parts_of(again)->run.integration_method, 3);
  EXPECT_TRUE(is_na(model_parts_of(again)->run.resume_time));
  EXPECT_EQ(model_parts_of(again)->settings.workbench_variable, "rate");
  // No temporary file is left beside the model.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"m.qmf"}));
}

// Without a marker there is no place for the settings lines, so write_mdl_file returns 0 and the
// file keeps its bytes although the run name in memory has changed.
TEST_F(SettingsLinesTest, WritingLeavesFilesWithoutASectionAlone) {
  model_db m = load_with(CLOSING_LINE + "*G graph\r\n");
  ASSERT_NE(m, 0u);
  std::string before = dir.read("m.qmf");
  model_parts_of(m)->run.run_name = "new";
  EXPECT_EQ(write_mdl_file(m, path.c_str()), 0);
  EXPECT_EQ(dir.read("m.qmf"), before);

  model_db plain = load_with("", "plain.qmf");
  ASSERT_NE(plain, 0u);
  EXPECT_EQ(write_mdl_file(plain, path.c_str()), 0);
}

}  // namespace
