// The stored form of the graph formatting records: typed groups for the
// records that grew over the builds, plain fields for the rest, and nested
// records where each owner says, some only from the build that added them.
#include <algorithm>

#include "common/delvo_utilities.h"
#include "common/graph_records.h"
#include "common/typed_groups.h"

namespace {

using K = GroupKind;

// The four groups between the flags and the strings that most records leave
// empty: floats, doubles, 32-bit values, byte blocks.
void empty_middle(CArchive& ar) { SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes); }

// A plain run of 32-bit fields.
template <class... T>
void plain(CArchive& ar, T&... fields) {
  // The fold over the comma operator runs left to right, so the order of the arguments is the
  // stored order, for loading and saving alike. Strings go through here as well as numbers, each
  // by its own archive operator.
  if (ar.IsStoring())
    (void(ar << fields), ...);
  else
    (void(ar >> fields), ...);
}

template <class T>
void plain_value(CArchive& ar, T& field) {
  if (ar.IsStoring())
    ar << field;
  else
    ar >> field;
}

}  // namespace

// The kinds and their order are the format: integers, flags, four empty groups, then the colour,
// with no string group after it. Saving and loading run the same calls, so moving a field inside a
// group would load files written earlier into the wrong member.
void PROP_GRAPH_PEN_BORDER_SETTINGS::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nEndStyle, nStyle, nWidth, nSpace);
  SerializeGroup(ar, K::Flag, bVisible, bDefaultColour);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
}

void PROP_GRAPH_SHADOW_SETTINGS::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nHorizSize, nVertSize, nTransparency, nBlur);
  SerializeGroup(ar, K::Flag, bDefaultColour, bVisible, bClip);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
}

void PROP_GRAPH_PATTERN_SETTINGS::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nStyle);
  SerializeGroup(ar, K::Flag, bDefaultColour, bTransparent);
  // The string group stands directly after the 32-bit values and ahead of the colours, and there
  // is no byte-block group. empty_middle cannot be used here: it would put in a fourth empty group
  // that stored patterns do not have.
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32);
  SerializeGroup(ar, K::String, strImage);
  SerializeGroup(ar, K::Colour, clrColour, clrBackColour);
}

void PROP_GRAPH_GRADIENT_SETTINGS::Serialize(CArchive& ar, UINT&, UINT&) {
  // The order is not numeric: nSubValue1 comes before nMainValue2, and nValue5 between nSubValue4
  // and nMainValue5. The position in the call, not the number in the name, says which stored
  // integer a member gets.
  SerializeGroup(ar, K::Int, nMainValue1, nSubValue1, nMainValue2, nMainValue3, nMainValue4, nSubValue2, nSubValue3,
                 nSubValue4, nValue5, nMainValue5, nSubValue5);
  SerializeGroup(ar, K::Flag, bVisible, bSubVisible);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrMain1, clrMain2, clrMain3, clrSub1, clrSub2, clrSub3);
}

namespace {

// A record with no fields of its own still takes up eight groups, so dropping a call to it would
// leave the next record reading from the wrong place.
void eight_empty_groups(CArchive& ar) {
  SerializeEmptyGroups(ar, K::Int, K::Flag, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
}

}  // namespace

void PROP_GRAPH_PICTURE::Serialize(CArchive& ar, UINT&, UINT&) { eight_empty_groups(ar); }

void PROP_GRAPH_FORMAT_TEMPLATE::Serialize(CArchive& ar, UINT&, UINT&) { eight_empty_groups(ar); }

void PROP_GRAPH_BORDER_SETTINGS::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nBevel, nBevelSize, nRoundSize);
  SerializeGroup(ar, K::Flag, bRoundFrame);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
  // Without build 388 nothing is read for the nested pen, and penFrame keeps the values it had
  // before the call.
  if (GraphFieldStored(major, minor, 388)) penFrame.Serialize(ar, major, minor);
}

