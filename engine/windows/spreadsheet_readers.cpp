// Spreadsheet data readers: data series, lookups, constants and subscript
// elements read through the spreadsheet links.
#include "engine/windows/spreadsheet_readers.h"
#include "engine/simulation/run_data_request.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/equations/compile_internal.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/import/cell_reference.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/external_sheet_reads.h"
#include "engine/windows/spreadsheet_dde_link.h"
#include "engine/windows/spreadsheet_links.h"

namespace {

// Reads data series, constants and subscript elements from the file that a call in an equation
// names. The three readers take the same path: check the node's code, collect the arguments, open
// a link, request a range, check its shape and copy the cells out. Calls to the external function
// library and calls on run files leave this path before a link is opened. The readers do not close
// their links, so a later call can use them again. A result of 0 means nothing was read; a node of
// the wrong code gives it without a message.
constexpr int MSG_RANGE_FAILED = 951;
constexpr int MSG_NUMBER_EXPECTED = 952;
constexpr int MSG_NOT_TEXT_CONSTANT = 953;
constexpr int MSG_TEXT_EXPECTED = 954;
constexpr int MSG_TOO_FEW_ARGUMENTS = 955;
constexpr int MSG_TIMES_NOT_LINE = 958;
constexpr int MSG_DATA_CELL_INCOMPLETE = 959;
constexpr int MSG_NAMED_TIMES_SHAPE = 960;
constexpr int MSG_TOO_FEW_SERIES = 961;
constexpr int MSG_NAMED_LENGTHS = 962;
constexpr int MSG_NO_VALID_TIME = 963;
constexpr int MSG_BAD_CELL_IN_NAME = 964;
constexpr int MSG_BAD_CELL = 965;
constexpr int MSG_CONSTANTS_SIZE = 968;
constexpr int MSG_CONSTANTS_FOUND = 969;
constexpr int MSG_ELEMENTS_REFUSED = 2612;

constexpr int32_t TO_SHEET_END = 0x40000000;
// The last column that the growing searches below may ask for.
constexpr int32_t WIDEST_COLUMN = 16384;

// A text node's text, when it lies whole inside the record.
const char* literal_text(const expr_span& span, const expr_node* node) {
  // The offset counts from the node itself and must point past it. A node at byte 40 with offset
  // 24 has its text at byte 64; in a 100-byte record a zero byte must then come before byte 100,
  // or the text is refused.
  int32_t offset = static_cast<int32_t>(node_field(node));
  int64_t at = reinterpret_cast<const char*>(node) - reinterpret_cast<const char*>(span.record) + offset;
  if (offset < static_cast<int32_t>(EXPR_NODE_BYTES) || at >= static_cast<int64_t>(span.size_bytes)) return nullptr;
  const char* bytes = reinterpret_cast<const char*>(span.record) + at;
  if (!std::memchr(bytes, 0, static_cast<size_t>(span.size_bytes - at))) return nullptr;
  return bytes;
}

// The text of a text constant (kind 27): the text of its ":IS:" equation.
const char* text_constant(model_db model, int32_t v) {
  // The first equation with a text node on its right side decides, even when its text turns out to
  // be unreadable. The pointer leads into the equation's record; nothing is copied.
  for (const equation_view& eq : variable_equations(model, v))
    if (eq.right && node_code(eq.right) == NC_TEXT) return literal_text(eq.span, eq.right);
  return nullptr;
}

// The link's busy scope: the readers raise the engine's busy counter while
// they read and lower it on every path.
struct busy_scope {
  busy_scope() { ++spreadsheet_reading; }
  ~busy_scope() { --spreadsheet_reading; }
  static inline int spreadsheet_reading = 0;
};

// Switches cells_as_text for one reader and restores it on each way out. The flag's old value is
// saved before the constructor's body overwrites it. open_direct_link reads the flag, so the scope
// has to be in place before the link is opened.
struct text_mode_scope {
  bool saved = cells_as_text;
  explicit text_mode_scope(bool on) { cells_as_text = on; }
  ~text_mode_scope() { cells_as_text = saved; }
};

const float* table_numbers(const value_table* t) { return static_cast<const float*>(t->values); }

void report_range_failed(const char* range, const char* file, const char* sheet) {
  report_numbered(LEVEL_ERROR, MSG_RANGE_FAILED, range, file, sheet);
}

std::string column_letters(int32_t column) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence the c - 1. Column 28 gives "B" from 27 % 26 =
  // 1, then c = 27 / 26 = 1 gives "A": "AB". Column 26 gives "Z" and stops.
  for (int64_t c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters;
}

// The first cell comes as column then row, the offsets as row then column, so mind the order when
// calling. The offsets count from 0: first column 2, first row 5, row offset 3 and column offset 1
// name cell C8. With a defined name there is no first cell, and the bare offsets are reported.
void report_bad_cell(int32_t first_column, int32_t first_row, const char* file, int32_t row_offset,
                     int32_t column_offset, const char* sheet, const char* cell_text) {
  if (first_row <= 0 || first_column <= 0) {
    report_numbered(LEVEL_ERROR, MSG_BAD_CELL_IN_NAME, row_offset, column_offset, cell_text);
    return;
  }
  std::string cell = column_letters(first_column + column_offset) + std::to_string(first_row + row_offset);
  report_numbered(LEVEL_ERROR, MSG_BAD_CELL, cell.c_str(), file, sheet);
}

struct call_info {
  int32_t operation = 0;
  int32_t argument_count = 0;
};

call_info call_of(model_db model, const expr_node* call) {
  call_info info;
  int32_t function = node_symbol(call);
  // An unknown function keeps operation and count at 0; the callers then fall back on their usual
  // number of text arguments.
  if (!model_valid_index(model, function)) return info;
  info.operation = static_cast<int32_t>(var_record(model, function)[VR_SLOT]);
  info.argument_count = reinterpret_cast<const uint8_t*>(var_record(model, function))[VR_ARG_COUNT_BYTE];
  return info;
}

}  // namespace

