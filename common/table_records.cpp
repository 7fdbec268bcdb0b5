/*
 * Stores, loads and deep-copies a table's settings together with its rows and formatting
 * instructions. The table's Serialize writes its own fields and a count before each list, and
 * hands each record to that record's Serialize; loading runs the same path and makes the records
 * anew. Values carry no tags in the archive, so the storing and loading branches must keep the
 * same order, and fields that came with later builds are read only when TableRecordHas allows it.
 * Copying goes through Copy and CopyFrom, which give the target records of its own.
 */
#include "common/table_records.h"

#include <iterator>
#include <memory>

#include "common/archive_values.h"
#include "common/delvo_utilities.h"
#include "platform/win32/metrics.h"

namespace {

// The version pair every table record is stored with.
constexpr int kFileVersion = 51;
// The storing branches write every field whatever pair they are given. What they write reads back
// in full only with a build above 435: below 429 the background colour is not read, and up to 435
// the disabled text is replaced.
constexpr int kBuild = 468;

// The structure is zeroed first, so a failed system call gives an all-zero font rather than random
// bytes.
LOGFONTW IconTitleFont() {
  LOGFONTW f{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(f), &f, 0);
  return f;
}

// A count from the file: never negative, and never more items than the
// bytes left could hold (`least` bytes each).
int ReadCount(CArchive& ar, ULONGLONG least) {
  // The sign is tested before the cast, which would turn -1 into 2^64 - 1.
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.CheckRemaining(static_cast<ULONGLONG>(count), least);
  return count;
}

// The number of values decides the number of pairs: a value without a text is stored with an empty
// one, and surplus texts are not stored.
void SerializeSubstitutes(CArchive& ar, table_substitutes& s) {
  if (ar.IsStoring()) {
    const INT_PTR n = s.values.GetSize();
    ar << static_cast<int>(n);
    for (INT_PTR i = 0; i < n; ++i) ar << s.values[i] << (i < s.texts.GetSize() ? s.texts[i] : CString());
    return;
  }
  // A double and at least a one-byte string each.
  const int n = ReadCount(ar, 9);
  // Pairs are gathered in a local first, so a read that throws half-way leaves the record's own
  // lists as they were.
  table_substitutes in;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    CString text;
    ar >> v >> text;
    in.values.Add(v);
    in.texts.Add(text);
  }
  s.values.Copy(in.values);
  s.texts.Copy(in.texts);
}

// Both lists are replaced together, which keeps each value at the same index as its text.
void CopySubstitutes(table_substitutes& to, const table_substitutes& from) {
  to.values.Copy(from.values);
  to.texts.Copy(from.texts);
}

void SerializeFont(CArchive& ar, LOGFONTW& f) {
  if (ar.IsStoring()) {
    WriteLogFont(ar, f);
  } else {
    ReadLogFont(ar, f);
  }
}

}  // namespace

// The code is an index into the layouts: 1 is centred both ways, 3 top left, 6 bottom right. For
// -1 or 7 the function returns false and leaves *flags untouched, so the caller must test the
// result.
bool TableAlignmentFlags(int code, UINT* flags) {
  static const UINT kLayouts[] = {
      DT_VCENTER | DT_LEFT, DT_VCENTER | DT_CENTER, DT_VCENTER | DT_RIGHT, DT_TOP | DT_LEFT,
      DT_TOP | DT_RIGHT,    DT_BOTTOM | DT_LEFT,    DT_BOTTOM | DT_RIGHT,
  };
  if (code < 0 || code >= static_cast<int>(std::size(kLayouts))) return false;
  *flags = kLayouts[code] | DT_WORDBREAK | DT_END_ELLIPSIS;
  return true;
}

// ---------------------------------------------------------------- rows

PROP_DELVOTABLE_VALUES_ROW::PROP_DELVOTABLE_VALUES_ROW() = default;

