// The real font dialog, run when the caller hooks ChooseFontW or gives its
// own template. Its items carry the standard ids (win32/common_dialogs.h)
// so that a hook can hide, move or replace them. The font it would return
// is kept as a LOGFONT and changed only by what the user (or the responder,
// through WM_CHOOSEFONT_SETLOGFONT) touches, so that an untouched font comes
// back exactly as it went in (a size in whole points would round it).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/dialogs/dialog_manager.h"
#include "platform/msgbox/common_dialog_support.h"
#include "platform/msgbox/font_dialog.h"
#include "platform/win32/metrics.h"

namespace {

// One run's working state. It lives on the stack of plat_font_dialog_run, reaches font_proc as the
// lparam of WM_INITDIALOG and is bound to the window there. size_shown and style_shown are the
// baselines read_font compares the controls with, so they must change together with `lf`.
struct font_state {
  CHOOSEFONTW* cf = nullptr;
  LOGFONTW lf{};
  COLORREF colour = 0;
  std::u16string size_shown;  // the size text written for `lf`
  int style_shown = -1;       // the style entry selected for `lf`
  // Owned here: show_sample deletes the font it replaces, and plat_font_dialog_run deletes the
  // last one.
  HFONT sample = nullptr;
  // Set by choose() alone. The return value of plat_font_dialog_run rests on it, so a hook that
  // ends the dialog with its own result does not count as a chosen font.
  bool chosen = false;
  std::u16string chosen_text;  // the font chosen, as the responder records it
};

// The position is a code: bit 0 is italic and bit 1 is bold. style_index and read_font depend on
// this order.
constexpr const char16_t* style_names[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
constexpr int standard_sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct named_colour {
  COLORREF value;
  const char16_t* name;
};
// The values are COLORREFs, with red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
constexpr named_colour colours[] = {
    {0x000000, u"Black"},  {0x000080, u"Maroon"},  {0x008000, u"Green"}, {0x008080, u"Olive"},
    {0x800000, u"Navy"},   {0x800080, u"Purple"},  {0x808000, u"Teal"},  {0x808080, u"Gray"},
    {0xC0C0C0, u"Silver"}, {0x0000FF, u"Red"},     {0x00FF00, u"Lime"},  {0x00FFFF, u"Yellow"},
    {0xFF0000, u"Blue"},   {0xFF00FF, u"Fuchsia"}, {0xFFFF00, u"Aqua"},  {0xFFFFFF, u"White"},
};

struct script {
  BYTE charset;
  const char16_t* name;
};
// Western must stay first, because show_script falls back to entry 0 when the font's character set
// is not in the table.
constexpr script scripts[] = {
    {0, u"Western"},     {238, u"Central European"}, {204, u"Cyrillic"},      {161, u"Greek"},
    {162, u"Turkish"},   {177, u"Hebrew"},           {178, u"Arabic"},        {186, u"Baltic"},
    {163, u"Vietnamese"}, {222, u"Thai"},            {128, u"Japanese"},      {129, u"Hangul"},
    {134, u"Chinese GB2312"}, {136, u"Chinese Big5"}, {2, u"Symbol"},         {255, u"OEM/DOS"},
};

// The built-in template, in dialog units.
plat_dialog_template_writer own_template(DWORD flags) {
  // CBS_SIMPLE keeps the list open below an edit field, so a face or size that is not listed can
  // be typed.
  const DWORD combo_list =
      WS_VSCROLL | WS_TABSTOP | WS_VISIBLE | CBS_SIMPLE | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_DISABLENOSCROLL;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  const DWORD push = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  plat_dialog_template_writer w(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 290, 178, u"Font");
  w.item(DLG_CLASS_STATIC, label, 7, 7, 98, 9, FONT_DIALOG_FACE_LABEL, u"&Font:");
  // Only the faces are sorted. The style and script lists are used by position, and sizes sorted
  // as text would put "10" before "8".
  w.item(DLG_CLASS_COMBOBOX, combo_list | CBS_SORT | WS_GROUP, 7, 17, 98, 76, FONT_DIALOG_FACE_COMBO);
  w.item(DLG_CLASS_STATIC, label, 112, 7, 74, 9, FONT_DIALOG_STYLE_LABEL, u"Font st&yle:");
  w.item(DLG_CLASS_COMBOBOX, combo_list | WS_GROUP, 112, 17, 74, 76, FONT_DIALOG_STYLE_COMBO);
  w.item(DLG_CLASS_STATIC, label, 193, 7, 33, 9, FONT_DIALOG_SIZE_LABEL, u"&Size:");
  w.item(DLG_CLASS_COMBOBOX, combo_list | WS_GROUP, 193, 17, 33, 76, FONT_DIALOG_SIZE_COMBO);
  w.item(DLG_CLASS_BUTTON, push | WS_GROUP | BS_DEFPUSHBUTTON, 233, 17, 50, 14, IDOK, u"OK");
  w.item(DLG_CLASS_BUTTON, push, 233, 34, 50, 14, IDCANCEL, u"Cancel");
  if (flags & CF_APPLY) w.item(DLG_CLASS_BUTTON, push, 233, 51, 50, 14, FONT_DIALOG_APPLY, u"&Apply");
  if (flags & CF_SHOWHELP) w.item(DLG_CLASS_BUTTON, push, 233, 68, 50, 14, FONT_DIALOG_HELP, u"&Help");
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 7, 98, 98, 72, FONT_DIALOG_EFFECTS_GROUP, u"Effects");
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 13, 111, 80, 10, FONT_DIALOG_STRIKEOUT,
         u"Stri&keout");
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 13, 124, 80, 10, FONT_DIALOG_UNDERLINE,
         u"&Underline");
  w.item(DLG_CLASS_STATIC, label, 13, 138, 80, 9, FONT_DIALOG_COLOUR_LABEL, u"&Color:");
  // The height of a drop-down combo box includes its opened list, hence 100 units for a control
  // that looks one line high.
  w.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 13, 148, 86, 100,
         FONT_DIALOG_COLOUR_COMBO);
  w.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_GROUPBOX, 112, 98, 114, 49, FONT_DIALOG_SAMPLE_GROUP, u"Sample");
  w.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 118, 110, 102, 32, FONT_DIALOG_SAMPLE_TEXT,
         u"AaBbYyZz");
  w.item(DLG_CLASS_STATIC, label, 112, 150, 114, 9, FONT_DIALOG_SCRIPT_LABEL, u"Sc&ript:");
  w.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_GROUP, 112,
         160, 114, 100, FONT_DIALOG_SCRIPT_COMBO);
  return w;
}

