// The built-ins: what each row sends to Delvo and what it gives back, as
// tables of one-line scripts with the requests they caused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/win32/message_box.h"
#include "script/builtins/builtin_table.h"
#include "script/tests/script_fixture.h"
#include "tests/support/responder_rules.h"

namespace {

using script_test::host;
using script_test::script_fixture;

// One row of the statement tables. The line is pasted into main as it stands, so it may name v and
// n. An empty request list means that the statement must send Delvo nothing.
struct call_case {
  const char* line;  // one statement inside main
  std::vector<std::string> requests;
};

// Statements run inside a function that declares v (a string holding
// "Pop") and n (an integer holding 12).
std::string with_variables(const std::string& body) {
  // The body is put between the declarations and the end of the sub as it is, so it may hold
  // several lines joined by newlines. A row can tell a variable from literal text by v:
  // MoveToMiniScreen(v) must send Pop, the content, and not the letter v.
  return "sub main() as string\ndim v as string\nv = StrCat(Pop)\ndim n as integer\nn = 12\n" + body + "\nend sub\n";
}

// SETMODELVAR(v, 2.5abc) must send 108 Pop=2.5, the number read as far as it goes, while
// RefreshControl(abc), which has no number at all, must send nothing.
TEST(Builtins, CallStatementsSendTheirRequests) {
  // CopyParameterValue needs two requests in a fixed order, 9/6 for a and then 9/7 for b.
  // ExecuteOCXCommand turns the comma of its text into a colon, so "Link, Go" arrives as link: go.
  const call_case cases[] = {
      {"call SETMODELVAR(v, 2.5abc)", {"108 Pop=2.5"}},
      {"call setmodelvar(\"Rate\", n)", {"108 rate=12"}},  // the line is lower-cased
      {"call SETMODELVAR2(v, 1)", {}},
      {"call CopyParameterValue(a, b)", {"cb 9/6 a", "cb 9/7 b"}},
      {"call SetDelvoStringVar(\"Name\", v)", {"104/92 Name=Pop"}},
      {"call SetControlProperty(5, \"Text\", \"Hello\")", {"120/6 id=5 pData=Text pName=Hello pList=- n=3"}},
      {"call RunTrvappCommand( \"SIMULATE>SETVAL|x=1\" )", {"7/0 simulate>setval|x=1"}},
      {"call ReloadModel()", {"104/94"}},
      {"call DebugBreak()", {}},
      {"call RefreshView()", {"cb 19/0"}},
      {"call DisableMessages()", {"104/103 0"}},
      {"call EnableMessages()", {"104/103 1"}},
      {"call RefreshControls()", {"106/2 all"}},
      {"call RefreshControl(n)", {"106/2 12"}},
      {"call RefreshControl(abc)", {}},
      {"call MoveToMainScreen(\"Main\")", {"cb 7/0 main", "cb 9/0 "}},
      {"call CloseMiniScreen(v)", {"2/5 Pop"}},
      {"call MoveToMiniScreen(v)", {"cb 8/0 Pop"}},
      {"call EnableControl(7)", {"10/0 Enable Control:7"}},
      {"call DisableControl(n)", {"10/0 Disable Control:12"}},
      {"call HideControl(7)", {"10/0 Hide Control:7"}},
      {"call ShowControl(7)", {"10/0 Show Control:7"}},
      {"call ShowSavelistEditor()", {"10/0 Display Savelist Control:"}},
      {"call ShowSavelistEditor(v)", {"10/0 Display Savelist Control:Pop"}},
      {"call ChangeFrame(3, IMAGE, pic.bmp)", {"10/0 Change Frame Image:3,pic.bmp"}},
      {"call ChangeFrame(3, mini, v)", {"10/0 Change Frame Mini:3,Pop"}},
      {"call SetSimulationWIPStatus(1)", {"104/55 1"}},
      {"call DelvoLoadRun(v)", {"cb 9/11 Pop"}},
      {"call DelvoClearRuns()", {"cb 9/12"}},
      {"call PelmClearRuns()", {"cb 9/12"}},
      {"call ExecuteOCXCommand(\"Link, Go\")", {"cb 3/0 link: go"}},
      {"call MoveToPreviousScreen()", {"cb 10/0"}},
      {"call SimulationContinue()", {"5/1"}},
      {"call SimulationRun()", {"5/2"}},
      {"call SimulationStop()", {"5/3"}},
      {"call ContinueGame()", {"5/4"}},
      {"call RunGame()", {"5/5"}},
      {"call DisplayDataCentreDialog()", {"cb 9/5 Display DataCentre Dialog"}},
      {"call EditModelINI()", {"cb 9/5 Edit model.ini"}},
      {"call Sleep(0)", {}},
      {"call HidePleaseWaitDlg()", {}},
  };
  // A new fixture for each row keeps one row's script, requests and message boxes out of the next.
  for (const call_case& c : cases) {
    script_fixture f;
    // The added "return done" shows that the function went on after the call: an aborted function
    // gives an empty text instead, as in WrongArgumentCounts.
    ASSERT_EQ(f.load(with_variables(std::string(c.line) + "\nreturn done")), 1) << c.line;
    EXPECT_EQ(f.run("main"), u"done") << c.line;
    // The lists are compared whole, so an extra, missing or reordered request fails the row.
    EXPECT_EQ(host().requests, c.requests) << c.line;
    // A statement that sends nothing must also be silent: RefreshControl(abc) may not put up an
    // error box either.
    EXPECT_TRUE(f.boxes().empty()) << c.line;
  }
}

// Opening another project ends the running function at once.
TEST(Builtins, OpeningAnotherProjectEndsTheFunction) {
  const call_case cases[] = {
      {"call OpenSubProject(v)", {"10/0 Open Sub-Project:Pop"}},
      {"call OpenParentProject()", {"10/0 Open Parent Project"}},
      {"call OpenProject(\"C:\\other.qnp\")", {"cb 20/0 c:\\other.qnp"}},
  };
  for (const call_case& c : cases) {
    script_fixture f;
    // This first script only has to load; the table is emptied before anything runs it.
    ASSERT_EQ(f.load(with_variables(std::string("return before\n") + c.line + "\nreturn after")), 1) << c.line;
    // "return" ends the function before the call: put the call first.
    f.table.ResetTable();
    // No function is running here, so those retired by the reset can go at once. During a run they
    // have to stay until the outermost one ends.
    f.table.DeleteRetiredFunctions();
    // RefreshControls follows the opening call as a marker: if main ran on, its request "106/2
    // all" would stand behind the opening one and the comparison would fail.
    ASSERT_EQ(f.load(with_variables(std::string(c.line) + "\ncall RefreshControls()"), "second.qst"), 1);
    // The result is not looked at, because the requests alone tell where the function stopped.
    f.run("main");
    EXPECT_EQ(host().requests, c.requests) << c.line;
  }
  // The function that opened a project stops at once; its caller goes on
  // safely, the retired functions kept until the outermost run ends.
  script_fixture f;
  ASSERT_EQ(f.load("sub inner()\ncall OpenProject(\"other.qnp\")\nend sub\nsub main()\ncall inner()\ncall "
                   "RefreshControls()\nend sub\n"),
            1);
  f.run("main");
  // The second entry comes from main, after inner was cut off. In the rows above, where main
  // itself opens the project, that entry must be absent.
  EXPECT_EQ(host().requests, (std::vector<std::string>{"cb 20/0 other.qnp", "106/2 all"}));
}

// One row of the function tables. The value passes through the string variable r before it is
// returned, so numbers are compared in their text form.
struct function_case {
  const char* expression;  // the right side of "r = ..."
  const char16_t* result;
  std::vector<std::string> requests;
};

// Runs each row in a fixture of its own. The setup is called once per row, after the fixture is
// made and before the script is loaded, so the host's prepared answers are there when the built-in
// asks for them. It is a plain function pointer, so a lambda given here cannot capture anything.
void run_functions(const std::vector<function_case>& cases, void (*setup)(script_fixture&) = nullptr) {
  for (const function_case& c : cases) {
    script_fixture f;
    if (setup) setup(f);
    ASSERT_EQ(f.load(with_variables(std::string("dim r as string\nr = ") + c.expression + "\nreturn r")), 1)
        << c.expression;
    EXPECT_EQ(f.run("main"), c.result) << c.expression;
    EXPECT_EQ(host().requests, c.requests) << c.expression;
  }
}

TEST(Builtins, ArithmeticTextAndMathematics) {
  // Positions count from zero: mid("abcdef", 2, 3) skips a and b and gives cde, and a start past
  // the end gives an empty text. A miss is -1 from strfind, but strrevfind(v, z) gives 3, the
  // length of Pop, so the two results cannot be tested alike.
  run_functions({
      {"addint(2, 3)", u"5", {}},
      {"add(2, 3)", u"5.000000", {}},
      {"subtract(n, 2)", u"10.000000", {}},
      {"subtractint(n, 2)", u"10", {}},
      {"multiply(0.1, 3)", u"0.300000", {}},
      {"divide(1, 3)", u"0.333333", {}},
      {"sin(0)", u"0.000000", {}},
      {"sin(n)", u"0.000000", {}},  // numbers written in the call only
      {"cos(0)", u"1.000000", {}},
      {"abs(-2)", u"2.000000", {}},
      {"Sqr(16)", u"4.000000", {}},
      {"Exp(0)", u"1.000000", {}},
      {"Log(1)", u"0.000000", {}},
      {"ARCTAN(0)", u"0.000000", {}},
      {"strlen(v)", u"3", {}},
      {"strlen(\"ab\")", u"4", {}},  // the quotes count
      {"strleft(v, 2)", u"Po", {}},
      {"left(v, 9)", u"Pop", {}},
      {"left(v, -1)", u"", {}},
      {"strright(v, 2)", u"op", {}},
      {"mid(\"abcdef\", 2)", u"cdef", {}},
      {"mid(\"abcdef\", 2, 3)", u"cde", {}},
      {"mid(\"abcdef\", 9, 1)", u"", {}},
      {"strfind(v, o)", u"1", {}},
      {"strfind(v, z)", u"-1", {}},
      {"strrevfind(\"a/b/c\", /)", u"3", {}},
      {"strrevfind(v, z)", u"3", {}},
      {"UpperCase(v)", u"POP", {}},
      {"LowerCase(v)", u"pop", {}},
      {"Trim( \" x \" )", u" x ", {}},  // trimmed outside the quotes, which the local then drops
      {"StrCat(v, \"-\", n)", u"Pop-12", {}},
  });
}

// Rows with a wrong number of arguments must send no request, and what they give differs by
// function: an empty text, 0, {null}, or for GETQDFVAR_RUNNAME(v, 2.5) the expression's own text
// in small letters.
TEST(Builtins, ModelRunAndProjectRequests) {
  run_functions(
      {
          {"GETMODELVAR(v)", u"2.500000", {"cb 9/6 Pop"}},
          {"GetDelvoStringVar(\"Name\")", u"Fred", {"104/93 Name"}},
          {"GetDelvoStringVar(\"Name\", x)", u"", {}},
          {"GETQDFVAR_RUNNUM(v, 2, 1)", u"7.250000", {"127/0 Pop at 2.000000 run 1"}},
          {"GETQDFVAR_RUNNAME(v, 2.5, base)", u"7.250000", {"126/0 Pop at 2.500000 run base"}},
          {"GETQDFVAR_RUNNAME(v, 2.5)", u"getqdfvar_runname(v, 2.5)", {}},
          {"getrunname(1)", u"second", {"109/5"}},
          {"getrunname(2)", u"", {"109/5"}},
          {"GetNumRuns()", u"2", {"109/5"}},
          {"GetCSVLineData(v, base)", u"1.500000,2.000000,4.000000", {"109/2 Pop in base.QDF"}},
          {"GetCSVLineData(v)", u"", {}},
          {"VectorSum(pop[region])", u"", {}},
          {"FileRelease(\"!\")", u"1", {"109/44 !"}},
          {"RunTrvappCommand(\"MENU>RUN\")", u"1", {"7/0 menu>run"}},
          {"GetSimulationWIPStatus()", u"1", {"104/56"}},
          {"GetTrevikStatus()", u"1", {"109/14"}},
          {"GetProjectTitle()", u"Title", {"104/26"}},
          {"GetProjectPath()", u"C:\\proj\\", {"104/20"}},
          {"GetProjectDirectory()", u"C:\\proj\\", {"104/20"}},
          {"GetModelDir()", u"C:\\proj\\tmpModel\\", {"104/16"}},
          {"GetParentProjectDir()", u"C:", {"104/99"}},
          {"GetControlProperty(5, Caption)", u"Hello", {"120/7 id=5 caption"}},
          {"GetControlProperty(5)", u"{null}", {}},
          {"ControlExists(n)", u"1", {"120/8 id=12"}},
          {"ControlExists(1, 2)", u"0", {}},
      },
      [](script_fixture&) {
        // The key is written with its capital because GetDelvoStringVar keeps the case of its
        // quoted name, unlike GETMODELVAR(Nothing) below, which asks for "nothing".
        host().string_vars[u"Name"] = u"Fred";
        // Runs are counted from zero: getrunname(1) is "second", getrunname(2) lies past the end
        // and gives an empty text, and GetNumRuns gives 2.
        host().runs = {u"first", u"second"};
        // The index is the second number of the request: GetProjectTitle sends 104/26 and so reads
        // entry 26.
        host().project_texts[26] = u"Title";
        host().project_texts[20] = u"C:\\proj\\";
        host().project_texts[16] = u"C:\\proj\\tmpModel\\";
        host().project_texts[99] = u"C:";
        host().property_text = u"Hello";
        // With this answer set to 0 the Caption row gets property_text. The next table leaves
        // 120/7 unset, and its Width row gets property_number as 40.000000.
        host().answers["120/7"] = 0;
      });
  run_functions({{"GetControlProperty(5, Width)", u"40.000000", {"120/7 id=5 width"}},
                 {"GETMODELVAR(Nothing)", u"", {"cb 9/6 nothing"}}},
                [](script_fixture&) {
                  host().property_number = 40;
                  // The keys of answers have no space after "cb", though the recorded request
                  // reads "cb 9/6". The answer 0 makes GETMODELVAR give an empty text instead of
                  // the 2.500000 in the table above.
                  host().answers["cb9/6"] = 0;
                });
}

// What a user's own lines give: a file dialog's bare name is cut at either
// separator (the dialogs here answer with "/"); an empty model variable
// name is the language's failure, the empty text, as an unknown one is.
TEST(Builtins, BareFileNamesAndEmptyModelNames) {
  // The dialogs start in the model folder (104/16).
  run_functions({{"FileOpenDlgNoDirName(\"Open\", csv, x, \"*.csv\")", u"inputs.csv", {"104/16"}},
                 {"FileSaveDlgNoDirName(\"Save\", csv, x, \"*.csv\")", u"out.csv", {"104/16"}}},
                [](script_fixture&) {
                  // This path has forward slashes and the one for the save dialog has backslashes;
                  // both must be cut down to the last part, inputs.csv and out.csv. Each rule
                  // answers one kind of dialog, so both can be set for either row.
                  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_OPEN,
                                                      {delvo_test::act(plat_ui_action::pick_path, 0, u"/home/me/inputs.csv")}));
                  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE,
                                                      {delvo_test::act(plat_ui_action::pick_path, 0, u"C:\\data\\out.csv")}));
                });
  // The library answers an empty name as it answers an unknown one.
  run_functions({{"GETMODELVAR(\"\")", u"", {"cb 9/6 "}}}, [](script_fixture&) { host().answers["cb9/6"] = -1; });
}