// Copies the run-time names too, although Serialize does not store them. A new field has to be
// added here as well as to both branches of Serialize.
void PROP_DELVOTABLE_VALUES_ROW::CopyFrom(const PROP_DELVOTABLE_VALUES_ROW& o) {
  if (&o == this) return;
  nRowKind = o.nRowKind;
  nRowType = o.nRowType;
  strCustomSeries = o.strCustomSeries;
  strCustomTitle = o.strCustomTitle;
  strVariable = o.strVariable;
  strWorkName = o.strWorkName;
  strBaseName = o.strBaseName;
  strNumberFormat = o.strNumberFormat;
  bUseDefaultFormat = o.bUseDefaultFormat;
  clrFont = o.clrFont;
  bUseDefaultFont = o.bUseDefaultFont;
  lfFont = o.lfFont;
  clrFill = o.clrFill;
  bDefaultWindowColour = o.bDefaultWindowColour;
  nHeight = o.nHeight;
  nWidth = o.nWidth;
  bColourRowTitle = o.bColourRowTitle;
  bFixed = o.bFixed;
  bTimeRow = o.bTimeRow;
  bUseCustomSeries = o.bUseCustomSeries;
  nCellAlignment = o.nCellAlignment;
  nReservedA = o.nReservedA;
  CopySubstitutes(substitutes, o.substitutes);
  bOverrideEnabled = o.bOverrideEnabled;
  fSingleValue = o.fSingleValue;
  nReservedB = o.nReservedB;
  nReservedC = o.nReservedC;
  nReservedD = o.nReservedD;
  strCellPrefix = o.strCellPrefix;
  strCellSuffix = o.strCellSuffix;
  strReservedA = o.strReservedA;
  strReservedB = o.strReservedB;
  nReservedE = o.nReservedE;
  nReservedF = o.nReservedF;
  nReservedG = o.nReservedG;
  nReservedH = o.nReservedH;
  nReservedI = o.nReservedI;
  nSubscriptExpansion = o.nSubscriptExpansion;
  nGraphRuns = o.nGraphRuns;
  nRunToShow = o.nRunToShow;
  strRunName = o.strRunName;
  bShowWorkbenchVariable = o.bShowWorkbenchVariable;
  nPlotOrder = o.nPlotOrder;
}

