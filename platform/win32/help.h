#pragma once
// Help files. No help viewer exists here: WinHelpW and HtmlHelpW record
// each call (owner, file, command, data, and the text that the commands
// taking text point to) for tests and show nothing.
#include <string>
#include <vector>

#include "platform/win32/window.h"

// WinHelpW commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_WM_HELP = 0x000C;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;

// HtmlHelpW commands.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;  // data: a topic path or 0
constexpr UINT HH_DISPLAY_TOC = 0x0001;    // data: a topic path or 0
constexpr UINT HH_DISPLAY_INDEX = 0x0002;  // data: a keyword or 0
constexpr UINT HH_DISPLAY_SEARCH = 0x0003;
constexpr UINT HH_HELP_CONTEXT = 0x000F;   // data: the context number
constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;
constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// Help context numbers of the class framework: a command's help is its id
// above HID_BASE_COMMAND, a dialog's its template number above
// HID_BASE_RESOURCE.
constexpr DWORD HID_BASE_COMMAND = 0x00010000;
constexpr DWORD HID_BASE_RESOURCE = 0x00020000;

// TRUE.
BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data);
// No viewer window: null.
HWND HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data);

struct plat_help_call {
  bool html = false;  // HtmlHelpW, else WinHelpW
  HWND owner = nullptr;
  std::u16string file;
  UINT command = 0;
  DWORD_PTR data = 0;
  std::u16string text;  // what `data` points to, for commands that take text
};
std::vector<plat_help_call> plat_help_calls();
void plat_help_clear();
