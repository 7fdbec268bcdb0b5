// The screen size page (see screen_size_page.h).
#include "ui/projects/screen_size_page.h"

#include <cstdio>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/metrics.h"
#include "ui/core/command_proc.h"

namespace {

// Shows a project's screen size and stores each change at once, with no separate step to apply it.
// Reads and writes go through command group 104: 126 and 127 give width and height, 128 and 129
// set them, 21 and 42 read and set the resize flag. OnInitDialog turns the stored size into a list
// row; OnCommand then sends the user's changes to the handlers, and EnableControls follows the
// selected row. m_bLoading is 1 while the code fills the edit boxes itself, so that their
// notifications are not taken for typing.
constexpr const char16_t* SIZES[] = {u"Not Set",     u"640 x 480",   u"800 x 600",   u"1024 x 768",
                                     u"1152 x 864",  u"1280 x 960",  u"1280 x 1024", u"1600 x 1024",
                                     u"1600 x 1200", u"1280 x 768",  u"Custom"};

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }
// The number travels in the pointer argument itself, not behind it; going through intptr_t keeps
// the sign of -1.
int set_value(int sub, int value) { return query(sub, reinterpret_cast<void*>(intptr_t(value))); }

// The number at the start of `text`; false when there is none.
bool read_number(const CString& text, int* value) { return std::sscanf(text.ToUtf8().c_str(), "%d", value) == 1; }

}  // namespace

BOOL CProjAdvScreenSize::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filling the X and Y boxes below raises EN_CHANGE, which OnCommand would otherwise store as a
  // typed size.
  m_bLoading = 1;
  ::CheckDlgButton(m_hWnd, IDC_RESIZE, query(21) ? BST_CHECKED : BST_UNCHECKED);
  const int x = query(126), y = query(127);
  CWnd* list = GetDlgItem(IDC_SIZES);
  // Row numbers serve as indexes into SIZES, with NOT_SET (0) and CUSTOM (10) as its first and
  // last entries, so the combo box must keep this order.
  for (const char16_t* size : SIZES) list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
  CString wanted;
  wanted.Format(u"%d x %d", x, y);
  // A stored 800 x 600 matches the text of row 2, 1000 x 700 matches none and stays CUSTOM, and -1
  // x -1 gives NOT_SET. The loop skips the first and last rows because they hold no size.
  int index = x <= 0 || y <= 0 ? NOT_SET : CUSTOM;
  for (int i = 1; i < CUSTOM; ++i)
    if (wanted == SIZES[i]) index = i;
  list->SendMessage(CB_SETCURSEL, WPARAM(index));
  CString number;
  number.Format(u"%d", x);
  SetDlgItemText(IDC_X, number.GetString());
  number.Format(u"%d", y);
  SetDlgItemText(IDC_Y, number.GetString());
  SetDlgItemText(IDC_DESKTOP, u"Current desktop size: unknown");
  SetDlgItemText(IDC_WINDOW, u"Current Delvo window size: unknown");
  if (CWnd* main = AfxGetMainWnd()) {
    CRect frame;
    main->GetWindowRect(&frame);
    CString text;
    text.Format(u"Current desktop size: X = %d, Y = %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetDlgItemText(IDC_DESKTOP, text.GetString());
    text.Format(u"Current Delvo window size: unknown: X = %d, Y = %d", frame.Width(), frame.Height());
    SetDlgItemText(IDC_WINDOW, text.GetString());
  }
  m_bLoading = 0;
  EnableControls();
  return TRUE;
}

void CProjAdvScreenSize::EnableControls() {
  const int index = int(GetDlgItem(IDC_SIZES)->SendMessage(CB_GETCURSEL));
  // Without a selection the index is -1, which disables the check box and the custom size controls
  // alike.
  if (CWnd* resize = GetDlgItem(IDC_RESIZE)) resize->EnableWindow(index > 0);
  for (int id : {1160, 1161, 1162, IDC_X, IDC_Y})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(index == CUSTOM);
}

void CProjAdvScreenSize::OnSizeChosen() {
  EnableControls();
  const int index = int(GetDlgItem(IDC_SIZES)->SendMessage(CB_GETCURSEL));
  int x = -1, y = -1;
  if (index == CUSTOM) {
    CString text;
    GetDlgItem(IDC_X)->GetWindowText(text);
    // Leaving before either write keeps the stored width and height a pair: an unreadable box
    // changes neither.
    if (!read_number(text, &x)) return;
    GetDlgItem(IDC_Y)->GetWindowText(text);
    if (!read_number(text, &y)) return;
  } else if (index > NOT_SET && index < CUSTOM) {
    if (std::sscanf(CString(SIZES[index]).ToUtf8().c_str(), "%d x %d", &x, &y) != 2) return;
  }
  set_value(128, x);
  set_value(129, y);
  if (index == CUSTOM) return;
  // The custom boxes show the size chosen, as they show the stored size when
  // the page opens: "Custom" starts from it, not from an older size.
  m_bLoading = 1;
  CString number;
  number.Format(u"%d", x);
  SetDlgItemText(IDC_X, number.GetString());
  number.Format(u"%d", y);
  SetDlgItemText(IDC_Y, number.GetString());
  m_bLoading = 0;
}

void CProjAdvScreenSize::ResizeNow() {
  HWND frame = DelvoHostWindow();
  if (!frame) return;
  const int x = query(126), y = query(127);
  // "Not Set" is -1 x -1: there is nothing to resize to.
  if (x <= 0 || y <= 0) return;
  RECT r{};
  ::GetWindowRect(frame, &r);
  // With 1280 x 960 stored, a frame 1000 wide goes to the top left corner at that size, provided
  // the desktop is at least 1280 wide.
  if (r.right - r.left != x && GetSystemMetrics(SM_CXSCREEN) >= x) ::MoveWindow(frame, 0, 0, x, y, TRUE);
}

BOOL CProjAdvScreenSize::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (lparam != 0 && !m_bLoading) {
    if (id == IDC_SIZES && code == CBN_SELENDOK) {
      OnSizeChosen();
      return TRUE;
    }
    // Each keystroke stores: typing 1024 into X beside a valid Y writes 1, 10, 102 and 1024 in
    // turn.
    if ((id == IDC_X || id == IDC_Y) && code == EN_CHANGE) {
      CString tx, ty;
      GetDlgItem(IDC_X)->GetWindowText(tx);
      GetDlgItem(IDC_Y)->GetWindowText(ty);
      int x = 0, y = 0;
      // A text that is no number leaves the stored size as it was.
      if (read_number(tx, &x) && read_number(ty, &y)) {
        set_value(128, x);
        set_value(129, y);
      }
      return TRUE;
    }
    if (id == IDC_RESIZE && code == BN_CLICKED) {
      set_value(42, ::IsDlgButtonChecked(m_hWnd, IDC_RESIZE) == BST_CHECKED ? 1 : 0);
      EnableControls();
      return TRUE;
    }
    if (id == IDC_RESIZE_NOW && code == BN_CLICKED) {
      ResizeNow();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}
