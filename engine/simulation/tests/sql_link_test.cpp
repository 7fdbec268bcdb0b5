// The SQL data link against SQLite through its ODBC driver: run data written
// by an SQL command file, read back by a change file into the next run,
// rows updated through BIND, connections remembered, and the faulty lines of
// both kinds of file.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/simulation/outside_data.h"
#include "engine/simulation/run_series.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sql_link.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tests/sql_test_rows.h"
#include "odbc_test_driver.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// The model whose run is written: a subscripted level, a constant, and a
// variable that the UPDATE test writes over the level's rows.
const char* const SOURCE_MODEL =
    "{UTF-8}\n"
    "region : r_north, r_south ~~|\n"
    "growth[region] = 0.1, 0.2 ~~|\n"
    "level[region] = INTEG(level[region] * growth[region], 10) ~~|\n"
    "double[region] = level[region] * 2 ~~|\n"
    "rate = 3 ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

// The model that reads them back: a data variable, a constant, a lookup and
// constants known to the database only by id.
const char* const TARGET_MODEL =
    "{UTF-8}\n"
    "region : r_north, r_south ~~|\n"
    "history[region] ~~|\n"
    "rate = 1 ~~|\n"
    "curve((0,0),(10,0)) ~~|\n"
    "growth[region] = 0, 0 ~~|\n"
    "seen[region] = history[region] * rate + curve(Time) + growth[region] ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

using row = sql_test_row;

