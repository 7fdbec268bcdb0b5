// The application object as a project's JScript meets it: delvo-host opens a
// copy of the sample project from a temporary folder, the user answers the
// question about its scripts with Yes, and the activation function calls
// the methods one after another, answering the message boxes and file
// dialogs they show through the responder as a user would. Each answer goes
// into a string variable of the project named after the method, which
// delvo-host prints; the please-wait notice is read off the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace script_automation_test {

namespace fs = std::filesystem;

// Resolves the running test binary's own link, so the host and the samples are found beside it
// whatever the working directory is. The trailing slash lets callers append a file name directly.
std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// gmtime_r fills a struct of the caller's own, so the two readings taken around the host's run
// stay apart; gmtime would return one shared buffer for both.
std::tm utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  return t;
}

// Month and day are not padded with zeros, because the script joins plain numbers with "-". With
// tm_year 124, tm_mon 0 and tm_mday 5 the result is "2024-1-5".
std::string date_of(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + "-" + std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_mday);
}

// The activation function. put() stores a method's answer, typed, in a
// string variable named after the method.
const char* const kScript = R"(// What the application object answers.
function put(name, value) {
  Application.SetDelvoStringVar(name, typeof value + " " + value);
}
function Automation() {
  put("MessageBox", Application.MessageBox("Keep the changes?", "Question", DelvoConstant.MsgBoxStyleMBYESNO));
  put("FileOpenDialog", Application.FileOpenDialog("Open a table", "txt", "table.txt", "Text files|*.txt||"));
  put("FileSaveDialog", Delvo.FileSaveDialog("Save a table", "txt", "", "Text files|*.txt||"));
  put("FileSaveDialog cancelled", FileSaveDialog("Save elsewhere", "txt", "", "Text files|*.txt||"));
  ShowPleaseWaitDlg("Working on the first part");
  ShowPleaseWaitDlg("Working on the second part");
  put("TestMethod", TestMethod("hello"));
  put("date", CurrentYear() + "-" + MonthOfYear() + "-" + DayOfMonth());
  put("date by name", Application.year() + "-" + Application.month() + "-" + Application.day());
  var h = hour(), m = minute(), s = second();
  put("time of day", h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61);
  put("GetPrivateProfileInt unset", GetPrivateProfileInt("Counts", "Runs", 5, "settings.ini"));
  WritePrivateProfileString("Counts", "Runs", "12", "settings.ini");
  WritePrivateProfileString("Colours", "Sky", "blue", "settings.ini");
  put("GetPrivateProfileInt", GetPrivateProfileInt("Counts", "Runs", 5, "settings.ini"));
  SetCurrentDirectory(GetModelPath());
  put("GetPrivateProfileString", GetPrivateProfileString("Colours", "Sky", "none", "settings.ini"));
  put("GetPrivateProfileString unset", GetPrivateProfileString("Colours", "Sea", "none", "settings.ini"));
  put("FindWindow unknown", FindWindow("No window has this title"));
  CloseWindow("No window has this title");
  BringWindowToTop(0);
  // The host's frame is titled after the project.
  var frame = FindWindow(GetProjectTitle());
  BringWindowToTop(frame);
  put("FindWindow", frame != 0);
  put("GetRunname past the end", GetRunname(GetNumLoadedRuns()));
  try {
    GetRunname(-1);
    put("GetRunname", "no error");
  } catch (e) {
    put("GetRunname", e.message);
  }
}
// The start screen's "Script functions" button: its controls are there now.
function LongerLives() {
  HidePleaseWaitDlg();
  put("GetControlProperty known", GetControlProperty(SLIDER, "Whugahuufmaduf"));
  put("GetControlProperty other", GetControlProperty(SLIDER, "Text"));
  put("GetControlProperty of no control", GetControlProperty(99999, "Text"));
  return true;
}
)";

