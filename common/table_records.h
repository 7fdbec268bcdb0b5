#pragma once
// The table control's settings: one PROP_DELVOTABLE per table, holding the
// table-wide settings, its row definitions (PROP_DELVOTABLE_VALUES_ROW) and
// its formatting instructions (PROP_DELVOTABLE_FORMAT), applied in order
// after the grid is filled. The property editor edits them in place through
// the property exchange and compiles this same header; the table record
// owns its rows and formats.
#include "common/object_row.h"
#include "platform/framework/afx.h"
#include "platform/framework/afx_typed_array.h"
#include "platform/win32/gdi_text.h"

// What a table shows.
enum TableType : int {
  TABLE_TIME_SERIES = 0,         // model output over time, from the loaded runs
  TABLE_SUBSCRIPTED_INPUTS = 1,  // one-dimensional subscripted constants, editable
};

// What one row definition is; types 1, 3, 4 and 5 make its cells editable.
enum TableRowType : int {
  TROW_TIME_SERIES_OUTPUT = 0,
  TROW_TIME_SERIES_INPUT = 1,
  TROW_SINGLE_VALUE_OUTPUT = 2,
  TROW_SINGLE_VALUE_INPUT = 3,
  TROW_INPUT_1D_SUBSCRIPTED = 4,
  TROW_INPUT_2D_SUBSCRIPT = 5,
  TROW_OUTPUT_2D_SUBSCRIPT = 6,
  TROW_SEPARATOR = 7,
  TROW_COMMENT = 8,
};

// The formatting instructions, in the order the property editor lists them.
enum TableFormatType : int {
  TFMT_INSERT_VERTICAL_SEPARATOR = 0,
  TFMT_INSERT_HORIZONTAL_SEPARATOR = 1,
  TFMT_FORMAT_COLUMN = 2,
  TFMT_FORMAT_ROW = 3,
  TFMT_FORMAT_CELL = 4,
  TFMT_AUTOSIZE_ROW = 5,
  TFMT_AUTOSIZE_COLUMN = 6,
  TFMT_AUTOSIZE_ALL_ROWS = 7,
  TFMT_AUTOSIZE_ALL_COLUMNS = 8,
  TFMT_DISABLE_CELL = 9,
  TFMT_DISABLE_ROW = 10,
  TFMT_DISABLE_COLUMN = 11,
  TFMT_ENABLE_CELL = 12,
  TFMT_ENABLE_ROW = 13,
  TFMT_ENABLE_COLUMN = 14,
};

// Cell alignment codes 0 to 6 (centre left ... bottom right) as the grid's
// text layout flags, word break and end ellipsis included; false for any
// other code (the cell keeps its layout).
bool TableAlignmentFlags(int code, UINT* flags);

// Values shown as texts instead of numbers: a value and its text, in pairs.
struct table_substitutes {
  CArray<double, double> values;
  CStringArray texts;
};

// One row definition of a table.
class PROP_DELVOTABLE_VALUES_ROW : public COBJECT_ROW {
 public:
  PROP_DELVOTABLE_VALUES_ROW();
  // Loading reads with the table's version pair; storing writes everything.
  virtual void Serialize(CArchive& ar, int file_version, int build);
  void CopyFrom(const PROP_DELVOTABLE_VALUES_ROW& other);

  int nRowKind = 0;  // 0 a variable, 1 a blank row
  int nRowType = TROW_TIME_SERIES_OUTPUT;
  CString strCustomSeries;  // cell texts when bUseCustomSeries is set
  CString strCustomTitle;   // the row's heading; empty gives the default
  CString strVariable;
  CString strWorkName;  // not stored: filled at run time
  CString strBaseName;  // not stored: the variable without its subscript
  CString strNumberFormat = u"%.2f";
  BOOL bUseDefaultFormat = 1;
  COLORREF clrFont = 0;
  BOOL bUseDefaultFont = 0;
  LOGFONTW lfFont{};
  COLORREF clrFill = 0xFFFFFF;
  BOOL bDefaultWindowColour = 1;
  int nHeight = -1;
  int nWidth = -1;
  BOOL bColourRowTitle = 1;
  BOOL bFixed = 0;
  BOOL bTimeRow = 0;
  BOOL bUseCustomSeries = 0;
  int nCellAlignment = 1;
  int nReservedA = 0;
  table_substitutes substitutes;
  BOOL bOverrideEnabled = 0;
  float fSingleValue = 0.0f;
  int nReservedB = 2;
  int nReservedC = 0;
  int nReservedD = 0;
  CString strCellPrefix;
  CString strCellSuffix;
  CString strReservedA;
  CString strReservedB;
  int nReservedE = 0, nReservedF = 0, nReservedG = 0, nReservedH = 0, nReservedI = 1;
  int nSubscriptExpansion = 0;
  int nGraphRuns = 0;
  int nRunToShow = 0;
  CString strRunName;
  BOOL bShowWorkbenchVariable = 0;
  int nPlotOrder = 0;
};