// Storing ignores the version pair; loading uses it to tell which fields the file holds. Reading a
// field the file lacks, or missing one it has, would shift every value after it.
void PROP_DELVOTABLE_VALUES_ROW::Serialize(CArchive& ar, int v, int b) {
  // The reserved lists block: reserved B, reserved C and the row type in the
  // integers, the workbench flag in the second integer list, the single
  // value in the floats.
  typed_group_fields groups;
  // The groups hold addresses, so one setup serves both storing and loading. The order within a
  // list is part of the file format.
  groups.integers = {&nReservedB, &nReservedC, &nRowType};
  groups.flags = {&bShowWorkbenchVariable};
  groups.floats = {&fSingleValue};
  if (ar.IsStoring()) {
    ar << strCustomSeries << strCustomTitle << strVariable << strNumberFormat;
    ar << bUseDefaultFormat;
    ar << clrFill << bDefaultWindowColour << nRowKind << nHeight << nWidth << bColourRowTitle << bFixed
       << bUseCustomSeries;
    ar << bTimeRow;
    SerializeFont(ar, lfFont);
    ar << clrFont << bUseDefaultFont;
    ar << nCellAlignment;
    ar << nReservedA << nSubscriptExpansion << nReservedD << nRunToShow << nPlotOrder << nGraphRuns;
    ar << strRunName << strCellPrefix << strCellSuffix << strReservedA << strReservedB;
    ar << nReservedE << nReservedF << nReservedG << nReservedH << nReservedI << bOverrideEnabled;
    SerializeSubstitutes(ar, substitutes);
    SerializeTypedGroups(ar, groups);
    return;
  }
  ar >> strCustomSeries >> strCustomTitle >> strVariable >> strNumberFormat;
  // A file of build 264 has no such flag here, so the next value in it is already the fill colour.
  if (TableRecordHas(v, b, 265)) {
    ar >> bUseDefaultFormat;
  } else {
    bUseDefaultFormat = 1;
  }
  ar >> clrFill >> bDefaultWindowColour >> nRowKind >> nHeight >> nWidth >> bColourRowTitle >> bFixed >>
      bUseCustomSeries;
  if (TableRecordHas(v, b, 262)) {
    ar >> bTimeRow;
  } else {
    bTimeRow = 0;
  }
  SerializeFont(ar, lfFont);
  ar >> clrFont >> bUseDefaultFont;
  if (TableRecordHas(v, b, 313)) {
    ar >> nCellAlignment;
  } else {
    // Code 1 is centred both ways, the same as a new row's default.
    nCellAlignment = 1;
  }
  // For older files these fields keep what the record already holds; the table loads into a newly
  // made row, so that is the member defaults.
  if (TableRecordHas(v, b, 318)) {
    ar >> nReservedA >> nSubscriptExpansion >> nReservedD >> nRunToShow >> nPlotOrder >> nGraphRuns;
    ar >> strRunName >> strCellPrefix >> strCellSuffix >> strReservedA >> strReservedB;
    ar >> nReservedE >> nReservedF >> nReservedG >> nReservedH >> nReservedI >> bOverrideEnabled;
    SerializeSubstitutes(ar, substitutes);
  }
  // Without this block the row type stays a time series output, the default of a new row.
  if (TableRecordHas(v, b, 332)) SerializeTypedGroups(ar, groups);
}

// ---------------------------------------------------------------- formats

PROP_DELVOTABLE_FORMAT::PROP_DELVOTABLE_FORMAT() : lfFont(IconTitleFont()) {}

void PROP_DELVOTABLE_FORMAT::CopyFrom(const PROP_DELVOTABLE_FORMAT& o) {
  if (&o == this) return;
  nFormatType = o.nFormatType;
  strDescription = o.strDescription;
  clrFont = o.clrFont;
  bUseDefaultFont = o.bUseDefaultFont;
  lfFont = o.lfFont;
  clrFill = o.clrFill;
  bDefaultWindowColour = o.bDefaultWindowColour;
  nSeparatorSize = o.nSeparatorSize;
  nAlignment = o.nAlignment;
  nRow = o.nRow;
  nColumn = o.nColumn;
  bChangeAlignment = o.bChangeAlignment;
  bDoNotOverwrite = o.bDoNotOverwrite;
  bOverrideFormat = o.bOverrideFormat;
  nReserved = o.nReserved;
  // A built-in array of strings cannot be assigned whole, so it is copied element by element.
  for (int i = 0; i < 5; ++i) strReserved[i] = o.strReserved[i];
  strDisabledText = o.strDisabledText;
  CopySubstitutes(substitutes, o.substitutes);
  bSubstitutesEnabled = o.bSubstitutesEnabled;
  bAutoSize = o.bAutoSize;
  nReservedB = o.nReservedB;
}

