/*
 * Builds a complete project for each test, loads the property editor's library into a small host
 * application and works it through injected input. SetUp compiles a model, writes a start screen
 * holding one list of placed controls, loads the library and fetches its entry points and view.
 * open_designer then has to run before a control can be reached. Controls are found again by the
 * same list's positions, so the saved screen and the lookups must share it. Input helpers pump the
 * message queue before they return, so a test can read the result at once.
 */
#include "prop/tests/prop_host.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "common/display_control_records.h"
#include "common/general_container.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/loader.h"
#include "platform/win32/tab_control.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/fixture_folder.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/user_input.h"
#include "ui/controls/animation/animation.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/custom_control/custom_control.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/group_box/group_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/media_player/media_player.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tab_control/tab_control.h"
#include "ui/controls/table/table.h"
#include "ui/controls/tool_view/tool_view.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/draw_objects.h"
#include "ui/screens/screen_doc.h"

#include <cairo.h>

namespace prop_test {

namespace fs = std::filesystem;

namespace {

class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"prop-test") {}
};

// Follows the link to the running executable, so the result does not depend on the working
// directory. Callers append file names directly, hence the closing slash.
std::string bin_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// The library's folder as a designer installs it, with the stand-ins of the
// customer library and the network library beside the property editor (a
// type-2 host never loads the latter), made once per process
// (the loader keeps the path a library was first loaded from) and removed
// at its end. The main library and the animation plug-in are copies: each
// finds the other, and its plug-ins, by its own file's real folder, which
// a link would leave in the build's folder. The folder's name is lower
// case, as the animation plug-in folds its folder's name.
class library_folder_t {
 public:
  library_folder_t() {
    // The process id keeps test processes running side by side out of each other's folder.
    path_ = (fs::temp_directory_path() / ("delvo-prop-libs-" + std::to_string(getpid()))).string() + "/";
    std::error_code error;
    // Clears what an earlier process with the same id may have left. With the error code passed
    // in, a folder that is not there raises no exception.
    fs::remove_all(path_, error);
    fs::create_directories(path_);
    const std::string bin = bin_folder();
    for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".so" && ext != ".sys" && ext != ".qrf")) continue;
      if (name == "libDelvoU.so" || name == "libAnimkitU.so")
        fs::copy_file(entry.path(), path_ + name);
      else
        fs::create_symlink(entry.path(), path_ + name);
    }
    // This link and the copy after it throw when the name is already taken, so the build's folder
    // must not supply a file of either name.
    fs::create_symlink(delvo_test::fixture_folder("fake_plugins") + "libCustextU.so", path_ + "libCustextU.so");
    fs::copy_file(delvo_test::fixture_folder("fake_net") + "libFakeNetU.so", path_ + "libDelvoNetU.so");
  }
  ~library_folder_t() {
    std::error_code error;
    // Links are removed without following them, so the build's own files stay. The error code
    // keeps an exception from leaving the destructor.
    fs::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Built on the first call and destroyed when the process exits, so all tests of one process load
// from the same path.
const std::string& library_folder() {
  static library_folder_t folder;
  return folder.path();
}

// Gives a control its place from the list and adds it to the document. The typed pointer comes
// back so that the caller can fill in the fields of that control's own class.
template <class T>
T* place(CScreenDoc* doc, T* control, const placed& at) {
  control->nLeft = at.x;
  control->nTop = at.y;
  control->nWidth = at.width;
  control->nHeight = at.height;
  // Added to the style bits the constructor set, not put in their place.
  control->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  doc->AddControl(control);
  return control;
}

// A population model whose settable constants the parameter lists offer,
// with two custom graphs.
constexpr char MODEL_TEXT[] =
    "{UTF-8}\n"
    "Population = INTEG(births, 1000) ~ people ~ |\n"
    "births = Population * birth rate ~ people/Year ~ |\n"
    "birth rate = 0.04 ~ 1/Year ~ Births per person and year. |\n"
    "growth target = 2 ~ 1/Year ~ |\n"
    "INITIAL TIME = 0 ~ Year ~ |\n"
    "FINAL TIME = 10 ~ Year ~ |\n"
    "TIME STEP = 1 ~ Year ~ |\n"
    "SAVEPER = TIME STEP ~ Year ~ |\n";
// Two custom graphs, for the engine tool view's page.
constexpr char SKETCH_TEXT[] =
    "///---\\\\\\\n"
    ":GRAPH pop_graph\n"
    ":VAR Population\n"
    ":GRAPH births_graph\n"
    ":VAR births\n";

// The font is allocated for this entry alone and handed over with it; nothing here frees it.
void add_item(PROP_LIST& list, float value, const char16_t* name, COLORREF colour) {
  auto* font = new PROP_FONT;
  font->colour = colour;
  list.AddItem(value, name, font);
}

}  // namespace

