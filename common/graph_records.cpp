// Construction, initialisation and copying of the graph formatting records.
#include "common/graph_records.h"

#include "platform/win32/metrics.h"

// Gives rows the run-time class information IsKindOf needs, but not creation by class, which would
// take IMPLEMENT_DYNCREATE.
IMPLEMENT_DYNAMIC(PROP_GRAPH_ROW, CObject)

void PROP_GRAPH_PEN_BORDER_SETTINGS::Init(BOOL visible, int end_style, int style, BOOL default_colour,
                                          COLORREF colour, int width, int space) {
  // BOOL is an int, so a call with two arguments swapped still compiles. The same holds for the
  // other Init methods below; check the callers when an order changes.
  bVisible = visible, nEndStyle = end_style, nStyle = style, bDefaultColour = default_colour;
  clrColour = colour, nWidth = width, nSpace = space;
}

void PROP_GRAPH_SHADOW_SETTINGS::Init(COLORREF colour, BOOL default_colour, BOOL visible, BOOL clip, int horiz,
                                      int vert, int transparency, int blur) {
  clrColour = colour, bDefaultColour = default_colour, bVisible = visible, bClip = clip;
  nHorizSize = horiz, nVertSize = vert, nTransparency = transparency, nBlur = blur;
}

void PROP_GRAPH_PATTERN_SETTINGS::Set(BOOL default_colour, COLORREF colour, BOOL transparent, COLORREF back,
                                      int style, const CString& image) {
  bDefaultColour = default_colour, clrColour = colour, bTransparent = transparent, clrBackColour = back;
  nStyle = style, strImage = image;
}

void PROP_GRAPH_GRADIENT_SETTINGS::Init(BOOL visible, BOOL sub_visible, int main1, int sub1, int main2, int main3,
                                        int main4, int sub2, int sub3, int sub4, int value5, int main5, int sub5,
                                        COLORREF main_c1, COLORREF main_c2, COLORREF main_c3, COLORREF sub_c1,
                                        COLORREF sub_c2, COLORREF sub_c3) {
  bVisible = visible, bSubVisible = sub_visible;
  // The arguments do not run in numeric order: main and sub values are mixed, and value5 stands
  // before main5 and sub5.
  nMainValue1 = main1, nSubValue1 = sub1, nMainValue2 = main2, nMainValue3 = main3, nMainValue4 = main4;
  nSubValue2 = sub2, nSubValue3 = sub3, nSubValue4 = sub4, nValue5 = value5, nMainValue5 = main5, nSubValue5 = sub5;
  clrMain1 = main_c1, clrMain2 = main_c2, clrMain3 = main_c3, clrSub1 = sub_c1, clrSub2 = sub_c2, clrSub3 = sub_c3;
}

void PROP_GRAPH_GRADIENT_SETTINGS::SetPlain() {
  const COLORREF red = RGB(255, 0, 0);
  // Counted out, the two 50s land in nMainValue4 and nSubValue4. The other numbers are 0, both
  // visibility flags are off and the six colours are red.
  Init(0, 0, 0, 0, 0, 0, 50, 0, 0, 50, 0, 0, 0, red, red, red, red, red, red);
}

void PROP_GRAPH_GRADIENT_SETTINGS::SetSeries() {
  // SetPlain writes nValue5 and the colours too, so the changes have to follow it. The gradient
  // stays invisible, with clrMain1 and clrSub1 white and the other four colours red.
  SetPlain();
  nValue5 = 50;
  clrMain1 = clrSub1 = RGB(255, 255, 255);
}

void PROP_GRAPH_BORDER_SETTINGS::Init(int bevel, BOOL round_frame, int bevel_size, int round_size) {
  nBevel = bevel, bRoundFrame = round_frame, nBevelSize = bevel_size, nRoundSize = round_size;
  // The frame pen goes back to its constructed state, so settings made on it before Init are lost.
  penFrame = PROP_GRAPH_PEN_BORDER_SETTINGS();
}

void PROP_GRAPH_MARKS_STYLE::Init(BOOL visible, BOOL clipped, BOOL multi_line, BOOL font_series_colour,
                                  BOOL all_series_visible, int draw_every, int angle, int text_align, int style) {
  bVisible = visible, bClipped = clipped, bMultiLine = multi_line, bFontSeriesColour = font_series_colour;
  bAllSeriesVisible = all_series_visible, nDrawEvery = draw_every, nAngle = angle, nTextAlign = text_align;
  nStyle = style;
}

