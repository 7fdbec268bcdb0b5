// Run data exports read back: text tables by small parsers, DAT and DLIST
// lines, WK1 records by a record reader and XLS sheets by python3-xlrd.
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/shown_errors.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::shown_errors_text;

// 300 saved times: more than a BIFF2 row holds.
const char* const LONG_MODEL =
    "{UTF-8}\n"
    "x = Time * 1.5 ~~|\n"
    "FINAL TIME = 299 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// Splits on one character and keeps empty parts: "a,,b" gives "a", "" and "b", and an empty string
// gives one empty part, so the result always has a first element. Text that ends with the
// separator gives an empty last part, which the line counts below (13 for a transposed table, 7
// after appending) include.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// Rows of a separated table: name -> cells after the name.
std::map<std::string, std::vector<std::string>> table_of(const std::string& text, char sep) {
  std::map<std::string, std::vector<std::string>> rows;
  for (const std::string& line : split(text, '\n')) {
    // The part after the final newline is empty and would otherwise become a row named "".
    if (line.empty()) continue;
    std::vector<std::string> cells = split(line, sep);
    // A name that occurs again replaces the row read before it, so a table appended to itself
    // looks the same here as a single one; the append checks count lines or compare the text
    // instead.
    rows[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
  }
  return rows;
}

// Does not detect bad cells: strtof turns an empty cell or plain text into 0. A missing row shows
// up by its size instead, since looking up an absent name in the map gives an empty vector.
std::vector<float> numbers(const std::vector<std::string>& cells) {
  std::vector<float> v;
  for (const std::string& c : cells) v.push_back(std::strtof(c.c_str(), nullptr));
  return v;
}

// The run's values as "%g" writes them: six significant digits.
std::vector<float> printed(const std::vector<float>& values) {
  // Text exports are compared with these rounded values, because a float can hold more digits than
  // "%g" prints: 1234567 is written as 1.23457e+06 and reads back as 1234570. Comparing with the
  // unrounded series would fail on such values.
  std::vector<float> v;
  for (float x : values) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(x));
    v.push_back(std::strtof(text, nullptr));
  }
  return v;
}

// One cell with its row and column counted from 0. Only one of label and number is meaningful, as
// is_label tells; the other is left empty or 0. A label keeps the alignment mark in front of its
// text, so the name stock is found as "'stock".
struct wk1_cell {
  int row, column;
  std::string label;
  double number;
  bool is_label;
};

// The cells of a WK1 file; empty when its records do not fit or it lacks
// the start and end records.
std::vector<wk1_cell> wk1_cells(const std::string& b) {
  std::vector<wk1_cell> cells;
  // Reads two bytes, low byte first. The casts to uint8_t matter where char is signed: a byte of
  // 0x80 or more would otherwise extend its sign into the high bits.
  auto u16 = [&](size_t at) { return int(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); };
  // Ten bytes is the least a file can have: a start record (4 bytes of header, 2 of body) and an
  // end record of 4 bytes. The start record has opcode 0.
  if (b.size() < 10 || u16(0) != 0) return {};
  size_t at = 0;
  while (at + 4 <= b.size()) {
    // A record is an opcode, the length of its body and the body, so the next record lies 4 +
    // length bytes further on.
    int op = u16(at), length = u16(at + 2);
    if (at + 4 + size_t(length) > b.size()) return {};
    // Opcode 15 is a label. Its body starts with a format byte at offset 4 of the record, then
    // come the column at 5, the row at 7 and the text at 9, which ends at its zero byte.
    if (op == 15) cells.push_back({u16(at + 7), u16(at + 5), std::string(b.data() + at + 9), 0, true});
    if (op == 14) {
      double v;
      // A number record (opcode 14) has the same layout with an 8-byte double at offset 9. The
      // bytes are copied because that position need not be aligned for a double; this relies on
      // the host storing doubles low byte first, as the file does.
      std::memcpy(&v, b.data() + at + 9, 8);
      cells.push_back({u16(at + 7), u16(at + 5), "", v, false});
    }
    // The end record must close the file exactly: bytes after it make the result empty, just like
    // a missing end record.
    if (op == 1) return at + 4 == b.size() ? cells : std::vector<wk1_cell>{};
    at += 4 + size_t(length);
  }
  return {};
}

