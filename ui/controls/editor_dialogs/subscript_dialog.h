#pragma once
// CSubscriptDlg: a table of the current values of a subscripted model
// constant, one cell per combination of its elements, that the end user
// edits; OK sets the values in the model. With three or more subscripts a
// combo box chooses the elements of the leading ones. The variable text
// may end in a size and format: "Price[Region]<400,300,%.0f>".
#include <memory>
#include <vector>

#include "platform/framework/afxwin.h"

class CControl;
class CGridCtrl;

class CSubscriptDlg : public CDialog {
 public:
  enum { IDD = 147 };
  static constexpr int IDC_GRID = 1035;
  static constexpr int IDC_SIZE_GRIP = 1054;
  static constexpr int IDC_COMBINATION = 1055;
  static constexpr int IDI_ICON = 141;

  CSubscriptDlg(const CString& text, CControl* button, CWnd* parent = nullptr);
  ~CSubscriptDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  CGridCtrl* GetGrid() const { return m_grid.get(); }
  // The reference of a value cell ("Price[north,tea]").
  CString CellReference(int row, int col) const;
  // Sets the constants of the cells whose text changed since they were
  // read; the number of values set.
  int WriteCells();
  void ReadCells();

  CString m_strVariable;
  CStringArray m_arrSubscripts;
  CStringArray m_arrCombinations;
  int m_nCombination = -1;
  int m_nDialogWidth = 0, m_nDialogHeight = 0;
  CString m_strFormat = u"%.2f";

 private:
  // The elements of a range in key order (the range itself when it is not
  // one); `shown` gets them as mapped for display.
  void Elements(const CString& range, CStringArray* names, CStringArray* shown) const;
  void FillCombinations();
  void OnCombinationChanged();
  void OnSizing(RECT* rect);
  void OnSize(int width, int height);

  std::unique_ptr<CGridCtrl> m_grid;
  CControl* m_pButton = nullptr;
  // The model's element names of the row and column headers.
  CStringArray m_rowElements, m_colElements;
  // The text each value cell showed when it was read.
  std::vector<std::vector<CString>> m_shown;
  bool m_bHasTable = false;
  CSize m_clientSize{0, 0};
};