// Both lists are built once, and the flag is read at every call, so it must hold its value before
// the first lookup of a test. Order matters where a type occurs twice: place_of answers the upper
// of the two sliders.
const std::vector<placed>& start_screen_controls() {
  static const std::vector<placed> controls = {
      {2, 20, 20, 150, 20},    // check button
      {3, 20, 50, 120, 30},    // command button
      {5, 20, 90, 90, 22},     // edit box
      {7, 200, 20, 180, 80},   // group box
      {9, 210, 40, 150, 20},   // radio button (inside the group box)
      {8, 400, 20, 140, 100},  // model view
      {10, 20, 130, 200, 30},  // slider
      {12, 250, 130, 150, 20}, // static text
      {10, 20, 170, 200, 30},  // a second slider, for links between sliders
      {4, 20, 210, 150, 22},    // combo box
      {18, 200, 210, 120, 60},  // list box
      {11, 20, 290, 100, 60},   // static frame
      {16, 140, 290, 250, 100}, // tab control
      {17, 20, 400, 100, 50},   // media player
      {14, 420, 300, 100, 80},  // animation
      {13, 250, 160, 130, 35},  // engine tool view
      {15, 140, 400, 150, 40},  // custom control (a "Bar")
  };
  // The graph and table tests' screen: the controls of the top rows, a
  // static frame and a media player beside them, then a graph, a chart graph
  // and a table below them.
  static const std::vector<placed> with_graphs = [] {
    // Keeps the controls whose bottom edge is at 200 or above. The second slider just fits (170 +
    // 30 = 200), while the combo box (210 + 22 = 232) is left out, which frees the space for the
    // graphs.
    std::vector<placed> all;
    for (const placed& p : controls)
      if (p.y + p.height <= 200) all.push_back(p);
    // A static frame and a media player for the commands that address them.
    all.push_back({11, 420, 130, 80, 60});
    all.push_back({17, 510, 130, 100, 60});
    all.push_back({6, 20, 300, 180, 120});
    all.push_back({21, 210, 300, 200, 120});
    all.push_back({20, 420, 300, 200, 120});
    return all;
  }();
  return graph_controls_on_screen() ? with_graphs : controls;
}

// Answers a reference so that SetUp and TearDown can assign the flag through the call.
bool& graph_controls_on_screen() {
  static bool on = false;
  return on;
}

// Kept apart from the control lists because it is a drawn object and not a control; its type 0
// matches none of theirs.
const placed& drawn_shape() {
  static const placed shape{0, 450, 200, 110, 80};
  return shape;
}

// Searches the list now in force, so a type can be missing for one kind of test: 6, 20 and 21 are
// there only with the graph controls on, and asking for them otherwise throws.
const placed& place_of(int type) {
  for (const placed& p : start_screen_controls())
    if (p.type == type) return p;
  throw std::runtime_error("no such control");
}