// Starts its tests from a run of the test model stored as r.qdf. The expected values come from
// that run file and not from constants, so the tests check that an export agrees with the run,
// whatever the model computes.
class RunExportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    // The two commands joined by "&" go in this order because the run is stored under the name set
    // before it starts.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("r") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    int run = open_run_file(dir.file("r.qdf").c_str());
    stock = run_series(run, "stock");
    inflow = run_series(run, "inflow");
    // Saved at times 0 to 10, so an index into stock or inflow is also the time of that value. The
    // tests below rely on this.
    ASSERT_EQ(stock.size(), 11u);
    // Drops what loading and running may have shown, so that a test sees only the messages of its
    // export.
    clear_shown_messages();
  }
  // Runs "MENU>command|r.qdf|arguments" and returns its result, 1 for success and 0 for failure.
  // The arguments start with the output path; a save list and option letters follow, separated by
  // "|". Messages are cleared first, so those found afterwards belong to this export.
  int export_as(const std::string& command, const std::string& arguments) {
    clear_shown_messages();
    return run_command_text(("MENU>" + command + "|" + dir.file("r.qdf") + "|" + arguments).c_str());
  }
  // The cells python3-xlrd reads from an xls file, one "row,column,value"
  // line each, and the sheet's size as "size rows columns".
  std::string xlrd_cells(const std::string& path) {
    std::string out = dir.file("cells.txt");
    // Cells of type 0 are empty and are left out, but still count in the size line. Numbers come
    // from xlrd as Python floats, so a whole number is printed with a decimal: 381 appears as
    // "381.0".
    std::string script =
        "import xlrd,sys\n"
        "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "o=open(sys.argv[2],'w')\n"
        "o.write('size %d %d\\n'%(s.nrows,s.ncols))\n"
        "[o.write('%d,%d,%s\\n'%(r,c,s.cell_value(r,c))) for r in range(s.nrows) for c in range(s.ncols) "
        "if s.cell_type(r,c)!=0]\n";
    std::string py = dir.file("read.py");
    std::ofstream(py) << script;
    int rc = std::system(("/usr/bin/python3 " + py + " " + path + " " + out + " 2>" + dir.file("py.err")).c_str());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. A failing script shows its error output here.
    EXPECT_EQ(rc, 0) << file_text(dir.file("py.err"));
    return file_text(out);
  }
  std::vector<float> stock, inflow;
};

TEST_F(RunExportTest, TextTablesReadBack) {
  struct table_case {
    const char* command;
    const char* file;
    char separator;
  };
  const table_case cases[] = {{"QDF2CSV", "out.csv", ','}, {"QDF2TAB", "out.tab", '\t'}};
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(export_as(c.command, dir.file(c.file)), 1) << shown_errors_text();
    auto rows = table_of(file_text(dir.file(c.file)), c.separator);
    EXPECT_EQ(numbers(rows["Time"]), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(numbers(rows["stock"]), printed(stock));
    EXPECT_EQ(numbers(rows["inflow"]), printed(inflow));
    // A constant has one cell and is not repeated for the eleven times.
    EXPECT_EQ(rows["rate"], (std::vector<std::string>{"0.5"}));
    EXPECT_EQ(rows["price[south]"], (std::vector<std::string>{"2"}));
  }
}

