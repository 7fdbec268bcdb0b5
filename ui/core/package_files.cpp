/*
 * Finds and loads a project's pictures, text files, screens and sounds from where the open mode
 * says they live. Mode 0 means folders on disk and mode 1 the mounted package; for pictures, other
 * modes ask the network library. Package reads go through ReadPackageEntry, so its size cap holds
 * here too, and the bytes then move into a block whose allocator suits the receiver. The rest
 * lists package folders and searches the project's folders on disk.
 */
#include "ui/core/package_files.h"

#include <physfs.h>

#include <cstring>
#include <string>

#include "common/general_container.h"
#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/imagekit/image_kit.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "ui/core/host_requests.h"
#include "ui/core/package_entry.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/wave_box.h"

namespace {

// True for folders as well as files, since just the presence of attributes is tested.
bool exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The file system's own name: the project's folders are joined with "\".
std::string native(const CString& path) {
  const std::string utf8 = plat_utf16_to_utf8(std::u16string_view(path.GetString()));
  const std::string mapped = plat_native_path(utf8);
  return mapped.empty() ? utf8 : mapped;
}

// The network library's answer to a request for a file: its bytes, or
// nothing. The library keeps its bytes.
bool network_file(const CString& name, int kind, const uint8_t** bytes, size_t* size) {
  // The request's pName carries the address of this copy in and the size of the answer out. A
  // pName that still points at the copy therefore means no size was given, and the pointer must
  // not be taken for one.
  CString copy = name;
  GENERALCONTAINER request;
  request.nCode = kind;
  request.pName = &copy;
  if (DelvoRequest(121, 11, &request) == 0) return false;
  *size = size_t(reinterpret_cast<uintptr_t>(request.pName));
  *bytes = static_cast<const uint8_t*>(request.pData);
  return *bytes && *size && request.pName != &copy;
}

}  // namespace

int PictureTypeOfName(const CString& name) { return imagekit::type_from_name(native(name)); }

// Returns 0 whether or not a picture was loaded. Success shows only in `handle`, which is written
// when a bitmap was made and otherwise keeps its old value, so a caller should clear it first.
int DelvoLoadImage(const CString* path, HBITMAP* handle) {
  if (!path || !handle) return 0;
  try {
    const int mode = DelvoOpenMode();
    const CString& p = *path;
    CString resolved;
    if (mode == 1) {
      if (!DelvoFindPackageEntry(p, &resolved)) return 0;
    } else if (mode == 0) {
      // The first candidate that exists wins, beginning with the path as given. The text of query
      // 10 is joined without a separator and so has to end in one, while that of query 76 gets its
      // own. An empty text gives an empty candidate, which the loop skips.
      const CString images = DelvoProjectText(10), common = DelvoProjectText(76), project = DelvoProjectText(20);
      const CString candidates[] = {p, images.IsEmpty() ? CString() : images + p,
                                    common.IsEmpty() ? CString() : common + u"\\" + p,
                                    project.IsEmpty() ? CString() : project + u"Common\\" + p};
      for (const CString& c : candidates) {
        if (!c.IsEmpty() && exists(c)) {
          resolved = c;
          break;
        }
      }
      if (resolved.IsEmpty()) return 0;
    } else {
      resolved = p;
    }
    const int type = PictureTypeOfName(resolved);
    HBITMAP bitmap = nullptr;
    if (mode == 0) {
      bitmap = imagekit::load_bitmap(native(resolved), type);
    } else if (mode == 1) {
      std::string bytes;
      if (ReadPackageEntry(resolved, bytes) == package_entry_read::read && !bytes.empty())
        bitmap = imagekit::load_bitmap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), type);
    } else {
      const uint8_t* bytes = nullptr;
      size_t size = 0;
      if (network_file(p, 14, &bytes, &size)) bitmap = imagekit::load_bitmap(bytes, size, type);
    }
    if (bitmap) *handle = bitmap;
  } catch (...) {
    AfxMessageBox(u"Error : code:002.", MB_OK);
  }
  return 0;
}

// ---- CPhysfsMemFile --------------------------------------------------------

