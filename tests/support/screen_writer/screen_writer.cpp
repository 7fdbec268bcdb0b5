/*
 * Builds a live screen document from a plain screen_spec and has the document's own save code
 * produce the file or its bytes, or handles a compound file's "Contents" stream directly with no
 * document. Both spec-based writers go through fill, which sets the screen's properties first and
 * then adds the controls kind by kind, numbering them from one running counter. screen_slider_id
 * works out the same numbers by arithmetic without building a document, so the order of the loops
 * in fill and that formula have to change together. Text in a spec is taken as UTF-8.
 */
#include "tests/support/screen_writer/screen_writer.h"

#include "platform/compound/compound_file.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/table/table.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/draw_objects.h"
#include "ui/screens/screen_doc.h"

namespace delvo_test {

namespace {

COMMAND to_command(const screen_command& c) {
  COMMAND command;
  command.Type = c.type;
  command.nSubType = c.action;
  command.strCmd = CString::FromUtf8(c.text);
  return command;
}

constexpr int first_control_id = 500;

// The document `spec` describes.
void fill(CScreenDoc& doc, const screen_spec& spec) {
  PROP_SCREEN& s = *doc.GetScreenSettings();
  s.fDefaultClr = spec.default_fill ? 1 : 0;
  s.FillColour = spec.fill;
  s.GradientType = spec.gradient_type;
  s.GradientColour = spec.gradient;
  s.strTitle = CString::FromUtf8(spec.title);
  for (const screen_command& c : spec.activation) s.cmdActivation.commands.Add(to_command(c));
  for (const screen_command& c : spec.deactivation) s.cmdDeactivation.commands.Add(to_command(c));
  s.bmpType = spec.picture_placement;
  s.strBitmapFile = CString::FromUtf8(spec.picture);
  for (const screen_link& l : spec.links) {
    // The two arrays run in parallel: entry i of both describes one link, so they must be added to
    // in pairs. The id is stored as decimal text.
    s.arrLinkedIds.Add(CString::FromUtf8(std::to_string(l.id)));
    s.arrLinkedScreens.Add(CString::FromUtf8(l.screen));
  }
  s.fUseTemplate = spec.template_screen.empty() ? 0 : 1;
  s.strTemplateScreen = CString::FromUtf8(spec.template_screen);
  s.fCopyAll = spec.copy_all;
  s.fCopyBackgrounds = spec.copy_background;
  s.fCopyControls = spec.copy_controls;
  s.fCopyActivation = spec.copy_activation;
  s.fCopyDeactivation = spec.copy_deactivation;
  s.fCopyDrawObjects = spec.copy_shapes;
  for (const screen_shape& shape : spec.shapes) {
    // Made with new because the document is saved after fill has returned, when a local object
    // would be gone. The controls below are made the same way.
    auto* drawn = new CDrawObj(CRect(shape.left, shape.top, shape.right, shape.bottom));
    drawn->m_clrFill = drawn->m_clrPen = shape.colour;
    drawn->m_nPenWidth = 1;
    doc.AddDrawObject(drawn);
  }
  doc.m_rectWindow = CRect(spec.window_left, spec.window_top, spec.window_right, spec.window_bottom);
  doc.m_rectPlayerWindow = doc.m_rectWindow;
  // Without a password this call is skipped, so ask_in_player alone has no effect.
  if (!spec.password.empty()) doc.ChangePassword(CString::FromUtf8(spec.password), spec.ask_in_player);
  // Carries on through all the control loops without a reset. With two buttons, one slider and one
  // graph, the buttons get 500 and 501, the slider 502 and the graph 503.
  int id = first_control_id;
  size_t index = 0;
  for (const screen_button& b : spec.buttons) {
    auto* button = new CCommandBtn;
    button->SetControlId(id++);
    button->m_prop.strWindowText = CString::FromUtf8(b.caption);
    button->m_prop.dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // This field carries the tab order, whatever its name suggests, here and for sliders and edit
    // boxes. The graph and table loops do not set it.
    button->m_prop.nClipboardIndex = b.tab_order;
    // Tooltips are matched to buttons by position. With two tooltips and three buttons, the third
    // has index 2, fails the test and keeps the new button's own text.
    if (index < spec.tooltips.size()) button->m_prop.cstrToolTip = CString::FromUtf8(spec.tooltips[index]);
    ++index;
    button->nLeft = b.x;
    button->nTop = b.y;
    button->nWidth = b.width;
    button->nHeight = b.height;
    for (const screen_command& c : b.commands) button->m_cmd.commands.Add(to_command(c));
    doc.AddControl(button);
  }
  for (const screen_slider& s : spec.sliders) {
    auto* slider = new CSlider(CPoint(s.x, s.y));
    slider->SetControlId(id++);
    slider->nWidth = s.width;
    slider->nHeight = s.height;
    slider->m_prop.nClipboardIndex = s.tab_order;
    PROP_SLIDER& r = slider->m_slider;
    r.strParameter = CString::FromUtf8(s.parameter);
    r.fMin = s.minimum;
    r.fMax = s.maximum;
    r.fTickFreq = s.tick;
    r.value = s.value;
    r.bShowTicks = s.show_ticks ? 1 : 0;
    r.bDisplayValue = s.show_value ? 1 : 0;
    // The other controls follow the slider as it moves.
    slider->m_prop.bUpdateOthers = 1;
    doc.AddControl(slider);
  }
  for (const screen_edit_box& e : spec.edit_boxes) {
    auto* box = new CEditBox(CPoint(e.x, e.y));
    box->SetControlId(id++);
    box->nWidth = e.width;
    box->nHeight = e.height;
    box->m_prop.nClipboardIndex = e.tab_order;
    box->m_edit.strParameter = CString::FromUtf8(e.parameter);
    box->m_edit.nVarType = 2;
    box->m_edit.nDecimalPlaces = e.decimal_places;
    box->m_edit.MinValue = e.min_value;
    box->m_edit.MaxValue = e.max_value;
    doc.AddControl(box);
  }
  for (const screen_graph& g : spec.graphs) {
    auto* graph = new CGraphObj(CPoint(g.x, g.y));
    graph->SetControlId(id++);
    graph->nWidth = g.width;
    graph->nHeight = g.height;
    // Repeats the control's position and size, so a change to the placing above has to be made
    // here too.
    graph->rectDesign = {g.x, g.y, g.width, g.height};
    graph->settings.nType = g.type;
    graph->settings.strTitleTemplate = CString::FromUtf8(g.title);
    graph->settings.strCustomSeriesTitle = CString::FromUtf8(g.series_title);
    for (const std::string& v : g.variables) {
      CString text = CString::FromUtf8(v);
      int right = 0;
      // "Population,1" becomes "Population" with right set to 1. The length test leaves a bare
      // ",1" as it is, since cutting it would leave an empty name, and any other ending stays part
      // of the name.
      if (text.GetLength() > 2 && text.Right(2) == u",1") right = 1, text = text.Left(text.GetLength() - 2);
      graph->settings.arrSeries.Add(new PROP_GRAPH_ROW(text, right, 1));
    }
    doc.AddControl(graph);
  }
  for (const screen_chart_graph& g : spec.chart_graphs) {
    auto* graph = new CDelvoGraph(CPoint(g.x, g.y));
    graph->SetControlId(id++);
    graph->nWidth = g.width;
    graph->nHeight = g.height;
    if (!g.title.empty()) graph->settings.arrTitleText.Add(CString::FromUtf8(g.title));
    for (const screen_chart_row& r : g.rows) {
      auto* row = new PROP_GRAPH_ROW(CString::FromUtf8(r.variable), 0, 1);
      row->nSeriesType = r.kind;
      row->strXParameter = u"Time";
      if (!r.low.empty()) row->strYParameter2 = CString::FromUtf8(r.low);
      // Runs after the fields above are set, so it can override them, and before the row joins the
      // series. The test is needed because calling an empty std::function throws.
      if (r.more) r.more(*row);
      graph->settings.arrSeries.Add(row);
    }
    doc.AddControl(graph);
  }
  for (const screen_table& t : spec.tables) {
    auto* table = new CDelvoTableControl(CPoint(t.x, t.y));
    table->SetControlId(id++);
    table->nWidth = t.width;
    table->nHeight = t.height;
    table->m_table.bTranspose = t.transpose ? 1 : 0;
    table->m_fill[0].clrFill = t.fill;
    for (const screen_table_row& r : t.rows) {
      auto* row = new PROP_DELVOTABLE_VALUES_ROW;
      row->strVariable = CString::FromUtf8(r.variable);
      row->bTimeRow = row->bFixed = r.time ? 1 : 0;
      // A format of the row's own takes both steps, clearing the default flag and storing the
      // text. An empty one leaves both as the new row has them.
      if (!r.format.empty()) {
        row->bUseDefaultFormat = 0;
        row->strNumberFormat = CString::FromUtf8(r.format);
      }
      table->m_table.arrRows.Add(row);
    }
    doc.AddControl(table);
  }
}

}  // namespace

bool write_screen_file(const std::string& path, const screen_spec& spec) {
  CScreenDoc doc;
  fill(doc, spec);
  // The qualified name calls the base class's save without virtual dispatch, so an override in
  // CScreenDoc would not be entered from here.
  return doc.COleDocument::OnSaveDocument(CString::FromUtf8(path)) != FALSE;
}

std::vector<uint8_t> screen_file_bytes(const screen_spec& spec) {
  CScreenDoc doc;
  fill(doc, spec);
  std::vector<uint8_t> bytes;
  // Clearing drops anything a failed save left behind, so callers see failure as an empty vector.
  if (!doc.SaveToMemory(bytes)) bytes.clear();
  return bytes;
}

// Stores the bytes unchecked and stops with false at the first step that fails. The stream has to
// be created and filled before save_as writes the file.
bool write_raw_screen_file(const std::string& path, const std::vector<uint8_t>& contents) {
  compound_file file = compound_file::create(path);
  compound_stream stream;
  if (file.root().create_stream(u"Contents", stream, true) != compound_result::ok) return false;
  if (stream.write(contents.data(), contents.size()) != compound_result::ok) return false;
  return file.save_as(path) == compound_result::ok;
}

// A file that cannot be opened also gives an empty result, so callers cannot tell that from a
// missing or empty stream.
std::vector<uint8_t> read_screen_contents(const std::string& path) {
  compound_file file;
  if (compound_file::open(path, false, file) != compound_result::ok) return {};
  compound_stream stream;
  if (file.root().open_stream(u"Contents", stream) != compound_result::ok) return {};
  return stream.bytes();
}

// Sliders are numbered straight after the buttons: with six buttons, slider 0 gets 506. The index
// must be below the number of sliders, since the ids after them go to the edit boxes and later
// kinds.
int screen_slider_id(const screen_spec& spec, size_t index) {
  return first_control_id + int(spec.buttons.size() + index);
}

}  // namespace delvo_test
