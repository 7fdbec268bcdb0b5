// Data runs as inputs of a run: the spacing of the data times, and data
// elements that no data run holds.
#include <fstream>
#include <string>

#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_series.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

float spacing_case_step = 0;
float spacing_case_time_step() { return spacing_case_step; }

TEST(DataSpacing, SmallestSpacingOfTheDataTimes) {
  struct spacing_case {
    const char* name;
    float time_step;  // 0: none
    std::vector<std::vector<float>> series;
    float spacing;
  };
  const spacing_case cases[] = {
      {"a finer series lowers TIME STEP", 1, {{0, 1, 2}, {0, 0.5f, 1}}, 0.5f},
      {"a finer TIME STEP is kept", 0.25f, {{0, 1, 2}, {0, 0.5f, 1}}, 0.25f},
      {"a million times smaller is ignored", 1, {{0, 1e-7f, 1}}, 1},
      {"just under a million times smaller counts", 1, {{0, 2e-6f, 1}}, 2e-6f},
      {"without TIME STEP the first two times", 0, {{0, 2, 3}}, 1},
      {"without TIME STEP a single time gives 1", 0, {{5}}, 1},
      {"repeated and falling times are no spacing", 1, {{0, 0, 1, 0.5f}}, 1},
  };
  float (*kept)() = data_time_step;
  data_time_step = spacing_case_time_step;
  for (const spacing_case& c : cases) {
    SCOPED_TRACE(c.name);
    spacing_case_step = c.time_step > 0 ? c.time_step : na_value();
    data_axis = data_axis_t{};
    for (const std::vector<float>& s : c.series) update_min_data_spacing(s.data(), int32_t(s.size()));
    EXPECT_FLOAT_EQ(data_axis.smallest_interval, c.spacing);
  }
  data_axis = data_axis_t{};
  data_time_step = kept;
}

class DataRunInputsTest : public CommandTest {};

TEST_F(DataRunInputsTest, SourcesPastTheTableShareTheLastNumber) {
  EXPECT_EQ(data_source_index("outside.qdf"), 0) << "no run under way";
  run_phase = 4;
  clear_data_sources();
  for (int i = 1; i <= 254; ++i) ASSERT_EQ(data_source_index(("s" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(data_source_index("S1"), 1) << "names are compared without case";
  EXPECT_EQ(data_source_index("s1.qdf"), 1) << "a name without extension is a run";
  EXPECT_EQ(data_source_index("s255"), 255);
  EXPECT_EQ(data_source_index("s256"), 255);
  EXPECT_EQ(data_source_index("s300"), 255);
  EXPECT_STREQ(data_source_name(255), "?");
  clear_data_sources();
  // A change file, a workbook and a run of one name are three sources.
  const int change_file = data_source_index("prices.cin");
  const int workbook = data_source_index("prices.xlsx");
  const int run = data_source_index("prices");
  EXPECT_NE(change_file, workbook);
  EXPECT_NE(change_file, run);
  EXPECT_NE(workbook, run);
  EXPECT_EQ(std::string(data_source_name(run)).substr(std::string(data_source_name(run)).size() - 11), "/prices.qdf") << "a run gets the run extension";
  clear_data_sources();
  run_phase = 0;
}

TEST_F(DataRunInputsTest, ElementsWithoutDataAreNamedUpToTen) {
  // The data run: a run of a model that holds none of the data variables.
  ASSERT_EQ(load(write_model("source.qmf", settings_section(""),
                             "x = Time ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
                             "TIME STEP = 1 ~~|\n")),
            1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("source") + "&MENU>RUN").c_str()), 1);

  // Twelve data elements: a range of ten and two more, one of which a change
  // file marks as without data; eleven are left to name.
  std::string text = "e : e1, e2, e3, e4, e5, e6, e7, e8, e9, e10 ~~|\nseries[e] ~~|\nlone ~~|\nmarked ~~|\n"
                     "use = series[e1] + lone + marked ~~|\n"
                     "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  ASSERT_EQ(load(write_model("data.qmf", settings_section(""), text.c_str())), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  std::ofstream(dir.file("marks.cin")) << ":NOMSG\n:NODATA marked\n";
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>READCIN|" + dir.file("marks") + "&SIMULATE>DATA|" + dir.file("source.qdf") +
                              "&SIMULATE>RUNNAME|" + dir.file("using") + "&MENU>RUN")
                                 .c_str()),
            1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  std::vector<std::string> named;
  bool more_after_tenth = false;
  for (const shown_message& m : shown_messages()) {
    if (m.text.find("has no data in the data runs") != std::string::npos) named.push_back(m.text);
    if (m.text.find("Further variables without data are not listed") != std::string::npos)
      more_after_tenth = named.size() == 10;
  }
  ASSERT_EQ(named.size(), 10u) << delvo_test::shown_errors_text(0);
  for (const std::string& n : named) EXPECT_EQ(n.find("marked"), std::string::npos) << n;
  EXPECT_TRUE(more_after_tenth);
}

// The data sources of the slots, read while the run still holds them.
std::vector<int> sources_seen;
std::vector<int32_t> sources_asked;

