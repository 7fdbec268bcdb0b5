/*
 * Runs the colour and font choosers around one set of custom colours kept in the registry. Each
 * dialog loads the set when constructed and saves it when destroyed, so its lifetime decides when
 * changes are stored. The font dialog also swaps its colour list for a button and keeps the hidden
 * list, the button and the dialog's own colour in step.
 */
#include "common/colour_dialogs.h"

#include "common/registry_helper.h"

void LoadSaveCustomColours(COLORREF* colours, BOOL load) {
  if (!colours) return;
  CRegistryHelper registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  registry.SetKey(CUSTOM_COLOURS_KEY, TRUE);
  static const char16_t* const parts[3] = {u"R", u"G", u"B"};
  for (int i = 0; i < 16; ++i) {
    int rgb[3] = {};
    for (int c = 0; c < 3; ++c) {
      CString name;
      name.Format(u"Custom Colour %d (%s)", i, parts[c]);
      if (load) {
        // The mask keeps one byte, so a stored 300 becomes 44. With all three parts missing the
        // colour is white.
        rgb[c] = registry.ReadInt(name, 255) & 0xFF;
      } else {
        const COLORREF colour = colours[i];
        const int byte = c == 0 ? GetRValue(colour) : c == 1 ? GetGValue(colour) : GetBValue(colour);
        registry.WriteInt(name, byte);
      }
    }
    if (load) colours[i] = RGB(rgb[0], rgb[1], rgb[2]);
  }
}

CDelvoColorDialog::CDelvoColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : CColorDialog(initial, flags, parent) {
  LoadCustomColours(m_cc.lpCustColors);
}

// Runs after Cancel too, so custom colours added in a cancelled dialog are still kept.
CDelvoColorDialog::~CDelvoColorDialog() { SaveCustomColours(m_cc.lpCustColors); }

namespace {
// Returning 0 leaves each message to the dialog's default processing.
UINT_PTR plain_colour_hook(HWND, UINT, WPARAM, LPARAM) { return 0; }
}  // namespace

INT_PTR CDelvoColorDialog::DoModal() {
  // A hook the caller has already set is kept; the plain one is only put in where there is none.
  if (!(m_cc.Flags & CC_ENABLEHOOK)) {
    m_cc.Flags |= CC_ENABLEHOOK;
    m_cc.lpfnHook = plain_colour_hook;
  }
  return CColorDialog::DoModal();
}

bool CDelvoColourPicker::ChooseOtherColour(HWND owner, COLORREF* colour) {
  CDelvoColorDialog dialog(0, CC_FULLOPEN | CC_ANYCOLOR, CWnd::FromHandle(owner));
  dialog.m_cc.rgbResult = *colour;
  // Without this flag the dialog ignores rgbResult as its starting colour.
  dialog.m_cc.Flags |= CC_RGBINIT;
  if (dialog.DoModal() != IDOK) return false;
  *colour = dialog.GetColor();
  return true;
}

bool ChooseDelvoColour(CWnd* parent, COLORREF& colour) {
  CDelvoColorDialog dialog(0, 0, parent);
  dialog.m_cc.rgbResult = colour;
  dialog.m_cc.Flags |= CC_RGBINIT;
  if (dialog.DoModal() != IDOK) return false;
  colour = dialog.GetColor();
  return true;
}

CFontDialogEx::CFontDialogEx(const LOGFONTW* initial, DWORD flags, HDC printer, CWnd* parent)
    : CFontDialog(initial, flags, printer, parent) {
  LoadCustomColours(CColorBtn::custom_colours);
}

CFontDialogEx::~CFontDialogEx() { SaveCustomColours(CColorBtn::custom_colours); }

INT_PTR CFontDialogEx::DoModal() {
  // A real dialog (the framework's hook attaches it), so the set-up below
  // runs on it.
  m_cf.Flags |= CF_ENABLEHOOK;
  return CFontDialog::DoModal();
}

BOOL CFontDialogEx::OnInitDialog() {
  CFontDialog::OnInitDialog();
  // Over the window it was opened from (its template names no place).
  CenterWindow();
  // The list is hidden, not destroyed, because the dialog still takes its colour from it: entry 0
  // is selected and carries the current colour as its item data. Without a list, no button is
  // made.
  HWND list = ::GetDlgItem(m_hWnd, FONT_DIALOG_COLOUR_COMBO);
  if (!list) return TRUE;
  ::ShowWindow(list, SW_HIDE);
  ::SendMessageW(list, CB_SETCURSEL, 0, 0);
  ::SendMessageW(list, CB_SETITEMDATA, 0, LPARAM(m_cf.rgbColors));
  RECT r{};
  ::GetWindowRect(list, &r);
  // A child window is placed in its parent's client coordinates. A list at screen 300,200 to
  // 400,220 over a client origin of 100,50 becomes 200,150 to 300,170, so the button gets the same
  // 100 by 20 area.
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
  HWND button = ::CreateWindowExW(0, u"Button", u"Color", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                  corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                                  corners[1].y - corners[0].y, m_hWnd, reinterpret_cast<HMENU>(colour_button_id),
                                  nullptr, nullptr);
  if (button) {
    // The button is owner-drawn, so it needs the attached CColorBtn to paint it.
    m_colourButton.SubclassWindow(button);
    m_colourButton.SetColor(m_cf.rgbColors);
  }
  return TRUE;
}

BOOL CFontDialogEx::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == colour_button_id && HIWORD(wparam) == BN_CLICKED) {
    // The button's own chooser runs first (the notification reaches it
    // through the base); the colour it leaves becomes the dialog's.
    CFontDialog::OnCommand(wparam, lparam);
    if (HWND list = ::GetDlgItem(m_hWnd, FONT_DIALOG_COLOUR_COMBO)) {
      ::SendMessageW(list, CB_SETITEMDATA, 0, LPARAM(m_colourButton.GetColor()));
      ::SendMessageW(list, CB_SETCURSEL, 0, 0);
      // As a pick from the list: the dialog takes the colour (its sample
      // shows it, and a font set afterwards keeps it).
      ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(FONT_DIALOG_COLOUR_COMBO, CBN_SELCHANGE), LPARAM(list));
    }
    // Set outside the list branch, so the chosen colour is taken even when there is no list.
    m_cf.rgbColors = m_colourButton.GetColor();
    Invalidate();
    // The base has already had this click above; passing it on again would handle it twice.
    return TRUE;
  }
  return CFontDialog::OnCommand(wparam, lparam);
}
