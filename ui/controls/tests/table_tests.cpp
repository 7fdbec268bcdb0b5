// The table control and its settings records: records of each version pair
// built by hand, damaged records, the time-series and subscripted-constants
// fills, value texts (number formats, thousands grouping, substitutes),
// the script verbs and formatting instructions, cell editing, the table
// commands, the CSV text and printing to the recording and PDF printers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/table/table.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// ---------------------------------------------------------------- records

constexpr int kTableSentinel = 0x5A5A5A5A;

// The file is rewound first because writing leaves its position at the end, where a read would
// return nothing. Callers close their archive before this, since an archive holds bytes back in
// its buffer until it is flushed.
std::vector<BYTE> TableFileBytes(CMemFile& file) {
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// A row definition as a writer of 51/`build` wrote it, field by field.
void WriteTableRowRecord(CArchive& ar, int build, int extra_reserved_ints) {
  // The C++ type of each value written here decides how many bytes it takes, so the literals are
  // part of the layout: 2.0 further down goes in as a double, 2.5f as a float, and a plain 0 as an
  // int. Changing a literal's type shifts every field behind it.
  ar << CString(u"@x@") << CString(u"Title") << CString(u"price[north]") << CString(u"%.1f");
  // Each test on `build` adds a field from the first build that carries it. For an older build
  // nothing is written, and the reader must supply a default: at 264 the field is absent and the
  // test expects 1, from 265 on it reads the 0 written here.
  if (build >= 265) ar << 0;                                            // use default format
  ar << static_cast<DWORD>(0x00FF00) << 0 << 0 << 30 << 40 << 0 << 1 << 0;  // fill .. use custom series
  if (build >= 262) ar << 1;                                            // time row
  WriteLogFont(ar, MakeFont(u"Row", -12, 700));
  ar << static_cast<DWORD>(0x0000FF) << 0;
  if (build >= 313) ar << 2;  // cell alignment
  if (build >= 318) {
    ar << 7 << 1 << 8 << 3 << 2 << 1;  // A, expansion, D, run number, plot order, graph runs
    ar << CString(u"run1") << CString(u"$") << CString(u" m") << CString(u"ra") << CString(u"rb");
    ar << 11 << 12 << 13 << 14 << 15 << 1;  // E .. I, override enabled
    ar << 1 << 2.0 << CString(u"High");     // one substitute
  }
  if (build >= 332) {
    ar << 0;                            // strings
    // Addition binds tighter than <<, so this writes the length of the list first and then its
    // integers. With no extras the list is 3, 21, 22, 4; with two extras it is 5, 21, 22, 4, 99,
    // 99.
    ar << 3 + extra_reserved_ints << 21 << 22 << 4;  // B, C, row type
    for (int i = 0; i < extra_reserved_ints; ++i) ar << 99;
    ar << 1 << 1;                       // show workbench variable
    ar << 1 << 2.5f;                    // single value
    ar << 0 << 0 << 0;
  }
}

void WriteTableFormatRecord(CArchive& ar, int build) {
  ar << 0 << static_cast<DWORD>(0x123456);
  WriteLogFont(ar, MakeFont(u"Fmt", -10, 400));
  ar << 9 << CString(u"Disable") << static_cast<DWORD>(0xABCDEF) << 0 << 25 << 3;
  if (build >= 317) {
    ar << 0 << 5 << 2 << 1 << 1 << 0 << 1 << 6;
    for (int i = 0; i < 5; ++i) ar << CString(u"r");
    // The bytes hold "Off" from 317 on, yet the load test expects "N/A" at 317 and 430 and "Off"
    // at 436. The reader therefore takes this text over only for later builds, and the string must
    // still be consumed for the earlier ones.
    ar << CString(u"Off");
  }
  if (build >= 318) ar << 1 << 0;
  if (build >= 332) ar << 0 << 0 << 0 << 0 << 0 << 0 << 0;
}

// Puts together a whole table record for `build` with one row and, from 314 on, one formatting
// instruction, then a sentinel that is not part of the record. The defaults give a normal record;
// the two optional arguments make the odd ones, an empty default format or a background list of
// another length.
std::vector<BYTE> TableBytes(int build, const char16_t* default_format = u"%.3f", int background_count = 1) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar << CString(default_format) << 1;
  ar << 1 << 1 << 0 << 0 << 1 << 1 << 1 << 0;
  // This is the row count and must match the number of row records that follow. The same holds for
  // the 1 in front of the formatting instruction.
  ar << 1;
  WriteTableRowRecord(ar, build, 0);
  if (build >= 312) ar << 1;  // transpose
  if (build >= 314) {
    ar << 2 << 4 << 1 << 1 << 0;
    ar << 5 << 6 << 7 << 8 << 9;
    ar << 0;  // default background
    ar << 1;
    WriteTableFormatRecord(ar, build);
  }
  if (build >= 332) ar << 0 << 0 << 0 << 0 << 0 << 0 << 0;
  if (build >= 429) {
    ar << background_count;
    // Each colour differs by one, so a test can tell which was kept: a count of 3 writes 0x445566,
    // 0x445567 and 0x445568, and only the first may turn up in the table.
    for (int i = 0; i < background_count; ++i) ar << static_cast<DWORD>(0x445566 + i);
  }
  ar << kTableSentinel;
  ar.Close();
  return TableFileBytes(file);
}

