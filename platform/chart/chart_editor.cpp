// The chart editor (see chart_editors.h): the series and the chart's texts,
// changed on the chart as the user goes.
#include <algorithm>
#include <iterator>
#include <string>

#include "platform/chart/chart_editors.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"

namespace chart {

namespace {

// The classes the editor adds and changes a series to, with their names.
const struct { int32_t cls; const char16_t* name; } editor_classes[] = {
    {class_line, u"Line"}, {class_bar, u"Bar"}, {class_horiz_bar, u"HorizBar"}, {class_area, u"Area"},
    {class_point, u"Point"}, {class_pie, u"Pie"}, {class_fast_line, u"FastLine"}, {class_gantt, u"Gantt"},
    {class_bubble, u"Bubble"}, {class_high_low, u"HighLow"},
};

// The order is part of the logic: an index below editor_title_texts is used as a title id, and a
// later one, less editor_title_texts, as an axis id, so the names must follow title_id and then
// axis_id.
const char16_t* const text_names[editor_text_count] = {
    u"Title", u"Sub title", u"Sub footer", u"Footer", u"Legend title", u"Left axis",
    u"Right axis", u"Top axis", u"Bottom axis", u"Depth axis", u"Depth top axis",
};

// The buffer holds 4096 characters with the terminator, so at most 4095 come back. The resize to
// the returned count drops the unused tail.
std::u16string dialog_text(HWND dlg, int id) {
  std::u16string t(4096, u'\0');
  t.resize(GetDlgItemTextW(dlg, id, t.data(), int(t.size())));
  return t;
}

// Copies the numbered values and then descends into the child objects, writing over values of the
// same key in the target. Values that only the target has stay. The depth limit ends the recursion
// below level 16.
void copy_values(const chart_object& from, chart_object& to, int depth = 0) {
  if (depth > 16) return;
  for (const auto& [key, v] : from.all_values()) to.put(key.first, v, key.second);
  for (const auto& [id, child] : from.children()) copy_values(*child, to.object(id), depth + 1);
}

// Puts CR LF between lines, as a multi-line edit control needs, and none after the last: "a" and
// "b" give "a\r\nb".
std::u16string joined(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? u"\r\n" : u"") + lines[i];
  return out;
}

// The way back from joined(): CR is dropped and LF ends a line, so "a\r\nb" gives two lines and
// "a\r\n" gives "a" and an empty line. Empty text gives no lines at all, not one empty line, so a
// title without lines survives the round trip unchanged.
std::vector<std::u16string> split_lines(const std::u16string& text) {
  std::vector<std::u16string> out;
  if (text.empty()) return out;
  std::u16string line;
  for (char16_t ch : text) {
    if (ch == u'\r') continue;
    if (ch == u'\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  out.push_back(line);
  return out;
}

// A change to a series its owner builds is kept by the series' key, so
// that it outlives the owner's next build (CChartCtrl::ApplySeriesEdits).
void remember(CChartCtrl& c, const CChartSeries& s, uint32_t field) {
  // A series without a key has nothing to be found by later, so its change lives on the series
  // alone.
  if (s.key.empty()) return;
  series_edit& e = c.series_edits[s.key];
  // Edits accumulate: each call adds one bit and copies that one value. Call this after the series
  // has been changed, since the new value is read from it, and with a single bit, since the switch
  // matches whole values.
  e.fields |= field;
  switch (field) {
    case series_edit::edit_title: e.title = s.title; break;
    case series_edit::edit_class: e.cls = s.cls; break;
    case series_edit::edit_colour: e.colour = s.colour; break;
    case series_edit::edit_active: e.active = s.active; break;
    case series_edit::edit_low_title: e.low_title = s.low_title; break;
    case series_edit::edit_low_colour: e.low_colour = s.low_pen.colour; break;
    case series_edit::edit_low_visible: e.low_visible = s.low_pen.visible; break;
    default: break;
  }
}

// `name`, or, when the list already shows it, `name (2)`, `name (3)` ...
std::u16string unique_name(HWND dlg, const std::u16string& name) {
  const int n = int(SendDlgItemMessageW(dlg, editor_series_list, LB_GETCOUNT, 0, 0));
  const auto taken = [&](const std::u16string& candidate) {
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra character;
      // the resize takes it off again.
      std::u16string text(size_t(SendDlgItemMessageW(dlg, editor_series_list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, u'\0');
      text.resize(size_t(SendDlgItemMessageW(dlg, editor_series_list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()))));
      if (text == candidate) return true;
    }
    return false;
  };
  std::u16string out = name;
  // With "Sales" and "Sales (2)" in the list, k runs to 3 and the answer is "Sales (3)". The
  // numbered names differ from each other and the list is finite, so a free one is found.
  for (int k = 2; taken(out); ++k) {
    const std::string number = std::to_string(k);
    out = name + u" (" + std::u16string(number.begin(), number.end()) + u")";
  }
  return out;
}

bool pick_colour(HWND dlg, COLORREF& colour) {
  // Static, because the dialog writes the user's custom colours back into this array; they are
  // then offered again the next time it opens.
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dlg;
  // default_colour only marks that no colour was chosen, so the dialog starts on black instead. On
  // Cancel the caller's colour is left as it was.
  cc.rgbResult = colour == default_colour ? RGB(0, 0, 0) : colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&cc)) return false;
  colour = cc.rgbResult & 0xFFFFFF;
  return true;
}

}  // namespace

