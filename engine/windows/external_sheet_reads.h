#pragma once
// Data, lookups and constants that a model reads through a function of its
// external function library (a function of class 9, 11 or 13) instead of a
// spreadsheet: the readers hand the call to the library (external_requests.h)
// and report 956 or 966 when it gives nothing usable.
#include <cstdint>
#include <vector>

#include "engine/windows/spreadsheet_readers.h"

// Whether the call's function belongs to the external function library.
bool external_function_call(model_db model, const expr_node* call);
// Fills the data request from the library: 1, or 0 after message 956.
int external_read_data(model_db model, const expr_node* call, const std::vector<call_argument>& args,
                       spreadsheet_data_request* request);
// Fills rows x columns values from the library: 1, or 0 after message 966.
int external_read_constants(model_db model, const expr_node* call, const std::vector<call_argument>& args,
                            const char* name, int32_t rows, int32_t columns, std::vector<float>* values);