// The driver manager's installer library stays loaded (below) and keeps the
// ini folder and data sources it first read for the life of the process:
// every test's ini files and databases sit in one folder, made once per
// process, under the same names, or the tests after the first look for
// their data source in a folder that is gone.
struct odbc_ini_folder {
  std::string path;
  // mkdtemp overwrites the X's of `name` in place, so `name` has to be a writable array and is
  // copied into `path` only after the call succeeds. If it fails, `path` stays empty, which the
  // destructor takes to mean that there is nothing to remove.
  odbc_ini_folder() {
    char name[] = "/tmp/delvo-odbc-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  // rmdir removes only an empty folder, so each file the tests put here is removed by name first.
  // A test that adds another ini file or database to this folder must add it to this list too, or
  // the folder outlives the process.
  ~odbc_ini_folder() {
    if (path.empty()) return;
    std::remove((path + "/odbc.ini").c_str());
    std::remove((path + "/odbcinst.ini").c_str());
    std::remove((path + "/link.db").c_str());
    std::remove((path + "/other.db").c_str());
    rmdir(path.c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// The folder is made at the first call, which comes from the fixture's environment members, and is
// removed when the process ends. Every later test gets the same path, as the driver manager needs.
const odbc_ini_folder& ini_folder() {
  static const odbc_ini_folder folder;
  return folder;
}

// Each test starts with no database file, no remembered connection and a data source "linkdb" that
// leads to link.db. The helpers write a command or change file into the test's own folder and run
// it through the engine's command text; `rows` then looks at what the database holds. Only the ini
// files and databases lie in the folder shared by the process.
class SqlLinkTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // GTEST_SKIP returns from SetUp, so neither the rest of it nor the test body runs. TearDown
    // still does, and must therefore work without anything that is set up below this line.
    if (!*SQLITE_ODBC_DRIVER) GTEST_SKIP() << "no SQLite ODBC driver was found when the build was configured";
    // The driver manager loads its installer library for every connection
    // and unloads it at the disconnect, while that library keeps the ini
    // entries it read in its own globals: unloaded, they would look leaked
    // to the leak checker. Kept loaded, they stay reachable.
    static void* const kept = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)kept;
    // The tests all connect with the text "DSN=linkdb". A completed string remembered from an
    // earlier test would be used in place of the data source written below, so it is dropped
    // first.
    sql_forget_connections();
    database = ini_folder().file("link.db");
    // The tests create their tables with a plain CREATE TABLE, which fails if the table is there
    // already. As the database has the same path in every test, the file of the test before must
    // go; SQLite makes a new one when it is next opened.
    std::remove(database.c_str());
    // A connection is resolved in two steps: "DSN=linkdb" finds the section [linkdb] in odbc.ini,
    // whose Driver=SQLite3 finds the section [SQLite3] here, which gives the path of the driver
    // library. The section name here and the Driver entry in point_source_at must stay the same.
    write_ini("odbcinst.ini", std::string("[SQLite3]\nDescription=SQLite3\nDriver=") + SQLITE_ODBC_DRIVER + "\n");
    point_source_at(database);
  }
  void TearDown() override {
    sql_forget_connections();
    CommandTest::TearDown();
  }

  // The stream is a temporary, destroyed at the end of its statement. The text is thus flushed and
  // the file closed before the path is returned and a command opens it.
  std::string write_file(const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void write_ini(const std::string& name, const std::string& text) {
    std::ofstream(ini_folder().file(name), std::ios::binary) << text;
  }
  // The file is written anew each time, so the data source of an earlier call is replaced and not
  // added to. A test can call this midway to make the same DSN lead to another database.
  void point_source_at(const std::string& db) { write_ini("odbc.ini", "[linkdb]\nDriver=SQLite3\nDatabase=" + db + "\n"); }
  int run_qdo(const std::string& name, const std::string& text) {
    return run_command_text(("SPECIAL>RUNCOMMAND|" + write_file(name, text)).c_str());
  }
  // Unlike a command file, which acts on the database at once, a change file read this way sets
  // values aside for the next run. Tests look at them with value_of before that run uses them up.
  int read_qdi(const std::string& name, const std::string& text) {
    return run_command_text(("SIMULATE>READCIN|" + write_file(name, text)).c_str());
  }

  // Queries must name five columns, which land in the row's fields a, b, c, t and v in that order.
  // For the results table a is the scenario, b the variable, c the region; a query with fewer
  // columns of interest repeats some to fill the five.
  std::vector<row> rows(const std::string& db, const std::string& query) { return sql_test_rows(db, query); }

  // The source model run as "it's" and its rows written by a command file.
  void write_source_run() {
    ASSERT_EQ(load(write_model("source.qmf", settings_section(""), SOURCE_MODEL)), 1);
    // The "&" joins two commands in one text: the first names the run, the second starts it. The
    // apostrophe in the name is deliberate, since the name ends up as a value in SQL, where a
    // quote ends a string unless it is handled.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("it's") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text(LEVEL_ERROR);
    clear_shown_messages();
    // Leaves twelve rows in results: the 'base' row put in by hand, ten of level (two regions at
    // times 0 to 4) and one of rate. The 'base' row shares variable, region and time with a row of
    // the run, so only its scenario tells them apart. The other tables are there for reading back:
    // the lookup points give y = x + 1, and ids maps '7' and '8' to the two elements of growth,
    // whose values consts holds by id alone.
    ASSERT_EQ(run_qdo("write.qdo",
                      ":CONNECT DSN=linkdb\n"
                      ":EXECUTE CREATE TABLE results (scenario TEXT, varname TEXT, region TEXT, t REAL, v REAL)\n"
                      ":EXECUTE INSERT INTO results VALUES ('base', 'level', 'north', 0, 99)\n"
                      ":EXECUTE CREATE TABLE lookups (name TEXT, x REAL, y REAL)\n"
                      ":EXECUTE INSERT INTO lookups VALUES ('curve', 0, 1), ('curve', 10, 11)\n"
                      ":EXECUTE CREATE TABLE ids (id TEXT, name TEXT, region TEXT)\n"
                      ":EXECUTE INSERT INTO ids VALUES ('7', 'growth', 'north'), ('8', 'growth', 'south')\n"
                      ":EXECUTE CREATE TABLE consts (id TEXT, v REAL)\n"
                      ":EXECUTE INSERT INTO consts VALUES ('7', 0.5), ('8', 0.25)\n"
                      "! the level's series, the scenario a parameter\n"
                      ":DATASET !\n"
                      ":DATA\n"
                      ":VARNAME varname\n"
                      ":SUB r_+region = region\n"
                      ":TIME t\n"
                      ":VALUE v\n"
                      ":FIELD scenario=!\n"
                      "level[region]\n"
                      ":INSERT results\n"
                      "! a constant at a constant time\n"
                      ":constants\n"
                      ":VARNAME varname\n"
                      ":TIME #2\n"
                      ":VALUE v\n"
                      ":FIELD scenario=!\n"
                      "rate\n"
                      ":INSERT results\n"),
              1);
    // A result of 1 does not show that every line did its work: a file can return 1 and still have
    // reported a message, as in PlainLinesAndVariableLists. The messages are therefore checked as
    // well.
    EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
  }

  std::string database;
  // unixODBC looks for odbcinst.ini in the folder ODBCSYSINI names, while ODBCINI names the
  // odbc.ini file itself, hence a folder here and a file below. As members they are set when the
  // fixture is constructed, before SetUp or any connection.
  delvo_test::scoped_env sysini{"ODBCSYSINI", ini_folder().path};
  delvo_test::scoped_env odbcini{"ODBCINI", ini_folder().file("odbc.ini")};
};

TEST_F(SqlLinkTest, RunDataGoesToTheDatabaseAndComesBackIntoTheNextRun) {
  write_source_run();
  int source = open_run_file(dir.file("it's").c_str());
  ASSERT_GE(source, 0);
  std::vector<float> north = run_series(source, "level[r_north]"), south = run_series(source, "level[r_south]");
  close_loaded_run(source);
  ASSERT_EQ(north.size(), 5u);

  // Leaving out 'base' drops the row put in by hand. The order by region and then time puts north
  // at 0 to 4 and south at 5 to 9, so i % 5 is the time: row 7 is south at time 2.
  std::vector<row> level = rows(database, "SELECT scenario, varname, region, t, v FROM results WHERE scenario <> "
                                          "'base' AND varname = 'level' ORDER BY region, t");
  ASSERT_EQ(level.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    const row& r = level[i];
    EXPECT_EQ(r.a, "it's") << "the run's name exactly, quote and all";
    EXPECT_EQ(r.c, i < 5 ? "north" : "south") << "the prefix taken off";
    EXPECT_EQ(r.t, double(i % 5));
    // The database holds the value as a double. A float widened to double and narrowed again is
    // unchanged, so the comparison can be exact.
    EXPECT_EQ(float(r.v), (i < 5 ? north : south)[i % 5]);
  }
  std::vector<row> rate = rows(database, "SELECT scenario, varname, region, t, v FROM results WHERE varname = 'rate'");
  ASSERT_EQ(rate.size(), 1u);
  EXPECT_EQ(rate[0].v, 3.0);
  EXPECT_TRUE(rate[0].t_null) << "a constant writes no time";

  // The change file reads data, a constant, a lookup and constants by id.
  ASSERT_EQ(load(write_model("target.qmf", settings_section(""), TARGET_MODEL)), 1);
  clear_shown_messages();
  // The sections differ in how they find their variable. "#history" is the name itself, while
  // "varname" is a column that holds the name. The last section has only ids, which the VARLOOKUP
  // section before it ties to names and regions: '7' becomes growth[r_north] and gets 0.5. The
  // quote in 'it''s' is doubled because the text after FIELD's equals sign is SQL.
  ASSERT_EQ(read_qdi("read.qdi",
                     ":CONNECT DSN=linkdb\n"
                     ":DATA\n"
                     ":VARNAME #history\n"
                     ":SUB r_+region\n"
                     ":TIME t\n"
                     ":VALUE v\n"
                     ":FIELD scenario='it''s'\n"
                     ":FIELD varname='level'\n"
                     ":SELECT results\n"
                     ":CONSTANTS\n"
                     ":VARNAME varname\n"
                     ":VALUE v\n"
                     ":FIELD varname='rate'\n"
                     ":SELECT results\n"
                     ":LOOKUPS\n"
                     ":VARNAME name\n"
                     ":X x\n"
                     ":Y y\n"
                     ":SELECT lookups\n"
                     ":VARLOOKUP\n"
                     ":VARID id\n"
                     ":VARNAME name\n"
                     ":SUB r_+region\n"
                     ":SELECT ids\n"
                     ":CONSTANTS\n"
                     ":VARID id\n"
                     ":VALUE v\n"
                     ":SELECT consts\n"),
            1)
      << shown_errors_text();
  EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
  // value_of shows what the next run will use and model_value_of what the loaded model holds.
  // After the read they differ for rate, 3 against 1, which shows that the changes are kept apart
  // from the model.
  EXPECT_EQ(value_of("rate"), 3.0f);
  EXPECT_EQ(value_of("growth[r_north]"), 0.5f);
  EXPECT_EQ(value_of("growth[r_south]"), 0.25f);
  EXPECT_EQ(model_value_of("rate"), 1.0f) << "the loaded model is not written";

  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("next") + "&MENU>RUN").c_str()), 1)
      << shown_errors_text(LEVEL_ERROR);
  int next = open_run_file(dir.file("next").c_str());
  ASSERT_GE(next, 0);
  std::vector<float> seen_north = run_series(next, "seen[r_north]"), seen_south = run_series(next, "seen[r_south]");
  close_loaded_run(next);
  ASSERT_EQ(seen_north.size(), 5u);
  ASSERT_EQ(seen_south.size(), 5u);
  for (size_t t = 0; t < 5; ++t) {
    // The lookup read from the database runs from (0,1) to (10,11), so at time t it gives 1 + t.
    // With history at 10, rate 3 and growth 0.5, seen[r_north] at time 0 is 10 * 3 + 1 + 0.5 =
    // 31.5. Each of the four reads contributes a term or factor, so one that was missed would
    // change the result. The sum is made in double and rounded once, as the engine does.
    float curve = 1.0f + float(t);
    EXPECT_EQ(seen_north[t], float(double(north[t]) * 3.0 + curve + 0.5)) << t;
    EXPECT_EQ(seen_south[t], float(double(south[t]) * 3.0 + curve + 0.25)) << t;
  }
  EXPECT_FALSE(run_changes_exist()) << "the run used the values read up";
}

