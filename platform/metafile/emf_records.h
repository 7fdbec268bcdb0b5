#pragma once
// Enhanced-metafile records as the reader sees them: the record types, a
// checked view of one record's bytes, the checks each type's fields must
// pass, and playing a checked list onto a context.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/gdi.h"

namespace metafile {

enum emf_type : uint32_t {
  EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47,
  EMR_LINETO = 54, EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66,
  EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68, EMR_FILLRGN = 71, EMR_FRAMERGN = 72, EMR_INVERTRGN = 73,
  EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91, EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t EMF_STOCK = 0x80000000u;
constexpr size_t EMF_LOGFONT_BYTES = 92;
constexpr uint32_t EMF_MAX_OBJECTS = 65535;

// One record: its type, first byte and length (checked against the bytes).
struct emf_record {
  uint32_t type = 0;
  const uint8_t* p = nullptr;
  uint32_t size = 0;
  bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t u32(size_t at) const {
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
  }
  int32_t i32(size_t at) const { return int32_t(u32(at)); }
  int16_t i16(size_t at) const { return int16_t(uint16_t(p[at] | p[at + 1] << 8)); }
  // A coordinate or size: far beyond any device, bounded so that drawing
  // arithmetic never overflows.
  int32_t c32(size_t at) const { return std::clamp<int32_t>(i32(at), -(1 << 26), 1 << 26); }
  RECT rect(size_t at) const { return RECT{c32(at), c32(at + 4), c32(at + 8), c32(at + 12)}; }
};

// The fixed bytes (type and size included) a played record needs.
size_t emf_fixed_size(uint32_t type);
// The counts and offsets inside a record fit it.
bool emf_record_fits(const emf_record& r);
// Plays checked records onto `dc` with an object table of `handles` slots.
// The context's objects, clip and saved states are put back afterwards.
void play_emf_records(HDC dc, uint32_t handles, const std::vector<emf_record>& records);

}  // namespace metafile
