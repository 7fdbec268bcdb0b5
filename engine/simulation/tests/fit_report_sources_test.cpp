// The fit report of a calibration run names where the run's data came from:
// the data variables a data run filled, and every value and lookup a data
// source (a data run, a change file) supplied.
#include <fstream>

#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

// Running this model saves obs at times 0 to 4, rising from 10 to 13.2, which the second model
// then reads as its data.
const char* const MEASURED =
    "{UTF-8}\nobs = 10 + 0.8 * Time ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";
// Here obs has no equation, so its values must come from the data run, while growth and shape have
// values of their own that the change file replaces: 0.1 becomes 0.2, and the lookup's last point
// (10,10) becomes (10,20).
const char* const CALIBRATED =
    "{UTF-8}\ns = INTEG(growth * s, 5) ~~|\ngrowth = 0.1 ~~|\nobs ~~|\nshape((0,0),(10,10)) ~~|\n"
    "y = shape(Time) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class FitReportSources : public CommandTest {};

// The measured run must exist before the second model loads it as data. Sources are listed by bare
// name, without folder or extension, and obs appears both as a data variable and as a value. Only
// the report's tail is compared; the size check comes first because a shorter report would wrap
// the unsigned subtraction and make substr throw.
TEST_F(FitReportSources, TheReportListsTheSourcesOfTheRunsData) {
  ASSERT_EQ(load(write_model("measured.qmf", settings_section(""), MEASURED)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("measured") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("m.qmf", settings_section(""), CALIBRATED)), 1);
  std::ofstream(dir.file("k.qpd")) << "*C\ns|obs/1\n";
  std::ofstream(dir.file("changes.cin")) << "growth = 0.2\nshape((0,0),(10,20))\n";
  model_parts_of(current_model)->run.step_error_files = 1;
  model_parts_of(current_model)->run.step_error_count = 1;
  ASSERT_EQ(run_command_text(("SIMULATE>DATA|" + dir.file("measured.qdf") + "&SIMULATE>CHGFILE|" +
                              dir.file("changes.cin") + "&SIMULATE>PAYOFF|" + dir.file("k.qpd") +
                              "&SIMULATE>RUNNAME|" + dir.file("fitted") + "&MENU>RUN")
                                 .c_str()),
            1)
      << delvo_test::shown_errors_text(0);
  const std::string report = file_text(dir.file("fitted.rep"));
  const std::string lists =
      "Data variables and the data runs they came from\n"
      "obs\tmeasured\n"
      "Values and the data sources they came from\n"
      "growth\tchanges\n"
      "obs\tmeasured\n"
      "Lookups and the data sources they came from\n"
      "shape\tchanges\n";
  ASSERT_GE(report.size(), lists.size()) << report;
  EXPECT_EQ(report.substr(report.size() - lists.size()), lists) << report;
}

}  // namespace
