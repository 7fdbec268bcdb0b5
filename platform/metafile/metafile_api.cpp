// Enhanced and old-style metafiles over recording contexts (win32/metafile.h).
// Enhanced metafiles are display lists with their frame and description;
// old-style ones are the bytes written from the list.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/gdi/recording.h"
#include "platform/metafile/display_list.h"
#include "platform/metafile/emf_bytes.h"
#include "platform/metafile/metafile_dc.h"
#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_player.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/metafile.h"

namespace {

// Keeps three tables behind one mutex: contexts still recording, finished enhanced pictures, and
// finished old-style byte strings. A Create call opens a recording context and files a pending
// entry under its id; the matching Close call takes that entry out, fetches the recording, deletes
// the context and publishes the result under a new handle. The Set...Bits calls publish without a
// context, once the bytes have parsed. Lookups hand out shared pointers, so playing and converting
// run outside the lock and outlast a delete on another thread.
struct enhanced {
  std::shared_ptr<const metafile::display_list> list;
  RECT frame{};   // 0.01 mm
  RECT pixels{};  // the frame in the reference device's pixels
  std::u16string description;  // with its zeros
};

struct pending {
  // Tells the two kinds apart, so that CloseMetaFile can't finish a context opened by
  // CreateEnhMetaFileW, or the reverse.
  bool enhanced = false;
  bool has_frame = false;
  RECT frame{};
  std::u16string description;
  std::string file;  // old-style: also written here
};

// One counter numbers both kinds of finished picture; the open table is keyed by the context's own
// id instead.
struct tables {
  std::mutex mu;
  uint32_t next = 1;
  std::map<uint32_t, pending> open;  // by context id
  std::map<uint32_t, std::shared_ptr<const enhanced>> enh;
  std::map<uint32_t, std::shared_ptr<const std::string>> old;
  // Call with mu held. After 0xFFFFFFFF comes 1, so no picture gets id 0.
  uint32_t take() {
    uint32_t id = next++;
    if (next == 0) next = 1;
    return id;
  }
};

tables& the_tables() {
  static tables* t = new tables();  // never destroyed: the clipboard may free pictures at exit
  return *t;
}

// Null for an unknown handle. Otherwise the caller shares ownership and must hold on to the
// pointer while using the picture.
std::shared_ptr<const enhanced> find_enh(HENHMETAFILE h) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.enh.find(handle_id(h));
  return it == t.enh.end() ? nullptr : it->second;
}

std::shared_ptr<const std::string> find_old(HMETAFILE h) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.old.find(handle_id(h));
  return it == t.old.end() ? nullptr : it->second;
}

// The picture is const from here on, which is what lets copies and lookups share it without a
// lock.
HENHMETAFILE publish(std::shared_ptr<const enhanced> e) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  const uint32_t id = t.take();
  t.enh[id] = std::move(e);
  return make_handle<HENHMETAFILE>(id);
}

HMETAFILE publish(std::shared_ptr<const std::string> bytes) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  const uint32_t id = t.take();
  t.old[id] = std::move(bytes);
  return make_handle<HMETAFILE>(id);
}

// A context's pending entry, taken out of the table.
bool take_pending(HDC dc, bool enhanced, pending& out) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.open.find(handle_id(dc));
  // An entry of the other kind stays in the table, so a Close call of the wrong kind fails and
  // leaves the context recording.
  if (it == t.open.end() || it->second.enhanced != enhanced) return false;
  out = std::move(it->second);
  t.open.erase(it);
  return true;
}

// The context comes first because its id is the key; if none can be made, the table stays
// untouched.
HDC open_context(pending p, const gdi::recording_device& device = gdi::recording_device{}) {
  HDC dc = gdi::create_recording_dc(device);
  if (!dc) return dc;
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  t.open[handle_id(dc)] = std::move(p);
  return dc;
}

// The area an old-style metafile covers: from the origin to what was drawn.
RECT drawn_area(const metafile::display_list& list) {
  // Each side is at least 1, so an empty recording, or one wholly left of or above the origin,
  // still gives a window with an area: a right edge of -5 becomes 1.
  return RECT{0, 0, std::max<LONG>(1, list.any ? list.bounds.right : 1), std::max<LONG>(1, list.any ? list.bounds.bottom : 1)};
}

