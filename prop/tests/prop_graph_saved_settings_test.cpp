// Every setting the chart graph's series pages edit survives the screen
// file: each is changed through its page as a user changes it (a click, a
// typed value, an entry chosen, a colour picked, an editor answered), the
// screen is saved and opened again, and the new control's row holds the
// edited value, as does its chart where the chart keeps the setting.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/graph_records.h"
#include "platform/chart/chart_ctrl.h"
#include "platform/text/unicode.h"
#include "prop/tests/prop_graph_fixture.h"
#include "prop/tests/prop_graph_test_support.h"

namespace prop_test {
namespace {

// A value as text, so that one table holds fields of every type.
template <class T>
std::string text_of(const T& v) {
  // if constexpr compiles only the branch that fits T, so CString(v) is never formed from a number
  // and std::to_string never sees a string. Texts are compared across two structures, so a row's
  // field and the chart's field must be of like kinds: the integer 3 gives "3", but the double 3.0
  // gives "3.000000", and the two would not match although the values are equal.
  if constexpr (std::is_same_v<T, bool>)
    return v ? "1" : "0";
  else if constexpr (std::is_arithmetic_v<T>)
    return std::to_string(v);
  else if constexpr (std::is_same_v<T, std::u16string>)
    return plat_utf16_to_utf8(v);
  else
    return CString(v).ToUtf8();
}

using row_field = std::string (*)(const PROP_GRAPH_ROW&);
using chart_field = std::string (*)(const chart::CChartSeries&);

// One setting: the row's field, its change on its page, and what the
// chart's series shows of it (none: the chart does not keep it).
struct saved_setting {
  // The member's path as ROW spells it, such as "line.penBorder.nWidth". It labels failures, and
  // the test also compares it with the next entry's name to recognise two steps on one field, so
  // entries for one field must spell the path alike and stand side by side.
  const char* name;
  // Reads the field from whichever row it is given. The same function therefore serves three
  // times: before the edit, after the dialog is confirmed, and on the row of the reopened screen.
  row_field field;
  // The tabs that lead to the page, then the step made there. A setting kept in an editor has a
  // second pair: for line.penBorder.nWidth, 1578 is clicked on LINE_FORMAT, then 3 is typed into
  // 1588 under PEN.
  page_edit edit;
  // Must give the same text as the row's field, because both are compared with one expected
  // string. Where the chart stores the value differently, the function converts it back, as the
  // one for bar.nBarWidthPercent does. The default lets an entry with no counterpart in the chart
  // simply end after its edit.
  chart_field shown = nullptr;
};

// The settings of one series type (its entry in the type list), edited
// together in one opening of the settings dialog of the first series of
// the chart graph (21) or the graph (6).
struct setting_group {
  const char* name;
  // The place in the list of control 1543, counted from 0. It is not the stored type, though the
  // two often agree: high-low is entry 10 but type 32, and sensitivity is entry 11 but type 1000.
  int type_entry;
  // The value nSeriesType must hold once the entry is chosen. It also tells the test whether the
  // type has to be changed at all.
  int type;
  // Edits run in this order within one opening of the dialog, so a later step meets the controls
  // as the earlier ones left them. A check box clicked by two entries would end where it began,
  // and the test would report it as unchanged. A setting that depends on another must follow it,
  // as the point shadow's size follows the click that shows the shadow.
  std::vector<saved_setting> settings;
  // Stands last with a default so that a group for the chart graph can leave it out; only the
  // "graph" group names another control. Both the record that is read and the dialog that is
  // opened are picked by this number.
  int control = 21;
};

// Expands to two initialisers, the name and the reader, which fill the first two members of
// saved_setting; the edit follows in the entry itself. The lambda captures nothing, which is what
// lets it convert to the plain function pointer row_field. The path may hold dots and an index, as
// in arrColourSequence[15], since it is pasted unchanged after "r.".
#define ROW(member) #member, [](const PROP_GRAPH_ROW& r) { return text_of(r.member); }
// Fills the optional last member of an entry. Use it only where the chart's member has the same
// meaning and the same text as the row's; bar.nBarWidthPercent needs a lambda of its own because
// the chart holds the remainder to 100.
#define SHOWN(member) [](const chart::CChartSeries& s) { return text_of(s.member); }

// Short names for the kinds of step, so that a table entry fits on a line. The name type does not
// clash with setting_group::type, which is reached only through an object.
constexpr how click = how::click, type = how::type, choose = how::choose, palette = how::palette,
              gradient = how::gradient, font = how::font;

// Each pair is a tab control and the place of a page in it, counted from 0. The places depend on
// the series type: place 2 is the colour sequence for a line, but the format page for high-low,
// where the table uses TAB_2 instead. A page added or moved in the dialog shifts the places after
// it, and these constants must follow.
const tabs GENERAL{{1576, 0}}, EXTRA{{1576, 1}}, SEQUENCE{{1576, 2}};

// The pages of a line series: General, Extra, Colour sequence, Format,
// Point, General, Marks, Bounds.
const tabs LINE_FORMAT{{1576, 3}}, LINE_POINT{{1576, 4}}, LINE_GENERAL{{1576, 5}}, BOUNDS{{1576, 7}};
// Two pairs give a nested page, the outer one first: place 3 of 1576 is the area's format page,
// and 1688 is the tab control inside it, with the options at place 0 and the stack at place 1.
const tabs AREA_OPTIONS{{1576, 3}, {1688, 0}}, AREA_STACK{{1576, 3}, {1688, 1}};
// The other kinds' tabs, by place (their captions are in each group).
const tabs TAB_2{{1576, 2}}, TAB_3{{1576, 3}}, TAB_4{{1576, 4}};

// Returns one table that lives until the program ends, so the test may hold references to its
// groups and settings while dialogs open and screens are reopened.
const std::vector<setting_group>& groups() {
  // Built on the first call, which comes from the running test, so the tab constants the entries
  // copy are already initialised. The order of the groups matters: they run on one screen, and
  // what a group changes is still there for the next. A new value must therefore differ from what
  // the row holds at that moment, not only from the default of a fresh series. A setting that
  // would disturb others belongs in a later group, which gets its own save and its own comparison.
  static const std::vector<setting_group> all = {
      {"line", 0, 0,
       {
           {ROW(nPlotOrder), {GENERAL, {choose, 1751, nullptr, 2}}},
           {ROW(strRunName), {GENERAL, {choose, 1520, nullptr, 2}}},
           {ROW(strRunName), {GENERAL, {type, 1523, u"Other run"}}},
           {ROW(nGraphRuns), {GENERAL, {choose, 1520, nullptr, 1}}},
           {ROW(nRunToShow), {GENERAL, {type, 1528, u"0"}}},
           {ROW(nSubscriptExpansion), {GENERAL, {choose, 1524, nullptr, 2}}},
           {ROW(strXOffset), {EXTRA, {type, 1749, u"5"}}},
           {ROW(strXMultiplier), {EXTRA, {type, 1481, u"2"}}},
           {ROW(strCustomXLabels), {EXTRA, {type, 1338, u"t=@"}}},
           {ROW(strCustomPointLabel), {EXTRA, {type, 1339, u"p"}}},
           {ROW(strCustomTitle), {EXTRA, {type, 1521, u"Custom"}}},
           {ROW(bDefaultColours), {SEQUENCE, {click, 1369}}},
           {ROW(arrColourSequence[0]), {SEQUENCE, {palette, 1371, nullptr, 5}}},
           {ROW(arrColourSequence[15]), {SEQUENCE, {palette, 1399, nullptr, 6}}},
           {ROW(line.bUseDefaultFill), {LINE_FORMAT, {click, 1527}}},
           {ROW(line.clrColour), {LINE_FORMAT, {palette, 1672, nullptr, 9}}, SHOWN(colour)},
           {ROW(line.bColourEachPoint), {LINE_FORMAT, {click, 1617}}},
           {ROW(line.bStairs), {LINE_FORMAT, {click, 1680}}, SHOWN(stairs)},
           {ROW(line.bInverted), {LINE_FORMAT, {click, 1681}}, SHOWN(stairs_inverted)},
           {ROW(line.nTransparency), {LINE_FORMAT, {type, 1147, u"30"}}, SHOWN(body.transparency)},
           {ROW(line.nHeight3D), {LINE_FORMAT, {type, 1152, u"20"}}},
           {ROW(line.nStack), {LINE_FORMAT, {choose, 1683, nullptr, 1}}},
           {ROW(line.nTreatNulls), {LINE_FORMAT, {choose, 1667, nullptr, 0}}, SHOWN(null_mode)},
           {ROW(line.bDark3D), {LINE_FORMAT, {click, 1631}}},
           {ROW(line.bClickable), {LINE_FORMAT, {click, 1665}}},
           {ROW(line.bColourEachLine), {LINE_FORMAT, {click, 1666}}},
           {ROW(line.penBorder.nWidth), {LINE_FORMAT, {click, 1578}, PEN, {type, 1588, u"3"}}, SHOWN(line_pen.width)},
           {ROW(line.penOutline.bVisible), {LINE_FORMAT, {click, 1581}, PEN, {click, 1579}}, SHOWN(pen.visible)},
           {ROW(line.brush.nStyle), {LINE_FORMAT, {click, 1634}, PATTERN, {choose, 1700, nullptr, 2}}, SHOWN(body.fill.style)},
           {ROW(line.shadow.bVisible), {LINE_FORMAT, {click, 1627}, SHADOW, {click, 1579}}, SHOWN(body.shadow.visible)},
           {ROW(line.gradient.bVisible), {LINE_FORMAT, {gradient, 1636}}, SHOWN(body.gradient.visible)},
           {ROW(point.bVisible), {LINE_POINT, {click, 1579}}, SHOWN(marker.visible)},
           {ROW(point.b3D), {LINE_POINT, {click, 1630}}},
           {ROW(point.bDark3D), {LINE_POINT, {click, 1631}}},
           {ROW(point.bInflateMargins), {LINE_POINT, {click, 1632}}},
           {ROW(point.nWidth), {LINE_POINT, {type, 1588, u"7"}}, SHOWN(marker.width)},
           {ROW(point.nHeight), {LINE_POINT, {type, 1628, u"6"}}, SHOWN(marker.height)},
           {ROW(point.nStyle), {LINE_POINT, {choose, 1582, nullptr, 2}}, SHOWN(marker.style)},
           {ROW(point.bDefaultColour), {LINE_POINT, {click, 1633}}},
           {ROW(point.pen.nStyle), {LINE_POINT, {click, 1639}, PEN, {choose, 1584, nullptr, 1}}},
           {ROW(point.nTransparency), {LINE_POINT, {type, 1640, u"10"}}},
           {ROW(point.gradient.bVisible), {LINE_POINT, {gradient, 1636}}},
           // A shadow's sizes are open once it is shown.
           {ROW(point.shadow.bVisible), {LINE_POINT, {click, 1627}, SHADOW, {click, 1579}}},
           {ROW(point.shadow.nHorizSize), {LINE_POINT, {click, 1627}, SHADOW, {type, 1620, u"6"}}},
           {ROW(general.bShowInLegend), {LINE_GENERAL, {click, 1642}}, SHOWN(in_legend)},
           {ROW(general.nCursor), {LINE_GENERAL, {choose, 1647, nullptr, 1}}, SHOWN(cursor)},
           {ROW(general.nDepth), {LINE_GENERAL, {type, 1658, u"12"}}},
           {ROW(general.bAutoDepth), {LINE_GENERAL, {click, 1649}}},
           {ROW(general.strValueFormat), {LINE_GENERAL, {choose, 1650, nullptr, 2}}, SHOWN(value_format)},
           {ROW(general.strPercentFormat), {LINE_GENERAL, {type, 1653, u"0.0 %"}}, SHOWN(percent_format)},
           {ROW(general.nHorizAxis), {LINE_GENERAL, {choose, 1645, nullptr, 2}}},
           {ROW(general.bXDateTime), {LINE_GENERAL, {click, 1643}}},
           {ROW(general.nVertAxis), {LINE_GENERAL, {choose, 1646, nullptr, 1}}, SHOWN(vertical_axis)},
           {ROW(general.bYDateTime), {LINE_GENERAL, {click, 1644}}},
           {ROW(general.nSort), {LINE_GENERAL, {choose, 1654, nullptr, 1}}, SHOWN(x_order)},
           {ROW(marks.style.bVisible), {MARKS_STYLE, {click, 1679}}, SHOWN(marks_visible)},
           {ROW(marks.style.bAllSeriesVisible), {MARKS_STYLE, {click, 1689}}},
           {ROW(marks.style.nStyle), {MARKS_STYLE, {choose, 1690, nullptr, 4}}, SHOWN(marks_style)},
           {ROW(marks.style.nDrawEvery), {MARKS_STYLE, {type, 1697, u"2"}}, SHOWN(marks.draw_every)},
           {ROW(marks.style.bClipped), {MARKS_STYLE, {click, 1682}}},
           {ROW(marks.style.bMultiLine), {MARKS_STYLE, {click, 1691}}},
           {ROW(marks.style.nAngle), {MARKS_STYLE, {type, 1693, u"45"}}},
           {ROW(marks.style.nTextAlign), {MARKS_STYLE, {choose, 1694, nullptr, 0}}},
           {ROW(marks.style.bFontSeriesColour), {MARKS_STYLE, {click, 1708}}, SHOWN(marks.font_series_colour)},
           {ROW(marks.gradient.bVisible), {MARKS_STYLE, {gradient, 1729}}},
           {ROW(marks.shadow.bVisible), {MARKS_STYLE, {click, 1597}, SHADOW, {click, 1579}}},
           {ROW(marks.arrows.pen.nWidth), {MARKS_ARROWS, {click, 1709}, PEN, {type, 1588, u"2"}}, SHOWN(marks.arrow_pen.width)},
           {ROW(marks.arrows.pointer.bVisible), {MARKS_ARROWS, {click, 1597}, POINTER, {click, 1579}}},
           {ROW(marks.arrows.nArrowHead), {MARKS_ARROWS, {choose, 1710, nullptr, 2}}, SHOWN(marks.arrow_head)},
           {ROW(marks.arrows.nLength), {MARKS_ARROWS, {type, 1715, u"12"}}, SHOWN(marks.arrow_length)},
           {ROW(marks.arrows.nDistance), {MARKS_ARROWS, {type, 1481, u"3"}}},
           {ROW(marks.arrows.nSize), {MARKS_ARROWS, {type, 1482, u"9"}}},
           {ROW(marks.symbol.bVisible), {SYMBOL_FORMAT, {click, 1679}}, SHOWN(marks.symbol.visible)},
           {ROW(marks.symbol.brush.nStyle), {SYMBOL_FORMAT, {click, 1722}, PATTERN, {choose, 1700, nullptr, 3}}},
           {ROW(marks.symbol.bTransparent), {SYMBOL_FORMAT, {click, 1723}}, SHOWN(marks.symbol.transparent)},
           {ROW(marks.symbol.nTransparency), {SYMBOL_FORMAT, {type, 1724, u"40"}}, SHOWN(marks.symbol.transparency)},
           {ROW(marks.symbol.gradient.bVisible), {SYMBOL_FORMAT, {gradient, 1728}}},
           {ROW(marks.symbol.shadow.bVisible), {SYMBOL_FORMAT, {click, 1729}, SHADOW, {click, 1579}}},
           {ROW(marks.symbol.shadow.nVertSize), {SYMBOL_FORMAT, {click, 1729}, SHADOW, {type, 1590, u"7"}}},
           {ROW(marks.symbol.border.nBevel), {SYMBOL_BORDER, {choose, 1726, nullptr, 2}}},
           {ROW(marks.symbol.border.penFrame.nWidth), {SYMBOL_BORDER, {click, 1725}, PEN, {type, 1588, u"4"}}},
           {ROW(marks.symbol.border.nBevelSize), {SYMBOL_BORDER, {type, 1727, u"5"}}},
           {ROW(marks.symbol.border.bRoundFrame), {SYMBOL_BORDER, {click, 1679}}},
           {ROW(marks.symbol.border.nRoundSize), {SYMBOL_BORDER, {type, 1481, u"9"}}},
           {ROW(marks.margins.nUnits), {MARGINS, {choose, 1720, nullptr, 2}}, SHOWN(marks.margin_units)},
           {ROW(marks.margins.nLeft), {MARGINS, {type, 1721, u"11"}}, SHOWN(marks.margin_left)},
           {ROW(marks.margins.nRight), {MARGINS, {type, 1481, u"12"}}, SHOWN(marks.margin_right)},
           {ROW(marks.margins.nTop), {MARGINS, {type, 1482, u"13"}}, SHOWN(marks.margin_top)},
           {ROW(marks.margins.nBottom), {MARGINS, {type, 1483, u"14"}}, SHOWN(marks.margin_bottom)},
           {ROW(marks.box.bTransparent), {BOX, {click, 1680}}, SHOWN(marks.box_transparent)},
           {ROW(marks.box.nTransparency), {BOX, {type, 1809, u"25"}}, SHOWN(marks.box_transparency)},
           {ROW(marks.border.nBevel), {MARKS_BORDER, {choose, 1726, nullptr, 1}}},
           {ROW(marks.border.penFrame.bDefaultColour), {MARKS_BORDER, {click, 1725}, PEN, {click, 1595}}},
           {ROW(marks.border.nBevelSize), {MARKS_BORDER, {type, 1727, u"6"}}},
           {ROW(marks.border.bRoundFrame), {MARKS_BORDER, {click, 1679}}},
           {ROW(marks.border.nRoundSize), {MARKS_BORDER, {type, 1481, u"10"}}},
           {ROW(marks.text.font.lfHeight), {MARKS_TEXT, {font, 1738}}},
           {ROW(marks.text.font.lfFaceName), {MARKS_TEXT, {font, 1738}}},
           {ROW(marks.text.clrFont), {MARKS_TEXT, {font, 1738}}, SHOWN(marks.font_colour)},
           {ROW(marks.text.penOutline.bVisible), {MARKS_TEXT, {click, 1732}, PEN, {click, 1579}}},
           {ROW(marks.text.shadow.bVisible), {MARKS_TEXT, {click, 1733}, SHADOW, {click, 1579}}},
           {ROW(marks.text.shadow.nTransparency), {MARKS_TEXT, {click, 1733}, SHADOW, {type, 1592, u"50"}}},
           {ROW(marks.text.gradient.bVisible), {MARKS_TEXT, {gradient, 1734}}},
           {ROW(marks.text.bOutlineGradient), {MARKS_TEXT, {click, 1679}}},
           {ROW(marks.text.nInterCharSpacing), {MARKS_TEXT, {type, 1745, u"2"}}},
           {ROW(bShowBounds), {BOUNDS, {click, 1567}}},
           {ROW(nBoundsTransparency), {BOUNDS, {type, 1601, u"40"}}},
           {ROW(nBoundsBrushStyle), {BOUNDS, {choose, 1568, nullptr, 6}}},
           {ROW(bDefaultBoundsFill), {BOUNDS, {click, 1573}}},
           {ROW(clrBoundsFill), {BOUNDS, {palette, 1541, nullptr, 3}}},
           {ROW(nUpperBoundType), {BOUNDS, {choose, 1605, nullptr, 1}}},
           {ROW(strUpperBoundPercent), {BOUNDS, {type, 1603, u"2"}}},
           {ROW(nUpperBoundStyle), {BOUNDS, {choose, 1569, nullptr, 1}}},
           {ROW(bDefaultUpperColour), {BOUNDS, {click, 1575}}},
           {ROW(clrUpperBound), {BOUNDS, {palette, 1544, nullptr, 4}}},
           {ROW(nUpperLineWidth), {BOUNDS, {type, 1615, u"2"}}},
           {ROW(nLowerBoundType), {BOUNDS, {choose, 1612, nullptr, 1}}},
           {ROW(strLowerBoundPercent), {BOUNDS, {type, 1608, u"1"}}},
           {ROW(nLowerBoundStyle), {BOUNDS, {choose, 1580, nullptr, 2}}},
           {ROW(bDefaultLowerColour), {BOUNDS, {click, 1586}}},
           {ROW(clrLowerBound), {BOUNDS, {palette, 1547, nullptr, 7}}},
           {ROW(nLowerLineWidth), {BOUNDS, {type, 1613, u"3"}}},
       }},
      // Bar: General, Extra, Colour sequence, Format, Stack, General, Marks.
      {"bar", 1, 1,
       {
           {ROW(nSeriesMode), {GENERAL, {choose, 1767, nullptr, 1}}},
           {ROW(bar.nStyle), {TAB_3, {choose, 1755, nullptr, 3}}, SHOWN(bar_style)},
           {ROW(bar.bDefaultColour), {TAB_3, {click, 1681}}},
           {ROW(bar.clrColour), {TAB_3, {palette, 1597, nullptr, 9}}, SHOWN(colour)},
           {ROW(bar.bColourEach), {TAB_3, {click, 1679}}, SHOWN(colour_each)},
           {ROW(bar.bDarkBar3DSides), {TAB_3, {click, 1723}}, SHOWN(bar_dark_sides)},
           {ROW(bar.nTransparency), {TAB_3, {type, 1758, u"20"}}, SHOWN(body.transparency)},
           {ROW(bar.nDarkBorder), {TAB_3, {type, 1481, u"50"}}},
           {ROW(bar.nBarDepthPercent), {TAB_3, {type, 1759, u"60"}}, SHOWN(bar_depth)},
           {ROW(bar.nBarWidthPercent), {TAB_3, {type, 1760, u"40"}},
            [](const chart::CChartSeries& s) { return text_of(100 - s.bar_width); }},
           {ROW(bar.nBarOffsetPercent), {TAB_3, {type, 1761, u"10"}}},
           {ROW(bar.bBarSideMargins), {TAB_3, {click, 1762}}},
           {ROW(bar.bAutoMarkPosition), {TAB_3, {click, 1763}}},
           {ROW(bar.bAutoBarSize), {TAB_3, {click, 1769}}},
           {ROW(bar.brush.nStyle), {TAB_3, {click, 1752}, PATTERN, {choose, 1700, nullptr, 5}}, SHOWN(body.fill.style)},
           {ROW(bar.gradient.bVisible), {TAB_3, {gradient, 1753}}, SHOWN(body.gradient.visible)},
           {ROW(bar.penTickLines.nWidth), {TAB_3, {click, 1754}, PEN, {type, 1588, u"2"}}},
           {ROW(bar.shadow.bVisible), {TAB_3, {click, 1756}, SHADOW, {click, 1579}}, SHOWN(body.shadow.visible)},
           {ROW(bar.penBorder.nWidth), {TAB_3, {click, 1757}, PEN, {type, 1588, u"3"}}, SHOWN(pen.width)},
           {ROW(stack.nStack), {TAB_4, {choose, 1764, nullptr, 2}}, SHOWN(bar_stacking)},
           {ROW(stack.nStackGroup), {TAB_4, {type, 1765, u"2"}}},
           {ROW(stack.bUseOrigin), {TAB_4, {click, 1679}}, SHOWN(bar_use_origin)},
           {ROW(stack.dOrigin), {TAB_4, {type, 1766, u"3.5"}}, SHOWN(bar_origin)},
       }},
      // Pie: General, Extra, Format (Options, Circled, Group Slices, Colours,
      // Marks), General, Marks.
      {"pie", 5, 5,
       {
           {ROW(pie.nExplodeBiggest), {PIE_OPTIONS, {type, 1779, u"10"}}},
           {ROW(pie.nTotalAngle), {PIE_OPTIONS, {type, 1481, u"270"}}},
           {ROW(pie.nDarkBorder), {PIE_OPTIONS, {type, 1482, u"20"}}},
           {ROW(pie.nMultiplePies), {PIE_OPTIONS, {choose, 1778, nullptr, 1}}},
           {ROW(pie.nGradientBright), {PIE_OPTIONS, {type, 1483, u"30"}}},
           {ROW(pie.bDark3D), {PIE_OPTIONS, {click, 1679}}},
           {ROW(pie.bPatterns), {PIE_OPTIONS, {click, 1680}}},
           {ROW(pie.penBorder.nWidth), {PIE_OPTIONS, {click, 1777}, PEN, {type, 1588, u"2"}}, SHOWN(pen.width)},
           {ROW(pie.gradient.bVisible), {PIE_OPTIONS, {gradient, 1597}}, SHOWN(body.gradient.visible)},
           {ROW(circled.bCircled), {CIRCLED_OPTIONS, {click, 1679}}, SHOWN(pie_circled)},
           {ROW(circled.b3D), {CIRCLED_OPTIONS, {click, 1680}}, SHOWN(pie_3d)},
           {ROW(circled.nRotation), {CIRCLED_OPTIONS, {type, 1786, u"45"}}, SHOWN(pie_rotation)},
           {ROW(circled.shadow.bVisible), {CIRCLED_OPTIONS, {click, 1787}, SHADOW, {click, 1579}}},
           {ROW(circled.nHorizRadius), {CIRCLED_RADIUS, {type, 1788, u"50"}}},
           {ROW(circled.bAutoHorizRadius), {CIRCLED_RADIUS, {click, 1679}}},
           {ROW(circled.nVertRadius), {CIRCLED_RADIUS, {type, 1481, u"40"}}},
           {ROW(circled.bAutoVertRadius), {CIRCLED_RADIUS, {click, 1680}}},
           {ROW(pie.nGroupSlices), {PIE_GROUP, {choose, 1785, nullptr, 1}}},
           {ROW(pie.fGroupValue), {PIE_GROUP, {type, 1783, u"2.5"}}},
           {ROW(pie.strGroupLabel), {PIE_GROUP, {type, 1782, u"Others"}}},
           {ROW(pie.nPalette), {PIE_COLOURS, {choose, 1774, nullptr, 3}}},
           {ROW(pie.bColourEachSlice), {PIE_COLOURS, {click, 1775}}, SHOWN(colour_each)},
           {ROW(pie.bDefaultColour), {PIE_COLOURS, {click, 1773}}},
           {ROW(pie.clrColour), {PIE_COLOURS, {palette, 1776, nullptr, 9}}, SHOWN(colour)},
           {ROW(pie.bAutoMarkPosition), {PIE_MARKS, {click, 1679}}},
           {ROW(pie.bVerticalCenterCallout), {PIE_MARKS, {click, 1723}}},
           {ROW(pie.nCalloutLegSize), {PIE_MARKS, {type, 1784, u"7"}}},
       }},
      // Area: General, Extra, Colour sequence, Format (Options, Stack),
      // Point, General, Marks, Bounds.
      {"area", 3, 3,
       {
           {ROW(strXParameter), {GENERAL, {choose, 1577, nullptr, 1}}},
           {ROW(area.bStairs), {AREA_OPTIONS, {click, 1679}}, SHOWN(stairs)},
           {ROW(area.bInverted), {AREA_OPTIONS, {click, 1680}}, SHOWN(stairs_inverted)},
           {ROW(area.brush.nStyle), {AREA_OPTIONS, {click, 1795}, PATTERN, {choose, 1700, nullptr, 6}}, SHOWN(body.fill.style)},
           {ROW(area.brushTop.nStyle), {AREA_OPTIONS, {click, 1796}, PATTERN, {choose, 1700, nullptr, 7}}},
           {ROW(area.penBorder.nWidth), {AREA_OPTIONS, {click, 1794}, PEN, {type, 1588, u"2"}}},
           {ROW(area.penAreaLines.bVisible), {AREA_OPTIONS, {click, 1797}, PEN, {click, 1579}}, SHOWN(area_lines)},
           {ROW(area.nTransparency), {AREA_OPTIONS, {type, 1800, u"15"}}, SHOWN(body.transparency)},
           {ROW(area.bDark3D), {AREA_OPTIONS, {click, 1723}}},
           {ROW(area.bDefaultColour), {AREA_OPTIONS, {click, 1798}}},
           {ROW(area.clrColour), {AREA_OPTIONS, {palette, 1597, nullptr, 11}}, SHOWN(colour)},
           {ROW(area.bColourEach), {AREA_OPTIONS, {click, 1681}}},
           {ROW(area.nTreatNulls), {AREA_OPTIONS, {choose, 1799, nullptr, 0}}, SHOWN(null_mode)},
           {ROW(area.nMultipleAreas), {AREA_STACK, {choose, 1801, nullptr, 1}}, SHOWN(area_stacking)},
           {ROW(area.nStackGroup), {AREA_STACK, {type, 1802, u"2"}}},
           {ROW(area.bUseOrigin), {AREA_STACK, {click, 1679}}, SHOWN(area_use_origin)},
           {ROW(area.nOrigin), {AREA_STACK, {type, 1481, u"5"}}},
       }},
      // Gantt: General, Extra, Colour sequence, Format, Gantt, General, Marks.
      {"gantt", 8, 8,
       {
           {ROW(gantt.penConnectingLines.nWidth), {TAB_3, {click, 1746}, PEN, {type, 1588, u"2"}}, SHOWN(line_pen.width)},
           {ROW(gantt.bAutoHeight), {TAB_3, {click, 1679}}},
           {ROW(gantt.nHeight), {TAB_3, {type, 1748, u"9"}}, SHOWN(gantt_height)},
           {ROW(gantt.nTransparency), {TAB_3, {type, 1747, u"5"}}, SHOWN(body.transparency)},
           {ROW(gantt.bColourEach), {TAB_3, {click, 1723}}, SHOWN(colour_each)},
           {ROW(gantt.bDefaultColour), {TAB_3, {click, 1681}}},
           {ROW(gantt.clrColour), {TAB_3, {palette, 1597, nullptr, 12}}, SHOWN(colour)},
       }},
      // High-low: General, Extra, Format, General, Marks.
      {"high-low", 10, 32,
       {
           {ROW(strYParameter2), {GENERAL, {choose, 1525, nullptr, 1}}},
           {ROW(highLow.penLines.nWidth), {TAB_2, {click, 1819}, PEN, {type, 1588, u"2"}}, SHOWN(line_pen.width)},
           {ROW(highLow.penHigh.nWidth), {TAB_2, {click, 1821}, PEN, {type, 1588, u"3"}}, SHOWN(high_pen.width)},
           {ROW(highLow.penLow.nWidth), {TAB_2, {click, 1820}, PEN, {type, 1588, u"4"}}, SHOWN(low_pen.width)},
           {ROW(highLow.brushHigh.nStyle), {TAB_2, {click, 1823}, PATTERN, {choose, 1700, nullptr, 2}}, SHOWN(body.fill.style)},
           {ROW(highLow.brushLow.nStyle), {TAB_2, {click, 1822}, PATTERN, {choose, 1700, nullptr, 3}}},
           {ROW(highLow.clrColour), {TAB_2, {palette, 1824, nullptr, 13}}},
           {ROW(highLow.bColourEach), {TAB_2, {click, 1679}}},
           {ROW(highLow.nTransparency), {TAB_2, {type, 1825, u"35"}}, SHOWN(body.transparency)},
       }},
      {"high-low, the workbench's variable low", 10, 32,
       {
           {ROW(bShowWorkbenchVariable2), {GENERAL, {click, 1575}}},
       }},
      // Sensitivity bands: General, Extra, Sensitivity, Format, General, Marks.
      {"sensitivity", 11, 1000,
       {
           {ROW(arrBandColours[0]), {TAB_2, {palette, 1416, nullptr, 14}}},
           {ROW(arrBandPercent[0]), {TAB_2, {type, 1415, u"60"}}},
           {ROW(arrBandColours[7]), {TAB_2, {palette, 1427, nullptr, 15}}},
           {ROW(arrBandPercent[7]), {TAB_2, {type, 1434, u"20"}}},
       }},
      // Bubble: General, Extra, Colour sequence, Format (its markers),
      // General, Marks, Bounds.
      {"bubble", 9, 9,
       {
           {ROW(point.bColourEach), {TAB_3, {click, 1617}}, SHOWN(colour_each)},
           {ROW(point.bIgnoreNulls), {TAB_3, {click, 1635}}},
           {ROW(point.bRandom), {TAB_3, {click, 1679}}},
       }},
      // Fast line: General, Extra, Colour sequence, Format, General, Marks,
      // Bounds. Last, as its row then plots the workbench's variable.
      {"fast line", 6, 6,
       {
           {ROW(bShowWorkbenchVariable), {GENERAL, {click, 1574}}},
           {ROW(fastLine.nWidth), {TAB_3, {type, 1807, u"3"}}},
           {ROW(fastLine.nStyle), {TAB_3, {choose, 1803, nullptr, 7}}},
           {ROW(fastLine.nSpace), {TAB_3, {type, 1481, u"4"}}},
           {ROW(fastLine.nEndStyle), {TAB_3, {choose, 1806, nullptr, 1}}},
           {ROW(fastLine.bDefaultColour), {TAB_3, {click, 1681}}},
           {ROW(fastLine.clrColour), {TAB_3, {palette, 1805, nullptr, 10}}},
           {ROW(fastLine.bStairs), {TAB_3, {click, 1723}}, SHOWN(stairs)},
           {ROW(fastLine.bInverted), {TAB_3, {click, 1724}}, SHOWN(stairs_inverted)},
           {ROW(fastLine.bDrawAll), {TAB_3, {click, 1725}}},
           {ROW(fastLine.nTreatNulls), {TAB_3, {choose, 1804, nullptr, 1}}, SHOWN(null_mode)},
           {ROW(fastLine.bVisible), {TAB_3, {click, 1679}}, SHOWN(fast_pen.visible)},
       }},
      // The graph's series: its settings dialog has the General page only.
      {"graph",
       0,
       0,
       {
           {ROW(strYParameter), {GENERAL, {choose, 1522, nullptr, 1}}},
           {ROW(nPlotOrder), {GENERAL, {choose, 1751, nullptr, 3}}},
           {ROW(nGraphRuns), {GENERAL, {choose, 1520, nullptr, 3}}},
           // Its subscript expansion is greyed: the graph shows every element.
       },
       6},
  };
  return all;
}

#undef ROW
#undef SHOWN

using SavedSeriesSettings = GraphPages;

// Runs the groups one after another on the same screen. For each group the series gets its type,
// the fields are noted, the edits are made and confirmed, and the screen is saved and reopened
// before the comparison. The next group starts from that reopened screen. A failed ASSERT ends the
// whole test, since later groups build on the state left behind, while a failed EXPECT lets the
// remaining settings be reported too.
TEST_F(SavedSeriesSettings, EverySettingIsReadBackAfterSavingTheScreen) {
  for (const setting_group& g : groups()) {
    SCOPED_TRACE(g.name);
    // Looks the row up again at each call instead of keeping a reference, because reopening the
    // screen brings a new control with new records, and a kept reference would still point at the
    // old one. The explicit return type makes it hand out the row itself and not a copy. The
    // control must have at least one series.
    auto first_row = [this, &g]() -> const PROP_GRAPH_ROW& { return *record(g.control)->arrSeries[0]; };
    // The type is changed in an opening of its own and confirmed before the values are noted, so a
    // field altered by the change of type itself does not pass for an edited one. A group whose
    // type is already set skips this, as the second high-low group does after the first has left
    // type 32 in the row.
    if (first_row().nSeriesType != g.type)
      edit_and_confirm([&g](HWND d) { choose_entry(d, 1543, g.type_entry); }, g.control);
    // Stops here if the type is wrong, because the tab places and control numbers of the group
    // would then lead to the pages of another type.
    ASSERT_EQ(first_row().nSeriesType, g.type);
    std::vector<std::string> before;
    // Filled in the order of g.settings, so one index serves the settings, before and edited
    // alike. The values are kept as text and do not depend on the row staying in memory.
    for (const saved_setting& s : g.settings) before.push_back(s.field(first_row()));
    edit_and_confirm(
        [&g](HWND d) {
          // Makes the whole group's edits in the open dialog; they are confirmed together when
          // this function has returned. That also shows that moving between pages does not lose
          // what was entered on an earlier one.
          for (const saved_setting& s : g.settings) {
            // Lasts for one pass of the loop, so a failure inside make_edit names the setting
            // being edited as well as the group.
            SCOPED_TRACE(s.name);
            make_edit(d, s.edit);
          }
        },
        g.control);
    // What the row holds once the dialog is confirmed. This, and not the text typed in the table,
    // is the expected value after reopening, so the table need not repeat how the row stores an
    // entry chosen from a list or a picked colour.
    std::vector<std::string> edited;
    for (size_t i = 0; i < g.settings.size(); ++i) {
      // Added before the check below can skip the entry, so that edited keeps the same indexes as
      // g.settings.
      edited.push_back(g.settings[i].field(first_row()));
      // Two steps may edit one field (the last one counts).
      if (i + 1 < g.settings.size() && g.settings[i + 1].name == std::string(g.settings[i].name)) continue;
      // Without this check an edit that did nothing would pass unnoticed, since an unchanged value
      // also survives the save. For strRunName, chosen first and typed next, both entries read the
      // final text "Other run", and only the second is compared with the value from before the
      // dialog.
      EXPECT_NE(edited[i], before[i]) << g.settings[i].name << " was not changed by its page";
    }

    // Going on after a failed save or opening would compare the wrong screen, so the test ends
    // here. The texts in edited outlive the old control and its rows.
    ASSERT_TRUE(save_and_reopen_screen());
    // Fetched only after the reopening, so that it belongs to the new chart and shows what was
    // rebuilt from the file rather than what the dialog had applied.
    const chart::CChartSeries* shown = first_series();
    // A missing series is an error for control 21, where the chart comparisons would otherwise be
    // skipped in silence. The "graph" group may go without one, as none of its entries has a shown
    // function.
    ASSERT_TRUE(shown != nullptr || g.control != 21);
    for (size_t i = 0; i < g.settings.size(); ++i) {
      const saved_setting& s = g.settings[i];
      // Checks the saved record on its own, apart from the chart, so a failure here points to
      // saving or reading the row.
      EXPECT_EQ(s.field(first_row()), edited[i]) << s.name;
      if (s.shown && shown) {
        // Compared with the row's text from before the save. For the bar width, 40 is typed, the
        // chart is expected to hold 60, and the entry's function returns 100 - 60, which gives
        // "40" again. A failure here alone means the row came back but the chart was not set from
        // it as expected.
        EXPECT_EQ(s.shown(*shown), edited[i]) << s.name << " in the chart";
      }
    }
  }
}

}  // namespace
}  // namespace prop_test