// The order is left, right, top, bottom, unlike the left, top, right, bottom of a RECT.
void PROP_GRAPH_MARKS_MARGINS::Init(int units, int left, int right, int top, int bottom) {
  nUnits = units, nLeft = left, nRight = right, nTop = top, nBottom = bottom;
}

void PROP_GRAPH_SERIES_MARKS_POINTER::Init(BOOL visible, BOOL three_d, BOOL dark_3d, BOOL inflate_margins,
                                           int reserved_a, int style, int width, int height, int transparency,
                                           int reserved_b) {
  bVisible = visible, b3D = three_d, bDark3D = dark_3d, bInflateMargins = inflate_margins;
  nReservedA = reserved_a, nStyle = style, nWidth = width, nHeight = height, nTransparency = transparency;
  nReservedB = reserved_b;
  // The nested parts are reset whatever the arguments say, so adjust brush, pen, gradient and
  // shadow after Init.
  brush.SetStandard();
  pen = PROP_GRAPH_PEN_BORDER_SETTINGS();
  gradient.SetSeries();
  shadow.SetGrey();
}

void PROP_GRAPH_SERIES_MARKS_POINTER::CopyFrom(const PROP_GRAPH_SERIES_MARKS_POINTER& other) {
  // Plain assignment would also copy the two reserved words, which belong to the target, so they
  // are saved around it. Code that copies this record as part of a larger one has to come through
  // here to keep that rule.
  const int a = nReservedA, b = nReservedB;
  *this = other;
  nReservedA = a, nReservedB = b;
}

void PROP_GRAPH_MARKS_ARROWS::Init(int arrow_head, int length, int distance, int size) {
  nArrowHead = arrow_head, nLength = length, nDistance = distance, nSize = size;
  pen = PROP_GRAPH_PEN_BORDER_SETTINGS();
  pointer.SetStandard();
}

void PROP_GRAPH_MARKS_ARROWS::CopyFrom(const PROP_GRAPH_MARKS_ARROWS& other) {
  // Copied field by field so that the pointer goes through its own CopyFrom and keeps its reserved
  // words. A field added to this record needs adding here as well.
  nArrowHead = other.nArrowHead, nLength = other.nLength, nDistance = other.nDistance, nSize = other.nSize;
  pen.CopyFrom(other.pen);
  pointer.CopyFrom(other.pointer);
}

void PROP_GRAPH_MARKS_SYMBOL::Init(BOOL visible, BOOL transparent, int transparency) {
  bVisible = visible, bTransparent = transparent, nTransparency = transparency;
  brush.SetStandard();
  border = PROP_GRAPH_BORDER_SETTINGS();
  gradient.SetSeries();
  shadow.SetGrey();
}

void PROP_GRAPH_MARKS_BOXFORMAT::Init(BOOL default_colour, BOOL transparent, int transparency, COLORREF colour) {
  bDefaultColour = default_colour, bTransparent = transparent, nTransparency = transparency, clrColour = colour;
  // Default colour on, white, not transparent, black background colour, style 0 and no image.
  brush.Set(1, RGB(255, 255, 255), 0, 0, 0, CString());
}

void PROP_GRAPH_TEXT::Init(int inter_char_spacing, BOOL outline_gradient) {
  nInterCharSpacing = inter_char_spacing, bOutlineGradient = outline_gradient;
  // Cleared first, so a failed system call leaves a zeroed font and not the previous one.
  font = LOGFONTW{};
  // The font is the user's setting for icon titles, so a fresh text record can differ from one
  // machine to another.
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0);
  clrFont = 0;
  nFontOption = 1;
  gradient.SetSeries();
  shadow.SetGrey();
  penOutline = PROP_GRAPH_PEN_BORDER_SETTINGS();
  // These two changes must follow the pen's reset, which would undo them.
  penOutline.bVisible = 0;
  penOutline.clrColour = 0;
}

// The other parts keep what their own construction gave them.
PROP_GRAPH_MARKS::PROP_GRAPH_MARKS() {
  gradient.SetSeries();
  shadow.SetGrey();
}

