// The real colour dialog, run when the caller hooks ChooseColorW or gives its
// own template: the 48 basic colours and the sixteen custom colours as
// owner-drawn swatches, "Define Custom Colors >>", OK and Cancel on the left;
// on the right the picker (a hue and saturation field, a luminance bar), the
// current colour, its hue, saturation, luminance, red, green and blue edits
// and "Add to Custom Colors" (ids in win32/common_dialogs.h). The right part
// shows with CC_FULLOPEN or after "Define Custom Colors >>".
#include <algorithm>
#include <cstdint>

#include "platform/dialogs/dialog_manager.h"
#include "platform/msgbox/colour_dialog.h"
#include "platform/msgbox/colour_hls.h"
#include "platform/msgbox/common_dialog_support.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {

// Runs the colour dialog as a modal window over a colour_state that lives on the stack of
// plat_colour_dialog_run. The dialog procedure binds that state at WM_INITDIALOG, offers later
// messages to the caller's hook, then turns clicks, typing and drags into a new current colour.
// Each change is pushed to the edits and the owner-drawn parts, with the updating flag stopping
// the edits' notifications from feeding back. The dialog's own code writes to the caller's
// structure only in choose(), on OK, so cancelling leaves the caller's colours as they were.
constexpr int custom_count = 16;
constexpr int basic_count = 48;
constexpr short left_width = 134;  // dialog units of the part without the picker
constexpr short full_width = 270;

// The index is the button's offset from COLOUR_DIALOG_BASIC_FIRST, so the order here is the order
// on screen, eight to a row: entry 8, RGB(255, 0, 0), starts the second row.
const COLORREF basic[basic_count] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

// The working copy for one run of the dialog. current and hls describe the same colour and have to
// be updated together, except where an edit or a pick sets one and derives the other.
struct colour_state {
  // The caller's structure, also handed to the hook at WM_INITDIALOG.
  CHOOSECOLORW* cc = nullptr;
  COLORREF current = 0;
  COLORREF custom[custom_count] = {};
  int slot = 0;           // the custom slot "Add" fills
  bool updating = false;  // the edits are being written, not typed in
  // Set only by choose(); it decides the return value of the run, whatever result the dialog was
  // ended with.
  bool chosen = false;
  plat_hls hls;           // kept apart from the colour, so a grey keeps its hue
};

// Lays the dialog out at full width with the picker included; set_full_open() narrows it
// afterwards. Everything of the left part starts left of left_width and everything of the picker
// at 138 or beyond, and the folding depends on that split.
plat_dialog_template_writer own_template(DWORD flags) {
  const DWORD push = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
  const DWORD swatch = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  plat_dialog_template_writer w(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, full_width, 180,
                                u"Color");
  w.item(DLG_CLASS_STATIC, label, 7, 4, 120, 9, -1, u"&Basic colors:");
  // Columns are 15 units apart and rows 14. The last swatch, i = 47, is in column 7 and row 5, so
  // it sits at (112, 84) and ends above the custom colours' label. WS_GROUP on the first one
  // starts a new group for the arrow keys.
  for (int i = 0; i < basic_count; ++i)
    w.item(DLG_CLASS_BUTTON, swatch | (i == 0 ? WS_GROUP : 0), short(7 + (i % 8) * 15), short(14 + (i / 8) * 14), 13,
           12, COLOUR_DIALOG_BASIC_FIRST + i);
  w.item(DLG_CLASS_STATIC, label, 7, 100, 120, 9, -1, u"&Custom colors:");
  for (int i = 0; i < custom_count; ++i)
    w.item(DLG_CLASS_BUTTON, swatch | (i == 0 ? WS_GROUP : 0), short(7 + (i % 8) * 15), short(111 + (i / 8) * 14), 13,
           12, COLOUR_DIALOG_CUSTOM_FIRST + i);
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP | ((flags & CC_PREVENTFULLOPEN) ? WS_DISABLED : 0), 7, 141, 120, 14,
         COLOR_MIX, u"&Define Custom Colors >>");
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP | BS_DEFPUSHBUTTON, 7, 159, 38, 14, IDOK, u"OK");
  w.item(DLG_CLASS_BUTTON, push, 48, 159, 38, 14, IDCANCEL, u"Cancel");
  if (flags & CC_SHOWHELP) w.item(DLG_CLASS_BUTTON, push, 89, 159, 38, 14, 1038, u"&Help");
  // The picker: the field and the bar take clicks through the dialog.
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 138, 7, 104, 84, COLOR_RAINBOW);
  // Disabled like the field, so that mouse messages over it reach the dialog itself, where
  // pick_at() handles them.
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 248, 7, 12, 84, COLOR_LUMSCROLL);
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 138, 97, 40, 40, COLOR_CURRENT);
  // Each label comes directly before its edit, because a label's access key moves the focus to the
  // next control that can take it.
  w.item(DLG_CLASS_STATIC, label, 182, 99, 21, 9, -1, u"Hu&e:");
  w.item(DLG_CLASS_EDIT, edit | WS_GROUP, 204, 97, 18, 12, COLOR_HUE);
  w.item(DLG_CLASS_STATIC, label, 182, 113, 21, 9, -1, u"&Sat:");
  w.item(DLG_CLASS_EDIT, edit, 204, 111, 18, 12, COLOR_SAT);
  w.item(DLG_CLASS_STATIC, label, 182, 127, 21, 9, -1, u"&Lum:");
  w.item(DLG_CLASS_EDIT, edit, 204, 125, 18, 12, COLOR_LUM);
  w.item(DLG_CLASS_STATIC, label, 224, 99, 21, 9, -1, u"&Red:");
  w.item(DLG_CLASS_EDIT, edit, 246, 97, 18, 12, COLOR_RED);
  w.item(DLG_CLASS_STATIC, label, 224, 113, 21, 9, -1, u"&Green:");
  w.item(DLG_CLASS_EDIT, edit, 246, 111, 18, 12, COLOR_GREEN);
  w.item(DLG_CLASS_STATIC, label, 224, 127, 21, 9, -1, u"Bl&ue:");
  w.item(DLG_CLASS_EDIT, edit, 246, 125, 18, 12, COLOR_BLUE);
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP, 138, 159, 126, 14, COLOR_ADD, u"&Add to Custom Colors");
  return w;
}