void PROP_GRAPH_MARKS_STYLE::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nDrawEvery, nAngle, nTextAlign, nStyle);
  SerializeGroup(ar, K::Flag, bVisible, bClipped, bMultiLine, bFontSeriesColour, bAllSeriesVisible);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
}

void PROP_GRAPH_MARKS_MARGINS::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nUnits, nLeft, nRight, nTop, nBottom);
  SerializeEmptyGroups(ar, K::Flag, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
}

void PROP_GRAPH_SERIES_MARKS_POINTER::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nStyle, nWidth, nHeight, nTransparency);
  SerializeGroup(ar, K::Flag, bVisible, b3D, bDark3D, bInflateMargins);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
  // No marker is written between the nested records, so their order has to stay. Other owners use
  // other orders: the line record puts the shadow before the gradient.
  brush.Serialize(ar, major, minor);
  pen.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
}

void PROP_GRAPH_MARKS_ARROWS::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nArrowHead, nLength, nDistance, nSize);
  SerializeEmptyGroups(ar, K::Flag, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
  if (GraphFieldStored(major, minor, 386)) {
    pen.Serialize(ar, major, minor);
    pointer.Serialize(ar, major, minor);
  }
}

void PROP_GRAPH_MARKS_SYMBOL::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nTransparency);
  SerializeGroup(ar, K::Flag, bVisible, bTransparent);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
  // Two checks, since the brush is stored from 387 and the other four records from 388. A file
  // from 387 holds the groups and the brush, and border, gradient, shadow and picture stay as they
  // were.
  if (GraphFieldStored(major, minor, 387)) brush.Serialize(ar, major, minor);
  if (GraphFieldStored(major, minor, 388)) {
    border.Serialize(ar, major, minor);
    gradient.Serialize(ar, major, minor);
    shadow.Serialize(ar, major, minor);
    picture.Serialize(ar, major, minor);
  }
}

void PROP_GRAPH_MARKS_BOXFORMAT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nTransparency);
  SerializeGroup(ar, K::Flag, bDefaultColour, bTransparent);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
  SerializeEmptyGroup(ar, K::String);
  // The brush is stored only from 399, while the row stores the marks around it from 385. In a
  // file from 390 the box therefore ends at its empty string group and the border follows at once.
  if (GraphFieldStored(major, minor, 399)) brush.Serialize(ar, major, minor);
}

void PROP_GRAPH_TEXT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nInterCharSpacing);
  SerializeGroup(ar, K::Flag, bOutlineGradient);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour, K::String);
  // Below build 389 the text record is only its groups, and the return leaves font, colour and
  // nested records untouched. From 389 on, the rest comes in one piece.
  if (!GraphFieldStored(major, minor, 389)) return;
  plain(ar, nFontOption, clrFont);
  if (ar.IsStoring())
    WriteLogFont(ar, font);
  else
    ReadLogFont(ar, font);
  gradient.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
  penOutline.Serialize(ar, major, minor);
  picture.Serialize(ar, major, minor);
}

void PROP_GRAPH_MARKS::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  // These groups belong to the marks record itself; the nested records bring their own. How much
  // those hold depends on the build: in a file from 387, arrows include pen and pointer and symbol
  // its brush, but border has no penFrame and text stops after its groups.
  eight_empty_groups(ar);
  style.Serialize(ar, major, minor);
  arrows.Serialize(ar, major, minor);
  symbol.Serialize(ar, major, minor);
  margins.Serialize(ar, major, minor);
  box.Serialize(ar, major, minor);
  border.Serialize(ar, major, minor);
  text.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
  picture.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_GENERAL::Serialize(CArchive& ar, UINT&, UINT&) {
  SerializeGroup(ar, K::Int, nHorizAxis, nVertAxis, nCursor, nSort, nDepth);
  SerializeGroup(ar, K::Flag, bShowInLegend, bXDateTime, bYDateTime, bAutoDepth);
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour);
  SerializeGroup(ar, K::String, strValueFormat, strPercentFormat);
}

