// The real colour dialog, run when the caller hooks ChooseColorW or gives its
// own template: the sixteen custom colours as owner-drawn swatches, the
// current colour, its red, green and blue edits, "Add to Custom Colors", OK
// and Cancel (ids in win32/common_dialogs.h). The 48 basic colours and the
// hue and luminance picker are left out: the red, green and blue edits
// reach every colour.
#include <algorithm>

#include "platform/dialogs/dialog_manager.h"
#include "platform/msgbox/colour_dialog.h"
#include "platform/msgbox/common_dialog_support.h"
#include "platform/win32/metrics.h"

namespace {

constexpr int custom_count = 16;

struct colour_state {
  CHOOSECOLORW* cc = nullptr;
  COLORREF current = 0;
  COLORREF custom[custom_count] = {};
  int slot = 0;           // the custom slot "Add" fills
  bool updating = false;  // the edits are being written, not typed in
  bool chosen = false;
};

plat_dialog_template_writer own_template(DWORD flags) {
  const DWORD push = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
  plat_dialog_template_writer w(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 226, 130, u"Color");
  w.item(DLG_CLASS_STATIC, label, 7, 7, 120, 9, -1, u"&Custom colors:");
  for (int i = 0; i < custom_count; ++i)
    w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | (i == 0 ? WS_GROUP : 0), short(7 + (i % 8) * 15),
           short(18 + (i / 8) * 14), 13, 12, COLOUR_DIALOG_CUSTOM_FIRST + i);
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP, 7, 50, 120, 14, COLOR_ADD, u"&Add to Custom Colors");
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 138, 18, 80, 36, COLOR_CURRENT);
  w.item(DLG_CLASS_STATIC, label, 138, 62, 30, 9, -1, u"&Red:");
  w.item(DLG_CLASS_EDIT, edit | WS_GROUP, 172, 60, 26, 12, COLOR_RED);
  w.item(DLG_CLASS_STATIC, label, 138, 77, 30, 9, -1, u"&Green:");
  w.item(DLG_CLASS_EDIT, edit, 172, 75, 26, 12, COLOR_GREEN);
  w.item(DLG_CLASS_STATIC, label, 138, 92, 30, 9, -1, u"Bl&ue:");
  w.item(DLG_CLASS_EDIT, edit, 172, 90, 26, 12, COLOR_BLUE);
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP | BS_DEFPUSHBUTTON, 7, 109, 50, 14, IDOK, u"OK");
  w.item(DLG_CLASS_BUTTON, push, 61, 109, 50, 14, IDCANCEL, u"Cancel");
  if (flags & CC_SHOWHELP) w.item(DLG_CLASS_BUTTON, push, 115, 109, 50, 14, 1038, u"&Help");
  return w;
}

colour_state* state_of(HWND dlg) { return static_cast<colour_state*>(plat_common_dialog_state(dlg)); }

void redraw(HWND dlg, int id) {
  if (HWND item = GetDlgItem(dlg, id)) InvalidateRect(item, nullptr, TRUE);
}

// Writes the current colour into the edits (their EN_CHANGE is ours, not
// the user's).
void show_current(HWND dlg, colour_state& s) {
  s.updating = true;
  SetDlgItemInt(dlg, COLOR_RED, GetRValue(s.current), FALSE);
  SetDlgItemInt(dlg, COLOR_GREEN, GetGValue(s.current), FALSE);
  SetDlgItemInt(dlg, COLOR_BLUE, GetBValue(s.current), FALSE);
  s.updating = false;
  redraw(dlg, COLOR_CURRENT);
}

// The colour the edits spell; a part above 255 is written back as 255.
void read_edits(HWND dlg, colour_state& s) {
  BYTE part[3] = {GetRValue(s.current), GetGValue(s.current), GetBValue(s.current)};
  const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
  for (int i = 0; i < 3; ++i) {
    if (!GetDlgItem(dlg, ids[i])) continue;
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, ids[i], &ok, FALSE);
    if (!ok) continue;  // empty while being typed
    if (v > 255) {
      v = 255;
      s.updating = true;
      SetDlgItemInt(dlg, ids[i], v, FALSE);
      s.updating = false;
    }
    part[i] = BYTE(v);
  }
  s.current = RGB(part[0], part[1], part[2]);
  redraw(dlg, COLOR_CURRENT);
}

void draw_swatch(const DRAWITEMSTRUCT& d, COLORREF colour) {
  HBRUSH fill = CreateSolidBrush(colour);
  FillRect(d.hDC, &d.rcItem, fill);
  DeleteObject(fill);
  FrameRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (d.itemState & ODS_FOCUS) {
    RECT inner = d.rcItem;
    InflateRect(&inner, -2, -2);
    DrawFocusRect(d.hDC, &inner);
  }
}