bool collect_call_arguments(int32_t n, model_db model, const expr_span& span, const expr_node* call, int32_t texts,
                            std::vector<call_argument>* out) {
  // The arguments follow the call node in reverse order: the last one first.
  std::vector<const expr_node*> stored;
  // Stops at n nodes, so whatever follows the arguments in the record is not taken for one.
  for (const expr_node* a = skip_passthrough_nodes_in(span, node_next_sibling_in(span, call));
       a && static_cast<int32_t>(stored.size()) < n; a = skip_passthrough_nodes_in(span, node_next_sibling_in(span, a)))
    stored.push_back(a);
  if (static_cast<int32_t>(stored.size()) < n) {
    report_numbered(LEVEL_ERROR, MSG_TOO_FEW_ARGUMENTS);
    return false;
  }
  // Slot 0 stays unused, so that args[k] is the k-th argument as written. The callers' size tests
  // count on this: a size above 3 means that argument 3 exists.
  out->assign(static_cast<size_t>(n) + 1, call_argument{});
  for (int32_t k = 1; k <= n; ++k) {
    // With n = 3 the list holds arguments 3, 2, 1, so k = 1 takes index 2.
    const expr_node* a = stored[static_cast<size_t>(n - k)];
    call_argument& arg = (*out)[static_cast<size_t>(k)];
    uint16_t code = node_code(a);
    // The first `texts` arguments must be text, the rest plain number nodes. On a failure from
    // here on `out` is left partly filled.
    if (k > texts) {
      if (code != NC_NUMBER) {
        report_numbered(LEVEL_ERROR, MSG_NUMBER_EXPECTED, k);
        return false;
      }
      arg.number = node_number(a);
      continue;
    }
    // Text may be written in place or come from a text constant. Anything else, or a text that
    // cannot be read, leaves the pointer null and is reported below.
    if (code == NC_TEXT) {
      arg.text = literal_text(span, a);
    } else if (code == NC_REFERENCE && model_valid_index(model, node_symbol(a))) {
      int32_t v = node_symbol(a);
      if (var_kind_of(model, v) != KIND_TEXT) {
        report_numbered(LEVEL_ERROR, MSG_NOT_TEXT_CONSTANT, var_name(model, v));
        report_numbered(LEVEL_ERROR, MSG_TEXT_EXPECTED, k);
        return false;
      }
      arg.text = text_constant(model, v);
    }
    if (!arg.text) {
      report_numbered(LEVEL_ERROR, MSG_TEXT_EXPECTED, k);
      return false;
    }
  }
  return true;
}