// Loads a table record of 51/`build`; checks that the reader stopped where
// the record ends.
void LoadTable(std::vector<BYTE> bytes, int build, PROP_DELVOTABLE& table) {
  // The sentinel must come right after the record. If the reader takes a field too few, `next`
  // receives the leftover field instead; if it takes one too many, the sentinel is already partly
  // or wholly consumed. Either way a layout mismatch shows here even when all the fields compared
  // later look right.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  table.Serialize(ar, 51, build);
  int next = 0;
  ar >> next;
  EXPECT_EQ(next, kTableSentinel) << "build " << build;
}

// The record is stored as 51/468 whatever build the table was loaded from. The tests use the
// resulting bytes as an equality check on two tables, which also covers stored fields that no
// expectation names.
std::vector<BYTE> StoreTable(PROP_DELVOTABLE& table) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  table.Serialize(ar, 51, 468);
  ar.Close();
  return TableFileBytes(file);
}

TEST(table_records, each_version_pair_loads_from_hand_built_bytes) {
  struct expect {
    int build;
    int transpose, first_col, first_row, formats, time_row, use_default_format, cell_align, row_type;
    const char16_t* disabled;
    COLORREF background;
  };
  // Records below 429 carry no background list, so for them the table must end up with this system
  // colour rather than with 0x445566.
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  // The builds sit on both sides of the layout changes. 261 has no time row and 264 has one but no
  // default-format flag; 311 and 312 differ only in the transpose field; 316 and 317 differ in the
  // longer formatting instruction. A new field in the format needs a pair of lines around its
  // first build.
  const expect cases[] = {
      {261, 0, 0, 1, 0, 0, 1, 1, 0, nullptr, shadow},  {264, 0, 0, 1, 0, 1, 1, 1, 0, nullptr, shadow},
      {311, 0, 0, 1, 0, 1, 0, 1, 0, nullptr, shadow},  {312, 1, 0, 1, 0, 1, 0, 1, 0, nullptr, shadow},
      {316, 1, 2, 4, 1, 1, 0, 2, 0, u"N/A", shadow},   {317, 1, 2, 4, 1, 1, 0, 2, 0, u"N/A", shadow},
      {430, 1, 2, 4, 1, 1, 0, 2, 4, u"N/A", 0x445566}, {436, 1, 2, 4, 1, 1, 0, 2, 4, u"Off", 0x445566},
      {468, 1, 2, 4, 1, 1, 0, 2, 4, u"Off", 0x445566},
  };
  for (const expect& e : cases) {
    SCOPED_TRACE(e.build);
    PROP_DELVOTABLE table;
    LoadTable(TableBytes(e.build), e.build, table);
    EXPECT_EQ(table.strDefaultFormat, u"%.3f");
    EXPECT_EQ(table.nTableType, 1);
    EXPECT_EQ(table.bTranspose, e.transpose);
    EXPECT_EQ(table.nFirstColumnAlignment, e.first_col);
    EXPECT_EQ(table.nFirstRowAlignment, e.first_row);
    // The list sizes are asserted rather than expected, because element 0 is used below and an
    // empty list would be indexed out of range.
    ASSERT_EQ(table.arrFormats.GetSize(), e.formats);
    ASSERT_EQ(table.arrRows.GetSize(), 1);
    const PROP_DELVOTABLE_VALUES_ROW& row = *table.arrRows[0];
    EXPECT_EQ(row.strVariable, u"price[north]");
    EXPECT_EQ(row.bTimeRow, e.time_row);
    EXPECT_EQ(row.bUseDefaultFormat, e.use_default_format);
    EXPECT_EQ(row.nCellAlignment, e.cell_align);
    EXPECT_EQ(row.nRowType, e.row_type);
    EXPECT_EQ(row.bFixed, 1);
    EXPECT_EQ(CString(row.lfFont.lfFaceName), u"Row");
    EXPECT_EQ(table.clrBackground, e.background);
    for (int r : table.nReserved) EXPECT_EQ(r, 0);
    if (e.formats) {
      EXPECT_EQ(table.arrFormats[0]->strDisabledText, e.disabled);
      EXPECT_EQ(table.arrFormats[0]->nFormatType, 9);
    }
    if (e.build >= 318) {
      EXPECT_EQ(row.strCellPrefix, u"$");
      EXPECT_EQ(row.bOverrideEnabled, 1);
      ASSERT_EQ(row.substitutes.values.GetSize(), 1);
      EXPECT_EQ(row.substitutes.texts[0], u"High");
    }
    if (e.build >= 332) {
      EXPECT_EQ(row.nReservedB, 21);
      EXPECT_EQ(row.bShowWorkbenchVariable, 1);
      EXPECT_EQ(row.fSingleValue, 2.5f);
    }
    // Stored whole and loaded again, the record equals itself.
    const std::vector<BYTE> stored = StoreTable(table);
    // The hand-built bytes cannot serve for this comparison, since a record of 261 is shorter than
    // the 468 record the table is stored as. So two stores are compared, one before and one after
    // a load.
    PROP_DELVOTABLE again;
    std::vector<BYTE> copy = stored;
    // StoreTable writes no sentinel, but LoadTable expects one, so it is added by hand. Its four
    // bytes are equal, which makes the byte order of the integer irrelevant.
    copy.insert(copy.end(), {0x5A, 0x5A, 0x5A, 0x5A});
    LoadTable(copy, 468, again);
    EXPECT_EQ(StoreTable(again), stored);
  }
}

