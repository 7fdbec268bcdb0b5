// Fuzzing the screen reader: each input is read as a screen file, either
// whole (a compound file) or as the record of its "Contents" stream beside
// one stored item picture, written again, then opened in a small screen
// view off screen and painted once with its controls. Nothing may crash,
// read outside the input, allocate by a damaged count or length, or
// overflow while painting what was read; a refused file leaves the document
// empty.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/compound/compound_file.h"
#include "platform/responder/responder.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/table/table.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/rect_item.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

namespace {

// Messages ("Invalid file.") are answered at once and not kept.
class quiet_services : public control_services {
 public:
  int MessageBox(const CString&, const CString&, UINT) override { return IDOK; }
  int CommandProc(int, intptr_t, void*) override { return 0; }
  int GetAppType() override { return 2; }
};
quiet_services g_services;

// A screen view of 160 x 120 pixels in a frame never shown: what a file's
// controls paint goes to their windows' own pictures.
CScreenView* painting_view() {
  static CWnd* frame = nullptr;
  static CScreenView* view = nullptr;
  if (!view) {
    frame = new CWnd;
    frame->CreateEx(0, AfxRegisterWndClass(0), u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120), nullptr, 0);
    view = new CScreenView;
    view->CreateView(frame, CRect(0, 0, 160, 120));
    CControlView::SetMainView(view);
  }
  return view;
}