TEST_F(DataRunInputsTest, FirstRunInListOrderSuppliesEachElement) {
  const char* controls = "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  // Two data runs: "early" holds x, y and w; "late" holds x and y
  // too, and z, which only it has.
  ASSERT_EQ(load(write_model("early.qmf", settings_section(""),
                             (std::string("r : a, b ~~|\nx = Time ~~|\ny[r] = 10 + Time ~~|\nw[r] = 20 + Time ~~|\n") + controls)
                                 .c_str())),
            1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("early") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("late.qmf", settings_section(""),
                             (std::string("r : a, b ~~|\nx = 100 ~~|\ny[r] = 200 ~~|\nz = 300 ~~|\n") + controls)
                                 .c_str())),
            1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("late") + "&MENU>RUN").c_str()), 1);

  // y is an auxiliary with one element from data, w a data variable with one
  // constant element: only y[b] and w[b] are taken from the runs; y[a] and
  // w[a] keep their own equations.
  ASSERT_EQ(load(write_model("data.qmf", settings_section(""),
                             (std::string("r : a, b ~~|\nx ~~|\nz ~~|\ny[a] = 2 * Time ~~|\ny[b] ~~|\n"
                                         "w[a] = 7 ~~|\nw[b] ~~|\nya = y[a] ~~|\nyb = y[b] ~~|\nwa = w[a] ~~|\n"
                                         "wb = w[b] ~~|\nuse = x + z ~~|\n") +
                                 controls)
                                    .c_str())),
            1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  model_db data_model = current_model;
  auto slot_of = [&](const char* name) {
    int32_t v = symtab_lookup(data_model, name);
    return v > 0 ? int32_t(var_record(data_model, v)[VR_SLOT]) : -1;
  };
  sources_asked = {slot_of("x"), slot_of("z"), slot_of("y") + 1, slot_of("y")};
  sources_seen.clear();
  sim_finished_callback = [](int when) {
    if (when == 0)
      for (int32_t slot : sources_asked) sources_seen.push_back(slot_data_source(slot));
  };
  clear_shown_messages();
  int result = run_command_text(("SIMULATE>DATA|" + dir.file("early.qdf") + ", " + dir.file("late.qdf") +
                                 "&SIMULATE>RUNNAME|" + dir.file("using") + "&MENU>RUN")
                                    .c_str());
  sim_finished_callback = nullptr;
  ASSERT_EQ(result, 1) << delvo_test::shown_errors_text(0);

  int run = open_run_file(dir.file("using.qdf").c_str());
  ASSERT_GE(run, 0);
  auto series = [&](const char* name) {
    std::vector<float> values(8), times(8);
    int n = read_run_series(name, nullptr, run, values.data(), times.data(), nullptr, nullptr, nullptr);
    values.resize(size_t(std::max(n, 0)));
    return values;
  };
  EXPECT_EQ(series("use"), (std::vector<float>{300, 301, 302, 303, 304})) << "x from early, z from late";
  EXPECT_EQ(series("yb"), (std::vector<float>{10, 11, 12, 13, 14}));
  EXPECT_EQ(series("ya"), (std::vector<float>{0, 2, 4, 6, 8}));
  EXPECT_EQ(series("wb"), (std::vector<float>{20, 21, 22, 23, 24}));
  EXPECT_EQ(series("wa"), (std::vector<float>{7, 7, 7, 7, 7}));
  close_loaded_run(run);
  // Each element records the run that supplied it; y[a] none.
  EXPECT_EQ(sources_seen, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(slot_data_source(sources_asked[0]), 0) << "the sources go with the run";
}

}  // namespace

namespace data_run_inputs_test {

// A data run the reader cannot even begin (an empty file, a few bytes)
// fails the run naming the file and what is wrong, where the run failed
// as "a floating point error" while preparing it. A cut run is refused
// with its reader's own message.
TEST_F(DataRunInputsTest, AnUnreadableDataRunIsNamedWithWhatIsWrong) {
  ASSERT_EQ(load(write_model("source.qmf", settings_section(""),
                             "x = Time ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
                             "TIME STEP = 1 ~~|\n")),
            1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("source") + "&MENU>RUN").c_str()), 1);
  std::ifstream whole_in(dir.file("source.qdf"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(whole_in)), {});
  ASSERT_EQ(load(write_model("data.qmf", settings_section(""),
                             "x ~~|\nuse = x ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
                             "TIME STEP = 1 ~~|\n")),
            1);
  const struct {
    const char* what;
    std::string bytes;
    const char* said;
  } rows[] = {
      {"empty", "", "cannot be read - the file is empty"},
      {"a few bytes", "QDF", "cannot be read - it is not a run file"},
      {"cut short", whole.substr(0, whole.size() * 3 / 4), nullptr},  // the file's own reader says why
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::ofstream(dir.file("given.qdf"), std::ios::binary | std::ios::trunc) << r.bytes;
    clear_shown_messages();
    EXPECT_EQ(run_command_text(("SIMULATE>DATA|" + dir.file("given.qdf") + "&SIMULATE>RUNNAME|" + dir.file("using") +
                                "&MENU>RUN")
                                   .c_str()),
              0);
    const std::string errors = delvo_test::shown_errors_text(LEVEL_ERROR);
    if (r.said) {
      EXPECT_NE(errors.find(dir.file("given.qdf")), std::string::npos) << errors;
      EXPECT_NE(errors.find(r.said), std::string::npos) << errors;
    }
    EXPECT_EQ(errors.find("floating point"), std::string::npos) << errors;
  }
}

}  // namespace data_run_inputs_test