// Ties properties 1 to 5 of object 7 to the flags that show_entry() and the command handlers
// consult.
CChartEditor::CChartEditor() {
  object(7).bind(1, &allow_add);
  object(7).bind(2, &allow_delete);
  object(7).bind(3, &allow_change);
  object(7).bind(4, &allow_clone);
  object(7).bind(5, &show_chart_group);
}

// The list box index is used directly as an index into entries_, which holds as long as
// fill_list() adds to both in step and the list box is unsorted. Without a selection LB_GETCURSEL
// gives -1, and so does this.
int CChartEditor::selected_entry(HWND dlg) const {
  const int at = int(SendDlgItemMessageW(dlg, editor_series_list, LB_GETCURSEL, 0, 0));
  return at >= 0 && at < int(entries_.size()) ? at : -1;
}

// Rebuilds the list box and entries_ together, because adding, removing or changing a series can
// shift the entries or their series numbers. Anything taken from entries_ before the call must be
// a copy.
void CChartEditor::fill_list(HWND dlg, int select) {
  entries_.clear();
  SendDlgItemMessageW(dlg, editor_series_list, LB_RESETCONTENT, 0, 0);
  const auto add = [&](entry e, std::u16string text) {
    entries_.push_back(e);
    SendDlgItemMessageW(dlg, editor_series_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  };
  for (int i = 0; i < chart_->SeriesCount(); ++i) {
    const CChartSeries& s = chart_->Series(i);
    const std::string n = std::to_string(i);
    // Named as the legend names it.
    std::u16string text = s.title.empty() ? u"Series" + std::u16string(n.begin(), n.end()) : s.title;
    // The handler gets a copy, so it alters what the list shows and not the series' own title.
    if (chart_->on_legend_text) chart_->on_legend_text(0, i, text);
    add({i, false}, text);
    // A high-low series with a low title takes two entries, so an entry's position is not its
    // series number: if series 0 has both, series 1 stands at position 2.
    if (s.cls == class_high_low && !s.low_title.empty()) {
      std::u16string low = s.low_title;
      if (chart_->on_legend_text) chart_->on_legend_text(2, i, low);
      add({i, true}, low);
    }
  }
  // The caller may ask for a position past the end. With an empty list this becomes -1, which
  // clears the selection.
  select = std::min(select, int(entries_.size()) - 1);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the controls have to be refreshed by hand afterwards.
  SendDlgItemMessageW(dlg, editor_series_list, LB_SETCURSEL, WPARAM(select), 0);
  show_entry(dlg);
}

void CChartEditor::show_entry(HWND dlg) {
  const int at = selected_entry(dlg);
  const bool any = at >= 0;
  std::u16string title;
  // Stays -1 when nothing is selected or the class is not one the editor offers; CB_SETCURSEL then
  // leaves the kind box blank.
  int kind = -1;
  bool visible = false;
  if (any) {
    const entry e = entries_[size_t(at)];
    const CChartSeries& s = chart_->Series(e.series);
    // The edit box shows the stored title, which can differ from the list: an untitled series is
    // listed as "Series0" but has an empty box here.
    title = e.low ? s.low_title : s.title;
    for (size_t k = 0; k < std::size(editor_classes); ++k)
      if (editor_classes[k].cls == s.cls) kind = int(k);
    visible = e.low ? s.low_pen.visible : s.active;
  }
  SetDlgItemTextW(dlg, editor_title, title.c_str());
  SendDlgItemMessageW(dlg, editor_kind, CB_SETCURSEL, WPARAM(kind), 0);
  CheckDlgButton(dlg, editor_visible, visible ? BST_CHECKED : BST_UNCHECKED);
  // Adding needs only its permission, while the rest also need a selected entry. The command
  // handlers test the same conditions again before acting.
  const struct { int id; bool on; } states[] = {
      {editor_add, allow_add},      {editor_class, allow_add},         {editor_delete, any && allow_delete},
      {editor_clone, any && allow_clone}, {editor_change, any && allow_change}, {editor_title, any && allow_change},
      {editor_kind, any && allow_change}, {editor_colour, any && allow_change}, {editor_visible, any && allow_change},
  };
  for (const auto& s : states) EnableWindow(GetDlgItem(dlg, s.id), s.on);
}

void CChartEditor::load_text(HWND dlg, int which) {
  // The clamp turns the -1 of a combo box without a selection into the first text. text_shown_
  // records whose text the edit box holds, which store_text() relies on once the combo box has
  // moved on.
  text_shown_ = std::clamp(which, 0, editor_text_count - 1);
  const std::u16string text = text_shown_ < editor_title_texts
                                  ? joined(chart_->Title(text_shown_).lines)
                                  : chart_->Axis(text_shown_ - editor_title_texts).title;
  SetDlgItemTextW(dlg, editor_header, text.c_str());
}

// Writes the edit box back to the text named by text_shown_, not to the one the combo box now
// shows. Unchanged text returns early, so merely browsing the texts neither sets `changed` nor
// repaints.
void CChartEditor::store_text(HWND dlg) {
  if (!show_chart_group) return;
  const std::u16string text = dialog_text(dlg, editor_header);
  if (text_shown_ < editor_title_texts) {
    auto& lines = chart_->Title(text_shown_).lines;
    const std::vector<std::u16string> typed = split_lines(text);
    if (typed == lines) return;
    lines = typed;
  } else {
    std::u16string& title = chart_->Axis(text_shown_ - editor_title_texts).title;
    if (title == text) return;
    title = text;
  }
  changed = true;
  chart_->Repaint();
}

INT_PTR chart_editor_proc(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* e = reinterpret_cast<CChartEditor*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // ShowModal() passes the editor as the dialog's parameter; it is kept in DWLP_USER so that
      // later messages find it again.
      SetWindowLongPtrW(dlg, DWLP_USER, lparam);
      e = reinterpret_cast<CChartEditor*>(lparam);
      for (const auto& k : editor_classes) {
        SendDlgItemMessageW(dlg, editor_class, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k.name));
        SendDlgItemMessageW(dlg, editor_kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k.name));
      }
      SendDlgItemMessageW(dlg, editor_class, CB_SETCURSEL, 0, 0);
      for (const char16_t* name : text_names)
        SendDlgItemMessageW(dlg, editor_text_choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      SendDlgItemMessageW(dlg, editor_text_choice, CB_SETCURSEL, 0, 0);
      e->load_text(dlg, 0);
      CheckDlgButton(dlg, editor_legend, e->chart_->legend_visible ? BST_CHECKED : BST_UNCHECKED);
      for (int id : {editor_text_choice, editor_header, editor_legend})
        EnableWindow(GetDlgItem(dlg, id), e->show_chart_group);
      e->fill_list(dlg, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      CChartCtrl& c = *e->chart_;
      const int at = e->selected_entry(dlg);
      // A copy, since fill_list() empties entries_ while the handlers below are still at work.
      const CChartEditor::entry current = at >= 0 ? e->entries_[size_t(at)] : CChartEditor::entry{-1, false};
      // Ends the edits made to a series: it marks the chart as changed, rebuilds the list and
      // repaints. Make the change first, as the list is read from the chart.
      const auto changed = [&](int select) {
        e->changed = true;
        e->fill_list(dlg, select);
        c.Repaint();
      };
      switch (LOWORD(wparam)) {
        case editor_series_list:
          if (HIWORD(wparam) == LBN_SELCHANGE) e->show_entry(dlg);
          return TRUE;
        case editor_text_choice:
          if (HIWORD(wparam) == CBN_SELCHANGE) {
            // The order matters: load_text() replaces both the edit box and text_shown_, so the
            // typed text has to be stored under the old choice first.
            e->store_text(dlg);
            e->load_text(dlg, int(SendDlgItemMessageW(dlg, editor_text_choice, CB_GETCURSEL, 0, 0)));
          }
          return TRUE;
        case editor_add: {
          if (!e->allow_add) return TRUE;
          const int k = std::clamp(int(SendDlgItemMessageW(dlg, editor_class, CB_GETCURSEL, 0, 0)), 0,
                                   int(std::size(editor_classes)) - 1);
          const int n = c.AddSeries(editor_classes[k].cls);
          e->changed = true;
          // The new series' position is not known until the list is rebuilt, so the first entry is
          // selected for now and the right one is looked up by series number.
          e->fill_list(dlg, 0);
          // Select the new series' first line.
          for (size_t i = 0; i < e->entries_.size(); ++i)
            if (e->entries_[i].series == n) {
              SendDlgItemMessageW(dlg, editor_series_list, LB_SETCURSEL, WPARAM(i), 0);
              break;
            }
          e->show_entry(dlg);
          c.Repaint();
          return TRUE;
        }
        case editor_delete:
          if (!e->allow_delete || at < 0) return TRUE;
          // Removes the whole series even when its low line's entry is the one selected.
          c.RemoveSeries(current.series);
          // Moves to the entry above, or stays at the top; fill_list() copes with a list that has
          // become empty.
          changed(std::max(at - 1, 0));
          return TRUE;
        case editor_change: {
          if (!e->allow_change || at < 0) return TRUE;
          CChartSeries& s = c.Series(current.series);
          (current.low ? s.low_title : s.title) = dialog_text(dlg, editor_title);
          remember(c, s, current.low ? series_edit::edit_low_title : series_edit::edit_title);
          changed(at);
          return TRUE;
        }
        case editor_kind: {
          if (HIWORD(wparam) != CBN_SELCHANGE || !e->allow_change || at < 0) return TRUE;
          const int k = int(SendDlgItemMessageW(dlg, editor_kind, CB_GETCURSEL, 0, 0));
          if (k < 0 || k >= int(std::size(editor_classes))) return TRUE;
          CChartSeries& s = c.Series(current.series);
          // Choosing the kind it already has must not count as an edit or be kept under the key.
          if (s.cls == editor_classes[k].cls) return TRUE;
          s.cls = editor_classes[k].cls;
          // Set for a pie and cleared for every other kind, whatever it was before.
          s.colour_each = s.cls == class_pie;
          remember(c, s, series_edit::edit_class);
          // The list may lose the low line's entry: select the series itself
          // (the entries before it stay as they were).
          int select = at;
          while (select > 0 && e->entries_[size_t(select)].low) --select;
          // With the series at 1 and its low line at 2, a selection of 2 steps back to 1, which
          // still exists when the low line's entry is gone.
          changed(select);
          return TRUE;
        }
        case editor_colour: {
          if (!e->allow_change || at < 0) return TRUE;
          CChartSeries& s = c.Series(current.series);
          COLORREF& colour = current.low ? s.low_pen.colour : s.colour;
          // Works on a copy, so that Cancel leaves default_colour in place. A series without a
          // colour of its own opens the dialog on the one it is shown in.
          COLORREF chosen = colour == default_colour ? s.shown_colour : colour;
          if (!pick_colour(dlg, chosen)) return TRUE;
          colour = chosen;
          remember(c, s, current.low ? series_edit::edit_low_colour : series_edit::edit_colour);
          changed(at);
          return TRUE;
        }
        case editor_visible: {
          if (!e->allow_change || at < 0) return TRUE;
          // The check box is automatic and has already switched itself when this command arrives,
          // so its state is the new value.
          CChartSeries& s = c.Series(current.series);
          (current.low ? s.low_pen.visible : s.active) = IsDlgButtonChecked(dlg, editor_visible) == BST_CHECKED;
          remember(c, s, current.low ? series_edit::edit_low_visible : series_edit::edit_active);
          changed(at);
          return TRUE;
        }
        case editor_clone: {
          if (!e->allow_clone || at < 0) return TRUE;
          // The clone is the designer's series, whatever it copies: it takes
          // no key and is named as the list names what it copies (made
          // unique), never under its owner's name for a series the owner
          // builds, which the owner would remove at its next build.
          const int from_index = current.series;
          // Copies, because the legend handler and unique_name() rewrite them and the source
          // series must keep its own titles.
          std::u16string title = c.Series(from_index).title, low = c.Series(from_index).low_title;
          if (title.empty()) {
            const std::string number = std::to_string(from_index);
            title = u"Series" + std::u16string(number.begin(), number.end());
          }
          if (c.on_legend_text) c.on_legend_text(0, from_index, title);
          if (!low.empty() && c.on_legend_text) c.on_legend_text(2, from_index, low);
          title = unique_name(dlg, title);
          if (!low.empty()) low = unique_name(dlg, low);
          const int n = c.AddSeries(c.Series(from_index).cls);
          const CChartSeries& from = c.Series(from_index);
          CChartSeries& to = c.Series(n);
          to.colour = from.colour, to.colour_each = from.colour_each;
          to.points = from.points;
          // Runs before the names and the key are set below, so that nothing copied here can
          // replace them.
          copy_values(from, to);
          to.title = title, to.low_title = low;
          to.key.clear();
          // The old entry count is the position just after the old entries: with three entries, 0
          // to 2, it selects 3, the clone's first line when the clone is listed last.
          changed(int(e->entries_.size()));
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:  // series changes are made at once; Close and Esc keep the texts typed too
          if (e->show_chart_group) {
            // The text in the box is otherwise stored only when another one is chosen, so the last
            // one typed has to be picked up here, while the controls still exist.
            e->store_text(dlg);
            const bool legend = IsDlgButtonChecked(dlg, editor_legend) == BST_CHECKED;
            if (legend != c.legend_visible) {
              c.legend_visible = legend;
              e->changed = true;
              c.Repaint();
            }
          }
          EndDialog(dlg, IDOK);
          return TRUE;
        default: break;
      }
      break;
    }
    default: break;
  }
  return FALSE;
}

