// The script control with JScript: code added and listed, statements and
// expressions run, automation objects reached by name without regard to
// case and as bare global names, and the Error object after each failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/dispatch_table.h"
#include "platform/script_control/loop_guard.h"
#include "platform/script_control/script_control.h"
#include "platform/script_control/script_stop.h"
#include "platform/window/input_injection.h"
#include "platform/window/presenter.h"

namespace {

struct counter {
  std::vector<std::u16string> calls;
  int value = 7;
};

counter& of(plat_dispatch_call& c) { return *static_cast<counter*>(c.object); }

const plat_dispatch_row kRows[] = {
    {u"Add", 1, "dd", 'd', [](plat_dispatch_call& c) { c.result = plat_variant::from_number(plat_variant::f64, c.number(0) + c.number(1)); }},
    {u"Greet", 2, "sV", 's',
     [](plat_dispatch_call& c) {
       of(c).calls.push_back(c.text(0));
       c.result = plat_variant::from_text(u"hello " + c.text(0) + (c.args[1].kind == plat_variant::missing ? u"" : u"!"));
     }},
    {u"Refuse", 3, "", 0,
     [](plat_dispatch_call& c) {
       c.failed = true;
       c.error = u"refused on purpose";
     }},
    {u"Value", 4, "", 'p', [](plat_dispatch_call& c) { c.result = plat_variant::from_number(plat_variant::i32, of(c).value); }},
    {u"Short", 5, "h", 'h', [](plat_dispatch_call& c) { c.result = c.args[0]; }},
    {u"add", 6, "", 'i', [](plat_dispatch_call& c) { c.result = plat_variant::from_number(plat_variant::i32, -1); }},
};

struct fixture {
  fixture() : object(kRows, &state) {
    control = plat_script_control::Create(u"jscript");
    EXPECT_TRUE(control);
    EXPECT_TRUE(control->AddObject(u"Application", &object, true));
    EXPECT_TRUE(control->AddObject(u"Other", &object, false));
  }
  plat_variant eval(const std::u16string& text) {
    plat_variant v;
    EXPECT_TRUE(control->Eval(text, &v)) << plat_utf16_to_utf8_for_test(control->Error().description);
    return v;
  }
  static std::string plat_utf16_to_utf8_for_test(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  counter state;
  plat_table_dispatch object;
  std::unique_ptr<plat_script_control> control;
};

TEST(ScriptControl, OnlyJScriptHasAnEngine) {
  EXPECT_TRUE(plat_script_control::Create(u"JScript"));
  EXPECT_FALSE(plat_script_control::Create(u"VBScript"));
  EXPECT_FALSE(plat_script_control::Create(u""));
  EXPECT_EQ(plat_script_control::Create(u"JSCRIPT")->Language(), u"JScript");
}

TEST(ScriptControl, ObjectsAnswerByNameWithoutCaseAndAsGlobals) {
  fixture f;
  struct row {
    std::u16string expression;
    plat_variant::kind_t kind;
    double number;
    std::u16string text;
  } rows[] = {
      {u"Application.Add(2, 3.5)", plat_variant::i32, 5.5, u""},  // 5.5 is not whole: a double
      {u"Application.ADD(2, 3)", plat_variant::i32, 5, u""},     // the first row of the name wins
      {u"Other.greet('you')", plat_variant::text, 0, u"hello you"},
      {u"Greet('you', 1)", plat_variant::text, 0, u"hello you!"},
      {u"Value", plat_variant::i32, 7, u""},
      {u"Application.value + 1", plat_variant::i32, 8, u""},
      {u"Short(40000.4 - 20000)", plat_variant::i32, 20000, u""},
      {u"'Add' in Other", plat_variant::boolean, 1, u""},
      {u"'Nothing' in Other", plat_variant::boolean, 0, u""},
      {u"typeof Other.Nothing", plat_variant::text, 0, u"undefined"},
  };
  for (const auto& r : rows) {
    plat_variant v = f.eval(r.expression);
    if (r.kind == plat_variant::text) {
      EXPECT_EQ(v.kind, plat_variant::text) << f.plat_utf16_to_utf8_for_test(r.expression);
      EXPECT_EQ(v.string, r.text);
    } else {
      EXPECT_TRUE(v.is_numeric()) << f.plat_utf16_to_utf8_for_test(r.expression);
      EXPECT_DOUBLE_EQ(v.number, r.number) << f.plat_utf16_to_utf8_for_test(r.expression);
    }
  }
  EXPECT_EQ(f.state.calls, (std::vector<std::u16string>{u"you", u"you"}));
  // A read-only property takes an assignment and keeps its value.
  EXPECT_TRUE(f.control->ExecuteStatement(u"Application.Value = 99; Value = 98;"));
  EXPECT_DOUBLE_EQ(f.eval(u"Application.Value").number, 7);
}

TEST(ScriptControl, FailuresFillTheErrorObject) {
  fixture f;
  ASSERT_TRUE(f.control->AddCode(u"function ok() { return 1; }\n"
                                 u"function broken(a) {\n"
                                 u"  var x = 1;\n"
                                 u"  return missingName + x;\n"
                                 u"}\n"
                                 u"function refuse() { Application.Refuse(); }\n"));
  struct row {
    std::u16string statement;
    int number;
    std::u16string source, description, text;
    int line;
  } rows[] = {
      {u"broken(1)", 5009, u"JScript runtime error", u"", u"  return missingName + x;", 4},
      {u"refuse()", 5022, u"JScript runtime error", u"refused on purpose", u"function refuse() { Application.Refuse(); }", 6},
      {u"Application.Add(1)", 5022, u"JScript runtime error", u"Wrong number of arguments or invalid property assignment", u"", 0},
      {u"Application.Add('one', 2)", 5022, u"JScript runtime error", u"Type mismatch", u"", 0},
      {u"Application.Nothing = 1", 5022, u"JScript runtime error", u"Object doesn't support this property or method", u"", 0},
      {u"ok(", 1002, u"JScript compilation error", u"", u"", 0},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(f.control->ExecuteStatement(r.statement)) << f.plat_utf16_to_utf8_for_test(r.statement);
    const plat_script_error& e = f.control->Error();
    EXPECT_EQ(e.number, r.number) << f.plat_utf16_to_utf8_for_test(r.statement);
    EXPECT_EQ(e.source, r.source);
    if (!r.description.empty()) {
      EXPECT_EQ(e.description, r.description);
    }
    EXPECT_FALSE(e.description.empty());
    if (r.line) {
      EXPECT_EQ(e.line, r.line) << f.plat_utf16_to_utf8_for_test(r.statement);
      EXPECT_EQ(e.text, r.text);
    }
  }
  // A good call clears the error.
  EXPECT_TRUE(f.control->ExecuteStatement(u"ok()"));
  EXPECT_EQ(f.control->Error().number, 0);

  // A syntax error in added code: its line and text.
  EXPECT_FALSE(f.control->AddCode(u"function a() {\n  return 1;\n}\nfunction b( {\n}\n"));
  EXPECT_EQ(f.control->Error().number, 1002);
  EXPECT_EQ(f.control->Error().line, 4);
  EXPECT_EQ(f.control->Error().text, u"function b( {");
  EXPECT_EQ(f.control->Error().source, u"JScript compilation error");
}

TEST(ScriptControl, ProceduresInDeclarationOrderWithTheirArguments) {
  fixture f;
  ASSERT_TRUE(f.control->AddCode(u"function Tick() {}\nfunction Sum(a, b) { return a + b; }\nvar notAFunction = 3;\n"));
  ASSERT_TRUE(f.control->AddCode(u"function Later(x) { return Sum(x, 1); }\n"));
  const std::vector<plat_script_procedure> p = f.control->Procedures();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].name, u"Tick");
  EXPECT_EQ(p[0].arguments, 0);
  EXPECT_EQ(p[1].name, u"Sum");
  EXPECT_EQ(p[1].arguments, 2);
  EXPECT_EQ(p[2].name, u"Later");
  EXPECT_TRUE(p[2].has_value);
  EXPECT_DOUBLE_EQ(f.eval(u"Later(4)").number, 5);
}

