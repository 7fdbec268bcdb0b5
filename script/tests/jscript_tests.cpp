// JScript files of a project's Scripts folder on the real engine: loading,
// calls by language with their values, the automation objects' requests,
// the five-line error box, the syntax check and a script that opens
// another project while it runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "script/manager/project_script_manager.h"
#include "script/tests/script_fixture.h"

namespace {

using script_test::host;
using script_test::script_fixture;

// The callback below is a plain function with no context argument for the manager, so it finds the
// manager here. It is set only while a project fixture lives; while it is null the callback
// records and answers without resetting anything.
CProjectScriptManager* g_manager = nullptr;

// Delvo's callback, which resets the scripts when a script opens a project.
int reopening_callback(intptr_t type, intptr_t sub, intptr_t a, intptr_t b, intptr_t e, intptr_t f, intptr_t g,
                       intptr_t h, intptr_t i, intptr_t j) {
  // Record first and keep the answer: the request is then in the log ahead of anything the reset
  // sends, and the script still gets the answer it would have had without a reset.
  const int answer = script_test::recording_callback(type, sub, a, b, e, f, g, h, i, j);
  // Type 20 is what OpenProject sends. The reset happens inside the script's own call, with the
  // engine still on the stack.
  if (type == 20 && g_manager) g_manager->Reset();
  return answer;
}

// Wires a manager to the recording host. Add the files with script() first and call init() last,
// since Init does the loading. The manager is a member, so it is destroyed before the base that
// supplies the folder.
struct project : script_fixture {
  project() {
    std::filesystem::create_directories(folder() + "Scripts");
    manager.SetCommandProc(&script_test::recording_command_proc);
    // Answers that the project is not a package.
    host().answers["104/131"] = 0;
    g_manager = &manager;
  }
  // This body runs before the members are destroyed, so a late callback finds null and not a
  // manager that is half gone.
  ~project() { g_manager = nullptr; }
  // Writes the file and also names it in the host's list of scripts. The order of the calls is the
  // order in which the functions are listed later.
  void script(const std::string& name, const std::string& text) {
    write("Scripts/" + name, text);
    host().script_names.push_back(plat_utf8_to_utf16(name));
  }
  int init() { return manager.Init(&reopening_callback, nullptr, CString::FromUtf8(folder())); }
  CProjectScriptManager manager;
};

const char kLibrary[] =
    "function SetPopulation(n) { Application.SetModelVar('Population', n); }\n"
    "function Yes() { return true; }\n"
    "function Zero() { return 0; }\n"
    "function Word() { return 'text'; }\n"
    "function Positive(x) { return x; }\n"
    "function Broken() {\n"
    "  var a = 1;\n"
    "  return noSuchThing + a;\n"
    "}\n"
    "function Reopen() { OpenProject('C:\\\\Other\\\\other.qnp'); return 1; }\n";

TEST(JScriptProjects, FilesLoadPerLanguageAndCallsGiveTheirValues) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  project p;
  p.script("lib.js", kLibrary);
  // The upper-case extension still counts as JScript. Twice calls Positive from lib.js, which
  // works only if both files are loaded into one engine.
  p.script("more.JS", "function Twice(x) { return Positive(x) * 2; }\n");
  p.script("macro.vbs", "Sub Tick\nEnd Sub\n");
  p.script("main.qst", "sub Go()\nend sub\n");
  ASSERT_EQ(p.init(), 1);
  // No engine speaks VBScript here: its file alone is refused.
  EXPECT_EQ(p.boxes(), (std::vector<std::u16string>{u"Error creating script control!"}));
  // A call gives 1 when its value is a number above 0 or true, and 0 otherwise: 2.5 gives 1, while
  // -1, 0, a text and no value give 0. Language and function names match in any case, so twice(3)
  // reaches Twice, yields 6 and gives 1.
  const struct {
    const char* call;
    int result;
    const char* request;  // the last request, or ""
  } cases[] = {
      {"JScript.SetPopulation(9)", 0, "108 Population=9"},  // no value: not above 0
      {"JScript.Yes()", 1, ""},
      {"jscript.Zero()", 0, ""},
      {"JScript.Word()", 0, ""},
      {"JScript.Positive(2.5)", 1, ""},
      {"JScript.Positive(-1)", 0, ""},
      {"JScript.twice(3)", 1, ""},
  };
  for (const auto& c : cases) {
    host().requests.clear();
    plat_responder_clear_log();
    EXPECT_EQ(p.manager.RunFunction(CString(c.call)), c.result) << c.call;
    EXPECT_TRUE(p.boxes().empty()) << c.call;
    // An empty request means that the row does not look at the log, not that the log must be
    // empty.
    if (*c.request) {
      ASSERT_FALSE(host().requests.empty()) << c.call;
      EXPECT_EQ(host().requests.back(), c.request) << c.call;
    }
  }
  // A failing call shows the engine's Error object in one box.
  plat_responder_clear_log();
  // The result is 0, as for a plain zero, so only the box tells a failure apart. Its text line
  // keeps the two spaces that indent the statement in the file.
  EXPECT_EQ(p.manager.RunFunction(u"JScript.Broken()"), 0);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0],
            u"Error : JScript runtime error\r\nError executing : Broken()\r\nReason : identifier 'noSuchThing' "
            u"undefined\r\nText :   return noSuchThing + a;\r\nLine : 8\r\n");
  // The lists: the line language's first, then the engine's procedures.
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  // One line-language function, seven from lib.js and one from more.JS make 9, so Twice is at
  // index 8.
  EXPECT_EQ(p.manager.ListFunctions(combo), 9);
  // CB_GETLBTEXT takes no buffer size, so the array must be longer than the longest entry.
  // Parameters appear as arg1 and so on, not under the names the script gave them.
  const auto entry = [&](int i) {
    char16_t text[200] = {};
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return std::u16string(text);
  };
  EXPECT_EQ(entry(0), u"DelvoScript.Go()");
  EXPECT_EQ(entry(1), u"JScript.SetPopulation(arg1)");
  EXPECT_EQ(entry(2), u"JScript.Yes()");
  EXPECT_EQ(entry(8), u"JScript.Twice(arg1)");
  DestroyWindow(combo);
}