void PROP_GRAPH_SERIES_POINT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nWidth, nHeight, nTransparency, nStyle, nSeriesKind);
  SerializeGroup(ar, K::Flag, bVisible, b3D, bDark3D, bInflateMargins, bColourEach, bIgnoreNulls, bDefaultColour,
                 bRandom);
  // The groups end at the empty colour group, with no string group, whereas
  // PROP_GRAPH_SERIES_MARKS_POINTER, with the same four nested records, has one. Sharing code
  // between the two would shift the brush.
  SerializeEmptyGroups(ar, K::Float, K::Double, K::Value32, K::Bytes, K::Colour);
  brush.Serialize(ar, major, minor);
  pen.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_LINE_FORMAT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nTransparency, nHeight3D, nStack, nTreatNulls);
  SerializeGroup(ar, K::Flag, bUseDefaultFill, bColourEachPoint, bClickable, bStairs, bInverted, bColourEachLine,
                 bDark3D);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
  SerializeEmptyGroup(ar, K::String);
  penBorder.Serialize(ar, major, minor);
  brush.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  penOutline.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_BAR_FORMAT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nStyle, nTransparency, nDarkBorder, nBarDepthPercent, nBarWidthPercent,
                 nBarOffsetPercent);
  SerializeGroup(ar, K::Flag, bColourEach, bDarkBar3DSides, bBarSideMargins, bAutoMarkPosition, bDefaultColour,
                 bAutoBarSize);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
  SerializeEmptyGroup(ar, K::String);
  brush.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  shadow.Serialize(ar, major, minor);
  penBorder.Serialize(ar, major, minor);
  penTickLines.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_STACK::Serialize(CArchive& ar, UINT&, UINT&) {
  // Plain fields go into the stream with no count or kind, so one more field here would shift
  // whatever the row stores after the stack record unless it had its own build check.
  plain(ar, nStack, bUseOrigin);
  plain_value(ar, dOrigin);
  plain_value(ar, nStackGroup);
}

void PROP_GRAPH_SERIES_GANTT_FORMAT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nTransparency, nHeight);
  SerializeGroup(ar, K::Flag, bAutoHeight, bColourEach, bDefaultColour);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
  SerializeEmptyGroup(ar, K::String);
  penConnectingLines.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_PIE_FORMAT::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  plain(ar, nExplodeBiggest, nTotalAngle, nDarkBorder, bDark3D, bPatterns, nMultiplePies, nGradientBright,
        nGroupSlices);
  plain_value(ar, fGroupValue);
  plain_value(ar, strGroupLabel);
  plain(ar, bColourEachSlice, nPalette, bDefaultColour, clrColour, bAutoMarkPosition, bVerticalCenterCallout,
        nCalloutLegSize);
  penBorder.Serialize(ar, major, minor);
  gradient.Serialize(ar, major, minor);
  legend.Serialize(ar, major, minor);
}

void PROP_GRAPH_FORMAT_CIRCLED::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  plain(ar, bCircled, b3D, nRotation, nHorizRadius, bAutoHorizRadius, nVertRadius, bAutoVertRadius);
  shadow.Serialize(ar, major, minor);
}

void PROP_GRAPH_FORMAT_AREA::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  plain(ar, bStairs, bInverted, nTransparency, bDark3D, nTreatNulls, bColourEach, bDefaultColour, clrColour,
        nMultipleAreas, bUseOrigin, nOrigin, nStackGroup);
  brush.Serialize(ar, major, minor);
  penBorder.Serialize(ar, major, minor);
  brushTop.Serialize(ar, major, minor);
  penAreaLines.Serialize(ar, major, minor);
}

void PROP_GRAPH_FORMAT_FAST_LINE::Serialize(CArchive& ar, UINT&, UINT&) {
  // The first seven fields have the same names as those of PROP_GRAPH_PEN_BORDER_SETTINGS, but
  // they are stored plain and in another order, so the pen's Serialize cannot take their place.
  plain(ar, bVisible, nStyle, clrColour, bDefaultColour, nWidth, nSpace, nEndStyle, bStairs, bInverted, nTreatNulls,
        bDrawAll);
}

