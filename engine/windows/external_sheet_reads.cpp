// Data, lookups and constants read through the external function library:
// the call's arguments and a request go to the library's entry, and what it
// hands back is checked and copied.
#include "engine/windows/external_sheet_reads.h"

#include <cstring>

#include "engine/equations/compile_internal.h"
#include "engine/foundation/report.h"
#include "engine/simulation/external_functions.h"
#include "engine/windows/external_requests.h"

namespace {

// Reads model data and constants by calling the external library's entry instead of a spreadsheet.
// Each reader builds a request on its stack with empty pointer slots, packs its address and the
// arguments into cells, makes the call, checks the answer and copies the arrays out. The caller's
// output is changed only after every check has passed, so a failed read leaves it alone and
// reports a message.
constexpr int MSG_DATA_FAILED = 956;
constexpr int MSG_CONSTANTS_FAILED = 966;
// More points than any series of a model needs: a library's count beyond it
// is a damaged answer.
constexpr int32_t MOST_POINTS = 1 << 24;

// Null when the call's symbol is no valid index in the model, so callers must test the result
// before reading the record.
const uint32_t* function_of(model_db model, const expr_node* call) {
  const int32_t f = node_symbol(call);
  return model_valid_index(model, f) ? var_record(model, f) : nullptr;
}

const char* function_name(model_db model, const expr_node* call) {
  const int32_t f = node_symbol(call);
  return model_valid_index(model, f) ? var_name(model, f) : "?";
}

// The argument cells: the request's address, then each argument.
std::vector<intptr_t> cells_of(void* request, const std::vector<call_argument>& args) {
  // Cell 0 exists even without arguments, because it carries the request. It takes the place of
  // args[0], which is therefore never passed on.
  std::vector<intptr_t> cells(args.size() < 1 ? 1 : args.size(), 0);
  cells[0] = reinterpret_cast<intptr_t>(request);
  for (size_t k = 1; k < args.size(); ++k) {
    if (args[k].text) {
      cells[k] = reinterpret_cast<intptr_t>(args[k].text);
    } else {
      float f = args[k].number;
      // Copies the float's bits into the cell's first bytes. The rest stays zero from the vector's
      // initialisation, so nothing undefined reaches the library.
      std::memcpy(&cells[k], &f, sizeof f);
    }
  }
  return cells;
}

int call_library(model_db model, const expr_node* call, std::vector<intptr_t>& cells) {
  // With no library entry set, the 0 counts as a failed call and the readers report it like any
  // other.
  if (!trevik_external) return 0;
  const uint32_t* f = function_of(model, call);
  const int function = f ? static_cast<int>(f[VR_SLOT]) : 0;
  // The count leaves out cell 0: three cells are passed as two arguments.
  return trevik_external(reinterpret_cast<float*>(cells.data()), static_cast<int>(cells.size()) - 1, function);
}

}  // namespace

bool external_function_call(model_db model, const expr_node* call) {
  const uint32_t* f = call ? function_of(model, call) : nullptr;
  if (!f) return false;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f);
  // The class is a 16-bit value stored low byte first, put together from bytes because the record
  // is an array of 32-bit words.
  const uint16_t cls = static_cast<uint16_t>(bytes[VR_CLASS_BYTE] | bytes[VR_CLASS_BYTE + 1] << 8);
  return cls == 9 || cls == 11 || cls == 13;
}

int external_read_data(model_db model, const expr_node* call, const std::vector<call_argument>& args,
                       spreadsheet_data_request* request) {
  const int32_t series = request->series_count > 0 ? request->series_count : 1;
  // The slots start null so that a series the library did not set can be told apart afterwards.
  // The vector must outlive the call, as the request points into it.
  std::vector<float*> pointers(static_cast<size_t>(series), nullptr);
  external_data_request r{EXTERNAL_DATA_REQUEST, request->name.c_str(), nullptr, pointers.data(), series, 0};
  std::vector<intptr_t> cells = cells_of(&r, args);
  // The library may fill the slots but not replace the table or change the series count, since the
  // copying below relies on both. A point count of 0 or above the limit fails as well.
  bool filled = call_library(model, call, cells) != 0 && r.times && r.points > 0 && r.points <= MOST_POINTS &&
                r.series == pointers.data() && r.series_count == series;
  for (float* p : pointers) filled = filled && p;
  if (!filled) {
    report_numbered(LEVEL_ERROR, MSG_DATA_FAILED, function_name(model, call));
    return 0;
  }
  const size_t n = static_cast<size_t>(r.points);
  request->times.assign(r.times, r.times + n);
  request->values.clear();
  // Values are stored series after series: with 2 series of 3 points, value 4 is the second point
  // of the second series.
  for (float* p : pointers) request->values.insert(request->values.end(), p, p + n);
  request->series_count = series;
  request->points = r.points;
  return 1;
}

int external_read_constants(model_db model, const expr_node* call, const std::vector<call_argument>& args,
                            const char* name, int32_t rows, int32_t columns, std::vector<float>* values) {
  // No rows gives an empty table, and the library is still called.
  std::vector<float*> pointers(static_cast<size_t>(rows > 0 ? rows : 0), nullptr);
  external_constants_request r{EXTERNAL_CONSTANTS_REQUEST, name ? name : "", pointers.data(), columns, rows};
  std::vector<intptr_t> cells = cells_of(&r, args);
  bool filled = call_library(model, call, cells) != 0 && r.rows == pointers.data() && r.row_count == rows &&
                r.columns == columns;
  for (float* p : pointers) filled = filled && p;
  if (!filled) {
    report_numbered(LEVEL_ERROR, MSG_CONSTANTS_FAILED, function_name(model, call));
    return 0;
  }
  values->clear();
  // Rows are appended in order, so the value at row r and column c lands at r * columns + c. The
  // library must supply `columns` values behind each pointer, as their number cannot be checked
  // here.
  for (float* p : pointers) values->insert(values->end(), p, p + columns);
  return 1;
}
