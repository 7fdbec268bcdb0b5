// Datasets: DAT files and tables turned into run files of kind "A", read
// back value for value through the run readers, with the time tolerance,
// the subscript ranges built from element names, the wide format, the
// conversion settings and every refusal of a damaged input.
#include <cmath>
#include <fstream>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/vfile.h"
#include "engine/import/dataset.h"
#include "engine/import/table_convert.h"
#include "engine/simulation/command.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/sim_test_support.h"
#include "engine/windows/table_settings_dialog.h"
#include "engine/windows/utf8_layer.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"
#include "tests/support/workbook_writer.h"

namespace {

struct dataset_points {
  std::vector<float> times, values;
};

class DatasetTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    engine_settings.data_time_tolerance = 0.0f;
    // The test's folder is the host's user's own: exports land there.
    allow_write_folder(folder.path());
  }
  void TearDown() override {
    engine_settings.data_time_tolerance = 0.0f;
    clear_displayed_runs();
    SimTest::TearDown();
  }
  std::string file(const std::string& name) const { return folder.file(name); }

  // Runs an import command as a host sends it; its result.
  int command(const std::string& text) {
    delvo_test::scoped_current_directory here(folder.path());
    return dispatch_commands(nullptr, nullptr, text.c_str(), 0, 0, 0, 0);
  }

  // The series of a reference in a dataset run (on its own time base, or on
  // `base` of the current model).
  dataset_points series(const std::string& run_name, const std::string& reference, const char* base = nullptr) {
    dataset_points p;
    int run = open_run_file(file(run_name).c_str());
    if (run < 0) return p;
    int room = run_saved_time_count(run) + 1;
    p.times.resize(size_t(room));
    p.values.resize(size_t(room));
    int32_t data_axis = 0;
    int n = get_run_series(reference.c_str(), base, run, p.values.data(), p.times.data(), nullptr, nullptr, &data_axis);
    EXPECT_EQ(data_axis, 1);
    p.times.resize(size_t(std::max(n, 0)));
    p.values.resize(size_t(std::max(n, 0)));
    return p;
  }

  // True when a shown message holds the longest literal part of message n.
  bool shown_number(int n) const {
    std::string longest = delvo_test::longest_format_literal(message_text(n));
    for (const shown_message& m : shown_messages())
      if (!longest.empty() && m.text.find(longest) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DatasetTest, DatFileReadsBackValueForValue) {
  folder.write("in.dat",
               "x\n0 1\n1 2.5\n2 NA\n3 4\n"
               "pop[north,young] <years>\n1990 10\n1991 11\n"
               "pop[south,young]\n1990 20\n"
               "pop[north,old]\n1991 31\n"
               "price[north] <Time>\n0 7\n");
  ASSERT_EQ(command("MENU>DAT2QDF|" + file("in.dat") + "|" + file("out")), 1) << errors_text();

  dataset_points x = series("out", "x");
  EXPECT_EQ(x.times, (std::vector<float>{0, 1, 3}));  // NA adds no point
  EXPECT_EQ(x.values, (std::vector<float>{1, 2.5f, 4}));
  dataset_points north_young = series("out", "pop[north,young]");
  EXPECT_EQ(north_young.times, (std::vector<float>{1990, 1991}));
  EXPECT_EQ(north_young.values, (std::vector<float>{10, 11}));
  EXPECT_EQ(series("out", "pop[south,young]").values, (std::vector<float>{20}));
  EXPECT_EQ(series("out", "pop[north,old]").times, (std::vector<float>{1991}));
  EXPECT_TRUE(series("out", "pop[south,old]").values.empty());  // no series, offset 0
  EXPECT_EQ(series("out", "price[north]").values, (std::vector<float>{7}));
  EXPECT_EQ(series("out", "years").values, (std::vector<float>{1990, 1991}));

  // north and south, met in the first position of two variables, are one
  // range; young and old another.
  int run = open_run_file(file("out").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(loaded_run_kind(run), 'A');
  model_db m = loaded_run_model(run);
  int32_t region = symtab_lookup(m, "RANGE0"), age = symtab_lookup(m, "RANGE1");
  ASSERT_GT(region, 0);
  ASSERT_GT(age, 0);
  EXPECT_EQ(range_elements(m, region), (std::vector<int32_t>{symtab_lookup(m, "north"), symtab_lookup(m, "south")}));
  EXPECT_EQ(range_elements(m, age), (std::vector<int32_t>{symtab_lookup(m, "young"), symtab_lookup(m, "old")}));

  float value = 0, at = 2.4f;
  EXPECT_EQ(run_value_at_time("x", nullptr, run, &value, &at, 1), 1);
  EXPECT_FLOAT_EQ(value, 3.55f);  // between 2.5 at 1 and 4 at 3
  // The new dataset is shown first.
  ASSERT_FALSE(displayed_runs().empty());
  EXPECT_NE(displayed_runs().front().find("out"), std::string::npos);
}

// Names asked for ("?", or no input given) go through the file layer's open
// and save dialogs; without them a conversion is cancelled.
TEST_F(DatasetTest, NamesAskedForGoThroughTheFileDialogs) {
  folder.write("in.dat", "x\n0 1\n1 2\n");
  const vfile_services kept = vfile_links;
  vfile_links.file_dialog = nullptr;
  vfile_links.save_dialog = nullptr;
  EXPECT_EQ(command("MENU>DAT2QDF"), 0);
  EXPECT_EQ(command("MENU>DAT2QDF|" + file("in.dat") + "|?out"), 0);
  EXPECT_TRUE(series("out", "x").values.empty());

  static std::string input, output;
  static std::vector<int> types;
  input = file("in.dat");
  output = file("asked");
  types.clear();
  vfile_links.file_dialog = [](const char*, const char*, int type) {
    types.push_back(type);
    return input.c_str();
  };
  vfile_links.save_dialog = [](const char*, const char*, int type) {
    types.push_back(type);
    return output.c_str();
  };
  EXPECT_EQ(command("MENU>DAT2QDF|?|?out"), 1) << errors_text();
  vfile_links = kept;
  EXPECT_EQ(types, (std::vector<int>{FT_DAT, FT_QDF}));
  EXPECT_EQ(series("asked", "x").values, (std::vector<float>{1, 2}));
}

TEST_F(DatasetTest, TimesWithinTheToleranceFallTogether) {
  struct tolerance_case {
    float setting;
    std::vector<float> times, values;
    bool duplicate_reported;
  } cases[] = {
      // The spacing of 0..3 makes the tolerance 0.25: 1.1 is time 1, and the
      // last value read there stands.
      {0.0f, {0, 1, 2, 3}, {0, 9, 2, 3}, true},
      {0.01f, {0, 1, 1.1f, 2, 3}, {0, 1, 9, 2, 3}, false},
  };
  for (const tolerance_case& c : cases) {
    SCOPED_TRACE(c.setting);
    engine_settings.data_time_tolerance = c.setting;
    clear_shown_messages();
    folder.write("t.dat", "x\n0 0\n1 1\n2 2\n3 3\nx\n1.1 9\n");
    ASSERT_EQ(convert_dat_file(file("t.dat").c_str(), file("t").c_str(), -1, 1), 1) << errors_text();
    dataset_points x = series("t", "x");
    EXPECT_EQ(x.times, c.times);
    EXPECT_EQ(x.values, c.values);
    EXPECT_EQ(shown_number(144), c.duplicate_reported);
    close_unkept_runs(1);
  }
}

TEST_F(DatasetTest, DamagedDatFilesAreRefusedAndKeepTheEarlierRun) {
  folder.write("good.dat", "x\n0 1\n");
  ASSERT_EQ(convert_dat_file(file("good.dat").c_str(), file("kept").c_str(), -1, 1), 1);
  struct bad_case {
    const char* text;
    int message;
  } cases[] = {
      {"x\n0 1\n1 abc\n", 143},
      {"y[a]\n0 1\ny[a,b]\n0 2\n", 142},
      {"Time\n0 1\n", 125},
      {"<days>\nx\n0 1\nx <weeks>\n0 2\n", 141},
      {"x <Time\n0 1\n", 129},
      {"z\n0 1\nx <z>\n0 1\n", 128},
      {"y[a] extra\n0 1\n", 127},
      {"x\n0 1\na\n0 1\ny[a]\n0 1\n", 149},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    folder.write("bad.dat", c.text);
    EXPECT_EQ(command("MENU>DAT2QDF|" + file("bad.dat") + "|" + file("kept")), 0);
    EXPECT_TRUE(shown_number(c.message)) << errors_text();
    close_unkept_runs(1);
    EXPECT_EQ(series("kept", "x").values, (std::vector<float>{1}));
    close_unkept_runs(1);
  }
}

TEST_F(DatasetTest, LongTablesUseWideCounts) {
  std::string text = "x\n";
  for (int t = 0; t < 33000; ++t) text += std::to_string(t) + " " + std::to_string(t % 7) + "\n";
  folder.write("long.dat", text);
  engine_settings.data_time_tolerance = 0.001f;
  ASSERT_EQ(convert_dat_file(file("long.dat").c_str(), file("long").c_str(), -1, 1), 1) << errors_text();
  std::ifstream in(file("long.qdf"), std::ios::binary);
  uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[3], 'A');
  EXPECT_EQ(header[82] | header[83] << 8, 400);
  EXPECT_EQ(header[161], 1);
  dataset_points x = series("long", "x");
  ASSERT_EQ(x.values.size(), 33000u);
  EXPECT_EQ(x.times[32999], 32999.0f);
  EXPECT_EQ(x.values[32999], float(32999 % 7));
}

TEST_F(DatasetTest, TablesConvertUnderTheirSettings) {
  // Variables in rows, times across the first row, a subscript column.
  folder.write("rows.csv",
               "Time,,1990,1991,1992\n"
               "sales,east,1,2,3\n"
               "sales,west,4,,6\n"
               "cost,east,7,8,9\n");
  table_settings s;
  s.time_label = "Time";
  s.fill_value = na_value();
  s.name_line = 0;
  s.subscript_lines[0] = 1;
  s.last_row = 3;
  s.last_column = 4;
  ASSERT_EQ(write_table_settings(file("rows.frm").c_str(), s), 1);
  ASSERT_EQ(command("MENU>CSV2QDF|" + file("rows.csv") + "|" + file("rows") + "|" + file("rows.frm")), 1)
      << errors_text();
  dataset_points west = series("rows", "sales[west]");
  EXPECT_EQ(west.times, (std::vector<float>{1990, 1992}));  // the empty cell gives no value
  EXPECT_EQ(west.values, (std::vector<float>{4, 6}));
  EXPECT_EQ(series("rows", "cost[east]").values, (std::vector<float>{7, 8, 9}));

  // Variables in columns, times from start and step, a fill value, a
  // skipped row and a names file.
  folder.write("cols.tab", "a\tb\n1\t2\nskip\tme\n3\t\n");
  folder.write("names.txt", "COL#1=alpha\ncol2=beta\n");
  table_settings c;
  c.time_label = "Time";
  c.orientation = 1;
  c.time_mode = 2;
  c.time_start = 10;
  c.time_step = 5;
  c.fill_value = -1;
  c.skipped_rows = "3";
  c.names_file = file("names.txt");
  c.flags = TABLE_NAMES_FROM_FILE | TABLE_STRIP_QUOTES;
  ASSERT_EQ(write_table_settings(file("cols.frm").c_str(), c), 1);
  ASSERT_EQ(command("MENU>TAB2QDF|" + file("cols.tab") + "|" + file("cols") + "|" + file("cols.frm")), 1)
      << errors_text();
  // Row 1 holds the names (a name line's position is no time); rows 2 and 4
  // take times 10 and 15.
  EXPECT_EQ(series("cols", "alpha").values, (std::vector<float>{1, 3}));
  EXPECT_EQ(series("cols", "beta").times, (std::vector<float>{10, 15}));
  EXPECT_EQ(series("cols", "beta").values, (std::vector<float>{2, -1}));
}

TEST_F(DatasetTest, SettingsFileRestoresEveryField) {
  table_settings s;
  s.time_label = "Year";
  s.skipped_rows = "1,3-5";
  s.skipped_columns = "2";
  s.names_file = "names.txt";
  s.replacements = {"ROW#2=codes.txt", "COL#1=other.txt"};
  s.time_start = 1990;
  s.time_step = 0.5f;
  s.fill_value = na_value();
  s.first_row = 1;
  s.first_column = 2;
  s.last_row = 30;
  s.last_column = 40;
  s.time_line = 3;
  s.name_line = 4;
  s.subscript_lines[0] = 5;
  s.subscript_lines[1] = 6;
  s.explicit_area = 1;
  s.time_mode = 1;
  s.orientation = 1;
  s.flags = 3;
  ASSERT_EQ(write_table_settings(file("s.frm").c_str(), s), 1);
  table_settings r;
  ASSERT_EQ(read_table_settings(file("s.frm").c_str(), &r), 1);
  EXPECT_EQ(r.time_label, s.time_label);
  EXPECT_EQ(r.skipped_rows, s.skipped_rows);
  EXPECT_EQ(r.skipped_columns, s.skipped_columns);
  EXPECT_EQ(r.names_file, s.names_file);
  EXPECT_EQ(r.replacements, s.replacements);
  EXPECT_EQ(r.time_start, s.time_start);
  EXPECT_EQ(r.time_step, s.time_step);
  EXPECT_TRUE(is_na(r.fill_value));
  EXPECT_EQ(std::vector<int32_t>({r.first_row, r.first_column, r.last_row, r.last_column, r.time_line, r.name_line}),
            std::vector<int32_t>({1, 2, 30, 40, 3, 4}));
  EXPECT_EQ(std::vector<int32_t>(r.subscript_lines, r.subscript_lines + 8),
            std::vector<int32_t>({5, 6, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(std::vector<int>({r.explicit_area, r.time_mode, r.orientation, r.flags}),
            std::vector<int>({1, 1, 1, 3}));
  // A line that does not parse keeps the field.
  folder.write("partial.frm", "Time\n\n\n\nx\n2\n\n");
  table_settings p;
  p.time_start = 7;
  ASSERT_EQ(read_table_settings(file("partial.frm").c_str(), &p), 1);
  EXPECT_EQ(p.time_start, 7.0f);
  EXPECT_EQ(p.time_step, 2.0f);
  EXPECT_TRUE(is_na(p.fill_value));
}

TEST_F(DatasetTest, ReplacementAndNamesFilesCheckTheirLines) {
  cell_table table;
  folder.write("t.csv", "a,b\nc,a\n");
  std::string sheet;
  ASSERT_EQ(load_cell_table(&table, CELL_SOURCE_TEXT, file("t.csv").c_str(), &sheet), 1);
  folder.write("codes.txt", "A=alpha\n");
  folder.write("broken.txt", "A=alpha\nno equals\n");
  EXPECT_EQ(apply_replacement_file(&table, "row#2=anything", 1), 1);  // the key is upper-cased
  EXPECT_EQ(apply_replacement_file(&table, "ROW2=x", 1), 0);
  EXPECT_EQ(apply_replacement_file(&table, "COL#0=x", 1), 0);
  EXPECT_EQ(apply_replacement_file(&table, ("COL#1=" + file("broken.txt")).c_str(), 0), 0);
  EXPECT_TRUE(shown_number(186));
  EXPECT_STREQ(table.rows[0][0].working, "a");  // a file with a bad line changes nothing
  ASSERT_EQ(apply_replacement_file(&table, ("ROW#2=" + file("codes.txt")).c_str(), 0), 1);
  EXPECT_STREQ(table.rows[1][1].working, "alpha");
  EXPECT_STREQ(table.rows[1][1].source, "a");
  EXPECT_STREQ(table.rows[0][0].working, "a");

  folder.write("names.txt", "ROW#2=second\n=skipped\nrow0=bad\nnothing here\n");
  std::vector<std::string> names;
  clear_shown_messages();
  EXPECT_EQ(read_variable_names_file(file("names.txt").c_str(), &names), 0);
  EXPECT_TRUE(shown_number(183));
  EXPECT_TRUE(shown_number(184));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[1], "second");
}

TEST_F(DatasetTest, SpreadsheetWithoutOutputIsNamedAfterItsSheet) {
  delvo_test::workbook_spec book;
  book.sheets.push_back({"Prices", {{"Time", "1", "2"}, {"p", "5", "6"}}});
  delvo_test::write_xlsx(file("book.xlsx"), book);
  ASSERT_EQ(command("MENU>XLS2QDF|" + file("book.xlsx")), 1) << errors_text();
  EXPECT_EQ(series("Prices", "p").values, (std::vector<float>{5, 6}));
}

TEST_F(DatasetTest, SeriesOnAnotherTimeBase) {
  build(control_text(0, 10, 1, 1) + "years = TIME BASE(1990, 1) ~ Year ~ |\nweeks = TIME BASE(0, 52) ~ Week ~ |\n"
                                    "x = 1 ~ ~ |\n");
  folder.write("tb.dat", "sales <years>\n1990 1\n1992 3\n");
  ASSERT_EQ(convert_dat_file(file("tb.dat").c_str(), file("tb").c_str(), -1, 1), 1) << errors_text();
  dataset_points own = series("tb", "sales", "years");
  EXPECT_EQ(own.times, (std::vector<float>{1990, 1992}));
  // years counts from 1990 by 1, weeks from 0 by 52: 1992 is week 104.
  dataset_points weeks = series("tb", "sales", "weeks");
  EXPECT_EQ(weeks.times, (std::vector<float>{0, 104}));
  EXPECT_TRUE(series("tb", "sales", "fortnights").values.empty());
}

TEST_F(DatasetTest, DataRunOfADatasetDrivesTheDataVariables) {
  build(control_text(0, 4, 1, 1) + "history ~ Widget ~ |\nuse = history * 2 ~ Widget ~ |\n");
  folder.write("h.dat", "history\n0 1\n2 5\n4 9\n");
  ASSERT_EQ(convert_dat_file(file("h.dat").c_str(), file("h").c_str(), -1, 1), 1) << errors_text();
  close_unkept_runs(1);
  options().data_files = "h";
  ASSERT_EQ(run({"use"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{2, 6, 10, 14, 18}));
}

TEST_F(DatasetTest, DatasetOnAModelTimeBaseDrivesDataOnTime) {
  // years counts from 1990 by 1: the dataset's 1990, 1992 and 1994 are Time
  // 0, 2 and 4. "other" is no variable of the model, yet its time is a time
  // of the years axis and so of the run's data axis.
  build(control_text(0, 4, 1, 1) + "years = TIME BASE(1990, 1) ~ Year ~ |\nhistory ~ Widget ~ |\n"
                                    "use = history * 2 ~ Widget ~ |\n");
  folder.write("h.dat", "history <years>\n1990 1\n1994 9\nother <years>\n1992 4\n");
  ASSERT_EQ(convert_dat_file(file("h.dat").c_str(), file("h").c_str(), -1, 1), 1) << errors_text();
  close_unkept_runs(1);
  options().data_files = "h";
  ASSERT_EQ(run({"use"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{2, 6, 10, 14, 18}));

  int run_index = open_run_file(file("base").c_str());
  ASSERT_GE(run_index, 0);
  std::vector<float> axis(16), times(16);
  int n = read_run_series(nullptr, nullptr, run_index, axis.data(), times.data(), nullptr, nullptr, nullptr);
  axis.resize(size_t(std::max(n, 0)));
  EXPECT_EQ(axis, (std::vector<float>{0, 2, 4}));
  close_loaded_run(run_index);
}

TEST_F(DatasetTest, DatasetRunsExportByTimeBase) {
  folder.write("in.dat", "x\n0 1\n1 2.5\n3 4\nsales <years>\n1990 1\n1992 3\npop[north] <years>\n1991 7\n");
  ASSERT_EQ(command("MENU>DAT2QDF|" + file("in.dat") + "|" + file("ds")), 1) << errors_text();
  close_unkept_runs(1);

  // A table: each time base's row, then its elements (in the model's order)
  // over all its points.
  ASSERT_EQ(command("MENU>QDF2TAB|" + file("ds.qdf") + "|" + file("ds.tab")), 1) << errors_text();
  EXPECT_EQ(folder.read("ds.tab"),
            "Time\t0\t1\t3\nx\t1\t2.5\t4\n<years>\t1990\t1991\t1992\npop[north]\t\t7\t\nsales\t1\t\t3\n");
  // A save list writes a time row where the time base changes.
  folder.write("some.lst", "pop\nx\n");
  ASSERT_EQ(command("MENU>QDF2TAB|" + file("ds.qdf") + "|" + file("some.tab") + "|" + file("some.lst")), 1)
      << errors_text();
  EXPECT_EQ(folder.read("some.tab"), "<years>\t1990\t1991\t1992\npop[north]\t\t7\t\nTime\t0\t1\t3\nx\t1\t2.5\t4\n");

  // A DAT file names the time base and converts back to the same dataset.
  ASSERT_EQ(command("MENU>QDF2DAT|" + file("ds.qdf") + "|" + file("back.dat")), 1) << errors_text();
  ASSERT_EQ(command("MENU>DAT2QDF|" + file("back.dat") + "|" + file("back")), 1) << errors_text();
  for (const char* name : {"x", "sales", "pop[north]", "years"}) {
    SCOPED_TRACE(name);
    dataset_points first = series("ds", name), again = series("back", name);
    EXPECT_EQ(again.times, first.times);
    EXPECT_EQ(again.values, first.values);
    EXPECT_FALSE(first.values.empty());
  }
}

TEST_F(DatasetTest, ConversionDialogChecksItsFieldsInOrder) {
  std::string text;
  for (int r = 0; r < 150; ++r) text += "v" + std::to_string(r) + ",1\n";
  folder.write("many.csv", text);
  cell_table table;
  std::string sheet;
  ASSERT_EQ(load_cell_table(&table, CELL_SOURCE_TEXT, file("many.csv").c_str(), &sheet), 1);
  table_settings s = default_table_settings(table);
  plat_responder_install();
  plat_responder_clear_rules();
  std::vector<std::string> preview;
  std::vector<int> failures;
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
    auto count = int(SendDlgItemMessageW(d, 1539, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char line[256] = {};
      utf8_send_dlg_item_message(d, 1539, LB_GETTEXT, WPARAM(i), LPARAM(line));
      preview.push_back(line);
    }
    // A second subscript line without a first fails on the first.
    utf8_set_dlg_item_text(d, 1581, "2");
    failures.push_back(read_settings_dialog(d));
    utf8_set_dlg_item_text(d, 1581, "");
    // Times from start and step: typing a start chooses that mode, and the
    // step is then required.
    utf8_set_dlg_item_text(d, 1562, "");
    utf8_set_dlg_item_text(d, 1564, "1990");
    failures.push_back(read_settings_dialog(d));
    utf8_set_dlg_item_text(d, 1562, "1");
    // A bad replacement entry keeps the dialog open.
    delvo_test::type_into(d, 1569, u"ROW2=x");
    delvo_test::click_item(d, 1566);
    delvo_test::type_into(d, 1569, u"row#2=codes.txt");
    delvo_test::click_item(d, IDOK);
  })}));
  EXPECT_EQ(run_table_settings_dialog(&table, &s, file("many.csv").c_str()), 1);
  plat_responder_clear_rules();
  ASSERT_EQ(preview.size(), 101u);
  EXPECT_EQ(preview[0], "001| v0");
  EXPECT_EQ(preview[99], "100| v99");
  EXPECT_EQ(preview[100], "Further values suppressed");
  EXPECT_EQ(failures, (std::vector<int>{1580, 1562}));
  EXPECT_TRUE(shown_number(194));
  EXPECT_EQ(s.time_mode, 2);
  EXPECT_EQ(s.time_start, 1990.0f);
  EXPECT_EQ(s.replacements, (std::vector<std::string>{"row#2=codes.txt"}));
  EXPECT_TRUE(s.modified);
}

}  // namespace