TEST(table_records, odd_counts_and_empty_texts_load_as_the_reader_defines) {
  PROP_DELVOTABLE table;
  // An empty default format in the record comes back as "%.2f", so values still have a usable
  // format.
  LoadTable(TableBytes(468, u""), 468, table);
  EXPECT_EQ(table.strDefaultFormat, u"%.2f");
  // No background colour in the list keeps the default; surplus ones are read and dropped.
  PROP_DELVOTABLE none;
  LoadTable(TableBytes(468, u"%.3f", 0), 468, none);
  EXPECT_EQ(none.clrBackground, GetSysColor(COLOR_3DSHADOW));
  PROP_DELVOTABLE three;
  LoadTable(TableBytes(468, u"%.3f", 3), 468, three);
  EXPECT_EQ(three.clrBackground, 0x445566u);
  // A row whose first reserved integer list holds five values keeps three.
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  // The row is written alone, without a table around it, and its reserved list holds 21, 22, 4,
  // 99, 99. The reader must take the first three and still step over both 99s; otherwise the next
  // list would start with a length of 99 and the flag and the sentinel would be read from the
  // wrong place.
  WriteTableRowRecord(ar, 468, 2);
  ar << kTableSentinel;
  ar.Close();
  std::vector<BYTE> bytes = TableFileBytes(file);
  CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive load(&in, CArchive::load);
  PROP_DELVOTABLE_VALUES_ROW row;
  row.Serialize(load, 51, 468);
  int next = 0;
  load >> next;
  EXPECT_EQ(next, kTableSentinel);
  EXPECT_EQ(row.nRowType, 4);
  EXPECT_EQ(row.bShowWorkbenchVariable, 1);
}

TEST(table_records, damaged_records_raise_the_archive_exception_and_a_half_read_row_is_not_kept) {
  std::vector<BYTE> whole = TableBytes(468);
  // The sentinel's four bytes are taken off so that every length tried in the loop is a true cut
  // of the record. With them left on, the last few lengths would hold a complete record, which
  // loads without an exception and would fail the test.
  whole.resize(whole.size() - 4);
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    CMemFile file(cut.data(), static_cast<UINT>(cut.size()));
    CArchive ar(&file, CArchive::load);
    // Declared outside the try block so that its lists can be examined after the exception. The
    // shortest cut, n = 0, is an empty file and has to throw as well.
    PROP_DELVOTABLE table;
    bool thrown = false;
    try {
      table.Serialize(ar, 51, 468);
    } catch (const CArchiveException&) {
      thrown = true;
    }
    ASSERT_TRUE(thrown) << "cut at " << n;
    // A record read part-way is dropped: whatever is in the lists was read whole.
    for (INT_PTR i = 0; i < table.arrRows.GetSize(); ++i) EXPECT_EQ(table.arrRows[i]->strVariable, u"price[north]");
    for (INT_PTR i = 0; i < table.arrFormats.GetSize(); ++i)
      EXPECT_EQ(table.arrFormats[i]->strDisabledText, u"Off") << "cut at " << n;
  }
  // A count that the bytes cannot hold is refused before anything is read.
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  // The format text, the table type and the eight integers behind it are in order, so that
  // 0x7FFFFFFF lands exactly where the row count is read. No bytes follow it, and the load has to
  // end in the exception instead of trying to make room for two thousand million rows.
  ar << CString(u"%.2f") << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0x7FFFFFFF;
  ar.Close();
  std::vector<BYTE> bytes = TableFileBytes(file);
  CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive load(&in, CArchive::load);
  PROP_DELVOTABLE table;
  EXPECT_THROW(table.Serialize(load, 51, 468), CArchiveException);
}

