#include "tests/support/sample_project/sample_project.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/container_writer.h"
#include "tests/support/screen_writer/screen_writer.h"

namespace delvo_test {

std::string sample_project_text(const sample_project& spec) {
  std::ostringstream out;
  out << ";Delvo project file\r\n"
      << "[VERSION]\r\nmajor=51\r\nminor=468\r\n"
      << "[PROPERTIES]\r\ntitle=" << spec.title << "\r\n"
      << "Screen Size X=" << spec.screen_x << "\r\nScreen Size Y=" << spec.screen_y << "\r\n"
      << "initial screen=Main.QNN\r\n" << spec.extra_properties
      << "[IMAGES]\r\ndir=IMAGES\r\n"
      << "[MODEL]\r\ndir=MODEL\r\nmodel file=" << spec.model_stem << ".qpm\r\n"
      << "[SCREENS]\r\ndir=SCREENS\r\n0=Main.QNN\r\n" << (spec.graphs_screen ? "1=Graphs.QNN\r\n" : "")
      << "[MINI SCREENS]\r\ndir=MINI SCREENS\r\n";
  return out.str();
}

namespace {

const sample_button START_BUTTONS[] = {
    {"Run", 40, 40, 220, 36},
    {"Birth rate 5% and run", 40, 96, 220, 36},
    {"Birth rate 3% and run", 40, 152, 220, 36},
    {"Follow a variable", 40, 208, 220, 36},
};

const sample_button SCRIPT_BUTTON{"Script functions", 40, 264, 220, 36};

const sample_button GRAPHS_BUTTON{"Graphs and tables", 40, 320, 220, 36};

const sample_button GRAPHS_SCREEN_BUTTONS[] = {
    {"Back to the start", 10, 8, 160, 28},
    {"Run", 180, 8, 120, 28},
    {"Run \"policy\" at 6%", 310, 8, 200, 28},
    {"Sensitivity of birth rate", 520, 8, 200, 28},
};

const sample_place CHART_GRAPH{405, 44, 385, 270};
const sample_place START_SLIDER{300, 40, 230, 36};
const sample_place START_EDIT_BOX{300, 100, 90, 22};
// Above the bottom of an 800 by 600 frame's view, so that its time axis shows.
const sample_place SENSITIVITY_GRAPH{405, 322, 385, 245};

// The run of the plain run buttons, named as the model's runs are named
// before any button names one: a run named by another button ("policy",
// "sensitivity") is not written over by the next plain run.
const char* const PLAIN_RUN_NAME = "SIMULATE>RUNNAME|population";

// The start screen: a gradient, three buttons that set the birth rate and
// run the model to its end under the plain run's name, and one that asks
// which variable to follow (the engine then tells the screen through its
// call-back window).
screen_spec start_screen(bool scripts, bool graphs) {
  screen_spec screen;
  screen.title = "Population";
  screen.gradient_type = 1;
  screen.fill = 0xFFF0E6;      // RGB(230, 240, 255)
  screen.gradient = 0xF0D2BE;  // RGB(190, 210, 240)
  const screen_command run{5, 2, ""};
  const char* rates[] = {nullptr, "0.05", "0.03", nullptr};
  for (int i = 0; i < 4; ++i) {
    screen_button b;
    b.caption = START_BUTTONS[i].caption;
    b.x = START_BUTTONS[i].x;
    b.y = START_BUTTONS[i].y;
    b.width = START_BUTTONS[i].width;
    b.height = START_BUTTONS[i].height;
    b.tab_order = i + 1;
    if (i == 3) {
      b.commands.push_back({7, 0, "SPECIAL>VARSELECT|Follow which variable?"});
    } else {
      b.commands.push_back({7, 0, PLAIN_RUN_NAME});
      if (rates[i]) b.commands.push_back({7, 0, std::string("SIMULATE>SETVAL|birth rate=") + rates[i]});
      b.commands.push_back(run);
    }
    screen.buttons.push_back(b);
  }
  if (scripts) {
    screen_button b;
    b.caption = SCRIPT_BUTTON.caption;
    b.x = SCRIPT_BUTTON.x;
    b.y = SCRIPT_BUTTON.y;
    b.width = SCRIPT_BUTTON.width;
    b.height = SCRIPT_BUTTON.height;
    b.tab_order = 7;
    b.commands.push_back({12, 0, "SlowerGrowth()"});
    b.commands.push_back({12, 0, "JScript.LongerLives()"});
    screen.buttons.push_back(b);
  }
  if (graphs) {
    screen_button b;
    b.caption = GRAPHS_BUTTON.caption;
    b.x = GRAPHS_BUTTON.x;
    b.y = GRAPHS_BUTTON.y;
    b.width = GRAPHS_BUTTON.width;
    b.height = GRAPHS_BUTTON.height;
    b.tab_order = 8;
    b.commands.push_back({2, 0, "Graphs.QNN"});
    screen.buttons.push_back(b);
  }
  screen_slider slider;
  slider.parameter = "birth rate";
  slider.minimum = 0;
  slider.maximum = 0.1f;
  slider.tick = 0.005f;
  slider.value = 0.04f;
  slider.x = START_SLIDER.x;
  slider.y = START_SLIDER.y;
  slider.width = START_SLIDER.width;
  slider.height = START_SLIDER.height;
  slider.tab_order = 5;
  screen.sliders.push_back(slider);
  screen_edit_box box;
  box.parameter = "birth rate";
  box.decimal_places = 3;
  // The slider's range: a typed value outside it is limited and warned about.
  box.min_value = 0.0f;
  box.max_value = 0.1f;
  box.x = START_EDIT_BOX.x;
  box.y = START_EDIT_BOX.y;
  box.width = START_EDIT_BOX.width;
  box.height = START_EDIT_BOX.height;
  box.tab_order = 6;
  screen.edit_boxes.push_back(box);
  return screen;
}

// The graphs screen: four buttons above two graph controls (a line graph
// and a sensitivity graph), a chart graph of high-low bars and a table of
// the runs.
bool write_graphs_screen(const std::string& path) {
  screen_spec screen;
  screen.title = "Graphs and tables";
  screen.fill = 0xF8F4F0;  // RGB(240, 244, 248)
  const std::vector<screen_command> commands[] = {
      {{2, 0, "Main.QNN"}},
      {{7, 0, PLAIN_RUN_NAME}, {5, 2, ""}},
      {{7, 0, "SIMULATE>RUNNAME|policy"}, {7, 0, "SIMULATE>SETVAL|birth rate=0.06"}, {5, 2, ""}},
      {{7, 0, "SIMULATE>SENSITIVITY|Sample.qsc"},
       {7, 0, "SIMULATE>SENSSAVELIST|Sample.lst"},
       {7, 0, "SIMULATE>RUNNAME|sensitivity"},
       {7, 0, "MENU>RUN_SENSITIVITY"}},
  };
  for (int i = 0; i < 4; ++i) {
    const sample_button& place = GRAPHS_SCREEN_BUTTONS[i];
    screen_button b;
    b.caption = place.caption;
    b.x = place.x;
    b.y = place.y;
    b.width = place.width;
    b.height = place.height;
    b.tab_order = i + 1;
    b.commands = commands[i];
    screen.buttons.push_back(b);
  }
  screen_graph line;
  line.type = 0;  // line
  line.variables = {"Population"};
  line.x = 10, line.y = 44, line.width = 385, line.height = 270;
  screen.graphs.push_back(line);
  screen_chart_graph chart;
  chart.title = "Births over deaths";
  chart.rows.push_back({32, "births", "deaths", nullptr});
  chart.x = CHART_GRAPH.x, chart.y = CHART_GRAPH.y, chart.width = CHART_GRAPH.width, chart.height = CHART_GRAPH.height;
  screen.chart_graphs.push_back(chart);
  screen_table table;
  table.transpose = true;
  table.rows = {{"Time", "%.2f", true}, {"Population", "%THOU.0f", false}, {"births", "%.1f", false},
                {"deaths", "%.1f", false}};
  // As the sensitivity graph: its horizontal bar (the third column needs
  // it) above the bottom of an 800 by 600 frame's view.
  table.x = 10, table.y = 322, table.width = 385, table.height = SENSITIVITY_GRAPH.height;
  screen.tables.push_back(table);
  screen_graph bands;
  bands.type = 13;  // sensitivity
  bands.variables = {"sensitivity.qdf,Population"};  // the sensitivity run's file
  // Short legend entries ("Population 95%"), so that the bands keep room.
  bands.series_title = "@PARAM@ @%.0f_BOUND@%";
  bands.x = SENSITIVITY_GRAPH.x, bands.y = SENSITIVITY_GRAPH.y;
  bands.width = SENSITIVITY_GRAPH.width, bands.height = SENSITIVITY_GRAPH.height;
  screen.graphs.push_back(bands);
  return write_screen_file(path, screen);
}

// The scripts: the line language's file sets a constant and a control
// property (the slider `slider_id`, as the start screen numbers it),
// JScript's calls the application object.
bool write_scripts(const std::filesystem::path& folder, bool vbscript, int slider_id) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream qst(folder / "Sample.qst", std::ios::binary);
  qst << "sub OnOpen()\r\n"
      << "call SetDelvoStringVar(\"greeting\", \"scripts loaded\")\r\n"
      << "end sub\r\n"
      << "sub SlowerGrowth()\r\n"
      << "call SETMODELVAR(\"birth rate\", 0.02)\r\n"
      << "call SetControlProperty(" << slider_id << ", \"DisableControl\")\r\n"
      << "end sub\r\n";
  std::ofstream js(folder / "Sample.js", std::ios::binary);
  js << "// JScript functions of the sample project.\r\n"
     << "function LongerLives() {\r\n"
     << "  Application.SetModelVar(\"normal life expectancy\", 80);\r\n"
     << "  return true;\r\n"
     << "}\r\n";
  std::ofstream ini(folder / "Scripts.ini", std::ios::binary);
  ini << "[ScriptFiles]\r\nActivationFunction=OnOpen()\r\n";
  if (vbscript) {
    std::ofstream vbs(folder / "Legacy.vbs", std::ios::binary);
    vbs << "Sub Hello\r\n  MsgBox \"Hello\"\r\nEnd Sub\r\n";
  }
  return bool(qst) && bool(js) && bool(ini);
}

}  // namespace