// A last line without a newline still counts, an empty line is kept as an empty string, and empty
// text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One host process produces everything checked here. Automation runs on activation and LongerLives
// on the button press; both leave their answers in string variables, which are printed only after
// the button has been pressed.
TEST(ScriptAutomation, AProjectsJScriptGetsEachMethodsAnswer) {
  const std::string host = program_folder() + "delvo-host";
  const std::string model = program_folder() + "samples/population.qmf";
  if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
  delvo_test::temp_dir dir;
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.scripts = true;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  // A folder others may write to: the project's scripts are asked about.
  fs::permissions(project, fs::perms::others_all, fs::perm_options::add);
  // The slider's identifier, as the sample's own line-language script names it.
  const std::string qst = dir.read("project/Scripts/Sample.qst");
  // The generated script is the source of the slider's identifier, so the project has to be
  // written before this point, and Sample.js can only be filled in after it.
  const size_t at = qst.find("SetControlProperty(");
  ASSERT_NE(at, std::string::npos);
  // "SetControlProperty(" is 19 characters long, so the identifier runs from there to the next
  // comma. With the call at 0 and the comma at 23, substr(19, 4) takes a four-digit number.
  const std::string slider = qst.substr(at + 19, qst.find(',', at) - at - 19);
  std::string script = kScript;
  // Each search starts again from the beginning, so the loop ends only because the identifier put
  // in does not itself contain "SLIDER".
  for (size_t p; (p = script.find("SLIDER")) != std::string::npos;) script.replace(p, 6, slider);
  dir.write("project/Scripts/Sample.js", script);
  // Makes Automation the activation function, so it runs without any button being pressed.
  dir.write("project/Scripts/Scripts.ini", "[ScriptFiles]\r\nActivationFunction=JScript.Automation()\r\n");
  const std::string table = project + "table.txt", saved = project + "saved.txt";
  // Only the file to be opened is made beforehand; saved.txt is just a name for the save dialog to
  // return.
  dir.write("project/table.txt", "a table\n");
  // The "Save elsewhere" dialog has no rule on purpose: it stands for a cancelled dialog, and the
  // script must get an empty string from it.
  dir.write("rules.txt", "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n"
                         "when message box caption \"Question\" press IDNO\n"
                         "when file open caption \"Open a table\" pick \"" + table + "\"\n"
                         "when file save caption \"Save a table\" pick \"" + saved + "\"\n");
  // These must match the names the script passes to put(). Their order is free, since the answers
  // are looked up by name, but a name left out here would leave its row below with an empty
  // answer.
  const char* names[] = {"MessageBox", "FileOpenDialog", "FileSaveDialog", "FileSaveDialog cancelled", "TestMethod",
                         "date", "date by name", "time of day", "GetPrivateProfileInt unset", "GetPrivateProfileInt",
                         "GetPrivateProfileString", "GetPrivateProfileString unset", "FindWindow unknown", "FindWindow",
                         "GetControlProperty known", "GetControlProperty other", "GetRunname past the end",
                         "GetRunname", "GetControlProperty of no control"};
  // The order of the options matters: the Population line printed between the two --windows
  // listings is the mark that later separates the windows before the button press from those after
  // it. The cd makes rules.txt, the project and both output files relative to the temporary
  // folder.
  std::string command = "cd \"" + dir.path() + "\" && DELVO_PLATFORM_ROOT=\"" + dir.file("home") + "\" \"" + host +
                        "\" --check-paint --responder rules.txt project/Sample.qnp --windows --get Population"
                        " --button \"Script functions\" --windows";
  // The quotes keep names with spaces, such as "time of day", as one argument.
  for (const char* name : names) command += std::string(" --string \"") + name + "\"";
  command += " > out.txt 2> err.txt";
  // The date is read on both sides of the run, so a run that passes midnight UTC may report either
  // day.
  const std::tm before = utc_now();
  // std::system returns a wait status, not an exit code, hence WIFEXITED and WEXITSTATUS below.
  const int status = std::system(command.c_str());
  const std::tm after = utc_now();
  const std::string err = dir.read("err.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << err;
  EXPECT_NE(err.find("comes with scripts, which can change"), std::string::npos) << err;
  EXPECT_NE(err.find("[message box] Keep the changes?"), std::string::npos) << err;
  // This box comes from TestMethod("hello"), which shows its argument and separately returns the
  // 42 expected below.
  EXPECT_NE(err.find("[message box] invar = hello"), std::string::npos) << err;

  // The notice stands alone while the activation function has ended (the
  // second call left the first message), and the button's script hid it.
  std::vector<std::string> windows_before, windows_after;
  std::map<std::string, std::string> answers;
  bool past_value = false;
  // Window and Population lines also contain tabs, so they are tested first; otherwise they would
  // be stored as answers. Lines without a tab are ignored.
  for (const std::string& line : lines_of(dir.read("out.txt"))) {
    if (line.rfind("window\t", 0) == 0) {
      (past_value ? windows_after : windows_before).push_back(line);
    } else if (line.rfind("Population\t", 0) == 0) {
      past_value = true;
    } else if (const size_t tab = line.find('\t'); tab != std::string::npos) {
      // Splits at the first tab only, so a value containing tabs stays whole.
      answers[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  EXPECT_EQ(windows_before, std::vector<std::string>{"window\t\tWorking on the first part"});
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(windows_after.empty()) << windows_after.front();

  // Drops the type put() wrote in front: "string 2024-1-5" becomes "2024-1-5". If the answer is
  // missing, find gives npos, npos + 1 wraps to 0, and the empty text fails the comparison below.
  const std::string today = answers["date"].substr(answers["date"].find(' ') + 1);
  EXPECT_TRUE(today == date_of(before) || today == date_of(after)) << today;
  // Each answer starts with its JScript type, so the number 0 and the string "0" differ, and an
  // empty string appears as "string " with its trailing space.
  const struct {
    const char* name;
    std::string answer;
  } rows[] = {
      {"MessageBox", "number 7"},  // No
      {"FileOpenDialog", "string " + table},
      {"FileSaveDialog", "string " + saved},
      {"FileSaveDialog cancelled", "string "},
      {"TestMethod", "number 42"},
      {"date by name", answers["date"]},
      {"time of day", "boolean true"},
      {"GetPrivateProfileInt unset", "number 5"},
      {"GetPrivateProfileInt", "number 12"},
      {"GetPrivateProfileString", "string blue"},
      {"GetPrivateProfileString unset", "string none"},
      {"FindWindow unknown", "number 0"},
      {"FindWindow", "boolean true"},
      {"GetControlProperty known", "number -1"},
      {"GetControlProperty other", "string "},
      {"GetControlProperty of no control", "undefined undefined"},
      {"GetRunname past the end", "string "},
      {"GetRunname", "string Invalid procedure call or argument"},
  };
  // A name the host did not print reads as an empty string through operator[], so it shows up as a
  // mismatch under its own name.
  for (const auto& r : rows) EXPECT_EQ(answers[r.name], r.answer) << r.name;
  // A bare profile name is a file of the model folder.
  std::ifstream settings(project + "MODEL/settings.ini");
  std::stringstream written;
  written << settings.rdbuf();
  // The script reads the number before its SetCurrentDirectory call and the colour after it, so
  // with the answers above this shows one file serving both. A missing file leaves the text empty
  // and fails here.
  EXPECT_NE(written.str().find("Runs=12"), std::string::npos) << written.str();
  EXPECT_NE(written.str().find("Sky=blue"), std::string::npos) << written.str();
}

}  // namespace script_automation_test