TEST(JScriptProjects, TheApplicationObjectSendsDelvosRequests) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  project p;
  // Evaluates the decoded statement and stores its value as text in the variable out. String()
  // turns a missing value into the word undefined, so even a call without a result leaves
  // something to compare.
  p.script("lib.js", "function run(s) { SetDelvoStringVar('out', String(eval(decodeURIComponent(s)))); }\n");
  host().project_texts[26] = u"Sample";
  host().runs = {u"base.qdf", u"other.qdf"};
  ASSERT_EQ(p.init(), 1);
  // The functions answer on Delvo, Pelm and Application as well as without an object, and member
  // names match in any case. An argument left out shows as - and lowers n, as in the two
  // SetControlProperty rows. Run indexes start at 0, and one past the end gives an empty text.
  // strrevfind gives the length of the text when nothing is found, hence 6 for banana.
  const struct {
    const char* statement;
    const char* request;  // the requests it sent, joined by " | "
    const char16_t* value;   // its value as the script sees it, as text
  } cases[] = {
      {"Delvo.SetModelVar('birth rate', 0.5)", "108 birth rate=0.5", u"1"},
      {"Pelm.GetModelVar('Population')", "cb 9/6 Population", u"2.5"},
      {"MoveToMainScreen('Results')", "cb 7/0 Results", u"undefined"},
      {"Application.movetominiscreen('Help')", "cb 8/0 Help", u"undefined"},
      {"SimulationRun()", "cb 9/3", u"undefined"},
      {"EditModelINI()", "cb 9/5 Edit model.ini", u"undefined"},
      {"RunTrvappCommand('MENU>RUN')", "7/0 MENU>RUN", u"1"},
      {"EnableControl(12)", "10/0 Enable Control:12", u"undefined"},
      {"ChangeFrame(3, 'b.png')", "10/0 Change Frame Image:3,b.png", u"undefined"},
      {"CloseMiniScreen('All mini screens')", "2/5 All mini screens", u"undefined"},
      {"SetControlProperty(5, 'Caption', 'a, \"b\"')", "120/6 id=5 pData=Caption pName=a, \"b\" pList=- n=3", u"1"},
      {"SetControlProperty(5, 'Visible')", "120/6 id=5 pData=Visible pName=- pList=- n=2", u"1"},
      {"SetDelvoStringVar('Who', 'me')", "104/92 Who=me", u"1"},
      {"GetProjectTitle()", "104/26", u"Sample"},
      {"GetRunname(1)", "109/5", u"other.qdf"},
      {"GetRunname(2)", "109/5", u""},
      {"GetNumRuns()", "109/5", u"2"},
      {"CopyParameterValue('a', 'b')", "cb 9/6 a | cb 9/7 b", u"undefined"},
      {"DisableMessages()", "104/103 0", u"undefined"},
      {"RefreshControl(4)", "106/2 4", u"undefined"},
      {"OpenSubProject('Sub')", "10/0 Open Sub-Project:Sub", u"undefined"},
      {"strrevfind('banana', 'a')", "", u"5"},
      {"strrevfind('banana', 'x')", "", u"6"},
      {"mid('hello', 2)", "", u"llo"},
      {"strright('hello', 2) + left('hello', 2)", "", u"lohe"},
      {"UpperCase('ab') + Sqr(16)", "", u"AB4"},
      {"DelvoConstant.MsgBoxIDIDYES + ApplicationConstant.msgboxstylembyesno", "", u"10"},
  };
  for (const auto& c : cases) {
    // The statement travels percent-encoded, so quotes need no escaping.
    std::string encoded;
    // The bytes are taken as unsigned because a negative char would be widened and print more than
    // two digits. An opening parenthesis becomes %28, which with its terminator fills the four
    // characters of hex.
    for (unsigned char ch : std::string(c.statement)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      encoded += hex;
    }
    host().requests.clear();
    plat_responder_clear_log();
    p.manager.RunFunction(CString::FromUtf8("JScript.run('" + encoded + "')"));
    EXPECT_TRUE(p.boxes().empty()) << c.statement;
    ASSERT_FALSE(host().requests.empty()) << c.statement;
    // The last request is run() storing its result in out, not part of the statement under test.
    // The check above keeps this from popping an empty list.
    host().requests.pop_back();  // the value handed back
    std::string joined;
    for (const std::string& r : host().requests) joined += (joined.empty() ? "" : " | ") + r;
    EXPECT_EQ(joined, c.request) << c.statement;
    EXPECT_EQ(host().string_vars[u"out"], c.value) << c.statement;
  }
  // The constants take an assignment and keep their values.
  host().requests.clear();
  // The value of an eval is that of its last expression, so this reads the constant back after the
  // assignment. The statement holds no quotes or percent signs and can travel unencoded.
  p.manager.RunFunction(u"JScript.run('DelvoConstant.MsgBoxIDIDYES = 1; DelvoConstant.MsgBoxIDIDYES')");
  EXPECT_EQ(host().string_vars[u"out"], u"6");
}

