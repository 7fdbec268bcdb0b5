// The file built-ins: numbered handles, what a written file holds, profile
// files, and the question before a script changes a file outside the
// project's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/folder_trust.h"
#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "script/tests/script_fixture.h"

namespace {

using script_test::host;
using script_test::script_fixture;

std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (char16_t ch : text) bytes += char(ch & 0xFF), bytes += char(ch >> 8);
  return bytes;
}

TEST(FileBuiltins, HandlesAreNumberedAndNeverReused) {
  script_fixture f;
  std::filesystem::create_directories(f.folder() + "model");
  ASSERT_EQ(f.load("sub main() as string\n"
                   "dim s as string\n"
                   "dim a as integer\ndim b as integer\ndim c as integer\ndim r as string\n"
                   "a = OpenFile(out.txt, W)\n"
                   "b = FileOpen(more.txt, \"Append\")\n"
                   "r = WriteLine(a, \"  Hello, World  \")\n"
                   "s = strcat(a, b, r)\n"
                   "r = CloseFile(a)\n"
                   "s = strcat(s, r)\n"
                   "r = WriteLine(a, late)\n"
                   "s = strcat(s, r)\n"
                   "r = CloseFile(a)\n"
                   "s = strcat(s, r)\n"
                   "r = CloseFile(9)\n"
                   "s = strcat(s, \"|\", r)\n"
                   "c = OpenFile(third.txt, w)\n"
                   "s = strcat(s, \"|\", c)\n"
                   "r = OpenFile(x.txt, q)\n"
                   "s = strcat(s, \"|\", r)\n"
                   "r = OpenFile(missing.txt, read)\n"
                   "s = strcat(s, \"|\", r)\n"
                   "return s\nend sub\n"),
            1);
  EXPECT_EQ(f.run("main"), u"011101|-1|2|-1|-1");
  // One line: the text trimmed, UTF-16LE without a mark, a line feed alone.
  delvo_test::temp_dir none;
  std::string written;
  {
    std::FILE* in = std::fopen((f.folder() + "model/out.txt").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char buffer[256];
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    std::fclose(in);
    written.assign(buffer, n);
  }
  EXPECT_EQ(written, utf16le(u"hello, world\n"));  // the line was lower-cased
  EXPECT_EQ(f.boxes(), (std::vector<std::u16string>{
                           u"Unknown file mode when calling OpenFile! Use W, A or R when opening files."}));
  // The table closes what is still open when it goes.
}

// Writing outside the project's and model's folders asks first; nobody
// answering means No.
TEST(FileBuiltins, ChangesOutsideTheProjectAreAsked) {
  delvo_test::temp_dir outside;
  const std::string target = outside.file("escape.txt");
  const std::string script = "sub main() as string\ndim r as string\nr = OpenFile(\"" + target +
                             "\", w)\nreturn r\nend sub\n";
  {
    script_fixture f;
    ASSERT_EQ(f.load(script), 1);
    EXPECT_EQ(f.run("main"), u"-1");
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_NE(f.boxes()[0].find(u"outside the project's folders"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  {
    script_fixture f;
    f.answer_boxes(IDYES);
    ASSERT_EQ(f.load(script), 1);
    EXPECT_EQ(f.run("main"), u"0");
    EXPECT_TRUE(std::filesystem::exists(target));
  }
  {
    // A package's project folder is where the package lies: a file beside
    // it is outside what the package's scripts may write unasked; the folder
    // it was unpacked into (above its model folder) is inside.
    script_fixture f;
    host().answers["104/131"] = 1;
    host().project_texts[16] = plat_utf8_to_utf16(f.folder() + "work/tmpModel/");
    std::filesystem::create_directories(f.folder() + "work/tmpModel");
    plat_set_project_folder(plat_pin_folder(f.folder() + "work"));
    ASSERT_EQ(f.load("sub main() as string\ndim r as string\nr = OpenFile(\"" + f.folder() +
                     "beside.txt\", w)\nr = OpenFile(\"" + f.folder() + "work/tmpModel/run.txt\", w)\nreturn r\nend sub\n"),
              1);
    f.run("main");
    EXPECT_EQ(f.boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(f.folder() + "beside.txt"));
    EXPECT_TRUE(std::filesystem::exists(f.folder() + "work/tmpModel/run.txt"));
  }
  {
    // Copies, moves and deletes go to Delvo as they are, inside the project
    // or not: Delvo judges them for every caller, and asks once.
    script_fixture f;
    ASSERT_EQ(f.load("sub main() as string\ndim r as string\nr = FileDelete(\"" + f.folder() +
                     "old.txt\")\nr = DelTree(\"" + outside.path() + "\")\nreturn r\nend sub\n"),
              1);
    f.run("main");
    EXPECT_TRUE(f.boxes().empty());
    // The line was lower-cased; the platform finds the file in any case.
    std::string lower = f.folder(), outside_lower = outside.path();
    for (std::string* s : {&lower, &outside_lower})
      for (char& ch : *s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(host().requests, (std::vector<std::string>{"117/2 " + lower + "old.txt", "117/3 " + outside_lower}));
  }
}

TEST(FileBuiltins, ProfilesAndExistence) {
  script_fixture f;
  std::filesystem::create_directories(f.folder() + "model");
  f.write("model/settings.ini", "[Run]\nSteps=40\nName=Base\n");
  ASSERT_EQ(f.load("sub main() as string\ndim s as string\ndim r as string\n"
                   "r = GetPrivateProfileInt(run, steps, 7, settings.ini)\ns = r\n"
                   "r = GetPrivateProfileInt(run, missing, 7, settings.ini)\ns = strcat(s, \"|\", r)\n"
                   "call WritePrivateProfileString(run, added, 5, settings.ini)\n"
                   "r = GetPrivateProfileInt(run, added, 0, settings.ini)\ns = strcat(s, \"|\", r)\n"
                   "r = FileExists(\"" + f.folder() + "model/settings.ini\")\ns = strcat(s, \"|\", r)\n"
                   "r = FileExists(\"" + f.folder() + "model/none.ini\")\ns = strcat(s, \"|\", r)\n"
                   "return s\nend sub\n"),
            1);
  EXPECT_EQ(f.run("main"), u"40|7|5|1|0");
  EXPECT_TRUE(f.boxes().empty());
}

}  // namespace

namespace {

// "CreateProcess" starts a program of the project's folder without a
// question, with its parameters apart, and with "WAIT" returns only once
// the program has ended; a program elsewhere is asked for (No: not run).
TEST(ProcessBuiltins, ProgramsOfTheProjectRunAndCanBeWaitedFor) {
  script_fixture f;
  f.write("prog.sh", "#!/bin/sh\nsleep 0.3\nprintf '%s+%s' \"$1\" \"$2\" > \"$3\"\n");
  std::filesystem::permissions(f.folder() + "prog.sh", std::filesystem::perms::owner_all);
  delvo_test::temp_dir elsewhere;
  elsewhere.write("other.sh", "#!/bin/sh\necho ran > \"$1\"\n");
  std::filesystem::permissions(elsewhere.file("other.sh"), std::filesystem::perms::owner_all);
  ASSERT_EQ(f.load("sub main()\ncall CreateProcess(WAIT, prog.sh, one, two, done.txt)\nend sub\n"
                   "sub other(input path as string)\ncall CreateProcess(NOWAIT, path, ran.txt)\nend sub\n"),
            1);
  f.run("main");
  EXPECT_TRUE(f.boxes().empty());
  ASSERT_TRUE(std::filesystem::exists(f.folder() + "done.txt")) << "waited for the program";
  std::ifstream in(f.folder() + "done.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "one+two");

  f.run("other", "\"" + elsewhere.file("other.sh") + "\"");
  const std::vector<std::u16string> boxes = f.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"It is not in a folder you trust."), std::u16string::npos);
  EXPECT_FALSE(std::filesystem::exists(f.folder() + "ran.txt"));
}

}  // namespace