TEST(table_records, a_copy_takes_every_field_and_its_own_rows) {
  PROP_DELVOTABLE source;
  source.nFirstColumnAlignment = 2;
  source.nFirstRowAlignment = 4;
  source.strDefaultFormat = u"%THOU.0f";
  auto* row = new PROP_DELVOTABLE_VALUES_ROW;
  row->strVariable = u"births";
  row->substitutes.values.Add(1.0);
  row->substitutes.texts.Add(u"one");
  source.arrRows.Add(row);
  source.arrFormats.Add(new PROP_DELVOTABLE_FORMAT);
  PROP_DELVOTABLE copy;
  copy.Copy(source);
  EXPECT_EQ(copy.nFirstColumnAlignment, 2);
  EXPECT_EQ(copy.nFirstRowAlignment, 4);
  EXPECT_EQ(copy.strDefaultFormat, u"%THOU.0f");
  ASSERT_EQ(copy.arrRows.GetSize(), 1);
  // The copy must hold a row object of its own. With the pointer shared, an edit to one table's
  // row would show up in the other.
  EXPECT_NE(copy.arrRows[0], row);
  EXPECT_EQ(copy.arrRows[0]->substitutes.texts[0], u"one");
  EXPECT_EQ(copy.arrFormats.GetSize(), 1);
  // Comparing the stored bytes covers all the stored fields at once, including those the checks
  // above do not name.
  EXPECT_EQ(StoreTable(copy), StoreTable(source));
}

// ---------------------------------------------------------------- the control

PROP_DELVOTABLE_VALUES_ROW* AddTableRow(PROP_DELVOTABLE& t, const char16_t* variable) {
  // The returned pointer is the very object in the list, so a caller can go on setting fields
  // after the row has been added. Such changes reach the grid only at the next fill.
  auto* row = new PROP_DELVOTABLE_VALUES_ROW;
  row->strVariable = variable;
  t.arrRows.Add(row);
  return row;
}

// A fixed line of the run's times, in whole numbers.
void AddFixedTimeRow(PROP_DELVOTABLE& t) {
  PROP_DELVOTABLE_VALUES_ROW* time = AddTableRow(t, u"Time");
  time->bFixed = 1;
  time->bTimeRow = 1;
  time->strNumberFormat = u"%.0f";
  // With this flag cleared the row's own format is used: times appear as "1", where the table's
  // default format would give "1.00".
  time->bUseDefaultFormat = 0;
}

class table_control : public controls_test {
 protected:
  test_screen screen;
  CDelvoTableControl* table = nullptr;
  void SetUp() override {
    // The base class's setup comes first, before this one puts its data into the services.
    controls_test::SetUp();
    services.runs = {u"base", u"policy"};
    // Series are looked up by run file and variable, joined by "|", and hold pairs of time and
    // value. The values are exact in a float, so the expected texts need no rounding allowance:
    // 1234.5 shows as "1234.50". No time series is set for the policy run.
    services.series[u"base.qdf|Time"] = {{0, 0}, {1, 1}, {2, 2}};
    services.series[u"base.qdf|population"] = {{0, 100}, {1, 1234.5f}, {2, 1234567}};
    services.series[u"policy.qdf|population"] = {{0, 100}, {1, 90}, {2, 80}};
    table = new CDelvoTableControl(CPoint(10, 10));
    screen.doc()->AddControl(table);
  }
  void Show() {
    // The view's controls are created before the fill, and the tests reach the grid only after
    // this call. Rows and formatting instructions are therefore set up first; a test that changes
    // them later calls Show or Rebuild again.
    screen.view->CreateScreenControls(FALSE);
    table->Rebuild();
  }
  std::u16string Text(int row, int col) { return table->GetGrid()->GetItemText(row, col); }
  // The grid as lines of cells joined by "|".
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    CGridCtrl* g = table->GetGrid();
    for (int r = 0; r < g->GetRowCount(); ++r) {
      std::u16string line;
      // The separator is put before every cell but the first, so an empty corner cell shows as a
      // line that begins with "|". An empty grid gives no lines at all.
      for (int c = 0; c < g->GetColumnCount(); ++c) line += (c ? u"|" : u"") + g->GetItemText(r, c);
      out.push_back(CString(line.c_str()).ToUtf8());
    }
    return out;
  }
  // Lays a script call out as an array, with a control number in slot 0, the verb in slot 1 and
  // its operands behind. At least the verb must be given, because slot 1 is always pointed to.
  int VerbCall(std::vector<std::u16string> args) {
    CStringArray values;
    values.Add(u"510");
    for (const auto& a : args) values.Add(CString(a.c_str()));
    GENERALCONTAINER c;
    // The pointers are taken only after the last Add, since growing the array can move its
    // elements. The count includes slot 0: "DisableRow" with operand "0" gives 3, and pList is
    // then not set here because there is no slot 3.
    c.pData = &values[1];
    if (values.GetSize() > 2) c.pName = &values[2];
    if (values.GetSize() > 3) c.pList = &values[3];
    c.nExtra = static_cast<int>(values.GetSize());
    return table->SetControlProperty(&c);
  }
};

