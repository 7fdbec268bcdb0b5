// The print settings read from the engine's settings block.
#include "engine/windows/print_settings.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"

// Gives print jobs a checked snapshot of the settings block and stores the chosen printer's name
// in it. The scale percentage is a variable of its own beside the block.
int32_t print_scale_percent = 100;

print_settings current_print_settings() {
  const engine_settings_block& s = engine_settings;
  print_settings p{};
  p.date_stamp = s.print_options[0] != 0;
  p.ask_dialog = s.print_options[1] != 0;
  // An orientation above 2 is read as 0, the printer's default.
  p.orientation = s.print_options[2] <= 2 ? s.print_options[2] : 0;
  p.stamp_at_bottom = s.print_options[3] != 0;
  p.copy_at_printer_resolution = s.size_options[0] != 0;
  p.copy_size_mode = s.size_options[1] <= 2 ? s.size_options[1] : 0;
  p.size_flags = s.size_options[2];
  p.width_inches = s.print_dimensions[0];
  p.height_inches = s.print_dimensions[1];
  p.metric = s.size_centimeter[0] != 0;
  p.what_to_print = s.print_range;
  p.percent = print_scale_percent;
  // The two texts are borrowed from the settings block, so a snapshot must not be used after they
  // are replaced.
  p.printer_name = s.printer_name && *s.printer_name ? s.printer_name : nullptr;
  p.stamp_text = s.print_text && *s.print_text ? s.print_text : nullptr;
  p.hosted = s.embedded_mode != 0;
  return p;
}

// `name` must not be the stored string itself, which is freed before the copy is made.
void set_chosen_printer(const char* name) {
  if (engine_settings.printer_name) mem_free(engine_settings.printer_name);
  engine_settings.printer_name = nullptr;
  if (!name || !*name) return;
  size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(mem_calloc(length + 1));
  std::memcpy(copy, name, length);
  engine_settings.printer_name = copy;
}