// The operation number fixes the kind, and what is not listed counts as Excel. Access mode 2 then
// turns Excel into a direct read but leaves 1-2-3 alone: operation 128 of the data reader stays
// LINK_123 in any mode.
int spreadsheet_link_kind(int32_t operation, int reader) {
  int kind = LINK_EXCEL;
  if (reader == READ_DATA) {
    if (operation == 128 || operation == 168) kind = LINK_123;
    if (operation == 184 || operation == 185) kind = LINK_DIRECT;
  } else if (reader == READ_CONSTANTS) {
    if (operation == 126) kind = LINK_123;
    if (operation == 183) kind = LINK_DIRECT;
  } else if (operation == 187) {
    kind = LINK_DIRECT;
  }
  if (kind == LINK_EXCEL && spreadsheet_access_mode() == 2) kind = LINK_DIRECT;
  return kind;
}

namespace {

// A run file's data for a data or lookup call: one series per element on
// the union of the elements' times (NA where an element has no point).
int read_run_file_data(model_db model, const char* run_file, const char* reference, double a, double b,
                       spreadsheet_data_request* request) {
  std::vector<run_data_points> elements;
  if (!read_run_data_request(model, run_file, reference, a, b, request->series_count, &elements)) return 0;
  std::vector<float> times;
  // Elements with times {0, 2} and {0, 1} give the union {0, 1, 2}, so points is 3. The second
  // element's value at time 1 goes to 1 * 3 + 1 = 4, and index 5 stays NA. The sort has to come
  // first, as unique only drops neighbours.
  for (const run_data_points& e : elements) times.insert(times.end(), e.x.begin(), e.x.end());
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  const size_t points = times.size();
  request->times = times;
  request->values.assign(elements.size() * points, na_value());
  for (size_t k = 0; k < elements.size(); ++k)
    for (size_t i = 0; i < elements[k].x.size(); ++i) {
      // The time is always found, since the union was built from these same values.
      const size_t at = size_t(std::lower_bound(times.begin(), times.end(), elements[k].x[i]) - times.begin());
      request->values[k * points + at] = elements[k].y[i];
    }
  request->points = int32_t(points);
  return points > 0 ? 1 : 0;
}

}  // namespace