// Named as the run's change files, a qdi file and a plain change file each
// record their data source for the constants and lookups they set; what
// neither sets records none.
std::vector<std::string> change_sources_seen;
// The callback set in the test below captures nothing, so the slots it asks about and the names it
// finds pass through these variables. The test fills them in before the run starts.
int32_t rate_slot_asked = -1, growth_slot_asked = -1, curve_record_asked = -1;

TEST_F(SqlLinkTest, ChangeFilesRecordTheirSourceForConstantsAndLookups) {
  write_source_run();
  ASSERT_EQ(load(write_model("target.qmf", settings_section(""), TARGET_MODEL)), 1);
  const std::string qdi = write_file("marks.qdi",
                                     ":CONNECT DSN=linkdb\n"
                                     ":DATA\n"
                                     ":VARNAME #history\n"
                                     ":SUB r_+region\n"
                                     ":TIME t\n"
                                     ":VALUE v\n"
                                     ":FIELD varname='level'\n"
                                     ":SELECT results\n"
                                     ":CONSTANTS\n"
                                     ":VARNAME varname\n"
                                     ":VALUE v\n"
                                     ":FIELD varname='rate'\n"
                                     ":SELECT results\n"
                                     ":LOOKUPS\n"
                                     ":VARNAME name\n"
                                     ":X x\n"
                                     ":Y y\n"
                                     ":SELECT lookups\n");
  const std::string cin = write_file("growth.cin", "growth[r_south] = 0.75\n");
  model_db target = current_model;
  // For a subscripted variable this is the slot of its first element; the others follow, so
  // growth[r_south] is at the slot of growth plus one. For curve, a lookup, the same field is the
  // number that lookup_data_source takes.
  auto slot_of = [&](const char* name) { return int32_t(var_record(target, symtab_lookup(target, name))[VR_SLOT]); };
  rate_slot_asked = slot_of("rate");
  growth_slot_asked = slot_of("growth");
  curve_record_asked = slot_of("curve");
  change_sources_seen.clear();
  sim_finished_callback = [](int when) {
    if (when != 0) return;
    // The order here fixes the indexes checked after the run: 0 is rate, 1 growth[r_south], 2
    // curve and 3 growth[r_north]. A source number of 0 means that no change file set the value
    // and is kept as an empty name.
    for (int number : {slot_data_source(rate_slot_asked), slot_data_source(growth_slot_asked + 1),
                       lookup_data_source(curve_record_asked), slot_data_source(growth_slot_asked)})
      change_sources_seen.push_back(number ? data_source_name(number) : "");
  };
  clear_shown_messages();
  const int result = run_command_text(("SIMULATE>CHGFILE|" + qdi + "," + cin + "&SIMULATE>RUNNAME|" +
                                       dir.file("marked") + "&MENU>RUN")
                                          .c_str());
  // Cleared before the assertion, since a failed ASSERT leaves the test at once and the callback
  // would stay set for the runs of later tests.
  sim_finished_callback = nullptr;
  ASSERT_EQ(result, 1) << shown_errors_text(LEVEL_ERROR);
  ASSERT_EQ(change_sources_seen.size(), 4u);
  // The run's source list names its sources as runs (by their stems).
  EXPECT_NE(change_sources_seen[0].find(dir.file("marks.")), std::string::npos) << change_sources_seen[0];
  EXPECT_NE(change_sources_seen[1].find(dir.file("growth.")), std::string::npos) << change_sources_seen[1];
  EXPECT_EQ(change_sources_seen[2], change_sources_seen[0]) << "the lookup from the qdi file";
  // The plain change file sets only the south element, so an empty name here shows that sources
  // are recorded for each element and not for the whole variable.
  EXPECT_EQ(change_sources_seen[3], "") << "growth[r_north] was not changed";
}

