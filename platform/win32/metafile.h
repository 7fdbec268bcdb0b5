#pragma once
// Metafiles. A metafile context records what is drawn on it (besides
// measuring like the screen) into a display list. Enhanced metafiles stay
// display lists in memory (on the clipboard too); old-style metafiles are
// their bytes, written from the list when the context closes. Handles are
// 32-bit ids like the drawing objects'.
#include "platform/win32/gdi.h"

struct HENHMETAFILE__ {};
using HENHMETAFILE = HENHMETAFILE__*;
struct HMETAFILE__ {};
using HMETAFILE = HMETAFILE__*;

// What an enhanced metafile says of itself (the fields kept here).
struct ENHMETAHEADER {
  DWORD iType;           // 1
  DWORD nSize;           // sizeof(ENHMETAHEADER)
  RECT rclBounds;        // device pixels drawn on
  RECT rclFrame;         // 0.01 mm
  DWORD dSignature;      // " EMF"
  DWORD nRecords;
  DWORD nDescription;    // characters, with the two zeros
  SIZE szlDevice;        // the reference device in pixels
  SIZE szlMillimeters;   // and in millimetres
};
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;

// `file` must be null (in memory). `frame` in 0.01 mm, null for the drawn
// area; `description` is two zero-ended texts ended by a second zero.
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description);
HENHMETAFILE CloseEnhMetaFile(HDC dc);
BOOL DeleteEnhMetaFile(HENHMETAFILE mf);
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE mf, LPCWSTR file);
// Plays the picture with its frame mapped onto `rect` (logical units).
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE mf, const RECT* rect);
UINT GetEnhMetaFileHeader(HENHMETAFILE mf, UINT size, ENHMETAHEADER* header);
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE mf, UINT size, LPWSTR out);
// The picture as an old-style metafile in the anisotropic mode (its
// window the frame in reference pixels); the size needed when `out` is null.
// The picture as enhanced-metafile bytes (the size needed when `out` is
// null), and a picture from such bytes: null (ERROR_INVALID_DATA) unless
// every record fits the bytes; records it does not draw are skipped.
UINT GetEnhMetaFileBits(HENHMETAFILE mf, UINT size, BYTE* out);
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
UINT GetWinMetaFileBits(HENHMETAFILE mf, UINT size, BYTE* out, int map_mode, HDC reference);

// Old-style metafiles: `file` null keeps the bytes in memory, else they are
// also written there when the context closes.
HDC CreateMetaFileW(LPCWSTR file);
HMETAFILE CloseMetaFile(HDC dc);
BOOL DeleteMetaFile(HMETAFILE mf);
UINT GetMetaFileBitsEx(HMETAFILE mf, UINT size, void* out);
// A metafile from bytes, refused (null, ERROR_INVALID_DATA) unless sound.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
BOOL PlayMetaFile(HDC dc, HMETAFILE mf);
