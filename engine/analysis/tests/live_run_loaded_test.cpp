// The live outputs of a Flexitune run wait for its run: while the run being
// re-simulated is not among the runs shown their redraw is put off.
#include <gtest/gtest.h>

#include "engine/equations/run_arena.h"
#include "engine/simulation/engine_call.h"
#include "engine/simulation/flexitune.h"
#include "engine/windows/live_outputs.h"
#include "tests/support/started_engine.h"

namespace {

using LiveRunLoadedTest = delvo_test::started_engine_test<>;

TEST_F(LiveRunLoadedTest, RedrawsWaitWhileTheRunBeingTunedIsNotLoaded) {
  const std::string model = write_model(
      "stock = INTEG(rate, 0) ~ Unit ~ |\nrate = 1 ~ Unit/Month ~ |\n"
      "FINAL TIME = 4 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\nSAVEPER = 1 ~ Month ~ |\nTIME STEP = 1 ~ Month ~ |\n",
      "tuned");
  const std::string run = folder.file("tuned_run");
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + model), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + run + "&MENU>FLEXITUNE|O"), 1);
  ASSERT_EQ(flexitune_state, 2);

  deferred_ui_work &= ~LIVE_REDRAW_PENDING;
  refresh_live_outputs(0);
  EXPECT_EQ(deferred_ui_work & LIVE_REDRAW_PENDING, 0u) << "the run is loaded: the redraw is made";

  // The user empties the list of runs shown.
  ASSERT_EQ(send("SPECIAL>CLEARRUNS"), 1);
  EXPECT_EQ(refresh_live_outputs(0), 0);
  EXPECT_EQ(deferred_ui_work & LIVE_REDRAW_PENDING, LIVE_REDRAW_PENDING) << "the redraw waits for the run";
  deferred_ui_work &= ~LIVE_REDRAW_PENDING;
  end_interactive_run();
}

}  // namespace
