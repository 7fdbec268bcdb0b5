// The optimiser's result files: the .out file, which holds the control
// file's options and the best point in the control file's own grammar (so
// that it can be read again as a control file), the .2out file that keeps
// the previous .out, and the .log that collects the run's messages.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/equations/sim_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/optimizer.h"

namespace {

enum {
  MSG_LOG_NOT_OPENED = 894,
  MSG_CONTROL_NOT_OPENED = 895,
  MSG_OUT_NOT_OPENED = 896,
  MSG_OUT_NOT_WRITTEN = 897,
  MSG_HEAD_NO_CONTROL = 898,
  MSG_HEAD_START = 899,
  MSG_HEAD_SIMULATIONS = 900,
  MSG_HEAD_PAYOFF = 901,
  MSG_HEAD_STOPPED = 902,
  MSG_HEAD_STOPPED_STARTS = 903,
  MSG_HEAD_STOPPED_SINGLE = 904,
  MSG_HEAD_ERRORS = 905,
  MSG_HEAD_FINISHED = 906,
};

std::string base_name() {
  std::string base = optimiser_state.run_name;
  const size_t slash = base.find_last_of("/\\");
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  return base;
}

void open_log(const std::string& path) {
  optimizer_run_state& st = optimiser_state;
  close_optimizer_log();
  st.log = std::fopen(path.c_str(), "w");
  if (!st.log) {
    report_numbered(LEVEL_ERROR, MSG_LOG_NOT_OPENED, path.c_str());
    return;
  }
  st.log_redirected_from = message_redirect_file;
  message_redirect_file = st.log;
}

// The control file's option lines and comments, copied; its parameter lines
// are written from the parameters instead.
void copy_control_lines(FILE* out) {
  const int depth = input_depth();
  while (input_depth() == depth && input_next_line(0, 0)) {
    const char* line = input_line();
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '{' || (*p == ':' && std::strncmp(line, ":COMSYS", 7) != 0)) std::fprintf(out, "%s\n", line);
  }
  if (input_depth() == depth) input_file_pop();
}

}  // namespace

void close_optimizer_log() {
  optimizer_run_state& st = optimiser_state;
  if (!st.log) return;
  if (message_redirect_file == st.log) message_redirect_file = st.log_redirected_from;
  std::fclose(st.log);
  st.log = nullptr;
  st.log_redirected_from = nullptr;
}

int write_optimizer_results(const char* control_file, int mode) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  const std::string base = base_name();
  const std::string out_name = base + ".out", second = base + ".2out", log_name = base + ".log";
  st.save_counter = 0;
  if (mode == 1) {
    // The earlier results stay as the .2out file.
    if (std::FILE* earlier = std::fopen(out_name.c_str(), "rb")) {
      std::fclose(earlier);
      prepare_file_for_write(second.c_str(), 0);
      std::remove(second.c_str());
      std::rename(out_name.c_str(), second.c_str());
    }
    open_log(log_name);
  } else if (mode == -1) {
    close_optimizer_log();
  }
  bool control_open = false;
  const int depth = input_depth();
  if (control_file && *control_file) {
    const std::string path = add_standard_extension(control_file, FT_QOC, 0);
    control_open = input_file_push(path.c_str(), 0, -1) == 1;
    if (!control_open) report_numbered(LEVEL_WARNING, MSG_CONTROL_NOT_OPENED, path.c_str());
  }
  // Written under a temporary name and renamed when closed: an .out that
  // cannot be finished leaves the earlier one whole.
  FILE* out = text_file_open(out_name.c_str(), "w");
  if (!out) {
    // Everything this run holds open is closed before the report, which may
    // return to the command level.
    while (control_open && input_depth() > depth) input_file_pop();
    report_numbered(LEVEL_PLAIN, MSG_OUT_NOT_OPENED, out_name.c_str());
    if (mode != 0) {
      close_optimizer_files();
      close_optimizer_log();
      report_numbered(LEVEL_RECOVER, MSG_OUT_NOT_WRITTEN);
    }
    return 0;
  }
  auto line = [&](int number, auto... args) {
    std::fprintf(out, "%s\n", format_text(message_text(number), args...).c_str());
  };
  if (!control_open) line(MSG_HEAD_NO_CONTROL);
  if (mode == 1) {
    line(MSG_HEAD_START);
  } else {
    line(MSG_HEAD_SIMULATIONS, int(st.simulation_count));
    line(MSG_HEAD_PAYOFF, double(float(st.best_payoff)));
  }
  if (st.stop_code != 0) {
    line(MSG_HEAD_STOPPED);
    line(s.mul != MUL_OFF ? MSG_HEAD_STOPPED_STARTS : MSG_HEAD_STOPPED_SINGLE);
  } else {
    line(message_level_counts[LEVEL_RECOVER] + message_level_counts[LEVEL_FATAL] != 0 ? MSG_HEAD_ERRORS
                                                                                        : MSG_HEAD_FINISHED);
  }
  if (control_open) copy_control_lines(out);
  for (opt_parameter& p : opt_parameters) {
    if (p.has_low) std::fprintf(out, "%lg <= ", p.low);
    std::fprintf(out, "%s = %lg", p.name.c_str(), p.value);
    if (p.has_high) std::fprintf(out, "  <= %lg", p.high);
    const char* word = p.step_kind == 'A' || p.step_kind == 'B' ? " ABS"
                       : p.step_kind == 'G'                     ? " FRAC = "
                       : p.step_kind == 'D'                     ? " DIS = "
                                                                : "";
    std::fputs(word, out);
    if (p.step_kind == 'B') std::fputs(" = ", out);
    if (p.step_kind == 'B' || p.step_kind == 'G' || p.step_kind == 'D')
      std::fprintf(out, "%s%lg", p.reversed ? "-" : "", p.step);
    std::fputs("\n", out);
    *p.slot = float(p.value);
  }
  if (text_file_close(out) != 0) {
    report_numbered(LEVEL_PLAIN, MSG_OUT_NOT_OPENED, out_name.c_str());
    return 0;
  }
  return 1;
}
