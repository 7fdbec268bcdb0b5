#pragma once
// The options of the next simulation run of a model, kept with the model
// (filled by the SIMULATE commands and by the settings lines stored with the
// model) and read by the run request.
#include <cstdint>
#include <string>

#include "engine/foundation/na_value.h"

struct run_options {
  std::string run_name;               // run file to write (RUNNAME)
  std::string change_files;           // change-input files read before the run (CHGFILE)
  std::string optimiser_control;      // OPTPARM
  std::string payoff_definition;      // PAYOFF
  std::string base_run;               // BASED
  std::string save_list;              // SAVELIST
  std::string run_comment;            // RUNCOMMENT
  std::string data_files;             // DATA, ADDDATA: comma-separated data run files
  std::string postprocess_commands;   // POSTPROCESS
  std::string preprocess_commands;    // PREPROCESS
  std::string sensitivity_control;    // SENSITIVITY
  std::string sensitivity_save_list;  // SENSSAVELIST
  float resume_time = na_value();     // RESUME argument, NA when not given
  uint8_t optimise = 0;
  uint8_t step_error_files = 0;
  uint8_t step_error_count = 0;
  uint8_t resume = 0;
  uint8_t kalman = 0;
  uint8_t keep_stored_values = 0;
  uint8_t continue_game = 0;
  uint8_t minimal_memory = 0;       // MINMEM
  uint8_t integration_method = 0;   // INTEGTYPE, 0 to 5
  uint8_t sensitivity = 0;
};
