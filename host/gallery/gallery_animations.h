#pragma once
// A window of every animation kind at two values: each kind twice side by
// side, as animation controls on a screen, drawn by the animation plug-in.
#include <cairo.h>

// A new image surface, or null.
cairo_surface_t* gallery_animations_image();