// Null before font_proc has bound the state and again after WM_DESTROY has unbound it, so the
// result needs a check.
font_state* state_of(HWND dlg) { return static_cast<font_state*>(plat_common_dialog_state(dlg)); }

// Text beyond 127 units is cut; an item the template does not have gives an empty string.
std::u16string item_text(HWND dlg, int id) {
  WCHAR buffer[128] = {};
  UINT n = GetDlgItemTextW(dlg, id, buffer, 128);
  return std::u16string(buffer, n);
}

// CB_GETLBTEXT takes no buffer size, so the length is asked for first and an entry that would not
// fit with its NUL gives an empty string. So does CB_ERR as the index.
std::u16string entry_text(HWND dlg, int id, LRESULT index) {
  WCHAR buffer[128] = {};
  if (index < 0 || SendDlgItemMessageW(dlg, id, CB_GETLBTEXTLEN, WPARAM(index), 0) >= 128) return {};
  SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, WPARAM(index), LPARAM(buffer));
  return buffer;
}

// "10", "10.5": tenths of a point.
std::u16string size_text(INT tenths) {
  char text[16];
  if (tenths % 10)
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
  else
    std::snprintf(text, sizeof text, "%d", tenths / 10);
  return std::u16string(text, text + std::strlen(text));
}

// Tenths of a point from a size text, 0 when it is not one.
INT parse_size(const std::u16string& text) {
  // "10.5" runs 10, 100, then 105 after the point. A comma works as the point and spaces are
  // skipped. Digits after the first decimal are not looked at, and ".5" gives 0 because a digit
  // must come before the point.
  INT tenths = 0;
  bool digits = false, point = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      if (point) {
        tenths += c - u'0';
        break;  // one decimal counts
      }
      tenths = tenths * 10 + (c - u'0') * 10;
      digits = true;
      // Sizes above 10000 points are refused, which also keeps the next multiplication by ten far
      // from overflowing an INT.
      if (tenths > 100000) return 0;
    } else if ((c == u'.' || c == u',') && !point) {
      point = true;
    } else if (c != u' ') {
      return 0;
    }
  }
  return digits ? tenths : 0;
}