TEST_F(RunExportTest, DatAndDlistLines) {
  ASSERT_EQ(export_as("QDF2DAT", dir.file("out.dat")), 1) << shown_errors_text();
  std::string dat = file_text(dir.file("out.dat"));
  EXPECT_EQ(dat.find("Time\n"), std::string::npos) << "DAT writes no time rows";
  size_t at = dat.find("stock\n");
  ASSERT_NE(at, std::string::npos) << dat;
  // The text is cut where the variable's name stands, so lines[0] is the name and lines[t + 1]
  // holds the time and value of point t.
  std::vector<std::string> lines = split(dat.substr(at), '\n');
  for (size_t t = 0; t < stock.size(); ++t) {
    std::vector<std::string> cells = split(lines[t + 1], '\t');
    ASSERT_EQ(cells.size(), 2u) << lines[t + 1];
    EXPECT_EQ(std::strtof(cells[0].c_str(), nullptr), float(t));
    EXPECT_EQ(std::strtof(cells[1].c_str(), nullptr), printed(stock)[t]);
  }

  ASSERT_EQ(export_as("QDF2DLIST", dir.file("out.txt")), 1) << shown_errors_text();
  std::vector<std::string> dlist = split(file_text(dir.file("out.txt")), '\n');
  EXPECT_EQ(dlist[0], "Variable\tTime\tValue");
  std::vector<float> read;
  for (const std::string& line : dlist) {
    std::vector<std::string> cells = split(line, '\t');
    // Cell 2 is read only on lines named stock; the empty part after the last newline has just
    // cell 0.
    if (cells[0] == "stock") read.push_back(std::strtof(cells[2].c_str(), nullptr));
  }
  EXPECT_EQ(read, printed(stock));
}

TEST_F(RunExportTest, OptionsSaveListAndPoints) {
  std::ofstream(dir.file("keep.lst")) << "! only these\nstock\nrate\n";
  // A save list writes only its rows.
  ASSERT_EQ(export_as("QDF2CSV", dir.file("listed.csv") + "|" + dir.file("keep.lst")), 1) << shown_errors_text();
  auto rows = table_of(file_text(dir.file("listed.csv")), ',');
  // Time, stock and rate: the time row is added without being named in the list, and the line that
  // begins with "!" is skipped as a comment.
  EXPECT_EQ(rows.size(), 3u) << file_text(dir.file("listed.csv"));
  EXPECT_EQ(numbers(rows["stock"]), printed(stock));
  // "E": decimal commas, the separators kept.
  ASSERT_EQ(export_as("QDF2CSV", dir.file("comma.csv") + "|E"), 1) << shown_errors_text();
  // Searched for in the raw text, because splitting at commas would break the value 0,5 into two
  // cells.
  EXPECT_NE(file_text(dir.file("comma.csv")).find("\nrate,0,5\n"), std::string::npos)
      << file_text(dir.file("comma.csv"));
  // "!" leaves the time rows out only where a save list names the rows;
  // interval 2 from 2 to 6 keeps 2, 4 and 6.
  ASSERT_EQ(export_as("QDF2TAB", dir.file("some.tab") + "|" + dir.file("keep.lst") + "|!|2|2|6"), 1)
      << shown_errors_text();
  rows = table_of(file_text(dir.file("some.tab")), '\t');
  EXPECT_EQ(rows.count("Time"), 0u);
  // The last three arguments are the interval, the first time and the last time. The run is saved
  // once per time unit from 0, so those times are also the indexes.
  EXPECT_EQ(numbers(rows["stock"]), printed({stock[2], stock[4], stock[6]}));
  // ":" extra cells after the name, "!" standing for the run.
  ASSERT_EQ(export_as("QDF2CSV", dir.file("extra.csv") + "|:from !"), 1) << shown_errors_text();
  rows = table_of(file_text(dir.file("extra.csv")), ',');
  ASSERT_FALSE(rows["stock"].empty());
  // The "!" becomes the name of the run without its folder and extension: r for r.qdf.
  EXPECT_EQ(rows["stock"][0], "from r");
  // "+" appends to the text file.
  ASSERT_EQ(export_as("QDF2CSV", dir.file("listed.csv") + "|" + dir.file("keep.lst") + "|+"), 1);
  EXPECT_EQ(split(file_text(dir.file("listed.csv")), '\n').size(), 7u) << "three rows twice and the last newline";
}

