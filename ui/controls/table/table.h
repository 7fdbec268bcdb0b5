#pragma once
// The table control: model values in a grid on a screen. A time-series
// table shows each row definition's variable at every saved time point of
// every loaded run (one grid line per variable, run and subscript element);
// a subscripted-constants table shows one-dimensional subscripted
// constants, one line per constant and one cross line per element, and
// writes a typed value straight to the model. The window is a plain child
// holding the grid (id 1035) as its only child; the settings live in one
// PROP_DELVOTABLE that the property editor edits in place.
#include <string>
#include <vector>

#include "common/table_records.h"
#include "platform/grid/grid_ctrl.h"
#include "ui/controls/control_text.h"

class CDelvoTableControl : public CControlText {
  DECLARE_SERIAL(CDelvoTableControl)

 public:
  static constexpr UINT kGridId = 1035;

  CDelvoTableControl();
  // A table inserted at `point`: 286 x 225, text "Delvo Table".
  explicit CDelvoTableControl(CPoint point);
  ~CDelvoTableControl() override;

  // Builds the grid anew from the settings and the engine: 1, or 0 when the
  // grid cannot be made.
  int Rebuild();
  // A table command of a command list (the action number chooses).
  int DoTableCommand(const COMMAND& command);
  int ExportToCsv();
  // The CSV text of the grid as ExportToCsv writes it (tests, print).
  std::string CsvText() const;
  int CopyToClipboard();
  int PrintTable();
  CGridCtrl* GetGrid() { return m_pGrid; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"Table"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void DrawControlItem(DRAWITEMSTRUCT*) override {}
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_TABLE; }
  BOOL IsSelectableAt(CPoint point) override;
  void SizeToContent() override;
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void RegisterInGroup() override;
  void OnRectChanged() override;
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_DELVOTABLE m_table;
  CGridCtrl* m_pGrid = nullptr;

 private:
  friend struct table_fill;
  friend struct table_formats;
  // Grid notifications: a non-zero answer refuses the edit.
  LRESULT OnBeginEdit(int row, int col);
  void OnEndEdit(int row, int col);
  // A refresh of a time-series table whose lines and runs are those of the
  // last fill, each series holding the points shown before: the points that
  // came since are appended, so that a run does not fill the whole grid
  // again at every step. false, the grid untouched, when anything else
  // changed.
  bool AppendNewPoints();

  // What the last time-series fill put in the grid: one entry a line of a
  // run, in the order filled.
  struct filled_line {
    CString name;
    const PROP_DELVOTABLE_VALUES_ROW* definition = nullptr;
    CString run;
    CString heading;
    std::vector<float> times, values;
    int index = 0;  // the grid line
  };
  std::vector<filled_line> m_filled;
  // Whether the grid still holds that fill alone: a script's colours, an
  // enabled or disabled cell or an edited one are wiped by the next fill,
  // as before.
  bool m_bFilled = false;

 public:
  // The cell text of a value: the custom text, "ERR" without a value, the
  // substitute text or the value in the row's number format; thousands
  // grouped by a "%THOU" format; then the prefix and suffix.
  CString CellText(const PROP_DELVOTABLE_VALUES_ROW& row, double value, bool have_value, const CString& custom,
                   bool use_custom, bool affixes = true) const;
};

// How a table shows one value of a row: the format in force ("%THOU"
// becomes "%" with grouping on), the substitute text when one matches.
struct table_number_format {
  CString format;
  bool grouping = false;
};
table_number_format TableNumberFormat(const PROP_DELVOTABLE& table, const PROP_DELVOTABLE_VALUES_ROW& row);

// Makes the cell (row and column), a whole row (column -1) or a whole
// column (row -1) read-only, or editable again with the text of its last
// fill; a disabled cell shows `disabled_text` unless its text is kept, and
// takes `look` when one is given. 0 when the row or column is outside the
// grid.
int SetTableCellsEnabled(CGridCtrl* grid, int row, int col, bool enable, BOOL keep_text,
                         const CString& disabled_text, const PROP_DELVOTABLE_FORMAT* look);
// A formatting instruction's alignment, font and colours on one cell.
void ApplyTableCellLook(CGridCtrl* grid, int row, int col, const PROP_DELVOTABLE_FORMAT& format);