TEST_F(table_control, a_time_series_table_shows_a_fixed_time_line_then_one_line_per_run) {
  AddFixedTimeRow(table->m_table);
  AddTableRow(table->m_table, u"population");
  AddTableRow(table->m_table, u"Population");  // the same variable again gives no line
  Show();
  const std::vector<std::string> lines{"Time, base.qdf|0|1|2", "population, base.qdf|100.00|1234.50|1234567.00",
                                       "population, policy.qdf|100.00|90.00|80.00"};
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(table->GetGrid()->GetFixedRowCount(), 1);
  EXPECT_EQ(table->GetGrid()->GetFixedColumnCount(), 1);
  // Runs the engine lists by their file names read the same files.
  services.runs = {u"base.qdf", u"policy.qdf"};
  table->Rebuild();
  EXPECT_EQ(Lines(), lines);
  services.runs = {u"base", u"policy"};
  // Transposed, the same lines run down the columns.
  table->m_table.bTranspose = 1;
  table->Rebuild();
  EXPECT_EQ(Text(0, 2), u"population, policy.qdf");
  // Rows and columns have changed places: this cell was at row 1, column 3 before, the base run's
  // last value. The fixed time line has likewise become the fixed column.
  EXPECT_EQ(Text(3, 1), u"1234567.00");
  EXPECT_EQ(table->GetGrid()->GetFixedColumnCount(), 1);
  EXPECT_EQ(table->GetGrid()->GetFixedRowCount(), 1);
}

// A run refreshes the table at every step. Whatever came since the last
// refresh, the grid then shows what a fill of the whole grid shows: the
// same cells, fixed lines and column widths, across the rows or down the
// columns.
TEST_F(table_control, refreshes_while_a_run_goes_on_show_what_a_whole_fill_shows) {
  AddFixedTimeRow(table->m_table);
  AddTableRow(table->m_table, u"population");
  // Both are references into the services' data, so changing them in place is what the control
  // sees at its next refresh.
  auto& times = services.series[u"base.qdf|Time"];
  auto& people = services.series[u"base.qdf|population"];
  // The run so far: its first `n` points, the population growing by a tenth.
  auto run_to = [&](int n, float start = 100) {
    times.clear();
    people.clear();
    for (int i = 0; i < n; ++i) {
      times.push_back({float(i), float(i)});
      people.push_back({float(i), start * std::pow(1.1f, float(i))});
    }
  };
  // The cell texts alone would miss a wrong layout, so the fixed line counts and each column's
  // width are added as one more line to compare.
  auto shown = [&] {
    std::vector<std::string> out = Lines();
    CGridCtrl* g = table->GetGrid();
    std::string widths = "fixed " + std::to_string(g->GetFixedRowCount()) + "," +
                         std::to_string(g->GetFixedColumnCount()) + " widths";
    for (int c = 0; c < g->GetColumnCount(); ++c) widths += " " + std::to_string(g->GetColumnWidth(c));
    out.push_back(widths);
    return out;
  };
  struct step {
    const char* what;
    std::function<void()> change;
  };
  // The steps run in this order on the same table and each starts from the data the one before it
  // left. Moving one changes what it tests; the step that sets `people[0]`, for example, relies on
  // a run that has points.
  const step steps[] = {
      {"nothing new", [] {}},
      {"the run adds points", [&] { run_to(4); }},
      {"it adds more at two refreshes", [&] {
         run_to(6);
         // The loop does a whole fill after each step, so this is the one place where a refresh
         // follows another refresh directly: first to 6 points here, then to 40 in the loop.
         table->UpdateOthers(NOTIFY_REFRESH_SELF);
         run_to(40);
       }},
      {"one more", [&] { run_to(41); }},
      {"the run starts again", [&] { run_to(2, 50); }},
      {"a point shown before changes", [&] { people[0].second = 7; }},
      {"a second run is loaded", [&] { services.runs = {u"base", u"policy"}; }},
      {"the first run is gone", [&] { services.runs = {u"policy"}; }},
  };
  for (int transpose = 0; transpose <= 1; ++transpose) {
    // The last step leaves only the policy run, so the second pass has to restore the starting run
    // and its single point.
    services.runs = {u"base"};
    run_to(1);
    table->m_table.bTranspose = transpose;
    Show();
    for (const step& s : steps) {
      SCOPED_TRACE(std::string(s.what) + (transpose ? ", transposed" : ""));
      s.change();
      table->UpdateOthers(NOTIFY_REFRESH_SELF);
      // The refreshed state must be recorded before Rebuild, which fills the grid anew and would
      // wipe out the very differences looked for.
      const std::vector<std::string> refreshed = shown();
      table->Rebuild();
      EXPECT_EQ(refreshed, shown());
    }
  }
}