TEST_F(RunExportTest, Worksheets) {
  ASSERT_EQ(export_as("QDF2WK1", dir.file("out.wk1")), 1) << shown_errors_text();
  std::vector<wk1_cell> cells = wk1_cells(file_text(dir.file("out.wk1")));
  ASSERT_FALSE(cells.empty());
  int stock_row = -1;
  // The row is looked up by its label first, as its position depends on what else the run holds;
  // the numbers in that row are then collected in file order.
  for (const wk1_cell& c : cells)
    if (c.is_label && c.column == 0 && c.label == "'stock") stock_row = c.row;
  ASSERT_GE(stock_row, 0);
  std::vector<float> read;
  for (const wk1_cell& c : cells)
    if (!c.is_label && c.row == stock_row) read.push_back(float(c.number));
  // Compared without rounding, unlike the text tables: the sheet stores binary doubles, which hold
  // a float exactly.
  EXPECT_EQ(read, stock);

  ASSERT_EQ(export_as("QDF2XLS", dir.file("out.xls")), 1) << shown_errors_text();
  std::string xls = xlrd_cells(dir.file("out.xls"));
  std::vector<std::string> lines = split(xls, '\n');
  // Despite its name this is the row index of stock. atoi stops at the first comma, so "3,0,stock"
  // gives 3. A result of 0 means that no such line was found, which the check after the loop
  // refuses.
  int rows = 0;
  for (const std::string& l : lines)
    if (l.find(",0,stock") != std::string::npos) rows = std::atoi(l.c_str());
  ASSERT_GT(rows, 0) << xls;
  // Column 0 holds the name, so the value at time t is in column t + 1. Only the first four
  // characters are compared, because to_string writes six decimals and Python does not: 100.000000
  // and 100.0 share "100.".
  for (size_t t = 0; t < stock.size(); ++t)
    EXPECT_NE(xls.find(std::to_string(rows) + "," + std::to_string(t + 1) + "," + std::to_string(stock[t]).substr(0, 4)),
              std::string::npos)
        << t << "\n" << xls;

  // Appending continues after the last row and updates the dimensions.
  int before = 0, after = 0;
  std::sscanf(lines[0].c_str(), "size %d", &before);
  ASSERT_EQ(export_as("QDF2XLS", dir.file("out.xls") + "|+"), 1) << shown_errors_text();
  std::string appended = xlrd_cells(dir.file("out.xls"));
  std::sscanf(appended.c_str(), "size %d", &after);
  // The same run is written a second time, so the sheet doubles and the second stock row lies
  // exactly the old row count below the first. With 8 rows and stock in row 5, the copy would be
  // in row 13.
  EXPECT_EQ(after, 2 * before) << appended;
  EXPECT_NE(appended.find(std::to_string(rows + before) + ",0,stock"), std::string::npos) << appended;
}

TEST_F(RunExportTest, XlsRowsStopAt255Values) {
  // This run has 300 saved times, 0 to 299, which is 45 more than the 255 values a row takes after
  // its name.
  std::string model = write_model("long.qmf", settings_section(""), LONG_MODEL);
  ASSERT_EQ(load(model), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("long") + "&MENU>RUN").c_str()), 1);
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("MENU>QDF2XLS|" + dir.file("long.qdf") + "|" + dir.file("long.xls")).c_str()), 1);
  int limit_messages = 0;
  // Messages are counted and not just looked for, since several rows are too long and a warning
  // for each of them would also pass a plain search.
  for (const shown_message& m : shown_messages())
    if (m.text.find(message_text(1954)) != std::string::npos) ++limit_messages;
  EXPECT_EQ(limit_messages, 1) << "once per export";
  std::string xls = xlrd_cells(dir.file("long.xls"));
  int rows = 0, columns = 0;
  std::sscanf(xls.c_str(), "size %d %d", &rows, &columns);
  EXPECT_EQ(columns, 256) << "the name and 255 values";
  // The last value kept: column 1 is time 0, so column 255 is time 254, and 254 * 1.5 = 381.
  EXPECT_NE(xls.find(",255,381.0"), std::string::npos) << "x at time 254 in column 255";
  // The dimensions record at byte 14: rows written + 1, values + 2.
  std::string bytes = file_text(dir.file("long.xls"));
  ASSERT_GT(bytes.size(), 26u);
  auto u16 = [&](size_t at) { return int(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)); };
  // Byte 14 holds the opcode of the record, which is 0 for dimensions in BIFF2. Its length follows
  // at 16 and the body starts at 18 with the first row, so the row limit is at 20 and the column
  // limit at 24. The column limit is 257 although xlrd counts 256 columns.
  EXPECT_EQ(u16(14), 0);
  EXPECT_EQ(u16(20), rows + 1);
  EXPECT_EQ(u16(24), 257);
}

