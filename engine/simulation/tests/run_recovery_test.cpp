// A failed run, whatever failed, leaves the engine as it was: the next run
// of a sound model through the command export runs and writes its run file
// in the same process. Each cause says why with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/equations/sim_state.h"
#include "tests/support/started_engine.h"
#include "engine/windows/ui_services.h"
#include "tests/support/shown_errors.h"

namespace {

const std::string CONTROLS = "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
const std::string SOUND = CONTROLS + "stock = INTEG(flow, 5) ~~|\nflow = 0.1 * stock ~~|\n";
// One lookup, so that a run of it stores one lookup record.
const std::string WITH_LOOKUP = CONTROLS +
                                "stock = INTEG(flow, 5) ~~|\nflow = shape(Time) ~~|\n"
                                "shape([(0,0)-(10,10)],(0,0),(5,10),(10,0)) ~~|\n";

const std::string INFINITE_FINAL = "FINAL TIME = 1e39 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n"
                                   "stock = INTEG(1, 0) ~~|\n";
const std::string DIVIDES_BY_ZERO = CONTROLS + "stock = INTEG(x, 0) ~~|\nx = 1 / (4 - Time) ~~|\n";

class RunRecoveryTest;

struct failure_case {
  const char* name;
  const std::string* model;
  void (*arrange)(RunRecoveryTest& test);  // what more makes the run fail
  int message;                             // the message that says why
};

class RunRecoveryTest : public delvo_test::started_engine_test<::testing::TestWithParam<failure_case>> {
 public:
  void SetUp() override {
    started_engine_test::SetUp();
    if (HasFatalFailure()) return;
    clear_displayed_runs();
  }
  void TearDown() override {
    sim_start_callback = nullptr;
    clear_displayed_runs();
    started_engine_test::TearDown();
  }
  std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void put_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Whether the message was shown (recognised by the longest piece of its
  // text between conversions).
  static bool shown_number(int number) {
    std::string longest = delvo_test::longest_format_literal(message_text(number));
    for (const shown_message& m : shown_messages())
      if (m.text.find(longest) != std::string::npos) return true;
    return false;
  }
};

// The run "base" of the model, then its lookup count (a word of the run
// model's database, which follows the header and the comment chunk) made
// huge, and the coming run based on it.
void damaged_base_run(RunRecoveryTest& t) {
  ASSERT_EQ(t.send("SIMULATE>RUNNAME|base"), 1);
  ASSERT_EQ(t.send("MENU>RUN"), 1);
  // The file is damaged while the engine has it closed, as by another process.
  close_unkept_runs(1);
  std::string path = t.folder.file("base.qdf");
  std::string b = t.bytes_of(path);
  auto* bytes = reinterpret_cast<uint8_t*>(b.data());
  ASSERT_GT(b.size(), CHUNK_FILE_HEADER_BYTES + 8);
  uint32_t database = CHUNK_FILE_HEADER_BYTES;
  if (get_le32(bytes + CFH_EXTRA_CHUNK)) database += 4 * get_le32(bytes + database + 8);
  uint32_t count_at = database + 4 * MDB_LOOKUP_COUNT;
  ASSERT_LT(count_at + 4, b.size());
  ASSERT_EQ(get_le32(bytes + count_at), 1u) << "the lookup count of the run's model";
  put_le32(bytes + count_at, 0x35000001u);  // 46 GB of lookup records
  t.put_bytes(path, b);
  // The base run is taken at the command, which refuses it; the run then
  // tries again and stops.
  ASSERT_EQ(t.send("SIMULATE>BASED|base"), 0);
}

const failure_case CAUSES[] = {
    {"MemoryRunsOutWhilePreparing", &SOUND,
     [](RunRecoveryTest&) {
       sim_start_callback = [](int when) -> int {
         if (when == 1) throw std::bad_alloc();
         return 1;
       };
     },
     1063},
    {"ForeignExceptionInTheRun", &SOUND,
     [](RunRecoveryTest&) {
       sim_start_callback = [](int when) -> int {
         if (when == 0) throw std::runtime_error("a library failed");
         return 1;
       };
     },
     1093},
    {"DamagedBaseRun", &WITH_LOOKUP, damaged_base_run, 1101},
    {"ResumeWithoutAStoredState", &SOUND, [](RunRecoveryTest& t) { ASSERT_EQ(t.send("SIMULATE>RESUME|1"), 1); },
     1016},
    {"InfiniteFinalTime", &INFINITE_FINAL, nullptr, 1016},
    {"DivisionByZero", &DIVIDES_BY_ZERO, nullptr, 1091},
};


TEST_P(RunRecoveryTest, TheNextRunOfASoundModelRuns) {
  const failure_case& c = GetParam();
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(*c.model, "failing")), 1);
  if (c.arrange) c.arrange(*this);
  if (HasFatalFailure()) return;
  clear_shown_messages();
  ASSERT_EQ(send("SIMULATE>RUNNAME|failed"), 1);
  EXPECT_EQ(send("MENU>RUN"), 0);
  EXPECT_TRUE(shown_number(c.message)) << c.name;
  EXPECT_EQ(run_phase, 0);
  EXPECT_EQ(menu_busy_count, 0);
  sim_start_callback = nullptr;

  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(SOUND, "sound")), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|next"), 1);
  EXPECT_EQ(send("MENU>RUN"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("next.qdf")));
  EXPECT_FALSE(run_table_text("next").empty());
  EXPECT_EQ(run_phase, 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, RunRecoveryTest, ::testing::ValuesIn(CAUSES),
                         [](const ::testing::TestParamInfo<failure_case>& info) { return info.param.name; });

}  // namespace
