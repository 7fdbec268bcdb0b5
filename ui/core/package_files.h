#pragma once
// Pictures, texts, screens and sounds of the open project, read from the
// place its open mode says: the project's folders (mode 0), its mounted
// package (mode 1) or the network library (mode 2). Also the listings the
// project code uses.
#include "platform/framework/afx.h"
#include "platform/framework/afx_file.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

class CWaveBox;

// The image kit's type number for a file name (case ignored): BMP 1, GIF
// 2, JPG/JPEG 3, PNG 4, ICO 5, TIF/TIFF 6, TGA 7, PCX 8, WMF 10, RAS 15,
// SYS 1 (the default splash pictures), anything else 0 (recognised from
// the bytes).
int PictureTypeOfName(const CString& name);

// Loads the picture `path` names into *handle as a bitmap, in every open
// mode and for every type the image kit reads (ICO too: always a bitmap).
// A picture that cannot be found or read leaves *handle as it was. 0.
int DelvoLoadImage(const CString* path, HBITMAP* handle);

// A file's bytes from the package as a memory file that cannot grow. With
// `convert`, the encoding is recognised from a byte-order mark and 8-bit
// text (ANSI or UTF-8) becomes UTF-16: the file then holds exactly the
// converted units (a UTF-8 mark becomes U+FEFF), up to a zero byte.
class CPhysfsMemFile : public CMemFile {
 public:
  // Takes `data` (a block of the package layer's allocator, freed with
  // UCODE_PHYSFS_FreeFileMemoryBuffer) of `size` bytes.
  CPhysfsMemFile(BYTE* data, UINT size, int convert);
  ~CPhysfsMemFile() override;
  // 1 and the byte at `position`; 0 beyond the data.
  virtual int GetByteAt(BYTE* out, UINT position) const;
  int GetEncoding() const { return m_nEncoding; }
  UINT GetDataSize() const { return m_nSize; }

 private:
  BYTE* m_pData;
  UINT m_nSize;
  int m_nEncoding = 1;  // 1 ANSI, 2 UTF-16LE, 3 UTF-16BE, 4 UTF-8
  int m_bConvert;
};

// A new memory file (the caller deletes it) of the package entry whose
// last part is `name`; null when none matches or it holds nothing.
CPhysfsMemFile* DelvoOpenFileFromArchive(const char16_t* name, int convert);

// A screen file of the package into a fixed block of global memory
// (*memory; the caller frees it with GlobalFree): 1, or 0 when it is
// missing or empty. Loading it into a screen document comes with screens.
int ReadPackageScreen(const CString& path, HGLOBAL* memory);

// Queues the named sound on `player`, loading it first when it is not in
// the bank (from the package in open mode 1, else from the multimedia,
// common or "Common" folder): 1 when queued, -1 when it could not be.
int PlaySoundByName(CWaveBox* player, const CString& name);

// The entries of a package folder, in the package layer's order, into a
// list box window (nCode), a combo box window (pName) and a CStringArray
// (pList) of the request, each when given. 1.
struct GENERALCONTAINER;
int ListArchiveFolder(const CString& folder, GENERALCONTAINER* request);
// Every file below `folder` (every level with `recurse`) added to `found`
// with its full path, then every entry of `found` (old ones too) that does
// not end with `extension` (case ignored) removed. The count.
int FindFilesByExtension(const CString* folder, const CString* extension, CStringArray& found, int recurse);
// The first of the project's folders (screens, mini screens, common,
// images, multimedia, graphs, scripts, model) that holds `name`: 1 with
// its path in `out`, else 0.
int FindProjectFile(const CString& name, CString& out);
