#pragma once
// The readers the compile pass calls for the spreadsheet functions of a
// model's equations: data series and lookups, constant matrices and the
// element names of subscript ranges. Each collects the call's arguments,
// chooses the kind of link from the function's operation number, opens the
// link, asks for cell ranges, checks the answer and fills the request.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// One argument of a spreadsheet call: a text or a number.
struct call_argument {
  const char* text = nullptr;
  float number = 0;
};

// The call's n arguments (index 1 to n; index 0 unused): the first `texts`
// must be quoted texts or text constants, the others numbers written in the
// equation. False after message 952, 953/954, 954 or 955.
bool collect_call_arguments(int32_t n, model_db model, const expr_span& span, const expr_node* call,
                            int32_t texts, std::vector<call_argument>* out);

// The kind of link a function's operation number asks for (0 the
// spreadsheet program, 1 1-2-3, 2 direct), the access mode applied.
int spreadsheet_link_kind(int32_t operation, int reader);
enum spreadsheet_reader { READ_DATA = 0, READ_CONSTANTS = 1, READ_ELEMENTS = 2 };

// Data series (call code 148) and lookups (161): fills the request's times
// and series. 1 filled, 0 failed (reported).
int spreadsheet_read_data(model_db model, const expr_span& span, const expr_node* call,
                          spreadsheet_data_request* request, int lookup, int no_prompt);
// Constants (call code 147): rows x columns values, row after row; a first
// cell ending in "*" reads the matrix transposed. 1 or 0.
int spreadsheet_read_constants(model_db model, const expr_span& span, const expr_node* call, const char* name,
                               int32_t rows, int32_t columns, std::vector<float>* values, int no_prompt);
// Subscript elements (call code 163): the symbols of the element names,
// inserted in the model. Their number, 0 on failure.
int32_t spreadsheet_read_subscript_elements(model_db model, const expr_span& span, const expr_node* call,
                                            std::vector<int32_t>* out);

// Binds the readers to the compile pass, the links' closing to its end and
// the reading of spreadsheet data to the run's set-up.
void bind_spreadsheet_readers();
// Bound when the program starts: the engine library has every program that
// links it take this file in (engine/CMakeLists.txt), so the run and the
// compile reach the readers without the engine being started.
extern const bool spreadsheet_readers_bound;

// The data series of the model's data variables read from spreadsheets, as
// data variables of the run being set up. 0 after a failed read (515).
int load_sheet_data_variables(model_db model, int no_prompt);