int spreadsheet_read_data(model_db model, const expr_span& span, const expr_node* call,
                          spreadsheet_data_request* request, int lookup, int no_prompt) {
  if (!call || node_code(call) != (lookup ? NC_DATA_POINTS : NC_DATA_CALL_148)) return 0;
  call_info info = call_of(model, call);
  // Run file calls carry two texts and then optional numbers; the others carry file, sheet, times
  // and data.
  int32_t texts = info.operation == 175 || info.operation == 176 ? 2 : 4;
  std::vector<call_argument> args;
  // Taking the larger count makes sure that args reaches the last text used below, even when the
  // function's record gives fewer.
  if (!collect_call_arguments(std::max(info.argument_count, texts), model, span, call, texts, &args)) return 0;
  // A function of the external function library reads for itself.
  if (external_function_call(model, call)) return external_read_data(model, call, args, request);
  // Data read from run files are not read through a link.
  if (info.operation == 175 || info.operation == 176) {
    const double a = args.size() > 3 ? args[3].number : 0, b = args.size() > 4 ? args[4].number : 0;
    return read_run_file_data(model, args[1].text, args[2].text, a, b, request);
  }

  const char* file = args[1].text;
  const char* sheet = args[2].text;
  const char* time_text = args[3].text;
  const char* data_text = args[4].text;
  int kind = spreadsheet_link_kind(info.operation, READ_DATA);
  busy_scope busy;
  int workbook = 0;
  int link = open_spreadsheet_link(sheet, model, file, kind, no_prompt, &workbook);
  if (link < 0) return 0;

  int32_t time_row, time_column, r0, c0;
  parse_cell_reference(time_text, &time_row, &time_column, workbook);
  parse_cell_reference(data_text, &r0, &c0, workbook);
  // A time reference with a row is read across that row, one with only a column down that column;
  // both need a complete data cell as the starting point. With neither, the two texts are taken as
  // defined names, and a data text that is a cell address is refused.
  bool across = time_row > 0;
  bool named = false;
  if (across || time_column > 0) {
    if (r0 <= 0 || c0 <= 0) {
      report_numbered(LEVEL_ERROR, MSG_DATA_CELL_INCOMPLETE);
      return 0;
    }
  } else {
    if (r0 > 0 && c0 > 0) {
      report_numbered(LEVEL_ERROR, MSG_TIMES_NOT_LINE, time_text);
      return 0;
    }
    named = true;
  }
  int32_t series = std::max(request->series_count, 1);

  value_table* times = nullptr;
  int32_t f = 0;
  if (named) {
    times = spreadsheet_request_range(link, time_text, kind, 0);
    if (!times) {
      report_range_failed(time_text, file, sheet);
      return 0;
    }
    // A single row of times runs across. A single column arrives as many series of length 1; its
    // numbers already lie one after another, so swapping the two counts makes it one series. A
    // block of several rows and columns is refused.
    if (times->series_count == 1) {
      across = true;
    } else if (times->series_length == 1) {
      across = false;
      times->series_length = times->series_count;
      times->series_count = 1;
    } else {
      report_numbered(LEVEL_ERROR, MSG_NAMED_TIMES_SHAPE);
      return 0;
    }
    const float* t = table_numbers(times);
    // f ends as the position after the last time that is a number, which drops trailing blanks but
    // keeps gaps inside.
    for (int32_t i = 0; i < times->series_length; ++i)
      if (!is_na(t[i])) f = i + 1;
  } else {
    // Across a sheet of workbook kind 0 the whole rest of the row is read at once: from column 2
    // that is 255 cells, up to column 256. Otherwise the search starts with 500 cells and grows.
    int32_t n = across && workbook == 0 ? 257 - c0 : 500;
    if (n < 1) n = 1;
    for (;;) {
      const char* range = across ? link_range_text(kind, c0, sheet, time_row, time_row, c0 + n - 1)
                                 : link_range_text(kind, time_column, sheet, r0, r0 + n - 1, time_column);
      times = spreadsheet_request_range(link, range, kind, across ? 0 : 1);
      if (!times) {
        report_range_failed(range, file, sheet);
        return 0;
      }
      const float* t = table_numbers(times);
      int32_t length = times->series_count > 0 ? times->series_length : 0;
      f = 0;
      for (int32_t i = 0; i < length; ++i)
        if (!is_na(t[i])) f = i + 1;
      // The end counts as found once more than 10 blank cells follow the last time. With n = 500,
      // f = 480 stops, while f = 495 reads on with 5500. Times that resume after such a gap are
      // not looked for.
      if (f < n - 10) break;
      if (!across) {
        n += 5000;
      } else {
        // Stops once the range reaches column 16384: from column 3 the limit is 16382 cells.
        // Without the cap the next range would run past that column.
        if (workbook == 0 || n >= 16385 - c0) break;
        n = std::min(n + 5000, 16385 - c0);
      }
    }
  }
  if (f == 0) {
    // No time at all: nothing to interpolate between.
    report_numbered(LEVEL_ERROR, MSG_NO_VALID_TIME, file, sheet);
    return 0;
  }

  value_table* data;
  const char* data_range;
  // Only f points are asked for. Across, with first cell row 5 and column 3, 2 series and f = 10,
  // that is rows 5 to 6 and columns 3 to 12; downwards the two roles change places.
  if (named) {
    data_range = data_text;
  } else if (across) {
    data_range = link_range_text(kind, c0, sheet, r0, r0 + series - 1, c0 + f - 1);
  } else {
    data_range = link_range_text(kind, c0, sheet, r0, r0 + f - 1, c0 + series - 1);
  }
  data = spreadsheet_request_range(link, data_range, kind, across ? 0 : 1);
  if (!data) {
    report_range_failed(data_range, file, sheet);
    return 0;
  }
  // Surplus series are ignored; only a shortage is an error.
  if (data->series_count < series) {
    report_numbered(LEVEL_ERROR, MSG_TOO_FEW_SERIES, request->name.c_str(), file, sheet);
    return 0;
  }
  // Only names can differ in length from their times, as a cell range was sized from f. A shorter
  // answer to a cell range is filled up with NA below.
  if (named && data->series_length != times->series_length) {
    report_numbered(LEVEL_ERROR, MSG_NAMED_LENGTHS, time_text, data_text, file, sheet);
    return 0;
  }

  // Keep the time points whose time is a number, with every series' value.
  const float* t = table_numbers(times);
  const float* d = table_numbers(data);
  request->times.clear();
  request->values.assign(static_cast<size_t>(series) * static_cast<size_t>(f), na_value());
  std::vector<int32_t> kept;
  // A point with no time is dropped for every series. Times 0, NA, 2 keep indexes 0 and 2, so
  // points is 2, and the second series' last value goes from its cell 2 to index 1 * 2 + 1 = 3.
  for (int32_t i = 0; i < f; ++i)
    if (!is_na(t[i])) kept.push_back(i);
  if (kept.empty()) {
    report_numbered(LEVEL_ERROR, MSG_NO_VALID_TIME, file, sheet);
    return 0;
  }
  int32_t points = static_cast<int32_t>(kept.size());
  for (int32_t i : kept) request->times.push_back(t[i]);
  request->values.resize(static_cast<size_t>(series) * static_cast<size_t>(points));
  for (int32_t s = 0; s < series; ++s)
    for (int32_t p = 0; p < points; ++p) {
      int32_t at = kept[static_cast<size_t>(p)];
      float v = at < data->series_length ? d[static_cast<int64_t>(s) * data->series_length + at] : na_value();
      request->values[static_cast<size_t>(s) * static_cast<size_t>(points) + static_cast<size_t>(p)] = v;
    }
  request->series_count = series;
  request->points = points;
  return 1;
}