CPhysfsMemFile::CPhysfsMemFile(BYTE* data, UINT size, int convert)
    : CMemFile(1024), m_pData(data), m_nSize(data ? size : 0), m_bConvert(convert) {
  // GetByteAt returns 1 for each byte present, so the sum tells how many of the three are real. A
  // two-byte file can still match FF FE but never the three-byte mark.
  if (m_bConvert) {
    BYTE b[3] = {};
    const int have = GetByteAt(&b[0], 0) + GetByteAt(&b[1], 1) + GetByteAt(&b[2], 2);
    if (have >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      m_nEncoding = 4;
    else if (have >= 2 && b[0] == 0xFF && b[1] == 0xFE)
      m_nEncoding = 2;
    else if (have >= 2 && b[0] == 0xFE && b[1] == 0xFF)
      m_nEncoding = 3;
  }
  if (m_bConvert && (m_nEncoding == 1 || m_nEncoding == 4)) {
    // The text ends at the first zero byte or at the block's end, as the block need not be
    // terminated.
    const size_t text_length = m_pData ? strnlen(reinterpret_cast<const char*>(m_pData), m_nSize) : 0;
    const std::u16string text =
        plat_utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(m_pData), text_length));
    // The converted text goes in a block of the same allocator, so one
    // release serves both; the file holds exactly the units converted.
    const size_t bytes = text.size() * sizeof(char16_t);
    // The two extra bytes hold a terminator that the size leaves out: "abc" becomes 6 bytes of
    // text in a block of 8.
    auto* converted = static_cast<BYTE*>(PHYSFS_getAllocator()->Malloc(bytes + sizeof(char16_t)));
    if (converted) {
      std::memcpy(converted, text.data(), bytes);
      std::memset(converted + bytes, 0, sizeof(char16_t));
      void* old = m_pData;
      // The old block is released only once its replacement is filled. If the allocation fails,
      // the file keeps the unconverted bytes.
      UCODE_PHYSFS_FreeFileMemoryBuffer(&old);
      m_pData = converted;
      m_nSize = UINT(bytes);
    }
  }
  // With a growth of 0 the file's length is the attached size and the block cannot be enlarged
  // through the file.
  Attach(m_pData, m_nSize, 0);
}

CPhysfsMemFile::~CPhysfsMemFile() {
  // Detaching first keeps the base class away from the block, which has to go back to the package
  // layer's allocator.
  Detach();
  void* data = m_pData;
  if (data) UCODE_PHYSFS_FreeFileMemoryBuffer(&data);
}

int CPhysfsMemFile::GetByteAt(BYTE* out, UINT position) const {
  if (!out || !m_pData || position >= m_nSize) return 0;
  *out = m_pData[position];
  return 1;
}

// Returns a new file that the caller must delete, or null when the entry is not found, empty, too
// large or cannot be allocated. The limit of 2147483647 bytes leaves room for conversion: one
// UTF-16 unit per byte makes 4294967294 bytes, which still fits a UINT.
CPhysfsMemFile* DelvoOpenFileFromArchive(const char16_t* name, int convert) {
  if (!name) return nullptr;
  CString entry;
  if (!DelvoFindPackageEntry(CString(name), &entry)) return nullptr;
  std::string bytes;
  if (ReadPackageEntry(entry, bytes) != package_entry_read::read || bytes.empty() ||
      bytes.size() > size_t(UINT32_MAX / 2))
    return nullptr;
  // The memory file owns a block of the package layer's allocator.
  auto* block = static_cast<BYTE*>(PHYSFS_getAllocator()->Malloc(bytes.size()));
  if (!block) return nullptr;
  std::memcpy(block, bytes.data(), bytes.size());
  const UINT size = UINT(bytes.size());
  // Frees the string before the constructor runs, since conversion may allocate a further block.
  bytes = std::string();
  return new CPhysfsMemFile(block, size, convert);
}

// On success the caller owns the block; on failure `memory` is not touched. The path goes to the
// reader as it is, without the lookup by DelvoFindPackageEntry.
int ReadPackageScreen(const CString& path, HGLOBAL* memory) {
  if (!memory) return 0;
  std::string bytes;
  if (ReadPackageEntry(path, bytes) != package_entry_read::read || bytes.empty()) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  if (!block) return 0;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  *memory = block;
  return 1;
}

