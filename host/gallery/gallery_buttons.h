#pragma once
// A screen of Delvo's command buttons in their looks: plain, focused,
// hovered, pressed, flat, rounded, picture buttons and a transparent button
// over a picture background.
#include <cairo.h>

// A new image surface (the caller destroys it), or null.
cairo_surface_t* gallery_command_buttons_image();