// SUB, TIME and the two FIELD lines choose the row, and BIND gives the value written to it: south
// at time 1 goes from 12 to 24. Were the scenario left out of the match, the 'base' row would
// change from 99 to 20, the doubled north level at time 0.
TEST_F(SqlLinkTest, UpdateWithBindChangesOnlyItsRows) {
  write_source_run();
  clear_shown_messages();
  ASSERT_EQ(run_qdo("update.qdo",
                    ":CONNECT DSN=linkdb\n"
                    ":DATASET it's\n"
                    ":DATA\n"
                    ":SUB r_+region=region\n"
                    ":TIME t\n"
                    ":BIND v=double[region]\n"
                    ":FIELD scenario='it''s'\n"
                    ":FIELD varname='level'\n"
                    ":UPDATE results\n"),
            1);
  EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
  int source = open_run_file(dir.file("it's").c_str());
  ASSERT_GE(source, 0);
  std::vector<float> doubled = run_series(source, "double[r_south]");
  close_loaded_run(source);
  std::vector<row> south = rows(database, "SELECT scenario, varname, region, t, v FROM results WHERE scenario = "
                                          "'it''s' AND varname = 'level' AND region = 'south' ORDER BY t");
  ASSERT_EQ(south.size(), 5u);
  for (size_t t = 0; t < 5; ++t) EXPECT_EQ(float(south[t].v), doubled[t]);
  std::vector<row> base = rows(database, "SELECT scenario, varname, region, t, v FROM results WHERE scenario = 'base'");
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].v, 99.0) << "another scenario's row of the same variable, region and time";
  std::vector<row> rate = rows(database, "SELECT scenario, varname, region, t, v FROM results WHERE varname = 'rate'");
  ASSERT_EQ(rate.size(), 1u);
  EXPECT_EQ(rate[0].v, 3.0);
}

