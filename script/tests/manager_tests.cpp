// The script manager over a project's Scripts folder: which files load,
// the question before a project's scripts run, call texts by language, the
// function lists and the syntax check.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "script/manager/project_script_manager.h"
#include "script/tests/script_fixture.h"

namespace {

using script_test::host;
using script_test::script_fixture;

// A stand-in engine for another script language: two procedures, code that
// fails when it holds "syntax error".
class fake_engine : public CScriptControl {
 public:
  explicit fake_engine(CString language) : language_(std::move(language)) {}
  int AddObject(const CString&, plat_dispatch*) override { return 1; }
  // Looks for the marker text and nothing else. The error line is fixed at 3, so a test file must
  // have the marker on its third line for the report to be true to it, as bad.js does.
  int AddCode(const CString& text) override {
    if (text.Find(u"syntax error") >= 0) {
      m_error.number = 1;
      m_error.line = 3;
      m_error.description = u"Expected statement";
      return 0;
    }
    return 1;
  }
  // The same two procedures whatever code was added, so a script's own text has no effect on which
  // calls are found. The number is the count of arguments.
  std::vector<procedure> Procedures() override { return {{u"Add", 2, true}, {u"Tick", 0, false}}; }
  // Logs the call text just as the manager hands it over, which lets a test see that the language
  // prefix has been taken off. The value 1 is above 0, so the manager reports success.
  int ExecuteStatement(const CString& call, bool, plat_variant* value) override {
    host().requests.push_back("engine " + call.ToUtf8());
    *value = plat_variant::from_number(plat_variant::i32, 1);
    return 1;
  }
  CString Language() const override { return language_; }