void PROP_GRAPH_MARKS::CopyFrom(const PROP_GRAPH_MARKS& other) {
  // Each part is copied by its own CopyFrom. That matters for the arrows, whose pointer keeps its
  // reserved words on the way; a plain assignment of the whole record would replace them.
  style.CopyFrom(other.style);
  arrows.CopyFrom(other.arrows);
  symbol.CopyFrom(other.symbol);
  margins.CopyFrom(other.margins);
  box.CopyFrom(other.box);
  border.CopyFrom(other.border);
  text.CopyFrom(other.text);
  gradient.CopyFrom(other.gradient);
  shadow.CopyFrom(other.shadow);
}

PROP_GRAPH_SERIES_POINT::PROP_GRAPH_SERIES_POINT() {
  // A value other than 0, so that the early return in SetDefaults does not skip the first set-up.
  nSeriesKind = -1;
  SetDefaults(0);
}

void PROP_GRAPH_SERIES_POINT::SetDefaults(int kind) {
  // Asking for the current kind again changes nothing, so edits to the point survive. It follows
  // that this call cannot restore the defaults of the kind already set.
  if (kind == nSeriesKind) return;
  nSeriesKind = kind;
  brush.SetStandard();
  pen = PROP_GRAPH_PEN_BORDER_SETTINGS();
  gradient.SetSeries();
  shadow.SetGrey();
  // The fields every kind with markers of its own starts from.
  auto common = [this](BOOL visible, int style, BOOL inflate, BOOL default_colour, BOOL random, BOOL colour_each) {
    bVisible = visible, nStyle = style, bInflateMargins = inflate, bDefaultColour = default_colour;
    bRandom = random, bColourEach = colour_each;
    nTransparency = 0, bIgnoreNulls = 0, bDark3D = 1, b3D = 1;
  };
  switch (kind) {
    case GRAPH_SERIES_LINE:
      // Line markers start hidden but already have a size of 4 by 4, ready for when they are
      // switched on.
      common(0, 0, 1, 0, 0, 0);
      nWidth = 4, nHeight = 4;
      break;
    case GRAPH_SERIES_BAR:
    case GRAPH_SERIES_HORIZ_BAR:
    case GRAPH_SERIES_AREA:
    case GRAPH_SERIES_PIE:
    case GRAPH_SERIES_FAST_LINE:
      // For these kinds the marker fields other than bRandom stay as the previous kind left them.
      // Coming from a bubble, bRandom drops from 1 to 0 while width and height remain 10. Brush,
      // pen, gradient and shadow were reset above.
      bRandom = 0;
      break;
    case GRAPH_SERIES_POINT:
      common(1, 0, 1, 1, 0, 0);
      nWidth = 4;
      break;
    case GRAPH_SERIES_GANTT:
      common(1, 0, 1, 0, 0, 1);
      nWidth = 4, nHeight = 4;
      break;
    case GRAPH_SERIES_BUBBLE:
      // The one kind here that starts with style 1, random on and margins not inflated.
      common(1, 1, 0, 1, 1, 1);
      nWidth = 10, nHeight = 10;
      break;
    default:
      // An unlisted kind is still recorded in nSeriesKind and gets the four reset parts, but its
      // marker fields are left alone.
      break;
  }
}

PROP_GRAPH_SERIES_LINE_FORMAT::PROP_GRAPH_SERIES_LINE_FORMAT() {
  brush.SetStandard();
  // Changes visibility alone; the outline's colour, width and style keep their constructed values.
  penOutline.bVisible = 0;
  shadow.SetGrey();
  gradient.SetSeries();
}

PROP_GRAPH_SERIES_BAR_FORMAT::PROP_GRAPH_SERIES_BAR_FORMAT() {
  brush.SetStandard();
  gradient.SetSeries();
  shadow.SetGrey();
}

void PROP_GRAPH_SERIES_STACK::Init(int stack, BOOL use_origin, int origin, int stack_group) {
  nStack = stack, bUseOrigin = use_origin, dOrigin = origin, nStackGroup = stack_group;
}

PROP_GRAPH_SERIES_PIE_FORMAT::PROP_GRAPH_SERIES_PIE_FORMAT() {
  // Black is set explicitly here, while the other fields of the border pen stay as constructed.
  penBorder.clrColour = 0;
  gradient.SetSeries();
}

void PROP_GRAPH_FORMAT_CIRCLED::Init(BOOL circled, BOOL three_d, int rotation, int horiz_radius, BOOL auto_horiz,
                                     int vert_radius, BOOL auto_vert) {
  bCircled = circled, b3D = three_d, nRotation = rotation, nHorizRadius = horiz_radius;
  bAutoHorizRadius = auto_horiz, nVertRadius = vert_radius, bAutoVertRadius = auto_vert;
  // The shadow is reset along with the plain fields, so set a custom shadow after Init.
  shadow.SetGrey();
}

