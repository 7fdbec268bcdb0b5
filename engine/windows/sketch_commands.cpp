// The commands of a shown sketch and their queue: redraw, zoom, hidden
// levels, print, copy, close, and the runs of the variables the view shows.
#include "engine/windows/sketch_commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/equations/run_arena.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/run_control.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_flexitune.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/small_dialogs.h"

// Carries out numbered commands on a shown sketch. queue_sketch_command turns a command away while
// the engine is busy, unless forced, and sends the run commands through run_modal_operation, which
// gets back to do_sketch_command by way of modal_command; other commands go there directly.
// do_sketch_command picks the handler by number. Zoom and level handlers store the new state in
// the sketch's fields first and then invalidate the surface, so the next painting uses the new
// values.
int (*sketch_print_or_copy)(output_record* record, int mode) = nullptr;
uint8_t sketch_run_flag = 0;

namespace {

constexpr int MAX_LEVEL = 17;
constexpr int MSG_ASK_ZOOM = 1637;
constexpr int MSG_BAD_ZOOM_ANSWER = 1638;
constexpr int MSG_NO_SELECTION = 1650;
constexpr int MSG_NO_VISIBLE_VARIABLE = 1651;
constexpr int MSG_NOT_READY_TO_RUN = 1653;
constexpr int MENU_RUN = 501;

void close_io_windows_when_made(output_record* record) {
  if (sketch_of(record)->io_state == 2) close_sketch_io_windows(record);
}

// A direct command carries its level in its number: 410 gives 410 - 403 = 7. More and less go to
// the next level that an object uses.
int set_hidden_level_command(output_record* record, int command) {
  sketch_fields* sk = sketch_of(record);
  int old = std::min<int>(sk->hidden_level, MAX_LEVEL);
  int level = command == SKETCH_CMD_LEVEL_MORE   ? next_sketch_hidden_level(sk, old, 1)
              : command == SKETCH_CMD_LEVEL_LESS ? next_sketch_hidden_level(sk, old, -1)
                                                 : command - SKETCH_CMD_LEVEL_0;
  sk->hidden_level = static_cast<uint8_t>(level);
  if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  close_io_windows_when_made(record);
  if (flexitune_set.active) collect_flexitune_variables(record, 1);
  return 1;
}

void redraw(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  if (record->window) InvalidateRect(record->window, nullptr, TRUE);
  if (sk->io_window_count) close_io_windows_when_made(record);
  if (sk->surface) {
    // The mini graphs take their ranges afresh for this painting.
    const uint8_t kept = mini_graph_settings.range_mode;
    mini_graph_settings.range_mode = 255;
    InvalidateRect(sk->surface, nullptr, TRUE);
    // Paints at once, while range_mode is still 255. InvalidateRect alone would leave the painting
    // until after the old mode is back.
    UpdateWindow(sk->surface);
    mini_graph_settings.range_mode = kept;
  }
}

// Whether the view has a primary variable object within the hidden level
// shown.
bool has_visible_primary_variable(const sketch_fields* sk) {
  for (uint32_t k = 1; k < sketch_count(sk->view); ++k) {
    const uint8_t* r = sketch_object(sk->view, k);
    // An object at level 3 counts when hidden_level is 3 or more; bit 0 of byte 17 marks the
    // primary one.
    if (r && r[2] == SK_VARIABLE && (r[17] & 1) && r[18] <= sk->hidden_level) return true;
  }
  return false;
}

int run_from_sketch(output_record* record, int command) {
  sketch_fields* sk = sketch_of(record);
  if (!sk->model) return 0;
  // With flexitune on, no simulation starts from here: the visible command only gathers the
  // variables again, and the other run commands return 0.
  if (command == SKETCH_CMD_RUN_VISIBLE && flexitune_state != 0) {
    collect_flexitune_variables(record, 1);
    return 1;
  }
  if (flexitune_state != 0 || command == SKETCH_CMD_RUN_SELECTED) {
    if (flexitune_state == 0) report_numbered(LEVEL_RECOVER, MSG_NO_SELECTION);
    return 0;
  }
  if (command == SKETCH_CMD_RUN_VISIBLE) {
    if (!command_model_ready()) return 0;
    // The run saves every variable: the engine has no switch that limits a
    // run to a list, so the view's variables only decide whether it runs.
    if (!has_visible_primary_variable(sk)) {
      report_numbered(LEVEL_RECOVER, MSG_NO_VISIBLE_VARIABLE);
      return 0;
    }
  }
  if (!command_model_ready()) {
    report_numbered(LEVEL_RECOVER, MSG_NOT_READY_TO_RUN);
    return 0;
  }
  // Raised only around the menu command and lowered whatever its result, so code called by the run
  // can tell where it was started.
  sketch_run_flag = 1;
  int result = do_menu_command(MENU_RUN);
  sketch_run_flag = 0;
  return result;
}

// The block is a local of queue_sketch_command, so the pointer holds only until that call returns.
int modal_command(void* data) { return do_sketch_command(static_cast<sketch_command_block*>(data)); }

bool runs_modal(int command) {
  switch (command) {
    case 343:
    case 383:
    case 495:
    case 531:
    case SKETCH_CMD_RUN_SELECTED:
    case 541:
    case SKETCH_CMD_RUN:
    case SKETCH_CMD_RUN_VISIBLE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool sketch_engine_busy() { return engine_modal_count > 0 || menu_busy_count > 0; }

// Finds the nearest level in use, or the end of the range if there is none. With objects at levels
// 2, 5 and 9, more goes from 5 to 9 and from 9 to 17; less goes from 5 to 2 and from 2 to 0.
int next_sketch_hidden_level(const sketch_fields* sk, int level, int step) {
  level = std::min(level, MAX_LEVEL);
  if (step > 0 && level >= MAX_LEVEL) return MAX_LEVEL;
  if (step < 0 && level <= 0) return 0;
  int found = step > 0 ? MAX_LEVEL : 0;
  for (uint32_t k = 1; k < sketch_count(sk->view); ++k) {
    const uint8_t* r = sketch_object(sk->view, k);
    if (!r || r[2] == 0) continue;
    // Arrows keep their level in another byte than other objects. The five bits can hold up to 31,
    // hence the cap.
    int h = std::min((r[2] == SK_ARROW ? r[9] : r[18]) & 31, MAX_LEVEL);
    if (step > 0 && h > level && h < found) found = h;
    if (step < 0 && h < level && h > found) found = h;
  }
  return found;
}

void fit_sketch_zoom(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  const int32_t w = record->client_width, h = record->client_height;
  const int32_t sx = sk->extent[2] - sk->extent[0], sy = sk->extent[3] - sk->extent[1];
  // Starting at 1 means fitting only shrinks, and the tighter direction decides. A window of 820
  // by 620 with content of 1600 by 2400 gives 800/1600 = 0.5, then 600/2400 = 0.25, so zoom 25.
  // With the extent starting at 0, scroll_x is -(820 - 400) / 2 = -210, a negative scroll that
  // leaves an equal blank border on both sides.
  double r = 1;
  if (sx > w - 20) r = static_cast<double>(w - 20) / sx;
  if (sy > h - 20 && static_cast<double>(h - 20) / sy < r) r = static_cast<double>(h - 20) / sy;
  sk->zoom = r >= 1 ? 100 : std::max(10, static_cast<int32_t>(r * 100));
  if (sk->master_number > 0 || sx <= 0 || sy <= 0) {
    sk->scroll_x = sk->scroll_y = 0;
  } else {
    sk->scroll_x = sk->zoom * sk->extent[0] / 100 - (w - sk->zoom * sx / 100) / 2;
    sk->scroll_y = sk->zoom * sk->extent[1] / 100 - (h - sk->zoom * sy / 100) / 2;
  }
  // The input and output windows are made again at the next drawing.
  close_io_windows_when_made(record);
}

int set_sketch_zoom_at(output_record* record, int zoom, const sketch_zoom_anchor* anchor) {
  if (!record) return 0;
  sketch_fields* sk = sketch_of(record);
  if (zoom == 5) {
    sk->fit = 1;
    fit_sketch_zoom(record);
  } else {
    // Line for line below, old is a divisor, so a zoom not yet set counts as 100.
    int32_t old = sk->zoom > 0 ? sk->zoom : 100;
    sk->fit = 0;
    sk->zoom = zoom;
    if (anchor) {
      // A point shows at zoom * sketch / 100 - scroll, solved here for the scroll: sketch_x 400
      // kept under window_x 100 at zoom 200 needs 800 - 100 = 700.
      sk->scroll_x = zoom * anchor->sketch_x / 100 - anchor->window_x;
      sk->scroll_y = zoom * anchor->sketch_y / 100 - anchor->window_y;
    } else {
      // Goes back to unzoomed units and then to the new zoom: 150 at 50 % is 300, which at 200 %
      // becomes 600.
      sk->scroll_x = sk->scroll_x * 100 / old * zoom / 100;
      sk->scroll_y = sk->scroll_y * 100 / old * zoom / 100;
    }
  }
  if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  set_sketch_scroll_bars(record, anchor ? 1 : 0);
  if (sk->io_state == 2) update_sketch_io_windows(record, true);
  return 1;
}

int sketch_zoom_command(output_record* record, int command) {
  sketch_fields* sk = sketch_of(record);
  int zoom = 0;
  switch (command) {
    case SKETCH_CMD_ZOOM_200: zoom = 200; break;
    case SKETCH_CMD_ZOOM_100: zoom = 100; break;
    case SKETCH_CMD_ZOOM_75: zoom = 75; break;
    case SKETCH_CMD_ZOOM_50: zoom = 50; break;
    case SKETCH_CMD_ZOOM_FIT: zoom = 5; break;
    case SKETCH_CMD_ZOOM_ASK: {
      char present[16];
      std::snprintf(present, sizeof present, "%d", static_cast<int>(sk->zoom));
      const char* answer = ask_user_text(message_text(MSG_ASK_ZOOM), present);
      if (!answer) return 0;
      int32_t asked = 0;
      // The range is checked here because set_sketch_zoom_at stores the percent as given.
      if (text_scanf(answer, "%d", &asked) != 1 || asked < 10 || asked > 500) {
        report_numbered(LEVEL_RECOVER, MSG_BAD_ZOOM_ANSWER);
        return 0;
      }
      zoom = asked;
      break;
    }
    default:
      return 0;
  }
  // Fit arrives as 5, below the least percent fit_sketch_zoom stores, so it is worked out afresh
  // each time.
  if (zoom == sk->zoom) return 1;
  return set_sketch_zoom_at(record, zoom, nullptr);
}

int do_sketch_command(sketch_command_block* block) {
  output_record* record = block ? block->record : nullptr;
  if (!record) return 0;
  const int command = block->command;
  if (command == SKETCH_CMD_REDRAW) {
    redraw(record);
    return 1;
  }
  if (command >= SKETCH_CMD_ZOOM_200 && command <= SKETCH_CMD_ZOOM_ASK) return sketch_zoom_command(record, command);
  if ((command >= SKETCH_CMD_LEVEL_0 && command <= SKETCH_CMD_LEVEL_0 + MAX_LEVEL) ||
      command == SKETCH_CMD_LEVEL_MORE || command == SKETCH_CMD_LEVEL_LESS)
    return set_hidden_level_command(record, command);
  switch (command) {
    case SKETCH_CMD_PRINT:
      // The options come first; a dialog that returns 0 ends the command before anything is
      // printed.
      if (print_options_dialog(record) && sketch_print_or_copy) return sketch_print_or_copy(record, 0);
      return 0;
    case SKETCH_CMD_COPY:
      // The engine always runs inside its host library here, where copying
      // is available.
      return sketch_print_or_copy ? sketch_print_or_copy(record, 2) : 0;
    case SKETCH_CMD_CLOSE:
      if (record->window) DestroyWindow(record->window);
      return 1;
    case SKETCH_CMD_RUN_SELECTED:
    case SKETCH_CMD_RUN:
    case SKETCH_CMD_RUN_VISIBLE:
      return run_from_sketch(record, command);
    default:
      return 0;
  }
}

int queue_sketch_command(output_record* record, int32_t value, int32_t command, int force) {
  // Only -1 forces. A refused command is not kept for later, so the caller has to send it again.
  if (!record || (sketch_engine_busy() && force != -1)) return 0;
  sketch_command_block block{record, value, command};
  if (runs_modal(command)) return run_modal_operation(modal_command, &block);
  return do_sketch_command(&block);
}