int spreadsheet_read_constants(model_db model, const expr_span& span, const expr_node* call, const char* name,
                               int32_t rows, int32_t columns, std::vector<float>* values, int no_prompt) {
  if (!call || node_code(call) != NC_DATA_CALL) return 0;
  call_info info = call_of(model, call);
  // A run file call needs only the file name as text; the others need file, sheet and cell.
  int32_t texts = info.operation == 174 ? 1 : 3;
  std::vector<call_argument> args;
  if (!collect_call_arguments(std::max(info.argument_count, texts), model, span, call, texts, &args)) return 0;
  if (external_function_call(model, call))
    return external_read_constants(model, call, args, name, rows, columns, values);
  // Constants from run files are not read through a link.
  if (info.operation == 174) {
    const double a = args.size() > 2 ? args[2].number : 0;
    return read_run_constant_request(model, args[1].text, name, a, rows * columns, values);
  }

  const char* file = args[1].text;
  const char* sheet = args[2].text;
  std::string cell = args[3].text;
  // A trailing "*" as in "B3*" asks for the matrix transposed. It is taken off first, because the
  // rest must parse as a cell or serve as a name.
  bool transpose = !cell.empty() && cell.back() == '*';
  if (transpose) cell.pop_back();
  int kind = spreadsheet_link_kind(info.operation, READ_CONSTANTS);
  busy_scope busy;
  int workbook = 0;
  int link = open_spreadsheet_link(sheet, model, file, kind, no_prompt, &workbook);
  if (link < 0) return 0;
  int32_t r, c;
  parse_cell_reference(cell.c_str(), &r, &c, workbook);
  bool reference = r > 0 && c > 0;
  // Points into `cell`, which must not change from here on. For 2 rows and 3 columns from row 3,
  // column 2, the plain range is rows 3 to 4 and columns 2 to 4, the transposed one rows 3 to 5
  // and columns 2 to 3.
  const char* range = cell.c_str();
  if (reference)
    range = transpose ? link_range_text(kind, c, sheet, r, r + columns - 1, c + rows - 1)
                      : link_range_text(kind, c, sheet, r, r + rows - 1, c + columns - 1);
  // Orientation 1 makes each sheet column a series, so a transposed matrix also arrives as rows by
  // columns and the checks below serve both cases.
  value_table* table = spreadsheet_request_range(link, range, kind, transpose ? 1 : 0);
  if (!table) {
    report_range_failed(range, file, sheet);
    return 0;
  }
  // Direct links leave bad_row at -1, so their bad cells are found by the NA scan at the end.
  if (table->bad_row >= 0) {
    report_bad_cell(c, r, file, table->bad_row, table->bad_column, sheet, cell.c_str());
    return 0;
  }
  if (table->series_count != rows || table->series_length != columns) {
    report_numbered(LEVEL_ERROR, MSG_CONSTANTS_SIZE, name ? name : "");
    report_numbered(LEVEL_CONTINUATION, MSG_CONSTANTS_FOUND, file, table->series_count, table->series_length, rows,
                    columns);
    return 0;
  }
  const float* v = table_numbers(table);
  // Filled before the scan, so `values` holds the table even when an NA cell makes the result 0.
  values->assign(v, v + static_cast<size_t>(rows) * static_cast<size_t>(columns));
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      if (!is_na(v[static_cast<int64_t>(i) * columns + j])) continue;
      // Offsets in the sheet: a transposed matrix runs its rows across.
      if (transpose)
        report_bad_cell(c, r, file, j, i, sheet, cell.c_str());
      else
        report_bad_cell(c, r, file, i, j, sheet, cell.c_str());
      return 0;
    }
  return 1;
}