void paint(const uint8_t* file, size_t size) {
  CScreenView* view = painting_view();
  if (view->GetScreenDoc()->LoadScreenFromMemory(file, size)) view->CreateScreenControls(FALSE);
  ::RedrawWindow(view->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  view->GetScreenDoc()->RemoveAllContents();
}

const uint8_t kCompoundMark[4] = {0xD0, 0xCF, 0x11, 0xE0};

// A bottom-up 24-bit packed DIB of 2 x 2 pixels.
std::vector<uint8_t> small_dib() {
  std::vector<uint8_t> d(40 + 16, 0);
  d[0] = 40;
  d[4] = 2;
  d[8] = 2;
  d[12] = 1;
  d[14] = 24;
  d[20] = 16;
  for (size_t i = 40; i < d.size(); ++i) d[i] = uint8_t(i * 7);
  return d;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The "Contents" stream of a compound file.
std::vector<uint8_t> contents_of(const std::vector<uint8_t>& file_bytes) {
  compound_file file;
  compound_stream s;
  if (compound_file::open_memory(file_bytes.data(), file_bytes.size(), file) != compound_result::ok ||
      file.root().open_stream(u"Contents", s) != compound_result::ok)
    return {};
  return s.bytes();
}

void write_seed(const std::string& folder, const char* name, CScreenDoc& doc) {
  std::vector<uint8_t> bytes;
  if (!doc.SaveToMemory(bytes)) return;
  write_file(folder + "/" + name + ".qnn", bytes);
  write_file(folder + "/" + name + ".contents", contents_of(bytes));
}

// Seeds made by the screen document's own save: an empty screen, one with
// buttons, command lists, linked controls and a password, one with an
// embedded item, and one with drawn shapes.
void write_seeds(const std::string& folder) {
  {
    CScreenDoc doc;
    write_seed(folder, "empty", doc);
  }
  {
    CScreenDoc doc;
    PROP_SCREEN& s = *doc.GetScreenSettings();
    s.bmpType = 1;
    s.strBitmapFile = u"back.bmp";
    s.GradientType = 2;
    s.cmdActivation.bContinueIfFalse = 1;
    s.cmdActivation.commands.Add({2, u"SIMULATE>RUN", 4});
    s.cmdDeactivation.commands.Add({0, u"x", 7});
    s.arrLinkedIds.Add(u"7");
    s.arrLinkedScreens.Add(u"Other.qnn");
    s.strTitle = u"Title";
    doc.ChangePassword(u"secret", TRUE);
    for (int i = 0; i < 3; ++i) {
      auto* b = new CCommandBtn;
      b->nControlID = 500 + i;
      b->m_prop.strWindowText = u"Run";
      b->m_cmd.commands.Add({0, u"SIMULATE>RUN", 4});
      doc.AddControl(b);
    }
    write_seed(folder, "buttons", doc);
  }
  {
    CScreenDoc doc;
    auto* item = new CRectItem(&doc);
    const std::vector<uint8_t> dib = small_dib();
    if (item->CreateStaticFromDIB(dib.data(), UINT(dib.size()), SIZE{2540, 1270})) item->UpdateExtent();
    write_seed(folder, "item", doc);
  }
  {
    // Drawn shapes of every kind (a rounded rectangle stores its corner,
    // a line its direction) beside a button.
    CScreenDoc doc;
    const int kinds[] = {DRAW_RECTANGLE, DRAW_ROUND_RECTANGLE, DRAW_ELLIPSE, DRAW_LINE};
    for (int i = 0; i < 4; ++i) {
      auto* shape = new CDrawObj(CRect(10 + 40 * i, 80, 40 * i, 20));
      shape->m_nShape = kinds[i];
      shape->m_bFilled = i % 2;
      shape->m_corner = CSize(12, 20);
      doc.AddDrawObject(shape);
    }
    auto* b = new CCommandBtn;
    b->nControlID = 500;
    doc.AddControl(b);
    write_seed(folder, "shapes", doc);
  }
  {
    // Graphs with rows of every nested record, template bytes and a full
    // band list.
    CScreenDoc doc;
    for (int i = 0; i < 2; ++i) {
      auto* g = new CGraphObj(CPoint(10 + 200 * i, 10));
      g->nControlID = 600 + i;
      g->settings.nType = i ? GRAPH_PIE : GRAPH_STACKED_AREA;
      auto* row = new PROP_GRAPH_ROW(u"Population[North]", i, 2);
      row->pie.strGroupLabel = u"Other";
      row->marks.text.clrFont = RGB(1, 2, 3);
      g->settings.arrSeries.Add(row);
      g->settings.arrSeries.Add(new PROP_GRAPH_ROW(u"births", 0, 1));
      g->settings.strTitleTemplate = u"@RUNNAME@";
      g->StoreTemplateData({1, 2, 3, 4, 5, 6, 7, 8});
      doc.AddControl(g);
    }
    write_seed(folder, "graphs", doc);
  }
  {
    // A chart graph with a high-low row, title lines and the chart's bytes
    // kept, beside a table with a blank row, substitutes and a formatting
    // instruction.
    CScreenDoc doc;
    auto* chart = new CDelvoGraph(CPoint(10, 10));
    chart->nControlID = 700;
    auto* high_low = new PROP_GRAPH_ROW(u"births", 0, 1);
    high_low->nSeriesType = GRAPH_SERIES_HIGH_LOW;
    high_low->strYParameter2 = u"deaths";
    chart->settings.arrSeries.Add(high_low);
    chart->settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Population[North]", 1, 2));
    chart->settings.arrTitleText.Add(u"Births over deaths");
    chart->settings.strAxisCaptionLeft = u"Person/Year";
    chart->StoreTemplateData({9, 8, 7, 6, 5});
    doc.AddControl(chart);
    auto* table = new CDelvoTableControl(CPoint(10, 240));
    table->nControlID = 701;
    auto* time = new PROP_DELVOTABLE_VALUES_ROW;
    time->strVariable = u"Time";
    time->bTimeRow = time->bFixed = 1;
    table->m_table.arrRows.Add(time);
    auto* blank = new PROP_DELVOTABLE_VALUES_ROW;
    blank->nRowKind = 1;
    table->m_table.arrRows.Add(blank);
    auto* population = new PROP_DELVOTABLE_VALUES_ROW;
    population->strVariable = u"Population";
    population->strNumberFormat = u"%THOU.0f";
    population->substitutes.values.Add(0);
    population->substitutes.texts.Add(u"none");
    table->m_table.arrRows.Add(population);
    auto* format = new PROP_DELVOTABLE_FORMAT;
    format->nRow = 1;
    format->substitutes.values.Add(1);
    format->substitutes.texts.Add(u"one");
    table->m_table.arrFormats.Add(format);
    doc.AddControl(table);
    write_seed(folder, "chart_graph_table", doc);
  }
  // A button of absurd stored sizes, one per seed: past the bounds the
  // reader refuses the file before anything is drawn; at them (each alone,
  // then all at once) the screen paints, and nothing of it may overflow.
  const struct {
    const char* name;
    int32_t font_height, font_width, left, top, width, height;
  } absurd[] = {
      {"font_height_2p30", 1 << 30, 0, 10, 10, 80, 25},
      {"font_height_min", INT32_MIN, 0, 10, 10, 80, 25},
      {"font_height_10p4", 10000, 0, 10, 10, 80, 25},
      {"font_width_max", -13, INT32_MAX, 10, 10, 80, 25},
      {"left_near_max", -13, 0, INT32_MAX - 47, 10, 80, 25},
      {"width_max", -13, 0, 10, 10, INT32_MAX, 25},
      {"height_min", -13, 0, 10, 10, 80, INT32_MIN},
      {"largest_font", -2184, 0, 10, 10, 80, 25},
      {"largest_font_by_cell", 2184, 2184, 10, 10, 80, 25},
      {"farthest_left", -13, 0, -32767, 10, 80, 25},
      {"largest_width", -13, 0, 10, 10, 32767, 25},
      {"all_at_the_bounds", -2184, -2184, -32767, 32767, 32767, -32767},
  };
  for (const auto& a : absurd) {
    CScreenDoc doc;
    auto* b = new CCommandBtn;
    b->nControlID = 500;
    b->m_prop.strWindowText = u"Run";
    b->m_font[0].lf.lfHeight = a.font_height;
    b->m_font[0].lf.lfWidth = a.font_width;
    b->nLeft = a.left, b->nTop = a.top, b->nWidth = a.width, b->nHeight = a.height;
    doc.AddControl(b);
    write_seed(folder, (std::string("absurd_") + a.name).c_str(), doc);
  }
}

// The record under test as the "Contents" stream of a file that also holds
// the item storage of the seeds.
std::vector<uint8_t> wrap_contents(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> base;
  if (base.empty()) {
    CScreenDoc doc;
    auto* item = new CRectItem(&doc);
    const std::vector<uint8_t> dib = small_dib();
    item->CreateStaticFromDIB(dib.data(), UINT(dib.size()), SIZE{2540, 1270});
    doc.SaveToMemory(base);
  }
  compound_file file;
  compound_stream s;
  std::vector<uint8_t> out;
  if (compound_file::open_memory(base.data(), base.size(), file) != compound_result::ok ||
      file.root().create_stream(u"Contents", s, true) != compound_result::ok)
    return out;
  s.write(data, size);
  file.save_to_memory(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetControlServices(&g_services);
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat_responder_clear_log();
  std::vector<uint8_t> wrapped;
  if (!(size >= 4 && std::equal(kCompoundMark, kCompoundMark + 4, data))) {
    wrapped = wrap_contents(data, size);
    if (wrapped.empty()) return 0;
    data = wrapped.data();
    size = wrapped.size();
  }
  {
    CScreenDoc doc;
    doc.LoadScreenFromMemory(data, size);
    // Whatever was read must survive being written again.
    std::vector<uint8_t> again;
    doc.SaveToMemory(again);
  }
  paint(data, size);
  return 0;
}
