// Building the table's grid: the time-series and subscripted-constants
// fills, the cell look, the value texts, and the formatting instructions
// applied after the fill.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/metrics.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/table/table.h"
#include "ui/controls/text_macros.h"

namespace {

// Decides in Cell which definitions leave their cells writable; cells of other types, or without a
// definition, become read-only.
bool IsEditableRowType(int type) {
  return type == TROW_TIME_SERIES_INPUT || type == TROW_SINGLE_VALUE_INPUT || type == TROW_INPUT_1D_SUBSCRIPTED ||
         type == TROW_INPUT_2D_SUBSCRIPT;
}

// The text before the first "[" (the whole text without one).
CString BaseName(const CString& name) {
  const int bracket = name.Find(u'[');
  return bracket >= 0 ? name.Left(bracket) : name;
}

}  // namespace

// Fills one grid cell in a single item description.
struct table_fill {
  // Both are references, so the struct must not outlive the control or the grid. Rebuild and
  // AppendNewPoints each make one on the stack for a single call.
  CDelvoTableControl& t;
  CGridCtrl& g;

  COLORREF ControlFill() { return t.GetFillColor(); }

  // The text is stored twice: strOtherText keeps the filled text, which SetTableCellsEnabled puts
  // back when a cell is enabled again. With with_state or with_data false the mask leaves that
  // part of the cell as it is.
  void Cell(int row, int col, const CString& text, int alignment, const PROP_DELVOTABLE_VALUES_ROW* def,
            bool heading, bool with_state = true, bool with_data = true) {
    GV_ITEM item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_OTHERTEXT | GVIF_FONT | GVIF_FGCLR | GVIF_BKCLR;
    item.strText = text.str();
    item.strOtherText = text.str();
    UINT layout = 0;
    // An alignment that TableAlignmentFlags doesn't accept leaves the cell's present format alone.
    if (TableAlignmentFlags(alignment, &layout)) {
      item.mask |= GVIF_FORMAT;
      item.nFormat = layout;
    }
    const bool own_font = def && !def->bUseDefaultFont;
    item.lfFont = own_font ? def->lfFont : t.m_font[0].lf;
    item.crFgClr = own_font ? def->clrFont : t.m_font[0].colour;
    item.crBkClr = ControlFill();
    // The definition's fill colour applies when it has turned the default off, but a heading takes
    // it only if bColourRowTitle is set as well.
    if (def && !def->bDefaultWindowColour && !(heading && !def->bColourRowTitle)) item.crBkClr = def->clrFill;
    if (with_state) {
      item.mask |= GVIF_STATE;
      item.nState = def && IsEditableRowType(def->nRowType) ? 0 : GVIS_READONLY;
    }
    if (with_data) {
      item.mask |= GVIF_PARAM;
      // OnEndEdit casts this back to the definition, so the definition has to stay alive as long
      // as the cell refers to it.
      item.lParam = reinterpret_cast<LPARAM>(def);
    }
    g.SetItem(&item);
  }

  // ------------------------------------------------------------ time series

  struct line {
    CString name;
    int definition = 0;
  };