// "*" turns rows into columns (a line of names, then a line per point);
// appended, the new columns go beside the old file's lines, which is kept as
// a backup. "[" writes the subscript elements into columns of their own.
TEST_F(RunExportTest, TransposedTablesAndElementColumns) {
  std::ofstream(dir.file("keep.lst")) << "stock\nrate\n";
  ASSERT_EQ(export_as("QDF2CSV", dir.file("t.csv") + "|" + dir.file("keep.lst") + "|*"), 1) << shown_errors_text();
  std::vector<std::string> lines = split(file_text(dir.file("t.csv")), '\n');
  ASSERT_EQ(lines.size(), 13u) << "names, eleven points, the last newline";
  EXPECT_EQ(lines[0], "Time,stock,rate");
  for (size_t t = 0; t < stock.size(); ++t) {
    SCOPED_TRACE(t);
    const std::vector<std::string> cells = split(lines[t + 1], ',');
    // Still three cells after the first point: the line keeps its last separator when the value of
    // rate is left out, so "1,100," splits into "1", "100" and "".
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(std::strtof(cells[0].c_str(), nullptr), float(t));
    EXPECT_EQ(std::strtof(cells[1].c_str(), nullptr), printed(stock)[t]);
    EXPECT_EQ(cells[2], t == 0 ? "0.5" : "") << "a single value at the first point only";
  }
  ASSERT_EQ(export_as("QDF2CSV", dir.file("t.csv") + "|" + dir.file("keep.lst") + "|+*"), 1) << shown_errors_text();
  const std::vector<std::string> appended = split(file_text(dir.file("t.csv")), '\n');
  ASSERT_EQ(appended.size(), lines.size());
  // The appended table brings its own Time column, so the first line becomes
  // "Time,stock,rate,Time,stock,rate". The loop stops before the last part, which is the empty one
  // after the final newline and has no columns to double.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(appended[i], lines[i] + "," + lines[i]);
  std::string old;
  for (size_t i = 0; i + 1 < lines.size(); ++i) old += lines[i] + "\n";
  EXPECT_EQ(file_text(dir.file("t.csv.bak")), old) << "the old table kept";

  ASSERT_EQ(export_as("QDF2TAB", dir.file("e.tab") + "|["), 1) << shown_errors_text();
  const std::string tab = file_text(dir.file("e.tab"));
  EXPECT_NE(tab.find("\nprice\tnorth\t1\n"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\nprice\tsouth\t2\n"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\nrate\t\t0.5\n"), std::string::npos) << "an empty element column" << tab;
  // rfind with position 0 matches only at the start of the text. The time row has an empty element
  // column too, hence the two tabs before its first value.
  EXPECT_EQ(tab.rfind("Time\t\t0\t1\t", 0), 0u) << tab;

  // Worksheets: the variable's cells go down its column.
  ASSERT_EQ(export_as("QDF2WK1", dir.file("t.wk1") + "|" + dir.file("keep.lst") + "|*"), 1) << shown_errors_text();
  std::vector<float> read;
  for (const wk1_cell& c : wk1_cells(file_text(dir.file("t.wk1")))) {
    if (c.is_label) {
      // In a transposed sheet the names fill row 0. Time takes column 0, so stock, the first name
      // of the save list, is in column 1.
      EXPECT_EQ(c.row, 0) << c.label;
      if (c.label == "'stock") {
        EXPECT_EQ(c.column, 1);
      }
    } else if (c.column == 1) {
      read.push_back(float(c.number));
    }
  }
  EXPECT_EQ(read, stock);
  ASSERT_EQ(export_as("QDF2XLS", dir.file("t.xls") + "|" + dir.file("keep.lst") + "|*"), 1) << shown_errors_text();
  const std::string xls = xlrd_cells(dir.file("t.xls"));
  // One row of names and eleven points, by the columns Time, stock and rate.
  EXPECT_EQ(xls.rfind("size 12 3\n", 0), 0u) << xls;
  EXPECT_NE(xls.find("\n0,1,stock\n"), std::string::npos) << xls;
  EXPECT_NE(xls.find("\n1,2,0.5\n"), std::string::npos) << xls;
  // The newline in front ties the match to a whole row number; without it "1,1," would also be
  // found inside "11,1,".
  for (size_t t = 0; t < stock.size(); ++t)
    EXPECT_NE(xls.find("\n" + std::to_string(t + 1) + ",1," + std::to_string(stock[t]).substr(0, 4)),
              std::string::npos)
        << t << "\n" << xls;
}

