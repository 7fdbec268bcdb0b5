#pragma once
// The set-up shared by the button face routines: by the face's paint mode a
// memory context, a fill with the face colour, and the face's colours.
#include "engine/windows/tooltip.h"

struct face_setup {
  HDC memory_dc_before;   // the face's memory context before the set-up
  bool made_memory_dc;
  bool colours_set;
  COLORREF text_colour_before;
  int background_mode_before;
  COLORREF background_before;
  HGDIOBJ brush_before;
};

face_setup begin_face(HDC dc, int x, int y, int width, int height, button_face* face);
void end_face(HDC dc, button_face* face, const face_setup& setup);
