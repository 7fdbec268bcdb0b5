// libDelvoU.so as a host loads it, with the real core, controls and engine:
// a model made by the model builder, a project around it, commands run as a
// command button runs them, and texts expanded by the controls' macros. No
// stand-in takes the place of any part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/control_records.h"
#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/help.h"
#include "platform/win32/icons.h"
#include "platform/win32/loader.h"
#include "tests/support/platform_scope.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace {

namespace fs = std::filesystem;

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using menu_fn = int (*)(COMMAND*);
using process_fn = int (*)(CString*, CString*, BOOL);

// A stock that grows by `rate` each month from 0 over ten months, and a
// constant that only commands set.
constexpr char MODEL_TEXT[] =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 0) ~ widgets ~ |\n"
    "inflow = rate ~ widgets/Month ~ |\n"
    "rate = 1 ~ widgets/Month ~ |\n"
    "reported = 0 ~ widgets ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n";

class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"library-test") {}
};

std::string bin_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 2 x 2 picture, 24 bits a pixel.
std::string small_bitmap() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  u32(54 + 16);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  for (int row = 0; row < 2; ++row) b += std::string("\x20\x40\xC0\x20\x40\xC0\0\0", 8);
  return b;
}

class LibraryWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    const std::string builder = bin_folder() + "model-builder";
    if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
    dir.write("widgets.mdl", MODEL_TEXT);
    const std::string build = "\"" + builder + "\" \"" + dir.file("widgets.mdl") + "\" \"" +
                                dir.file("widgets.qmf") + "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");

    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    menu = reinterpret_cast<menu_fn>(GetProcAddress(lib, "Dll_DoMenuCommand"));
    process = reinterpret_cast<process_fn>(GetProcAddress(lib, "Dll_ProcessString"));
    ASSERT_TRUE(init && open && command && menu && process);
    frame.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
    app.m_pMainWnd = &frame;
    ASSERT_EQ(init(&app, 5, 0), 1);
  }

  void TearDown() override {
    if (command) command(101, 0, nullptr);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  int run(int type, int sub, const char16_t* text) {
    COMMAND c;
    c.Type = type;
    c.nSubType = sub;
    c.strCmd = text;
    return menu(&c);
  }

  float value(const char16_t* name) {
    DELVOVALUE record;
    record.strName = name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1) << CString(name).ToUtf8();
    return record.fValue;
  }

  std::string expand(const char16_t* text) {
    CString source(text), output;
    process(&output, &source, FALSE);
    return output.ToUtf8();
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  HMODULE lib = nullptr;
  init_fn init = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  menu_fn menu = nullptr;
  process_fn process = nullptr;
  host_app app;
  CWnd frame;
};

// A command sets a constant from a string variable through the macros of
// the engine command, the run uses it, and the run's values come back
// through the controls' macros: into the engine again, and into a text.
TEST_F(LibraryWiring, ValuesGoFromControlsToTheEngineAndBack) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.model_stem = "widgets";
  ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  EXPECT_EQ(value(u"rate"), 1.0f);

  EXPECT_EQ(run(10, 0, u"Assign String Variable:RATE_TEXT:5"), 1);
  // Without the macro flag the text goes as written, and the engine refuses it.
  EXPECT_NE(run(7, 0, u"SIMULATE>SETVAL|rate=@RATE_TEXT@"), 1);
  EXPECT_EQ(value(u"rate"), 1.0f);
  EXPECT_EQ(run(7, 1, u"SIMULATE>SETVAL|rate=@RATE_TEXT@"), 1);
  EXPECT_EQ(value(u"rate"), 5.0f);

  EXPECT_EQ(run(7, 0, u"MENU>RUN"), 1);
  EXPECT_EQ(value(u"stock"), 50.0f);
  EXPECT_EQ(run(7, 1, u"SIMULATE>SETVAL|reported=@stock@"), 1);
  EXPECT_EQ(value(u"reported"), 50.0f);

  // The run's series through the engine binding's data request.
  EXPECT_EQ(expand(u"Stock @%.1f,stock@, at 5: @QDF:0:%.1f,5:stock@"), "Stock 50.0, at 5: 25.0");
  EXPECT_EQ(expand(u"@TrevikStatus@"), "Idle");
}

