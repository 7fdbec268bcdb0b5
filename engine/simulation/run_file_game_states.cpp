// A game's states in its run file: written at the end of every interval,
// read back when another process continues the game.
#include "engine/simulation/run_file_game_states.h"

#include "engine/equations/function_state.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_run_internal.h"

namespace {

// Packs the function records and random states into one tagged area at the end of a run file, and
// unpacks them again from a loaded run. Writing reuses the place the header names if a valid area
// ends the file there, and otherwise starts at the caller's offset. Reading checks the tag and the
// lengths before it hands anything out.
constexpr uint32_t AREA_HEAD_BYTES = 8;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The area the header names, when it is one: its tag and length read and
// the area ending where the file ends.
bool area_at(int handle, int64_t at, int64_t size) {
  uint8_t head[AREA_HEAD_BYTES];
  // The area can't begin inside the file header, and its own head must fit before the end of the
  // file.
  if (at < int64_t(CHUNK_FILE_HEADER_BYTES) || at + int64_t(AREA_HEAD_BYTES) > size) return false;
  if (!run_file_seek(handle, at) || vfile_read(handle, head, AREA_HEAD_BYTES) != int32_t(AREA_HEAD_BYTES)) return false;
  return get_le32(head) == GAME_STATES_TAG && at + int64_t(get_le32(head + 4)) == size;
}

}  // namespace

// Without function records F is 0 and no bytes follow it; both length words are written in any
// case.
std::vector<uint8_t> game_states_area() {
  std::vector<uint8_t> functions;
  if (interp_arena.state_count > 0 && game_state != 0) {
    // The live records, as the end of the interval leaves them.
    keep_function_states();
    functions = encode_kept_function_states();
  } else if (interp_arena.state_count > 0) {
    // A run's: the kept copy belongs to games.
    functions = encode_function_states();
  }
  const std::vector<uint8_t> randoms = encode_model_random_states();
  std::vector<uint8_t> area;
  put32(area, GAME_STATES_TAG);
  // The extra 8 are the two length words F and R. With 40 bytes of functions and 12 of randoms the
  // length is 8 + 8 + 52 = 68.
  put32(area, uint32_t(AREA_HEAD_BYTES + 8 + functions.size() + randoms.size()));
  put32(area, uint32_t(functions.size()));
  area.insert(area.end(), functions.begin(), functions.end());
  put32(area, uint32_t(randoms.size()));
  area.insert(area.end(), randoms.begin(), randoms.end());
  return area;
}

bool run_has_kept_states() {
  return interp_arena.state_count > 0 || random_stream_list(RANDOM_MODEL) != nullptr;
}

bool write_game_states(run_file_out& out, int64_t end) {
  const std::vector<uint8_t> area = game_states_area();
  const int handle = out.handle;
  const int64_t size = vfile_seek(handle, 0, 2);
  const int64_t named = get_le32(out.header + RFH_GAME_STATES);
  // A header word that no longer leads to an area ending the file is ignored, and the area goes to
  // `end`.
  const int64_t at = named != 0 && area_at(handle, named, size) ? named : end;
  if (!run_file_seek(handle, at) ||
      run_write_direct(int32_t(area.size()), handle, area.data()) != int32_t(area.size()))
    return false;
  // A shorter area over a longer one would leave old bytes behind it, and area_at would then
  // reject it next time. An 80-byte area at 1000 cuts the file to 1080.
  if (at + int64_t(area.size()) < size && vfile_set_size(handle, at + int64_t(area.size())) != 0) return false;
  // Set only once the area is in place, so a failure leaves the header word as it was.
  put_le32(out.header + RFH_GAME_STATES, uint32_t(at));
  return true;
}

// The two output vectors are touched only when the result is GAME_STATES_READ.
game_states_found read_game_states(int run, std::vector<uint8_t>* function_states,
                                   std::vector<uint8_t>* random_states) {
  const loaded_run* r = get_loaded_run(run);
  if (!r) return GAME_STATES_NONE;
  const int64_t at = get_le32(r->header + RFH_GAME_STATES);
  if (at == 0) return GAME_STATES_NONE;
  uint8_t head[AREA_HEAD_BYTES + 4];
  if (!loaded_run_holds(r, at, sizeof head) || !loaded_run_read(r, at, head, sizeof head) ||
      get_le32(head) != GAME_STATES_TAG)
    return GAME_STATES_DAMAGED;
  const int64_t length = get_le32(head + 4);
  // The smallest area is 16 bytes, with F and R both 0. Checking the length against the file also
  // comes before the allocation, so a corrupt length can't ask for gigabytes.
  if (length < int64_t(sizeof head) + 4 || !loaded_run_holds(r, at, length)) return GAME_STATES_DAMAGED;
  std::vector<uint8_t> area(size_t(length), 0);
  if (!loaded_run_read(r, at, area.data(), length)) return GAME_STATES_DAMAGED;
  // F and R must fill the area exactly.
  const uint64_t functions = get_le32(area.data() + AREA_HEAD_BYTES);
  // Keeps the word R inside the area before it is read; the subtraction can't wrap because
  // `length` is at least 16.
  if (functions > uint64_t(length) - AREA_HEAD_BYTES - 8) return GAME_STATES_DAMAGED;
  const size_t randoms_at = AREA_HEAD_BYTES + 4 + size_t(functions);
  const uint64_t randoms = get_le32(area.data() + randoms_at);
  // For a length of 68 and F = 40, R stands at 52 and must be 12.
  if (randoms_at + 4 + randoms != uint64_t(length)) return GAME_STATES_DAMAGED;
  function_states->assign(area.begin() + AREA_HEAD_BYTES + 4, area.begin() + ptrdiff_t(randoms_at));
  random_states->assign(area.begin() + ptrdiff_t(randoms_at + 4), area.end());
  return GAME_STATES_READ;
}