void PropHost::SetUp() {
  // Comes first because start_screen_controls reads it, both for the screen written below and for
  // later lookups.
  graph_controls_on_screen() = graph_controls;
  plat_responder_install();
  plat_responder_clear_rules();
  plat_responder_clear_log();
  // A rule that cannot act as a user would fails the test.
  plat_responder_set_strict(true);
  const std::string builder = bin_folder() + "model-builder";
  if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
  // The extra equations go between the model and the sketch so that they are read as part of the
  // model.
  dir.write("population.mdl", std::string(MODEL_TEXT) + extra_equations + SKETCH_TEXT);
  // The paths are quoted in case they hold spaces. Both output streams go to a file, whose text is
  // shown if the builder fails.
  const std::string build = "\"" + builder + "\" \"" + dir.file("population.mdl") + "\" \"" +
                            dir.file("population.qmf") + "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");
  project = dir.file("project/");
  delvo_test::sample_project spec;
  // The start screen is not left to the sample project, because the block below writes Main.QNN
  // itself.
  spec.start_screen = false;
  spec.scripts = scripts_in_project;
  spec.graphs_screen = graphs_screen_in_project;
  ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("population.qmf"), spec));
  {
    CControl::ResetControlIdCounter(500);
    // The document lives only inside this block: it is saved and destroyed before the library
    // loads, which therefore gets the screen from the file.
    CScreenDoc doc;
    for (const placed& p : start_screen_controls()) {
      // Several controls share the constant "birth rate", which the model sets to 0.04. The radio
      // button and the list entries offer 0.03 or 0.05, so picking one of them is a visible
      // change.
      switch (p.type) {
        case 2: {
          auto* c = place(&doc, new CCheckButton, p);
          c->m_prop.strWindowText = u"Work in progress";
          c->m_check.strParameter = u"birth rate";
          break;
        }
        case 3: {
          auto* c = place(&doc, new CCommandBtn, p);
          c->m_prop.strWindowText = u"Press";
          break;
        }
        case 5: {
          auto* c = place(&doc, new CEditBox(CPoint(p.x, p.y)), p);
          c->m_edit.strParameter = u"birth rate";
          break;
        }
        case 7: {
          auto* c = place(&doc, new CGroupBox, p);
          c->m_prop.strWindowText = u"Rates";
          break;
        }
        case 9: {
          auto* c = place(&doc, new CRadioButton, p);
          c->m_prop.strWindowText = u"Five";
          c->m_radio.strVariable = u"birth rate";
          c->m_radio.fValue = 0.05f;
          break;
        }
        case 8: place(&doc, new CModel, p); break;
        case 10: {
          auto* c = place(&doc, new CSlider, p);
          c->m_slider.strParameter = u"birth rate";
          c->m_slider.fMax = 0.1f;
          c->m_slider.fTickFreq = 0.01f;
          break;
        }
        case 4: {
          auto* c = new CDropList;
          // Comes before place, which then writes the position and size from the list over
          // whatever this set.
          c->PlaceAt(CPoint(p.x, p.y));
          place(&doc, c, p);
          c->m_list.strParameter = u"birth rate";
          add_item(c->m_list, 0.03f, u"Low", RGB(200, 0, 0));
          add_item(c->m_list, 0.05f, u"High", RGB(0, 0, 200));
          break;
        }
        case 18: {
          auto* c = place(&doc, new CDelvoListBox(CPoint(p.x, p.y)), p);
          c->m_list.strParameter = u"birth rate";
          add_item(c->m_list, 0.03f, u"Low", RGB(200, 0, 0));
          add_item(c->m_list, 0.05f, u"High", RGB(0, 0, 200));
          break;
        }
        case 11: place(&doc, new CStaticFrame, p); break;
        case 16: {
          auto* c = place(&doc, new CTabControl(CPoint(p.x, p.y)), p);
          // Names and pages are parallel arrays: each name needs a page added in the same round.
          for (const char16_t* name : {u"One", u"Two"}) {
            c->m_tab.arrTabNames.Add(name);
            c->m_tab.arrPages.Add(new CScreenDoc);
          }
          break;
        }
        case 17: place(&doc, new CVideoControl, p); break;
        case 13: place(&doc, new CWBGraph, p); break;
        case 15: place(&doc, new CCustomControl, p); break;
        case 14: place(&doc, new CAnimControl, p); break;
        case 12: {
          auto* c = place(&doc, new CStaticText, p);
          c->m_prop.strWindowText = u"A text";
          break;
        }
        case 6: {
          auto* c = place(&doc, new CGraphObj, p);
          c->settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Population", 0, 1));
          break;
        }
        case 21: {
          auto* c = place(&doc, new CDelvoGraph, p);
          auto* row = new PROP_GRAPH_ROW(u"Population", 0, 1);
          // Names the variable of the horizontal axis, which the plain graph above does without.
          row->strXParameter = u"Time";
          c->settings.arrSeries.Add(row);
          break;
        }
        case 20: {
          auto* c = place(&doc, new CDelvoTableControl, p);
          auto* row = new PROP_DELVOTABLE_VALUES_ROW;
          row->strVariable = table_variable.c_str();
          row->strNumberFormat = u"%.1f";
          // Switches from the default number format to the one given above, where 1000 reads as
          // 1000.0.
          row->bUseDefaultFormat = 0;
          c->m_table.arrRows.Add(row);
          break;
        }
        default: break;
      }
    }
    // CRect takes edges and not a size: the shape at 450, 200 with size 110 by 80 becomes 450,
    // 200, 560, 280.
    auto* shape = new CDrawObj(CRect(drawn_shape().x, drawn_shape().y, drawn_shape().x + drawn_shape().width,
                                     drawn_shape().y + drawn_shape().height));
    shape->m_clrFill = RGB(255, 255, 255);
    shape->m_clrPen = RGB(0, 0, 0);
    shape->m_nPenWidth = 5;
    doc.DrawObjects().Add(shape);
    // Runs last before the save, so a test's own edit finds the controls and the shape in place
    // and can change or add to them.
    if (edit_start_screen) edit_start_screen(doc);
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  // Asked for by its Windows name, although the folder was filled with libDelvoU.so.
  lib = LoadLibraryW(plat_utf8_to_utf16(library_folder() + "DelvoU.dll").c_str());
  ASSERT_TRUE(lib != nullptr);
  auto init = reinterpret_cast<int (*)(CWinApp*, int, int)>(GetProcAddress(lib, "Dll_Init"));
  open = reinterpret_cast<int (*)(const char16_t*, int, int, int)>(GetProcAddress(lib, "Dll_OpenFile"));
  command = reinterpret_cast<int (*)(int, intptr_t, void*)>(GetProcAddress(lib, "CommandProc"));
  filter = reinterpret_cast<int (*)(MSG*)>(GetProcAddress(lib, "Dll_FilterMsg"));
  auto get_view = reinterpret_cast<CWnd* (*)()>(GetProcAddress(lib, "Dll_GetView"));
  // All entry points are checked together before the first is called, so a missing export fails
  // here and not as a call through null.
  ASSERT_TRUE(init && open && command && filter && get_view);
  app = new host_app;
  // Its class paints the client area where nothing covers it, as the
  // host's does (the library makes the frame larger).
  frame.CreateEx(0,
                 AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1))),
                 u"Delvo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
  // The application only points at the frame, which belongs to the fixture; TearDown takes the
  // pointer back before it destroys the window.
  app->m_pMainWnd = &frame;
  ASSERT_EQ(init(app, host_type, 0), 1);
  // Fetched once the library has been initialised. The view gets its window later, in
  // open_designer.
  view = get_view();
}