TEST_F(SqlLinkTest, SecondConnectionOfATextUsesTheCompletedString) {
  const char* mark = ":CONNECT DSN=linkdb\n:EXECUTE INSERT INTO marks VALUES ('x', 'y', 'z', 1, 2)\n";
  ASSERT_EQ(run_qdo("make.qdo", ":CONNECT DSN=linkdb\n:EXECUTE CREATE TABLE marks (a TEXT, b TEXT, c TEXT, t REAL, v "
                                "REAL)\n"),
            1);
  // The string was remembered for "DSN=linkdb" and is asked for in other letter case, so the
  // lookup must ignore case.
  std::string completed = sql_remembered_connection("dsn=LINKDB");
  EXPECT_NE(completed.find("link.db"), std::string::npos) << "the driver's completed string names the database";
  // The data source now names another database; the same text connects as
  // the driver completed it the first time.
  point_source_at(ini_folder().file("other.db"));
  clear_shown_messages();
  ASSERT_EQ(run_qdo("mark.qdo", mark), 1);
  EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
  // The table marks exists only in link.db. Had the second connection read odbc.ini again, it
  // would have opened other.db and the INSERT would have found no such table.
  EXPECT_EQ(rows(database, "SELECT a, b, c, t, v FROM marks").size(), 1u);
  for (const shown_message& m : shown_messages()) EXPECT_EQ(m.text.find("link.db"), std::string::npos) << m.text;
}

