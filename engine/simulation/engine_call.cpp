/*
 * Closes an engine call with a last progress dispatch if the status flags want one.
 */
#include "engine/simulation/engine_call.h"

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/ui_questions.h"

uint32_t deferred_ui_work = 0;

namespace {
constexpr uint32_t STATUS_PROGRESS_BITS = 1u | 2u;
constexpr int PROGRESS_DISPATCH_ONLY = -100;
}  // namespace

void finish_engine_call() {
  if (deferred_ui_work != 0) deferred_ui_work = 0;
  if (engine_status_flags & STATUS_PROGRESS_BITS) progress_status(PROGRESS_DISPATCH_ONLY, "");
  // An outer call may still be using scratch blocks, so they stay until depth zero.
  if (engine_call_nesting == 0) scratch_release_all();
}