void PROP_GRAPH_FORMAT_HIGH_LOW::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  SerializeGroup(ar, K::Int, nTransparency, nHighLowOption);
  SerializeGroup(ar, K::Flag, bColourEach, bDefaultColour);
  empty_middle(ar);
  SerializeGroup(ar, K::Colour, clrColour);
  SerializeEmptyGroup(ar, K::String);
  penLines.Serialize(ar, major, minor);
  penHigh.Serialize(ar, major, minor);
  penLow.Serialize(ar, major, minor);
  brushHigh.Serialize(ar, major, minor);
  brushLow.Serialize(ar, major, minor);
}

void PROP_GRAPH_SERIES_ARROW::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  plain(ar, bColourEach, bUseDefaultFill, nWidth, nHeight, nSizePercent, clrColour, nTransparency, nArrowOption);
  plain(ar, strEndXValues, strEndYValues);
  brush.Serialize(ar, major, minor);
  penBorder.Serialize(ar, major, minor);
}

// --- the row

namespace {

// Item 23's lists: a count and that many values. The arrays hold `size`
// entries; a file giving more has the surplus read and dropped, checked
// against the bytes left first.
template <class F>
void read_bounded_list(CArchive& ar, int size, int bytes_each, F&& store) {
  // store is called even for entries beyond the array, because it has to take their bytes off the
  // stream. With size 16 and a count of 20 it gets 0 to 15 and then -1 four times. With a count
  // below size, the entries past the count keep their earlier values.
  const DWORD count = ReadGroupCount(ar);
  ar.CheckRemaining(count, static_cast<ULONGLONG>(bytes_each));
  for (DWORD i = 0; i < count; ++i) store(i < static_cast<DWORD>(size) ? static_cast<int>(i) : -1);
}

}  // namespace

