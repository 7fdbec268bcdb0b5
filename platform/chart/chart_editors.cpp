// The gradient editor and the series' gradient objects (see chart_editors.h).
#include "platform/chart/chart_editors.h"

#include <algorithm>
#include <string>

#include "platform/chart/chart_shapes.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"

namespace chart {

namespace {

// Edits a copy of a gradient's numbers in a modal dialog and writes them back only on OK.
// EditGradient fills a gradient_edit on its own stack, builds the dialog template in memory and
// passes the struct's address to gradient_editor_proc, which keeps it in DWLP_USER. The controls
// and colour pickers change that copy, and the owner-drawn sample is painted from it, so the
// object itself stays as it was until the dialog has ended with IDOK. series_gradient finds the
// object to edit for the series kinds that have one.
struct gradient_edit {
  chart_object* target;
  chart_gradient g;  // the values being edited
  // Kept beside g because the dialog edits just this one flag of object 206; the inner gradient's
  // colours, direction and balance are neither read nor written here.
  bool sub_visible = false;
};

void draw_sample(const gradient_edit& e, const DRAWITEMSTRUCT& di) {
  const RECT r = di.rcItem;
  shape_format look;
  look.gradient = e.g;
  look.gradient.visible = true;
  if (!e.g.visible) look.fill.colour = GetSysColor(COLOR_BTNFACE);
  // The callback adds dx and dy to both corners, so the same rectangle can be drawn shifted: with
  // r.left 10 and dx -10 its left edge lands at 0. With the gradient off, a default shape_format
  // is passed instead of look.
  paint_shape(di.hDC, r, [&](HDC d, int dx, int dy) { Rectangle(d, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); },
              GetSysColor(COLOR_BTNFACE), e.g.visible ? look : shape_format{}, outline{});
}

bool pick_colour(HWND dlg, COLORREF& colour) {
  // ChooseColorW writes the user's sixteen custom colours back into this array; being static, it
  // keeps them from one call to the next and shares them between the three colour buttons.
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dlg;
  cc.rgbResult = colour;
  cc.lpCustColors = custom;
  // Without CC_RGBINIT the picker would ignore rgbResult and not open on the current colour.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Cancel and failure both end here with colour untouched, so the caller skips its read().
  if (!ChooseColorW(&cc)) return false;
  colour = cc.rgbResult & 0xFFFFFF;
  return true;
}

INT_PTR gradient_editor_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer. Windows sends some messages, such as
  // WM_SETFONT, before that one, so a handler that may run early has to test e.
  auto* e = reinterpret_cast<gradient_edit*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lparam);
      e = reinterpret_cast<gradient_edit*>(lparam);
      for (const char16_t* d : {u"Top to bottom", u"Bottom to top", u"Left to right", u"Right to left"})
        SendDlgItemMessageW(dlg, gradient_direction, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
      // The list index is the direction number itself, so the four strings must stay in this
      // order. The clamp makes a stored 7 select index 3, where an index past the end would clear
      // the selection.
      SendDlgItemMessageW(dlg, gradient_direction, CB_SETCURSEL, WPARAM(std::clamp(e->g.direction, 0, 3)), 0);
      CheckDlgButton(dlg, gradient_visible, e->g.visible ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, gradient_use_middle, e->g.use_middle ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, gradient_sub_visible, e->sub_visible ? BST_CHECKED : BST_UNCHECKED);
      // The field is written as unsigned, so without the clamp a stored -1 would show as
      // 4294967295.
      SetDlgItemInt(dlg, gradient_balance, UINT(std::clamp(e->g.balance, 0, 100)), FALSE);
      SetDlgItemInt(dlg, gradient_transparency, UINT(std::clamp(e->g.transparency, 0, 100)), FALSE);
      return TRUE;
    case WM_DRAWITEM:
      if (e && wparam == WPARAM(gradient_sample)) {
        draw_sample(*e, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return TRUE;
      }
      break;
    case WM_COMMAND: {
      // Copies the controls into the struct and repaints the sample. The colours are not part of
      // it, as pick_colour has already written them.
      const auto read = [&] {
        e->g.visible = IsDlgButtonChecked(dlg, gradient_visible) == BST_CHECKED;
        e->g.use_middle = IsDlgButtonChecked(dlg, gradient_use_middle) == BST_CHECKED;
        e->sub_visible = IsDlgButtonChecked(dlg, gradient_sub_visible) == BST_CHECKED;
        // CB_GETCURSEL returns -1 when nothing is selected; the clamp turns that into direction 0.
        e->g.direction = std::clamp(int(SendDlgItemMessageW(dlg, gradient_direction, CB_GETCURSEL, 0, 0)), 0, 3);
        BOOL ok = FALSE;
        const int balance = int(GetDlgItemInt(dlg, gradient_balance, &ok, FALSE));
        // ok is FALSE for an empty field, which leaves the earlier balance in place; a typed 150
        // is taken as 100.
        if (ok) e->g.balance = std::clamp(balance, 0, 100);
        const int transparency = int(GetDlgItemInt(dlg, gradient_transparency, &ok, FALSE));
        if (ok) e->g.transparency = std::clamp(transparency, 0, 100);
        InvalidateRect(GetDlgItem(dlg, gradient_sample), nullptr, TRUE);
      };
      switch (LOWORD(wparam)) {
        case gradient_start: if (pick_colour(dlg, e->g.start)) read(); return TRUE;
        case gradient_middle: if (pick_colour(dlg, e->g.middle)) read(); return TRUE;
        case gradient_end: if (pick_colour(dlg, e->g.end)) read(); return TRUE;
        case gradient_visible: case gradient_use_middle: case gradient_sub_visible: read(); return TRUE;
        // A combo box also notifies on focus changes and on opening or closing its list; only a
        // changed selection matters here.
        case gradient_direction: if (HIWORD(wparam) == CBN_SELCHANGE) read(); return TRUE;
        // read() has to come first: typing in the balance and transparency fields triggers no read
        // of its own, so this is the last chance to take those numbers.
        case IDOK: read(); EndDialog(dlg, IDOK); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: break;
      }
      break;
    }
    default: break;
  }
  return FALSE;
}

}  // namespace

