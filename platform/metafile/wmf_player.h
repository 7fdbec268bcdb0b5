#pragma once
// Playing a metafile's records into a device context through the drawing
// layer. The context's own state (objects, mapping, colours, clipping) is
// the same after playback as before it.
#include "platform/imagekit/image_support.h"
#include "platform/metafile/wmf_document.h"
#include "platform/win32/visual_types.h"

namespace metafile {

// Plays every record; records this player does not know are skipped.
void play_wmf(HDC dc, const wmf_document& doc);
// Plays into the rectangle (in the context's device units) with the
// picture's window mapped onto it. False when the picture has no frame.
bool play_wmf_in(HDC dc, const wmf_document& doc, int x, int y, int width, int height);

// A decoded picture's part (sx, sy, sw, sh; rows from the top) stretched into
// (x, y, w, h) with the raster operation; both kinds of metafile draw their
// bitmaps through it. The picture's alpha is dropped.
void stretch_decoded_image(HDC dc, imagekit::image& img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                           DWORD rop);

}  // namespace metafile
