#pragma once
// The common dialogs as framework classes over the layer's functions (which
// the responder answers headless): colour, font, file open and save, and
// print. DoModal answers IDOK or IDCANCEL. A font dialog with a hook or a
// template of its caller's is a real dialog: its object is attached to the
// window when it initialises, so a derived class's message map, data
// exchange and OnInitDialog work on it.
#include <vector>

#include "platform/framework/afx_dialog.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/printing.h"

class CColorDialog : public CDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF colour) { m_cc.rgbResult = colour; }
  // The sixteen custom colours (shared by every colour dialog unless the
  // caller points m_cc.lpCustColors elsewhere).
  static COLORREF* GetSavedCustomColors();
  CHOOSECOLORW m_cc{};
};

class CFontDialog : public CDialog {
 public:
  explicit CFontDialog(const LOGFONTW* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       HDC printer = nullptr, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LOGFONTW* font);
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return int(m_lf.lfWeight); }
  BOOL IsBold() const { return m_lf.lfWeight >= 600; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }
  BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
  // While the dialog runs, OK and Cancel are the dialog's own: they collect
  // the choice (after the object's data exchange for OK).
  void OnOK() override;
  void OnCancel() override;
  CHOOSEFONTW m_cf{};
  LOGFONTW m_lf{};
};

class CFileDialog : public CDialog {
 public:
  // `filter` in the framework's form: "Text (*.txt)|*.txt|All (*.*)|*.*||".
  CFileDialog(BOOL open, const char16_t* default_ext = nullptr, const char16_t* file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char16_t* filter = nullptr,
              CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Several chosen files (OFN_ALLOWMULTISELECT): each full path in turn.
  std::vector<CString> GetPathNames() const;
  OPENFILENAMEW m_ofn{};

 private:
  BOOL open_;
  std::vector<char16_t> file_, filter_;
  CString default_ext_, title_;
};

// The print dialog over PrintDlgW (the responder's "print" kind): IDOK when
// a rule answers OK or names a printer.
class CPrintDialog : public CDialog {
 public:
  explicit CPrintDialog(BOOL setup_only = FALSE, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS,
                        CWnd* parent = nullptr);
  ~CPrintDialog() override;
  INT_PTR DoModal() override;
  int GetCopies() const { return m_pd.nCopies; }
  // The chosen printer's name (empty before a choice).
  CString GetDeviceName() const;
  HDC GetPrinterDC() const { return m_pd.hDC; }
  PRINTDLGW m_pd{};
};

// The wait cursor for the object's life.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows it again (after something changed the cursor).
  void Restore();

 private:
  HCURSOR previous_;
};
