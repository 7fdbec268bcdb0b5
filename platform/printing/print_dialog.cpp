// DocumentPropertiesW and PrintDlgW, answered by the responder; on a display
// an unanswered print dialog is a window the user works in.
#include <algorithm>
#include <cstring>

#include "platform/msgbox/common_dialog_support.h"
#include "platform/printing/printer_dc.h"
#include "platform/printing/print_dialog_window.h"
#include "platform/printing/printers.h"
#include "platform/window/presenter.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/controls.h"
#include "platform/win32/printing.h"

// Defined in print_jobs.cpp beside the table of open handles; the signature here has to stay the
// same as there or the link fails.
bool plat_printer_of_handle(HANDLE printer, plat_printer& out);

namespace {
BOOL finish_print_dialog(LPPRINTDLGW pd, const plat_printer& p);
}

namespace {

std::u16string wide(const std::string& s) { return plat_utf8_to_utf16(s); }

// Cuts the name to fit and always terminates it, so `size` must be at least 1. A 40-unit name in
// the 32 units of dmDeviceName keeps its first 31.
void copy_name(WCHAR* out, size_t size, const std::u16string& name) {
  const size_t n = std::min(name.size(), size - 1);
  std::copy(name.begin(), name.begin() + n, out);
  out[n] = 0;
}

// The printer's own settings (as DM_UPDATE kept them) in a device mode.
DEVMODEW defaults_of(const plat_printer& p) {
  const plat_printer_settings saved = plat_saved_printer_settings(p.name);
  DEVMODEW dm{};
  copy_name(dm.dmDeviceName, CCHDEVICENAME, wide(p.name));
  dm.dmSpecVersion = 0x0401;
  dm.dmSize = sizeof(DEVMODEW);
  // These bits cover each field that merge can change, so merge has no need to touch dmFields.
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
  dm.dmOrientation = saved.orientation;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmCopies = saved.copies;
  // A saved quality of 0 means "follow the configured resolution", so the current setting is
  // filled in here.
  dm.dmPrintQuality = saved.quality ? saved.quality : short(plat_printer_resolution());
  dm.dmYResolution = dm.dmPrintQuality;
  dm.dmColor = saved.colour;
  copy_name(dm.dmFormName, CCHFORMNAME, u"Letter");
  return dm;
}

// The fields `in` sets, over `dm`.
void merge(DEVMODEW& dm, const DEVMODEW& in) {
  if (in.dmFields & DM_ORIENTATION) dm.dmOrientation = in.dmOrientation;
  // Zero or negative copies become 1.
  if (in.dmFields & DM_COPIES) dm.dmCopies = std::max<short>(1, in.dmCopies);
  // Only plain resolutions from 36 to 1200 are taken. The negative DMRES_ values, such as
  // DMRES_HIGH, fall outside and leave the printer's quality in place.
  if ((in.dmFields & DM_PRINTQUALITY) && in.dmPrintQuality >= 36 && in.dmPrintQuality <= 1200)
    dm.dmPrintQuality = dm.dmYResolution = in.dmPrintQuality;
  if (in.dmFields & DM_COLOR) dm.dmColor = in.dmColor;
}

// Copies the data into a new movable block that the receiver must free with GlobalFree; null when
// the allocation fails.
HGLOBAL block_of(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return h;
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

// Builds the header followed by three terminated strings. Offsets count 16-bit units from the
// start of the block, not bytes: the 8-byte header makes the base 4, so a 3-letter driver starts
// at 4, the device at 8, and after a 5-letter device the port is at 14.
HGLOBAL devnames_of(const plat_printer& p, bool is_default) {
  const std::u16string driver = wide(p.driver), device = wide(p.name), port = wide(p.port);
  std::u16string text;
  DEVNAMES head{};
  const size_t base = sizeof(DEVNAMES) / 2;
  head.wDriverOffset = WORD(base);
  text += driver + u'\0';
  head.wDeviceOffset = WORD(base + text.size());
  text += device + u'\0';
  head.wOutputOffset = WORD(base + text.size());
  text += port + u'\0';
  head.wDefault = is_default ? DN_DEFAULTPRN : 0;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return block_of(bytes.data(), bytes.size());
}

// The printer a PRINTDLGW's DEVNAMES block names, else the default.
plat_printer chosen_printer(const PRINTDLGW& pd) {
  plat_printer p = plat_default_printer();
  // A missing block, or one too small for the header, leaves the default printer chosen.
  if (!pd.hDevNames || GlobalSize(pd.hDevNames) < sizeof(DEVNAMES)) return p;
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
  const size_t units = GlobalSize(pd.hDevNames) / 2;
  if (names && names->wDeviceOffset < units) {
    const char16_t* s = reinterpret_cast<const char16_t*>(names) + names->wDeviceOffset;
    // The search stops at the end of the block, so a name without a terminator is not read past
    // it.
    const size_t n = std::find(s, s + (units - names->wDeviceOffset), u'\0') - s;
    plat_printer named;
    // A name that matches no printer also falls back to the default.
    if (plat_find_printer(plat_utf16_to_utf8(std::u16string_view(s, n)), named)) p = named;
  }
  GlobalUnlock(pd.hDevNames);
  return p;
}

}  // namespace

LONG DocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR, DEVMODEW* out, const DEVMODEW* in, DWORD mode) {
  plat_printer p;
  if (plat_printers_failing() || !plat_printer_of_handle(printer, p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // Mode 0 only asks how large a buffer the caller needs. The handle has been checked by then, so
  // a bad one gives -1 here too.
  if (mode == 0) return LONG(sizeof(DEVMODEW));
  DEVMODEW dm = defaults_of(p);
  if ((mode & DM_IN_BUFFER) && in) merge(dm, *in);
  LONG result = IDOK;
  if (mode & DM_IN_PROMPT) {
    plat_common_dialog_record record(PLAT_UI_PRINT, owner, u"Document Properties", wide(p.name));
    record.run_calls();
    // With a prompt, only an answer action with IDOK accepts; no answer counts as cancel, and the
    // last answer wins.
    result = IDCANCEL;
    // Choices are collected in a copy, so that cancelling leaves `dm` as it was.
    DEVMODEW chosen = dm;
    for (const plat_ui_action& a : record.actions()) {
      if (a.type == plat_ui_action::answer) result = a.id == IDOK ? IDOK : IDCANCEL;
      if (a.type != plat_ui_action::choose_item) continue;
      const std::string choice = plat_utf16_to_utf8(a.text);
      if (choice == "Portrait" || choice == "Landscape")
        chosen.dmOrientation = choice == "Landscape" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      else if (choice == "Colour" || choice == "Monochrome")
        chosen.dmColor = choice == "Colour" ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    }
    record.finish(result, result == IDOK);
    if (result == IDOK) dm = chosen;
  }
  if ((mode & DM_UPDATE) && result == IDOK) {
    // A quality that is the configured resolution is kept as "configured",
    // so that the printer follows the setting when it changes.
    const short quality = dm.dmPrintQuality == plat_printer_resolution() ? short(0) : dm.dmPrintQuality;
    // With a configured resolution of 600, a chosen 600 is stored as 0 and a chosen 300 as 300;
    // defaults_of turns the 0 back into the current setting.
    plat_save_printer_settings(p.name, plat_printer_settings{dm.dmOrientation, dm.dmCopies, quality, dm.dmColor});
  }
  // After a cancel the caller's buffer is left untouched.
  if ((mode & DM_OUT_BUFFER) && out && result == IDOK) *out = dm;
  return result;
}

BOOL PrintDlgW(LPPRINTDLGW pd) {
  // Cleared first, so that a FALSE with no error set can be told apart as the user's cancel.
  plat_common_dialog_set_error(0);
  if (!pd || pd->lStructSize != sizeof(PRINTDLGW)) {
    plat_common_dialog_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  plat_printer p = chosen_printer(*pd);
  if (p.name.empty() || plat_printers_failing()) {
    plat_common_dialog_set_error(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  // PD_RETURNDEFAULT skips both the responder and the window and goes straight to filling in the
  // record.
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    plat_common_dialog_record record(PLAT_UI_PRINT, pd->hwndOwner, u"Print", wide(p.name));
    record.run_calls();
    bool ok = false;
    // The window opens only when the responder gave no actions and a presenter is installed.
    // Without either, the loop below has nothing to run over and the call ends as a cancel.
    if (record.actions().empty() && plat_get_presenter()) {
      plat_print_choice choice;
      choice.printer = p.name;
      choice.copies = std::max<int>(1, pd->nCopies);
      ok = plat_print_dialog_window(pd->hwndOwner, &choice);
      plat_printer named;
      if (ok && plat_find_printer(choice.printer, named)) p = named;
      record.finish(ok, ok);
      if (!ok) return FALSE;
      pd->nCopies = WORD(choice.copies);
      DEVMODEW wanted{};
      wanted.dmFields = DM_COPIES | DM_ORIENTATION;
      wanted.dmCopies = short(choice.copies);
      wanted.dmOrientation = choice.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      // The caller's old block is read before it is freed, and freed here because its handle is
      // about to be replaced.
      HGLOBAL old = pd->hDevMode;
      DEVMODEW dm = defaults_of(p);
      if (old && GlobalSize(old) >= sizeof(DEVMODEW)) {
        merge(dm, *static_cast<const DEVMODEW*>(GlobalLock(old)));
        GlobalUnlock(old);
        GlobalFree(old);
      }
      // Merged last so that the user's choice wins: a caller's block with 1 copy, portrait, 300
      // dpi and a choice of 3 copies, landscape give 3 copies, landscape, 300 dpi.
      merge(dm, wanted);
      pd->hDevMode = block_of(&dm, sizeof dm);
      // The device mode chosen is the one the rest of the call starts from.
      if (pd->hDevNames) GlobalFree(pd->hDevNames);
      // Set to null so that finish_print_dialog does not free the block a second time.
      pd->hDevNames = nullptr;
      return finish_print_dialog(pd, p);
    }
    // Actions apply in order and the last one decides: choosing a printer counts as OK, but a
    // later answer other than IDOK still cancels.
    for (const plat_ui_action& a : record.actions()) {
      if (a.type == plat_ui_action::answer) ok = a.id == IDOK;
      if (a.type == plat_ui_action::choose_item) {
        plat_printer named;
        // An unknown printer ends the whole call with an error; there is no fallback to the
        // default, unlike in chosen_printer.
        if (!plat_find_printer(plat_utf16_to_utf8(a.text), named)) {
          record.finish(FALSE, true);
          plat_common_dialog_set_error(PDERR_PRINTERNOTFOUND);
          return FALSE;
        }
        p = named;
        ok = true;
      }
    }
    record.finish(ok, ok);
    if (!ok) return FALSE;
  }
  return finish_print_dialog(pd, p);
}

namespace {

// The chosen printer's device mode (the caller's fields over its own) and
// names into the record, and its context when asked for.
BOOL finish_print_dialog(LPPRINTDLGW pd, const plat_printer& p) {
  DEVMODEW dm = defaults_of(p);
  if (pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODEW)) {
    merge(dm, *static_cast<const DEVMODEW*>(GlobalLock(pd->hDevMode)));
    GlobalUnlock(pd->hDevMode);
  }
  // Freed only after the merge above has read the fields. A block too small for a DEVMODEW is not
  // read but is still replaced, and the new blocks belong to the caller.
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = block_of(&dm, sizeof dm);
  pd->hDevNames = devnames_of(p, p.name == plat_default_printer().name);
  if (pd->nCopies == 0) pd->nCopies = 1;
  if (pd->Flags & PD_RETURNDC) {
    const std::u16string name = wide(p.name), driver = wide(p.driver);
    // The merged device mode goes along, so that the context is made for the same orientation and
    // quality the caller gets back.
    pd->hDC = CreateDCW(reinterpret_cast<LPCWSTR>(driver.c_str()), reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, &dm);
  }
  return TRUE;
}

}  // namespace