// Negative because the size is the em, not the cell. The added 360 is half of the divisor: 120
// tenths give 11880 / 720 = 16, so -16, and 100 tenths give -13.
LONG height_of(INT tenths) { return -LONG((tenths * 96 + 360) / 720); }

// The bold limit of 600 matches plat_font_return, so the style shown and the style reported agree.
// Weight 700 with italic gives 3, weight 500 without it gives 0.
int style_index(const LOGFONTW& lf) { return (lf.lfWeight >= 600 ? 2 : 0) + (lf.lfItalic ? 1 : 0); }

// When the text is not in the list the search gives -1, and selecting -1 clears the edit field.
// The text therefore has to be written after the selection.
void select_or_type(HWND dlg, int id, const std::u16string& text) {
  LRESULT i = SendDlgItemMessageW(dlg, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
  SendDlgItemMessageW(dlg, id, CB_SETCURSEL, WPARAM(i), 0);
  if (i < 0) SetDlgItemTextW(dlg, id, text.c_str());
}

// Returning 1 keeps the enumeration going, also for skipped faces. Names starting with '@' are the
// variants for vertical text, and the low two bits of lfPitchAndFamily hold the pitch.
int add_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* fill = reinterpret_cast<std::pair<HWND, DWORD>*>(data);
  if (!font->lfFaceName[0] || font->lfFaceName[0] == u'@') return 1;
  if ((fill->second & CF_FIXEDPITCHONLY) && (font->lfPitchAndFamily & 3) != FIXED_PITCH) return 1;
  // With DEFAULT_CHARSET a face is reported once for each character set it supports, so one
  // already listed is not added again.
  if (SendMessageW(fill->first, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(font->lfFaceName)) < 0)
    SendMessageW(fill->first, CB_ADDSTRING, 0, LPARAM(font->lfFaceName));
  return 1;
}

// Must run before show_font, which selects among the entries added here.
void fill_lists(HWND dlg, const font_state& s) {
  const DWORD flags = s.cf->Flags;
  if (HWND faces = GetDlgItem(dlg, FONT_DIALOG_FACE_COMBO)) {
    LOGFONTW pattern{};
    pattern.lfCharSet = DEFAULT_CHARSET;
    std::pair<HWND, DWORD> fill{faces, flags};
    if (HDC dc = GetDC(nullptr)) {
      EnumFontFamiliesExW(dc, &pattern, add_face, LPARAM(&fill), 0);
      ReleaseDC(nullptr, dc);
    }
  }
  for (const char16_t* name : style_names)
    SendDlgItemMessageW(dlg, FONT_DIALOG_STYLE_COMBO, CB_ADDSTRING, 0, LPARAM(name));
  // The standard sizes within the caller's limits, with the one it opens with.
  const INT initial = plat_font_point_size(s.lf);
  std::vector<INT> sizes;
  for (int points : standard_sizes) {
    // The caller's limits are in whole points, so they are compared before the conversion to
    // tenths.
    if ((flags & CF_LIMITSIZE) && (points < s.cf->nSizeMin || points > s.cf->nSizeMax)) continue;
    sizes.push_back(points * 10);
  }
  // A height of -13 works out at 98 tenths, which no standard size matches, so "9.8" is put in
  // between 9 and 10.
  if (initial > 0 && std::find(sizes.begin(), sizes.end(), initial) == sizes.end()) {
    sizes.push_back(initial);
    std::sort(sizes.begin(), sizes.end());
  }
  for (INT tenths : sizes) {
    std::u16string text = size_text(tenths);
    SendDlgItemMessageW(dlg, FONT_DIALOG_SIZE_COMBO, CB_ADDSTRING, 0, LPARAM(text.c_str()));
  }
  for (const named_colour& c : colours) {
    LRESULT i = SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_ADDSTRING, 0, LPARAM(c.name));
    // The colour travels as item data, so show_font and read_font find it by value whatever
    // position the entry has.
    if (i >= 0) SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_SETITEMDATA, WPARAM(i), LPARAM(c.value));
  }
  // Without CF_EFFECTS there are no effects to choose.
  if (!(flags & CF_EFFECTS))
    for (int id : {FONT_DIALOG_EFFECTS_GROUP, FONT_DIALOG_STRIKEOUT, FONT_DIALOG_UNDERLINE, FONT_DIALOG_COLOUR_LABEL,
                   FONT_DIALOG_COLOUR_COMBO})
      if (HWND item = GetDlgItem(dlg, id)) ShowWindow(item, SW_HIDE);
}