TEST(Builtins, WrongArgumentCounts) {
  script_fixture f;
  // A wrong count in a function form does not stop the script: the box names the function and both
  // counts, r receives the expression's own text, and the return still runs.
  ASSERT_EQ(f.load(with_variables("dim r as string\nr = FileOpenDlgDir(a, b, c)\nreturn r")), 1);
  EXPECT_EQ(f.run("main"), u"FileOpenDlgDir(a, b, c)");
  EXPECT_EQ(f.boxes(),
            (std::vector<std::u16string>{u"Error in function \"FileOpenDlgDir\". Got 3 arguments, wanted 5."}));
  // A built-in that reads a piece the call does not have aborts the function.
  script_fixture g;
  // The call has a name but no second piece for the value. The abort leaves main before "return
  // after", so the result is empty and no request goes out.
  ASSERT_EQ(g.load(with_variables("call SETMODELVAR(x)\nreturn after")), 1);
  EXPECT_EQ(g.run("main"), u"");
  EXPECT_EQ(g.boxes(), (std::vector<std::u16string>{u"Error during script execution. Aborting."}));
  EXPECT_TRUE(host().requests.empty());
}

TEST(Builtins, TheTableIsWhole) {
  size_t count = 0;
  // BuiltinRows returns the first row and stores the number of rows in count, which bounds the
  // loop below.
  const builtin_row* rows = BuiltinRows(&count);
  // Every row has a handler and the two forms are tried in their own order.
  for (size_t i = 0; i < count; ++i) EXPECT_NE(rows[i].handler, nullptr) << std::string(CString(rows[i].name).ToUtf8());
  // The same command has a row for each form, so a lookup needs the form as well as the name. The
  // two spellings, all small and all capital, show that the case of the name does not matter.
  EXPECT_EQ(FindBuiltin(BUILTIN_CALL, CString(u"runtrvappcommand"))->form, BUILTIN_CALL);
  EXPECT_EQ(FindBuiltin(BUILTIN_FUNCTION, CString(u"RUNTRVAPPCOMMAND"))->form, BUILTIN_FUNCTION);
  // strlen exists only as a function, so asking for it as a call statement must find nothing and
  // not fall back to the other form.
  EXPECT_EQ(FindBuiltin(BUILTIN_CALL, CString(u"strlen")), nullptr);
}

}  // namespace
