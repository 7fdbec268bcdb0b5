#pragma once
// Services of later parts of the engine that commands call: the sketch
// window, the game, custom outputs and others. Each is null until its part
// installs it; a command that needs a missing one answers as the engine does
// when that part has nothing to act on (no interactive run, no sketch window).
#include <cstdint>

#include "engine/foundation/model_db.h"
#include "engine/simulation/tool_windows.h"

// The interactive mode's collection of the variables a sketch window shows:
// mode 1 takes them, 2 clears them.
struct flexitune_services {
  int (*collect_variables)(engine_window sketch, int mode);
};
extern flexitune_services flexitune_links;

struct sketch_services {
  // The sketch window among the children of `parent`; 0 none.
  engine_window (*find_sketch_window)(engine_window parent);
  int (*set_zoom)(engine_window sketch, int percent);
  // direction 0 the view of that name, 1 the next, -1 the previous.
  int (*select_view)(engine_window sketch, const char* name, int direction);
  int (*show_behaviour)(engine_window sketch, int on);
  // With `relative` the level moves by `level` (+1 or -1).
  int (*set_hidden_level)(engine_window sketch, int level, int relative);
  int (*post_run_visible)(engine_window sketch);
  // Opens a view (0-based) of the model in the current host window.
  void (*open_sketch)(model_db model, int view, int scroll_bars, int zoom, int hidden);
};
extern sketch_services sketch_links;

// Game mode: the game interval, the reload switch, and the writer of a
// stored run's Game variables (the game-input files themselves are read and
// written by the change-file reader and the game-input writer).
extern float game_interval;
extern uint8_t game_reload_switch;
struct game_services {
  int (*write_run_variables)(const char* run, const char* file);
};
extern game_services game_links;

// The record that a CUSTOM or WORKBENCH command marks as the target of its
// output; null outside them.
extern void* current_output_record;

// SPECIAL services of later parts: the variable chooser (the chosen name,
// null or empty when cancelled).
struct special_services {
  const char* (*select_variable)(const char* prompt);
};
extern special_services special_links;
