// The process's clipboard behind one lock: any thread may open it, one at a
// time. The text seam of clipboard.h works on the same store as the Win32
// functions, without opening it.
//
// Delayed rendering: the owner may set a format with a null handle; the
// first request for it sends WM_RENDERFORMAT to the owner, whose
// SetClipboardData then fills it in without opening the clipboard (the
// requester has it open). An owner about to be destroyed gets
// WM_RENDERALLFORMATS while delayed formats remain, and opens the clipboard
// itself to fill them; whatever is still unrendered afterwards is dropped.
// Emptying the clipboard sends WM_DESTROYCLIPBOARD to the owner that loses
// its data. Messages are sent with the lock released, so the owner's
// handlers may use the clipboard.
#include "platform/clipboard/clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metafile.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"
#include "platform/window/destroy_hook.h"

namespace {

struct entry {
  UINT format;
  HANDLE data;  // null: delayed, the owner renders it on request
  bool made;    // made from another text format on request
};

struct board {
  std::mutex mu;
  std::vector<entry> entries;
  bool open = false;
  HWND opener{};
  DWORD open_thread = 0;
  HWND owner{};
  int rendering = 0;  // WM_RENDERFORMAT / WM_RENDERALLFORMATS in progress
};

board& the_board() {
  static board* b = new board();  // never destroyed: data may be freed during exit
  return *b;
}

bool is_text(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

void free_data(UINT format, HANDLE data) {
  if (!data) return;
  if (format == CF_BITMAP || format == CF_PALETTE) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(data));
  } else if (format == CF_ENHMETAFILE) {
    DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(data));
  } else {
    // A picture block owns the metafile it names.
    if (format == CF_METAFILEPICT && GlobalSize(data) >= sizeof(METAFILEPICT))
      if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(data))) {
        DeleteMetaFile(reinterpret_cast<HMETAFILE>(pict->hMF));
        GlobalUnlock(data);
      }
    GlobalFree(data);
  }
}

void clear_locked(board& b) {
  for (const entry& e : b.entries) free_data(e.format, e.data);
  b.entries.clear();
}

entry* find_locked(board& b, UINT format) {
  for (entry& e : b.entries)
    if (e.format == format) return &e;
  return nullptr;
}

bool opened_by_caller(const board& b) { return b.open && b.open_thread == GetCurrentThreadId(); }

// The text of a global block, up to its first zero.
template <class Char>
std::basic_string<Char> read_text(HANDLE h) {
  if (!h) return {};
  size_t bytes = GlobalSize(h);
  const Char* p = static_cast<const Char*>(GlobalLock(h));
  if (!p) return {};
  size_t n = bytes / sizeof(Char);
  std::basic_string<Char> text(p, std::find(p, p + n, Char(0)));
  GlobalUnlock(h);
  return text;
}

template <class Char>
HANDLE make_text(const std::basic_string<Char>& text) {
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char));
  if (!h) return nullptr;
  Char* p = static_cast<Char*>(GlobalLock(h));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = 0;
  GlobalUnlock(h);
  return h;
}

UINT codepage_of(UINT format) { return format == CF_OEMTEXT ? 437 : 1252; }

// The set text format that others are made from: Unicode first.
const entry* text_source_locked(board& b) {
  for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
    const entry* e = find_locked(b, f);
    if (e && !e->made) return e;
  }
  return nullptr;
}

// Asks the owner for the delayed `format`, with the lock released while the
// owner answers.
void render_locked(board& b, std::unique_lock<std::mutex>& g, UINT format) {
  HWND owner = b.owner;
  if (!owner) return;
  ++b.rendering;
  g.unlock();
  SendMessageW(owner, WM_RENDERFORMAT, format, 0);
  g.lock();
  --b.rendering;
}

// As above, with a delayed source rendered first (null when it stays
// unrendered).
const entry* text_source_locked(board& b, std::unique_lock<std::mutex>& g) {
  const entry* source = text_source_locked(b);
  if (source && !source->data) {
    render_locked(b, g, source->format);
    source = text_source_locked(b);
  }
  return source && source->data ? source : nullptr;
}

// Drops every format (unrendered ones too) and answers the owner that lost
// them, to be told once the lock is released.
HWND empty_locked(board& b) {
  clear_locked(b);
  HWND old = b.owner;
  b.owner = HWND{};
  return old;
}

void tell_emptied(HWND old_owner) {
  if (old_owner && IsWindow(old_owner)) SendMessageW(old_owner, WM_DESTROYCLIPBOARD, 0, 0);
}

// The owner is about to be destroyed: it renders what it delayed, then it is
// no longer the owner and anything still delayed is gone.
void owner_dying(HWND window) {
  board& b = the_board();
  std::unique_lock<std::mutex> g(b.mu);
  if (!window || b.owner != window) return;
  bool delayed = std::any_of(b.entries.begin(), b.entries.end(), [](const entry& e) { return !e.data; });
  if (delayed) {
    ++b.rendering;
    g.unlock();
    SendMessageW(window, WM_RENDERALLFORMATS, 0, 0);
    g.lock();
    --b.rendering;
  }
  b.entries.erase(std::remove_if(b.entries.begin(), b.entries.end(), [](const entry& e) { return !e.data; }),
                  b.entries.end());
  if (b.owner == window) b.owner = HWND{};
}

