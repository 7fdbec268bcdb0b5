#pragma once
// The dialog manager's C++ services beneath the Win32 names of
// win32/dialogs.h: template parsing, and the dialog entry points that know
// how many bytes the template holds (so a template cut short fails cleanly
// instead of being read past its end), its number and its module (which the
// scripted responder matches).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/dialogs.h"
#include "platform/win32/resources.h"

// Error of the item helpers when the dialog has no item with the id.
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
// ERROR_RESOURCE_NAME_NOT_FOUND (win32/resources.h) is the error of
// DialogBoxParamW / CreateDialogParamW when the module has no such template.

// Length to give when the caller does not know it (the Win32 functions).
constexpr size_t PLAT_TEMPLATE_SIZE_UNKNOWN = SIZE_MAX;

// A menu, class, caption or item text of a template: nothing, an ordinal
// (0xFFFF then a number), or a UTF-16 text.
struct plat_template_name {
  bool is_ordinal = false;
  WORD ordinal = 0;
  std::u16string text;
  bool empty() const { return !is_ordinal && text.empty(); }
};

struct plat_dialog_item {
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  plat_template_name window_class;  // ordinal 0x80..0x85 or a class name
  plat_template_name text;
  // The creation data as lpCreateParams gets it: the count word, then the
  // bytes (empty when the count is 0).
  std::vector<uint8_t> creation_data;
  // The class name to create: the ordinal's standard class or the name.
  std::u16string class_name() const;
};

struct plat_dialog_template {
  bool extended = false;  // DLGTEMPLATEEX
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  plat_template_name menu;
  plat_template_name window_class;  // empty: "#32770"
  plat_template_name caption;
  bool has_font = false;  // DS_SETFONT
  WORD point_size = 0;
  WORD weight = 0;   // extended templates only
  BYTE italic = 0;   // extended templates only
  BYTE charset = 0;  // extended templates only
  std::u16string face;
  std::vector<plat_dialog_item> items;
};

// Reads template bytes (DLGTEMPLATE or DLGTEMPLATEEX). Checks everything
// before anything is created: the header and every item fit in `size`, texts
// end inside it, class ordinals are known. False with a reason in `error`.
bool plat_dialog_parse(const void* bytes, size_t size, plat_dialog_template* out, std::string* error);

// DialogBoxIndirectParamW / CreateDialogIndirectParamW with the template's
// length and origin: its number (0 none) and the module that owns it, which
// the responder matches (empty: the name of `instance`). Failures set the
// last error: ERROR_INVALID_DATA (bad template), ERROR_CANNOT_FIND_WND_CLASS
// (an unknown item or dialog class), ERROR_INVALID_WINDOW_HANDLE (a
// destroyed owner).
INT_PTR plat_dialog_box_indirect(HINSTANCE instance, const void* tmpl, size_t template_bytes, HWND owner, DLGPROC proc,
                                 LPARAM init_param, int template_id = 0, const char* module = "");
// The same for the layer's own modal dialogs that the responder tells apart
// from template dialogs (the hooked colour and font dialogs): the loop's
// kind, the text recorded beside the caption, and the result when nothing
// answers.
// A caller may also give the template's number and module (for the
// responder) and a first look at each message the loop takes (a class
// framework's pre-translation), which consumes it by answering true.
struct plat_dialog_run_as {
  const char* kind = nullptr;  // null: "dialog"
  std::u16string text;
  INT_PTR default_result = IDCANCEL;
  int template_id = 0;
  std::string module;  // empty: the name of `instance`
  std::function<bool(MSG&)> pretranslate;
  // What the dialog ended with, for the record (plat_modal::chosen), from
  // its result.
  std::function<std::u16string(INT_PTR)> chosen;
};
INT_PTR plat_dialog_box_indirect_as(const plat_dialog_run_as& as, HINSTANCE instance, const void* tmpl,
                                    size_t template_bytes, HWND owner, DLGPROC proc, LPARAM init_param);
HWND plat_create_dialog_indirect(HINSTANCE instance, const void* tmpl, size_t template_bytes, HWND owner, DLGPROC proc,
                                 LPARAM init_param, int template_id = 0, const char* module = "");

// The font a dialog's items use and its base units (null / {0,0} for a
// window that is not a dialog of ours).
HFONT plat_dialog_font(HWND dialog);
SIZE plat_dialog_units(HWND dialog);