  // Turns the row definitions into the list of lines to show. One definition can give several
  // lines, one per subscript element, and a non-zero row kind gives a blank line with an empty
  // name. The work name and base name are written back into the definitions on the way.
  std::vector<line> Lines() {
    std::vector<line> lines;
    control_services& s = ControlServices();
    CString previous_base;
    // A name already listed is dropped without regard to case, so the first definition that shows
    // a variable keeps it.
    auto add = [&](const CString& name, int k) {
      for (const line& l : lines)
        if (!name.IsEmpty() && l.name.CompareNoCase(name) == 0) return;
      lines.push_back({name, k});
    };
    for (INT_PTR k = 0; k < t.m_table.arrRows.GetSize(); ++k) {
      PROP_DELVOTABLE_VALUES_ROW* def = t.m_table.arrRows[k];
      if (def->nRowKind != 0) {
        lines.push_back({CString(), static_cast<int>(k)});
        continue;
      }
      // The name comes from the engine when bShowWorkbenchVariable is set, and subscript ranges
      // are then not appended to it.
      CString source = def->bShowWorkbenchVariable ? s.GetEngineInfo(13) : def->strVariable;
      CString name;
      ProcessControlText(&name, &source, FALSE, nullptr);
      if (!def->bShowWorkbenchVariable && name.Find(u'[') < 0) AppendSubscriptRanges(&name, name);
      def->strWorkName = name;
      const int bracket = name.Find(u'[');
      if (bracket < 0) {
        def->strBaseName = name;
        add(name, static_cast<int>(k));
        previous_base = name;
        continue;
      }
      const CString base = name.Left(bracket);
      def->strBaseName = base;
      // A subscripted name is spread over the elements the engine lists unless it already names an
      // element or the preceding variable row had the same base; then it is added as written.
      // Blank rows don't change previous_base, so a blank row between two rows of one base makes
      // no difference.
      if (base.CompareNoCase(previous_base) != 0 && !HasSubscriptElement(base, name)) {
        CTrevikVarAttrib attrib(-1, base, 10);
        s.EngineOperation(12, &attrib);
        for (INT_PTR e = 0; e < attrib.arrItems.GetSize(); ++e) {
          // Items are joined to the base as they come, with no brackets added here: base "Sales"
          // and item "[East]" give "sales[east]".
          CString element = base + attrib.arrItems[e];
          element.MakeLower();
          add(element, static_cast<int>(k));
        }
        // Without any element the name itself still becomes a line, so that the definition doesn't
        // vanish from the table.
        if (attrib.arrItems.IsEmpty()) add(name, static_cast<int>(k));
      } else {
        add(name, static_cast<int>(k));
      }
      previous_base = base;
    }
    return lines;
  }

  // One grid line (a row, or a column when transposed): its index.
  int AddLine() {
    if (t.m_table.bTranspose) {
      g.SetColumnCount(g.GetColumnCount() + 1);
      return g.GetColumnCount() - 1;
    }
    g.SetRowCount(g.GetRowCount() + 1);
    return g.GetRowCount() - 1;
  }

  // Only widens the grid, since runs and variables may differ in length and a shorter line must
  // not cut a longer one. The count includes the heading, so n points need n + 1 cells.
  void Grow(int cells) {
    if (t.m_table.bTranspose) {
      if (g.GetRowCount() < cells) g.SetRowCount(cells);
    } else if (g.GetColumnCount() < cells) {
      g.SetColumnCount(cells);
    }
  }

  // Adds one grid line for each run, or a single blank line for an empty name. The lambda `at`
  // swaps row and column for a transposed table, so the rest can think in lines and cells.
  void FillLine(const line& l, const CStringArray& runs) {
    const PROP_DELVOTABLE& table = t.m_table;
    const bool tr = table.bTranspose;
    PROP_DELVOTABLE_VALUES_ROW* def = table.arrRows[l.definition];
    auto at = [&](int line_index, int cell, int* row, int* col) {
      *row = tr ? cell : line_index;
      *col = tr ? line_index : cell;
    };
    if (l.name.IsEmpty()) {
      // Makes sure there is at least a heading cell; the blank line then covers as many cells as
      // the grid has at this moment.
      Grow(1);
      const int index = AddLine();
      const int cells = tr ? g.GetRowCount() : g.GetColumnCount();
      for (int c = 0; c < cells; ++c) {
        int row, col;
        at(index, c, &row, &col);
        Cell(row, col, CString(), def->nCellAlignment, def, c == 0);
      }
      // nHeight is the thickness of the blank line either way, a column width when transposed; -1
      // asks for automatic size.
      if (tr) {
        if (def->nHeight == -1) g.AutoSizeColumn(index);
        else g.SetColumnWidth(index, def->nHeight);
      } else if (def->nHeight == -1) {
        g.AutoSizeRow(index);
      } else {
        g.SetRowHeight(index, def->nHeight);
      }
      return;
    }
    for (INT_PTR r = 0; r < runs.GetSize(); ++r) {
      // A time row is shown once, from the first run, instead of once for each run. Append must
      // stop at the same place, because it matches lines by position.
      if (def->bTimeRow && r > 0) break;
      CDelvoTableControl::filled_line f = Fetch(l, runs[r]);
      const int n = static_cast<int>(f.values.size());
      Grow(n + 1);
      // The index has to be stored before Points runs, since Points places its cells by it, and
      // Append later takes it over for the same line.
      f.index = AddLine();
      int row, col;
      at(f.index, 0, &row, &col);
      Cell(row, col, f.heading, tr ? table.nFirstRowAlignment : table.nFirstColumnAlignment, def, true);
      if (def->bUseCustomSeries) {
        CStringArray custom;
        BuildTimeSeriesTexts(&custom, runs[r], n, def->strCustomSeries);
        for (int i = 0; i < n; ++i) {
          at(f.index, i + 1, &row, &col);
          // Points beyond the custom texts get an empty text. CellText still adds prefix and
          // suffix to it.
          const CString custom_text = i < custom.GetSize() ? custom[i] : CString();
          Cell(row, col, t.CellText(*def, f.values[size_t(i)], true, custom_text, true), ValueAlignment(*def, row, col),
               def, false);
        }
      } else {
        Points(f, 0);
      }
      t.m_filled.push_back(std::move(f));
    }
  }

