#pragma once
// The formatting records of graph series: pens, brushes, gradients,
// shadows, markers, data labels and one format record per series kind,
// gathered in one row record per series. The graph controls, the chart
// graph's series building and the property editor (which edits them in
// place) all compile this header, so field order and widths are fixed.
//
// Every record but the row is plain data with one virtual operation,
// Serialize (the archive and the version pair of the file: file version and
// build), and is embedded by value. Rows are allocated, one per series, and
// owned by the graph's row array.
#include <cstdint>

#include "common/object_row.h"
#include "platform/framework/afx.h"
#include "platform/framework/afx_typed_array.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/visual_types.h"

// Whether a field added in build `build` is in a file of this version pair.
inline bool GraphFieldStored(UINT major, UINT minor, UINT build) { return major >= 51 && minor >= build; }

// The version pair every graph record is written with.
constexpr UINT GRAPH_FILE_VERSION = 51;
constexpr UINT GRAPH_FILE_BUILD = 468;

// A line or a border.
class PROP_GRAPH_PEN_BORDER_SETTINGS {
 public:
  PROP_GRAPH_PEN_BORDER_SETTINGS() { Init(1, 0, 0, 1, RGB(255, 0, 0), 1, 1); }
  void Init(BOOL visible, int end_style, int style, BOOL default_colour, COLORREF colour, int width, int space);
  void CopyFrom(const PROP_GRAPH_PEN_BORDER_SETTINGS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  int nEndStyle;
  int nStyle;
  BOOL bDefaultColour;
  COLORREF clrColour;
  int nWidth;
  int nSpace;
};

class PROP_GRAPH_SHADOW_SETTINGS {
 public:
  PROP_GRAPH_SHADOW_SETTINGS() { Init(RGB(255, 0, 0), 1, 1, 0, 0, 0, 0, 50); }
  void Init(COLORREF colour, BOOL default_colour, BOOL visible, BOOL clip, int horiz, int vert, int transparency,
            int blur);
  // The grey shadow most owners start from.
  void SetGrey() { Init(RGB(128, 128, 128), 1, 0, 0, 3, 3, 0, 50); }
  void CopyFrom(const PROP_GRAPH_SHADOW_SETTINGS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  COLORREF clrColour;
  BOOL bDefaultColour;
  BOOL bVisible;
  BOOL bClip;
  int nHorizSize;
  int nVertSize;
  int nTransparency;
  int nBlur;
};

// A brush.
class PROP_GRAPH_PATTERN_SETTINGS {
 public:
  PROP_GRAPH_PATTERN_SETTINGS() { Set(1, RGB(128, 128, 128), 1, RGB(128, 128, 128), 0, CString()); }
  void Set(BOOL default_colour, COLORREF colour, BOOL transparent, COLORREF back, int style, const CString& image);
  // The red solid brush most owners start from.
  void SetStandard() { Set(1, RGB(255, 0, 0), 0, RGB(255, 0, 0), 0, CString()); }
  void CopyFrom(const PROP_GRAPH_PATTERN_SETTINGS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bDefaultColour;
  COLORREF clrColour;
  BOOL bTransparent;
  COLORREF clrBackColour;
  int nStyle;
  CString strImage;
};

// A gradient with an optional inner gradient.
class PROP_GRAPH_GRADIENT_SETTINGS {
 public:
  PROP_GRAPH_GRADIENT_SETTINGS() { SetPlain(); }
  void Init(BOOL visible, BOOL sub_visible, int main1, int sub1, int main2, int main3, int main4, int sub2, int sub3,
            int sub4, int value5, int main5, int sub5, COLORREF main_c1, COLORREF main_c2, COLORREF main_c3,
            COLORREF sub_c1, COLORREF sub_c2, COLORREF sub_c3);
  void SetPlain();
  // The plain gradient with white first colours and the fifth value at 50.
  void SetSeries();
  void CopyFrom(const PROP_GRAPH_GRADIENT_SETTINGS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  BOOL bSubVisible;
  int nMainValue1, nSubValue1;
  int nMainValue2, nMainValue3, nMainValue4;
  int nSubValue2, nSubValue3, nSubValue4;
  int nValue5;
  int nMainValue5, nSubValue5;
  COLORREF clrMain1, clrMain2, clrMain3;
  COLORREF clrSub1, clrSub2, clrSub3;
};

// Places for settings not carried yet: a picture (and a format template)
// store eight empty groups, the legend nothing.
class PROP_GRAPH_PICTURE {
 public:
  void CopyFrom(const PROP_GRAPH_PICTURE&) {}
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);
};

class PROP_GRAPH_FORMAT_TEMPLATE {
 public:
  void CopyFrom(const PROP_GRAPH_FORMAT_TEMPLATE&) {}
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);
};

class PROP_GRAPH_LEGEND {
 public:
  void CopyFrom(const PROP_GRAPH_LEGEND&) {}
  virtual void Serialize(CArchive&, UINT&, UINT&) {}
};

// Frame and bevel of a label box.
class PROP_GRAPH_BORDER_SETTINGS {
 public:
  PROP_GRAPH_BORDER_SETTINGS() { Init(0, 0, 2, 16); }
  void Init(int bevel, BOOL round_frame, int bevel_size, int round_size);
  void CopyFrom(const PROP_GRAPH_BORDER_SETTINGS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  int nBevel;
  BOOL bRoundFrame;
  int nBevelSize;
  int nRoundSize;
  PROP_GRAPH_PEN_BORDER_SETTINGS penFrame;
};

// How data labels (the chart's marks) are shown.
class PROP_GRAPH_MARKS_STYLE {
 public:
  PROP_GRAPH_MARKS_STYLE() { Init(0, 0, 0, 0, 0, 1, 0, 2, 2); }
  void Init(BOOL visible, BOOL clipped, BOOL multi_line, BOOL font_series_colour, BOOL all_series_visible,
            int draw_every, int angle, int text_align, int style);
  void CopyFrom(const PROP_GRAPH_MARKS_STYLE& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  BOOL bClipped;
  BOOL bMultiLine;
  BOOL bFontSeriesColour;
  BOOL bAllSeriesVisible;
  int nDrawEvery;
  int nAngle;
  int nTextAlign;
  int nStyle;
};

class PROP_GRAPH_MARKS_MARGINS {
 public:
  PROP_GRAPH_MARKS_MARGINS() { Init(0, 20, 20, 5, 5); }
  void Init(int units, int left, int right, int top, int bottom);
  void CopyFrom(const PROP_GRAPH_MARKS_MARGINS& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  int nUnits;
  int nLeft;
  int nRight;
  int nTop;
  int nBottom;
};

// A point marker: the tip of a label's callout.
class PROP_GRAPH_SERIES_MARKS_POINTER {
 public:
  PROP_GRAPH_SERIES_MARKS_POINTER() { SetStandard(); }
  // Also resets the brush, pen, gradient and shadow to the standard sets.
  void Init(BOOL visible, BOOL three_d, BOOL dark_3d, BOOL inflate_margins, int reserved_a, int style, int width,
            int height, int transparency, int reserved_b);
  void SetStandard() { Init(0, 0, 1, 1, 0, 0, 4, 4, 0, 0); }
  // Everything but the two reserved integers.
  void CopyFrom(const PROP_GRAPH_SERIES_MARKS_POINTER& other);
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  BOOL b3D;
  BOOL bDark3D;
  BOOL bInflateMargins;
  int nReservedA;  // not stored
  int nStyle;
  int nWidth;
  int nHeight;
  int nTransparency;
  int nReservedB;  // not stored
  PROP_GRAPH_PATTERN_SETTINGS brush;
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
};

// The callout line from a label to its point.
class PROP_GRAPH_MARKS_ARROWS {
 public:
  PROP_GRAPH_MARKS_ARROWS() { Init(0, 8, 0, 8); }
  void Init(int arrow_head, int length, int distance, int size);
  void CopyFrom(const PROP_GRAPH_MARKS_ARROWS& other);
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  int nArrowHead;
  int nLength;
  int nDistance;
  int nSize;
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  PROP_GRAPH_SERIES_MARKS_POINTER pointer;
};

// The symbol drawn beside a label.
class PROP_GRAPH_MARKS_SYMBOL {
 public:
  PROP_GRAPH_MARKS_SYMBOL() { Init(0, 0, 0); }
  void Init(BOOL visible, BOOL transparent, int transparency);
  void CopyFrom(const PROP_GRAPH_MARKS_SYMBOL& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  BOOL bTransparent;
  int nTransparency;
  PROP_GRAPH_PATTERN_SETTINGS brush;
  PROP_GRAPH_BORDER_SETTINGS border;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
  PROP_GRAPH_PICTURE picture;
};

// The box behind a label.
class PROP_GRAPH_MARKS_BOXFORMAT {
 public:
  PROP_GRAPH_MARKS_BOXFORMAT() { Init(1, 0, 0, RGB(255, 255, 255)); }
  void Init(BOOL default_colour, BOOL transparent, int transparency, COLORREF colour);
  void CopyFrom(const PROP_GRAPH_MARKS_BOXFORMAT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bDefaultColour;
  BOOL bTransparent;
  int nTransparency;
  COLORREF clrColour;
  PROP_GRAPH_PATTERN_SETTINGS brush;
};

// Label text.
class PROP_GRAPH_TEXT {
 public:
  PROP_GRAPH_TEXT() { Init(0, 0); }
  // Also takes the system's icon-title font, black text and font option 1.
  void Init(int inter_char_spacing, BOOL outline_gradient);
  void CopyFrom(const PROP_GRAPH_TEXT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
  PROP_GRAPH_PEN_BORDER_SETTINGS penOutline;
  PROP_GRAPH_PICTURE picture;
  int nInterCharSpacing;
  BOOL bOutlineGradient;
  COLORREF clrFont;
  int nFontOption;
  LOGFONTW font;
};

// All data-label settings of one series.
class PROP_GRAPH_MARKS {
 public:
  PROP_GRAPH_MARKS();
  void CopyFrom(const PROP_GRAPH_MARKS& other);
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  PROP_GRAPH_MARKS_STYLE style;
  PROP_GRAPH_MARKS_ARROWS arrows;
  PROP_GRAPH_MARKS_SYMBOL symbol;
  PROP_GRAPH_MARKS_MARGINS margins;
  PROP_GRAPH_MARKS_BOXFORMAT box;
  PROP_GRAPH_BORDER_SETTINGS border;
  PROP_GRAPH_TEXT text;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
  PROP_GRAPH_PICTURE picture;
};

// Settings common to every series kind.
class PROP_GRAPH_SERIES_GENERAL {
 public:
  void CopyFrom(const PROP_GRAPH_SERIES_GENERAL& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bShowInLegend = 1;
  int nCursor = 3;
  int nDepth = 0;
  BOOL bAutoDepth = 1;
  int nHorizAxis = 1;
  BOOL bXDateTime = 0;
  int nVertAxis = 0;
  BOOL bYDateTime = 0;
  CString strValueFormat = u"#,##0.###";
  CString strPercentFormat = u"##0.## %";
  int nSort = 0;
};

// Point markers of point and line series.
class PROP_GRAPH_SERIES_POINT {
 public:
  PROP_GRAPH_SERIES_POINT();
  // The defaults of a series kind (the row's nSeriesType numbers); nothing
  // when they were the last applied.
  void SetDefaults(int kind);
  void CopyFrom(const PROP_GRAPH_SERIES_POINT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible = 0;
  BOOL b3D = 1;
  BOOL bDark3D = 1;
  BOOL bInflateMargins = 1;
  BOOL bColourEach = 0;
  BOOL bIgnoreNulls = 0;
  BOOL bDefaultColour = 0;
  BOOL bRandom = 0;
  int nWidth = 4;
  int nHeight = 4;
  int nTransparency = 0;
  int nSeriesKind = 0;
  int nStyle = 0;
  PROP_GRAPH_PATTERN_SETTINGS brush;
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
};

class PROP_GRAPH_SERIES_LINE_FORMAT {
 public:
  PROP_GRAPH_SERIES_LINE_FORMAT();
  void CopyFrom(const PROP_GRAPH_SERIES_LINE_FORMAT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  PROP_GRAPH_PEN_BORDER_SETTINGS penBorder;
  BOOL bDark3D = 1;
  BOOL bUseDefaultFill = 1;
  COLORREF clrColour = RGB(255, 0, 0);
  BOOL bColourEachPoint = 0;
  PROP_GRAPH_PATTERN_SETTINGS brush;
  BOOL bClickable = 0;
  int nHeight3D = 0;
  int nStack = 0;
  int nTreatNulls = 2;
  int nTransparency = 0;
  BOOL bStairs = 0;
  BOOL bInverted = 0;
  PROP_GRAPH_PEN_BORDER_SETTINGS penOutline;
  BOOL bColourEachLine = 0;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
};

// Bar and horizontal-bar series.
class PROP_GRAPH_SERIES_BAR_FORMAT {
 public:
  PROP_GRAPH_SERIES_BAR_FORMAT();
  void CopyFrom(const PROP_GRAPH_SERIES_BAR_FORMAT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bColourEach = 1;
  BOOL bDarkBar3DSides = 1;
  BOOL bBarSideMargins = 0;
  BOOL bAutoMarkPosition = 1;
  BOOL bDefaultColour = 1;
  BOOL bAutoBarSize = 0;
  int nStyle = 0;
  int nTransparency = 0;
  int nDarkBorder = 70;
  int nBarDepthPercent = 100;
  int nBarWidthPercent = 20;
  int nBarOffsetPercent = 0;
  COLORREF clrColour = RGB(255, 0, 0);
  PROP_GRAPH_PATTERN_SETTINGS brush;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
  PROP_GRAPH_PEN_BORDER_SETTINGS penBorder;
  PROP_GRAPH_PEN_BORDER_SETTINGS penTickLines;
};

// Stacking of bar series.
class PROP_GRAPH_SERIES_STACK {
 public:
  PROP_GRAPH_SERIES_STACK() { Init(0, 1, 0, 0); }
  void Init(int stack, BOOL use_origin, int origin, int stack_group);
  void CopyFrom(const PROP_GRAPH_SERIES_STACK& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  int nStack;
  BOOL bUseOrigin;
  double dOrigin;
  int nStackGroup;
};

class PROP_GRAPH_SERIES_GANTT_FORMAT {
 public:
  void CopyFrom(const PROP_GRAPH_SERIES_GANTT_FORMAT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  COLORREF clrColour = RGB(255, 0, 0);
  BOOL bDefaultColour = 1;
  BOOL bAutoHeight = 1;
  BOOL bColourEach = 1;
  int nTransparency = 0;
  int nHeight = 6;
  PROP_GRAPH_PEN_BORDER_SETTINGS penConnectingLines;
};

class PROP_GRAPH_SERIES_PIE_FORMAT {
 public:
  PROP_GRAPH_SERIES_PIE_FORMAT();
  void CopyFrom(const PROP_GRAPH_SERIES_PIE_FORMAT& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  int nExplodeBiggest = 0;
  int nTotalAngle = 360;
  int nDarkBorder = 0;
  BOOL bDark3D = 1;
  BOOL bPatterns = 0;
  PROP_GRAPH_PEN_BORDER_SETTINGS penBorder;
  int nMultiplePies = 0;
  PROP_GRAPH_GRADIENT_SETTINGS gradient;
  int nGradientBright = 0;
  int nGroupSlices = 0;
  float fGroupValue = 0.0f;
  CString strGroupLabel;
  PROP_GRAPH_LEGEND legend;
  BOOL bColourEachSlice = 1;
  int nPalette = 8;
  BOOL bDefaultColour = 1;
  COLORREF clrColour = RGB(255, 0, 0);
  BOOL bAutoMarkPosition = 1;
  BOOL bVerticalCenterCallout = 0;
  int nCalloutLegSize = 0;
};

// The circular shape of pie series.
class PROP_GRAPH_FORMAT_CIRCLED {
 public:
  PROP_GRAPH_FORMAT_CIRCLED() { Init(0, 0, 90, 0, 1, 0, 1); }
  // Also makes the shadow the grey shadow.
  void Init(BOOL circled, BOOL three_d, int rotation, int horiz_radius, BOOL auto_horiz, int vert_radius,
            BOOL auto_vert);
  void CopyFrom(const PROP_GRAPH_FORMAT_CIRCLED& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bCircled;
  BOOL b3D;
  int nRotation;
  int nHorizRadius;
  BOOL bAutoHorizRadius;
  int nVertRadius;
  BOOL bAutoVertRadius;
  PROP_GRAPH_SHADOW_SETTINGS shadow;
};

class PROP_GRAPH_FORMAT_AREA {
 public:
  PROP_GRAPH_FORMAT_AREA() { Init(0, 0, 0, 1, 2, 0, 1, RGB(255, 0, 0), 0, 0, 0, 0); }
  // Also makes both brushes the standard brush and both pens the standard
  // pen.
  void Init(BOOL stairs, BOOL inverted, int transparency, BOOL dark_3d, int treat_nulls, BOOL colour_each,
            BOOL default_colour, COLORREF colour, int multiple_areas, BOOL use_origin, int origin, int stack_group);
  void CopyFrom(const PROP_GRAPH_FORMAT_AREA& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bStairs;
  BOOL bInverted;
  PROP_GRAPH_PATTERN_SETTINGS brush;
  PROP_GRAPH_PEN_BORDER_SETTINGS penBorder;
  PROP_GRAPH_PATTERN_SETTINGS brushTop;
  PROP_GRAPH_PEN_BORDER_SETTINGS penAreaLines;
  int nTransparency;
  BOOL bDark3D;
  int nTreatNulls;
  BOOL bColourEach;
  BOOL bDefaultColour;
  COLORREF clrColour;
  int nMultipleAreas;
  BOOL bUseOrigin;
  int nOrigin;
  int nStackGroup;
};

class PROP_GRAPH_FORMAT_FAST_LINE {
 public:
  PROP_GRAPH_FORMAT_FAST_LINE() { Init(1, 0, RGB(255, 0, 0), 1, 1, 1, 0, 0, 0, 2, 1); }
  void Init(BOOL visible, int style, COLORREF colour, BOOL default_colour, int width, int space, int end_style,
            BOOL stairs, BOOL inverted, int treat_nulls, BOOL draw_all);
  void CopyFrom(const PROP_GRAPH_FORMAT_FAST_LINE& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  BOOL bVisible;
  int nStyle;
  COLORREF clrColour;
  BOOL bDefaultColour;
  int nWidth;
  int nSpace;
  int nEndStyle;
  BOOL bStairs;
  BOOL bInverted;
  int nTreatNulls;
  BOOL bDrawAll;
};

class PROP_GRAPH_FORMAT_HIGH_LOW {
 public:
  PROP_GRAPH_FORMAT_HIGH_LOW() { Init(RGB(255, 0, 0), 0, 0, 1); }
  // Also resets the option, the pens (the lines' pen black) and the brushes.
  void Init(COLORREF colour, BOOL colour_each, int transparency, BOOL default_colour);
  void CopyFrom(const PROP_GRAPH_FORMAT_HIGH_LOW& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  PROP_GRAPH_PEN_BORDER_SETTINGS penLines;
  PROP_GRAPH_PEN_BORDER_SETTINGS penHigh;
  PROP_GRAPH_PEN_BORDER_SETTINGS penLow;
  PROP_GRAPH_PATTERN_SETTINGS brushHigh;
  PROP_GRAPH_PATTERN_SETTINGS brushLow;
  COLORREF clrColour;
  BOOL bColourEach;
  BOOL bDefaultColour;
  int nTransparency;
  int nHighLowOption;
};

// Arrow series: held, copied and stored; no graph draws arrows.
class PROP_GRAPH_SERIES_ARROW {
 public:
  PROP_GRAPH_SERIES_ARROW() { Init(0, 1, 4, 4, 50, RGB(255, 0, 0), 0, 1); }
  // Also empties both strings and resets the pen and the brush.
  void Init(BOOL colour_each, BOOL use_default_fill, int width, int height, int size_percent, COLORREF colour,
            int transparency, int arrow_option);
  void CopyFrom(const PROP_GRAPH_SERIES_ARROW& other) { *this = other; }
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  PROP_GRAPH_PEN_BORDER_SETTINGS penBorder;
  PROP_GRAPH_PATTERN_SETTINGS brush;
  BOOL bColourEach;
  BOOL bUseDefaultFill;
  int nWidth;
  int nHeight;
  int nSizePercent;
  int nTransparency;
  CString strEndXValues;
  CString strEndYValues;
  int nArrowOption;
  COLORREF clrColour;
};

// Series kinds of a row (the chart's series class numbers).
enum GraphSeriesKind {
  GRAPH_SERIES_LINE = 0,
  GRAPH_SERIES_BAR = 1,
  GRAPH_SERIES_HORIZ_BAR = 2,
  GRAPH_SERIES_AREA = 3,
  GRAPH_SERIES_POINT = 4,
  GRAPH_SERIES_PIE = 5,
  GRAPH_SERIES_FAST_LINE = 6,
  GRAPH_SERIES_SHAPE = 7,
  GRAPH_SERIES_GANTT = 8,
  GRAPH_SERIES_BUBBLE = 9,
  GRAPH_SERIES_HIGH_LOW = 32,
  GRAPH_SERIES_BANDS = 1000,
};

constexpr int GRAPH_ROW_COLOURS = 16;
constexpr int GRAPH_ROW_BANDS = 8;

// One series of a graph: what is plotted and how.
class PROP_GRAPH_ROW : public COBJECT_ROW {
  DECLARE_DYNAMIC(PROP_GRAPH_ROW)

