#pragma once
// The payoff of a run: a definition file of policy sections (weighted model
// values) and calibration sections (weighted misfits of model values to
// data), read into a list of elements before the run and accumulated during
// it; and the fit report that ranks the elements after a calibration.
#include <cstdint>
#include <string>
#include <vector>

struct payoff_element {
  // The weight: a number of the file, or the current value of a weight
  // variable's slot (weight_slot >= 0).
  float weight_number = 1;
  int32_t weight_slot = -1;
  int32_t value_slot = 0;      // the model value
  // Data of a calibration element: from a model data variable (data_slot,
  // its points taken when the run starts) or copied from a data run.
  int32_t data_slot = -1;
  std::vector<float> data_times;   // ascending
  std::vector<float> data_values;  // one per time
  std::vector<float> fitted;       // the model value at each data point, NA until reached
  size_t data_position = 0;        // the next datum
  double sum = 0;                  // the element's part of the payoff
  int32_t count = 0;               // contributions made
  std::string name;
  std::string source_run;          // the data run that supplied the data
  char kind = 'C';                 // 'P' policy, 'C' calibration
  char error_model = 'N';          // calibration: N, K, R or Y
  char timing = 'A';               // policy: A all times, I initial, F final
  uint8_t log = 0;                 // compare or weight logarithms
  uint8_t model_data = 0;          // data from a model data variable
};

struct payoff_definition {
  std::vector<payoff_element> elements;
  int32_t calibration_count = 0;
  bool any_policy = false;
};

// The payoff definition of the run being made (empty when it has none).
extern payoff_definition run_payoff;

// Reads a payoff definition file (the standard extension added) against the
// current model and the data runs (indices of loaded runs, in search order)
// into run_payoff. The number of elements; 0 when the file cannot be opened
// (1206), is empty or yields no element (2690). Errors of a line are
// reported at the line and the line is left out.
int read_payoff_file(const char* file_name, const std::vector<int>& data_runs);
void clear_run_payoff();

// Accumulates the payoff at stage 'I' (initial time), 'A' (after a step) or
// 'F' (final time) into sim_payoff; with `record` the elements keep their
// sums, counts and fitted values.
void accumulate_payoff(int record, char when);
// Resets the accumulation for a new run: the total, the element sums and the
// data positions; calibration elements on model data variables take their
// points from the run's data variables.
void start_payoff_accumulation();

// Writes the fit report of the run's payoff to `base_name` with the report
// extension; 0 when it cannot be created (1216), 1 otherwise.
int write_fit_statistics(const char* base_name);

// The statistics of the report, over the points where model values are not
// NA; `positions` are the integer time positions of the points.
double fit_rsquare(const std::vector<float>& data, const std::vector<float>& model);
double fit_durbin_watson(const std::vector<float>& data, const std::vector<float>& model,
                         const std::vector<int32_t>& positions);
double fit_autocorrelation(const std::vector<float>& data, const std::vector<float>& model,
                           const std::vector<int32_t>& positions, int lag);
void fit_mse_theil(const std::vector<float>& data, const std::vector<float>& model, double* mse, double* um,
                   double* us, double* uc);
void fit_absolute_errors(const std::vector<float>& data, const std::vector<float>& model, double* mae, double* mape,
                         double* maeom);
// The time positions of data points at `times` and their smallest gap.
std::vector<int32_t> fit_time_positions(const std::vector<float>& times, double* gap);
