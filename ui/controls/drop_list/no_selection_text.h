#pragma once
// The text a drop list lays over its item area when no entry matches its
// variable ("ERROR!" unless set): a child window of the drop list, never
// on the screen's control list.
#include "common/control_records.h"
#include "platform/framework/afxwin.h"

class CNoSelectionText : public CWnd {
 public:
  BOOL Create(CWnd* parent, const CRect& rect);
  void SetLook(const CString& text, COLORREF fill, BOOL default_fill, const PROP_FONT& font);
  const CString& Text() const { return m_text; }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  CString m_text;
  COLORREF m_fill = 0xFFFFFF;
  BOOL m_defaultFill = 0;
  PROP_FONT m_font;
  CFont m_cfont;
};