 public:
  PROP_GRAPH_ROW() { Reset(); }
  PROP_GRAPH_ROW(const CString& variable, int right_axis, int line_width);
  ~PROP_GRAPH_ROW() override = default;

  // Every field of the row its reset value; the nested records stay.
  void Reset();
  void CopyFrom(const PROP_GRAPH_ROW& other);
  // A new row equal to this one; the caller owns it.
  PROP_GRAPH_ROW* Clone() const;
  using CObject::Serialize;
  virtual void Serialize(CArchive& ar, UINT& major, UINT& minor);

  COLORREF arrColourSequence[GRAPH_ROW_COLOURS];
  BOOL bDefaultColours;
  COLORREF arrBandColours[GRAPH_ROW_BANDS];
  int arrBandPercent[GRAPH_ROW_BANDS];
  int nGraphRuns;  // 0 all runs, 1 run number, 2 run name, 3 active run only
  int nRunToShow;
  CString strCustomTitle;
  CString strYParameter;
  CString strYParameter2;
  CString strExtraText;
  CString strRunName;
  int nSubscriptExpansion;  // 0 all, 1 selected, 2 single elements
  int nExtra1, nExtra2, nExtra3, nExtra4, nExtra5, nExtra6;
  int nExtraOption;
  BOOL bRightAxis;
  int nLineWidth;
  int nLineStyle;
  CString strCustomXLabels;
  CString strCustomPointLabel;
  CString strXParameter;
  int nExtraInt2;
  BOOL bShowWorkbenchVariable;
  BOOL bShowWorkbenchVariable2;
  int nSeriesType;  // GraphSeriesKind
  COLORREF clrBoundsFill;
  COLORREF clrUpperBound, clrLowerBound;
  int nUpperBoundStyle, nLowerBoundStyle;
  int nBoundsBrushStyle;
  BOOL bDefaultBoundsFill, bDefaultUpperColour, bDefaultLowerColour;
  BOOL bShowBounds;
  int nBoundsTransparency;
  int nUpperBoundType, nLowerBoundType;  // 0 multiplier, 1 value, 2 parameter
  int nUpperBoundValue, nLowerBoundValue;
  CString strUpperBoundPercent, strLowerBoundPercent;
  int nUpperLineWidth, nLowerLineWidth;
  int nReservedC;
  int nExtra7;
  int nExtraOption2;
  int nExtraOption3;
  BOOL bExtraFlag;
  PROP_GRAPH_PEN_BORDER_SETTINGS arrPens[7];
  PROP_GRAPH_SHADOW_SETTINGS arrShadows[6];
  int nExtraA, nExtraB, nExtraC;
  BOOL bExtraA, bExtraB, bExtraC;
  PROP_GRAPH_SERIES_POINT point;
  PROP_GRAPH_SERIES_GENERAL general;
  PROP_GRAPH_SERIES_LINE_FORMAT line;
  PROP_GRAPH_SERIES_BAR_FORMAT bar;
  PROP_GRAPH_SERIES_GANTT_FORMAT gantt;
  PROP_GRAPH_SERIES_PIE_FORMAT pie;
  PROP_GRAPH_SERIES_ARROW arrow;
  PROP_GRAPH_FORMAT_TEMPLATE arrTemplates[10];
  PROP_GRAPH_MARKS marks;
  CString strXOffset;
  CString strXMultiplier;
  int nPlotOrder;
  PROP_GRAPH_SERIES_STACK stack;
  PROP_GRAPH_FORMAT_CIRCLED circled;
  PROP_GRAPH_FORMAT_AREA area;
  PROP_GRAPH_FORMAT_FAST_LINE fastLine;
  PROP_GRAPH_FORMAT_HIGH_LOW highLow;
  int nSeriesMode;  // 0 every value, 1 the value at the display time
};

// A graph's rows, owned through the pointers (the owner deletes them).
using CGraphRowArray = CTypedPtrArray<CObArray, PROP_GRAPH_ROW*>;

// Deletes every row of `rows` and empties it.
void DeleteGraphRows(CGraphRowArray& rows);