// Follows the same scheme as the row, but with its own order: the font flag and colour come before
// the font, and the later groups start at builds 317, 318 and 332.
void PROP_DELVOTABLE_FORMAT::Serialize(CArchive& ar, int v, int b) {
  if (ar.IsStoring()) {
    ar << bUseDefaultFont << clrFont;
    SerializeFont(ar, lfFont);
    ar << nFormatType << strDescription << clrFill << bDefaultWindowColour << nSeparatorSize << nAlignment;
    ar << bAutoSize << nReservedB << nRow << nColumn << bChangeAlignment << bDoNotOverwrite << bOverrideFormat
       << nReserved;
    for (const CString& s : strReserved) ar << s;
    ar << strDisabledText;
    ar << bSubstitutesEnabled;
    SerializeSubstitutes(ar, substitutes);
    SerializeReservedLists(ar);
    return;
  }
  ar >> bUseDefaultFont >> clrFont;
  SerializeFont(ar, lfFont);
  ar >> nFormatType >> strDescription >> clrFill >> bDefaultWindowColour >> nSeparatorSize >> nAlignment;
  // An older file gives no row or column, so a new record keeps 0 for both and autosize on.
  if (TableRecordHas(v, b, 317)) {
    ar >> bAutoSize >> nReservedB >> nRow >> nColumn >> bChangeAlignment >> bDoNotOverwrite >> bOverrideFormat >>
        nReserved;
    for (CString& s : strReserved) ar >> s;
    // Read even when it is about to be replaced, to keep the archive at the right place.
    ar >> strDisabledText;
    // Builds up to 435 wrote a disabled text the table never showed.
    if (v == 51 && static_cast<unsigned>(b) <= 435u) strDisabledText = u"N/A";
  }
  // Build 317 itself has the row and column fields above but no substitutes.
  if (TableRecordHas(v, b, 318)) {
    ar >> bSubstitutesEnabled;
    SerializeSubstitutes(ar, substitutes);
  }
  if (TableRecordHas(v, b, 332)) SerializeReservedLists(ar);
}

// ---------------------------------------------------------------- the table

PROP_DELVOTABLE::PROP_DELVOTABLE() : clrBackground(GetSysColor(COLOR_3DSHADOW)) {}

PROP_DELVOTABLE::~PROP_DELVOTABLE() { DeleteContents(); }

// The arrays hold plain pointers, so the records are deleted before the arrays are emptied.
// Emptying them means a second call, such as the destructor's, finds nothing to delete twice.
void PROP_DELVOTABLE::DeleteContents() {
  for (INT_PTR i = 0; i < arrRows.GetSize(); ++i) delete arrRows[i];
  for (INT_PTR i = 0; i < arrFormats.GetSize(); ++i) delete arrFormats[i];
  arrRows.RemoveAll();
  arrFormats.RemoveAll();
}

void PROP_DELVOTABLE::Copy(const PROP_DELVOTABLE& o) {
  // Needed for more than speed: copying a table to itself would delete the very rows and formats
  // the loops below read.
  if (&o == this) return;
  nTableType = o.nTableType;
  strDefaultFormat = o.strDefaultFormat;
  bAllowColumnResize = o.bAllowColumnResize;
  bAllowRowResize = o.bAllowRowResize;
  bEditable = o.bEditable;
  bAllowDragDrop = o.bAllowDragDrop;
  bListMode = o.bListMode;
  bSortOnClick = o.bSortOnClick;
  bEnableSelection = o.bEnableSelection;
  bSpare = o.bSpare;
  bTranspose = o.bTranspose;
  nGridLines = o.nGridLines;
  bExpandRowsToFit = o.bExpandRowsToFit;
  bExpandColumnsToFit = o.bExpandColumnsToFit;
  for (int i = 0; i < 5; ++i) nReserved[i] = o.nReserved[i];
  bDefaultBackground = o.bDefaultBackground;
  clrBackground = o.clrBackground;
  nFirstColumnAlignment = o.nFirstColumnAlignment;
  nFirstRowAlignment = o.nFirstRowAlignment;
  DeleteContents();
  for (INT_PTR i = 0; i < o.arrRows.GetSize(); ++i) {
    // Each record is duplicated, not shared, because both tables delete their own.
    auto* row = new PROP_DELVOTABLE_VALUES_ROW;
    row->CopyFrom(*o.arrRows[i]);
    arrRows.Add(row);
  }
  for (INT_PTR i = 0; i < o.arrFormats.GetSize(); ++i) {
    auto* format = new PROP_DELVOTABLE_FORMAT;
    format->CopyFrom(*o.arrFormats[i]);
    arrFormats.Add(format);
  }
}