// Also runs when SetUp was skipped or failed half way, hence the checks. The order matters: the
// frame, and the view inside it, go while the library's code is still loaded, and the application,
// whose pointer the library was given, is deleted after the library is freed.
void PropHost::TearDown() {
  if (command) command(101, 0, nullptr);
  plat_responder_set_strict(false);
  if (app) app->m_pMainWnd = nullptr;
  if (frame.GetSafeHwnd()) frame.DestroyWindow();
  if (lib) FreeLibrary(lib);
  delete app;
  graph_controls_on_screen() = false;
}

// Needs a finished SetUp. The view is created to fill the frame's client area, and the queue is
// emptied after each stage, so that what one stage posted is handled before the next begins.
void PropHost::open_designer() {
  frame.ShowWindow(SW_SHOW);
  RECT r{};
  GetClientRect(frame.GetSafeHwnd(), &r);
  view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
  view->SendMessage(WM_USER + 21, 0, 0);
  pump();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  pump();
  view->SendMessage(WM_COMMAND, 32815, 1);
  pump();
}

bool PropHost::save_and_reopen_screen() {
  const std::string screen = project + "SCREENS/Main.QNN";
  view->SendMessage(WM_COMMAND, 57603, 0);  // File Save
  pump();
  // Saved, the screen has no changes left to ask about: a "Save changes"
  // prompt would save it itself and hide a save that did nothing.
  plat_responder_clear_log();
  // The file is read again from disk, so what a test sees afterwards is what the save wrote. A
  // message box of whatever kind during this step makes the answer false, even if the file opened.
  const int opened = open(plat_utf8_to_utf16(screen).c_str(), 0, 0, 0);
  pump();
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) return false;
  return opened == 1;
}

