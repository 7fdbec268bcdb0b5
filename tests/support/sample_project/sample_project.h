#pragma once
// Test code only: writes a project folder for Delvo around a model file: the
// project file ("Sample.qnp", version 51.468, the model folder "MODEL"), the
// model packaged as "MODEL/<stem>.qpm" with the test container writer, and
// the start screen "SCREENS/Main.QNN" saved by the screen document.
#include <string>

namespace delvo_test {

struct sample_project {
  std::string title = "Sample project";
  std::string model_stem = "population";  // the packaged model's file name without ".qpm"
  int screen_x = 800;
  int screen_y = 600;
  std::string extra_properties;  // more "key=value" lines of [PROPERTIES]
  bool start_screen = true;      // write SCREENS/Main.QNN
  // Scripts/: a line-language file and a JScript file whose functions the
  // start screen's "Script functions" button calls, and Scripts.ini naming
  // the activation function (see sample_script_texts).
  bool scripts = false;
  bool vbscript_file = false;  // also Scripts/Legacy.vbs, a language without an engine here
  // SCREENS/Graphs.QNN, the screen of graphs and a table, and the start
  // screen's button that opens it (see sample_graphs_button).
  bool graphs_screen = false;
};


// The start screen's command buttons: where each one is, for tests that
// click them.
struct sample_button {
  const char* caption;
  int x, y, width, height;
};
// With scripts: the start screen's fifth button, "Script functions". Its
// commands run the line language's SlowerGrowth() (birth rate 2%, the
// slider disabled) and JScript's LongerLives() (normal life expectancy 80,
// through the application object); the activation function OnOpen() sets
// the string variable "greeting" to "scripts loaded".
const sample_button& sample_script_button();
// With the graphs screen: the start screen's button "Graphs and tables",
// which opens it.
const sample_button& sample_graphs_button();
// The graphs screen: "Back to the start" (the start screen again), "Run"
// (a run at the current rate), "Run \"policy\" at 6%" (a second run named
// policy at a birth rate of 6%) and "Sensitivity of birth rate" (a
// sensitivity run named sensitivity: 50 birth rates from 2% to 6%, keeping
// Population; its control file and save list are MODEL/Sample.qsc and
// MODEL/Sample.lst); above a line graph of Population (the graph control),
// a chart graph of births over deaths as high-low bars, a table of
// Population, births and deaths at every saved time of every run (one
// column per variable and run) and a sensitivity graph of Population (its
// bands from the sensitivity run).
const sample_button* sample_graphs_screen_buttons(int* count);

// "Run", "Birth rate 5% and run", "Birth rate 3% and run", "Follow a
// variable". Beside them a slider (0 to 0.1 in steps of 0.005) and an edit
// box (limited to 0 to 0.1), both setting the birth rate.
const sample_button* sample_start_buttons(int* count);

// The start screen's slider and edit box, both bound to "birth rate": where
// each one is.
struct sample_place {
  int x, y, width, height;
};
sample_place sample_start_slider();
sample_place sample_start_edit_box();
// Where the graphs screen's sensitivity graph and its chart graph ("Births
// over deaths") are.
sample_place sample_graphs_sensitivity_graph();
sample_place sample_graphs_chart_graph();

// The project file's text (plain ASCII, which the reader takes as code page 1252).
std::string sample_project_text(const sample_project& spec);
// Writes the folder `folder` (made when missing) from the model file
// `model_file` (a binary model). False when something could not be written.
bool write_sample_project(const std::string& folder, const std::string& model_file, const sample_project& spec = {});

}  // namespace delvo_test
