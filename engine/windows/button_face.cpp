// Button faces: the 3-D frame and the content (caption, bitmap, swatch).
#include <cstring>

#include "engine/windows/button_face_setup.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"

// Draws a button in layers on the caller's context: set-up, frame, content, then restoration.
// draw_button_face first offers types 1 to 10 to draw_tool_button_icon and goes on only if that
// declines. begin_face then works by paint mode: a non-zero mode sets brush and colours, 2 and up
// also fills the face, 3 and up also makes a memory context. end_face undoes this from the
// returned face_setup, so both need the same dc and face.
face_setup begin_face(HDC dc, int x, int y, int width, int height, button_face* face) {
  face_setup setup{};
  if (!face) return setup;
  setup.memory_dc_before = face->memory_dc;
  if (face->paint_mode >= 3) {
    face->memory_dc = CreateCompatibleDC(dc);
    setup.made_memory_dc = face->memory_dc != nullptr;
  }
  if (face->paint_mode >= 2) {
    RECT button{x, y, x + width, y + height};
    FillRect(dc, &button, engine_colours.face_brush ? engine_colours.face_brush : GetSysColorBrush(COLOR_BTNFACE));
  }
  if (face->paint_mode != 0) {
    setup.colours_set = true;
    HBRUSH shadow = engine_colours.shadow_brush ? engine_colours.shadow_brush : GetSysColorBrush(COLOR_BTNSHADOW);
    setup.brush_before = SelectObject(dc, shadow);
    setup.background_before = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    setup.background_mode_before = SetBkMode(dc, TRANSPARENT);
    setup.text_colour_before = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  }
  return setup;
}

void end_face(HDC dc, button_face* face, const face_setup& setup) {
  if (!face) return;
  if (setup.colours_set) {
    SetTextColor(dc, setup.text_colour_before);
    SetBkMode(dc, setup.background_mode_before);
    SetBkColor(dc, setup.background_before);
    SelectObject(dc, setup.brush_before);
  }
  // Only a context that begin_face created is deleted; one the caller had put in the face is
  // simply put back.
  if (setup.made_memory_dc) DeleteDC(face->memory_dc);
  face->memory_dc = setup.memory_dc_before;
}

