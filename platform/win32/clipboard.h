#pragma once
// The clipboard: one for the process (one user), with the Win32 rules the
// system relies on. A window (or a thread, with a null window) opens it;
// while it is open nobody else can. Data handles belong to the clipboard
// once set: global memory for the text, DIB and picture formats (a
// CF_METAFILEPICT block with the metafile it names), the bitmap for
// CF_BITMAP and the enhanced metafile for CF_ENHMETAFILE, each deleted when
// the clipboard is emptied. CF_TEXT (code page 1252), CF_OEMTEXT
// (437) and CF_UNICODETEXT are each made from the others on request.
// Delayed rendering: an owner window may set a null handle and render the
// format on WM_RENDERFORMAT (see clipboard/clipboard.cpp).
#include "platform/win32/memory.h"
#include "platform/win32/visual_types.h"

using HANDLE = void*;  // as in win32/thread.h

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_WAVE = 12;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
constexpr UINT CF_DIBV5 = 17;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// A picture in the old metafile form, as CF_METAFILEPICT carries it.
struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  void* hMF;
};

// FALSE (ERROR_ACCESS_DENIED) while another window or thread has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every format; the opener becomes the owner.
BOOL EmptyClipboard();
// The handle set, or null (needs the clipboard open). A null handle delays
// the format until someone asks for it (NO_ERROR; ERROR_INVALID_PARAMETER
// when the clipboard has no owner window). Replaces and frees an earlier
// handle of the format. The owner answering WM_RENDERFORMAT sets the
// delayed format without opening the clipboard.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Needs the clipboard open. Text formats not set are made from a text
// format that is; the clipboard owns what it makes. A delayed format is
// rendered by its owner first (null when the owner does not set it).
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after `format` (0 starts): the formats set in the order they
// were set, then the text formats that can be made. 0 at the end with
// NO_ERROR; 0 with ERROR_CLIPBOARD_NOT_OPEN when not open.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// The same id for the same name (without regard to case), from 0xC000 up.
UINT RegisterClipboardFormatW(LPCWSTR name);
// A registered format's name (cut to size - 1); 0 for the standard formats.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