void choose(HWND dlg, colour_state& s) {
  read_edits(dlg, s);
  s.cc->rgbResult = s.current;
  std::copy(s.custom, s.custom + custom_count, s.cc->lpCustColors);
  s.chosen = true;
  EndDialog(dlg, TRUE);
}

void command(HWND dlg, colour_state& s, int id, UINT code) {
  if (id >= COLOUR_DIALOG_CUSTOM_FIRST && id < COLOUR_DIALOG_CUSTOM_FIRST + custom_count) {
    if (code != BN_CLICKED) return;
    s.slot = id - COLOUR_DIALOG_CUSTOM_FIRST;
    s.current = s.custom[s.slot];
    show_current(dlg, s);
    return;
  }
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED) choose(dlg, s);
      return;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dlg, FALSE);
      return;
    case COLOR_ADD:
      if (code != BN_CLICKED) return;
      s.custom[s.slot] = s.current;
      redraw(dlg, COLOUR_DIALOG_CUSTOM_FIRST + s.slot);
      s.slot = (s.slot + 1) % custom_count;
      return;
    case COLOR_RED:
    case COLOR_GREEN:
    case COLOR_BLUE:
      if (code == EN_CHANGE && !s.updating) read_edits(dlg, s);
      return;
    default:
      return;
  }
}

INT_PTR colour_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<colour_state*>(lparam);
    plat_common_dialog_bind(dlg, s);
    for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE}) SendDlgItemMessageW(dlg, id, EM_LIMITTEXT, 3, 0);
    show_current(dlg, *s);
    if ((s->cc->Flags & CC_ENABLEHOOK) && s->cc->lpfnHook)
      return INT_PTR(s->cc->lpfnHook(dlg, message, wparam, LPARAM(s->cc)));
    return TRUE;
  }
  colour_state* s = state_of(dlg);
  if (!s) return FALSE;
  if (message == WM_DESTROY) plat_common_dialog_unbind(dlg);
  INT_PTR hooked = 0;
  if (plat_common_dialog_call_hook((s->cc->Flags & CC_ENABLEHOOK) ? s->cc->lpfnHook : nullptr, dlg, message, wparam,
                                   lparam, &hooked))
    return hooked;
  if (message == WM_DESTROY || !state_of(dlg)) return FALSE;
  switch (message) {
    case WM_COMMAND:
      command(dlg, *s, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DRAWITEM: {
      const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const int id = int(d.CtlID);
      if (id == COLOR_CURRENT) {
        draw_swatch(d, s->current);
        return TRUE;
      }
      if (id >= COLOUR_DIALOG_CUSTOM_FIRST && id < COLOUR_DIALOG_CUSTOM_FIRST + custom_count) {
        draw_swatch(d, s->custom[id - COLOUR_DIALOG_CUSTOM_FIRST]);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL plat_colour_dialog_run(CHOOSECOLORW& cc) {
  if ((cc.Flags & CC_ENABLEHOOK) && !cc.lpfnHook) {
    plat_common_dialog_set_error(CDERR_NOHOOK);
    return FALSE;
  }
  plat_dialog_template_writer own = own_template(cc.Flags);
  // hInstance is the template itself with CC_ENABLETEMPLATEHANDLE, else the
  // module holding lpTemplateName.
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(cc.hInstance);
  plat_common_dialog_template tmpl;
  if (!plat_common_dialog_pick_template(cc.Flags & CC_ENABLETEMPLATE, cc.Flags & CC_ENABLETEMPLATEHANDLE, instance,
                                        cc.lpTemplateName, own, &tmpl))
    return FALSE;
  colour_state s;
  s.cc = &cc;
  s.current = (cc.Flags & CC_RGBINIT) ? cc.rgbResult & 0x00FFFFFF : 0;
  std::copy(cc.lpCustColors, cc.lpCustColors + custom_count, s.custom);
  plat_dialog_run_as as;
  as.kind = PLAT_UI_COLOUR;
  as.text = plat_colour_dialog_text(s.current);
  as.default_result = FALSE;
  const bool module = (cc.Flags & CC_ENABLETEMPLATE) && !(cc.Flags & CC_ENABLETEMPLATEHANDLE);
  INT_PTR result = plat_dialog_box_indirect_as(as, module ? instance : nullptr, tmpl.bytes, tmpl.size, cc.hwndOwner,
                                               colour_proc, LPARAM(&s));
  if (result == -1) {
    plat_common_dialog_set_error(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  return s.chosen ? TRUE : FALSE;
}
