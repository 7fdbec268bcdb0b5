// Reading script files into the function table: how each line is stored,
// headers and parameters, globals, includes and the encodings of a file.
#include <gtest/gtest.h>

#include "platform/text/unicode.h"
#include "script/tests/script_fixture.h"

namespace {

using script_test::script_fixture;

// The comparison with kept is exact, so capitals and blanks count.
struct stored_case {
  const char* source;    // a line as written inside a function
  const char16_t* kept;  // as the function stores it
};

// A plain assignment is stored in lower case, while a line with a call keeps its capitals. Tabs
// and runs of blanks shrink to one blank and trailing blanks go, but the single blank after "(" in
// "foo( a" stays.
TEST(ScriptLoading, LinesAreStoredNormalised) {
  const stored_case cases[] = {
      {"X = Y", u"x = y"},
      {"MsgBox(\"Hello World\", \"Cap\", MB_OK)", u"MsgBox(\"Hello World\", \"Cap\", MB_OK)"},
      {"x = StrCat(A, B)", u"x = StrCat(A, B)"},
      {"x = GETDELVOSTRINGVAR(Name)", u"x = GETDELVOSTRINGVAR(Name)"},
      {"if(a = 1)", u"if (a = 1)"},
      {"IF(A = 1)", u"if (a = 1)"},
      {"for(i = 1, 10, 1)", u"for (i = 1, 10, 1)"},
      {"\tcall   foo( a,\t\tb )  ", u"call foo( a, b )"},
      {"' a comment kept", u"' a comment kept"},
  };
  for (const stored_case& c : cases) {
    // A new table for each case, so that index 0 is the function just loaded.
    script_fixture f;
    ASSERT_EQ(f.load(std::string("sub probe()\n") + c.source + "\nend sub\n"), 1);
    const CDelvoScriptFunction* fn = f.table.GetFunction(0);
    ASSERT_NE(fn, nullptr) << c.source;
    ASSERT_EQ(fn->GetLineCount(), 3) << c.source;
    EXPECT_EQ(fn->GetLine(1).str(), c.kept) << c.source;
  }
}

// The stored lines are the header, "x = 1", "end sub" and "after end". The // line takes no index,
// unlike a comment that starts with an apostrophe, and "stray line" has no function before it to
// join.
TEST(ScriptLoading, CommentsAndLinesOutsideFunctionsAreDropped) {
  script_fixture f;
  ASSERT_EQ(f.load("// a file comment\nstray line\n\nsub a()\n// dropped\nx = 1\nend sub\nafter end\n"), 1);
  const CDelvoScriptFunction* fn = f.table.GetFunction(0);
  ASSERT_NE(fn, nullptr);
  // The line after "end sub" joins the function before it, never run.
  ASSERT_EQ(fn->GetLineCount(), 4);
  EXPECT_EQ(fn->GetLine(1).str(), u"x = 1");
  EXPECT_EQ(fn->GetLine(3).str(), u"after end");
  // A file that defines nothing still counts as read, and the function loaded earlier stays.
  EXPECT_EQ(f.load("// only a comment\n", "empty.qst"), 1);
  EXPECT_EQ(f.table.GetFunctionCount(), 1);
}

// Functions are stored in file order, so the indexes 0 to 3 below follow the four headers.
TEST(ScriptLoading, HeadersGiveNameParametersAndReturnType) {
  script_fixture f;
  ASSERT_EQ(f.load("SUB Compute(input x as Double) as Integer\nend sub\n"
                   "Sub Run_Model(input n as integer, input s as string) as String\nend sub\n"
                   "sub foo (x)\nend sub\n"
                   "sub plain()\nend sub\n"),
            1);
  ASSERT_EQ(f.table.GetFunctionCount(), 4);
  const CDelvoScriptFunction* compute = f.table.GetFunction(0);
  // The name is stored in lower case, while the header keeps its capitals and loses only "SUB".
  EXPECT_EQ(compute->GetName().str(), u"compute");
  EXPECT_EQ(compute->GetHeader().str(), u"Compute(input x as Double) as Integer");
  EXPECT_EQ(compute->GetReturnType(), SCRIPT_INTEGER);
  ASSERT_EQ(compute->GetParameters().GetSize(), 1);
  EXPECT_EQ(compute->GetParameters().names[0].str(), u"x");
  EXPECT_EQ(compute->GetParameters().types[0], SCRIPT_DOUBLE);
  // Before a call binds it, a Double parameter holds the text "0.0".
  EXPECT_EQ(compute->GetParameters().values[0].str(), u"0.0");
  const CDelvoScriptFunction* run = f.table.GetFunction(1);
  EXPECT_EQ(run->GetName().str(), u"run_model");
  EXPECT_EQ(run->GetReturnType(), SCRIPT_STRING);
  ASSERT_EQ(run->GetParameters().GetSize(), 2);
  EXPECT_EQ(run->GetParameters().names[1].str(), u"s");
  // The name keeps the blank before "(": a call of foo() does not find it.
  EXPECT_EQ(f.table.GetFunction(2)->GetName().str(), u"foo ");
  // The 0 means not found. The same kind of call to plain() below gives 1, so the blank in the
  // stored name makes the difference.
  EXPECT_EQ(f.table.RunCall(CString(u"foo()"), 0), 0);
  EXPECT_EQ(f.table.GetFunction(3)->GetReturnType(), SCRIPT_NONE);
  EXPECT_EQ(f.table.RunCall(CString(u"plain()"), 0), 1);
}

TEST(ScriptLoading, GlobalsAndTheFirstOfTwoFunctions) {
  script_fixture f;
  ASSERT_EQ(f.load("global counter as integer\nglobal flag as boolean\nglobal ratio as float\nglobal bad\n"
                   "sub init() as integer\nreturn 1\nend sub\n"),
            1);
  ASSERT_EQ(f.load("sub init() as integer\nreturn 2\nend sub\n", "second.qst"), 1);
  EXPECT_EQ(f.table.GetGlobalType(CString(u"COUNTER")), SCRIPT_INTEGER);
  // A global without a type is not registered, and it does not make the load fail.
  EXPECT_EQ(f.table.GetGlobalType(CString(u"bad")), SCRIPT_NO_VARIABLE);
  CString v = u"counter";
  // ResolveGlobal replaces the name in v with the variable's value, so v must be given a name
  // again before each further call. Integers and booleans start as "0", a float with six decimals.
  ASSERT_EQ(f.table.ResolveGlobal(v), 1);
  EXPECT_EQ(v.str(), u"0");
  v = u"flag";
  f.table.ResolveGlobal(v);
  EXPECT_EQ(v.str(), u"0");
  v = u"ratio";
  f.table.ResolveGlobal(v);
  EXPECT_EQ(v.str(), u"0.000000");
  // Both init functions stay in the table, but a call by name finds the one loaded first and
  // returns 1.
  EXPECT_EQ(f.table.GetFunctionCount(), 2);
  EXPECT_EQ(f.run("init"), u"1");
}

TEST(ScriptLoading, IncludesLoadInPlaceAndALoopIsReadOnce) {
  script_fixture f;
  const std::string lib = f.write("lib.qst", "global shared as integer\nsub helper() as integer\nreturn 7\nend sub\n");
  const std::string self = f.folder() + "self.qst";
  // A file that includes itself, and two files that include each other.
  f.write("self.qst", "#include \"" + self + "\"\nsub me()\nend sub\n");
  f.write("a.qst", "#include \"" + f.folder() + "b.qst\"\nsub fa()\nend sub\n");
  f.write("b.qst", "#include \"" + f.folder() + "a.qst\"\nsub fb()\nend sub\n");
  ASSERT_EQ(f.load("#include \"" + lib + "\"\nsub main() as integer\nreturn helper()\nend sub\n"), 1);
  // The include stands above main, so helper takes index 0 and main comes after it.
  EXPECT_EQ(f.table.GetFunctionHeader(0).str(), u"helper() as integer");
  EXPECT_EQ(f.run("main"), u"7");
  const int before = f.table.GetFunctionCount();
  EXPECT_EQ(f.table.LoadScriptFile(CString::FromUtf8(self)), 1);
  // Only me() is added, although the file names itself in its first line.
  EXPECT_EQ(f.table.GetFunctionCount(), before + 1);
  EXPECT_EQ(f.table.LoadScriptFile(CString::FromUtf8(f.folder() + "a.qst")), 1);
  // One more than after self.qst for each of fa and fb: loading a.qst pulls in b.qst, whose
  // include of a.qst adds nothing.
  EXPECT_EQ(f.table.GetFunctionCount(), before + 3);
  EXPECT_EQ(f.table.LoadScriptFile(CString::FromUtf8(f.folder() + "missing.qst")), 0);
}

TEST(ScriptLoading, EncodingsByByteOrderMark) {
  // The accented letter is the two UTF-8 bytes C3 A9. The t after it is no hex digit, so the
  // escape ends where it should.
  const std::string body = "sub t() as string\nreturn \"\xC3\xA9t\xC3\xA9\"\nend sub\n";
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  const std::u16string wide = plat_utf8_to_utf16(body);
  for (char16_t ch : wide) {
    // Low byte first for little endian, high byte first for big endian: U+00E9 becomes E9 00 in
    // one and 00 E9 in the other.
    utf16le += char(ch & 0xFF), utf16le += char(ch >> 8);
    utf16be += char(ch >> 8), utf16be += char(ch & 0xFF);
  }
  // The last two cases have no byte order mark and hold the letter as the single byte E9. The crlf
  // case also shows that no carriage return is left in the result.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"utf8", "\xEF\xBB\xBF" + body},
               {"utf16le", utf16le},
               {"utf16be", utf16be},
               {"ansi", "sub t() as string\nreturn \"\xE9t\xE9\"\nend sub\n"},
               {"crlf", "sub t() as string\r\nreturn \"\xE9t\xE9\"\r\nend sub\r\n"}};
  for (const auto& c : cases) {
    script_fixture f;
    ASSERT_EQ(f.load(c.bytes), 1) << c.name;
    // The quotes around the literal are part of the returned text.
    EXPECT_EQ(f.run("t"), u"\"\u00e9t\u00e9\"") << c.name;
  }
}

// A packaged project's files come from the package through the same decoder.
TEST(ScriptLoading, PackagedFilesReadLikeFilesOnDisk) {
  script_fixture f;
  // The reader fills bytes and returns true for a path it knows. It compares without case, so
  // "MAIN.qst" below is found, and its false for other.qst makes that load give 0.
  f.table.SetArchiveReader([](const CString& path, std::string& bytes) {
    if (path.CompareNoCase(u"Scripts\\main.qst") != 0) return false;
    bytes = "\xEF\xBB\xBFsub t() as string\nreturn \"\xC3\xA9\"\nend sub\n";
    return true;
  });
  EXPECT_EQ(f.table.LoadScriptFile(CString(u"Scripts\\MAIN.qst")), 1);
  EXPECT_EQ(f.table.LoadScriptFile(CString(u"Scripts\\other.qst")), 0);
  EXPECT_EQ(f.run("t"), u"\"\u00e9\"");
}

}  // namespace
