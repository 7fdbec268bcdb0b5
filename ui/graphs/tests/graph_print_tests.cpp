// Graphs print and export from the screen's "Print Graph" dialog: the graph
// control and the chart graph each print through the chart's preview onto
// the recording printer and into a PDF whose text reads back, and export
// their chart as PNG and BMP pictures.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/chart/chart_preview.h"
#include "tests/support/platform_scope.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/tests/graph_fixture.h"
#include "ui/screens/print_dialog.h"

namespace {

using graph_test::graph_fixture;

class graph_print : public graph_fixture {
 protected:
  delvo_test::scoped_registry registry;  // the printer settings stay in a root of the test's own
  delvo_test::temp_dir prints;
  CDelvoGraph* chart_graph = nullptr;

  void SetUp() override {
    graph_fixture::SetUp();
    plat_responder_install();
    plat_profile_write("win.ini", "Printing", "Folder", prints.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");
    services.runs = {u"base"};
    services.Series(u"base", u"Time", {0, 1, 2, 3});
    services.Series(u"base", u"Population", {100, 120, 150, 190});
    services.Series(u"base", u"Births", {10, 12, 15, 19});
    Show(GRAPH_LINE, {u"Population"});
    chart_graph = new CDelvoGraph(CPoint(10, 220));
    auto* row = new PROP_GRAPH_ROW(u"Births", 0, 1);
    row->strXParameter = u"Time";
    chart_graph->settings.arrSeries.Add(row);
    screen->doc()->AddControl(chart_graph);
    screen->view->CreateScreenControls(FALSE);
  }
  // The dialog with entry `index` picked and `button` pressed.
  INT_PTR PrintDialog(int index, int button) {
    plat_responder_add(delvo_test::rule(
        PLAT_UI_DIALOG,
        {delvo_test::run([index](HWND d) {
           SendMessageW(GetDlgItem(d, CPrintDlg::IDC_OBJECTS), LB_SETCURSEL, WPARAM(index), 0);
         }),
         delvo_test::act(plat_ui_action::press, button)},
        u"Print Graph", 1));
    CPrintDlg dialog(screen->view);
    return dialog.DoModal();
  }
  // Prints entry `index` on `printer` from the chart's preview.
  void Print(int index, const char16_t* printer) {
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, chart::preview_print)},
                                        u"Print Preview", 1));
    plat_responder_add(
        delvo_test::rule(PLAT_UI_PRINT, {delvo_test::act(plat_ui_action::choose_item, 0, printer)}, u"Print", 1));
    EXPECT_EQ(PrintDialog(index, CPrintDlg::IDC_PRINT), IDOK);
  }
  std::string Newest(const char* extension) {
    std::string found;
    auto newest = std::filesystem::file_time_type::min();
    for (const auto& entry : std::filesystem::directory_iterator(prints.path()))
      if (entry.path().extension() == extension && entry.last_write_time() >= newest)
        found = entry.path().string(), newest = entry.last_write_time();
    return found;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(graph_print, each_kind_prints_on_the_recording_printer_and_to_pdf_and_exports_pictures) {
  struct kind_case {
    int index;  // in the dialog's list: the graph control, then the chart graph
    const char* legend;  // a series title the printed page holds
  };
  const kind_case kinds[] = {{0, "Population, base"}, {1, "Births, base"}};
  const bool have_pdftotext = std::system("command -v pdftotext >/dev/null 2>&1") == 0;
  for (const kind_case& k : kinds) {
    SCOPED_TRACE(k.index);
    plat_clear_recording_printer_log();
    Print(k.index, u"Recording Printer");
    const std::vector<std::string> log = plat_recording_printer_log();
    // Should the job have gone elsewhere (to the PDF printer, the default),
    // its file says so.
    ASSERT_FALSE(log.empty()) << "printed instead: " << Newest(".pdf");
    EXPECT_EQ(log.front().rfind("StartDoc", 0), 0u);
    EXPECT_EQ(log.back(), "EndDoc");

    if (have_pdftotext) {
      Print(k.index, u"PDF Printer");
      const std::string pdf = Newest(".pdf");
      ASSERT_FALSE(pdf.empty());
      std::string text;
      if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
      }
      EXPECT_NE(text.find(k.legend), std::string::npos) << text;
      std::filesystem::remove(pdf);
    }

    struct export_case {
      const char* name;
      std::string magic;
    };
    for (const export_case& e : {export_case{"graph.png", "\x89PNG"}, export_case{"graph.bmp", "BM"}}) {
      SCOPED_TRACE(e.name);
      const std::string path = prints.path() + "/" + std::to_string(k.index) + e.name;
      plat_responder_add(delvo_test::rule(
          PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0, CString::FromUtf8(path).str())}, {}, 1));
      EXPECT_EQ(PrintDialog(k.index, CPrintDlg::IDC_EXPORT), IDOK);
      EXPECT_EQ(Bytes(path).substr(0, e.magic.size()), e.magic);
    }
  }
  plat_responder_clear_rules();
  // An export to a folder that does not exist writes nothing and breaks nothing.
  for (int index : {0, 1}) {
    plat_responder_add(delvo_test::rule(
        PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0, CString::FromUtf8(prints.path() + "/none/x.png").str())},
        {}, 1));
    EXPECT_EQ(PrintDialog(index, CPrintDlg::IDC_EXPORT), IDOK);
  }
  EXPECT_FALSE(std::filesystem::exists(prints.path() + "/none"));
}

}  // namespace
