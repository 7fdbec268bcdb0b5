// The print dialog's window (see print_dialog_window.h).
#include "platform/printing/print_dialog_window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/printing/printers.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"

namespace {

// Shared by the template and print_proc, which finds the controls through them.
constexpr int id_printer = 1139, id_copies = 1154, id_landscape = 1057;

INT_PTR print_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer; messages can arrive before that, which is why
  // WM_COMMAND checks it.
  auto* choice = reinterpret_cast<plat_print_choice*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      choice = reinterpret_cast<plat_print_choice*>(lparam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
      HWND list = GetDlgItem(dialog, id_printer);
      int k = 0;
      for (const plat_printer& p : plat_printers()) {
        const std::u16string name = plat_utf8_to_utf16(p.name);
        SendMessageW(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
        // `k` counts the entries as they are added. It matches the combo box index only because
        // the list has no CBS_SORT style. If no name matches, nothing is selected.
        if (p.name == choice->printer) SendMessageW(list, CB_SETCURSEL, WPARAM(k), 0);
        ++k;
      }
      SetDlgItemTextW(dialog, id_copies, plat_utf8_to_utf16(std::to_string(choice->copies)).c_str());
      CheckDlgButton(dialog, id_landscape, choice->landscape ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      if (!choice) break;
      if (LOWORD(wparam) == IDOK) {
        HWND list = GetDlgItem(dialog, id_printer);
        const LRESULT k = SendMessageW(list, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives a negative value when nothing is selected; the printer in `choice`
        // then stays as it came in.
        if (k >= 0) {
          // One unit more than the text length, for the terminator CB_GETLBTEXT writes; the resize
          // then drops it again.
          std::u16string name(size_t(SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(k), 0)) + 1, u'\0');
          name.resize(size_t(SendMessageW(list, CB_GETLBTEXT, WPARAM(k), LPARAM(name.data()))));
          choice->printer = plat_utf16_to_utf8(name);
        }
        BOOL ok = FALSE;
        const UINT copies = GetDlgItemInt(dialog, id_copies, &ok, FALSE);
        // An empty or unreadable field gives 1; a typed 0 also becomes 1, and 5000 becomes 999.
        choice->copies = ok ? std::clamp<int>(int(copies), 1, 999) : 1;
        choice->landscape = IsDlgButtonChecked(dialog, id_landscape) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        // `choice` is written only on OK, so a cancel leaves the caller's values alone.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool plat_print_dialog_window(HWND owner, plat_print_choice* choice) {
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 220, 86, u"Print");
  t.item(DLG_CLASS_STATIC, SS_LEFT | WS_VISIBLE, 7, 9, 40, 10, -1, u"&Name:");
  // For a combo box the height of 80 includes the dropped-down list, not just the closed field.
  t.item(DLG_CLASS_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 50, 7, 163, 80, id_printer);
  t.item(DLG_CLASS_STATIC, SS_LEFT | WS_VISIBLE, 7, 28, 40, 10, -1, u"&Copies:");
  t.item(DLG_CLASS_EDIT, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 50, 26, 30, 12, id_copies);
  t.item(DLG_CLASS_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 50, 44, 100, 10, id_landscape, u"&Landscape");
  t.item(DLG_CLASS_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 106, 65, 50, 14, IDOK, u"OK");
  t.item(DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 163, 65, 50, 14, IDCANCEL, u"Cancel");
  // The dialog is modal, so `choice` need only live until this call returns. A failure to open the
  // dialog also reads as not OK.
  return plat_dialog_box_indirect(nullptr, t.bytes(), t.size(), owner, print_proc, LPARAM(choice)) == IDOK;
}