// Null before WM_INITDIALOG has bound the state and after WM_DESTROY has unbound it.
colour_state* state_of(HWND dlg) { return static_cast<colour_state*>(plat_common_dialog_state(dlg)); }

void redraw(HWND dlg, int id) {
  // A caller's template may leave out any of the items, so a missing one is passed over.
  if (HWND item = GetDlgItem(dlg, id)) InvalidateRect(item, nullptr, TRUE);
}

// Writes the current colour into the edits (their EN_CHANGE is ours, not
// the user's).
void write_hls(HWND dlg, colour_state& s) {
  // SetDlgItemInt makes the edit send EN_CHANGE before it returns, so holding the flag around the
  // calls is enough for command() to ignore them.
  s.updating = true;
  SetDlgItemInt(dlg, COLOR_HUE, UINT(s.hls.hue), FALSE);
  SetDlgItemInt(dlg, COLOR_SAT, UINT(s.hls.sat), FALSE);
  SetDlgItemInt(dlg, COLOR_LUM, UINT(s.hls.lum), FALSE);
  s.updating = false;
}

void write_rgb(HWND dlg, colour_state& s) {
  s.updating = true;
  SetDlgItemInt(dlg, COLOR_RED, GetRValue(s.current), FALSE);
  SetDlgItemInt(dlg, COLOR_GREEN, GetGValue(s.current), FALSE);
  SetDlgItemInt(dlg, COLOR_BLUE, GetBValue(s.current), FALSE);
  s.updating = false;
}

void redraw_colour(HWND dlg) {
  redraw(dlg, COLOR_CURRENT);
  redraw(dlg, COLOR_RAINBOW);
  redraw(dlg, COLOR_LUMSCROLL);
}

// Brings every view in line with s.current. With keep_hls the stored hue, saturation and luminance
// stay as they are; recomputing them from a grey would lose the hue the user picked, as a grey has
// none.
void show_current(HWND dlg, colour_state& s, bool keep_hls = false) {
  if (!keep_hls) s.hls = plat_rgb_to_hls(s.current);
  write_hls(dlg, s);
  write_rgb(dlg, s);
  redraw_colour(dlg);
}

// The colour the hue, saturation and luminance edits spell (each at most 240).
void read_hls_edits(HWND dlg, colour_state& s) {
  int* parts[3] = {&s.hls.hue, &s.hls.sat, &s.hls.lum};
  const int ids[3] = {COLOR_HUE, COLOR_SAT, COLOR_LUM};
  for (int i = 0; i < 3; ++i) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, ids[i], &ok, FALSE);
    // An empty or missing edit leaves its part unchanged, so clearing a field to retype it does
    // not jump to zero.
    if (!ok) continue;
    *parts[i] = int(std::min<UINT>(v, 240));
  }
  // Only the red, green and blue edits are rewritten; the edit being typed in is left alone.
  s.current = plat_hls_to_rgb(s.hls);
  write_rgb(dlg, s);
  redraw_colour(dlg);
}