TEST_F(table_control, value_texts_group_only_numbers_and_keep_the_sign_apart) {
  struct value_case {
    const char16_t* format;
    double value;
    bool substitute;
    const char* expected;
  };
  // Grouping counts digits from the decimal point to the left. In "-123.5" there are three, so no
  // comma is due; if the sign were counted as a fourth, the text would come out as "-,123.5".
  const value_case cases[] = {
      {u"%THOU.0f", 1234567.0, false, "1,234,567"},
      {u"%thou.2f", 1234.5, false, "1,234.50"},
      {u"%THOU.1f", -123.5, false, "-123.5"},       // the sign is no digit
      {u"%THOU.1f", -1234.5, false, "-1,234.5"},
      {u"%THOU.0f", 2.0, true, "High"},             // a substitute text is no number
      {u"%.1f", 2.0, true, "High"},
      {u"%.1f", 3.0, true, "3.0"},
      {u"%s", 3.0, false, "3.00"},                  // not one floating conversion: the plain form
      {u"%d%f", 3.0, false, "3.00"},
  };
  PROP_DELVOTABLE_VALUES_ROW* row = AddTableRow(table->m_table, u"x");
  for (const value_case& c : cases) {
    SCOPED_TRACE(CString(c.format).ToUtf8());
    row->bUseDefaultFormat = 0;
    row->strNumberFormat = c.format;
    row->bOverrideEnabled = c.substitute ? 1 : 0;
    // One row serves all the cases, so the lists are emptied first; otherwise each pass would add
    // another pair. A substitute is a value and a text at the same index in the two lists, which
    // must stay equally long.
    row->substitutes.values.RemoveAll();
    row->substitutes.texts.RemoveAll();
    row->substitutes.values.Add(2.0);
    row->substitutes.texts.Add(u"High");
    row->strCellPrefix = u"";
    row->strCellSuffix = u"";
    const CString text = table->CellText(*row, c.value, true, CString(), false);
    EXPECT_EQ(text.ToUtf8(), c.expected);
  }
  row->strCellPrefix = u"$";
  row->strCellSuffix = u" m";
  row->strNumberFormat = u"%THOU.0f";
  // Prefix and suffix are set around the finished number and take no part in the grouping: 12345
  // becomes "12,345" and then "$12,345 m".
  EXPECT_EQ(table->CellText(*row, 12345.0, true, CString(), false).ToUtf8(), "$12,345 m");
}

TEST_F(table_control, a_constants_table_shows_and_sets_each_element) {
  // Elements are listed for price[region] only, and that row is added first. The tax column is
  // filled for the same two elements, and tax[south], which is given no value, shows "ERR".
  services.attributes[u"price[region]|09"] = {u"north", u"south"};
  services.values[u"price[north]"] = 1234.0f;
  services.values[u"price[south]"] = 5.0f;
  services.values[u"tax[north]"] = 0.5f;
  table->m_table.nTableType = TABLE_SUBSCRIPTED_INPUTS;
  PROP_DELVOTABLE_VALUES_ROW* price = AddTableRow(table->m_table, u"price[region]");
  price->nRowType = TROW_INPUT_1D_SUBSCRIPTED;
  price->bUseDefaultFormat = 0;
  price->strNumberFormat = u"%THOU.2f";
  price->bOverrideEnabled = 1;
  AddTableRow(table->m_table, u"tax[region]");  // an output row: read-only
  Show();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"|price|tax", "north|1,234.00|0.50", "south|5.00|ERR"}));
  // The state is a set of bits, so the read-only bit is masked out before it is compared. Column 2
  // is tax and column 1 is price; row 0 holds the headings.
  EXPECT_EQ(table->GetGrid()->GetItemState(1, 2) & GVIS_READONLY, GVIS_READONLY);
  EXPECT_EQ(table->GetGrid()->GetItemState(1, 1) & GVIS_READONLY, 0u);
  // An edit sets the constant and, with the override on, shows the value in the row's format.
  CGridCtrl* g = table->GetGrid();
  ASSERT_TRUE(g->EditCell(2, 1));
  ::SetWindowTextW(g->GetEditor(), u"9876.5");
  // TRUE takes the typed text over. The constant gets the plain number 9876.5, while the cell
  // shows it again through "%THOU.2f" as "9,876.50".
  g->EndEditing(TRUE);
  EXPECT_FLOAT_EQ(services.values[u"price[south]"], 9876.5f);
  EXPECT_EQ(Text(2, 1), u"9,876.50");
  // Heading cells carry no row definition: no edit starts there.
  EXPECT_FALSE(g->EditCell(0, 1));
  // A first constant without subscripts leaves the grid empty with the message.
  services.boxes.clear();
  price->strVariable = u"plain";
  table->Rebuild();
  EXPECT_EQ(services.boxes, std::vector<std::string>{"The first constant is not subscripted!!!"});
  EXPECT_EQ(table->GetGrid()->GetRowCount(), 0);
}