// A project opened from a package reads its string table inside the
// package, and the host's window gets the package's icon.
TEST_F(LibraryWiring, APackagedProjectReadsItsOwnStringTableAndIcon) {
  delvo_test::sample_project spec;
  spec.model_stem = "widgets";
  spec.extra_properties = "icon file=app.bmp\r\n";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("unpacked/"), dir.file("widgets.qmf"), spec));
  std::u16string table = u"\uFEFF[strings]\r\n3=Text from the package\r\n";
  const std::string table_bytes(reinterpret_cast<const char*>(table.data()), table.size() * 2);
  fs::create_directories(dir.file("library"));
  delvo_test::write_zip(dir.file("library/sample.dpk"),
                        {{"Sample.qnp", file_bytes(dir.file("unpacked/Sample.qnp"))},
                         {"model/widgets.qpm", file_bytes(dir.file("unpacked/MODEL/widgets.qpm"))},
                         {"stringtable.txt", table_bytes},
                         {"app.bmp", small_bitmap()}},
                        true);
  // A table beside the package is not the project's.
  dir.write("library/stringtable.txt", "[strings]\r\n3=Text beside the package\r\n");
  SetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICON, 0);
  SetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICONSM, 0);

  ASSERT_EQ(open(plat_utf8_to_utf16(dir.file("library/sample.dpk")).c_str(), 0, 0, 0), 1);
  EXPECT_EQ(command(104, 131, nullptr), 1);
  EXPECT_EQ(expand(u"@ST:3@"), "Text from the package");
  EXPECT_EQ(expand(u"@ST:4@"), "##");
  EXPECT_NE(GetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(frame.GetSafeHwnd(), GCLP_HICONSM), 0);
}

// CommandProc code 123 through the platform's help layer: the project's
// help file, by the project's kind of help.
TEST_F(LibraryWiring, HelpRequestsReachTheProjectsHelpFile) {
  struct row {
    const char* properties;
    intptr_t data;  // 1: the address of the text "42"
    int command;
    bool shown, html;
    UINT help_command;
    DWORD_PTR help_data;
  };
  const row rows[] = {
      {"help file=guide.hlp\r\n", 1, 1, true, false, HELP_CONTEXTPOPUP, 42},
      {"help file=guide.hlp\r\n", -1, 1, true, false, HELP_CONTEXTPOPUP, DWORD_PTR(-1)},
      {"help file=guide.hlp\r\n", 0, 1, false, false, 0, 0},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", 1, 1, true, true, HH_HELP_CONTEXT, 42},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", 1, 2, true, true, HH_DISPLAY_TOPIC, 0},
      {"help file=guide.chm\r\nuse HTML help=1\r\n", -1, 1, true, true, HH_DISPLAY_TOPIC, 0},
      {"", -1, 1, false, false, 0, 0},  // no help file: nothing
  };
  int n = 0;
  for (const row& r : rows) {
    const std::string project = dir.file("help" + std::to_string(n++) + "/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    spec.extra_properties = r.properties;
    ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
    ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
    plat_help_clear();
    CString context(u"42");
    const intptr_t data = r.data == 1 ? reinterpret_cast<intptr_t>(&context) : r.data;
    EXPECT_EQ(command(123, data, reinterpret_cast<void*>(intptr_t(r.command))), 1);
    const std::vector<plat_help_call> calls = plat_help_calls();
    ASSERT_EQ(calls.size(), r.shown ? 1u : 0u) << r.properties << r.data;
    if (!r.shown) continue;
    EXPECT_EQ(calls[0].html, r.html);
    EXPECT_EQ(calls[0].command, r.help_command);
    EXPECT_EQ(calls[0].data, r.help_data);
    EXPECT_EQ(calls[0].owner, frame.GetSafeHwnd());
    EXPECT_EQ(plat_utf16_to_utf8(calls[0].file).substr(project.size()), r.html ? "guide.chm" : "guide.hlp");
  }
}

}  // namespace
