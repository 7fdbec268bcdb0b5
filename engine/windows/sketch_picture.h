#pragma once
// Pictures of sketch objects: the stored blocks of bitmaps (kept as they
// are), metafiles (either header form) and enhanced metafiles (made into
// handles), each checked against its block before it is made; drawing the
// two metafile kinds into an object's box; freeing them with the view.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/windows/gfx_context.h"
#include "platform/win32/metafile.h"

struct sketch_picture {
  uint8_t type = 0;             // 30 bitmap, 31 metafile, 32 enhanced metafile
  std::vector<uint8_t> block;   // bitmaps: the stored block
  int32_t map_mode = 0, x_extent = 0, y_extent = 0;  // metafiles: the holder
  HMETAFILE metafile{};
  HENHMETAFILE enhanced{};
};

// The picture of a stored block of object type `type`; null when the block
// holds none (a metafile outside both header forms, lengths past the block,
// bits that do not parse).
sketch_picture* load_sketch_picture(uint8_t type, const std::vector<uint8_t>& block);
// A metafile block in the 32-bit or the 16-bit header form; false when
// neither fits or the bits do not.
bool load_stored_metafile(const uint8_t* block, size_t size, sketch_picture* out);
void free_sketch_picture(void* picture);
// A bitmap picture's block, else null.
const std::vector<uint8_t>* sketch_picture_bitmap(const void* picture);

// Draws a metafile picture into `box` (the context's pixels): played
// directly on screens, through a bitmap filled with `background` on
// printers, copies and metafiles.
void draw_sketch_metafile(const void* picture, gfx_context* context, int32_t background, const RECT& box);