  // A line's series from a run, with its heading.
  CDelvoTableControl::filled_line Fetch(const line& l, const CString& run) {
    CDelvoTableControl::filled_line f;
    f.name = l.name;
    f.definition = t.m_table.arrRows[l.definition];
    f.run = run;
    const CString run_file = RunFileName(run);
    CTrevikData data(-1, run_file, l.name, u"Time", 0, 0);
    // A negative result counts as no points, which leaves a line with just its heading.
    const int n = std::max(0, FetchTrevikData(&data));
    f.times.resize(size_t(n));
    f.values.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      f.times[size_t(i)] = data.GetTime(i);
      f.values[size_t(i)] = data.GetValue(i);
    }
    ExpandGraphSeriesText(l.name + u", " + run_file, &f.heading, f.definition->strCustomTitle, 6);
    return f;
  }

  int ValueAlignment(const PROP_DELVOTABLE_VALUES_ROW& def, int row, int col) const {
    if (col == 0) return t.m_table.nFirstColumnAlignment;
    if (row == 0) return t.m_table.nFirstRowAlignment;
    return def.nCellAlignment;
  }

  // The cells of a filled line's points from `first` on.
  void Points(const CDelvoTableControl::filled_line& f, int first) {
    // Cell 0 of a line is the heading, so point i goes to cell i + 1. With `first` at 3 an upright
    // table is written from column 4 on.
    const bool tr = t.m_table.bTranspose;
    for (size_t i = size_t(first); i < f.values.size(); ++i) {
      const int row = tr ? int(i) + 1 : f.index;
      const int col = tr ? f.index : int(i) + 1;
      Cell(row, col, t.CellText(*f.definition, f.values[i], true, CString(), false), ValueAlignment(*f.definition, row, col),
           f.definition, false);
    }
  }

  // The lines in the order they are filled: the fixed ones first.
  std::vector<line> FillOrder() {
    // Two passes keep the order within each group: A, B (fixed), C become B, A, C. The grid's
    // fixed lines are a count from the start, so they have to stand together in front.
    std::vector<line> lines = Lines(), order;
    for (int fixed = 1; fixed >= 0; --fixed)
      for (const line& l : lines)
        if ((t.m_table.arrRows[l.definition]->bFixed != 0) == (fixed != 0)) order.push_back(l);
    return order;
  }

  void TimeSeries() {
    const bool tr = t.m_table.bTranspose;
    // Starts with the heading cell across; the lines themselves come from AddLine and the point
    // cells from Grow.
    if (tr) g.SetRowCount(1);
    else g.SetColumnCount(1);
    g.SetFixedRowCount(tr ? 1 : 0);
    g.SetFixedColumnCount(tr ? 0 : 1);
    CStringArray runs;
    GetRunList(&runs);
    t.m_filled.clear();
    bool fixed_done = false;
    for (const line& l : FillOrder()) {
      // At the first line that isn't fixed, all lines added so far are the fixed ones. Two fixed
      // variables with two runs each make 4 fixed lines, and no fixed variable makes 0.
      if (!fixed_done && !t.m_table.arrRows[l.definition]->bFixed) {
        if (tr) g.SetFixedColumnCount(g.GetColumnCount());
        else g.SetFixedRowCount(g.GetRowCount());
        fixed_done = true;
      }
      FillLine(l, runs);
    }
    // Reached with the flag unset when every line is fixed or there is none, so the count is taken
    // after the loop.
    if (!fixed_done) {
      if (tr) g.SetFixedColumnCount(g.GetColumnCount());
      else g.SetFixedRowCount(g.GetRowCount());
    }
    g.AutoSizeColumns();
  }

  // The refresh of a time-series table while its lines and runs stay: true
  // with the new points appended, false (nothing changed) when the lines,
  // the runs, a heading or a point shown before differ, or when the table
  // has what a fill lays out around its points (blank lines, custom series
  // texts, formatting instructions, lines stretched to fit).
  bool Append() {
    // Works in two stages: it first fetches and compares everything without touching the grid, so
    // that any false return leaves it intact, and then writes the new cells.
    const PROP_DELVOTABLE& table = t.m_table;
    if (!t.m_bFilled || table.nTableType != TABLE_TIME_SERIES || table.arrFormats.GetSize() > 0 ||
        table.bExpandRowsToFit || table.bExpandColumnsToFit)
      return false;
    CStringArray runs;
    GetRunList(&runs);
    std::vector<CDelvoTableControl::filled_line> now;
    // The lines are worked out afresh in the order of the fill, and now.size() is the position of
    // the matching line in m_filled. A new, missing or moved line therefore shows up as a
    // mismatch.
    for (const line& l : FillOrder()) {
      const PROP_DELVOTABLE_VALUES_ROW* def = table.arrRows[l.definition];
      if (l.name.IsEmpty() || def->bUseCustomSeries) return false;
      for (INT_PTR r = 0; r < runs.GetSize(); ++r) {
        if (def->bTimeRow && r > 0) break;
        if (now.size() >= t.m_filled.size()) return false;
        const CDelvoTableControl::filled_line& before = t.m_filled[now.size()];
        // The definition is compared by address, not by content.
        if (before.name != l.name || before.definition != def || before.run != runs[r]) return false;
        CDelvoTableControl::filled_line f = Fetch(l, runs[r]);
        // The length test must come before the comparisons, which read as many new points as were
        // shown before. Bits are compared instead of values, so a NaN shown before still equals
        // itself, while 0.0 and -0.0 count as different.
        const size_t shown = before.values.size();
        if (f.heading != before.heading || f.values.size() < shown ||
            !std::equal(before.values.begin(), before.values.end(), f.values.begin(), SameBits) ||
            !std::equal(before.times.begin(), before.times.end(), f.times.begin(), SameBits))
          return false;
        f.index = before.index;
        now.push_back(std::move(f));
      }
    }
    // Fewer lines than before means the grid still holds some that are gone, which appending can't
    // remove.
    if (now.size() != t.m_filled.size()) return false;
    int first_new = -1;  // the first point cell that takes a value
    for (size_t k = 0; k < now.size(); ++k) {
      const int shown = static_cast<int>(t.m_filled[k].values.size());
      // Keeps the lowest new cell over all lines: if lines that showed 10 and 12 points both grew,
      // the cells are 11 and 13 and first_new is 11.
      if (static_cast<int>(now[k].values.size()) > shown && (first_new < 0 || shown + 1 < first_new))
        first_new = shown + 1;
    }
    if (first_new < 0) return true;  // nothing new: the grid shows it all
    g.SetRedraw(FALSE);
    for (size_t k = 0; k < now.size(); ++k) {
      const int shown = static_cast<int>(t.m_filled[k].values.size());
      const int n = static_cast<int>(now[k].values.size());
      if (n == shown) continue;
      Grow(n + 1);
      Points(now[k], shown);
    }
    // Only the columns that took new cells change their width.
    if (table.bTranspose) {
      // In a transposed table the new points are new rows in columns that exist already, so each
      // line's column is measured again. Otherwise the columns from first_new on took the new
      // cells.
      for (const CDelvoTableControl::filled_line& f : now) g.AutoSizeColumn(f.index);
    } else {
      for (int col = first_new; col < g.GetColumnCount(); ++col) g.AutoSizeColumn(col);
    }
    // The fetched series become the record that the next refresh compares with, so that the points
    // just added aren't added twice.
    t.m_filled = std::move(now);
    g.SetRedraw(TRUE);
    return true;
  }

  static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  // ------------------------------------------------------------ constants

  void Subscripted() {
    // Lays out one line per constant and one cross line per subscript element. The elements come
    // from the first constant and are used for all the others.
    PROP_DELVOTABLE& table = t.m_table;
    const bool tr = table.bTranspose;
    const int r = static_cast<int>(table.arrRows.GetSize());
    // The fixed counts stay at 0 while the grid is resized and go to 1 once a heading row and a
    // heading column exist.
    g.SetFixedRowCount(0);
    g.SetFixedColumnCount(0);
    if (tr) {
      g.SetRowCount(r + 1);
      g.SetColumnCount(1);
    } else {
      g.SetColumnCount(r + 1);
      g.SetRowCount(1);
    }
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(1);
    for (int k = 0; k < r; ++k) {
      PROP_DELVOTABLE_VALUES_ROW* def = table.arrRows[k];
      // Kept in the definition because the value lookup below and OnEndEdit both build the
      // element's name from it.
      def->strBaseName = BaseName(def->strVariable);
      CString heading;
      // Row kind 1 is a separator here and gets an empty heading.
      if (def->nRowKind != 1) ExpandGraphSeriesText(def->strBaseName, &heading, def->strCustomTitle, 6);
      Cell(tr ? k + 1 : 0, tr ? 0 : k + 1, heading, tr ? table.nFirstColumnAlignment : table.nFirstRowAlignment, def,
           true, false, false);
    }
    CStringArray elements;
    // An empty table has no first constant to ask. It leaves the element list empty and ends in
    // the message below, which is why arrRows[0] can be used after that test.
    if (r > 0) {
      CTrevikVarAttrib attrib(-1, table.arrRows[0]->strVariable, 9);
      ControlServices().EngineOperation(12, &attrib);
      elements.Copy(attrib.arrItems);
    }
    if (elements.IsEmpty()) {
      ControlServices().MessageBox(u"The first constant is not subscripted!!!", u"", MB_OK);
      g.DeleteAllItems();
      return;
    }
    const int e = static_cast<int>(elements.GetSize());
    if (tr) g.SetColumnCount(e + 1);
    else g.SetRowCount(e + 1);
    PROP_DELVOTABLE_VALUES_ROW* first = table.arrRows[0];
    for (int j = 0; j < e; ++j) {
      CString mapped = elements[j];
      MapSubscriptTextWithActions(elements[j], &mapped);
      Cell(tr ? 0 : j + 1, tr ? j + 1 : 0, mapped, tr ? table.nFirstRowAlignment : table.nFirstColumnAlignment, first,
           true);
    }
    // The constant's position is the row less one when transposed, otherwise the column less one,
    // because index 0 holds the headings.
    for (int row = 1; row < g.GetRowCount(); ++row) {
      for (int col = 1; col < g.GetColumnCount(); ++col) {
        const int k = (tr ? row : col) - 1;
        if (k < 0 || k >= r) continue;
        PROP_DELVOTABLE_VALUES_ROW* def = table.arrRows[k];
        CString text;
        if (def->nRowKind == 1) {
          // A separator cell shows its prefix and suffix alone and no value is fetched for it.
          text = def->strCellPrefix + def->strCellSuffix;
        } else {
          // The element is taken from the heading cell written above and mapped for the model:
          // base "price" and mapped element "north" ask for price[north].
          const CString element(g.GetItemText(tr ? 0 : row, tr ? col : 0).c_str());
          CString mapped = element;
          MapSubscriptText(element, &mapped);
          float value = 0;
          if (GetValueWithReferences(def->strBaseName + u"[" + mapped + u"]", &value)) {
            text = t.CellText(*def, value, true, CString(), false);
          } else {
            // A value that can't be read shows as "ERR", with prefix and suffix.
            text = t.CellText(*def, 0, false, CString(), false);
          }
        }
        int alignment = def->nCellAlignment;
        Cell(row, col, text, alignment, def, false);
      }
    }
    // The general sizing goes first, so that the sizes set in the definitions below override it.
    g.AutoSizeRows();
    g.AutoSizeColumns();
    for (int k = 0; k < r; ++k) {
      const PROP_DELVOTABLE_VALUES_ROW* def = table.arrRows[k];
      const int index = k + 1;
      // A constant's line takes nHeight as a row when transposed and nWidth as a column otherwise,
      // with -1 for automatic size. A separator uses nHeight both ways, and -1 means 5.
      if (def->nRowKind == 0) {
        if (tr) {
          if (def->nHeight == -1) g.AutoSizeRow(index);
          else g.SetRowHeight(index, def->nHeight);
        } else if (def->nWidth == -1) {
          g.AutoSizeColumn(index);
        } else {
          g.SetColumnWidth(index, def->nWidth);
        }
      } else if (def->nRowKind == 1) {
        const int size = def->nHeight == -1 ? 5 : def->nHeight;
        if (tr) g.SetRowHeight(index, size);
        else g.SetColumnWidth(index, size);
      }
    }
  }
};