 private:
  CString language_;
};

// Add the files and set up the folder and the answers first, then call init(), because both the
// question and the loading happen inside Init.
struct manager_fixture : script_fixture {
  manager_fixture() {
    std::filesystem::create_directories(folder() + "Scripts");
    manager.SetCommandProc(&script_test::recording_command_proc);
    host().answers["104/131"] = 0;  // not packaged
  }
  // A project in a folder other users can write to (as a download or a
  // shared folder may be): its scripts are not the user's own.
  void share_folder() {
    // The option to add matters: without it the call would replace the permissions and take the
    // owner's own access away.
    std::filesystem::permissions(folder(), std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  }
  // Every name goes into the host's list, even those of files that are no scripts, so sorting them
  // out is left to the manager.
  void script(const std::string& name, const std::string& text) {
    write("Scripts/" + name, text);
    host().script_names.push_back(plat_utf8_to_utf16(name));
  }
  int init() {
    return manager.Init(&script_test::recording_callback, nullptr, CString::FromUtf8(folder()));
  }
  CProjectScriptManager manager;
};

TEST(ScriptManager, AProjectsScriptsLoadAfterTheQuestion) {
  manager_fixture f;
  f.script("main.qst", "sub OnOpen()\ncall SetDelvoStringVar(\"Opened\", \"yes\")\nend sub\nsub Go() as integer\nreturn 1\nend sub\n");
  f.script("macro.vbs", "Sub Tick\nEnd Sub\n");
  f.script("notes.txt", "not a script");
  f.script(".qst", "sub hidden()\nend sub\n");
  f.script("Scripts.ini", "[ScriptFiles]\nActivationFunction=OnOpen()\n");
  f.share_folder();
  // Must be set before init(), which shows the box and needs the answer at once.
  f.answer_boxes(IDYES);
  ASSERT_EQ(f.init(), 1);
  const std::vector<std::u16string> boxes = f.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(u"Run its scripts?"), std::u16string::npos);
  // No engine for VBScript here: the file is not loaded.
  EXPECT_EQ(boxes[1], u"Error creating script control!");
  EXPECT_EQ(f.manager.FunctionTable().GetFunctionCount(), 2);
  // The activation function ran.
  EXPECT_EQ(host().string_vars[u"Opened"], u"yes");
  EXPECT_EQ(f.manager.GetProjectFolder().ToUtf8(), f.folder());
  // Reset does not ask again for the same project.
  plat_responder_clear_log();
  // The files are read again, so the VBScript refusal comes back, but the permission already given
  // still holds.
  EXPECT_EQ(f.manager.Reset(), 1);
  EXPECT_EQ(f.boxes(), (std::vector<std::u16string>{u"Error creating script control!"}));
  EXPECT_EQ(f.manager.FunctionTable().GetFunctionCount(), 2);
}

// Without an answer the question counts as No. Init still returns 1, because a project whose
// scripts are declined is open all the same; only the functions and the activation call are
// absent.
TEST(ScriptManager, NobodyToAnswerRunsNoScripts) {
  manager_fixture f;
  f.script("main.qst", "sub OnOpen()\ncall SetDelvoStringVar(\"Opened\", \"yes\")\nend sub\n");
  f.script("Scripts.ini", "[ScriptFiles]\nActivationFunction=OnOpen()\n");
  f.share_folder();
  ASSERT_EQ(f.init(), 1);
  EXPECT_EQ(f.manager.FunctionTable().GetFunctionCount(), 0);
  // Uses count() because indexing the map would create the entry it is looking for.
  EXPECT_EQ(host().string_vars.count(u"Opened"), 0u);
  // Without a callback Init fails, unlike the declined project above.
  EXPECT_EQ(f.manager.Init(nullptr, nullptr, CString::FromUtf8(f.folder())), 0);
}

// An engine's function that calls into the same engine and then opens
// another project (which drops the idle engines): the engine stays alive
// until its outer call has ended.
TEST(ScriptManager, AnEngineRunningAnOuterCallOutlivesAReset) {
  // Both are static because the member functions of a local class cannot use the automatic
  // variables of the function around it.
  static CProjectScriptManager* manager = nullptr;
  static bool destroyed_while_running = false;
  class reentrant_engine : public fake_engine {
   public:
    using fake_engine::fake_engine;
    // Notes a deletion that comes while Outer is still on the stack. A later deletion, with the
    // flag down, is the normal end and leaves no mark.
    ~reentrant_engine() override {
      if (running_) destroyed_while_running = true;
    }
    std::vector<procedure> Procedures() override { return {{u"Outer", 0, false}, {u"Inner", 0, false}}; }
    // Outer calls back into the manager, which enters this same engine again for Inner. When Inner
    // returns, the engine must still count as busy: a plain busy flag cleared by the inner call
    // would let the next line delete the object whose method is running.
    int ExecuteStatement(const CString& call, bool, plat_variant*) override {
      if (call.Find(u"Outer") == 0) {
        running_ = true;
        manager->RunFunction(u"JScript.Inner()");
        manager->DeleteIdleControls();  // as opening another project does
        running_ = false;
      }
      return 1;
    }

   private:
    bool running_ = false;
  };
  manager_fixture f;
  manager = &f.manager;
  f.manager.SetEngineFactory([](const CString& language) -> std::unique_ptr<CScriptControl> {
    return std::make_unique<reentrant_engine>(language);
  });
  f.script("lib.js", "function Outer() {}\nfunction Inner() {}\n");
  f.answer_boxes(IDYES);
  ASSERT_EQ(f.init(), 1);
  EXPECT_EQ(f.manager.RunFunction(u"JScript.Outer()"), 1);
  EXPECT_FALSE(destroyed_while_running);
  // The static pointer would otherwise outlive the fixture it points into.
  manager = nullptr;
}

TEST(ScriptManager, CallTextsByLanguage) {
  manager_fixture f;
  f.manager.SetEngineFactory([](const CString& language) -> std::unique_ptr<CScriptControl> {
    // A null result tells the manager that there is no engine for the language.
    if (language.CompareNoCase(u"JScript") != 0) return nullptr;
    return std::make_unique<fake_engine>(language);
  });
  // The global x carries a value from one call to the next, so GetX can show later which Go call
  // ran last.
  f.script("main.qst", "global x as integer\nsub Go(input n as integer)\nx = n\nend sub\nsub GetX() as integer\nreturn x\nend sub\n");
  f.script("lib.js", "function Add(a, b) { return a + b; }\n");
  f.answer_boxes(IDYES);
  ASSERT_EQ(f.init(), 1);
  // Drops what loading has shown and sent, so that the checks below see only the calls of the
  // table.
  plat_responder_clear_log();
  host().requests.clear();
  // A call without a prefix, or with DelvoScript, goes to the line language; another prefix picks
  // an engine. A name without parentheses is refused even though Add exists, and an empty call
  // fails without a box. The order of the rows matters: Go(4) and then Go(5) leave x at 5.
  const struct {
    const char* call;
    int result;
    std::vector<std::u16string> boxes;
  } cases[] = {
      {"Go(4)", 1, {}},
      {"DelvoScript.Go(5)", 1, {}},
      {"JScript.Add(1, 2)", 1, {}},
      {"JScript.Tick()", 1, {}},
      {"JScript.Missing()", 0, {u"Function does not exist: JScript.Missing()"}},
      {"JScript.Add", 0, {u"Function does not exist: JScript.Add"}},
      {"VBScript.Tick()", 0, {u"Cannot find language for function:VBScript.Tick()"}},
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    plat_responder_clear_log();
    EXPECT_EQ(f.manager.RunFunction(CString(c.call)), c.result) << c.call;
    EXPECT_EQ(f.boxes(), c.boxes) << c.call;
  }
  // The log is not cleared between the rows, so it also proves that the refused calls never
  // reached the engine.
  EXPECT_EQ(host().requests, (std::vector<std::string>{"engine Add(1, 2)", "engine Tick()"}));
  CString result;
  // Asks the table directly, as RunFunction gives back only success or failure and not the value.
  // The lower-case name still finds GetX.
  f.manager.FunctionTable().RunFunctionByName(CString(u"getx"), CString(), result, 0);
  EXPECT_EQ(result.str(), u"5");
  // The lists: the line language's headers first, then each engine's
  // procedures with their argument lists.
  EXPECT_EQ(f.manager.ListFunctions(nullptr), 4);
  // OnProjectClose drops everything once it has run.
  f.manager.RunFunction(CString(u"OnProjectClose()"));
  // The scripts define no OnProjectClose, yet the call still empties the lists, from 4 entries to
  // 0.
  EXPECT_EQ(f.manager.ListFunctions(nullptr), 0);
}

TEST(ScriptManager, SyntaxChecks) {
  manager_fixture f;
  // Supplies an engine for whatever language is asked for, so the refusal of notes.txt comes from
  // its extension and not from a missing engine.
  f.manager.SetEngineFactory([](const CString& language) -> std::unique_ptr<CScriptControl> {
    return std::make_unique<fake_engine>(language);
  });
  f.write("good.js", "function f() {}\n");
  f.write("bad.js", "a\nb\nsyntax error\n");
  f.write("notes.txt", "x");
  // The project's own line language is checked line by line.
  f.write("good.qst", "' a comment\r\nsub f()\r\ndim i as integer\r\nfor (i = 1, 3, 1)\r\nif (i = 2)\r\n"
                      "call SETMODELVAR(\"x\", i)\r\nend if\r\nend for\r\nend sub\r\n");
  f.write("open_if.qst", "sub f()\r\nif (a = 1)\r\nx = 1\r\nend sub\r\n");
  // Line feeds alone, unlike its neighbours, to show that lines are counted alike with either
  // ending.
  f.write("open_for.qst", "sub f()\nfor (i = 1, 3, 1)\nx = 1\nend sub\n");
  f.write("short_for.qst", "sub f()\r\n  for(i = 1, 3)\r\nend for\r\nend sub\r\n");
  f.write("stray.qst", "sub f()\r\nx = 1\r\nfrobnicate the model\r\nend sub\r\n");
  const struct {
    std::string file;
    int kind;
    int result;
    int number, line;
    const char16_t* description;
    const char16_t* source = nullptr;  // the line as written, when reported
  } cases[] = {
      {"good.js", 0, 1, -5, -5, u"untouched"},
      {"bad.js", 0, -1, 1, 3, u"Expected statement"},
      {"notes.txt", 0, -1, 0, 0, u"Language not recognised."},
      {"missing.js", 0, -1, -5, -5, u"untouched"},
      {"bad.js", 1, -1, -5, -5, u"untouched"},
      {"good.qst", 0, 1, -5, -5, u"untouched"},
      {"open_if.qst", 0, -1, 1, 2, u"The if has no end if.", u"if (a = 1)"},
      {"open_for.qst", 0, -1, 1, 2, u"The for loop has no end for.", u"for (i = 1, 3, 1)"},
      {"short_for.qst", 0, -1, 1, 2, u"A for loop needs its start, its end and its step.", u"  for(i = 1, 3)"},
      {"stray.qst", 0, -1, 1, 3, u"No statement of the language takes this line.", u"frobnicate the model"},
  };
  for (const auto& c : cases) {
    CString path = CString::FromUtf8(f.folder() + c.file), source, description = u"untouched";
    int number = -5, line = -5;
    // The addresses of the four outputs go into the inner record, and the outer record points to
    // it and to the path. The outputs are set afresh for each row, so nothing is left over from
    // the row before.
    script_check_request result{{0, reinterpret_cast<intptr_t>(&number), reinterpret_cast<intptr_t>(&source),
                                 reinterpret_cast<intptr_t>(&line), reinterpret_cast<intptr_t>(&description)}};
    script_check_request request{{0, reinterpret_cast<intptr_t>(&result), 0, 0, reinterpret_cast<intptr_t>(&path)}};
    EXPECT_EQ(f.manager.CheckScript(c.kind, &request), c.result) << c.file;
    EXPECT_EQ(number, c.number) << c.file;
    EXPECT_EQ(line, c.line) << c.file;
    EXPECT_EQ(description.str(), c.description) << c.file;
    // Rows without a source skip this check, so a null here makes no claim about what the check
    // wrote. Where it is given, the line must come back with its indentation, as in short_for.qst.
    if (c.source) {
      EXPECT_EQ(source.str(), c.source) << c.file;
    }
  }
}

}  // namespace