// Saving and loading share this one path, and the position in the stream tells the fields apart.
// The build checks follow that position and not the build numbers: fields from 378 sit among the
// oldest ones, and the check for 354 comes after several for 378. Sorting the checks by build
// would break the reading of stored rows.
void PROP_GRAPH_ROW::Serialize(CArchive& ar, UINT& major, UINT& minor) {
  const bool storing = ar.IsStoring();
  auto from = [&](UINT build) { return GraphFieldStored(major, minor, build); };

  plain(ar, nGraphRuns, nRunToShow);
  plain(ar, strCustomTitle, strYParameter, strExtraText, strRunName);
  plain(ar, nSubscriptExpansion, nExtra1, nExtraOption, bRightAxis, nSeriesType, nUpperBoundStyle);
  // Without a stored lower style the row takes over the upper one, which has just been read: an
  // upper style of 2 gives a lower style of 2.
  if (from(378))
    plain_value(ar, nLowerBoundStyle);
  else
    nLowerBoundStyle = nUpperBoundStyle;
  plain_value(ar, nBoundsBrushStyle);
  if (from(378)) {
    if (storing) {
      ar << nReservedC;
    } else {
      // The value is written from nReservedC but loaded into a local, so the member keeps what it
      // had. The read is still needed to move past those bytes.
      int dropped;
      ar >> dropped;
    }
  }
  plain(ar, nLineWidth, nLineStyle);
  plain(ar, strXOffset, strXMultiplier);
  // An empty offset becomes "0" and an empty multiplier "1", but only on loading; saving writes
  // the texts as they are.
  if (!storing) {
    if (strXOffset.IsEmpty()) strXOffset = u"0";
    if (strXMultiplier.IsEmpty()) strXMultiplier = u"1";
  }
  plain(ar, strCustomXLabels, strCustomPointLabel, strXParameter);
  plain_value(ar, bDefaultBoundsFill);
  if (from(378)) plain_value(ar, nExtraOption2);
  plain_value(ar, bDefaultUpperColour);
  if (from(378))
    plain_value(ar, bDefaultLowerColour);
  else
    bDefaultLowerColour = bDefaultUpperColour;
  plain(ar, nExtraInt2, bShowWorkbenchVariable, bShowBounds);
  if (from(378)) plain_value(ar, nExtraOption3);
  if (from(332)) {
    // This block has its own group order, with the string group ahead of integers and flags, and
    // it ends after the empty middle without a colour group.
    SerializeGroup(ar, K::String, strYParameter2);
    SerializeGroup(ar, K::Int, nBoundsTransparency, nUpperLineWidth, nLowerLineWidth, nExtraA, nExtraB, nExtraC,
                   nPlotOrder, nSeriesMode);
    SerializeGroup(ar, K::Flag, bExtraFlag, bExtraA, bExtraB, bExtraC, bShowWorkbenchVariable2);
    empty_middle(ar);
  }
  if (from(354)) plain_value(ar, clrBoundsFill);
  if (from(378)) plain_value(ar, nExtra7);
  if (from(377)) plain_value(ar, clrUpperBound);
  // From 378 the lower colour has its own stored value. A file from 377 has only the upper colour,
  // which is copied. An older one has neither, and both members stay as they were.
  if (from(378))
    plain_value(ar, clrLowerBound);
  else if (from(377))
    clrLowerBound = clrUpperBound;
  if (from(377)) plain(ar, nExtra2, nExtra3, nExtra4, nExtra5, nExtra6);
  if (from(378)) {
    plain(ar, nUpperBoundType, nLowerBoundType, nUpperBoundValue, nLowerBoundValue);
    plain(ar, strUpperBoundPercent, strLowerBoundPercent);
  }
  // Build 379 holds a single pen and 380 adds six more, so a file from 379 loads arrPens[0] and
  // leaves arrPens[1] to arrPens[6] alone.
  if (from(379)) arrPens[0].Serialize(ar, major, minor);
  if (from(380))
    for (int i = 1; i < 7; ++i) arrPens[i].Serialize(ar, major, minor);
  if (from(381))
    for (auto& shadow : arrShadows) shadow.Serialize(ar, major, minor);
  if (from(382)) point.Serialize(ar, major, minor);
  if (from(383)) general.Serialize(ar, major, minor);
  if (from(384)) {
    line.Serialize(ar, major, minor);
    for (auto& t : arrTemplates) t.Serialize(ar, major, minor);
  }
  if (from(385)) marks.Serialize(ar, major, minor);
  if (from(390)) gantt.Serialize(ar, major, minor);
  if (from(391)) {
    plain_value(ar, bDefaultColours);
    if (storing) {
      // The count in front of each list lets a loader with another array size still find the end
      // of it. Bands are stored in pairs, colour then percentage, not as two separate runs.
      ar << GRAPH_ROW_COLOURS;
      for (COLORREF c : arrColourSequence) ar << c;
      ar << GRAPH_ROW_BANDS;
      for (int i = 0; i < GRAPH_ROW_BANDS; ++i) ar << arrBandColours[i] << arrBandPercent[i];
    } else {
      read_bounded_list(ar, GRAPH_ROW_COLOURS, 4, [&](int i) {
        COLORREF c;
        ar >> c;
        if (i >= 0) arrColourSequence[i] = c;
      });
      read_bounded_list(ar, GRAPH_ROW_BANDS, 8, [&](int i) {
        COLORREF c;
        int percent;
        ar >> c >> percent;
        if (i >= 0) arrBandColours[i] = c, arrBandPercent[i] = percent;
      });
    }
  }
  if (from(394)) {
    bar.Serialize(ar, major, minor);
    stack.Serialize(ar, major, minor);
  }
  if (from(395)) pie.Serialize(ar, major, minor);
  if (from(396)) circled.Serialize(ar, major, minor);
  if (from(398)) {
    area.Serialize(ar, major, minor);
    fastLine.Serialize(ar, major, minor);
  }
  if (from(401)) arrow.Serialize(ar, major, minor);
  // The last record in the row. Data for a later build goes behind it under its own check, so that
  // rows already stored keep their layout.
  if (from(409)) highLow.Serialize(ar, major, minor);
}