// Plain lines make the statement of an empty EXECUTE and the variable list
// of INSERT; VARLIST keeps the list for the statement after the next.
TEST_F(SqlLinkTest, PlainLinesAndVariableLists) {
  write_source_run();
  clear_shown_messages();
  // The spellings vary on purpose: a keyword may be in lower case, and its value may follow a
  // space or an equals sign.
  const std::string columns = ":DATA\n:VARNAME b\n:SUB r_+c=region\n:TIME=t\n:value v\n";
  ASSERT_EQ(run_qdo("lists.qdo", ":connect DSN=linkdb\n"
                                 "CREATE TABLE forms\n"
                                 "  (a TEXT, b TEXT, c TEXT, t REAL, v REAL)\n"
                                 ":EXECUTE\n"
                                 ":DATASET it's\n" +
                                     columns + ":FIELD a='list'\nlevel[r_north]\ndouble[region]\n:VARLIST\n:INSERT forms\n" +
                                     columns + ":FIELD a='kept'\n:INSERT forms\n" + columns +
                                     ":FIELD a='dropped'\n:INSERT forms\n"),
            1);
  EXPECT_TRUE(shown_number(821)) << "the list went with the statement after VARLIST's";
  std::vector<row> listed = rows(database, "SELECT a, b, c, t, v FROM forms WHERE a = 'list' ORDER BY b, c, t");
  ASSERT_EQ(listed.size(), 15u) << "one element of level and both of double, five times each";
  // Sorted by variable, region and time, the fifteen rows fall into blocks of five: double north
  // from 0, double south from 5 and level north from 10. One row from each block is enough to
  // identify it.
  EXPECT_EQ(listed[0].b, "double");
  EXPECT_EQ(listed[5].c, "south");
  EXPECT_EQ(listed[10].b, "level");
  EXPECT_EQ(rows(database, "SELECT a, b, c, t, v FROM forms WHERE a = 'kept'").size(), 15u);
  EXPECT_EQ(rows(database, "SELECT a, b, c, t, v FROM forms WHERE a = 'dropped'").size(), 0u);
}

