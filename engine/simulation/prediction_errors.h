#pragma once
// The k-step-ahead prediction errors of a run with calibration data: file k
// ("<run>_<k>step.err") receives, at every accumulating step, the misfit of
// every calibration datum that falls due k - 1 steps ahead of the current
// time, the model having been integrated that far without any correction;
// the run then goes on from the state it had.
#include <string>

struct run_options;

// The number of files the options ask for: the step error count when it is
// at least 1, else the step error files option itself (0 when that is 0);
// more than 1 only for a plain filtered run (`filtered_plain_run`).
int prediction_error_file_count(const run_options& options, bool filtered_plain_run);
// Opens files 1..count for the run named `run_name` (its extension
// dropped) when the run has calibration data; false when one cannot be
// created (message 1973 with its name; none stays open).
bool open_prediction_error_files(const std::string& run_name, int count);
bool prediction_error_files_open();
// Writes the errors of the current step (before the step's own update).
void write_prediction_errors();
void close_prediction_error_files();

// The file of horizon k for a run.
std::string prediction_error_file_name(const std::string& run_name, int k);