// The export dialog: the run is chosen first; the dialog starts with the
// run's name as the output and DAT, follows the format chosen with what it
// allows, and its OK gives the export its arguments.
TEST_F(RunExportTest, ExportDialogGivesTheArguments) {
  // The run is chosen through the file layer's dialog link, which the engine
  // fills when it starts; this test does not start it.
  struct file_dialog_link {
    // The initializer saves the old link before the constructor body replaces it, and the
    // destructor puts it back even when a failed ASSERT leaves the test early. Otherwise later
    // tests in the same process would keep this dialog.
    const char* (*kept)(const char*, const char*, int) = vfile_links.file_dialog;
    file_dialog_link() { vfile_links.file_dialog = file_dialog_for_file_type; }
    ~file_dialog_link() { vfile_links.file_dialog = kept; }
  } link;
  // Filled in while the dialog is open and checked after the command has returned. The flags start
  // as the opposite of what is expected, so the checks fail if the dialog never opened.
  struct seen_state {
    std::string output;
    bool dat = false, names = false, times = false, editor = false, comma_for_dat = true, comma_for_csv = false;
    std::string edited_list;
    bool extra_checked = false;
  } seen;
  // Prepares the replies to the file dialog and to the export dialog after it. It must be called
  // before the command, which does not return until its dialogs are closed.
  auto answer = [&](bool ok) {
    plat_ui_action pick;
    pick.type = plat_ui_action::pick_path;
    pick.text = plat_utf8_to_utf16(dir.file("r.qdf"));
    plat_responder_add(delvo_test::rule(PLAT_UI_FILE_OPEN, {pick}, {}, 1));
    // ok is captured by copy because this code runs after answer has returned and its parameter is
    // gone; seen and the fixture outlive the command and can be taken by reference.
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&, ok](HWND dialog) {
                                                       char text[512] = {};
                                                       // The starting state is read before anything is
                                                       // changed, since the steps below alter the format,
                                                       // the boxes and the output.
                                                       utf8_get_dlg_item_text(dialog, 497, text, sizeof text);
                                                       seen.output = text;
                                                       seen.dat = IsDlgButtonChecked(dialog, 489) == BST_CHECKED;
                                                       seen.names = IsDlgButtonChecked(dialog, 510) == BST_CHECKED;
                                                       seen.times = IsDlgButtonChecked(dialog, 511) == BST_CHECKED;
                                                       seen.editor = IsWindowEnabled(GetDlgItem(dialog, 507));
                                                       // Done only in the pass that is cancelled, so the
                                                       // second pass exports without the edited list.
                                                       if (!ok) {
                                                         // The save-list editor on the list named: what
                                                         // it writes becomes the export's list.
                                                         delvo_test::type_into(dialog, 508, plat_utf8_to_utf16(dir.file("picked")));
                                                         plat_ui_rule list_rule = delvo_test::rule(
                                                             PLAT_UI_DIALOG, {delvo_test::run([](HWND editor) {
                                                               delvo_test::type_into(editor, 1089, u"stock");
                                                               delvo_test::click_item(editor, 1082);
                                                               delvo_test::click_item(editor, IDOK);
                                                             })},
                                                             {}, 1);
                                                         // The template id limits the rule to the list
                                                         // editor. The rule has to be in place before the
                                                         // click on 507 below, which opens the editor.
                                                         list_rule.template_id = 196;
                                                         plat_responder_add(std::move(list_rule));
                                                         WNDCLASSW wc{};
                                                         // The list's window class is registered only if it
                                                         // does not exist yet, and is removed again only if
                                                         // this test registered it, so a class set up by
                                                         // someone else stays.
                                                         const bool registered =
                                                             !GetClassInfoW(nullptr, u"Trevik_longlist", &wc) &&
                                                             register_window_classes() == 1;
                                                         delvo_test::click_item(dialog, 507);
                                                         if (registered) unregister_window_classes();
                                                         char list[512] = {};
                                                         utf8_get_dlg_item_text(dialog, 508, list, sizeof list);
                                                         seen.edited_list = list;
                                                       }
                                                       // Read once while DAT is still chosen and again
                                                       // after the click that selects CSV; the order of
                                                       // these lines is what tells the two formats apart.
                                                       seen.comma_for_dat = IsWindowEnabled(GetDlgItem(dialog, 495));
                                                       delvo_test::click_item(dialog, 1821);
                                                       seen.comma_for_csv = IsWindowEnabled(GetDlgItem(dialog, 495));
                                                       delvo_test::type_into(dialog, 487, u"from !");
                                                       seen.extra_checked = IsDlgButtonChecked(dialog, 486) == BST_CHECKED;
                                                       // Typing has just checked this box. It is cleared
                                                       // again so that the second pass can show that the
                                                       // text is not exported while the box is off.
                                                       if (IsDlgButtonChecked(dialog, 486) == BST_CHECKED)
                                                         delvo_test::click_item(dialog, 486);
                                                       // A click toggles the box, so its state is looked at
                                                       // first; clicking regardless would clear it if it
                                                       // were already set.
                                                       if (IsDlgButtonChecked(dialog, 512) != BST_CHECKED)
                                                         delvo_test::click_item(dialog, 512);
                                                       delvo_test::type_into(dialog, 497, plat_utf8_to_utf16(dir.file("d.csv")));
                                                       delvo_test::click_item(dialog, ok ? IDOK : IDCANCEL);
                                                     })},
                                      {}, 1);
    r.template_id = 157;
    plat_responder_add(std::move(r));
  };
  // The menu's export dialog starts with DAT; a command without arguments
  // starts with its own format.
  answer(false);
  EXPECT_EQ(do_menu_command(547), 0) << "cancelled";
  // The output path was typed in before cancelling, yet nothing is written there. The list saved
  // in the editor does remain, because the editor's own OK had already written it.
  EXPECT_EQ(vfile_exists(dir.file("d.csv").c_str(), 1), VF_ABSENT);
  EXPECT_EQ(seen.output, dir.file("r"));
  EXPECT_TRUE(seen.dat);
  EXPECT_TRUE(seen.names);
  EXPECT_TRUE(seen.times);
  EXPECT_TRUE(seen.editor);
  EXPECT_EQ(seen.edited_list, dir.file("picked.lst"));
  EXPECT_EQ(file_text(dir.file("picked.lst")), "stock\n");
  EXPECT_FALSE(seen.comma_for_dat);
  EXPECT_TRUE(seen.comma_for_csv);
  EXPECT_TRUE(seen.extra_checked) << "typing extra text checks its box";

  answer(true);
  ASSERT_EQ(run_command_text("MENU>QDF2DAT"), 1) << shown_errors_text();
  const std::vector<std::string> lines = split(file_text(dir.file("d.csv")), '\n');
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Time,", 0), 0u) << "transposed CSV: " << lines[0];
  EXPECT_EQ(lines[0].find("from r"), std::string::npos) << "the extra text was switched off";
}