// Storing writes the settings and rows, then the later settings, the formats, the reserved lists
// and the background colour. Loading stops early for files before build 314, which end after the
// rows and the transpose flag.
void PROP_DELVOTABLE::Serialize(CArchive& ar, int v, int b) {
  if (ar.IsStoring()) {
    ar << strDefaultFormat << nTableType;
    ar << bAllowColumnResize << bAllowRowResize << bEditable << bAllowDragDrop << bListMode << bSortOnClick
       << bEnableSelection << bSpare;
    ar << static_cast<int>(arrRows.GetSize());
    for (INT_PTR i = 0; i < arrRows.GetSize(); ++i) arrRows[i]->Serialize(ar, kFileVersion, kBuild);
    ar << bTranspose;
    ar << nFirstColumnAlignment << nFirstRowAlignment << nGridLines << bExpandRowsToFit << bExpandColumnsToFit;
    for (int r : nReserved) ar << r;
    ar << bDefaultBackground;
    ar << static_cast<int>(arrFormats.GetSize());
    for (INT_PTR i = 0; i < arrFormats.GetSize(); ++i) arrFormats[i]->Serialize(ar, kFileVersion, kBuild);
    SerializeReservedLists(ar);
    // The 1 is the count of values that follow, here just the background colour; the loader reads
    // it as a count.
    ar << 1 << clrBackground;
    return;
  }
  // Loading replaces the table's contents. It also keeps formats empty for old files that return
  // before the format list.
  DeleteContents();
  ar >> strDefaultFormat >> nTableType;
  // An empty format from the file falls back to two decimals, as in a new table.
  if (strDefaultFormat.IsEmpty()) strDefaultFormat = u"%.2f";
  ar >> bAllowColumnResize >> bAllowRowResize >> bEditable >> bAllowDragDrop >> bListMode >> bSortOnClick >>
      bEnableSelection >> bSpare;
  // Each record is read on its own; one that fails part-way is dropped,
  // never kept half-read, and the archive's exception goes on.
  const int rows = ReadCount(ar, 4 * 4);
  // The count was checked at 16 bytes a row, so a count of 100 is refused unless at least 1,600
  // bytes are left.
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_unique<PROP_DELVOTABLE_VALUES_ROW>();
    row->Serialize(ar, v, b);
    arrRows.Add(row.release());
  }
  // Cleared first, because files before build 312 do not hold the flag and this table may have
  // been loaded before.
  bTranspose = 0;
  if (TableRecordHas(v, b, 312)) ar >> bTranspose;
  if (!TableRecordHas(v, b, 314)) {
    // The same alignments as a new table: centre left for the first column, centred for the first
    // row.
    nFirstColumnAlignment = 0;
    nFirstRowAlignment = 1;
    return;
  }
  ar >> nFirstColumnAlignment >> nFirstRowAlignment >> nGridLines >> bExpandRowsToFit >> bExpandColumnsToFit;
  // The five values are read only to move past them and are then zeroed, so storing the table
  // again writes zeros.
  for (int& r : nReserved) ar >> r;
  for (int& r : nReserved) r = 0;
  ar >> bDefaultBackground;
  const int formats = ReadCount(ar, 9 * 4);
  // Formats are applied in list order, so they are added in the order the file gives them.
  for (int i = 0; i < formats; ++i) {
    auto format = std::make_unique<PROP_DELVOTABLE_FORMAT>();
    format->Serialize(ar, v, b);
    arrFormats.Add(format.release());
  }
  if (TableRecordHas(v, b, 332)) SerializeReservedLists(ar);
  if (TableRecordHas(v, b, 429)) {
    int count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // A count of 0 leaves the background colour as it was.
    if (count > 0) {
      ar >> clrBackground;
      // Starts at 1 because the first value has just been read as the background colour.
      SkipArchiveValues(ar, 1, count, 7);
    }
  }
}