// The control uses the font without owning it, so it gets the new one before the old one is
// deleted.
void show_sample(HWND dlg, font_state& s) {
  HWND sample = GetDlgItem(dlg, FONT_DIALOG_SAMPLE_TEXT);
  if (!sample) return;
  HFONT font = CreateFontIndirectW(&s.lf);
  SendMessageW(sample, WM_SETFONT, WPARAM(font), TRUE);
  if (s.sample) DeleteObject(s.sample);
  s.sample = font;
  InvalidateRect(sample, nullptr, TRUE);
}

// Puts `s.lf` and `s.colour` into the controls.
void show_font(HWND dlg, font_state& s) {
  select_or_type(dlg, FONT_DIALOG_FACE_COMBO, s.lf.lfFaceName);
  // The baseline is what `lf` maps to. A weight of 300 shows as Regular, and read_font leaves the
  // 300 alone until another style is picked.
  s.style_shown = style_index(s.lf);
  SendDlgItemMessageW(dlg, FONT_DIALOG_STYLE_COMBO, CB_SETCURSEL, WPARAM(s.style_shown), 0);
  const INT tenths = plat_font_point_size(s.lf);
  s.size_shown = tenths > 0 ? size_text(tenths) : std::u16string();
  select_or_type(dlg, FONT_DIALOG_SIZE_COMBO, s.size_shown);
  CheckDlgButton(dlg, FONT_DIALOG_STRIKEOUT, s.lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, FONT_DIALOG_UNDERLINE, s.lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  // A colour outside the table leaves nothing selected, and read_font then keeps `s.colour` as it
  // is.
  LRESULT colour_index = -1;
  const LRESULT count = SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (COLORREF(SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_GETITEMDATA, WPARAM(i), 0)) == s.colour)
      colour_index = i;
  SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_SETCURSEL, WPARAM(colour_index), 0);
  show_sample(dlg, s);
}

// Takes what the controls show now into `s.lf` and `s.colour`.
void read_font(HWND dlg, font_state& s) {
  if (GetDlgItem(dlg, FONT_DIALOG_FACE_COMBO)) {
    std::u16string face = item_text(dlg, FONT_DIALOG_FACE_COMBO);
    // An emptied face field keeps the previous face.
    if (!face.empty()) plat_font_set_face(s.lf, face);
  }
  LRESULT style = SendDlgItemMessageW(dlg, FONT_DIALOG_STYLE_COMBO, CB_GETCURSEL, 0, 0);
  // Only a changed selection rewrites the weight, as the four styles know just FW_NORMAL and
  // FW_BOLD. The range test also drops CB_ERR.
  if (style >= 0 && style < 4 && style != s.style_shown) {
    s.lf.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
    s.lf.lfItalic = BYTE(style & 1);
    s.style_shown = int(style);
  }
  if (GetDlgItem(dlg, FONT_DIALOG_SIZE_COMBO)) {
    std::u16string size = item_text(dlg, FONT_DIALOG_SIZE_COMBO);
    // Text that does not parse, such as a field just emptied, leaves both the height and the
    // baseline, so size_shown stays the text that belongs to lfHeight.
    if (size != s.size_shown)
      if (INT tenths = parse_size(size)) {
        s.lf.lfHeight = height_of(tenths);
        s.size_shown = size;
      }
  }
  // A missing check box would read as unchecked and clear the effect, so a template without it
  // leaves the flag untouched.
  if (GetDlgItem(dlg, FONT_DIALOG_STRIKEOUT))
    s.lf.lfStrikeOut = IsDlgButtonChecked(dlg, FONT_DIALOG_STRIKEOUT) == BST_CHECKED;
  if (GetDlgItem(dlg, FONT_DIALOG_UNDERLINE))
    s.lf.lfUnderline = IsDlgButtonChecked(dlg, FONT_DIALOG_UNDERLINE) == BST_CHECKED;
  LRESULT colour = SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_GETCURSEL, 0, 0);
  if (colour >= 0 && (s.cf->Flags & CF_EFFECTS))
    s.colour = COLORREF(SendDlgItemMessageW(dlg, FONT_DIALOG_COLOUR_COMBO, CB_GETITEMDATA, WPARAM(colour), 0));
}