// Builds the dialog template in memory and runs it modally on chart_, which must be set
// beforehand. The answer is IDOK however the user closes the dialog; `changed` tells whether
// anything was altered.
int CChartEditor::ShowModal(HWND owner) {
  if (!chart_) throw chart_error("the chart editor has no chart");
  changed = false;
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 300, 206, u"Chart Editor");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_GROUPBOX, 4, 2, 292, 114, editor_series_group, u"Series");
  // Must stay without LBS_SORT: sorting would break the match between list positions and entries_.
  t.item(DLG_CLASS_LISTBOX, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 14, 130, 96,
         editor_series_list);
  // The label has to come directly before its edit box, since its mnemonic moves the focus to the
  // next control that can take it.
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 146, 16, 28, 10, -1, u"&Title:");
  t.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 176, 14, 66, 12, editor_title);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 246, 13, 44, 14, editor_change, u"C&hange");
  t.item(DLG_CLASS_STATIC, WS_VISIBLE | SS_LEFT, 146, 34, 28, 10, -1, u"&Kind:");
  // Left unsorted, like the other combo boxes, because the selected index is used directly as a
  // table index. The height includes the dropped-down list.
  t.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 176, 32, 66, 120, editor_kind);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 146, 50, 50, 14, editor_colour, u"C&olour...");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 204, 52, 60, 10, editor_visible, u"&Visible");
  t.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 146, 74, 66, 120, editor_class);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 216, 73, 44, 14, editor_add, u"&Add");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 146, 94, 50, 14, editor_delete, u"&Delete");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 200, 94, 50, 14, editor_clone, u"C&lone");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | BS_GROUPBOX, 4, 120, 292, 62, editor_chart_group, u"Texts");
  t.item(DLG_CLASS_COMBOBOX, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 132, 80, 160,
         editor_text_choice);
  // ES_WANTRETURN makes Enter start a new line here; without it Enter would press the default
  // button and close the dialog.
  t.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 96, 132,
         194, 30, editor_header);
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 166, 100, 10, editor_legend, u"Show &legend");
  t.item(DLG_CLASS_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 246, 188, 50, 14, IDOK, u"Close");
  DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes()), owner, chart_editor_proc,
                          reinterpret_cast<LPARAM>(this));
  return IDOK;
}

}  // namespace chart
