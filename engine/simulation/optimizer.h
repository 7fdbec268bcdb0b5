#pragma once
// The optimiser: a control file names model constants with bounds and step
// rules and the settings of a search; the search measures points by
// simulating the run that the run request prepared, again and again, and
// books every evaluation against the best point found. The searches minimise
// the value evaluate_payoff returns, the negative payoff.
//
// Every search measures a point through evaluate_payoff, which simulates
// through optimizer_simulate: the run body on the prepared run by default,
// or a function a test installs that computes an analytic payoff from the
// parameters' slots.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum opt_method : int32_t { OPT_OFF = 0, OPT_POWELL = 1, OPT_GA = 2, OPT_OTHER = 3, OPT_TRUST = 4, OPT_MCMC = 5 };
enum opt_multiple : int32_t {
  MUL_OFF = 0,
  MUL_RANDOM = 1,
  MUL_RRANDOM = 2,
  MUL_GRID = 3,
  MUL_VECTOR = 4,
  MUL_SVECTOR = 5,
};
enum opt_sensitivity : int32_t {
  SEN_OFF = 0,
  SEN_PAYOFF_VALUE = 1,
  SEN_PAYOFF_PERCENT = 2,
  SEN_PARAMETER_PERCENT = 3,
  SEN_ALL_CONSTANTS = 4,
  SEN_PAYOFF_MCMC = 5,
};

// The settings a control file fills; each is named by the three letters of
// its key. Reset to these defaults at the start of every read.
struct optimizer_settings_t {
  double fra = 0.0003, abs = 1.0, sca = 1.0;
  int32_t out = 1, max = 1000, sim = 0, res = 0, pas = 2;
  double tol = 21.0;
  int32_t vec = 25;
  bool sto = false;
  int32_t mul = MUL_OFF, sen = SEN_OFF;
  double sen_amount = 4.0;
  int32_t ran = 0;  // 0 linear, 1 subtractive
  int32_t tra = 0, opt = OPT_POWELL;
  int32_t see = -1;
  int32_t pop = 100, mxg = 200;
  double poa = double(0.4f), pom = double(0.1f), bom = 0.5, xpd = 1.0, npd = 0.0, msf = 0.5, wtp = 0.0;
  int32_t mcp = 0, mcn = 2, mcb = 0, mcl = 0;
  double mct = 1.0, mcf = 0.0, mcj = 0.0;
  int32_t mcs = 0;
  double mcc = 0.999, mcg = 1.0, mce = 0.01, mcd = 0.01;
  int32_t mci = -1;
  double mcx = 1.0;
  int32_t mcu = 2, mcq = 0;
  double mcr = 0.0;
  int32_t mck = 0;
  float sst = 0.015f;
};
extern optimizer_settings_t optimizer_settings;

// One model constant element the search may change. Step kinds: 'F' the
// default fraction, 'G' a fraction of the line, 'A' the default absolute
// step, 'B' an absolute step of the line, 'D' discrete.
struct opt_parameter {
  double value = 0;     // the start value after reading, later the best point's value
  double low = 0, high = 0;
  double step = 0;      // always positive
  double min_step = 0;  // the working step of a search
  double start = 0;     // the start value written on the line (has_start)
  float* slot = nullptr;  // the constant's value in the prepared run
  std::string name;
  char step_kind = 'F';
  bool reversed = false;
  bool has_low = false, has_high = false, has_start = false;
};
extern std::vector<opt_parameter> opt_parameters;

// The state of one optimisation run.
struct optimizer_run_state {
  double best_payoff = 0;   // NA until the first booking
  double payoff_value = 0;  // the payoff of the last simulation
  int32_t simulation_count = 0;
  int32_t start_number = 0;
  int32_t pass_number = 0;
  int32_t fault_count = 0;
  bool fault = false;
  int32_t stop_code = 0;    // 1 stop, 2 stop without the final simulation
  bool iteration_limit = false;
  bool sensitivity_search = false;
  double target = 0;
  bool tie_listed = false;  // the first tie of the run was listed (880, 881)
  int32_t save_counter = 0;
  int32_t allowance = 0;
  int32_t trace_lines = 0;
  int32_t series_size = 1;  // simulations of one stochastic evaluation
  std::string run_name;     // the run's name without its extension
  std::string control_file;
  FILE* trace_tab = nullptr;
  FILE* trace_dat = nullptr;
  FILE* log = nullptr;
  FILE* log_redirected_from = nullptr;  // the message redirection the log replaced
};
extern optimizer_run_state optimiser_state;

// Simulates the point in the slots and sets optimiser_state.payoff_value; a
// fault throws engine_recovery (level 8) to the evaluation.
using optimizer_simulate_fn = void (*)();
extern optimizer_simulate_fn optimizer_simulate;
// The run body on the prepared run (kind 'O'; with STO the series after it).
void simulate_prepared_run();

// ---- the control file ----
// Resets the settings and the run state, reads the file (the qoc extension
// added), opens the trace files when asked. The number of parameters, or -1.
int read_optimizer_control(const char* file_name, const char* run_name);
// The parameters one parameter line makes (the line is the tokenizer's
// current line, its cursor at the start); none after 907.
std::vector<opt_parameter> read_parameter_line();
// Writes the .out file (mode 1 at the start of a search, -1 at its end, 0
// the periodic save): 1 when it was written.
int write_optimizer_results(const char* control_file, int mode);
// Closes the trace files and the .log (the message redirection comes back).
void close_optimizer_files();
void close_optimizer_log();

// ---- the run ----
// Carries out what the control file asks: 1, or 0 after stop code 2.
int run_optimizer(const char* control_file);
// The negative payoff of the point in the slots.
double evaluate_payoff(const double* direction);
void record_evaluation(double payoff, const double* direction);
void report_point(const char* heading, const double* values, const double* direction, double payoff, bool recorded);
void write_trace_line(bool forced, double payoff);
// The run name without its extension, "_" and `file_name`.
std::string run_file_name(const char* file_name);
// Opens a run file of the optimiser for writing; 869 when it cannot be.
FILE* open_run_file_for_write(const char* file_name);

// ---- the searches (each returns the best payoff) ----
// A random start point for RANDOM and RRANDOM starts (nothing at start 0).
void random_start_point(std::vector<double>& point);
double powell_search();
double genetic_search(double payoff_value);
double mcmc_search(FILE* report);
double gradient_search();
double coordinate_search();
void payoff_sensitivity();

// ---- Powell's pieces, shared with the starts and the sensitivity ----
void set_working_steps(const std::vector<double>& start);
void clamp_parameter_value(const opt_parameter& p, double* value);
// The passes of one start from `point` with value f (the negative payoff).
void powell_passes(std::vector<double>& point, double* f, std::vector<double>& scratch_direction);
// The direction order that RRANDOM starts make (empty: index order).
extern std::vector<int32_t> opt_direction_order;
// Summary figures of the first pass of the current start.
struct powell_pass_summary {
  std::vector<double> point;
  double payoff = 0;
  int32_t iterations = 0;
  int32_t simulations = 0;
  int32_t total_iterations = 0;
};
extern powell_pass_summary opt_pass_summary;

// Half away from zero, as the control file's discrete steps round.
double round_half_away(double x);
