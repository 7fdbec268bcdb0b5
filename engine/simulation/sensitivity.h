#pragma once
// Sensitivity runs: the control file that names the constants to vary and
// how, the series of simulations that gives them new values, and the block
// of the run file that keeps the saved values of every simulation.
//
// The block, at the run file's kind-block position: simulations (32-bit),
// saved times per simulation (32-bit), data start (32-bit), the stored count
// (32-bit), two zero words, then 16-bit counts of parameters, singles and
// series and the first-store flag; then the slot list (singles + series
// 32-bit slots: parameters, other one-value slots, series, each group in
// ascending slot order). From the data start, per simulation, the singles
// as floats, then every series slot's saved-times floats.
#include <cstdint>
#include <string>
#include <vector>

struct run_file_out;

enum sens_sampling : int32_t {
  SENS_MULTIVARIATE = 0,
  SENS_UNIVARIATE = 1,
  SENS_LATIN_HYPERCUBE = 2,
  SENS_GRID = 3,
  SENS_FILE = 4,
};

// The distributions a parameter line names, with their codes.
enum sens_distribution : int32_t {
  SENS_BINOMIAL = 0,
  SENS_EXPONENTIAL = 1,
  SENS_GAMMA = 2,
  SENS_LOOKUP = 3,
  SENS_NEGATIVE_BINOMIAL = 4,
  SENS_NORMAL = 5,
  SENS_POISSON = 6,
  SENS_BETA = 7,
  SENS_TRIANGULAR = 8,
  SENS_UNIFORM = 9,
  SENS_WEIBULL = 10,
  SENS_VECTOR = 11,
};

constexpr int SENS_MAX_ARGUMENTS = 6;
// Save marks: 1-21 a series, 22-25 one value per simulation, 35 a parameter.
constexpr uint8_t SENS_MARK_PARAMETER = 35;
constexpr uint32_t SENS_BLOCK_HEAD_BYTES = 32;

// An argument: a number from the file, or a model value read again at every
// draw (a value slot of the run), or for the third argument of a lookup
// distribution the lookup's record.
struct sens_argument {
  bool given = false;
  int32_t slot = -1;    // a model value, or -1 for the number
  int32_t lookup = -1;  // a lookup record
  float number = 0;
};

struct sens_param {
  double seed = 0;  // 0: the family's default stream
  sens_argument args[SENS_MAX_ARGUMENTS];
  int32_t slot = -1;           // the constant's value slot
  std::vector<float> strata;   // Latin hypercube and grid values
  int32_t counter = 0;         // a vector's step or the grid position; -1 a finished vector
  int32_t code = SENS_UNIFORM;
  float saved_value = 0;       // the constant before an optimisation series
};

struct sens_save_index {
  bool built = false;
  uint16_t parameters = 0, singles = 0, series = 0;
  std::vector<int32_t> slots;  // singles, then series
};

struct sens_settings_t {
  uint32_t simulations = 200;
  int32_t count_slot = -1;  // the count variable's value slot, -1 none
  int32_t sampling = SENS_MULTIVARIATE;
  int32_t noise_seed = 1234;
  std::string data_file;
  uint8_t show_warnings = 0;
  std::vector<sens_param> params;
  sens_save_index index;
  bool data_file_open = false;  // file sampling: the data file on the input stack
  int data_depth = 0;
  std::string data_path;
};
extern sens_settings_t sens_settings;

// Reads the control file (extension qsc added when it has none), builds the
// parameters, marks their slots with 35 in `save_marks` (one byte per value
// slot) and builds the save index. Faulty lines are reported at the line
// (level 5) and skipped; a missing file gives 1251, a file without
// parameters 1267.
void read_sensitivity_control(const char* path, uint8_t* save_marks, int32_t slot_count);
// The save list of a sensitivity run and then its control file, read into
// one set of save marks (the run itself saves every slot by its kind).
void read_sensitivity_inputs(const char* save_list, const char* control, int32_t slot_count);
// Forgets the parameters and the index (and closes a file-sampling data
// file still open).
void clear_sensitivity_settings();

// One value of the parameter's distribution; a vector gives its next step
// (wrap 1 starts again at the minimum after the end, wrap 0 marks the end).
double sens_draw_value(sens_param& param, int wrap);
// Fills the parameter's strata table with `count` values.
void build_strata_table(sens_param& param, uint32_t count);
// The largest value a vector steps to: its maximum and a thousandth of a
// step, whatever the maximum's sign.
double sens_vector_limit(const sens_param& param);
// The value of an argument now (NA when it is absent).
double sens_argument_value(const sens_argument& argument);

// Runs the series after the plain run whose file `out` keeps open (its
// header's kind-block position is where the block goes): writes the block
// and closes the file. With `out` null, an optimisation series: nothing is
// written and the constants get their values back. 1, or -1 when the user
// stopped the series, file sampling was asked for in an optimisation, or
// the block could not be written.
int run_sensitivity_series(run_file_out* out);
// The number of simulations the last series ran (what an optimisation adds
// to its simulation count for one stochastic evaluation).
uint32_t sensitivity_series_size();
// Called at every saving time of a simulation of the series.
void sens_store_saved_values();
// True from the start of a series until the next run is set up.
extern bool sens_series_running;

// The run file of a sensitivity run: the plain run just made, written from
// the run store (which is dropped), then the series and its block. 0, or -1
// when the file or the block could not be written or the series was
// stopped.
int write_sensitivity_run(const char* run_name);
