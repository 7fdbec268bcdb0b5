#pragma once
// The graph control's tests: a screen holding one graph, the controls'
// recording services with graph commands routed to the graphs, run data
// made up as (time, value) pairs, and the chart read back.
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/tests/control_fixture.h"
#include "ui/controls/tests/record_builder.h"
#include "ui/graphs/graph_obj.h"

namespace graph_test {

class graph_services : public recording_services {
 public:
  std::vector<std::u16string> known;  // model variables (CommandProc 103/2)
  std::vector<std::u16string> constants;
  int open_mode = 0;  // CommandProc 104/131: 1 a project inside a package
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 104 && sub == 131) return open_mode;
    if (code == 103 && (sub == 2 || sub == 7)) {
      CString name(static_cast<const char16_t*>(data));
      const int bracket = name.Find(u'[');
      if (sub == 2 && bracket > 0) name = name.Left(bracket);
      for (const auto& k : sub == 2 ? known : constants)
        if (name.CompareNoCase(k.c_str()) == 0) return 1;
      return 0;
    }
    if (code == 103 && sub == 0) return 1;
    return recording_services::CommandProc(code, sub, data);
  }
  int GraphCommand(CControl* graph, const CString& argument, const COMMAND& command, BOOL temporary,
                   const CString& extra) override {
    return RouteGraphCommand(graph, argument, command, temporary, extra);
  }
  // A run's series of a variable: times 0, 1, 2, ... with the values.
  void Series(const std::u16string& run, const std::u16string& variable, const std::vector<float>& values,
              float start = 0, float step = 1) {
    auto& s = series[run + u".qdf|" + variable];
    s.clear();
    for (size_t i = 0; i < values.size(); ++i) s.push_back({start + step * float(i), values[i]});
  }
};

class graph_fixture : public ::testing::Test {
 protected:
  graph_services services;
  delvo_test::temp_dir project;
  test_screen* screen = nullptr;
  CGraphObj* graph = nullptr;

  void SetUp() override {
    SetControlServices(&services);
    CControl::ResetControlIdCounter(500);
    services.project_folder = CString::FromUtf8(project.path());
    services.known = {u"Population", u"Births", u"Deaths", u"Stock", u"Rate", u"Share"};
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  void TearDown() override {
    delete screen;
    MiniScreenDocs().clear();
    DeleteDesignState();
    SetControlServices(nullptr);
    plat_responder_clear_rules();
  }
  // A screen with one graph of `type` plotting `variables`, its chart made.
  CGraphObj* Show(int type, const std::vector<std::u16string>& variables, int width = 300, int height = 200) {
    screen = new test_screen(width + 40, height + 40);
    graph = new CGraphObj(CPoint(10, 10));
    graph->nWidth = width;
    graph->nHeight = height;
    graph->settings.nType = type;
    for (const auto& v : variables) graph->settings.arrSeries.Add(new PROP_GRAPH_ROW(CString(v.c_str()), 0, 1));
    screen->doc()->AddControl(graph);
    screen->view->CreateScreenControls(FALSE);
    return graph;
  }
  chart::CChartCtrl& Chart() { return graph->settings.pChart->Chart(); }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (int i = 0; i < Chart().SeriesCount(); ++i) out.push_back(CString(Chart().Series(i).title.c_str()).ToUtf8());
    return out;
  }
  // The points of a series as (x, y).
  std::vector<std::pair<double, double>> Points(int series) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : Chart().Series(series).points) out.push_back({p.x, p.y});
    return out;
  }
};

}  // namespace graph_test
