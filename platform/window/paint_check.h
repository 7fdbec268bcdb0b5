#pragma once
// The paint check: what a display would show, kept beside the windows and
// compared with a full repaint. A display copies only the areas that were
// drawn into (as the X presenter does); a window that draws less than it
// changed, or draws over what it should have erased, shows wrong on a
// display while a picture made by a full repaint looks right. The check
// keeps, per shown top-level window of the thread that installed it, the
// pixels such a display would have, updated from the same notes. When that
// thread goes idle after injected input (no mouse capture held: a drag's
// or a menu's feedback is not a paint), it repaints each of its shown
// top-level windows in full and compares pixel for pixel; a difference is
// reported once (both pictures saved as PNG, the differing rectangle and
// the window under it named) and what the display has becomes the repaint.
// A window that changed size since the last comparison is repainted from
// no picture in the strips the resize concerned (from inside its old right
// and bottom edges out to the new ones): what it leaves unpainted there
// shows as a colour nothing paints, where a display shows what was left.
//
// Installing it changes nothing else: a display presenter installed
// before or after still gets every note, and without one the layer stays
// headless (no windowed dialogs, no waiting modal loops).
#include <cairo.h>

#include <functional>
#include <string>

#include "platform/win32/window.h"

struct plat_paint_mismatch {
  HWND top = nullptr;   // the top-level window compared
  RECT area{};          // the differing pixels' bounds, window coordinates
  HWND under = nullptr;  // the deepest shown window under the area's first differing pixel
  std::string message;  // the whole report, one paragraph
  std::string shown_png, painted_png;  // the display's pixels and the full repaint's
};

// Installs the check for the calling thread, replacing any installed one.
// `png_folder` receives the pictures of a mismatch (made when needed);
// `report` is called on the check's thread for each mismatch.
void plat_paint_check_install(const std::string& png_folder, std::function<void(const plat_paint_mismatch&)> report);
void plat_paint_check_remove();
bool plat_paint_check_installed();
// Compares now, whether or not input came; false when something differed.
// On the check's thread.
bool plat_paint_check_compare();
// What the display shows of top-level window `top` (window pixels), or
// null when the check is not installed or the window is not shown. A new
// RGB24 image that the caller destroys.
cairo_surface_t* plat_paint_check_shown(HWND top);
// Upper layers name their windows for the report (a control's type); the
// platform knows only class and id. Null or an empty answer: nothing more.
void plat_paint_check_set_namer(std::string (*namer)(HWND));
