#pragma once
// The print, copy and display options every print job and copy reads, kept
// in the engine's settings block under their ini keys ("print_options",
// "size_options", "print_dimensions", "printer_name", "print_text_hndl",
// "size_centimeter") and in two values of this module.
#include <cstdint>

struct print_settings {
  bool date_stamp;          // "print_options" 1
  bool ask_dialog;          // "print_options" 2: the print options dialog before each job
  uint8_t orientation;      // "print_options" 3: 0 printer default, 1 landscape, 2 portrait
  bool stamp_at_bottom;     // "print_options" 4
  bool copy_at_printer_resolution;  // "size_options" 1: copies measured at printer resolution
  uint8_t copy_size_mode;   // "size_options" 2: 0 window size, 1 ask, 2 natural size
  uint8_t size_flags;       // "size_options" 3: 1 fixed width, 2 fixed height, 8 full page, 16 percentage
  float width_inches, height_inches;  // "print_dimensions"
  bool metric;              // "size_centimeter" 1
  uint8_t what_to_print;    // 0 whole output, 1 selection, 2 all views
  int32_t percent;          // the scale of a print job
  const char* printer_name; // null: the system's default printer
  const char* stamp_text;   // null: none
  bool hosted;              // the engine runs inside a host's windows
};

// The settings now. The print options dialog is off until it exists.
print_settings current_print_settings();
// The scale percentage of print jobs (default 100).
extern int32_t print_scale_percent;
// Stores the chosen printer (an empty or null name clears it).
void set_chosen_printer(const char* name);