void choose(HWND dlg, font_state& s) {
  read_font(dlg, s);
  // Repeated from plat_font_dialog_run because WM_CHOOSEFONT_SETLOGFONT can bring in a weight of 0
  // again.
  if (s.lf.lfWeight == 0) s.lf.lfWeight = FW_NORMAL;
  INT tenths = parse_size(s.size_shown);
  // The size text wins while it still yields the same height: "10" becomes -13 pixels, which would
  // work back to 9.8 points. A positive cell height never matches height_of, so it goes through
  // the face's metrics.
  if (tenths == 0 || height_of(tenths) != s.lf.lfHeight) tenths = plat_font_point_size(s.lf);
  plat_font_return(*s.cf, s.lf, s.colour, tenths);
  s.chosen = true;
  s.chosen_text = plat_font_dialog_text(s.lf, tenths);
  EndDialog(dlg, TRUE);
}

// The script list: the font's character set selected (Western for the
// default one, which stays as it is until the user picks a script).
void show_script(HWND dlg, const font_state& s) {
  HWND list = GetDlgItem(dlg, FONT_DIALOG_SCRIPT_COMBO);
  if (!list) return;
  // WM_CHOOSEFONT_SETLOGFONT calls this again, and the entries must not be added twice.
  if (SendMessageW(list, CB_GETCOUNT, 0, 0) == 0)
    for (const script& sc : scripts) {
      const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, LPARAM(sc.name));
      SendMessageW(list, CB_SETITEMDATA, WPARAM(at), LPARAM(sc.charset));
    }
  WPARAM pick = 0;
  for (size_t i = 0; i < std::size(scripts); ++i)
    if (scripts[i].charset == s.lf.lfCharSet) pick = i;
  // Selecting by message sends no CBN_SELCHANGE, so showing Western for the default character set
  // does not write 0 into lfCharSet.
  SendMessageW(list, CB_SETCURSEL, pick, 0);
}

void command(HWND dlg, font_state& s, int id, UINT code) {
  switch (id) {
    case FONT_DIALOG_SCRIPT_COMBO:
      if (code == CBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
        // read_font does not look at the script list; a pick reaches `s.lf` only here.
        if (at >= 0) s.lf.lfCharSet = BYTE(SendDlgItemMessageW(dlg, id, CB_GETITEMDATA, WPARAM(at), 0));
        show_sample(dlg, s);
      }
      return;
    case IDOK:
      if (code == BN_CLICKED) choose(dlg, s);
      return;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dlg, FALSE);
      return;
    case FONT_DIALOG_FACE_COMBO:
    case FONT_DIALOG_SIZE_COMBO:
      // A pick from the list shows in the edit part only after this
      // notification: the entry itself counts.
      if (code == CBN_SELCHANGE) {
        std::u16string text = entry_text(dlg, id, SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0));
        if (!text.empty()) SetDlgItemTextW(dlg, id, text.c_str());
      }
      // Each keystroke is taken in, so typing "12" sets the height to -1 at the "1" and to -16 at
      // the "2".
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        read_font(dlg, s);
        show_sample(dlg, s);
      }
      return;
    case FONT_DIALOG_STYLE_COMBO:
    case FONT_DIALOG_COLOUR_COMBO:
      // Unlike the edit text, the list's current selection is already the new one at this
      // notification, so read_font can use it directly.
      if (code == CBN_SELCHANGE) {
        read_font(dlg, s);
        show_sample(dlg, s);
      }
      return;
    case FONT_DIALOG_STRIKEOUT:
    case FONT_DIALOG_UNDERLINE:
      if (code == BN_CLICKED) {
        read_font(dlg, s);
        show_sample(dlg, s);
      }
      return;
    default:
      return;
  }
}

// A dialog procedure's return value only says that the message was handled; the sender gets its
// result from DWLP_MSGRESULT. A refusal is therefore TRUE here with FALSE stored.
INT_PTR answer(HWND dlg, LRESULT result) {
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, LONG_PTR(result));
  return TRUE;
}

