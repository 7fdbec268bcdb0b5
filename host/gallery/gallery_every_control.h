#pragma once
// A screen with one control of each type in its main looks: static texts
// (plain and disabled), a group box with radio buttons, a filled frame, a
// picture frame, a model view, an engine tool view, a media player, an
// animation meter, a custom control, a check button, a slider, an edit
// box with its spin button, a drop list, a list box, a table and a tab
// control with two pages. The
// gallery draws it; tests save it as the start screen of a sample project
// and open it in delvo-host, where the engine fills the model and tool
// views.
#include <cairo.h>

#include <functional>

class CScreenDoc;

// The screen's size.
constexpr int EVERY_CONTROL_WIDTH = 640;
constexpr int EVERY_CONTROL_HEIGHT = 480;

// Adds the controls to `doc` (it owns them). The radio buttons set the
// sample model's "birth rate" to 0.03, 0.04 and 0.05; the animation meter
// follows "births"; the tool view graphs "Population".
void AddEveryControl(CScreenDoc* doc);
// Where the radio buttons are (their top-left corners; each 150 x 20).
struct every_control_radio {
  int x, y;
  float value;
};
const every_control_radio* EveryControlRadios(int* count);

// The screen drawn headless in the gallery (no engine: the model and tool
// views stay empty; the animation meter comes from the stand-in animation
// plug-in). A new image surface, or null.
cairo_surface_t* gallery_every_control_image();

// A screen of `width` x `height` in a window with `caption`, drawn headless
// with the animation plug-in bound: `add` puts its controls on it, `ready`
// (when given) runs once their windows exist; then every control takes its
// value (from the control services in force) and the window is drawn. A new
// image surface, or null.
cairo_surface_t* gallery_screen_image(const char16_t* caption, int width, int height,
                                      const std::function<void(CScreenDoc*)>& add,
                                      const std::function<void(CScreenDoc*)>& ready = nullptr);
