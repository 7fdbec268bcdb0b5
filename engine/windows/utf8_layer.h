#pragma once
// The engine's text is UTF-8; the platform's functions take UTF-16. Every
// engine call that hands text to the system goes through one of these thin
// wrappers, which convert at the boundary (into scratch memory, valid until
// the end of the engine call, unless said otherwise).
#include <cstdint>

#include "platform/win32/clipboard.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metafile.h"
#include "platform/win32/printing.h"
#include "platform/win32/registry.h"
#include "platform/win32/shell.h"
#include "platform/win32/window.h"

// ---- Windows and dialogs ----
HWND utf8_create_window(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL win_destroy_window(HWND hwnd);
HWND win_set_focus(HWND hwnd);
UINT_PTR win_set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL win_kill_timer(HWND hwnd, UINT_PTR id);
// An erase argument e is passed as e below 2, else as 3 - e.
BOOL win_invalidate_rect(HWND hwnd, const RECT* rect, int erase);
BOOL win_update_window(HWND hwnd);
BOOL utf8_set_window_text(HWND hwnd, const char* text);
BOOL utf8_set_dlg_item_text(HWND dialog, int id, const char* text);
// Bytes written without the terminator; the buffer holds at most `size` bytes.
int utf8_get_dlg_item_text(HWND dialog, int id, char* buffer, int size);
int utf8_get_window_text(HWND hwnd, char* buffer, int size);
// The text's length in UTF-8 bytes.
int utf8_window_text_length(HWND hwnd);
int utf8_get_class_name(HWND hwnd, char* buffer, int size);
// Texts in lParam are UTF-8; text results come back in UTF-8, selection
// offsets in UTF-8 bytes.
LRESULT utf8_send_dlg_item_message(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
// Task-modal, owned by the engine's control window or the found owner.
int utf8_message_box(const char* text, const char* caption, UINT flags);

// ---- Drawing ----
BOOL win_get_text_metrics(HDC dc, TEXTMETRICW* metrics);
HGDIOBJ win_select_object(HDC dc, HGDIOBJ object);
BOOL utf8_text_out(HDC dc, int x, int y, const char* text, int bytes);
BOOL utf8_text_extent(HDC dc, const char* text, int bytes, SIZE* size);
// Bytes of the text that fit in `width` (tabs every `tab_step` pixels when
// above 0); never half a character.
int utf8_text_fit_count(HDC dc, int width, int tab_step, const char* text, int bytes);
// The width of one line: up to `bytes`, a zero byte or a line break.
int text_width_with_tabs(HDC dc, const char* text, int bytes, int tab_step);
HDC utf8_create_dc(const char* driver, const char* device, const char* port, const void* init);

// ---- Files, folders, environment, registry, libraries ----
BOOL utf8_delete_file(const char* path);
// FindFirstFileW on the pattern made canonical first (relative to the
// model's folder, else the current directory); the entries stay UTF-16.
HANDLE utf8_find_first_file(const char* pattern, WIN32_FIND_DATAW* data);
HMODULE utf8_load_library(const char* path);
// UTF-8 length of the value, 0 when not set; at most 512 characters.
int utf8_env_value(const char* name, char* buffer, int size);
int utf8_windows_folder(char* buffer, int size);
int utf8_temp_folder(char* buffer, int size);
int utf8_get_profile_string(const char* section, const char* key, const char* default_text, char* buffer,
                            int size);
LONG utf8_reg_open_key_ex(HKEY key, const char* sub_key, DWORD options, REGSAM access, HKEY* result);
LONG utf8_reg_open_key(HKEY key, const char* sub_key, HKEY* result);
LONG utf8_reg_create_key_ex(HKEY key, const char* sub_key, DWORD reserved, const char* class_name, DWORD options,
                            REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG utf8_reg_query_value_ex(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG utf8_reg_set_value_ex(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// `size` is the buffer size in and the result length out.
LONG utf8_reg_query_value(HKEY key, const char* sub_key, char* buffer, LONG* size);

// ---- Clipboard, printers, metafiles, shell (utf8_layer_system.cpp) ----
// One number per name, whatever its letter case, from 0xC000.
UINT utf8_register_clipboard_format(const char* name);
BOOL utf8_open_printer(const char* name, HANDLE* printer, void* defaults);
LONG utf8_document_properties(HWND owner, HANDLE printer, const char* device, DEVMODEW* out, const DEVMODEW* in,
                              DWORD mode);
HDC utf8_create_metafile(const char* file);
// The description is two texts, each ended by a zero byte, with a second
// zero byte after the last (or null).
HDC utf8_create_enh_metafile(HDC reference, const char* file, const RECT* frame, const char* description);
// Opens a document or address with the desktop's opener; the result is
// above 32 on success.
HINSTANCE utf8_shell_execute(HWND owner, const char* verb, const char* file, const char* parameters,
                             const char* folder, int show);