TEST_F(table_control, verbs_and_formatting_instructions_colour_and_lock_cells) {
  AddTableRow(table->m_table, u"population");
  auto* disable = new PROP_DELVOTABLE_FORMAT;
  disable->nFormatType = TFMT_DISABLE_CELL;
  disable->nRow = 0;
  // Column 0 holds the line's title, so column 2 is the second point, 1234.5 in the base run.
  disable->nColumn = 2;
  table->m_table.arrFormats.Add(disable);
  auto* size = new PROP_DELVOTABLE_FORMAT;
  size->nFormatType = TFMT_AUTOSIZE_COLUMN;
  size->nColumn = 0;
  table->m_table.arrFormats.Add(size);
  Show();
  CGridCtrl* g = table->GetGrid();
  EXPECT_EQ(Text(0, 2), u"N/A");
  EXPECT_EQ(g->GetItemState(0, 2) & GVIS_READONLY, GVIS_READONLY);
  EXPECT_GT(g->GetColumnWidth(0), 64);
  struct verb_case {
    std::vector<std::u16string> args;
    int result;
  };
  // The calls run in order on one grid. EnableCell undoes the lock that the formatting instruction
  // put on cell (0, 2), and DisableRow then locks the whole row again. Row 7 does not exist in
  // this two-line grid and is refused, unlike column 99, which is accepted without effect.
  const verb_case cases[] = {
      {{u"SetRowFontRGB", u"0", u"255", u"0"}, 0},           // three numbers: refused
      {{u"SetRowFontRGB", u"0", u"255", u"x", u"0"}, 0},     // not a number
      {{u"SetRowFontRGB", u"0", u"255", u"0", u"0"}, 1},
      {{u"setcellbackground", u"0", u"1", u"0", u"0", u"255"}, 1},
      {{u"SetColBackground", u"99", u"1", u"2", u"3"}, 1},  // outside the grid: accepted, nothing changes
      {{u"EnableCell", u"0", u"2"}, 1},
      {{u"DisableRow", u"0"}, 1},
      {{u"DisableRow", u"7"}, 0},
      {{u"NoSuchVerb", u"0"}, 0},
  };
  for (const verb_case& c : cases) EXPECT_EQ(VerbCall(c.args), c.result) << CString(c.args[0].c_str()).ToUtf8();
  EXPECT_EQ(g->GetCell(0, 0)->fore, RGB(255, 0, 0));
  EXPECT_EQ(g->GetCell(0, 1)->back, RGB(0, 0, 255));
  // Enabled again the cell shows its filled text; disabled by the verb it keeps it.
  EXPECT_EQ(Text(0, 2), u"1234.50");
  EXPECT_EQ(g->GetItemState(0, 2) & GVIS_READONLY, GVIS_READONLY);
}

TEST_F(table_control, commands_copy_and_the_csv_text_quote_what_needs_it) {
  PROP_DELVOTABLE_VALUES_ROW* row = AddTableRow(table->m_table, u"population");
  row->strCustomTitle = u"pop, \"all\"";
  Show();
  const std::string csv = table->CsvText();
  // A custom title replaces the whole heading, so both runs have the same first field. It is
  // quoted for its comma, and each quote inside is doubled.
  EXPECT_EQ(csv, "\"pop, \"\"all\"\"\",100.00,1234.50,1234567.00\r\n"
                 "\"pop, \"\"all\"\"\",100.00,90.00,80.00\r\n");
  struct command_case {
    int action;
    int result;
  };
  for (command_case c : {command_case{3, 1}, {4, 1}, {5, 1}, {6, 1}, {9, 1}})
    EXPECT_EQ(table->DoTableCommand({c.action, u"Set:510", 128}), c.result);
  services.boxes.clear();
  // This call goes through the view, so the number after the colon has to be the table's real
  // control number for the command to find it. The calls above go to the table directly.
  EXPECT_EQ(ExecuteTableCommand({1, CString(u"Copy to clipboard:") + CString(std::to_string(table->nControlID).c_str()), 128},
                                screen.view, FALSE, CString()),
            1);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"Table contents copied to clipboard."});
  // Export through the save dialog.
  delvo_test::temp_dir folder;
  const std::string path = folder.file("out.csv");
  plat_responder_install();
  // The rule has to be in place before the export opens its dialog, as it gives the path in place
  // of a user. It is removed again right after the export.
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0,
                                                                            CString(path.c_str()).str())}));
  EXPECT_EQ(table->ExportToCsv(), 1);
  plat_responder_clear_rules();
  // Binary mode keeps the line ends as written, so that the \r\n in the file can be compared byte
  // for byte with the text.
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, csv);
}

