// The common dialog classes: their structures filled from the constructor's
// arguments, the layer's functions called, and a hooked font dialog's window
// attached to its object while it runs.
#include "platform/framework/afx_commdlg.h"

#include <string_view>

#include "platform/framework/afx_winapp.h"
#include "platform/responder/responder.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/memory.h"

namespace {

// Wraps the system's colour, font, file and print dialogs: a constructor fills the structure,
// DoModal adds the owner and runs the dialog, and the getters read the results from the same
// structure or its buffers. The owner is the top-level window above the given parent, or else the
// main window, or none when neither exists. A font dialog with a hook or template also becomes a
// live window object while it runs. CWaitCursor, apart from these, shows the wait cursor for as
// long as it lives.
HWND owner_of(CWnd* parent) {
  if (parent && parent->m_hWnd) return ::GetAncestor(parent->m_hWnd, GA_ROOT);
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// The hook of a font dialog object: attaches it on WM_INITDIALOG and runs
// its initialisation; afterwards its message map sees the dialog's messages.
UINT_PTR font_hook(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  // Zero leaves the message to the dialog's own processing.
  if (message != WM_INITDIALOG) return 0;
  auto* cf = reinterpret_cast<CHOOSEFONTW*>(lparam);
  auto* object = cf ? reinterpret_cast<CFontDialog*>(cf->lCustData) : nullptr;
  // An object that already has a window is left alone, so it is attached only once.
  if (!object || object->m_hWnd) return 0;
  // Attached before OnInitDialog, which needs the object's window to reach the controls.
  object->SubclassWindow(dialog);
  object->OnInitDialog();
  return 0;
}

}  // namespace

// ---- Colour -------------------------------------------------------------------

COLORREF* CColorDialog::GetSavedCustomColors() {
  // One table for the whole process: custom colours mixed in one dialog are offered by the next,
  // until the program ends.
  static COLORREF colours[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                 RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                 RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                 RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colours;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
  m_pParentWnd = parent;
  m_cc.lStructSize = sizeof m_cc;
  m_cc.rgbResult = initial;
  m_cc.lpCustColors = GetSavedCustomColors();
  // Black is 0 and sets no CC_RGBINIT, but the dialog starts at black without that flag too.
  m_cc.Flags = flags | (initial ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = owner_of(m_pParentWnd);
  // IDCANCEL stands for a failure of the dialog as well as for the user's cancel.
  return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}

// ---- Font ---------------------------------------------------------------------

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, HDC printer, CWnd* parent) {
  m_pParentWnd = parent;
  m_cf.lStructSize = sizeof m_cf;
  m_cf.hDC = printer;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags;
  if (initial) {
    // Copied, so the caller's structure need not outlive the constructor.
    m_lf = *initial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::DoModal() {
  if (m_hWnd) return -1;
  m_cf.hwndOwner = owner_of(m_pParentWnd);
  m_cf.lpLogFont = &m_lf;
  if (m_cf.Flags & (CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_ENABLETEMPLATEHANDLE)) {
    // The object takes the real dialog's window; a caller's own hook keeps
    // being called through the dialog's procedure.
    if (!m_cf.lpfnHook) m_cf.lpfnHook = &font_hook;
    // With a template flag alone the hook would be ignored, so its flag is added. lCustData is how
    // font_hook finds this object.
    m_cf.Flags |= CF_ENABLEHOOK;
    m_cf.lCustData = reinterpret_cast<LPARAM>(this);
  }
  m_bModal = TRUE;
  const BOOL chosen = ChooseFontW(&m_cf);
  m_bModal = FALSE;
  // A handle left over from the closed dialog would make the next DoModal return -1 and
  // GetCurrentFont ask a dead window.
  if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
  return chosen ? IDOK : IDCANCEL;
}

void CFontDialog::OnOK() {
  // When UpdateData fails, the dialog's own OK processing is not reached and it stays open.
  if (!UpdateData(TRUE)) return;
  Default();
}

void CFontDialog::OnCancel() { Default(); }

void CFontDialog::GetCurrentFont(LOGFONTW* font) {
  if (!font) return;
  // A running dialog is asked for its present selection; otherwise m_lf holds the initial font or
  // the last choice.
  if (m_hWnd) ::SendMessageW(m_hWnd, WM_CHOOSEFONT_GETLOGFONT, 0, LPARAM(font));
  else *font = m_lf;
}

// ---- Files --------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL open, const char16_t* default_ext, const char16_t* file_name, DWORD flags,
                         const char16_t* filter, CWnd* parent)
    : open_(open), file_(32768, u'\0') {
  m_pParentWnd = parent;
  m_ofn.lStructSize = sizeof m_ofn;
  if (file_name)
    for (size_t i = 0; file_name[i] && i + 1 < file_.size(); ++i) file_[i] = file_name[i];
  m_ofn.lpstrFile = file_.data();
  m_ofn.nMaxFile = DWORD(file_.size());
  // The Explorer form separates multiple names with zeros, which GetPathNames relies on.
  m_ofn.Flags = flags | OFN_EXPLORER;
  if (default_ext) {
    // The member keeps the text alive for as long as m_ofn points to it.
    default_ext_ = default_ext;
    m_ofn.lpstrDefExt = default_ext_;
  }
  if (filter) {
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
    for (const char16_t* p = filter; *p; ++p) filter_.push_back(*p == u'|' ? u'\0' : *p);
    // Two zeros end the list even if the filter lacks its closing bars: "Text|*.txt" becomes
    // "Text\0*.txt\0\0".
    filter_.push_back(u'\0');
    filter_.push_back(u'\0');
    // Taken after the last push_back, since growth may move the buffer.
    m_ofn.lpstrFilter = filter_.data();
    m_ofn.nFilterIndex = 1;
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = owner_of(m_pParentWnd);
  m_ofn.lpstrFile = file_.data();
  m_ofn.nMaxFile = DWORD(file_.size());
  const BOOL chosen = open_ ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

std::vector<CString> CFileDialog::GetPathNames() const {
  std::vector<CString> out;
  const char16_t* first = file_.data();
  const size_t n = std::u16string_view(first).size();
  if (!n) return out;
  const char16_t* next = first + n + 1;
  // A single choice is one full path followed by an empty string, even when several were allowed.
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !*next) {
    out.emplace_back(first);
    return out;
  }
  // A folder, then names, each ending with 0, then a final 0.
  while (*next && next < file_.data() + file_.size()) {
    std::u16string path(first);
    // "/d\0a.txt\0b.txt\0\0" gives "/d/a.txt" and "/d/b.txt"; a folder that already ends in a
    // slash gets no second one.
    if (!path.empty() && path.back() != u'/') path += u'/';
    path += next;
    out.emplace_back(path.c_str());
    next += std::u16string_view(next).size() + 1;
  }
  return out;
}

CString CFileDialog::GetPathName() const {
  const std::vector<CString> all = GetPathNames();
  // Of several chosen files this is the first, with its folder.
  return all.empty() ? CString() : all.front();
}

CString CFileDialog::GetFileName() const {
  const std::u16string path(static_cast<const char16_t*>(GetPathName()));
  const size_t slash = path.find_last_of(u"/\\");
  return CString(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
}

CString CFileDialog::GetFileExt() const {
  const std::u16string name(static_cast<const char16_t*>(GetFileName()));
  // The last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar". Without a dot
  // the extension is empty and the title is the whole name.
  const size_t dot = name.rfind(u'.');
  return CString(dot == std::u16string::npos ? u"" : name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const {
  const std::u16string name(static_cast<const char16_t*>(GetFileName()));
  const size_t dot = name.rfind(u'.');
  return CString(name.substr(0, dot).c_str());
}

CString CFileDialog::GetFolderPath() const {
  const std::u16string path(static_cast<const char16_t*>(GetPathName()));
  const size_t slash = path.find_last_of(u"/\\");
  return CString(slash == std::u16string::npos ? u"" : path.substr(0, slash).c_str());
}

// ---- Print --------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) {
  m_pParentWnd = parent;
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = flags;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
  // The object owns the memory handles in m_pd, so a caller must not use them after it is gone.
  if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = owner_of(m_pParentWnd);
  return PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

CString CPrintDialog::GetDeviceName() const {
  if (!m_pd.hDevNames) return CString();
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(m_pd.hDevNames));
  if (!names) return CString();
  // wDeviceOffset counts characters, not bytes, hence the cast before the addition. The name is
  // copied while the memory is still locked.
  CString name(reinterpret_cast<const char16_t*>(names) + names->wDeviceOffset);
  GlobalUnlock(m_pd.hDevNames);
  return name;
}

// ---- Wait cursor --------------------------------------------------------------

CWaitCursor::CWaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
// Nested objects end in reverse order, so each puts back the cursor it found.
CWaitCursor::~CWaitCursor() { ::SetCursor(previous_); }
// For use after something else has changed the cursor; previous_ stays as it was.
void CWaitCursor::Restore() { ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