// The prefix is matched without regard to case and its five characters are replaced by "%":
// "%THOU.2f" becomes "%.2f" with grouping on.
table_number_format TableNumberFormat(const PROP_DELVOTABLE& table, const PROP_DELVOTABLE_VALUES_ROW& row) {
  table_number_format f;
  f.format = row.bUseDefaultFormat ? table.strDefaultFormat : row.strNumberFormat;
  if (f.format.GetLength() >= 5 && f.format.Left(5).CompareNoCase(u"%THOU") == 0) {
    f.format = u"%" + f.format.Mid(5);
    f.grouping = true;
  }
  return f;
}

CString CDelvoTableControl::CellText(const PROP_DELVOTABLE_VALUES_ROW& def, double value, bool have_value,
                                     const CString& custom, bool use_custom, bool affixes) const {
  // The text is chosen in the order custom, "ERR", substitute, number. Grouping then applies to
  // whichever was chosen, and prefix and suffix are added last, so they are never grouped.
  const table_number_format number = TableNumberFormat(m_table, def);
  CString text;
  if (use_custom) {
    text = custom;
  } else if (!have_value) {
    text = u"ERR";
  } else {
    bool substituted = false;
    if (def.bOverrideEnabled) {
      const auto& s = def.substitutes;
      for (INT_PTR i = 0; i < s.values.GetSize() && !substituted; ++i) {
        // The value is rounded to float first, so that a double compares as a stored point would.
        // The match is exact, the first one wins, and a match without a text of its own shows an
        // empty text.
        if (s.values[i] == static_cast<double>(static_cast<float>(value))) {
          text = i < s.texts.GetSize() ? s.texts[i] : CString();
          substituted = true;
        }
      }
    }
    // A format from a screen file is checked before it is used: one that is
    // not exactly one floating conversion shows the value as "%.2f" would.
    if (!substituted && !text.FormatNumber(number.format, static_cast<double>(static_cast<float>(value))))
      text.Format(u"%.2f", static_cast<double>(static_cast<float>(value)));
  }
  if (number.grouping) text = GroupThousands(text);
  return affixes ? def.strCellPrefix + text + def.strCellSuffix : text;
}

