// CColourPicker: the button's face (the colour swatch, or the automatic
// text over the default colour, and a drop arrow) and its click, which runs
// the palette and, for "More Colours...", the colour dialog.
#include "platform/colour_picker/colour_picker.h"

#include "platform/colour_picker/colour_palette.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"

// Draws the picker button and turns a click into a colour. OnChildNotify passes the click to
// DropDown, which runs the palette, maps the returned entry to a colour and tells the owner; Paint
// serves both WM_DRAWITEM and WM_PAINT. They share colour_, where a value above 0xFFFFFF means
// automatic and default_ is shown instead, and dropped_, which marks an open palette. The position
// of a colour in this table is its entry number, eight to a row on screen.
const COLORREF CColourPicker::palette[palette_size] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255)};

// Runs parallel to palette, so both must be reordered together: index 13 is RGB(0, 0, 255) and
// Blue.
const char16_t* const CColourPicker::palette_names[palette_size] = {
    u"Black",      u"Brown",       u"Dark Olive Green", u"Dark Green", u"Dark Teal",       u"Dark Blue",
    u"Indigo",     u"Dark Grey",   u"Dark Red",         u"Orange",     u"Dark Yellow",     u"Green",
    u"Teal",       u"Blue",        u"Blue-Grey",        u"Grey - 50",  u"Red",             u"Light Orange",
    u"Lime",       u"Sea Green",   u"Aqua",             u"Light Blue", u"Violet",          u"Grey - 40",
    u"Pink",       u"Gold",        u"Yellow",           u"Bright Green", u"Turquoise",     u"Sky Blue",
    u"Plum",       u"Light Grey",  u"Rose",             u"Tan",        u"Light Yellow",    u"Light Green",
    u"Light Turquoise", u"Pale Blue", u"Lavender",      u"White"};

// Starts on the automatic choice. The system colour is read once here, so a later change of the
// system colours does not alter default_.
CColourPicker::CColourPicker()
    : colour_(automatic_colour), default_(GetSysColor(COLOR_APPWORKSPACE)), default_text_(u"Automatic"),
      custom_text_(u"More Colours...") {}

// Stores and repaints without telling the owner; the WM_PICKER_ messages are sent from DropDown.
void CColourPicker::SetColour(COLORREF colour) {
  colour_ = colour;
  if (m_hWnd) Invalidate(FALSE);
}

void CColourPicker::SetDefaultColour(COLORREF colour) {
  default_ = colour;
  if (m_hWnd) Invalidate(FALSE);
}

// Null counts as empty, which drops the row. Nothing is redrawn, as the text is next read when the
// palette opens.
void CColourPicker::SetDefaultText(const char16_t* text) { default_text_ = text ? text : u""; }
void CColourPicker::SetCustomText(const char16_t* text) { custom_text_ = text ? text : u""; }

// The old button type is cleared first, because types are values within the mask and not separate
// flags.
void CColourPicker::PreSubclassWindow() { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }

BOOL CColourPicker::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // The button draws its pushed look and its focus at once, through the
  // owner; the face is the picker's whatever the change.
  if (message == WM_DRAWITEM && lparam) {
    Paint(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hDC);
    if (result) *result = TRUE;
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    DropDown();
    return FALSE;  // the owner hears the click too
  }
  return CButton::OnChildNotify(message, wparam, lparam, result);
}