namespace {

void draw_frame(HDC dc, int x, int y, int w, int h, bool pressed) {
  // Outer edges: light from the top left when raised, from the bottom right
  // when pressed; the inner shadow line uses the selected brush.
  DWORD bottom_right = pressed ? WHITENESS : BLACKNESS;
  DWORD top_left = pressed ? BLACKNESS : WHITENESS;
  PatBlt(dc, x, y + h - 1, w, 1, bottom_right);
  PatBlt(dc, x + w - 1, y, 1, h, bottom_right);
  if (pressed) {
    PatBlt(dc, x + 1, y + 1, w - 2, 1, PATCOPY);
    PatBlt(dc, x + 1, y + 1, 1, h - 2, PATCOPY);
  } else {
    PatBlt(dc, x + 1, y + h - 2, w - 2, 1, PATCOPY);
    PatBlt(dc, x + w - 2, y + 1, 1, h - 2, PATCOPY);
  }
  // One pixel shorter than the bottom and right edges, which keep the shared corners: at width 20
  // the bottom covers columns 0 to 19, the top 0 to 18.
  PatBlt(dc, x, y, w - 1, 1, top_left);
  PatBlt(dc, x, y, 1, h - 1, top_left);
}

// The caption cut from its end until it is narrower than the button less 2.
int fitting_bytes(HDC dc, const char* caption, int width, SIZE* size) {
  int bytes = static_cast<int>(strlen(caption));
  // Tries the whole caption first, then drops one character at a time. With width 50 a text of 47
  // pixels fits and one of 48 does not. On return, size belongs to the returned byte count, which
  // draw_caption needs to align the text.
  while (bytes > 0) {
    utf8_text_extent(dc, caption, bytes, size);
    if (size->cx < width - 2) return bytes;
    --bytes;
    // Never leave half a character behind.
    while (bytes > 0 && (static_cast<unsigned char>(caption[bytes]) & 0xC0) == 0x80) --bytes;
  }
  utf8_text_extent(dc, caption, 0, size);
  return 0;
}

void draw_caption(HDC dc, int x, int y, int w, int h, bool pressed, button_face* face) {
  if (!face->caption) return;
  HGDIOBJ old_font = face->font ? SelectObject(dc, face->font) : nullptr;
  SIZE size{};
  int bytes = fitting_bytes(dc, face->caption, w, &size);
  int text_x;
  switch (face->content_kind) {
    case 2: text_x = 2; break;               // from the surface's origin
    case 3: text_x = w - 2 - size.cx; break;  // likewise
    default: text_x = x + (w - size.cx) / 2; break;
  }
  int text_y = y + (h - size.cy) / 2;
  if (pressed) {
    ++text_x;
    ++text_y;
  }
  if (bytes > 0) utf8_text_out(dc, text_x, text_y, face->caption, bytes);
  if (old_font) SelectObject(dc, old_font);
}

void copy_bitmap(HDC dc, int x, int y, int w, int h, bool pressed, HDC source, int source_x, int source_y,
                 const button_face* face) {
  int inset = pressed ? 1 : 0;
  // Pressing moves the copy without shrinking it: with w = 20 and margin_x = 2 it is 16 wide,
  // starting at x + 2 raised and at x + 3 pressed.
  BitBlt(dc, x + face->margin_x + inset, y + face->margin_y + inset, w - 2 * face->margin_x,
         h - 2 * face->margin_y, source, source_x, source_y, SRCCOPY);
}

}  // namespace

void draw_button_face(HDC dc, int x, int y, int width, int height, int state, button_face* face, int type) {
  if (type >= 1 && type <= 10 && draw_tool_button_icon(dc, x, y, width, height, state, face, type)) return;
  if (!dc || !face) return;
  face_setup setup = begin_face(dc, x, y, width, height, face);
  // A negative state draws no frame and places the content as if raised; 0 is raised, above 0
  // pressed.
  bool pressed = state > 0;
  if (state >= 0) draw_frame(dc, x, y, width, height, pressed);

  switch (face->content_kind) {
    case 1:
    case 2:
    case 3:
      draw_caption(dc, x, y, width, height, pressed, face);
      break;
    // The source point is packed in one value, x in the low half: 0x00100020 copies from (32, 16).
    case 4:
      if (face->memory_dc)
        copy_bitmap(dc, x, y, width, height, pressed, face->memory_dc,
                    static_cast<int>(face->colour_or_source & 0xFFFF),
                    static_cast<int>(face->colour_or_source >> 16), face);
      break;
    case 5:
      if (face->memory_dc && face->bitmap) {
        HGDIOBJ old = SelectObject(face->memory_dc, face->bitmap);
        copy_bitmap(dc, x, y, width, height, pressed, face->memory_dc, 0, 0, face);
        // Put back before end_face, so the bitmap is not left selected in a context that is
        // deleted or outlives this call.
        SelectObject(face->memory_dc, old);
      }
      break;
    case 6: {
      // When pressed, the extra pixel leaves the inner shadow line at the top and left uncovered.
      int inset = pressed ? 2 : 1;
      RECT inside{x + inset, y + inset, x + width - inset, y + height - inset};
      HBRUSH swatch = CreateSolidBrush(face->colour_or_source & 0xFFFFFF);
      FillRect(dc, &inside, swatch);
      DeleteObject(swatch);
      if (setup.colours_set)
        SelectObject(dc, engine_colours.shadow_brush ? engine_colours.shadow_brush
                                                     : GetSysColorBrush(COLOR_BTNSHADOW));
      break;
    }
    default:
      break;
  }
  end_face(dc, face, setup);
}