void PROP_GRAPH_FORMAT_AREA::Init(BOOL stairs, BOOL inverted, int transparency, BOOL dark_3d, int treat_nulls,
                                  BOOL colour_each, BOOL default_colour, COLORREF colour, int multiple_areas,
                                  BOOL use_origin, int origin, int stack_group) {
  bStairs = stairs, bInverted = inverted, nTransparency = transparency, bDark3D = dark_3d;
  nTreatNulls = treat_nulls, bColourEach = colour_each, bDefaultColour = default_colour, clrColour = colour;
  nMultipleAreas = multiple_areas, bUseOrigin = use_origin, nOrigin = origin, nStackGroup = stack_group;
  // Both brushes and both pens return to their defaults, so customise them after Init, not before.
  brush.SetStandard();
  brushTop.SetStandard();
  penBorder = PROP_GRAPH_PEN_BORDER_SETTINGS();
  penAreaLines = PROP_GRAPH_PEN_BORDER_SETTINGS();
}

void PROP_GRAPH_FORMAT_FAST_LINE::Init(BOOL visible, int style, COLORREF colour, BOOL default_colour, int width,
                                       int space, int end_style, BOOL stairs, BOOL inverted, int treat_nulls,
                                       BOOL draw_all) {
  // The line is described by the record's own fields, so no nested pen or brush is reset here,
  // unlike in the area and high-low records.
  bVisible = visible, nStyle = style, clrColour = colour, bDefaultColour = default_colour, nWidth = width;
  nSpace = space, nEndStyle = end_style, bStairs = stairs, bInverted = inverted, nTreatNulls = treat_nulls;
  bDrawAll = draw_all;
}

void PROP_GRAPH_FORMAT_HIGH_LOW::Init(COLORREF colour, BOOL colour_each, int transparency, BOOL default_colour) {
  clrColour = colour, bColourEach = colour_each, nTransparency = transparency, bDefaultColour = default_colour;
  // Not an argument: each Init puts this back to 32, so a different option must be set afterwards.
  nHighLowOption = 32;
  penLines = PROP_GRAPH_PEN_BORDER_SETTINGS();
  // Black applies to penLines alone; penHigh and penLow keep the constructed pen colour.
  penLines.clrColour = 0;
  penHigh = PROP_GRAPH_PEN_BORDER_SETTINGS();
  penLow = PROP_GRAPH_PEN_BORDER_SETTINGS();
  brushHigh.SetStandard();
  brushLow.SetStandard();
}

void PROP_GRAPH_SERIES_ARROW::Init(BOOL colour_each, BOOL use_default_fill, int width, int height, int size_percent,
                                   COLORREF colour, int transparency, int arrow_option) {
  bColourEach = colour_each, bUseDefaultFill = use_default_fill, nWidth = width, nHeight = height;
  nSizePercent = size_percent, clrColour = colour, nTransparency = transparency, nArrowOption = arrow_option;
  // Init also drops the names or texts held for the end points, so fill them in afterwards.
  strEndXValues.Empty();
  strEndYValues.Empty();
  penBorder = PROP_GRAPH_PEN_BORDER_SETTINGS();
  brush.SetStandard();
}

// --- rows

namespace {

// Reset uses this table twice: whole for the colour sequence, and its first GRAPH_ROW_BANDS
// entries for the bands. Reordering it changes both.
constexpr COLORREF kRowColours[GRAPH_ROW_COLOURS] = {
    RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(255, 255, 0), RGB(0, 0, 255),   RGB(255, 255, 255), RGB(128, 128, 128),
    RGB(255, 0, 255), RGB(0, 128, 128), RGB(0, 0, 128),   RGB(128, 0, 0),   RGB(0, 255, 0),     RGB(128, 128, 0),
    RGB(128, 0, 128), RGB(0, 255, 255), RGB(0, 0, 0),     RGB(192, 220, 192)};
constexpr int kBandPercent[GRAPH_ROW_BANDS] = {50, 75, 95, 0, 0, 0, 0, 0};

}  // namespace