// ---------------------------------------------------------------- formats

int SetTableCellsEnabled(CGridCtrl* g, int row, int col, bool enable, BOOL keep_text, const CString& disabled_text,
                         const PROP_DELVOTABLE_FORMAT* look) {
  if (!g) return 0;
  // A negative row means the whole column and a negative column the whole row, so both negative is
  // refused. Upper bounds are checked here, which lets callers pass indices unchecked at that end.
  if (row >= g->GetRowCount() || col >= g->GetColumnCount() || (row < 0 && col < 0)) return 0;
  // Enabling always puts the stored fill text back, whatever keep_text says; keep_text matters for
  // disabling alone. State bits other than read-only are kept.
  auto one = [&](int r, int c) {
    UINT state = g->GetItemState(r, c);
    if (enable) {
      g->SetItemText(r, c, g->GetItemOtherText(r, c).c_str());
      state &= ~GVIS_READONLY;
    } else {
      state |= GVIS_READONLY;
      if (!keep_text) g->SetItemText(r, c, disabled_text.GetString());
    }
    g->SetItemState(r, c, state);
    if (look) ApplyTableCellLook(g, r, c, *look);
  };
  if (row >= 0 && col >= 0) {
    one(row, col);
  } else if (row >= 0) {
    for (int c = 0; c < g->GetColumnCount(); ++c) one(row, c);
  } else {
    for (int r = 0; r < g->GetRowCount(); ++r) one(r, col);
  }
  return 1;
}

