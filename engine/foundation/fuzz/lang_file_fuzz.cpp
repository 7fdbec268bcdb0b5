// Fuzzing the language file reader: every input is loaded as the first
// language file and as the replacement of the built one. A file that loads
// then gives every message, its character tables, and each resource as the
// engine reads them (cursors, dialog templates as the dialog manager reads
// them, bitmaps). Nothing may crash, read outside the file, allocate by a
// damaged size, or keep anything once the file is freed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/fuzz/fuzz_folder.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/windows/ui_services.h"
#include "platform/dialogs/dialog_manager.h"
#include "tests/support/raw_file_writer.h"

namespace {

std::string built_file;
std::string input_path;
int open_files_at_start = 0;

int open_files() {
  int open = 0;
  vfile_slot_info info;
  for (int slot = 0; slot < 64; ++slot) open += vfile_inspect_slot(slot, &info) ? 1 : 0;
  return open;
}

bool start() {
  delvo_fuzz::private_folder();
  engine_non_interactive = true;
  built_file = engine_folder() + lang_file_default_name();
  if (lang_file_load(0, built_file.c_str()) != 1) {
    std::fprintf(stderr, "the language file must lie beside the fuzz target\n");
    std::abort();
  }
  delvo_fuzz::write_seed("built.qrf", delvo_test::read_file_bytes(built_file));
  lang_file_load(1, nullptr);
  input_path = delvo_fuzz::file_in_folder("input.qrf");
  open_files_at_start = open_files();
  return true;
}

void use_loaded_file() {
  size_t total = 0;
  for (int n = 0; n < lang_message_count(); ++n) total += std::strlen(message_text(n));
  const uint16_t* lower = lang_lower_table();
  const uint16_t* upper = lang_upper_table();
  const uint16_t* sort = lang_sort_table();
  const uint8_t* classes = lang_class_table();
  for (int c = 0; c < LANG_CHAR_COUNT; ++c) total += lower[c] + upper[c] + sort[c] + classes[c];
  total += static_cast<size_t>(name_compare("\xc3\x84pfel_und Birnen", "\xc3\xa4PFEL UND birnen") + 2);
  for (int index = 0; index < lang_resource_count(); ++index) {
    std::vector<uint8_t> dialog = lang_dialog_template(nullptr, index);
    if (!dialog.empty()) {
      // The dialog manager reads what was built (and may refuse it: an item
      // of a damaged file can lack a class, and the dialog then fails to open).
      plat_dialog_template parsed;
      std::string error;
      plat_dialog_parse(dialog.data(), dialog.size(), &parsed, &error);
    }
    if (auto* record = static_cast<lang_resource_head*>(lang_resource_load(index, LANG_RES_BITMAP))) {
      bitmap_parts parts;
      if (bitmap_info_parts(reinterpret_cast<const uint8_t*>(record + 1), record->length, &parts))
        total += parts.pixel_bytes ? parts.pixels[parts.pixel_bytes - 1] : 0;
      mem_free(record);
    }
  }
  for (int number : {101, 120, 148, 1149, 280, 32512, 32514}) load_engine_cursor(number);
  free_engine_cursors();
  if (total == 0) std::printf("%zu", total);
}

void expect_nothing_kept() {
  if (lang_file_loaded() || lang_resource_block() != 0 || open_files() != open_files_at_start) {
    std::fprintf(stderr, "the language file left something behind\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_test::write_file_bytes(input_path, delvo_fuzz::bytes_of(data, size));

  // As the first file.
  if (lang_file_load(0, input_path.c_str()) == 1) use_loaded_file();
  lang_file_load(1, nullptr);
  expect_nothing_kept();

  // As the replacement of the built file (same counts only).
  if (lang_file_load(0, built_file.c_str()) != 1) std::abort();
  if (lang_file_load(-1, input_path.c_str()) == 1) use_loaded_file();
  lang_file_load(1, nullptr);
  expect_nothing_kept();
  clear_shown_messages();
  return 0;
}
