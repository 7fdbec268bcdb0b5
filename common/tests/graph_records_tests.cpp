// The graph formatting records: defaults, copies, the series kinds'
// marker defaults, and the stored form at every build that changed it,
// read from bytes laid out here by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/graph_records.h"
#include "common/graph_settings.h"
#include "platform/framework/afx_file.h"

namespace graph_records_test {

using bytes_t = std::vector<BYTE>;

// Turns records into bytes and back in memory, so that tests can compare whole stored forms. save
// and load wrap stored and loaded around a record's Serialize at a chosen version; other tests
// write bytes by hand and let a record read them. Comparing the bytes of two records stands in for
// comparing their stored fields one by one. A count of unread bytes, or a marker value written
// after the record, shows whether reading stopped at the right place.
bytes_t stored(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    // The archive buffers its output, so it is closed before the file's length is taken; otherwise
    // the tail of the record could be absent.
    ar.Close();
  }
  bytes_t out(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(out.data(), UINT(out.size()));
  return out;
}

// Reads with `read` and answers how many bytes were left unread.
size_t loaded(bytes_t bytes, const std::function<void(CArchive&)>& read) {
  // The file reads straight from this buffer without copying it. The by-value parameter keeps the
  // bytes alive until the archive and the file are gone.
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  read(ar);
  return size_t(ar.BytesRemaining());
}

// Writes a record at the given file version and build. The defaults 51 and 468 are also those of
// load, so a plain save and load pair use the same layout.
template <class R>
bytes_t save(R& record, UINT major = 51, UINT minor = 468) {
  return stored([&](CArchive& ar) { record.Serialize(ar, major, minor); });
}

// Answers the number of bytes left over; 0 means that the record took up its whole stored form.
template <class R>
size_t load(R& record, const bytes_t& bytes, UINT major = 51, UINT minor = 468) {
  return loaded(bytes, [&](CArchive& ar) { record.Serialize(ar, major, minor); });
}

// Answers -1 when nothing was thrown, which no archive cause equals, so an expected failure that
// does not happen fails the comparison. Exceptions of other types pass through to gtest.
int cause_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return -1;
}

// A row whose every part differs from its defaults.
void change_everything(PROP_GRAPH_ROW& r) {
  // The last element of each list is the one changed, here 15 of 16 and further down 7 of 8, so a
  // loop that stops short loses the change.
  r.arrColourSequence[15] = RGB(1, 2, 3);
  r.bDefaultColours = 0;
  r.arrBandColours[7] = RGB(4, 5, 6);
  r.arrBandPercent[7] = 99;
  r.nGraphRuns = 2, r.nRunToShow = 5;
  r.strCustomTitle = u"title", r.strYParameter = u"Population[North]", r.strYParameter2 = u"Low";
  r.strExtraText = u"extra", r.strRunName = u"base";
  r.nSubscriptExpansion = 2, r.nExtra1 = 11, r.nExtra6 = 16, r.nExtraOption = 7, r.bRightAxis = 1;
  r.nLineWidth = 3, r.nLineStyle = 2, r.strCustomXLabels = u"a,b", r.strCustomPointLabel = u"p";
  r.strXParameter = u"Year", r.nExtraInt2 = 4, r.bShowWorkbenchVariable = 1, r.bShowWorkbenchVariable2 = 1;
  r.nSeriesType = GRAPH_SERIES_HIGH_LOW, r.clrBoundsFill = RGB(9, 9, 9), r.clrUpperBound = RGB(7, 7, 7);
  r.clrLowerBound = RGB(8, 8, 8), r.nUpperBoundStyle = 1, r.nLowerBoundStyle = 3, r.nBoundsBrushStyle = 6;
  r.bDefaultBoundsFill = 0, r.bDefaultUpperColour = 0, r.bDefaultLowerColour = 0, r.bShowBounds = 1;
  r.nBoundsTransparency = 20, r.nUpperBoundType = 2, r.nLowerBoundType = 1, r.nUpperBoundValue = 33;
  r.nLowerBoundValue = 44, r.strUpperBoundPercent = u"Upper", r.strLowerBoundPercent = u"0.5";
  r.nUpperLineWidth = 5, r.nLowerLineWidth = 6, r.nExtra7 = 77, r.nExtraOption2 = 8, r.nExtraOption3 = 9;
  r.bExtraFlag = 0, r.arrPens[6].nWidth = 12, r.arrShadows[5].nBlur = 3, r.nExtraA = 1, r.nExtraC = 3, r.bExtraB = 1;
  r.point.SetDefaults(GRAPH_SERIES_BUBBLE);
  r.point.brush.strImage = u"dots.bmp";
  r.general.strValueFormat = u"0.00", r.general.nSort = 2, r.general.bYDateTime = 1;
  r.line.penOutline.nStyle = 4, r.line.bStairs = 1, r.line.gradient.bSubVisible = 1;
  r.marks.style.bVisible = 1, r.marks.arrows.pointer.nWidth = 9, r.marks.symbol.border.penFrame.nSpace = 7;
  r.marks.box.brush.clrBackColour = RGB(3, 3, 3), r.marks.text.clrFont = RGB(0, 0, 255);
  r.marks.text.font.lfWeight = 700, r.marks.margins.nBottom = 1, r.marks.shadow.bClip = 1;
  r.gantt.nHeight = 12, r.gantt.penConnectingLines.nEndStyle = 2;
  r.bar.nBarWidthPercent = 60, r.bar.penTickLines.bVisible = 0, r.stack.dOrigin = 2.5, r.stack.nStackGroup = 3;
  r.pie.strGroupLabel = u"Other", r.pie.fGroupValue = 1.5f, r.pie.nPalette = 3;
  r.circled.nRotation = 45, r.circled.shadow.nHorizSize = 8;
  r.area.nMultipleAreas = 2, r.area.brushTop.nStyle = 5, r.fastLine.bDrawAll = 0;
  r.arrow.strEndXValues = u"EndX", r.arrow.nArrowOption = 4, r.highLow.nHighLowOption = 5;
  r.highLow.brushLow.bTransparent = 1;
  r.strXOffset = u"10", r.strXMultiplier = u"2.5", r.nPlotOrder = 3, r.nSeriesMode = 1;
}

