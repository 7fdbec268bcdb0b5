/*
 * Builds the scripts' windows from templates written in memory and runs the system file dialog for
 * them. The input box is filled before it runs, copies its texts into the controls once they
 * exist, and is read back after it closes. The notice is modeless: it is created and shown in one
 * step, and its owner keeps the pointer to change the text or to delete it. The file dialog works
 * on local buffers that must outlive the call.
 */
#include "script/dialogs/script_dialogs.h"

#include <string>
#include <vector>

#include "platform/dialogs/dialog_template_writer.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"

namespace {

// Template 3000: a prompt, one edit field, OK and Cancel.
class CInputBox : public CDialog {
 public:
  explicit CInputBox(CWnd* parent) : m_pParent(parent) {}

  INT_PTR DoModal() override {
    plat_dialog_template_writer w(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 235, 85, u"InputBox", 8,
                                  u"MS Sans Serif");
    w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 62, 64, 50, 14, IDOK, u"OK");
    w.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 123, 64, 50, 14, IDCANCEL, u"Cancel");
    w.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 7, 7, 221, 31, 3001, u"Message");
    w.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 41, 221, 14, 3000);
    HWND owner = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    return DoModalIndirect(w.bytes(), w.size(), PLAT_UI_DIALOG, owner);
  }

  // The controls exist only from here on, so the texts set before DoModal reach them now. Setting
  // them earlier would have no window to go to.
  BOOL OnInitDialog() override {
    const BOOL r = CDialog::OnInitDialog();
    SetDlgItemText(3000, m_strValue);
    SetDlgItemText(3001, m_strPrompt);
    SetWindowText(m_strCaption);
    return r;
  }

  // Reads the field while its window still exists, then lets the base class end the dialog. At
  // most 4095 characters fit beside the closing zero. Cancel does not come through here, so
  // m_strValue keeps its starting text.
  void OnOK() override {
    char16_t buffer[4096] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, 3000), buffer, 4096);
    m_strValue = buffer;
    CDialog::OnOK();
  }

  CString m_strValue, m_strPrompt, m_strCaption;

 private:
  CWnd* m_pParent;
};

// Template 6000: one centred line of text in a frame without a caption.
class CPleaseWaitDialog : public CDialog {
 public:
  explicit CPleaseWaitDialog(const CString& message) : m_strMessage(message) {}
  // Takes the window off the screen when the object is deleted. The test skips a window that was
  // not created or is already destroyed.
  ~CPleaseWaitDialog() override {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  }

  BOOL Make() {
    plat_dialog_template_writer w(WS_POPUP | DS_MODALFRAME | DS_CENTER, 0, 0, 186, 94, u"", 8, u"MS Sans Serif");
    w.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_CENTER, 7, 30, 172, 33, 1000, u"Please wait......");
    if (!CreateIndirect(w.bytes(), w.size(), nullptr)) return FALSE;
    SetText(m_strMessage);
    ShowWindow(SW_SHOW);
    return TRUE;
  }

  // Repaints at once instead of waiting for a paint message, because a busy script may not return
  // to the message loop for some time.
  void SetText(const CString& message) {
    m_strMessage = message;
    SetDlgItemText(1000, m_strMessage);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow();
  }

 private:
  CString m_strMessage;
};

}  // namespace

CString ScriptInputBox(CWnd* parent, const CString& prompt, const CString& caption, const CString& value) {
  CInputBox box(parent);
  box.m_strValue = value;
  box.m_strPrompt = prompt;
  box.m_strCaption = caption;
  box.DoModal();
  return box.m_strValue;
}

CWnd* ScriptPleaseWaitShow(const CString& message) {
  auto* notice = new CPleaseWaitDialog(message);
  if (!notice->Make()) {
    delete notice;
    return nullptr;
  }
  return notice;
}

void ScriptPleaseWaitSetText(CWnd* notice, const CString& message) {
  // A null pointer or another kind of window fails the cast and is left alone.
  if (auto* dialog = dynamic_cast<CPleaseWaitDialog*>(notice)) dialog->SetText(message);
}

CString ScriptFileDialog(bool open, const CString& title, const CString& extension, const CString& name,
                         const CString& filter, const CString& folder) {
  // "a|b|c|d||" becomes pairs each ended by a zero, then a final zero.
  std::u16string pairs(filter.view());
  for (char16_t& ch : pairs)
    if (ch == u'|') ch = 0;
  // Two zeros are added even when the filter lacks its closing bars, so the list is terminated in
  // both cases.
  pairs.push_back(0);
  pairs.push_back(0);
  std::vector<char16_t> file(4096, 0);
  // Stops at 4095 characters so that the last element stays zero and the name remains terminated.
  for (int i = 0; i < name.GetLength() && i < 4095; ++i) file[size_t(i)] = name[i];
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  CWnd* main = AfxGetMainWnd();
  ofn.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  const BOOL chosen = open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  // The call also returns zero when it fails, for instance on a path too long for the buffer, so
  // an empty result covers that as well as Cancel.
  return chosen ? CString(file.data()) : CString();
}
