// Fuzzing the binary model loader: every input is loaded as a model file in
// the whole-model mode and in the symbol-level modes (inputs in the other
// byte order go through the conversion). Nothing may crash, read outside
// what it was given, reach a fatal message (an uncaught recovery exception),
// or leave a handle block, an open file or an input source behind.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/fuzz/fuzz_folder.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/mini_model.h"
#include "tests/support/raw_file_writer.h"

namespace {

std::string folder;
std::string input_path;
handle_block first_free = 0;
std::vector<bool> open_at_start;

bool slot_open(int slot) {
  vfile_slot_info info;
  return vfile_inspect_slot(slot, &info);
}

// Closes what a mode-0 load keeps open (the language file keeps its own slot).
void close_new_files() {
  for (int slot = 0; slot < 64; ++slot)
    if (slot_open(slot) && !open_at_start[slot]) vfile_close(slot);
}

void write_seed_files(const std::string& seeds) {
  std::filesystem::create_directories(seeds);
  delvo_test::mini_model mini = delvo_test::make_mini_model();
  std::string whole = folder + "/seed.qmf";
  int slot = write_binary_model_file(mini.model, -1, whole.c_str(), MODEL_FILE_WHOLE);
  const std::string text = "settings line\n";
  int64_t at = vfile_seek(slot, 0, 1);
  vfile_write(slot, text.data(), static_cast<int32_t>(text.size()));
  put_le32(model_parts_of(mini.model)->info + CFH_TEXT_SECTION, static_cast<uint32_t>(at));
  rewrite_model_file_header(mini.model, slot, 0);
  vfile_close(slot);
  std::string bytes = delvo_test::read_file_bytes(whole);
  delvo_test::write_file_bytes(seeds + "/whole.qmf", bytes);
  delvo_test::write_file_bytes(seeds + "/foreign.qmf", delvo_test::byte_swapped_model_file(bytes));

  model_parts_of(mini.model)->info[CFH_KIND] = 'R';
  std::string run = folder + "/seed.qdf";
  slot = write_binary_model_file(mini.model, -1, run.c_str(), MODEL_FILE_RUN_PART);
  rewrite_model_file_header(mini.model, slot, 0);
  vfile_close(slot);
  delvo_test::write_file_bytes(seeds + "/run.qdf", delvo_test::read_file_bytes(run));
  model_free(mini.model);
}

bool start() {
  folder = delvo_fuzz::private_folder();
  folder.pop_back();
  if (lang_file_load(0, nullptr) != 1) {
    std::fprintf(stderr, "the language file must lie beside the fuzz target\n");
    std::abort();
  }
  engine_non_interactive = true;
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS")) write_seed_files(seeds);
  input_path = folder + "/input.qmf";
  for (int slot = 0; slot < 64; ++slot) open_at_start.push_back(slot_open(slot));
  first_free = hblock_create(0, 0, false);
  hblock_destroy(first_free);
  return true;
}

void expect_nothing_left() {
  for (handle_block h = first_free; h < first_free + 2000; ++h)
    if (hblock_words(h)) {
      std::fprintf(stderr, "handle block %u left behind\n", h);
      std::abort();
    }
  if (input_depth() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  for (int mode : {LOAD_WHOLE, LOAD_SYMBOLS, LOAD_SYMBOLS_KEEP_OPEN}) {
    delvo_test::write_file_bytes(input_path, std::string(reinterpret_cast<const char*>(data), size));
    model_db model = load_binary_model(input_path.c_str(), mode);
    if (model) model_free(model);
    close_new_files();
    expect_nothing_left();
  }
  clear_shown_messages();
  engine_call_nesting = 0;
  scratch_release_all();
  return 0;
}