void ApplyTableCellLook(CGridCtrl* g, int row, int col, const PROP_DELVOTABLE_FORMAT& f) {
  // Alignment, font and fill colour are independent, and each stays as it is unless the
  // instruction changes it. The text colour goes with the font.
  UINT layout = 0;
  if (f.bChangeAlignment && TableAlignmentFlags(f.nAlignment, &layout)) g->SetItemFormat(row, col, layout);
  if (!f.bUseDefaultFont) {
    g->SetItemFont(row, col, &f.lfFont);
    g->SetItemFgColour(row, col, f.clrFont);
  }
  if (!f.bDefaultWindowColour) g->SetItemBkColour(row, col, f.clrFill);
}

namespace {

// Instructions run in list order on the grid as the earlier ones left it. After a separator is
// inserted at column 2, an instruction for column 3 reaches what was column 2 before.
void ApplyFormats(CGridCtrl& g, const PROP_DELVOTABLE& table) {
  const int lines = table.nGridLines;
  // A setting outside 0 to 3 falls back to lines both ways.
  g.SetGridLines(lines >= 0 && lines <= 3 ? lines : GVL_BOTH);
  if (table.bExpandRowsToFit) g.ExpandRowsToFit(TRUE);
  if (table.bExpandColumnsToFit) g.ExpandColumnsToFit(TRUE);
  for (INT_PTR i = 0; i < table.arrFormats.GetSize(); ++i) {
    const PROP_DELVOTABLE_FORMAT& f = *table.arrFormats[i];
    // Counted anew for each instruction, because an inserted separator changes the bounds.
    const int rows = g.GetRowCount(), cols = g.GetColumnCount();
    auto look_column = [&](int col) {
      for (int r = 0; r < g.GetRowCount(); ++r) ApplyTableCellLook(&g, r, col, f);
      if (f.bAutoSize) g.AutoSizeColumn(col);
      else if (f.nSeparatorSize >= 1) g.SetColumnWidth(col, f.nSeparatorSize);
    };
    auto look_row = [&](int row) {
      for (int c = 0; c < g.GetColumnCount(); ++c) ApplyTableCellLook(&g, row, c, f);
      if (f.bAutoSize) g.AutoSizeRow(row);
      else if (f.nSeparatorSize != -1) g.SetRowHeight(row, f.nSeparatorSize);
    };
    // Disabled or enabled cells get the instruction's look only when it overrides the format; null
    // leaves their look alone.
    const PROP_DELVOTABLE_FORMAT* look = f.bOverrideFormat ? &f : nullptr;
    switch (f.nFormatType) {
      case TFMT_INSERT_VERTICAL_SEPARATOR: {
        const int at = g.InsertColumn(u"", DT_CENTER | DT_VCENTER | DT_SINGLELINE, f.nColumn);
        if (at >= 0) {
          look_column(at);
          // Without a definition as item data, OnBeginEdit refuses edits in the separator.
          for (int r = 0; r < g.GetRowCount(); ++r) g.SetItemData(r, at, 0);
        }
        break;
      }
      case TFMT_INSERT_HORIZONTAL_SEPARATOR: {
        const int at = g.InsertRow(u"", f.nRow);
        if (at >= 0) {
          // The centred format goes first, so that an alignment in the instruction can replace it.
          for (int c = 0; c < g.GetColumnCount(); ++c) g.SetItemFormat(at, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
          look_row(at);
          for (int c = 0; c < g.GetColumnCount(); ++c) g.SetItemData(at, c, 0);
        }
        break;
      }
      case TFMT_FORMAT_COLUMN:
        if (f.nColumn >= 0 && f.nColumn < cols) look_column(f.nColumn);
        break;
      case TFMT_FORMAT_ROW:
        if (f.nRow >= 0 && f.nRow < rows) look_row(f.nRow);
        break;
      case TFMT_FORMAT_CELL:
        if (g.IsValid(f.nRow, f.nColumn)) ApplyTableCellLook(&g, f.nRow, f.nColumn, f);
        break;
      case TFMT_AUTOSIZE_ROW:
        if (f.nRow >= 0 && f.nRow < rows) g.AutoSizeRow(f.nRow);
        break;
      case TFMT_AUTOSIZE_COLUMN:
        if (f.nColumn >= 0 && f.nColumn < cols) g.AutoSizeColumn(f.nColumn);
        break;
      case TFMT_AUTOSIZE_ALL_ROWS: g.AutoSizeRows(); break;
      case TFMT_AUTOSIZE_ALL_COLUMNS: g.AutoSizeColumns(); break;
      case TFMT_DISABLE_CELL:
        // Both indices must be tested here: SetTableCellsEnabled would take row -1 with column 2
        // as the whole of column 2.
        if (f.nRow >= 0 && f.nColumn >= 0)
          SetTableCellsEnabled(&g, f.nRow, f.nColumn, false, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      case TFMT_DISABLE_ROW:
        if (f.nRow >= 0) SetTableCellsEnabled(&g, f.nRow, -1, false, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      case TFMT_DISABLE_COLUMN:
        if (f.nColumn >= 0)
          SetTableCellsEnabled(&g, -1, f.nColumn, false, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      case TFMT_ENABLE_CELL:
        if (f.nRow >= 0 && f.nColumn >= 0)
          SetTableCellsEnabled(&g, f.nRow, f.nColumn, true, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      case TFMT_ENABLE_ROW:
        if (f.nRow >= 0) SetTableCellsEnabled(&g, f.nRow, -1, true, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      case TFMT_ENABLE_COLUMN:
        if (f.nColumn >= 0) SetTableCellsEnabled(&g, -1, f.nColumn, true, f.bDoNotOverwrite, f.strDisabledText, look);
        break;
      default: break;
    }
  }
}

}  // namespace

int CDelvoTableControl::Rebuild() {
  if (!GetSafeHwnd()) return 0;
  // The grid is made once and reused by later rebuilds. If creation fails m_pGrid stays null, so
  // the next rebuild tries again.
  if (!m_pGrid) {
    auto* grid = new CGridCtrl;
    RECT r{0, 0, nWidth, nHeight};
    if (!grid->Create(r, GetSafeHwnd(), kGridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
      delete grid;
      return 0;
    }
    m_pGrid = grid;
    // SetDesignMode reaches a grid that exists already, so a new one has to pick up the present
    // mode here.
    if (IsDesignMode()) ::EnableWindow(grid->GetSafeHwnd(), FALSE);
  }
  CGridCtrl& g = *m_pGrid;
  const PROP_DELVOTABLE& table = m_table;
  g.DeleteAllItems();
  g.SetColumnResize(table.bAllowColumnResize);
  g.SetRowResize(table.bAllowRowResize);
  g.EnableDragAndDrop(table.bAllowDragDrop);
  g.SetListMode(table.bListMode);
  g.SetListMode(FALSE);
  g.SetHeaderSort(table.bSortOnClick);
  g.ResetSelectedRange();
  g.EnableSelection(table.bEnableSelection);
  g.ResetSelectedRange();
  g.SetGridBkColor(table.bDefaultBackground ? GetSysColor(COLOR_3DSHADOW) : table.clrBackground);
  // Drawing stays off while the cells are filled and formatted, and the call near the end turns it
  // on again.
  g.SetRedraw(FALSE);
  g.DeleteAllItems();
  table_fill fill{*this, g};
  // The old record goes before the fill starts. The flag is set again for a time-series table
  // alone, the one kind that Append can extend.
  m_bFilled = false;
  m_filled.clear();
  if (table.nTableType == TABLE_TIME_SERIES) {
    fill.TimeSeries();
    m_bFilled = true;
  } else if (table.nTableType == TABLE_SUBSCRIPTED_INPUTS) {
    fill.Subscripted();
  }
  // Has to follow the fill, since the instructions address rows and columns that exist only then.
  ApplyFormats(g, table);
  g.SetRedraw(TRUE, TRUE);
  ::InvalidateRect(g.GetSafeHwnd(), nullptr, TRUE);
  return 1;
}

bool CDelvoTableControl::AppendNewPoints() {
  // Without a grid the answer is false, which sends UpdateOthers to Rebuild to make one.
  if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return false;
  table_fill fill{*this, *m_pGrid};
  return fill.Append();
}