// One formatting instruction of a table.
class PROP_DELVOTABLE_FORMAT : public COBJECT_ROW {
 public:
  PROP_DELVOTABLE_FORMAT();
  virtual void Serialize(CArchive& ar, int file_version, int build);
  void CopyFrom(const PROP_DELVOTABLE_FORMAT& other);

  int nFormatType = TFMT_INSERT_VERTICAL_SEPARATOR;
  CString strDescription = u"Description";
  COLORREF clrFont = 0;
  BOOL bUseDefaultFont = 1;
  LOGFONTW lfFont{};
  COLORREF clrFill = 0xFFFFFF;
  BOOL bDefaultWindowColour = 1;
  int nSeparatorSize = 20;
  int nAlignment = 1;
  int nRow = 0;
  int nColumn = 0;
  BOOL bChangeAlignment = 0;
  BOOL bDoNotOverwrite = 0;
  BOOL bOverrideFormat = 0;
  int nReserved = 0;
  CString strReserved[5];
  CString strDisabledText = u"N/A";
  table_substitutes substitutes;
  BOOL bSubstitutesEnabled = 0;
  BOOL bAutoSize = 1;
  int nReservedB = 0;
};

using CTableRowArray = CTypedPtrArray<CObArray, PROP_DELVOTABLE_VALUES_ROW*>;
using CTableFormatArray = CTypedPtrArray<CObArray, PROP_DELVOTABLE_FORMAT*>;

// A table's settings. It owns its row and format records.
class PROP_DELVOTABLE {
 public:
  PROP_DELVOTABLE();
  virtual ~PROP_DELVOTABLE();
  PROP_DELVOTABLE(const PROP_DELVOTABLE&) = delete;
  PROP_DELVOTABLE& operator=(const PROP_DELVOTABLE&) = delete;

  // Loading reads with the table control's version pair. A row or format
  // record that fails part-way is not kept: it is deleted and the archive's
  // exception goes on to the screen loader.
  virtual void Serialize(CArchive& ar, int file_version, int build);
  // Every field, with copies of the rows and formats (which replace this
  // record's own).
  void Copy(const PROP_DELVOTABLE& other);
  // Deletes every row and format record.
  void DeleteContents();

  int nTableType = TABLE_TIME_SERIES;
  CString strDefaultFormat = u"%.2f";
  BOOL bAllowColumnResize = 0;
  BOOL bAllowRowResize = 0;
  BOOL bEditable = 1;
  BOOL bAllowDragDrop = 1;
  BOOL bListMode = 0;
  BOOL bSortOnClick = 0;
  BOOL bEnableSelection = 0;
  BOOL bSpare = 1;
  BOOL bTranspose = 0;
  CTableRowArray arrRows;
  CTableFormatArray arrFormats;
  int nFirstColumnAlignment = 0;
  int nFirstRowAlignment = 1;
  int nGridLines = 3;  // 0 none, 1 horizontal, 2 vertical, 3 both
  BOOL bExpandRowsToFit = 0;
  BOOL bExpandColumnsToFit = 0;
  int nReserved[5] = {0, 0, 0, 0, 0};
  BOOL bDefaultBackground = 1;
  COLORREF clrBackground;
};

// The version test of the table records: file version 51 or later and at
// least `build`, both compared unsigned.
inline bool TableRecordHas(int file_version, int build, int from_build) {
  return static_cast<unsigned>(file_version) >= 51u && static_cast<unsigned>(build) >= static_cast<unsigned>(from_build);
}
