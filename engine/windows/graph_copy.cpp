// Copies and exports of a graph: drawn again into a metafile through a
// copy context, then put on the clipboard as an enhanced metafile or
// written as a placeable metafile or a transfer file.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/transfer_format.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/metafile.h"

namespace {

// Redraws a graph into a metafile and delivers it to the clipboard, a placeable metafile or a
// transfer file. copy_or_export opens a printer or window context, settles the picture size, then
// swaps the metafile in as the context's dc while ref_dc stays in place for measuring. The
// record's own draw callback runs with that context lent to it under the output lock. Afterwards
// the original dc must return before the context is closed, and only then is the metafile finished
// and delivered.
constexpr int MSG_EXPORT_TITLE = 728;
constexpr int MSG_TRANSFER_NOT_OPENED = 729;
constexpr int MSG_METAFILE_NOT_CREATED = 730;
constexpr int NATURAL_SIZE_LOCK_MS = 2000;
constexpr int COPY_LOCK_MS = 5000;
constexpr int FILE_TYPE_TRANSFER = 14;
constexpr int FILE_TYPE_EXPORT_DEFAULT = 23;  // dialog file types of the export
constexpr int FILE_TYPE_EXPORT_OTHER = 24;
constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7u;

enum class copy_target { clipboard, metafile, transfer };

void put16(unsigned char* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

// The placeable header has signed 16-bit edges: 40000 becomes 32767 here instead of wrapping to
// -25536.
int16_t clamp16(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Calls the output with `c` as its current context, under its lock when
// it is complete (an output that cannot be locked in time is skipped).
template <class F>
void with_output_context(output_record* record, gfx_context* c, int wait_ms, F&& body) {
  bool locked = false;
  if (record->drawable) {
    locked = lock_output(record, wait_ms, false) != 0;
    if (!locked) return;
  }
  // The context is swapped only after the lock is taken and put back before it is released, also
  // when body throws, so the borrowed context does not outlast the lock.
  gfx_context* kept = record->context;
  record->context = c;
  try {
    body();
  } catch (...) {
    record->context = kept;
    if (locked) unlock_output(record);
    throw;
  }
  record->context = kept;
  if (locked) unlock_output(record);
}

// Returns 1 when the picture was delivered and 0 on failure or a cancelled size dialog. It owns
// the context c, so each return and the rethrow must close it.
int copy_or_export(HWND window, output_record* record, copy_target target, const char* path) {
  const print_settings s = current_print_settings();
  gfx_context* c;
  if (s.copy_at_printer_resolution) {
    c = open_printer_context(nullptr, nullptr, nullptr, HWND{}, true);
    if (!c) return 0;
    c->device_kind = GFX_PRINTER_MEASURED;
  } else {
    c = gfx_open_window(window, nullptr, nullptr);
    if (!c) return 0;
  }
  c->echo = GFX_ECHO_METAFILE;
  gfx_apply_colour_mode(c);

  RECT client{};
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom;
  if (s.copy_size_mode != 0) {
    if (record->prepare)
      with_output_context(record, c, NATURAL_SIZE_LOCK_MS, [&] { record->prepare(record); });
    // The prepare callback may leave a natural size in the context. Unless both sides are
    // positive, the window's client size stands.
    if (c->fixed_width > 0 && c->fixed_height > 0) {
      width = c->fixed_width;
      height = c->fixed_height;
    }
    // Stored before the question as the starting size and read back after it, so that the answer
    // takes effect.
    c->fixed_width = width;
    c->fixed_height = height;
    if (s.copy_size_mode == 1 && !ask_export_size(c, record)) {
      gfx_close(c);
      return 0;
    }
    width = c->fixed_width;
    height = c->fixed_height;
  } else if (s.copy_at_printer_resolution) {
    // Keeps the physical size on the finer device: at 600 dots per inch against 96, a width of 800
    // pixels becomes 5000. The lower bound of 1 prevents a division by zero.
    width = width * gfx_dpi(c, 1) / std::max(1, gfx_dpi(nullptr, 1));
    height = height * gfx_dpi(c, 0) / std::max(1, gfx_dpi(nullptr, 0));
  }
  c->fixed_width = width;
  c->fixed_height = height;

  FILE* file = nullptr;
  HDC metafile_dc = nullptr;
  if (target == copy_target::metafile) {
    // The file is opened before anything is drawn; a null path takes the same reporting branch as
    // a failed open.
    file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) {
      gfx_close(c);
      report_numbered(LEVEL_RECOVER, MSG_METAFILE_NOT_CREATED, path ? path : "");
      return 0;
    }
    metafile_dc = CreateMetaFileW(nullptr);
  } else if (target == copy_target::transfer) {
    c->echo = 0xFF;
    file = path ? std::fopen(path, "w") : nullptr;
    if (!file) {
      gfx_close(c);
      report_numbered(LEVEL_RECOVER, MSG_TRANSFER_NOT_OPENED, path ? path : "");
      return 0;
    }
    transfer_begin(file, c, width, height);
    // The drawing code still needs a device to draw on, so a memory metafile is made here and
    // thrown away at the end.
    metafile_dc = CreateMetaFileW(nullptr);
  } else {
    HDC ref = c->ref_dc;
    const int horz_res = std::max(1, GetDeviceCaps(ref, HORZRES)), vert_res = std::max(1, GetDeviceCaps(ref, VERTRES));
    // The frame is in hundredths of a millimetre: 500 pixels on a device 300 mm and 1500 pixels
    // wide give 300 * 500 * 100 / 1500 = 10000, or 100 mm.
    RECT frame{0, 0, GetDeviceCaps(ref, HORZSIZE) * width * 100 / horz_res,
               GetDeviceCaps(ref, VERTSIZE) * height * 100 / vert_res};
    // The description is a series of null-separated strings closed by a double null, hence the
    // explicit nulls.
    static const char16_t description[] = u"Trevik\0\0";
    metafile_dc = CreateEnhMetaFileW(ref, nullptr, &frame, reinterpret_cast<LPCWSTR>(description));
  }
  if (!metafile_dc) {
    if (file) std::fclose(file);
    transfer_end();
    gfx_close(c);
    return 0;
  }

  // The metafile receives the drawing; the copy context keeps measuring.
  HDC drawing_dc = c->dc;
  c->dc = metafile_dc;
  if (target != copy_target::clipboard) {
    // An old-style metafile carries its own extent; an enhanced one records
    // device pixels within its frame.
    SetMapMode(metafile_dc, MM_ANISOTROPIC);
    SetWindowExtEx(metafile_dc, width, height, nullptr);
  }
  // Without this, each text would record an opaque background over the drawing beneath it.
  SetBkMode(metafile_dc, TRANSPARENT);
  try {
    if (record->draw) with_output_context(record, c, COPY_LOCK_MS, [&] { record->draw(record); });
  } catch (...) {
    transfer_end();
    if (file) std::fclose(file);
    c->dc = drawing_dc;
    gfx_close(c);
    throw;
  }
  // Only the copy context's own device goes back (a printer's is deleted).
  const int units_per_inch = gfx_dpi(c, 1);
  c->dc = drawing_dc;
  // The resolution had to be read before this call, as the context is gone afterwards.
  gfx_close(c);

  int done = 0;
  switch (target) {
    case copy_target::metafile: {
      HMETAFILE mf = CloseMetaFile(metafile_dc);
      // The writer consumes the metafile handle but leaves the file open, so it is closed here.
      done = write_placeable_metafile(width, height, mf, file, units_per_inch);
      std::fclose(file);
      break;
    }
    case copy_target::transfer:
      transfer_end();
      std::fclose(file);
      DeleteMetaFile(CloseMetaFile(metafile_dc));
      done = 1;
      break;
    case copy_target::clipboard: {
      HENHMETAFILE picture = CloseEnhMetaFile(metafile_dc);
      if (picture && OpenClipboard(window)) {
        // Emptying makes this window the clipboard's owner, which has to happen before data is
        // placed.
        EmptyClipboard();
        done = SetClipboardData(CF_ENHMETAFILE, reinterpret_cast<HANDLE>(picture)) != nullptr;
        CloseClipboard();
      }
      // After a successful SetClipboardData the system owns the picture; it is deleted here only
      // if the handover did not happen.
      if (!done && picture) DeleteEnhMetaFile(picture);
      break;
    }
  }
  record->layout_recorded = 1;
  return done;
}

}  // namespace

// Writes the 22-byte placeable header and then the metafile's own bits. With both arguments
// present the metafile is deleted even if writing fails, so the caller must not use it again.
int write_placeable_metafile(int width, int height, HMETAFILE metafile, FILE* file, int units_per_inch) {
  if (!metafile || !file) return 0;
  // Filled byte by byte, low byte first, because a struct could be padded and would no longer
  // match the file layout.
  unsigned char header[22] = {};
  put16(header + 0, uint16_t(PLACEABLE_KEY & 0xFFFF));
  put16(header + 2, uint16_t(PLACEABLE_KEY >> 16));
  put16(header + 4, 0);  // handle
  put16(header + 6, 0);  // left
  put16(header + 8, 0);  // top
  put16(header + 10, uint16_t(clamp16(width)));
  put16(header + 12, uint16_t(clamp16(height)));
  put16(header + 14, uint16_t(units_per_inch));
  // reserved: bytes 16 to 19 stay 0
  uint16_t checksum = 0;
  // XOR of the ten words before the checksum. For width 100, height 50 and 96 units per inch, the
  // key words give 0x5711 and the result is 0x5727.
  for (int i = 0; i < 10; ++i) checksum ^= uint16_t(header[2 * i] | header[2 * i + 1] << 8);
  put16(header + 20, checksum);
  // The first call only asks for the size, the second copies the bits.
  UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::string bits(size, '\0');
  if (size) GetMetaFileBitsEx(metafile, size, bits.data());
  DeleteMetaFile(metafile);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
            std::fwrite(bits.data(), 1, bits.size(), file) == bits.size();
  return ok ? 1 : 0;
}

int copy_graph_output(HWND window, output_record* record) {
  if (!record) return 0;
  return copy_or_export(window, record, copy_target::clipboard, nullptr);
}

int export_graph_output(HWND window, output_record* record, const char* path) {
  if (!record) return 0;
  std::string chosen;
  if (!path) {
    const char* answer = file_dialog(message_text(MSG_EXPORT_TITLE), "", FD_SAVE_CONFIRM,
                                     (1u << FILE_TYPE_EXPORT_DEFAULT) | (1u << FILE_TYPE_EXPORT_OTHER), 0,
                                     1u << FILE_TYPE_EXPORT_DEFAULT, 0, nullptr, "wmf");
    if (!answer || !*answer) return 0;
    // Keeps its own copy of the answer, since path must stay valid until copy_or_export returns.
    chosen = answer;
    path = chosen.c_str();
  }
  // A file type other than the transfer one, even an unknown one, is written as a metafile.
  copy_target target = file_type_of(path, -1) == FILE_TYPE_TRANSFER ? copy_target::transfer : copy_target::metafile;
  return copy_or_export(window, record, target, path);
}