const sample_button& sample_script_button() { return SCRIPT_BUTTON; }
const sample_button& sample_graphs_button() { return GRAPHS_BUTTON; }

const sample_button* sample_graphs_screen_buttons(int* count) {
  if (count) *count = int(sizeof GRAPHS_SCREEN_BUTTONS / sizeof GRAPHS_SCREEN_BUTTONS[0]);
  return GRAPHS_SCREEN_BUTTONS;
}

sample_place sample_start_slider() { return START_SLIDER; }
sample_place sample_start_edit_box() { return START_EDIT_BOX; }
sample_place sample_graphs_sensitivity_graph() { return SENSITIVITY_GRAPH; }
sample_place sample_graphs_chart_graph() { return CHART_GRAPH; }

const sample_button* sample_start_buttons(int* count) {
  if (count) *count = int(sizeof START_BUTTONS / sizeof START_BUTTONS[0]);
  return START_BUTTONS;
}

bool write_sample_project(const std::string& folder, const std::string& model_file, const sample_project& spec) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(folder) / "MODEL", error);
  fs::create_directories(fs::path(folder) / "SCREENS", error);
  std::ifstream in(model_file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  container_spec container;
  container.members.push_back({"readme.txt", "The sample model of the sample project."});
  container.members.push_back({spec.model_stem + ".qmf", bytes.str()});
  write_container((fs::path(folder) / "MODEL" / (spec.model_stem + ".qpm")).string(), container);
  const screen_spec start = start_screen(spec.scripts, spec.graphs_screen);
  if (spec.start_screen && !write_screen_file((fs::path(folder) / "SCREENS" / "Main.QNN").string(), start))
    return false;
  if (spec.graphs_screen) {
    if (!write_graphs_screen((fs::path(folder) / "SCREENS" / "Graphs.QNN").string())) return false;
    // The sensitivity run's control file (50 runs, birth rates from 2% to
    // 6% by Latin hypercube) and save list, beside the model.
    std::ofstream control(fs::path(folder) / "MODEL" / "Sample.qsc", std::ios::binary);
    control << "50,L,1234,,0\nbirth rate=RANDOM_UNIFORM(0.02,0.06)\n";
    std::ofstream keep(fs::path(folder) / "MODEL" / "Sample.lst", std::ios::binary);
    keep << "Population\n";
    if (!control || !keep) return false;
  }
  if (spec.scripts && !write_scripts(fs::path(folder) / "Scripts", spec.vbscript_file, screen_slider_id(start, 0)))
    return false;
  std::ofstream project(fs::path(folder) / "Sample.qnp", std::ios::binary);
  project << sample_project_text(spec);
  return bool(project);
}

}  // namespace delvo_test
