// Fuzzing change files: every input is a change file read into the coming
// run (SIMULATE>READCIN, then ADDCIN of the same file over it), which then
// runs. The seeds are change files our own writer (SIMULATE>WRITECIN) made
// of the fuzz model after values, lookups and texts were changed. Nothing
// may crash, read outside what it was given, or leave the engine unable to
// run a good model.
#include <string>

#include "engine/foundation/report.h"
#include "engine/simulation/fuzz/fuzz_engine.h"

namespace {

// Changes made before each seed is written (in the forms SETVAL takes:
// "name((x,y),...)" for a lookup's points, "name :IS: text" for a text),
// and the writer's mode for it.
const struct {
  const char* changes[4];
  int mode;
} SEEDS[] = {
    {{"SIMULATE>SETVAL|rate=0.5", "SIMULATE>SETVAL|price[north]=3"}, 0},
    {{"SIMULATE>SETVAL|shape((0,1),(2,4),(5,5))", "SIMULATE>SETVAL|label :IS: changed"}, 0},
    {{"SIMULATE>SETVAL|rate=0.125", "SIMULATE>SETVAL|shape((0,0),(10,10))"}, 1},
    {{"SIMULATE>SETVAL|price[south]=7"}, 2},
};

bool start() {
  delvo_fuzz::start_engine();
  int n = 0;
  for (const auto& seed : SEEDS) {
    delvo_fuzz::fresh_model();
    for (const char* change : seed.changes)
      if (change) delvo_fuzz::command(change);
    const std::string name = "changes" + std::to_string(++n) + ".cin";
    delvo_fuzz::command("SIMULATE>WRITECIN|" + delvo_fuzz::file_in_folder(name) + "|" + std::to_string(seed.mode));
    const std::string bytes = delvo_test::read_file_bytes(delvo_fuzz::file_in_folder(name));
    delvo_fuzz::write_seed(name, bytes);
    // A seed the engine refuses to read seeds only the refusal.
    if (delvo_fuzz::seed_folder().empty()) continue;
    delvo_fuzz::fresh_model();
    delvo_fuzz::put_file(name, bytes);
    delvo_fuzz::command("SIMULATE>READCIN|" + delvo_fuzz::file_in_folder(name));
    for (const shown_message& m : shown_messages())
      if (m.level >= LEVEL_WARNING) {
        std::fprintf(stderr, "the seed %s is refused: %s\n", name.c_str(), m.text.c_str());
        std::abort();
      }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::fresh_model();
  delvo_fuzz::put_file("input.cin", delvo_fuzz::bytes_of(data, size));
  const std::string file = delvo_fuzz::file_in_folder("input.cin");
  delvo_fuzz::command("SIMULATE>READCIN|" + file);
  delvo_fuzz::command("SIMULATE>ADDCIN|" + file);
  delvo_fuzz::command("MENU>RUN");
  delvo_fuzz::expect_engine_usable();
  return 0;
}