// An inch is 2540 hundredths of a millimetre. Half of that is added with the value's sign, since
// integer division cuts toward zero: 2116 at 96 dpi gives 204406 / 2540 = 80, where cutting alone
// would give 79. The product is 64-bit so that large frames don't overflow.
LONG to_pixels(LONG hundredths_mm, int dpi) { return LONG((int64_t(hundredths_mm) * dpi + (hundredths_mm >= 0 ? 1270 : -1270)) / 2540); }
// The way back, with dpi above zero: 80 pixels at 96 dpi give (203200 + 48) / 96 = 2117.
LONG to_hundredths(LONG pixels, int dpi) { return LONG((int64_t(pixels) * 2540 + dpi / 2) / dpi); }

// The Get...Bits rule: no buffer asks for the size; a buffer too small
// fails without writing.
UINT bytes_out(const std::string& bytes, UINT size, void* out) {
  if (!out) return UINT(bytes.size());
  if (size < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(out));
  return UINT(bytes.size());
}

}  // namespace

// A Close call has already taken the entry when it deletes the context; the erase then finds
// nothing, which is fine.
void plat_forget_metafile_dc(HDC dc) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  t.open.erase(handle_id(dc));
}

HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  // Refused before a context is made, so there is nothing to undo.
  if (file) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return HDC{};
  }
  pending p;
  p.enhanced = true;
  if (frame) {
    p.has_frame = true;
    p.frame = *frame;
  }
  if (description) {
    // Two texts, each ended by a zero, and a last zero.
    const char16_t* s = reinterpret_cast<const char16_t*>(description);
    for (int part = 0; part < 2; ++part) {
      while (*s) p.description.push_back(*s++);
      p.description.push_back(0);
      // Steps over the zero that ended this text. The closing zero after the second text is
      // neither read nor stored.
      ++s;
    }
  }
  // The picture records in the reference device's pixels, as its frame
  // was measured there (a printer's for copies at printer resolution).
  gdi::recording_device device;
  if (reference) {
    const int x = GetDeviceCaps(reference, LOGPIXELSX), y = GetDeviceCaps(reference, LOGPIXELSY);
    // Both or neither: a device that reports no usable resolution leaves the default, because
    // CloseEnhMetaFile divides by these numbers.
    if (x > 0 && y > 0) device.dpi_x = x, device.dpi_y = y;
  }
  return open_context(std::move(p), device);
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  pending p;
  if (!take_pending(dc, true, p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return HENHMETAFILE{};
  }
  auto e = std::make_shared<enhanced>();
  // Fetched while the context still exists; the shared pointer keeps the list alive after
  // DeleteDC.
  std::shared_ptr<metafile::display_list> list = gdi::recording_of(dc);
  // take_pending has released the mutex by now. It isn't recursive, and plat_forget_metafile_dc
  // locks it too.
  DeleteDC(dc);
  const int dx = list->dpi_x, dy = list->dpi_y;
  // A given frame decides the pixels whatever was drawn; without one, the area drawn on decides
  // both.
  if (p.has_frame) {
    e->frame = p.frame;
    e->pixels = RECT{to_pixels(p.frame.left, dx), to_pixels(p.frame.top, dy), to_pixels(p.frame.right, dx),
                     to_pixels(p.frame.bottom, dy)};
  } else {
    // An empty recording gets one pixel, so playing has an area to scale from.
    e->pixels = list->any ? list->bounds : RECT{0, 0, 1, 1};
    e->frame = RECT{to_hundredths(e->pixels.left, dx), to_hundredths(e->pixels.top, dy),
                    to_hundredths(e->pixels.right, dx), to_hundredths(e->pixels.bottom, dy)};
  }
  e->description = std::move(p.description);
  e->list = std::move(list);
  return publish(std::shared_ptr<const enhanced>(std::move(e)));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE mf) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  // The erase count is 0 for an unknown handle. A call still holding the picture keeps it alive
  // until it is done.
  if (!t.enh.erase(handle_id(mf))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE mf, LPCWSTR file) {
  auto e = find_enh(mf);
  if (!e || file) {
    // A bad handle is reported ahead of an unwanted file name.
    SetLastError(e ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
    return HENHMETAFILE{};
  }
  return publish(e);  // the picture never changes, so copies share it
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE mf, const RECT* rect) {
  auto e = find_enh(mf);
  if (!e || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  metafile::play_display_list(dc, *e->list, e->pixels, *rect);
  return TRUE;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE mf, UINT size, ENHMETAHEADER* header) {
  auto e = find_enh(mf);
  if (!e) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  if (size < sizeof(ENHMETAHEADER)) return 0;
  // Zeroed first, so the fields not set below read as 0.
  ENHMETAHEADER h{};
  h.iType = 1;
  h.nSize = sizeof(ENHMETAHEADER);
  h.rclBounds = e->list->any ? e->list->bounds : RECT{0, 0, 0, 0};
  h.rclFrame = e->frame;
  h.dSignature = ENHMETA_SIGNATURE;
  h.nRecords = DWORD(e->list->records.size());
  h.nDescription = DWORD(e->description.size());
  h.szlDevice = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // At 96 pixels per inch a pixel is 25.4 / 96 = 254 / 960 mm, and 480 rounds to nearest: 1080
  // pixels give 274800 / 960 = 286.
  h.szlMillimeters = SIZE{(h.szlDevice.cx * 254 + 480) / 960, (h.szlDevice.cy * 254 + 480) / 960};
  *header = h;
  return sizeof(ENHMETAHEADER);
}

UINT GetEnhMetaFileDescriptionW(HENHMETAFILE mf, UINT size, LPWSTR out) {
  auto e = find_enh(mf);
  // Not 0, which is the answer for a picture without a description.
  if (!e) return UINT(-1);
  if (!out) return UINT(e->description.size());
  // Unlike bytes_out, a short buffer gets as much as fits, possibly without a closing zero.
  const size_t n = std::min<size_t>(size, e->description.size());
  std::copy(e->description.begin(), e->description.begin() + n, out);
  return UINT(n);
}

UINT GetEnhMetaFileBits(HENHMETAFILE mf, UINT size, BYTE* out) {
  auto e = find_enh(mf);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Built anew on each call, so asking for the size costs as much as fetching the bytes.
  const std::string bytes = metafile::display_list_emf(*e->list, e->frame, e->description);
  return bytes_out(bytes, size, out);
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  metafile::emf_picture picture;
  if (!data || !metafile::read_emf(data, size, picture)) {
    SetLastError(ERROR_INVALID_DATA);
    return HENHMETAFILE{};
  }
  auto e = std::make_shared<enhanced>();
  e->frame = picture.frame;
  e->pixels = picture.pixels;
  e->description = std::move(picture.description);
  e->list = std::move(picture.list);
  return publish(std::shared_ptr<const enhanced>(std::move(e)));
}

// The mapping mode and the reference context are ignored; the picture's own pixel rectangle is
// used.
UINT GetWinMetaFileBits(HENHMETAFILE mf, UINT size, BYTE* out, int, HDC) {
  auto e = find_enh(mf);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::string bytes = metafile::display_list_wmf(*e->list, e->pixels, false, 0);
  return bytes_out(bytes, size, out);
}

HDC CreateMetaFileW(LPCWSTR file) {
  pending p;
  if (file) {
    // The path is settled now, so a bad one fails before anything is drawn; the file itself is
    // written by CloseMetaFile.
    p.file = plat_native_path(plat_utf16_to_utf8(reinterpret_cast<const char16_t*>(file)), true);
    if (p.file.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return HDC{};
    }
  }
  return open_context(std::move(p));
}

HMETAFILE CloseMetaFile(HDC dc) {
  pending p;
  if (!take_pending(dc, false, p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return HMETAFILE{};
  }
  std::shared_ptr<metafile::display_list> list = gdi::recording_of(dc);
  DeleteDC(dc);
  auto bytes = std::make_shared<const std::string>(metafile::display_list_wmf(*list, drawn_area(*list), false, 0));
  // Written before publishing, so a failed write leaves no entry in the table whose handle the
  // caller never got.
  if (!p.file.empty() && !plat_write_file_replacing(p.file, *bytes)) {
    SetLastError(ERROR_WRITE_FAULT);
    return HMETAFILE{};
  }
  return publish(bytes);
}

BOOL DeleteMetaFile(HMETAFILE mf) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  if (!t.old.erase(handle_id(mf))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

UINT GetMetaFileBitsEx(HMETAFILE mf, UINT size, void* out) {
  auto b = find_old(mf);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return bytes_out(*b, size, out);
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  metafile::wmf_document doc;
  // Parsed only as a check: doc is dropped, and PlayMetaFile parses the stored bytes again.
  // Placeable bytes are refused even when they parse.
  if (!data || !metafile::parse_wmf(data, size, doc) || doc.placeable) {
    SetLastError(ERROR_INVALID_DATA);
    return HMETAFILE{};
  }
  // Copies the block, so the caller may free its own afterwards.
  return publish(std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size));
}

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
  auto b = find_old(mf);
  metafile::wmf_document doc;
  if (!b || !metafile::parse_wmf(reinterpret_cast<const uint8_t*>(b->data()), b->size(), doc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  metafile::play_wmf(dc, doc);
  return TRUE;
}