// The dialog's own rectangle of a picker part, in client pixels.
RECT part_rect(HWND dlg, int id) {
  // Stays empty when the item is missing, and no point lies in an empty rectangle, so pick_at()
  // then ignores that part.
  RECT r{};
  if (HWND item = GetDlgItem(dlg, id)) {
    GetWindowRect(item, &r);
    // A RECT has the layout of two POINTs, so both corners are converted from screen to client
    // coordinates in one call.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// A click (or a drag) in the field sets hue and saturation; in the bar,
// luminance.
bool pick_at(HWND dlg, colour_state& s, POINT p) {
  const RECT field = part_rect(dlg, COLOR_RAINBOW), bar = part_rect(dlg, COLOR_LUMSCROLL);
  // The size checks keep the divisors below at 1 or more.
  if (PtInRect(&field, p) && field.right > field.left + 1 && field.bottom > field.top + 1) {
    // Dividing by the width less one lets the last pixel reach the end of the scale. In a field
    // 121 pixels wide and high, a click 60 across and 30 down gives hue 60 * 240 / 120 = 120 and
    // saturation 240 - 60 = 180.
    s.hls.hue = (p.x - field.left) * 240 / (field.right - field.left - 1);
    s.hls.sat = 240 - (p.y - field.top) * 240 / (field.bottom - field.top - 1);
    // At either end of the luminance scale every hue is plain black or white, so a pick in the
    // field would have no visible effect; the middle value makes it show.
    if (s.hls.lum == 0 || s.hls.lum == 240) s.hls.lum = 120;
  } else if (PtInRect(&bar, p) && bar.bottom > bar.top + 1) {
    s.hls.lum = 240 - (p.y - bar.top) * 240 / (bar.bottom - bar.top - 1);
  } else {
    return false;
  }
  // The last column works out at 240, which is brought back to 239.
  s.hls.hue = std::clamp(s.hls.hue, 0, 239);
  s.hls.sat = std::clamp(s.hls.sat, 0, 240);
  s.hls.lum = std::clamp(s.hls.lum, 0, 240);
  s.current = plat_hls_to_rgb(s.hls);
  // Keeps the picked values instead of deriving them again from the rounded RGB colour.
  show_current(dlg, s, true);
  return true;
}

// The field (hue across, saturation up, at luminance 120) and the bar
// (luminance of the current hue and saturation) drawn through a DIB.
void draw_picker(const DRAWITEMSTRUCT& d, const colour_state& s, bool field) {
  const int w = d.rcItem.right - d.rcItem.left, h = d.rcItem.bottom - d.rcItem.top;
  // A single row or column would make the divisors below zero.
  if (w <= 1 || h <= 1) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the rows run from the top, so row y starts at y * w; 32-bit pixels
  // need no padding at the end of a row.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(d.hDC);
  HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bm) {
    DeleteDC(mem);
    return;
  }
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Starting from the current values gives the bar its hue and saturation; the field replaces
      // all three parts.
      plat_hls c = s.hls;
      if (field) {
        c.hue = x * 240 / (w - 1);
        c.sat = 240 - y * 240 / (h - 1);
        c.lum = 120;
      } else {
        c.lum = 240 - y * 240 / (h - 1);
      }
      const COLORREF rgb = plat_hls_to_rgb(c);
      // A COLORREF has red in its low byte while the DIB's pixel has blue there, so the channels
      // are reordered: RGB(255, 128, 0) is stored as 0xFFFF8000.
      px[size_t(y) * size_t(w) + size_t(x)] =
          0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
    }
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(d.hDC, d.rcItem.left, d.rcItem.top, w, h, mem, 0, 0, SRCCOPY);
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  // Where the current colour is: a small cross in the field, a mark on the bar.
  HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
  if (field) {
    // The inverse of the scale used by pick_at(): in a field 121 pixels wide, hue 120 puts the
    // cross at 120 * 120 / 240 = 60.
    const int cx = d.rcItem.left + s.hls.hue * (w - 1) / 240, cy = d.rcItem.top + (240 - s.hls.sat) * (h - 1) / 240;
    // FillRect leaves out the right and bottom edges, so each arm is 9 pixels long and 1 thick,
    // centred on the colour's position.
    RECT a{cx - 4, cy, cx + 5, cy + 1}, b{cx, cy - 4, cx + 1, cy + 5};
    FillRect(d.hDC, &a, ink);
    FillRect(d.hDC, &b, ink);
  } else {
    const int my = d.rcItem.top + (240 - s.hls.lum) * (h - 1) / 240;
    RECT m{d.rcItem.left, my, d.rcItem.right, my + 1};
    FillRect(d.hDC, &m, ink);
  }
}