void watch_owners() {
  static std::once_flag once;
  std::call_once(once, [] { plat_set_window_dying_hook(owner_dying); });
}

std::u16string source_text(const entry& e) {
  if (e.format == CF_UNICODETEXT) return read_text<char16_t>(e.data);
  std::u16string wide;
  plat_codepage_to_utf16(codepage_of(e.format), read_text<char>(e.data), wide);
  return wide;
}

HANDLE make_format(UINT format, const std::u16string& text) {
  if (format == CF_UNICODETEXT) return make_text(text);
  std::string narrow;
  plat_utf16_to_codepage(codepage_of(format), text, narrow);
  return make_text(narrow);
}

// Formats in enumeration order: as set, then the text formats that can be made.
std::vector<UINT> formats_locked(board& b) {
  std::vector<UINT> out;
  for (const entry& e : b.entries)
    if (!e.made) out.push_back(e.format);
  if (text_source_locked(b))
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
      if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  DWORD me = GetCurrentThreadId();
  if (b.open && (b.open_thread != me || b.opener != owner)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  b.open = true;
  b.opener = owner;
  b.open_thread = me;
  return TRUE;
}

BOOL CloseClipboard() {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  if (!opened_by_caller(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  b.open = false;
  b.opener = HWND{};
  b.open_thread = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  board& b = the_board();
  HWND old_owner{};
  {
    std::lock_guard<std::mutex> g(b.mu);
    if (!opened_by_caller(b)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    old_owner = empty_locked(b);
    b.owner = b.opener;
    if (b.owner) watch_owners();
  }
  tell_emptied(old_owner);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  entry* existing = find_locked(b, format);
  // The owner answering WM_RENDERFORMAT fills in a delayed format without
  // opening the clipboard: the requester has it open.
  const bool rendering = b.rendering > 0 && data && existing && !existing->data;
  if (!opened_by_caller(b) && !rendering) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // A delayed format needs an owner window to render it.
  if (format == 0 || (!data && !b.owner)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Text made from the old text would no longer match.
  if (is_text(format)) {
    auto made = std::remove_if(b.entries.begin(), b.entries.end(), [](const entry& e) { return e.made; });
    for (auto it = made; it != b.entries.end(); ++it) free_data(it->format, it->data);
    b.entries.erase(made, b.entries.end());
  }
  if (entry* e = find_locked(b, format)) {
    if (e->data != data) free_data(format, e->data);
    e->data = data;
  } else {
    b.entries.push_back({format, data, false});
  }
  SetLastError(NO_ERROR);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  board& b = the_board();
  std::unique_lock<std::mutex> g(b.mu);
  if (!opened_by_caller(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (entry* e = find_locked(b, format)) {
    if (!e->data) render_locked(b, g, format);
    if (entry* again = find_locked(b, format); again && again->data) return again->data;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const entry* source = is_text(format) ? text_source_locked(b, g) : nullptr;
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE made = make_format(format, source_text(*source));
  if (made) b.entries.push_back({format, made, true});
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  auto list = formats_locked(b);
  return std::find(list.begin(), list.end(), format) != list.end();
}

UINT EnumClipboardFormats(UINT format) {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  if (!opened_by_caller(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  auto list = formats_locked(b);
  SetLastError(NO_ERROR);
  if (format == 0) return list.empty() ? 0 : list.front();
  auto it = std::find(list.begin(), list.end(), format);
  return it == list.end() || it + 1 == list.end() ? 0 : *(it + 1);
}

int CountClipboardFormats() {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  return int(formats_locked(b).size());
}

HWND GetClipboardOwner() {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  return b.owner;
}

HWND GetOpenClipboardWindow() {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  return b.open ? b.opener : HWND{};
}

// ---- the text seam ----------------------------------------------------------

void plat_clipboard_set_text(std::u16string_view text) {
  HANDLE h = make_text(std::u16string(text));
  board& b = the_board();
  HWND old_owner{};
  {
    std::lock_guard<std::mutex> g(b.mu);
    old_owner = empty_locked(b);
    if (h) b.entries.push_back({CF_UNICODETEXT, h, false});
  }
  tell_emptied(old_owner);
}

std::u16string plat_clipboard_text() {
  board& b = the_board();
  std::unique_lock<std::mutex> g(b.mu);
  const entry* source = text_source_locked(b, g);
  return source ? source_text(*source) : std::u16string();
}

bool plat_clipboard_has_text() {
  board& b = the_board();
  std::lock_guard<std::mutex> g(b.mu);
  return text_source_locked(b) != nullptr;
}

void plat_clipboard_clear() {
  board& b = the_board();
  HWND old_owner{};
  {
    std::lock_guard<std::mutex> g(b.mu);
    old_owner = empty_locked(b);
  }
  tell_emptied(old_owner);
}