// Blocks until the palette, and the colour dialog if asked for, has ended. The owner gets the old
// colour with WM_PICKER_DROPDOWN and the resulting one with the later messages. Messages are
// pumped meanwhile, so either window may be gone afterwards, and the handles are tested again
// before use.
void CColourPicker::DropDown() {
  // While a palette is open, dropped_ stops a further call from opening a second one.
  if (!m_hWnd || dropped_) return;
  HWND owner = ::GetParent(m_hWnd);
  const LPARAM id = GetDlgCtrlID();
  // The owner hears of it before the palette takes the activation.
  if (owner) ::SendMessageW(owner, WM_PICKER_DROPDOWN, WPARAM(colour_), id);
  int current = -1;
  // A colour outside the table, such as RGB(1, 2, 3), leaves current at -1 and nothing
  // highlighted.
  for (int i = 0; i < palette_size; ++i)
    if (palette[i] == colour_) current = i;
  if (colour_ > 0xFFFFFF) current = automatic_entry;
  // The face shows pushed while the palette is open, and raised again
  // after: both are drawn, not only painted over on the next repaint.
  dropped_ = true;
  Invalidate(FALSE);
  UpdateWindow();
  const int entry = plat_colour_palette::run(m_hWnd, default_text_, custom_text_, current);
  bool chosen = false;
  COLORREF colour = colour_;
  if (entry >= 0 && entry < palette_size) {
    colour = palette[entry], chosen = true;
  } else if (entry == automatic_entry) {
    colour = automatic_colour, chosen = true;
  } else if (entry == more_entry && ::IsWindow(m_hWnd)) {
    // The automatic value is not a colour the dialog could start from, so default_ takes its
    // place.
    colour = colour_ > 0xFFFFFF ? default_ : colour_;
    chosen = ChooseOtherColour(owner, &colour);
    if (!chosen) colour = colour_;
  }
  // Reset before the early return; left set, it would make later calls return at once.
  dropped_ = false;
  if (!::IsWindow(m_hWnd)) return;
  Invalidate(FALSE);
  // Set before WM_PICKER_CLOSEUP is sent, so that message already carries the new colour.
  if (chosen) SetColour(colour);
  if (owner && ::IsWindow(owner)) ::SendMessageW(owner, WM_PICKER_CLOSEUP, WPARAM(colour_), id);
  // The handler of the message before may have destroyed either window, so both are tested again.
  if (chosen && owner && ::IsWindow(owner) && ::IsWindow(m_hWnd)) ::SendMessageW(owner, WM_PICKER_CHOSEN, WPARAM(colour_), id);
}

// On cancel, *colour stays as it was. The custom colours are static, so pickers using this version
// share them.
bool CColourPicker::ChooseOtherColour(HWND owner, COLORREF* colour) {
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = *colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  if (!ChooseColorW(&cc)) return false;
  *colour = cc.rgbResult;
  return true;
}

void CColourPicker::Paint(HDC dc) {
  RECT r;
  GetClientRect(&r);
  // The button's own pushed state can end while the palette is still open; dropped_ keeps the face
  // sunken until then.
  const bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) || dropped_;
  const bool enabled = IsWindowEnabled() != 0;
  RECT face = r;
  DrawEdge(dc, &face, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  // The drop arrow on the right.
  const int arrow_w = 12;
  RECT arrow{r.right - arrow_w - 3, r.top + 3, r.right - 3, r.bottom - 3};
  const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // Four rows of 7, 5, 3 and 1 pixels form a triangle pointing down.
  for (int i = 0; i < 4; ++i) {
    RECT line{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
    FillRect(dc, &line, ink);
  }
  RECT swatch{r.left + 4, r.top + 4, arrow.left - 2, r.bottom - 4};
  // For a button up to 21 pixels wide the right edge, width - 17, does not pass 4, so text and
  // focus are skipped too.
  if (swatch.right <= swatch.left) return;
  const bool automatic = colour_ > 0xFFFFFF;
  // A disabled picker keeps the plain face inside the swatch's frame.
  if (enabled) {
    HBRUSH b = CreateSolidBrush(automatic ? default_ : colour_);
    FillRect(dc, &swatch, b);
    DeleteObject(b);
  }
  FrameRect(dc, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
  // The automatic choice names itself with the button's text.
  const CString text = GetWindowText();
  if (automatic && !text.IsEmpty()) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text, text.GetLength(), &swatch, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
  }
  if (::GetFocus() == m_hWnd) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    // Ends the focus rectangle short of the arrow.
    f.right = arrow.left - 1;
    DrawFocusRect(dc, &f);
  }
}

LRESULT CColourPicker::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // A DC given in wparam is the caller's, so BeginPaint and EndPaint are left out together.
    HDC dc = wparam ? reinterpret_cast<HDC>(wparam) : ::BeginPaint(m_hWnd, &ps);
    if (dc) Paint(dc);
    if (!wparam) ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return CButton::WindowProc(message, wparam, lparam);
}