// The dialog without (or with) the picker part.
void set_full_open(HWND dlg, bool full) {
  // Widths are kept in dialog units and mapped here, since their size in pixels depends on the
  // dialog's font.
  RECT units{0, 0, full ? full_width : left_width, 0};
  MapDialogRect(dlg, &units);
  RECT client;
  GetClientRect(dlg, &client);
  // Only the width changes; the current client height is carried over, and the frame is added
  // around both.
  RECT frame{0, 0, units.right, client.bottom};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(dlg, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(dlg, GWL_EXSTYLE)));
  SetWindowPos(dlg, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (full)
    if (HWND mix = GetDlgItem(dlg, COLOR_MIX)) EnableWindow(mix, FALSE);
  // The picker's items show only with it: closed, none lies outside the
  // dialog where the Tab key would still reach it.
  RECT left{0, 0, left_width, 0};
  MapDialogRect(dlg, &left);
  for (HWND item = GetWindow(dlg, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(item, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(dlg, &corner);
    // Compares the left edge only: "Add to Custom Colors" at 138 units lies past 134 and is
    // hidden, while "Cancel" at 48 stays.
    if (corner.x >= left.right) ShowWindow(item, full ? SW_SHOWNA : SW_HIDE);
  }
}

// The colour the edits spell; a part above 255 is written back as 255.
void read_edits(HWND dlg, colour_state& s) {
  // Starts from the current colour so that a part whose edit is missing or empty keeps its value.
  BYTE part[3] = {GetRValue(s.current), GetGValue(s.current), GetBValue(s.current)};
  const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
  for (int i = 0; i < 3; ++i) {
    if (!GetDlgItem(dlg, ids[i])) continue;
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, ids[i], &ok, FALSE);
    if (!ok) continue;  // empty while being typed
    if (v > 255) {
      v = 255;
      // Typing 300 puts 255 into the edit; the flag keeps that correction from being handled as
      // another change.
      s.updating = true;
      SetDlgItemInt(dlg, ids[i], v, FALSE);
      s.updating = false;
    }
    part[i] = BYTE(v);
  }
  // s.hls is not touched here; a caller that goes on showing the dialog has to refresh it, as
  // command() does.
  s.current = RGB(part[0], part[1], part[2]);
  redraw(dlg, COLOR_CURRENT);
}

void draw_swatch(const DRAWITEMSTRUCT& d, COLORREF colour) {
  HBRUSH fill = CreateSolidBrush(colour);
  FillRect(d.hDC, &d.rcItem, fill);
  // The fill brush is made for this call and must be deleted; the frame's system brush belongs to
  // the system and must not be.
  DeleteObject(fill);
  FrameRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (d.itemState & ODS_FOCUS) {
    RECT inner = d.rcItem;
    InflateRect(&inner, -2, -2);
    DrawFocusRect(d.hDC, &inner);
  }
}

void choose(HWND dlg, colour_state& s) {
  // Takes in what the edits hold now, so the returned colour matches the numbers on screen.
  read_edits(dlg, s);
  s.cc->rgbResult = s.current;
  // lpCustColors must have room for sixteen entries; ChooseColorW has already turned away a null
  // pointer.
  std::copy(s.custom, s.custom + custom_count, s.cc->lpCustColors);
  // Has to be set before the dialog ends, because both the recorded text and the return value
  // depend on it.
  s.chosen = true;
  EndDialog(dlg, TRUE);
}

// Handles the dialog's WM_COMMAND notifications. The two swatch ranges are tested first, since
// their ids map straight to array indices; other ids go through the switch.
void command(HWND dlg, colour_state& s, int id, UINT code) {
  if (id >= COLOUR_DIALOG_BASIC_FIRST && id < COLOUR_DIALOG_BASIC_FIRST + basic_count) {
    if (code != BN_CLICKED) return;
    s.current = basic[id - COLOUR_DIALOG_BASIC_FIRST];
    show_current(dlg, s);
    return;
  }
  if (id >= COLOUR_DIALOG_CUSTOM_FIRST && id < COLOUR_DIALOG_CUSTOM_FIRST + custom_count) {
    if (code != BN_CLICKED) return;
    // Picking a custom colour also makes its slot the next one that "Add" overwrites.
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
      // Moves on so that repeated adds fill successive slots; after slot 15 it returns to slot 0.
      s.slot = (s.slot + 1) % custom_count;
      return;
    case COLOR_MIX:
      if (code == BN_CLICKED) set_full_open(dlg, true);
      return;
    case COLOR_RED:
    case COLOR_GREEN:
    case COLOR_BLUE:
      if (code == EN_CHANGE && !s.updating) {
        // The RGB edits lead here: the colour is read first, then the hue, saturation and
        // luminance are derived from it and written to their own edits.
        read_edits(dlg, s);
        s.hls = plat_rgb_to_hls(s.current);
        write_hls(dlg, s);
        redraw_colour(dlg);
      }
      return;
    case COLOR_HUE:
    case COLOR_SAT:
    case COLOR_LUM:
      if (code == EN_CHANGE && !s.updating) read_hls_edits(dlg, s);
      return;
    default:
      return;
  }
}

INT_PTR colour_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<colour_state*>(lparam);
    // Binding comes before anything else, since filling the edits sends WM_COMMAND back into this
    // procedure, which needs the state.
    plat_common_dialog_bind(dlg, s);
    for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_HUE, COLOR_SAT, COLOR_LUM})
      SendDlgItemMessageW(dlg, id, EM_LIMITTEXT, 3, 0);
    show_current(dlg, *s);
    // Only the dialog's own layout folds away; a caller's template is shown
    // as it is.
    if (!(s->cc->Flags & (CC_FULLOPEN | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE))) set_full_open(dlg, false);
    if ((s->cc->Flags & CC_ENABLEHOOK) && s->cc->lpfnHook)
      return INT_PTR(s->cc->lpfnHook(dlg, message, wparam, LPARAM(s->cc)));
    return TRUE;
  }
  colour_state* s = state_of(dlg);
  // Messages that arrive before WM_INITDIALOG have no state to work on and get the default
  // handling.
  if (!s) return FALSE;
  // Unbinds before the hook runs, yet s stays valid because the state belongs to
  // plat_colour_dialog_run, so the hook still sees WM_DESTROY.
  if (message == WM_DESTROY) plat_common_dialog_unbind(dlg);
  INT_PTR hooked = 0;
  if (plat_common_dialog_call_hook((s->cc->Flags & CC_ENABLEHOOK) ? s->cc->lpfnHook : nullptr, dlg, message, wparam,
                                   lparam, &hooked))
    return hooked;
  // The hook may have destroyed the dialog, so the binding is looked up again before the message
  // is handled.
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
      if (id >= COLOUR_DIALOG_BASIC_FIRST && id < COLOUR_DIALOG_BASIC_FIRST + basic_count) {
        draw_swatch(d, basic[id - COLOUR_DIALOG_BASIC_FIRST]);
        return TRUE;
      }
      if (id == COLOR_RAINBOW || id == COLOR_LUMSCROLL) {
        draw_picker(d, *s, id == COLOR_RAINBOW);
        return TRUE;
      }
      return FALSE;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      // Movement counts only as a drag, with the left button held.
      if (message == WM_MOUSEMOVE && !(wparam & MK_LBUTTON)) return FALSE;
      return pick_at(dlg, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL plat_colour_dialog_run(CHOOSECOLORW& cc) {
  // The hook flag without a function is an error of its own, reported before any window is made.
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
  // The dialog procedure keeps a pointer to this local, which works because the call below returns
  // only when the dialog has ended.
  colour_state s;
  s.cc = &cc;
  // The top byte of a COLORREF is not part of the colour and is masked off.
  s.current = (cc.Flags & CC_RGBINIT) ? cc.rgbResult & 0x00FFFFFF : 0;
  std::copy(cc.lpCustColors, cc.lpCustColors + custom_count, s.custom);
  plat_dialog_run_as as;
  as.kind = PLAT_UI_COLOUR;
  as.text = plat_colour_dialog_text(s.current);
  as.default_result = FALSE;
  // Gives the chosen colour as text, or an empty string when the dialog ended without OK.
  as.chosen = [&s](INT_PTR) { return s.chosen ? plat_colour_dialog_text(s.current) : std::u16string(); };
  // hInstance is passed on as a module only for a named template; with a template handle it refers
  // to the template's memory instead.
  const bool module = (cc.Flags & CC_ENABLETEMPLATE) && !(cc.Flags & CC_ENABLETEMPLATEHANDLE);
  INT_PTR result = plat_dialog_box_indirect_as(as, module ? instance : nullptr, tmpl.bytes, tmpl.size, cc.hwndOwner,
                                               colour_proc, LPARAM(&s));
  if (result == -1) {
    plat_common_dialog_set_error(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // Goes by the flag and not by the dialog's result, so a hook that ends the dialog itself with a
  // nonzero value still yields FALSE.
  return s.chosen ? TRUE : FALSE;
}