// A field is quoted exactly when it holds the separator, a quote or a line
// end, its quotes doubled, so that the file reads back cell for cell.
TEST_F(table_control, exported_fields_are_quoted_when_they_hold_a_separator_a_quote_or_a_line_end) {
  struct quote_case {
    const char16_t* title;
    const char* field;
  };
  const quote_case cases[] = {
      {u"plain", "plain"},
      {u"a,b", "\"a,b\""},
      {u"say \"hi\"", "\"say \"\"hi\"\"\""},
      {u"two\nlines", "\"two\nlines\""},
      {u"two\r\nlines", "\"two\r\nlines\""},
      {u"semi;colon", "semi;colon"},
      {u" spaced ", " spaced "},
  };
  PROP_DELVOTABLE_VALUES_ROW* row = AddTableRow(table->m_table, u"population");
  for (const quote_case& c : cases) {
    SCOPED_TRACE(CString(c.title).ToUtf8());
    row->strCustomTitle = c.title;
    Show();
    // The comma and first value are included so that the end of the title is checked too. For say
    // "hi" the field grows from 8 to 12 characters: two for the doubled quotes and two for the
    // outer ones.
    const std::string expected = std::string(c.field) + ",100.00,";
    EXPECT_EQ(table->CsvText().substr(0, expected.size()), expected);
  }
}

TEST_F(table_control, prints_on_the_recording_printer_and_to_pdf) {
  // The printer settings go into a platform root of the test's own.
  delvo_test::scoped_registry registry;
  delvo_test::temp_dir prints;
  plat_responder_install();
  // Written only after the scoped registry exists, so the settings stay inside the test. The
  // folder is where the search below looks for the PDF file.
  plat_profile_write("win.ini", "Printing", "Folder", prints.path());
  plat_profile_write("win.ini", "Printing", "Resolution", "75");
  AddTableRow(table->m_table, u"population");
  Show();
  // The log is emptied first because the checks look at its first and last entries, which must
  // belong to this print job.
  plat_clear_recording_printer_log();
  plat_responder_add(delvo_test::rule(
      PLAT_UI_PRINT, {delvo_test::act(plat_ui_action::choose_item, 0, u"Recording Printer")}, u"Print", 1));
  EXPECT_EQ(table->DoTableCommand({2, u"Print:510", 128}), 1);
  const std::vector<std::string> log = plat_recording_printer_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().rfind("StartDoc ", 0), 0u);
  EXPECT_EQ(log.back(), "EndDoc");
  // Reading the PDF needs an external tool. Without it the test is skipped from here on, with the
  // recording printer already checked.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  plat_responder_add(delvo_test::rule(
      PLAT_UI_PRINT, {delvo_test::act(plat_ui_action::choose_item, 0, u"PDF Printer")}, u"Print", 1));
  EXPECT_EQ(table->PrintTable(), 1);
  plat_responder_clear_rules();
  std::string pdf;
  for (const auto& entry : std::filesystem::directory_iterator(prints.path()))
    if (entry.path().extension() == ".pdf") pdf = entry.path().string();
  ASSERT_FALSE(pdf.empty());
  std::string text;
  if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
    char buffer[4096];
    // fread returns the number of bytes read and adds no terminator, so exactly n are appended; 0
    // ends the loop.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  // 90.00 and 80.00 occur only in the policy run, so finding them shows that the second line was
  // printed as well as the first.
  for (const char* word : {"population", "90.00", "80.00"})
    EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

TEST_F(table_control, its_record_and_description_come_back_as_stored) {
  AddTableRow(table->m_table, u"population")->strCellSuffix = u" people";
  table->m_table.nGridLines = 1;
  table->nControlID = 640;
  std::vector<BYTE> bytes = Store(table);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  // The cast pointer only borrows the control, which `loaded` continues to own. Asserting it ends
  // the test before a null pointer is used.
  auto* t = dynamic_cast<CDelvoTableControl*>(loaded.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Store(t), bytes);
  // The type data must point into the loaded control itself, to its own table member.
  EXPECT_EQ(t->m_prop.pTypeData, &t->m_table);
  ASSERT_EQ(t->m_table.arrRows.GetSize(), 1);
  EXPECT_EQ(t->m_table.arrRows[0]->strCellSuffix, u" people");
  EXPECT_EQ(t->GetTypeName(), u"Table");
  EXPECT_TRUE(MatchesXmlGolden(*t, "ui/controls/tests/golden/table.xml"));
  // Every cut of the record fails with the archive exception.
  for (size_t n = 0; n + 1 < bytes.size(); n += 7) {
    bool thrown = false;
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_EQ(LoadControl(cut, &thrown), nullptr);
    EXPECT_TRUE(thrown) << n;
  }
}

}  // namespace