int PlaySoundByName(CWaveBox* player, const CString& name) {
  if (!player) return -1;
  // A sound the player already knows is queued again without looking for its file. LoadWave is
  // given the plain name beside the path for the same reason.
  int sound = player->FindWave(name);
  if (sound < 0) {
    if (DelvoOpenMode() == 1) {
      CString entry;
      if (!DelvoFindPackageEntry(name, &entry)) return -1;
      sound = player->LoadWave(entry, name, 1);
    } else {
      const CString multimedia = DelvoProjectText(66), common = DelvoProjectText(76);
      CString path = multimedia + name;
      if (multimedia.IsEmpty() || !exists(path)) path = common + u"\\" + name;
      if (common.IsEmpty() || !exists(path)) path = DelvoProjectText(20) + u"Common\\" + name;
      sound = player->LoadWave(path, name, 0);
    }
  }
  // Queued means 1, also from a package; a sound that could not be loaded
  // is not.
  return sound >= 0 && player->QueuePlay(sound, 0xFFFFFFFF, 0) >= 0 ? 1 : -1;
}

// The request's fields are reused as up to three receivers: nCode a list box, pName a combo box,
// pList a string array. Null ones are skipped. The result is 1 even when nothing could be listed.
int ListArchiveFolder(const CString& folder, GENERALCONTAINER* request) {
  if (!request) return 1;
  char16_t** names = UCODE_PHYSFS_enumerateFiles(folder);
  if (!names) return 1;
  auto* list = reinterpret_cast<HWND>(request->nCode);
  auto* combo = static_cast<HWND>(request->pName);
  auto* array = static_cast<CStringArray*>(request->pList);
  for (char16_t** n = names; *n; ++n) {
    if (list) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(*n));
    if (combo) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(*n));
    if (array) array->Add(CString(*n));
  }
  UCODE_PHYSFS_freeList(names);
  return 1;
}

namespace {

void add_files(const CString& folder, CStringArray& found, int recurse) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(folder + u"\\*.*", &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const CString name(data.cFileName);
    // Without this skip the recursion would enter the same folder again and climb into its parent.
    if (name == u"." || name == u"..") continue;
    const CString path = folder + u"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (recurse == 1) add_files(path, found, recurse);
    } else {
      found.Add(path);
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

}  // namespace

int FindFilesByExtension(const CString* folder, const CString* extension, CStringArray& found, int recurse) {
  if (!folder || !extension) return int(found.GetSize());
  CString f = *folder;
  // One trailing separator is dropped because add_files puts its own before each name.
  if (f.Right(1) == u"\\" || f.Right(1) == u"/") f = f.Left(f.GetLength() - 1);
  add_files(f, found, recurse);
  const int n = extension->GetLength();
  // Goes backwards because RemoveAt shifts the later elements down. The whole array is filtered,
  // so entries the caller had in it before the call are removed too if they do not end in the
  // extension. The comparison ignores case.
  for (INT_PTR i = found.GetSize() - 1; i >= 0; --i)
    if (found[i].Right(n).CompareNoCase(*extension) != 0) found.RemoveAt(i);
  return int(found.GetSize());
}

// The order of the table decides which file wins when several folders hold the same name. Only the
// folder of query 88 gets a separator here; the other texts must bring their own. `out` is written
// only when 1 is returned.
int FindProjectFile(const CString& name, CString& out) {
  static const struct {
    int query;
    const char16_t* between;
  } folders[] = {{23, u""}, {13, u""}, {76, u""}, {10, u""}, {66, u""}, {95, u""}, {88, u"\\"}, {16, u""}};
  for (const auto& f : folders) {
    const CString folder = DelvoProjectText(f.query);
    if (folder.IsEmpty()) continue;  // a folder the project does not have
    const CString path = folder + f.between + name;
    if (exists(path)) {
      out = path;
      return 1;
    }
  }
  return 0;
}
