// A resumed run takes the states its base ended in, or refuses to start: a
// run that went on without its delays' queues or its random streams would
// print numbers the whole run never had.
#include "engine/simulation/run_resume_states.h"

#include <string>

#include "engine/equations/function_state.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_changes.h"

bool resume_random_states = false;

namespace {

constexpr int MSG_RESUME_STATES_UNREADABLE = 1100;
constexpr int MSG_RESUME_WITHOUT_STATES = 1118;
constexpr int MSG_RESUME_STATES_AT_END = 1119;

// Random streams in the area: its count is not 0.
bool area_holds_streams(const std::vector<uint8_t>& randoms) {
  return randoms.size() >= 4 && (randoms[0] | randoms[1] | randoms[2] | randoms[3]) != 0;
}

}  // namespace

bool take_resume_states() {
  resume_random_states = false;
  const run_working_copies* c = run_changes();
  const int32_t records = int32_t(interp_arena.state_count);
  const run_working_copies::base_states none;
  const run_working_copies::base_states& s = c && !c->based_on.empty() ? c->based_states : none;
  const std::string source = c && !c->based_on.empty() ? c->based_on : std::string("(saved state)");
  const bool streams = s.kept && area_holds_streams(s.randoms);
  if (records == 0 && !streams) return true;
  if (s.damaged) {
    report_numbered(LEVEL_ERROR, MSG_RESUME_STATES_UNREADABLE, source.c_str());
    return false;
  }
  if (records > 0 && !s.kept) {
    report_numbered(LEVEL_ERROR, MSG_RESUME_WITHOUT_STATES, source.c_str());
    return false;
  }
  if (!s.at_its_end) {
    const float at = c && !c->values.empty() ? c->values[0] : 0.0f;
    report_numbered(LEVEL_ERROR, MSG_RESUME_STATES_AT_END, source.c_str(), double(s.end_time), double(at));
    return false;
  }
  if ((records > 0 && !decode_kept_function_states(s.functions.data(), s.functions.size(), records)) ||
      (streams && !decode_model_random_states(s.randoms.data(), s.randoms.size()))) {
    drop_kept_function_states();
    report_numbered(LEVEL_ERROR, MSG_RESUME_STATES_UNREADABLE, source.c_str());
    return false;
  }
  resume_random_states = streams;
  return true;
}