// Each faulty line reports its message and the rest of the file is read.
TEST_F(SqlLinkTest, FaultyLinesReportAndTheRestIsRead) {
  ASSERT_EQ(run_qdo("make.qdo", ":CONNECT DSN=linkdb\n"
                                ":EXECUTE CREATE TABLE marks (a TEXT, b TEXT, c TEXT, t REAL, v REAL)\n"
                                ":EXECUTE CREATE TABLE consts (name TEXT, v REAL)\n"
                                ":EXECUTE INSERT INTO consts VALUES ('growth', 0.75)\n"),
            1);
  ASSERT_EQ(load(write_model("target.qmf", settings_section(""), TARGET_MODEL)), 1);
  const std::string good_write = ":EXECUTE INSERT INTO marks VALUES ('ok', '', '', 0, 0)\n";
  // Takes the single row of consts, whose name column says 'growth', as the value of rate, because
  // "#rate" gives the name outright. The model's own rate is 1, so 0.75 can only come from this
  // section.
  const std::string good_read = ":CONSTANTS\n:VARNAME #rate\n:VALUE v\n:SELECT consts\n";
  // The file under test is before_connect, a CONNECT line, after_connect and then a line known to
  // work. A case puts its faulty line on the side of CONNECT where the fault arises, and
  // change_file chooses between a change file and a command file.
  struct bad_case {
    const char* name;
    bool change_file;
    std::string before_connect, after_connect;
    int message;
  };
  const bad_case cases[] = {
      {"unknown keyword", false, "", ":FROB results\n", 842},
      {"plain line in a change file", true, "", "SELECT * FROM consts\n", 841},
      {"INSERT in a change file", true, "", ":CONSTANTS\n:VARNAME name\n:VALUE v\nrate\n:INSERT consts\n", 845},
      {"EXECUTE that writes in a change file", true, "", ":EXECUTE DROP TABLE consts\n", 845},
      {"FIELD without =", false, "", ":FIELD scenario\n", 848},
      {"statement before CONNECT", false, ":CONSTANTS\n:VARNAME name\n:VALUE v\n:SELECT consts\n", "", 812},
      {"settings left before CONNECT", false, ":VALUE v\n", "", 800},
      {"bad SQL", false, "", ":EXECUTE NOT SQL AT ALL\n", 823},
      {"SELECT of a missing table", true, "", ":CONSTANTS\n:VARNAME name\n:VALUE v\n:SELECT missing\n", 824},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_shown_messages();
    std::string body = c.before_connect + ":CONNECT DSN=linkdb\n" + c.after_connect;
    if (c.change_file) {
      ASSERT_TRUE(setup_run_changes(-1));
      run_command_text(("SIMULATE>ADDCIN|" + write_file("bad.qdi", body + good_read)).c_str());
      EXPECT_EQ(value_of("rate"), 0.75f) << "the rest is read";
    } else {
      // Emptying marks makes the count below speak for this case alone: one row means that the
      // last line of bad.qdo was carried out. The messages are cleared again so that only those of
      // bad.qdo are looked at.
      run_qdo("clear.qdo", ":CONNECT DSN=linkdb\n:EXECUTE DELETE FROM marks\n");
      clear_shown_messages();
      run_qdo("bad.qdo", body + good_write);
      EXPECT_EQ(rows(database, "SELECT a, b, c, t, v FROM marks").size(), 1u) << "the rest is read";
    }
    EXPECT_TRUE(shown_number(c.message)) << shown_errors_text();
  }
  // Two of the change files tried to write to consts, one by INSERT and one by DROP TABLE. Exactly
  // one row left means that neither reached the database.
  EXPECT_EQ(rows(database, "SELECT name, name, name, v, v FROM consts").size(), 1u) << "no change file dropped it";
  // A statement that fails shows the driver's diagnostic below it.
  clear_shown_messages();
  run_qdo("bad.qdo", ":CONNECT DSN=linkdb\n:SELECT\n:EXECUTE NOT SQL\n");
  EXPECT_NE(shown_errors_text().find("syntax error"), std::string::npos) << shown_errors_text();

  // A connection the driver manager cannot make, and a missing file.
  clear_shown_messages();
  // The failed CONNECT is reported first, and the EXECUTE after it then reports that there is no
  // connection. The password in the connection text must not turn up in either message.
  run_qdo("nosource.qdo", ":CONNECT DSN=nosuch;PWD=secret\n:EXECUTE SELECT 1\n");
  EXPECT_TRUE(shown_number(839));
  EXPECT_TRUE(shown_number(812)) << "later statements find no connection";
  for (const shown_message& m : shown_messages()) EXPECT_EQ(m.text.find("secret"), std::string::npos) << m.text;
  clear_shown_messages();
  // Called directly and not through the command text, to see the function's own result for a file
  // that cannot be opened.
  EXPECT_EQ(sql_run_command_file(dir.file("missing.qdo").c_str()), -1);
  EXPECT_TRUE(shown_number(849));
}