// --- defaults and copies

TEST(GraphRecords, StandardSetsAndTheTwoBlackPens) {
  PROP_GRAPH_SERIES_PIE_FORMAT pie;
  PROP_GRAPH_FORMAT_HIGH_LOW high_low;
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  // The enclosing records recolour some of their pens: a pen on its own starts red, as does
  // penHigh, while the pie border and the high-low lines start black.
  EXPECT_EQ(pie.penBorder.clrColour, 0u);
  EXPECT_EQ(high_low.penLines.clrColour, 0u);
  EXPECT_EQ(high_low.penHigh.clrColour, RGB(255, 0, 0));
  EXPECT_EQ(pen.clrColour, RGB(255, 0, 0));
  EXPECT_EQ(high_low.nHighLowOption, 32);

  PROP_GRAPH_SERIES_MARKS_POINTER marker;
  EXPECT_EQ(marker.gradient.nValue5, 50);
  EXPECT_EQ(marker.gradient.clrMain1, RGB(255, 255, 255));
  EXPECT_EQ(marker.gradient.clrMain2, RGB(255, 0, 0));
  EXPECT_EQ(marker.shadow.clrColour, RGB(128, 128, 128));
  EXPECT_EQ(marker.shadow.bVisible, 0);
  EXPECT_EQ(marker.brush.clrColour, RGB(255, 0, 0));

  PROP_GRAPH_PATTERN_SETTINGS brush;  // the brush's own constructor is grey
  EXPECT_EQ(brush.clrColour, RGB(128, 128, 128));
  EXPECT_EQ(brush.bTransparent, 1);

  PROP_GRAPH_TEXT text;
  EXPECT_EQ(text.penOutline.bVisible, 0);
  EXPECT_EQ(text.penOutline.clrColour, 0u);
  EXPECT_EQ(text.nFontOption, 1);
}

TEST(GraphRecords, RowWithANameAndItsReset) {
  PROP_GRAPH_ROW row(u"Stock", 1, 3);
  EXPECT_EQ(row.strYParameter, u"Stock");
  // The one name given to the constructor fills both parameters.
  EXPECT_EQ(row.strYParameter2, u"Stock");
  EXPECT_EQ(row.bRightAxis, 1);
  EXPECT_EQ(row.nLineWidth, 3);
  EXPECT_EQ(row.strXParameter, u"Time");
  EXPECT_EQ(row.strXOffset, u"0");
  EXPECT_EQ(row.strXMultiplier, u"1");
  EXPECT_EQ(row.arrColourSequence[1], RGB(0, 128, 0));
  EXPECT_EQ(row.arrBandColours[7], RGB(0, 128, 128));
  EXPECT_EQ(row.arrBandPercent[2], 95);
  EXPECT_EQ(row.nBoundsTransparency, 60);

  // Reset leaves the nested records as they are.
  row.point.nWidth = 9;
  row.Reset();
  EXPECT_EQ(row.bRightAxis, 0);
  EXPECT_EQ(row.nLineWidth, 0);
  EXPECT_TRUE(row.strYParameter.IsEmpty());
  EXPECT_TRUE(row.strYParameter2.IsEmpty());
  EXPECT_EQ(row.point.nWidth, 9);
  // Reset should leave nothing stored but the defaults plus the nested edit. Giving a plain row
  // the same nested width lets one comparison of bytes cover all the stored fields.
  PROP_GRAPH_ROW plain;
  plain.point.nWidth = 9;
  EXPECT_EQ(save(row), save(plain));
}

TEST(GraphRecords, CloneEqualsItsSourceAndStaysApart) {
  PROP_GRAPH_ROW row;
  change_everything(row);
  row.marks.arrows.pointer.nReservedA = 5;
  // Clone returns a heap object that the caller must delete.
  PROP_GRAPH_ROW* copy = row.Clone();
  // Equal bytes although the source's nReservedA is 5 and the copy's is 0, so that word is not
  // part of the stored form either.
  EXPECT_EQ(save(*copy), save(row));
  EXPECT_EQ(copy->marks.arrows.pointer.nReservedA, 0);  // reserved words are not copied
  copy->strYParameter = u"Other";
  copy->marks.text.clrFont = 1;
  EXPECT_EQ(row.strYParameter, u"Population[North]");
  EXPECT_EQ(row.marks.text.clrFont, RGB(0, 0, 255));
  delete copy;
}