PROP_GRAPH_ROW::PROP_GRAPH_ROW(const CString& variable, int right_axis, int line_width) {
  // Reset empties both Y parameters and zeroes the axis and line width, so it must run before the
  // arguments are stored.
  Reset();
  strYParameter = variable;
  strYParameter2 = variable;
  bRightAxis = right_axis;
  nLineWidth = line_width;
}

void PROP_GRAPH_ROW::Reset() {
  for (int i = 0; i < GRAPH_ROW_COLOURS; ++i) arrColourSequence[i] = kRowColours[i];
  bDefaultColours = 1;
  // Band 0 gets red and 50, band 1 RGB(0, 128, 0) and 75, band 2 yellow and 95; the later bands
  // have a colour but 0 percent.
  for (int i = 0; i < GRAPH_ROW_BANDS; ++i) arrBandColours[i] = kRowColours[i], arrBandPercent[i] = kBandPercent[i];
  nGraphRuns = 0;
  nRunToShow = 1;
  strCustomTitle.Empty();
  strYParameter.Empty();
  strYParameter2.Empty();
  strExtraText.Empty();
  strRunName.Empty();
  nSubscriptExpansion = 1;
  nExtra1 = nExtra2 = nExtra3 = nExtra4 = nExtra5 = nExtra6 = 0;
  nExtraOption = 1;
  bRightAxis = 0;
  nLineWidth = 0;
  nLineStyle = 0;
  strCustomXLabels.Empty();
  strCustomPointLabel.Empty();
  strXParameter = u"Time";
  nExtraInt2 = 0;
  bShowWorkbenchVariable = bShowWorkbenchVariable2 = 0;
  nSeriesType = GRAPH_SERIES_LINE;
  clrBoundsFill = clrUpperBound = clrLowerBound = 0;
  nUpperBoundStyle = nLowerBoundStyle = 0;
  nBoundsBrushStyle = 0;
  bDefaultBoundsFill = bDefaultUpperColour = bDefaultLowerColour = 1;
  // The bounds start switched off; the transparency, values and line widths set around here are
  // what they begin with once shown.
  bShowBounds = 0;
  nBoundsTransparency = 60;
  nUpperBoundType = nLowerBoundType = 0;
  nUpperBoundValue = nLowerBoundValue = 10;
  strUpperBoundPercent.Empty();
  strLowerBoundPercent.Empty();
  nUpperLineWidth = nLowerLineWidth = 1;
  nReservedC = 0;
  nExtra7 = 0;
  nExtraOption2 = 1;
  nExtraOption3 = 0;
  bExtraFlag = 1;
  // Assigning fresh records also discards any changes made to individual pens and shadows of the
  // row.
  for (auto& pen : arrPens) pen = PROP_GRAPH_PEN_BORDER_SETTINGS();
  for (auto& shadow : arrShadows) shadow = PROP_GRAPH_SHADOW_SETTINGS();
  nExtraA = nExtraB = nExtraC = 0;
  bExtraA = bExtraB = bExtraC = 0;
  // Offset and multiplier are held as text, so they start as "0" and "1" and not as empty strings.
  strXOffset = u"0";
  strXMultiplier = u"1";
  nPlotOrder = 0;
  nSeriesMode = 0;
}

void PROP_GRAPH_ROW::CopyFrom(const PROP_GRAPH_ROW& other) {
  if (&other == this) return;
  // Every member copies whole but the marks' callout marker, whose two
  // reserved words stay the row's own.
  PROP_GRAPH_MARKS marks_before = marks;
  *this = other;
  // The assignment has just brought in the source's reserved words. The old marks are therefore
  // put back and the copied ones applied through CopyFrom, which passes through arrows to the
  // pointer. If the row held 7 and the source 1, the word goes from 7 to 1, back to 7, and stays
  // 7.
  PROP_GRAPH_MARKS copied = marks;
  marks = marks_before;
  marks.CopyFrom(copied);
}

// The caller owns the new row and must delete it, for example through DeleteGraphRows. The
// marker's two reserved words come from the new row's construction, not from this row.
PROP_GRAPH_ROW* PROP_GRAPH_ROW::Clone() const {
  auto* row = new PROP_GRAPH_ROW;
  row->CopyFrom(*this);
  return row;
}

void DeleteGraphRows(CGraphRowArray& rows) {
  // The array holds plain pointers and RemoveAll frees no rows, so each is deleted first. Every
  // entry must come from new and appear once; a null entry does no harm. Emptying the array
  // afterwards leaves no dangling pointers in it.
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) delete rows[i];
  rows.RemoveAll();
}
