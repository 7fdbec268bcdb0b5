#pragma once
// "Draw Object Properties": a drawn shape's line weight and colour, its
// fill colour and whether it is filled at all. The dialog works on copies
// of the four values; the export writes them back only on OK.
#include "common/colour_dialogs.h"
#include "platform/framework/afxwin.h"

class CDrawObjDlg : public CDialog {
 public:
  explicit CDrawObjDlg(CWnd* parent = nullptr);

  COLORREF m_clrFill = 0;
  COLORREF m_clrLine = 0;
  int m_bNoFill = 0;  // the inverse of the shape's fill switch
  int m_nWeight = 0;  // 1 to 50

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  INT_PTR DoModal() override;

 private:
  void ApplyNoFillRule();
  CDelvoColourPicker m_fillPicker;
  CDelvoColourPicker m_linePicker;
};

// Runs the dialog on the four values; writes them back only on IDOK.
int RunDrawObjectDialog(int* filled, COLORREF* fill, COLORREF* line, int* weight);