// PeekMessageW does not wait, so this returns once the queue is empty, including messages posted
// by the handlers it ran. It calls the library's filter and so needs a completed SetUp.
void PropHost::pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    filter(&msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Looks two pixels inside the listed corner: the edit box at 20, 90 is sought at 22, 92. This
// holds while the view is not scrolled. Where no child lies at the point, the view itself is
// answered, which properties_of checks for.
HWND PropHost::control_window(int type) {
  const placed& p = place_of(type);
  POINT at{p.x + 2, p.y + 2};
  return ChildWindowFromPoint(view->GetSafeHwnd(), at);
}

// The pointer comes back as the message's result and is not the caller's to free.
PROP_CONTROL* PropHost::block(int type) {
  return reinterpret_cast<PROP_CONTROL*>(SendMessageW(control_window(type), WM_USER + 50, 0, 0));
}

void PropHost::properties_of(int type) {
  HWND control = control_window(type);
  ASSERT_TRUE(control != nullptr && control != view->GetSafeHwnd());
  // The command carries no control, so the focus has to be set first to say which one is meant.
  SetFocus(control);
  view->SendMessage(WM_COMMAND, 32819, 0);
  pump();
}

void PropHost::properties_of_screen() {
  SetFocus(view->GetSafeHwnd());
  view->SendMessage(WM_COMMAND, 32819, 0);
  pump();
}

// Found by its caption among the top-level windows, so it is null while no sheet is open.
HWND PropHost::sheet() { return FindWindowW(nullptr, u"Properties"); }

std::vector<std::u16string> tab_strip_texts(HWND tabs) {
  std::vector<std::u16string> out;
  const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // A fresh zeroed buffer for each tab, so a failed read gives an empty caption and not the one
    // before it.
    char16_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 127;
    SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
    out.push_back(text);
  }
  return out;
}

std::vector<std::u16string> PropHost::tab_captions() {
  return tab_strip_texts(reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0)));
}

// TCM_GETCURSEL answers -1 when no tab is selected.
int PropHost::active_tab() {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
  return int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
}

void PropHost::click_tab(int index) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
  RECT r{};
  SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
  RECT strip{};
  GetClientRect(tabs, &strip);
  // Scrolled out of the strip: its arrows clicked until the tab shows.
  HWND arrows = GetDlgItem(tabs, 1);
  RECT a{};
  if (arrows && IsWindowVisible(arrows)) {
    GetWindowRect(arrows, &a);
    MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&a), 2);
    // The arrows lie over the right end of the strip, so a tab beneath them does not count as
    // showing. With a strip 300 wide and arrows starting at 260, tabs must end by 260.
    strip.right = std::min(strip.right, a.left);
  }
  // The left or right half of the arrows is clicked, according to the side the tab is hidden on:
  // at 8 or 24 for a face 32 wide. The limit of 50 ends the loop if scrolling never brings the tab
  // into sight.
  for (int n = 0; n < 50 && arrows && IsWindowVisible(arrows) && (r.right > strip.right || r.left < 0); ++n) {
    RECT face{};
    GetClientRect(arrows, &face);
    click_at(arrows, r.left < 0 ? face.right / 4 : face.right * 3 / 4, face.bottom / 2);
    advance(1000);  // the next click is no double click
    // Scrolling moves the tab, so its rectangle is read again before the next test.
    SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
  }
  ASSERT_TRUE(r.right <= strip.right && r.left >= 0) << "tab " << index << " out of sight";
  click_at(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

HWND PropHost::page() { return reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETCURRENTPAGEHWND, 0, 0)); }