// DLIST with "[": one column per subscript range of the exported names,
// sorted by name; a variable fills the columns of its ranges, a scalar
// leaves them empty; a save list narrows the columns to its variables'.
TEST_F(RunExportTest, DlistRangeColumns) {
  // The rows of pop follow region and its columns age, so pop[north,young] is 1, pop[north,old] is
  // 2, pop[south,young] is 3 and pop[south,old] is 4.
  const char* const RANGES_MODEL =
      "{UTF-8}\n"
      "region : north, south ~~|\n"
      "age : young, old ~~|\n"
      "pop[region, age] = 1, 2; 3, 4; ~~|\n"
      "share[age] = 0.25, 0.75 ~~|\n"
      "x = Time ~~|\n"
      "FINAL TIME = 1 ~~|\n"
      "INITIAL TIME = 0 ~~|\n"
      "SAVEPER = 1 ~~|\n"
      "TIME STEP = 1 ~~|\n";
  ASSERT_EQ(load(write_model("ranges.qmf", settings_section(""), RANGES_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("g") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  const std::string run = dir.file("g.qdf");
  ASSERT_EQ(run_command_text(("MENU>QDF2DLIST|" + run + "|" + dir.file("g.txt") + "|[").c_str()), 1)
      << shown_errors_text();
  const std::string all = file_text(dir.file("g.txt"));
  const std::vector<std::string> lines = split(all, '\n');
  // Sorted by name, age comes before region although pop declares region first, so the elements of
  // pop are written in the reverse of their subscript order.
  EXPECT_EQ(lines[0], "Variable\tage\tregion\tTime\tValue");
  for (const char* expected : {"\npop\tyoung\tnorth\t0\t1\n", "\npop\told\tsouth\t0\t4\n",
                               "\nshare\told\t\t0\t0.75\n", "\nx\t\t\t1\t1\n"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << all;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      // Empty range columns still count: a line of x has two of them between its name and its
      // time, and so keeps five cells.
      EXPECT_EQ(split(line, '\t').size(), 5u) << line;
    }
  }

  std::ofstream(dir.file("share.lst")) << "share\n";
  ASSERT_EQ(run_command_text(("MENU>QDF2DLIST|" + run + "|" + dir.file("s.txt") + "|" + dir.file("share.lst") + "|[")
                                 .c_str()),
            1)
      << shown_errors_text();
  // The region column is gone because share has only age. As a constant, share is listed once per
  // element, at time 0, although the run is saved at 0 and 1.
  EXPECT_EQ(file_text(dir.file("s.txt")),
            "Variable\tage\tTime\tValue\nshare\tyoung\t0\t0.25\nshare\told\t0\t0.75\n");
}

TEST_F(RunExportTest, FailuresKeepEarlierFiles) {
  // An output that cannot be created.
  EXPECT_EQ(export_as("QDF2CSV", dir.file("missing/out.csv")), 0);
  EXPECT_TRUE(shown_number(1973)) << shown_errors_text(0);
  // A save list that cannot be opened, and a name the run lacks.
  EXPECT_EQ(export_as("QDF2CSV", dir.file("a.csv") + "|" + dir.file("none.lst")), 0);
  EXPECT_TRUE(shown_number(1972));
  std::ofstream(dir.file("odd.lst")) << "nothing\nstock\n";
  // A name that the run lacks is reported, but the export goes on and returns 1. A list that
  // cannot be opened, as above, ends it with 0.
  EXPECT_EQ(export_as("QDF2CSV", dir.file("a.csv") + "|" + dir.file("odd.lst")), 1);
  EXPECT_TRUE(shown_number(1976));
  // An xls file that is not a BIFF2 sheet is not appended to, and stays.
  std::ofstream(dir.file("text.xls")) << "not a sheet";
  EXPECT_EQ(export_as("QDF2XLS", dir.file("text.xls") + "|+"), 0);
  EXPECT_EQ(file_text(dir.file("text.xls")), "not a sheet");
}

}  // namespace