TEST(GraphRecords, SeriesKindDefaultsOfTheMarkers) {
  PROP_GRAPH_SERIES_POINT point;
  point.SetDefaults(GRAPH_SERIES_BUBBLE);
  EXPECT_EQ(point.nHeight, 10);
  EXPECT_EQ(point.bRandom, 1);
  point.SetDefaults(GRAPH_SERIES_POINT);
  // Width and height are not treated alike: coming from the bubble's 10 by 10, the point kind sets
  // the width to 4 and leaves the height at 10.
  EXPECT_EQ(point.nHeight, 10);  // the point kind leaves the height
  EXPECT_EQ(point.nWidth, 4);
  EXPECT_EQ(point.bRandom, 0);
  EXPECT_EQ(point.bVisible, 1);

  // The same kind again changes nothing, even after edits.
  point.nWidth = 17;
  point.pen.nWidth = 5;
  // The kind last applied is kept in nSeriesKind. Calling again with that kind does nothing, so a
  // user's edits survive a repeated call.
  point.SetDefaults(GRAPH_SERIES_POINT);
  EXPECT_EQ(point.nWidth, 17);
  EXPECT_EQ(point.pen.nWidth, 5);

  struct kind_case {
    int kind;
    BOOL visible, colour_each, random;
    int width, height, style;
  };
  const kind_case cases[] = {
      {GRAPH_SERIES_LINE, 0, 0, 0, 4, 4, 0},
      {GRAPH_SERIES_GANTT, 1, 1, 0, 4, 4, 0},
      {GRAPH_SERIES_BUBBLE, 1, 1, 1, 10, 10, 1},
  };
  for (const auto& c : cases) {
    PROP_GRAPH_SERIES_POINT p;
    p.nWidth = p.nHeight = 30;
    // Moves the record to a kind that none of the cases use, so the next call is a real change of
    // kind. Without it, a case equal to the starting kind could be skipped and the 30s set above
    // would remain.
    p.SetDefaults(99);
    p.SetDefaults(c.kind);
    EXPECT_EQ(p.bVisible, c.visible) << c.kind;
    EXPECT_EQ(p.bColourEach, c.colour_each) << c.kind;
    EXPECT_EQ(p.bRandom, c.random) << c.kind;
    EXPECT_EQ(p.nWidth, c.width) << c.kind;
    EXPECT_EQ(p.nHeight, c.height) << c.kind;
    EXPECT_EQ(p.nStyle, c.style) << c.kind;
    EXPECT_EQ(p.nSeriesKind, c.kind);
  }
  // Bar kinds only clear the random radii; the pen is reset with every kind.
  PROP_GRAPH_SERIES_POINT bar;
  // Starts from the bubble so there is something to keep and something to clear: the width of 10
  // stays, bRandom goes from 1 to 0 and the pen width goes from 8 back to 1.
  bar.SetDefaults(GRAPH_SERIES_BUBBLE);
  bar.pen.nWidth = 8;
  bar.SetDefaults(GRAPH_SERIES_BAR);
  EXPECT_EQ(bar.bRandom, 0);
  EXPECT_EQ(bar.nWidth, 10);
  EXPECT_EQ(bar.pen.nWidth, 1);
}

TEST(GraphRecords, GraphTypeNames) {
  EXPECT_EQ(GraphTypeFromName(u"stacked area"), GRAPH_STACKED_AREA);
  EXPECT_EQ(GraphTypeFromName(u"Stack. H. Subsc. Bar"), GRAPH_STACKED_HORIZ_SUBSCRIPT_BAR);
  EXPECT_EQ(GraphTypeFromName(u"Sensitivity"), GRAPH_SENSITIVITY);
  // Must match a whole name: "Bar" is the end of a known name and still gives -1.
  EXPECT_EQ(GraphTypeFromName(u"Bar"), -1);
  EXPECT_EQ(std::u16string(GraphTypeName(GRAPH_PIE)), u"Pie");
  // A type number without a name gives a null pointer, so callers check it before building a
  // string from it.
  EXPECT_EQ(GraphTypeName(14), nullptr);
}

TEST(GraphRecords, SettingsDefaultsKeepTheTitleLinesAndDropTheRows) {
  GRAPH_SETTINGS s;
  s.nType = GRAPH_PIE;
  s.strCustomSeriesTitle = u"@RUNNAME@";
  s.strTitleTemplate = u"T";
  s.arrTitleText.Add(u"Line one");
  s.arrSeries.Add(new PROP_GRAPH_ROW(u"x", 0, 1));
  // The reset is partial: the type, the title template and the rows go, while the custom series
  // title and the title lines stay.
  s.SetDefaults();
  EXPECT_EQ(s.nType, GRAPH_LINE);
  EXPECT_EQ(s.strCustomSeriesTitle, u"@RUNNAME@");
  EXPECT_TRUE(s.strTitleTemplate.IsEmpty());
  EXPECT_EQ(s.arrTitleText.GetSize(), 1);
  EXPECT_EQ(s.arrSeries.GetSize(), 0);
  EXPECT_EQ(s.arrBandPercent[1], 75.0f);
}