TEST(ScriptControl, RunawayScriptsEndInErrors) {
  fixture f;
  ASSERT_TRUE(f.control->AddCode(u"function down(n) { return 1 + down(n + 1); }\n"
                                 u"function grow() { var s = 'x'; for (;;) s = s + s; }\n"));
  EXPECT_FALSE(f.control->ExecuteStatement(u"down(0)"));
  EXPECT_NE(f.control->Error().number, 0);
  // The heap is capped: the doubling fails inside the engine.
  f.control->SetMemoryLimit(size_t(16) << 20);
  EXPECT_FALSE(f.control->ExecuteStatement(u"grow()"));
  EXPECT_NE(f.control->Error().number, 0);
  // The control still works afterwards.
  EXPECT_DOUBLE_EQ(f.eval(u"Add(1, 1)").number, 2);
}

}  // namespace

namespace {

// The rewrite adds the guard at loop tests and function entries, and
// nothing inside strings, comments or regular expressions.
TEST(LoopGuard, GuardsLoopTestsAndFunctionEntriesOnly) {
  const struct {
    const char* source;
    const char* guarded;
  } cases[] = {
      {"while (x < 3) x++;", "while (g() && (x < 3)) x++;"},
      {"do { x++; } while (f(x, y))", "do { x++; } while (g() && (f(x, y)))"},
      {"for (;;) {}", "for (;g();) {}"},
      {"for (var i = 0, n = (a; i < n; i++) s += i;", "for (var i = 0, n = (a; i < n; i++) s += i;"},
      {"for (var i = 0; i < f(a, b); i++) {}", "for (var i = 0; g() && (i < f(a, b)); i++) {}"},
      {"for (var k in o) {}", "for (var k in o) {}"},
      {"function f(a, b) { return a; }", "function f(a, b) {e(); return a; }"},
      {"var h = function () { 'use strict'; return 1; };", "var h = function () { 'use strict';e(); return 1; };"},
      {"o.while(1); o.for(2); x = {while: 1};", "o.while(1); o.for(2); x = {while: 1};"},
      {"s = 'while (1) {}' + \"for (;;)\"; // while (1)\n/* for(;;) */",
       "s = 'while (1) {}' + \"for (;;)\"; // while (1)\n/* for(;;) */"},
      {"r = /while (1)[/]/g; q = a / b / c; for (;;) {}", "r = /while (1)[/]/g; q = a / b / c; for (;g();) {}"},
      {"return /for(;;)/.test(s)", "return /for(;;)/.test(s)"},
      {"while (\nx\n) {}", "while (\ng() && (x)\n) {}"},
      {"x = a++ / 2; while (1) {} //", "x = a++ / 2; while (g() && (1)) {} //"},
      {"x = a-- / b / c; for (;;) {}", "x = a-- / b / c; for (;g();) {}"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat_guard_loops(c.source, "g()", "e();"), c.guarded) << c.source;
  // eval keeps its call (and so its scope) with the text guarded on the
  // way in; named as a value it becomes the guarded form; members named
  // eval are left.
  const struct {
    const char* source;
    const char* guarded;
  } evals[] = {
      {"eval('for(;;){}')", "eval(s('for(;;){}'))"},
      {"var e = eval; e(t)", "var e = p_eval; e(t)"},
      {"o.eval(t); x = {eval: 1}", "o.eval(t); x = {eval: 1}"},
  };
  for (const auto& c : evals) EXPECT_EQ(plat_guard_loops(c.source, "g()", "e();", "s", "p_"), c.guarded) << c.source;
}

TEST(ScriptControl, EndlessScriptsAreStoppedWithTheirMessage) {
  const char16_t* endless[] = {
      u"while (true) {}",
      u"for (;;) ;",
      u"do { x = 1; } while (1)",
      u"for (var i = 0; i >= 0; i++) {}",
      u"while (true) { try { for (;;) {} } catch (e) {} }",
      u"function f() { try { f(); } catch (e) { f(); } } f();",
      u"(function () { 'use strict'; for (;;) {} })()",
      u"var a = 1; var x = a++ / 2; while (true) {} //",
      u"eval('for(;;){}')",
      u"var e = eval; e('while (1) {}')",
      u"new Function('for(;;){}')()",
      u"Function('a', 'while (a) {}')(1)",
      u"(function () {}).constructor('for(;;){}')()",
      u"Object.getPrototypeOf(function () {}).constructor('for(;;){}')()",
      // The guard never sees code eval runs when reached by a name made at
      // run time; the engine's interrupt stops it.
      u"this['ev' + 'al']('for(;;){}')",
      u"(0, eval)('this')['ev' + 'al']('for(;;){}')",
      // Array methods walk a length in C: each element is a step.
      u"Array.prototype.join.call({length: 4294967295}, '')",
      u"Array.prototype.reverse.call({length: 4294967295})",
      u"var a = []; a.length = 30000; a.indexOf(1)",
      u"[].concat(new Array(15000), new Array(15000))",
      u"/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')",
  };
  fixture f;
  f.control->SetStepLimit(20000);
  for (const char16_t* code : endless) {
    EXPECT_FALSE(f.control->ExecuteStatement(code)) << f.plat_utf16_to_utf8_for_test(code);
    EXPECT_EQ(f.control->Error().description, kPlatScriptTooLong);
    EXPECT_EQ(f.control->Error().number, 5022);
  }
  // Code added as a file is guarded too, with the line of the loop.
  EXPECT_FALSE(f.control->AddCode(u"var a = 1;\nwhile (a) a = 2;\n"));
  EXPECT_EQ(f.control->Error().description, kPlatScriptTooLong);
  EXPECT_EQ(f.control->Error().line, 2);
  // Steps are charged near what a script does: many calls of a function
  // whose loop runs a few times stay within a bound a few times their work.
  EXPECT_TRUE(f.control->ExecuteStatement(
      u"function few() { for (var i = 0; i < 3; i++) {} } for (var k = 0; k < 2000; k++) few();"))
      << f.plat_utf16_to_utf8_for_test(f.control->Error().description);
  // Ordinary loops under the bound run, and the control works afterwards.
  EXPECT_DOUBLE_EQ(f.eval(u"(function () { var s = 0; for (var i = 0; i < 100; i++) s += i; return s; })()").number,
                   4950);
  // Run-time code keeps what the language gives it: eval sees the scope it
  // is called in, functions made by Function are functions.
  EXPECT_DOUBLE_EQ(f.eval(u"(function () { var v = 5; return eval('v + 1'); })()").number, 6);
  EXPECT_DOUBLE_EQ(f.eval(u"new Function('a', 'b', 'return a * b')(6, 7)").number, 42);
  EXPECT_DOUBLE_EQ(f.eval(u"(function () {}) instanceof Function && Function.prototype.constructor === Function ? 1 : 0").number, 1);
  // The time-out stops a script the step limit would not.
  f.control->SetStepLimit(1LL << 60);
  f.control->SetTimeout(50);
  for (const char16_t* code : {u"for (;;) {}", u"this['ev' + 'al']('for(;;){}')",
                               u"(0, eval)('this')['ev' + 'al']('for(;;){}')",
                               u"Array.prototype.join.call({length: 4294967295}, '')",
                               u"Array.prototype.reverse.call({length: 4294967295})",
                               u"/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')"}) {
    EXPECT_FALSE(f.control->ExecuteStatement(code)) << f.plat_utf16_to_utf8_for_test(code);
    EXPECT_EQ(f.control->Error().description, kPlatScriptTimeLimit);
  }
}

// The user's Esc, which the presenter brings while a script runs, stops
// it; the next call runs.
TEST(ScriptControl, EscStopsARunningScript) {
  struct esc_presenter : plat_presenter {
    void shown(HWND) override {}
    void hidden(HWND) override {}
    void moved(HWND) override {}
    void destroyed(HWND) override {}
    void text_changed(HWND) override {}
    void damaged(HWND, const RECT&) override {}
    void cursor_changed(HCURSOR) override {}
    bool idle() override {
      plat_inject_key(VK_ESCAPE, true);
      return true;
    }
  } presenter;
  fixture f;
  f.control->SetStepLimit(1LL << 60);
  f.control->SetTimeout(0);
  for (const char16_t* code : {u"for (;;) {}", u"this['ev' + 'al']('for(;;){}')",
                               u"(0, eval)('this')['ev' + 'al']('try { for(;;){} } catch (e) { for(;;){} }')",
                               u"try { Array.prototype.join.call({length: 4294967295}, '') } catch (e) { for(;;){} }",
                               u"Array.prototype.reverse.call({length: 4294967295})"}) {
    plat_set_presenter(&presenter);
    EXPECT_FALSE(f.control->ExecuteStatement(code)) << f.plat_utf16_to_utf8_for_test(code);
    plat_set_presenter(nullptr);
    plat_reset_input_state();
    EXPECT_EQ(f.control->Error().description, kPlatScriptUserStop);
    EXPECT_DOUBLE_EQ(f.eval(u"Add(1, 1)").number, 2);
  }
}

}  // namespace