BOOL EditGradient(HWND owner, chart_object& gradient) {
  // The values as numbers, so an object of the bag alone edits the same.
  gradient_edit e{&gradient, {}};
  // as_number would turn a value that was never set into 0, making a missing start colour black;
  // testing for monostate first lets the default from chart_gradient stand.
  const auto number = [&](int id, double fallback) {
    const chart_value v = gradient.get(id);
    return std::holds_alternative<std::monostate>(v) ? fallback : as_number(v);
  };
  e.g.visible = number(4, 0) != 0;
  // Goes through int64_t because get returns colours as signed numbers, and converting a negative
  // double straight to an unsigned type is undefined. This way -1 becomes 0xFFFFFFFF.
  e.g.start = COLORREF(int64_t(number(1, e.g.start)));
  e.g.end = COLORREF(int64_t(number(2, e.g.end)));
  e.g.middle = COLORREF(int64_t(number(3, e.g.middle)));
  e.g.direction = int32_t(number(5, 0));
  e.g.balance = int32_t(number(201, 50));
  e.g.use_middle = int32_t(number(202, 0));
  e.g.transparency = int32_t(number(203, 0));
  // find_object, unlike object, does not create the child, so cancelling leaves no empty 206
  // behind.
  const chart_object* sub = gradient.find_object(206);
  e.sub_visible = sub && as_number(sub->get(4)) != 0;
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 220, 150,
                                u"Gradient Editor");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 8, 80, 10, gradient_visible, u"&Visible");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 8, 24, 50, 10, -1, u"Direction:");
  t.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 60, 22, 80, 80, gradient_direction);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 40, 50, 14, gradient_start, u"&Start...");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 62, 40, 50, 14, gradient_middle, u"&Middle...");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 116, 40, 50, 14, gradient_end, u"&End...");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 60, 100, 10, gradient_use_middle, u"&Use middle colour");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 8, 76, 50, 10, -1, u"Balance:");
  t.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 60, 74, 30, 12, gradient_balance);
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 100, 76, 56, 10, -1, u"Transparency:");
  t.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 160, 74, 30, 12, gradient_transparency);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 92, 100, 10, gradient_sub_visible, u"Su&b-gradient");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_OWNERDRAW, 172, 8, 42, 60, gradient_sample);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 108, 130, 50, 14, IDOK, u"OK");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 164, 130, 50, 14, IDCANCEL, u"Cancel");
  // Returns only after the dialog has ended, which is what keeps the address of e and the template
  // bytes in t valid while the dialog runs. The template comes from memory, so no module handle is
  // needed.
  const INT_PTR r = DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes()), owner,
                                            gradient_editor_proc, reinterpret_cast<LPARAM>(&e));
  // Also covers a dialog that could not be created, which returns 0 or -1.
  if (r != IDOK) return FALSE;
  // Colours first, the visible flag last.
  gradient.put(1, int32_t(e.g.start));
  gradient.put(2, int32_t(e.g.end));
  gradient.put(3, int32_t(e.g.middle));
  gradient.put(5, e.g.direction);
  gradient.put(201, e.g.balance);
  gradient.put(202, e.g.use_middle);
  gradient.put(203, e.g.transparency);
  // object() creates 206 if it is not there yet, so after OK the child exists even with the box
  // unticked.
  gradient.object(206).put(4, e.sub_visible);
  gradient.put(4, e.g.visible);
  return TRUE;
}

chart_object* series_gradient(CChartSeries& series, int kind) {
  // object() creates each missing level, so the result is non-null even for a series that had no
  // gradient values yet. The series keeps ownership of what is returned.
  if (kind == 0) return &series.object(13).object(301);
  if (kind == 5) return &series.object(14).object(302);
  return nullptr;
}

}  // namespace chart