INT_PTR font_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<font_state*>(lparam);
    // Bound before the controls are filled, so that messages they send meanwhile find the state.
    plat_common_dialog_bind(dlg, s);
    fill_lists(dlg, *s);
    show_font(dlg, *s);
    show_script(dlg, *s);
    // The hook sees the dialog filled in, with the caller's record.
    if ((s->cf->Flags & CF_ENABLEHOOK) && s->cf->lpfnHook)
      return INT_PTR(s->cf->lpfnHook(dlg, message, wparam, LPARAM(s->cf)));
    return TRUE;
  }
  font_state* s = state_of(dlg);
  if (!s) return FALSE;
  // The hook below still gets WM_DESTROY. `s` stays valid for that call because
  // plat_font_dialog_run owns it, while later messages find no state.
  if (message == WM_DESTROY) plat_common_dialog_unbind(dlg);
  INT_PTR hooked = 0;
  if (plat_common_dialog_call_hook((s->cf->Flags & CF_ENABLEHOOK) ? s->cf->lpfnHook : nullptr, dlg, message, wparam,
                                   lparam, &hooked))
    return hooked;
  // The hook may have destroyed the dialog while handling the message, so the binding is looked up
  // again before the controls are touched.
  if (message == WM_DESTROY || !state_of(dlg)) return FALSE;
  switch (message) {
    case WM_COMMAND:
      command(dlg, *s, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_CHOOSEFONT_GETLOGFONT:
      if (!lparam) return answer(dlg, FALSE);
      // Reads the controls first, so the caller also gets text no notification has brought in yet.
      read_font(dlg, *s);
      *reinterpret_cast<LOGFONTW*>(lparam) = s->lf;
      return answer(dlg, TRUE);
    case WM_CHOOSEFONT_SETLOGFONT:
      if (!lparam) return answer(dlg, FALSE);
      s->lf = *reinterpret_cast<const LOGFONTW*>(lparam);
      // Also renews the baselines, so the next read_font does not take the new font's size or
      // style for a change by the user.
      show_font(dlg, *s);
      show_script(dlg, *s);
      return answer(dlg, TRUE);
    case WM_CTLCOLORSTATIC:
      // The sample in the chosen colour.
      if (HWND(lparam) == GetDlgItem(dlg, FONT_DIALOG_SAMPLE_TEXT)) {
        SetTextColor(HDC(wparam), s->colour);
        SetBkMode(HDC(wparam), TRANSPARENT);
        // WM_CTLCOLORSTATIC is one of the messages whose result, the brush, is returned directly
        // and not through answer().
        return INT_PTR(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL plat_font_dialog_run(CHOOSEFONTW& cf, const LOGFONTW& initial) {
  if ((cf.Flags & CF_ENABLEHOOK) && !cf.lpfnHook) {
    plat_common_dialog_set_error(CDERR_NOHOOK);
    return FALSE;
  }
  plat_dialog_template_writer own = own_template(cf.Flags);
  plat_common_dialog_template tmpl;
  if (!plat_common_dialog_pick_template(cf.Flags & CF_ENABLETEMPLATE, cf.Flags & CF_ENABLETEMPLATEHANDLE, cf.hInstance,
                                        cf.lpTemplateName, own, &tmpl))
    return FALSE;
  font_state s;
  s.cf = &cf;
  s.lf = initial;
  if (s.lf.lfWeight == 0) s.lf.lfWeight = FW_NORMAL;
  // Without CF_INITTOLOGFONTSTRUCT a 0 only means that nothing was set; with it, 0 is the caller's
  // own ANSI_CHARSET and stays.
  if (s.lf.lfCharSet == 0 && !(cf.Flags & CF_INITTOLOGFONTSTRUCT)) s.lf.lfCharSet = DEFAULT_CHARSET;
  // The mask drops the high byte, which would keep the colour from matching an entry of `colours`.
  s.colour = (cf.Flags & CF_EFFECTS) ? cf.rgbColors & 0x00FFFFFF : 0;
  plat_dialog_run_as as;
  as.kind = PLAT_UI_FONT;
  as.text = s.lf.lfFaceName;  // the face it opens with, as the windowless dialog records it
  // Capturing `s` by reference works because the dialog is modal and `s` outlives the call below.
  as.chosen = [&s](INT_PTR) { return s.chosen ? s.chosen_text : std::u16string(); };
  as.default_result = FALSE;
  // A template handle is no module: only a module's template names one.
  const bool module = (cf.Flags & CF_ENABLETEMPLATE) && !(cf.Flags & CF_ENABLETEMPLATEHANDLE);
  INT_PTR result = plat_dialog_box_indirect_as(as, module ? cf.hInstance : nullptr, tmpl.bytes, tmpl.size, cf.hwndOwner,
                                               font_proc, LPARAM(&s));
  // Deleted only after the dialog has ended, as the sample control draws with it until then.
  if (s.sample) DeleteObject(s.sample);
  if (result == -1) {
    plat_common_dialog_set_error(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  return s.chosen ? TRUE : FALSE;
}