int32_t spreadsheet_read_subscript_elements(model_db model, const expr_span& span, const expr_node* call,
                                            std::vector<int32_t>* out) {
  if (!call || node_code(call) != NC_DATA_CALL_163) return 0;
  call_info info = call_of(model, call);
  std::vector<call_argument> args;
  if (!collect_call_arguments(std::max(info.argument_count, 5), model, span, call, 5, &args)) return 0;
  if (info.operation == 188) {
    report_numbered(LEVEL_ERROR, MSG_ELEMENTS_REFUSED);
    return 0;
  }
  const char* file = args[1].text;
  const char* sheet = args[2].text;
  int kind = info.operation == 187 || spreadsheet_access_mode() == 2 ? LINK_DIRECT : LINK_EXCEL;
  int workbook = workbook_kind(file, kind);
  int32_t r1, c1, r2, c2;
  parse_cell_reference(args[3].text, &r1, &c1, workbook);
  parse_cell_reference(args[4].text, &r2, &c2, workbook);
  busy_scope busy;
  // Must stand before the open call, which picks or loads the sheet by this flag.
  text_mode_scope texts(true);
  int link = open_spreadsheet_link(sheet, model, file, kind, 0, &workbook);
  if (link < 0) return 0;
  // Without a complete first cell the third argument is used as a defined name, and the end cell
  // has no effect.
  bool reference = r1 > 0 && c1 > 0;
  bool grow_rows = false, grow_columns = false;
  if (reference) {
    if (kind == LINK_DIRECT) {
      // An end cell may lack its row or column, leaving that side open. A direct read then asks up
      // to a huge bound, while a program is asked for a limited range that grows until blanks show
      // the end.
      if (r2 <= 0) r2 = TO_SHEET_END;
      if (c2 <= 0) c2 = TO_SHEET_END;
    } else {
      if (r2 <= 0) {
        r2 = r1 + 500;
        grow_rows = true;
      }
      if (c2 <= 0) {
        // Workbook kind 0 is read to column 256 at once and needs no growing.
        c2 = workbook == 0 ? 256 : c1 + 500;
        grow_columns = workbook != 0;
      }
    }
  }
  value_table* table = nullptr;
  for (;;) {
    const char* range = reference ? link_range_text(kind, c1, sheet, r1, r2, c2) : args[3].text;
    table = spreadsheet_request_range(link, range, kind, 0);
    if (!table) {
      report_range_failed(range, file, sheet);
      return 0;
    }
    auto cells = static_cast<const char* const*>(table->values);
    int32_t rows = table->series_count, columns = table->series_length;
    bool again = false;
    if (grow_rows) {
      int32_t last = -1;
      for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
          if (cells[static_cast<int64_t>(i) * columns + j]) last = i;
      // The same rule as for times, for rows here: of 501 rows a last filled index of 300 ends the
      // search, while 495 adds 5000 rows. An empty range gives -1 and ends it too.
      if (last < rows - 10) grow_rows = false;
      else r2 += 5000, again = true;
    }
    if (grow_columns) {
      int32_t last = -1;
      for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
          if (cells[static_cast<int64_t>(i) * columns + j]) last = std::max(last, j);
      // Columns also stop at the widest one, whatever they hold. Both sides are judged in the same
      // pass, and one that has ended does not grow again.
      if (last < columns - 10 || c2 >= WIDEST_COLUMN) grow_columns = false;
      else c2 = std::min(c2 + 5000, WIDEST_COLUMN), again = true;
    }
    if (!again) break;
  }
  std::string prefix = args[5].text;
  auto cells = static_cast<const char* const*>(table->values);
  // Widened before multiplying, so that a large range cannot overflow 32 bits.
  int64_t total = static_cast<int64_t>(table->series_count) * table->series_length;
  out->clear();
  for (int64_t i = 0; i < total; ++i) {
    // Blank cells are skipped, so the elements may have gaps between them; they are taken row by
    // row.
    if (!cells[i] || !*cells[i]) continue;
    std::string name = prefix + cells[i];
    char* scanned = collapse_blanks(scratch_strdup(name.c_str()));
    if (!scanned || !*scanned) continue;
    // A name the symbol table does not take is left out without a message. The prefix "R" and a
    // cell "1" insert "R1".
    int32_t symbol = symtab_insert(model, scanned);
    if (symbol > 0) out->push_back(symbol);
  }
  // Also 0 when the range held no usable name, so a caller cannot tell that from a failure by the
  // count alone.
  return static_cast<int32_t>(out->size());
}