// A variable whose name needs quotes ("net/gross" is a name, net/gross a
// division) is found when a file names it, written under its own name, and
// read back by that name.
TEST_F(SqlLinkTest, QuotedNamesAreFoundInBothDirections) {
  ASSERT_EQ(load(write_model("quoted.qmf", settings_section(""),
                             "{UTF-8}\n\"net/gross\" = Time * 2 ~~|\n\"share %\" = 1 ~~|\nplain = Time ~~|\n"
                             "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("quoted") + "&MENU>RUN").c_str()), 1)
      << shown_errors_text(LEVEL_ERROR);
  clear_shown_messages();
  ASSERT_EQ(run_qdo("quoted.qdo", ":CONNECT DSN=linkdb\n"
                                  ":EXECUTE CREATE TABLE forms (a TEXT, b TEXT, c TEXT, t REAL, v REAL)\n"
                                  ":DATASET quoted\n"
                                  ":DATA\n:VARNAME b\n:TIME t\n:VALUE v\n:FIELD a='list'\n\"net/gross\"\n\"plain\"\n"
                                  ":INSERT forms\n"
                                  ":DATA\n:TIME t\n:BIND v=\"net/gross\"\n:FIELD a='bound'\n:INSERT forms\n"
                                  ":EXECUTE INSERT INTO forms VALUES ('read', 'share %', '', 0, 0.5)\n"),
            1);
  EXPECT_EQ(shown_errors_text(LEVEL_WARNING), "");
  std::vector<row> listed = rows(database, "SELECT a, b, c, t, v FROM forms WHERE a = 'list' ORDER BY b, t");
  ASSERT_EQ(listed.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    // "net/gross" sorts before "plain", so rows 0 to 2 are Time * 2 and rows 3 to 5 are Time: row
    // 2 holds 4 and row 5 holds 2. The name plain is quoted in the command file without needing it
    // and is found all the same.
    EXPECT_EQ(listed[i].b, i < 3 ? "net/gross" : "plain") << "the model's name, without quotes";
    EXPECT_EQ(listed[i].v, double(i % 3) * (i < 3 ? 2 : 1)) << i;
  }
  std::vector<row> bound = rows(database, "SELECT a, b, c, t, v FROM forms WHERE a = 'bound' ORDER BY t");
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_EQ(bound[2].v, 4.0);
  clear_shown_messages();
  ASSERT_EQ(read_qdi("quoted.qdi", ":CONNECT DSN=linkdb\n:CONSTANTS\n:VARNAME b\n:VALUE v\n:FIELD a='read'\n"
                                   ":SELECT forms\n"),
            1)
      << shown_errors_text();
  // The database column holds the bare name, share %, while a reference written as an equation
  // needs the quotes; both must lead to the same variable. The model's own value is 1, so 0.5
  // comes from the row marked 'read'.
  EXPECT_EQ(value_of("\"share %\""), 0.5f);
}

}  // namespace