HWND PropHost::page_item(int id) { return GetDlgItem(page(), id); }

// Takes client coordinates; the injected click needs screen ones.
void PropHost::click_at(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  plat_inject_click(at);
  pump();
}

// Both clicks go in with no time passing between them, which is what makes them a double click.
// click_tab advances the clock to avoid just that.
void PropHost::double_click_at(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  plat_inject_click(at);
  plat_inject_click(at);
  pump();
}

// The click lands in the middle of the row's rectangle, so the row must be scrolled into view. A
// missing list ends only this method; the calling test goes on.
void PropHost::double_click_row(int id, int row) {
  HWND list = page_item(id);
  ASSERT_TRUE(list != nullptr) << id;
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
  double_click_at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PropHost::press_key(UINT vk) {
  plat_inject_keypress(vk);
  pump();
}

// Shift goes down only after Home: the caret first moves to the start, then End extends the
// selection to the end. Both keys are released again, or they would alter the keys that follow.
void PropHost::select_all() {
  plat_inject_key(VK_CONTROL, true);
  plat_inject_keypress(VK_HOME);
  plat_inject_key(VK_SHIFT, true);
  plat_inject_keypress(VK_END);
  plat_inject_key(VK_SHIFT, false);
  plat_inject_key(VK_CONTROL, false);
  pump();
}

// The list must have the focus. Entry 0 is Home alone; entry 2 is Home and two Downs.
void PropHost::key_to_entry(int index) {
  press_key(VK_HOME);
  for (int k = 0; k < index; ++k) press_key(VK_DOWN);
}

void PropHost::type_text(const std::u16string& text) {
  plat_inject_text(text);
  pump();
}

// The name goes in and the value comes out through the same record. A refused command fails the
// test but does not stop it, so the result then means nothing.
float PropHost::value(const char16_t* name) {
  DELVOVALUE record;
  record.strName = name;
  EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1);
  return record.fValue;
}

// The click goes 6 pixels in from the left, or to the middle of a narrower item: 4 for one 8 wide.
void PropHost::click_item(int id) {
  HWND item = page_item(id);
  ASSERT_TRUE(item != nullptr) << id;
  RECT r{};
  GetClientRect(item, &r);
  // Check boxes and radios take the click on their box.
  click_at(item, std::min(6, int(r.right / 2)), r.bottom / 2);
}

void PropHost::type_into(int id, const std::u16string& text) {
  HWND item = page_item(id);
  ASSERT_TRUE(item != nullptr) << id;
  RECT r{};
  GetClientRect(item, &r);
  // Clicking near the left edge gives the item the focus, which select_all and the typed text both
  // depend on.
  click_at(item, 4, r.bottom / 2);
  select_all();
  plat_inject_text(text);
  pump();
}

void PropHost::choose(int id, int index) {
  ASSERT_TRUE(page_item(id) != nullptr) << id;
  EXPECT_TRUE(delvo_test::choose_entry(page(), id, index)) << "combo box " << id << " entry " << index;
  pump();
}

std::u16string PropHost::item_text(HWND window) {
  char16_t text[512] = {};
  GetWindowTextW(window, text, 511);
  return text;
}

cairo_surface_t* PropHost::view_image() { return plat_window_part_image(frame.GetSafeHwnd(), view->GetSafeHwnd()); }

// The coordinates become a byte offset directly, so they must lie inside the image: with a stride
// of 2560, pixel 3, 2 is at 5120 + 12 = 5132. No image gives CLR_INVALID.
COLORREF PropHost::view_pixel(int x, int y) {
  cairo_surface_t* image = view_image();
  if (!image) return CLR_INVALID;
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const uint32_t rgb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
  cairo_surface_destroy(image);
  // Cairo keeps red in the high byte and COLORREF in the low one, so the parts are swapped:
  // 0xC80000 becomes RGB(200, 0, 0), which is 0x0000C8.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace prop_test