TEST(GraphRecords, RowArrayRefusesIndicesOutsideIt) {
  CGraphRowArray rows;
  rows.Add(new PROP_GRAPH_ROW);
  EXPECT_NE(rows[0], nullptr);
  bool thrown = false;
  try {
    (void)rows.GetAt(1);
  } catch (const CInvalidArgException&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  // The array holds plain pointers to rows made with new, so the test frees its row through this
  // call.
  DeleteGraphRows(rows);
}

// --- the stored form

// Saving, loading into a fresh record and saving again gives the same
// bytes, and those differ from a default record's: every field changed
// reached the file and came back.
template <class R>
void expect_round_trip(const char* name, const std::function<void(R&)>& change) {
  R changed;
  change(changed);
  // These bytes are the reference: a second record loaded from them must use them up and write the
  // same bytes again.
  const bytes_t first = save(changed);
  R back;
  EXPECT_EQ(load(back, first), 0u) << name;
  EXPECT_EQ(save(back), first) << name;
  R plain;
  // Guards the checks above. If the change never reached the stored form, both saves would hold
  // only defaults and would still be equal.
  EXPECT_NE(save(plain), first) << name;
}

TEST(GraphStoredForm, EveryRecordComesBackAsWritten) {
  expect_round_trip<PROP_GRAPH_PEN_BORDER_SETTINGS>("pen", [](auto& r) { r.Init(0, 2, 3, 0, 5, 6, 7); });
  expect_round_trip<PROP_GRAPH_SHADOW_SETTINGS>("shadow", [](auto& r) { r.Init(1, 0, 0, 1, 2, 3, 4, 5); });
  expect_round_trip<PROP_GRAPH_PATTERN_SETTINGS>("brush", [](auto& r) { r.Set(0, 1, 0, 2, 3, u"img.png"); });
  // The values run from 1 to 18 with only the 1 repeated, so a reader that puts two of the others
  // into each other's fields changes the bytes of the second save.
  expect_round_trip<PROP_GRAPH_GRADIENT_SETTINGS>(
      "gradient", [](auto& r) { r.Init(1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18); });
  expect_round_trip<PROP_GRAPH_BORDER_SETTINGS>("border", [](auto& r) {
    r.Init(2, 1, 4, 5);
    r.penFrame.nWidth = 3;
  });
  expect_round_trip<PROP_GRAPH_MARKS_STYLE>("marks style", [](auto& r) { r.Init(1, 1, 1, 1, 1, 2, 45, 1, 7); });
  expect_round_trip<PROP_GRAPH_MARKS_MARGINS>("margins", [](auto& r) { r.Init(2, 1, 2, 3, 4); });
  expect_round_trip<PROP_GRAPH_SERIES_MARKS_POINTER>("marker", [](auto& r) {
    r.Init(1, 1, 0, 0, 0, 6, 7, 8, 9, 0);
    r.shadow.nBlur = 1;
  });
  expect_round_trip<PROP_GRAPH_MARKS_ARROWS>("arrows", [](auto& r) {
    r.Init(2, 3, 4, 5);
    r.pointer.pen.nSpace = 9;
  });
  expect_round_trip<PROP_GRAPH_MARKS_SYMBOL>("symbol", [](auto& r) {
    r.Init(1, 1, 30);
    r.border.nBevel = 2;
  });
  expect_round_trip<PROP_GRAPH_MARKS_BOXFORMAT>("box", [](auto& r) {
    r.Init(0, 1, 2, 3);
    r.brush.nStyle = 4;
  });
  expect_round_trip<PROP_GRAPH_TEXT>("text", [](auto& r) {
    r.Init(10, 1);
    r.font.lfItalic = 1;
    r.nFontOption = 3;
  });
  expect_round_trip<PROP_GRAPH_MARKS>("marks", [](auto& r) { r.picture = PROP_GRAPH_PICTURE(), r.margins.nTop = 9; });
  expect_round_trip<PROP_GRAPH_SERIES_GENERAL>("general", [](auto& r) {
    r.bShowInLegend = 0, r.nCursor = 5, r.nDepth = 3, r.bAutoDepth = 0, r.nHorizAxis = 2, r.bXDateTime = 1;
    r.nVertAxis = 1, r.bYDateTime = 1, r.strValueFormat = u"0", r.strPercentFormat = u"0%", r.nSort = 1;
  });
  expect_round_trip<PROP_GRAPH_SERIES_POINT>("point", [](auto& r) {
    r.SetDefaults(GRAPH_SERIES_BUBBLE);
    r.bIgnoreNulls = 1, r.nTransparency = 5;
  });
  expect_round_trip<PROP_GRAPH_SERIES_LINE_FORMAT>("line", [](auto& r) {
    r.nHeight3D = 2, r.nStack = 3, r.nTreatNulls = 1, r.bClickable = 1, r.bColourEachLine = 1, r.clrColour = 4;
  });
  expect_round_trip<PROP_GRAPH_SERIES_BAR_FORMAT>("bar", [](auto& r) {
    r.nStyle = 14, r.nBarOffsetPercent = 5, r.bAutoBarSize = 1, r.penBorder.nWidth = 2;
  });
  expect_round_trip<PROP_GRAPH_SERIES_STACK>("stack", [](auto& r) { r.Init(3, 0, 7, 2); });
  expect_round_trip<PROP_GRAPH_SERIES_GANTT_FORMAT>("gantt", [](auto& r) { r.bAutoHeight = 0, r.clrColour = 1; });
  expect_round_trip<PROP_GRAPH_SERIES_PIE_FORMAT>("pie", [](auto& r) {
    r.nExplodeBiggest = 20, r.strGroupLabel = u"Rest", r.nCalloutLegSize = 3, r.gradient.bVisible = 1;
  });
  expect_round_trip<PROP_GRAPH_FORMAT_CIRCLED>("circled", [](auto& r) { r.Init(1, 1, 30, 5, 0, 6, 0); });
  expect_round_trip<PROP_GRAPH_FORMAT_AREA>("area", [](auto& r) {
    r.Init(1, 1, 2, 0, 1, 1, 0, 3, 2, 1, 4, 5);
    r.penAreaLines.nStyle = 2;
  });
  expect_round_trip<PROP_GRAPH_FORMAT_FAST_LINE>("fast line",
                                                 [](auto& r) { r.Init(0, 1, 2, 0, 3, 4, 1, 1, 1, 0, 0); });
  expect_round_trip<PROP_GRAPH_FORMAT_HIGH_LOW>("high-low", [](auto& r) {
    r.Init(1, 1, 2, 0);
    r.nHighLowOption = 4, r.penLow.nWidth = 6;
  });
  expect_round_trip<PROP_GRAPH_SERIES_ARROW>("arrow", [](auto& r) {
    r.Init(1, 0, 5, 6, 7, 8, 9, 10);
    r.strEndYValues = u"EndY";
  });
  expect_round_trip<PROP_GRAPH_ROW>("row", change_everything);
}

TEST(GraphStoredForm, StringsOfEveryLengthForm) {
  // The lengths sit on the borders of the archive's string prefix: 254 is the last that fits in
  // one byte, 255 the first that needs a 16-bit length, 0xFFFD the last of that form, and 0xFFFE
  // the first that needs 32 bits, because 0xFFFE itself serves as a marker.
  for (int length : {0, 254, 255, 0xFFFD, 0xFFFE, 0x10005}) {
    PROP_GRAPH_ROW row;
    row.strCustomTitle = CString(std::u16string(size_t(length), u'x').c_str());
    // A second long string deep in a nested record. If the first length were misread, all that
    // lies between the two would shift and this one would not come back.
    row.pie.strGroupLabel = row.strCustomTitle;
    PROP_GRAPH_ROW back;
    EXPECT_EQ(load(back, save(row)), 0u) << length;
    EXPECT_EQ(back.strCustomTitle.GetLength(), length);
    EXPECT_EQ(back.pie.strGroupLabel, row.strCustomTitle);
  }
}

TEST(GraphStoredForm, PlaceholderRecordsAndTheirSizes) {
  PROP_GRAPH_PICTURE picture;
  PROP_GRAPH_FORMAT_TEMPLATE format;
  PROP_GRAPH_LEGEND legend;
  // The 32 zero bytes carry no values but still take up room, so a reader has to step over them to
  // find the next record. The legend takes no room at all.
  EXPECT_EQ(save(picture), bytes_t(32, 0));
  EXPECT_EQ(save(format), bytes_t(32, 0));
  EXPECT_TRUE(save(legend).empty());
}

TEST(GraphStoredForm, PenBytesAsLaidOut) {
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  pen.Init(1, 2, 3, 0, RGB(1, 2, 3), 4, 5);
  const bytes_t want = stored([](CArchive& ar) {
    // Each group begins with its count: the first 4 is a count, and the values are 2, 3, 4 and 5.
    ar << 4 << 2 << 3 << 4 << 5;       // end style, style, width, space
    ar << 2 << 1 << 0;                 // visible, default colour
    // An empty group still stores its zero count. The pen therefore takes 5 + 3 + 4 + 2 = 14
    // values of four bytes, 56 in all.
    ar << 0 << 0 << 0 << 0;            // F D L X
    ar << 1 << DWORD(RGB(1, 2, 3)); // colour
  });
  EXPECT_EQ(save(pen), want);
}

// Groups written by a later build carry more values than we know: they are
// read and dropped, so that what follows is read from its own place; groups
// of an earlier build carry fewer, and the rest keep their defaults.
TEST(GraphStoredForm, GroupsLongerOrShorterThanOurs) {
  const bytes_t later = stored([](CArchive& ar) {
    // The count says 5 while the pen knows four integers, so 99 has to be read and thrown away.
    ar << 5 << 2 << 3 << 4 << 5 << 99;  // one integer more
    ar << 2 << 0 << 1;
    ar << 1 << 2.5f << 1 << 1.25 << 0;   // a float and a double of a later build
    ar << 2 << 3 << BYTE(1) << BYTE(2) << BYTE(3) << 0;  // a byte block skipped by its own length, then an empty one
    // Two colours are announced and the pen holds one: the first is kept and the 5 is dropped.
    ar << 2 << DWORD(RGB(9, 8, 7)) << DWORD(5);
    ar << 77;  // what follows the record
  });
  PROP_GRAPH_PEN_BORDER_SETTINGS pen;
  int after = 0;
  loaded(later, [&](CArchive& ar) {
    UINT major = 51, minor = 468;
    pen.Serialize(ar, major, minor);
    ar >> after;
  });
  EXPECT_EQ(pen.nEndStyle, 2);
  EXPECT_EQ(pen.nSpace, 5);
  EXPECT_EQ(pen.bVisible, 0);
  EXPECT_EQ(pen.bDefaultColour, 1);
  EXPECT_EQ(pen.clrColour, RGB(9, 8, 7));
  // Had any surplus value been left unread, this would hold part of the record instead of 77.
  EXPECT_EQ(after, 77);

  // The general record with one integer and one flag of its groups.
  const bytes_t earlier = stored([](CArchive& ar) {
    ar << 1 << 3;  // horizontal axis
    ar << 1 << 0;  // show in legend
    // Five zero counts come before the strings. Leaving one out would make the string count be
    // read as the count of another group.
    ar << 0 << 0 << 0 << 0 << 0;
    ar << 1 << CString(u"0.0");
  });
  PROP_GRAPH_SERIES_GENERAL general;
  EXPECT_EQ(load(general, earlier), 0u);
  EXPECT_EQ(general.nHorizAxis, 3);
  EXPECT_EQ(general.nVertAxis, 0);
  EXPECT_EQ(general.nCursor, 3);
  EXPECT_EQ(general.bShowInLegend, 0);
  EXPECT_EQ(general.bAutoDepth, 1);
  EXPECT_EQ(general.strValueFormat, u"0.0");
  EXPECT_EQ(general.strPercentFormat, u"##0.## %");
}

// The row as a writer of build `build` laid it out, through item 20 (the
// items from build 379 on are records of their own).
void old_row_head(CArchive& ar, int build, const CString& x_offset = u"5") {
  // True when the layout being written already has a field that came in with build b. The tests
  // are made field by field, because later builds put new values between old ones and not only at
  // the end.
  auto at = [&](int b) { return build >= b; };
  ar << 3 << 4;
  ar << CString(u"Custom") << CString(u"Stock") << CString(u"Extra") << CString(u"run2");
  ar << 2 << 11 << 12 << 1 << 4 << 3;  // expansion, extra 1, option, right axis, type, upper style
  if (at(378)) ar << 5;
  ar << 7;  // bounds brush
  if (at(378)) ar << 123;  // dropped
  ar << 2 << 4;
  // The empty multiplier is deliberate: the reader is expected to keep the default "1" instead of
  // taking the empty text.
  ar << x_offset << CString();  // the multiplier left empty
  ar << CString(u"L1") << CString(u"PL") << CString(u"Year");
  ar << 0;
  if (at(378)) ar << 21;
  ar << 0;
  if (at(378)) ar << 1;
  ar << 31 << 1 << 1;
  if (at(378)) ar << 41;
  if (at(332)) {
    // These groups put the strings first, unlike the records of their own. The counts are 1
    // string, 8 integers and 5 flags, followed by four empty groups.
    ar << 1 << CString(u"Low");
    ar << 8 << 70 << 2 << 3 << 51 << 52 << 53 << 1 << 1;
    ar << 5 << 0 << 1 << 1 << 1 << 1;
    ar << 0 << 0 << 0 << 0;
  }
  if (at(354)) ar << DWORD(RGB(1, 1, 1));
  if (at(378)) ar << 71;
  if (at(377)) ar << DWORD(RGB(2, 2, 2));
  if (at(378)) ar << DWORD(RGB(3, 3, 3));
  if (at(377)) ar << 62 << 63 << 64 << 65 << 66;
  if (at(378)) ar << 1 << 2 << 91 << 92 << CString(u"Up") << CString(u"Down");
}

TEST(GraphStoredForm, RowsOfOlderBuilds) {
  struct build_case {
    int build;
    bool groups, bounds_fill, upper, lower;
  };
  const build_case cases[] = {
      {331, false, false, false, false},
      {332, true, false, false, false},
      {354, true, true, false, false},
      {377, true, true, true, false},
      {378, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.build);
    const bytes_t bytes = stored([&](CArchive& ar) {
      old_row_head(ar, c.build);
      ar << 0x5A5A;  // whatever the graph writes next
    });
    PROP_GRAPH_ROW row;
    int next = 0;
    // The row and the marker are read from one archive, so the marker comes out right only if the
    // row consumed exactly what its build wrote.
    loaded(bytes, [&](CArchive& ar) {
      UINT major = 51, minor = UINT(c.build);
      row.Serialize(ar, major, minor);
      ar >> next;
    });
    EXPECT_EQ(next, 0x5A5A);
    EXPECT_EQ(row.nGraphRuns, 3);
    EXPECT_EQ(row.strYParameter, u"Stock");
    EXPECT_EQ(row.nSeriesType, 4);
    EXPECT_EQ(row.nLineWidth, 2);
    EXPECT_EQ(row.strXOffset, u"5");
    EXPECT_EQ(row.strXMultiplier, u"1");  // empty in the file
    EXPECT_EQ(row.strXParameter, u"Year");
    EXPECT_EQ(row.nUpperBoundStyle, 3);
    // Builds before 378 store one style for both bounds, so the lower takes the upper's 3; from
    // 378 on it has its own value, 5.
    EXPECT_EQ(row.nLowerBoundStyle, c.lower ? 5 : 3);
    EXPECT_EQ(row.bDefaultLowerColour, c.lower ? 1 : 0);
    EXPECT_EQ(row.nExtraOption2, c.lower ? 21 : 1);
    EXPECT_EQ(row.strYParameter2, c.groups ? u"Low" : u"");
    EXPECT_EQ(row.nPlotOrder, c.groups ? 1 : 0);
    EXPECT_EQ(row.bShowWorkbenchVariable2, c.groups ? 1 : 0);
    EXPECT_EQ(row.nBoundsTransparency, c.groups ? 70 : 60);
    EXPECT_EQ(row.clrBoundsFill, c.bounds_fill ? RGB(1, 1, 1) : 0u);
    EXPECT_EQ(row.clrUpperBound, c.upper ? RGB(2, 2, 2) : 0u);
    // Three outcomes: build 378 stores a lower colour of its own, build 377 has only the upper
    // colour and uses it for both, and earlier builds leave 0.
    EXPECT_EQ(row.clrLowerBound, c.lower ? RGB(3, 3, 3) : c.upper ? RGB(2, 2, 2) : 0u);
    EXPECT_EQ(row.nExtra6, c.upper ? 66 : 0);
    EXPECT_EQ(row.nUpperBoundType, c.lower ? 1 : 0);
    EXPECT_EQ(row.strLowerBoundPercent, c.lower ? u"Down" : u"");
    // Nested records keep their defaults.
    PROP_GRAPH_ROW fresh;
    EXPECT_EQ(save(row.marks), save(fresh.marks));
    EXPECT_EQ(save(row.point), save(fresh.point));
  }
}

// From build 379 the nested records follow, each from the build that added
// it; a row of each such build is read up to its own end.
TEST(GraphStoredForm, NestedRecordsFromTheBuildsThatAddedThem) {
  PROP_GRAPH_ROW source;
  change_everything(source);
  for (UINT build : {379u, 380u, 381u, 382u, 383u, 384u, 385u, 386u, 387u, 388u, 389u, 390u, 391u, 394u, 395u, 396u,
                     398u, 399u, 401u, 409u, 468u}) {
    SCOPED_TRACE(build);
    // The changed row is written in the older layout as well, so writer and reader must agree on
    // which records that build leaves out.
    const bytes_t bytes = save(source, 51, build);
    PROP_GRAPH_ROW back;
    EXPECT_EQ(load(back, bytes, 51, build), 0u);
    EXPECT_EQ(save(back, 51, build), bytes);
    PROP_GRAPH_ROW fresh;
    // Each line below pairs a changed field with the build from which it is stored. At build 386,
    // for example, the point, the sort order and the arrow pointer width come back changed, while
    // the text colour, the colour list, the box brush and the high-low option keep their defaults.
    EXPECT_EQ(save(back.point) == save(source.point), build >= 382);
    EXPECT_EQ(back.general.nSort == 2, build >= 383);
    EXPECT_EQ(back.marks.arrows.pointer.nWidth == 9, build >= 386);
    EXPECT_EQ(back.marks.text.clrFont == RGB(0, 0, 255), build >= 389);
    EXPECT_EQ(back.arrColourSequence[15] == RGB(1, 2, 3), build >= 391);
    EXPECT_EQ(back.marks.box.brush.clrBackColour == RGB(3, 3, 3), build >= 399);
    EXPECT_EQ(back.highLow.nHighLowOption == 5, build >= 409);
  }
  // A file version below 51 stores nothing past item 15.
  PROP_GRAPH_ROW back;
  // The file version is weighed before the build: at version 50 even build 468 gets the short
  // form. The source's plot order is 3, and the row read back keeps 0.
  const bytes_t old = save(source, 50, 468);
  EXPECT_EQ(load(back, old, 50, 468), 0u);
  EXPECT_EQ(back.nPlotOrder, 0);
}

// Item 23: the colour list holds 16 entries and the band list 8; longer
// lists are read and dropped, shorter ones leave the rest as they were.
TEST(GraphStoredForm, ColourAndBandListsAreBoundedByTheirArrays) {
  PROP_GRAPH_ROW source;
  // A row of build 390 ends just before the lists. Adding a hand-written tail and reading the
  // whole as build 391 puts chosen counts exactly where the lists belong.
  const bytes_t head = stored([&](CArchive& ar) {
    UINT major = 51, minor = 390;
    source.Serialize(ar, major, minor);
  });
  struct list_case {
    int colours, bands;
  };
  // The pairs cover lists that are too long, too short, an exact fit and empty.
  for (const auto& c : {list_case{20, 12}, list_case{3, 2}, list_case{16, 8}, list_case{0, 0}}) {
    SCOPED_TRACE(c.colours);
    bytes_t bytes = head;
    const bytes_t tail = stored([&](CArchive& ar) {
      ar << 0;  // default colours off
      ar << c.colours;
      for (int i = 0; i < c.colours; ++i) ar << DWORD(0x100 + i);
      ar << c.bands;
      // A band is a colour followed by its percentage, so the entry at index 2 is 0x202 and 12.
      // The index within each value exposes an entry stored in the wrong slot.
      for (int i = 0; i < c.bands; ++i) ar << DWORD(0x200 + i) << (10 + i);
      ar << 0xC0FFEE;
    });
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    PROP_GRAPH_ROW row;
    int next = 0;
    loaded(bytes, [&](CArchive& ar) {
      UINT major = 51, minor = 391;
      row.Serialize(ar, major, minor);
      ar >> next;
    });
    EXPECT_EQ(next, 0xC0FFEE);
    EXPECT_EQ(row.bDefaultColours, 0);
    // With 3 colours in the file, entries 0 to 2 come from it and 3 to 15 stay at the defaults,
    // which the untouched source row also holds.
    for (int i = 0; i < GRAPH_ROW_COLOURS; ++i)
      EXPECT_EQ(row.arrColourSequence[i], i < c.colours ? DWORD(0x100 + i) : source.arrColourSequence[i]);
    for (int i = 0; i < GRAPH_ROW_BANDS; ++i) {
      EXPECT_EQ(row.arrBandColours[i], i < c.bands ? DWORD(0x200 + i) : source.arrBandColours[i]);
      EXPECT_EQ(row.arrBandPercent[i], i < c.bands ? 10 + i : source.arrBandPercent[i]);
    }
  }
}

TEST(GraphStoredForm, DamagedRowsRaiseTheArchiveException) {
  PROP_GRAPH_ROW source;
  // The same build 390 head as in the list test, so each damaged tail is met at the start of the
  // lists.
  const bytes_t head = stored([&](CArchive& ar) {
    UINT major = 51, minor = 390;
    source.Serialize(ar, major, minor);
  });
  struct damage_case {
    const char* what;
    std::function<void(CArchive&)> tail;
    int cause;
  };
  // 0x40000000 colours of four bytes make 2^32 bytes, which is 0 in 32-bit arithmetic, so the
  // count has to be compared with the bytes left in a way that cannot wrap. A negative count is
  // reported as a bad index, not as the end of the file.
  const damage_case cases[] = {
      {"colour count past the bytes left", [](CArchive& ar) { ar << 1 << 0x40000000; }, CArchiveException::endOfFile},
      {"negative colour count", [](CArchive& ar) { ar << 1 << -2; }, CArchiveException::badIndex},
      {"band count past the bytes left",
       [](CArchive& ar) {
         ar << 1 << 0;
         // Announces 0x7FFFFFFF bands but supplies a single pair, after an empty colour list that
         // reads normally.
         ar << 0x7FFFFFFF << 1 << 2;
       },
       CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    bytes_t bytes = head;
    const bytes_t tail = stored(c.tail);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    PROP_GRAPH_ROW row;
    EXPECT_EQ(cause_of([&] { load(row, bytes, 51, 391); }), c.cause) << c.what;
  }

  // A group count past the data, a negative one, a byte block longer than
  // the data.
  const bytes_t group_cases[] = {
      stored([](CArchive& ar) { ar << 0x7FFFFFF0 << 1; }),
      stored([](CArchive& ar) { ar << -1; }),
      stored([](CArchive& ar) { ar << 0 << 0 << 0 << 0 << 0 << 1 << 0x10000 << 1; }),
  };
  // Matched to the group cases by position. In the third, five empty groups lead up to one byte
  // block that claims 0x10000 bytes with only four behind it.
  const int group_causes[] = {CArchiveException::endOfFile, CArchiveException::badIndex,
                              CArchiveException::endOfFile};
  for (size_t i = 0; i < std::size(group_cases); ++i) {
    PROP_GRAPH_PEN_BORDER_SETTINGS pen;
    EXPECT_EQ(cause_of([&] { load(pen, group_cases[i]); }), group_causes[i]) << i;
  }

  // Every cut of a whole row ends in the exception.
  PROP_GRAPH_ROW full;
  change_everything(full);
  const bytes_t whole = save(full);
  // Cut 0 is the empty input, and the whole length is never reached. Since 7 and 4 share no
  // factor, the cuts fall at every offset within a four-byte step (0, 3, 2, 1 and round again), so
  // values are also split in the middle.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    PROP_GRAPH_ROW row;
    EXPECT_EQ(cause_of([&] { load(row, bytes_t(whole.begin(), whole.begin() + long(cut))); }),
              CArchiveException::endOfFile)
        << cut;
  }
}

}  // namespace graph_records_test