TEST(JScriptProjects, AScriptThatOpensAProjectOutlivesTheReset) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  project p;
  p.script("lib.js", kLibrary);
  ASSERT_EQ(p.init(), 1);
  host().requests.clear();
  // The callback resets the scripts while Reopen runs: its engine is retired
  // and deleted only once idle.
  EXPECT_EQ(p.manager.RunFunction(u"JScript.Reopen()"), 1);
  // The first request is checked, not the last, because the reset inside the callback may add
  // requests of its own.
  EXPECT_EQ(host().requests.front(), "cb 20/0 C:\\Other\\other.qnp");
  EXPECT_TRUE(p.boxes().empty());
  // The reloaded engine answers.
  EXPECT_EQ(p.manager.RunFunction(u"JScript.Yes()"), 1);
  // No call is running any more, so the retired engine can go now.
  p.manager.DeleteIdleControls();
}

// Needs neither init() nor a trusted folder: the check takes a path and does not go through the
// project's list of scripts.
TEST(JScriptProjects, SyntaxCheckGivesTheLineAndReason) {
  project p;
  p.write("good.js", "function f() { return Application.GetProjectTitle(); }\n");
  p.write("bad.js", "function f() {\n  return 1;\n}\nfunction g( {\n}\n");
  p.write("macro.vbs", "Sub Tick\nEnd Sub\n");
  // The values -5 and untouched are starting values that a good file must leave alone. A language
  // without an engine sets the numbers to 0, empties the source and gives only a description.
  const struct {
    std::string file;
    int result;
    int number, line;
    const char16_t* source;
    bool described;
  } cases[] = {
      {"good.js", 1, -5, -5, u"untouched", false},
      {"bad.js", -1, 1002, 4, u"function g( {", true},
      {"macro.vbs", -1, 0, 0, u"", true},  // no engine for the language
  };
  for (const auto& c : cases) {
    CString path = CString::FromUtf8(p.folder() + c.file), source = u"untouched", description;
    int number = -5, line = -5;
    // The inner record carries the addresses the check writes to: number, source, line and
    // description, in slots 1 to 4. The outer one carries the inner record in slot 1 and the path
    // in slot 4. They hold bare addresses, so the locals must outlive the call.
    script_check_request result{{0, reinterpret_cast<intptr_t>(&number), reinterpret_cast<intptr_t>(&source),
                                 reinterpret_cast<intptr_t>(&line), reinterpret_cast<intptr_t>(&description)}};
    script_check_request request{{0, reinterpret_cast<intptr_t>(&result), 0, 0, reinterpret_cast<intptr_t>(&path)}};
    EXPECT_EQ(p.manager.CheckScript(0, &request), c.result) << c.file;
    EXPECT_EQ(number, c.number) << c.file;
    EXPECT_EQ(line, c.line) << c.file;
    EXPECT_EQ(source.str(), c.source) << c.file;
    // Only the presence of a description is checked, which leaves its wording to the engine.
    EXPECT_EQ(!description.IsEmpty(), c.described) << c.file;
  }
}

}  // namespace
