// The host interface as a host uses it: libDelvoU.so loaded by its Windows
// name, started with a host type, asked for its version.
#include <gtest/gtest.h>

#include "common/control_records.h"
#include "platform/win32/loader.h"
#include "ui/core/delvo_app.h"

namespace {

using init_fn = int (*)(CWinApp*, int, int);
using set_type_fn = void (*)(int);
using version_fn = int (*)(int*, int*, CString*);
using menu_command_fn = int (*)(COMMAND*);
using cmd_msg_fn = int (*)(UINT, int, void*, AFX_CMDHANDLERINFO*);

TEST(DelvoVersion, TextPerHostType) {
  struct row {
    int type;
    const char16_t* text;
  };
  const row rows[] = {
      {2, u"Delvo Version 5.1.468 (DEV) (UNICODE)"},   {11, u"Delvo Version 5.1.468 (DEV NET) (UNICODE)"},
      {5, u"Delvo Version 5.1.468 (RT) (UNICODE)"},    {10, u"Delvo Version 5.1.468 (RT) (UNICODE)"},
      {12, u"Delvo Version 5.1.468 (RT) (UNICODE)"},   {3, u"Delvo Version 5.1.468 (UNICODE)"},
      {4, u"Delvo Version 5.1.468 (UNICODE)"},
  };
  for (const row& r : rows) EXPECT_EQ(DelvoVersionText(r.type), CString(r.text)) << r.type;
}

TEST(DelvoVersion, HostsWithoutMessageBoxesGetMinusOne) {
  CDelvoDllApp app;
  for (int type : {4, 8}) {
    app.SetAppType(type);
    EXPECT_EQ(app.DoMessageBox(u"Failed to save file.", MB_OK, 0), -1) << type;
  }
}

TEST(DelvoExports, AHostStartsTheLibraryAndAsksItsVersion) {
  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  ASSERT_TRUE(lib != nullptr);
  auto init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
  auto set_type = reinterpret_cast<set_type_fn>(GetProcAddress(lib, "Dll_SetDelvoType"));
  auto version = reinterpret_cast<version_fn>(GetProcAddress(lib, "Dll_Version"));
  ASSERT_TRUE(init && set_type && version);
  EXPECT_EQ(init(nullptr, 11, 0), 1);
  int major = 0, minor = 0;
  CString text;
  EXPECT_EQ(version(&major, &minor, &text), 1);
  EXPECT_EQ(major, 51);
  EXPECT_EQ(minor, 468);
  EXPECT_EQ(text, CString(u"Delvo Version 5.1.468 (DEV NET) (UNICODE)"));
  // A text given stays as it is; the numbers are still written.
  set_type(3);
  CString given(u"Host's own");
  major = minor = 0;
  EXPECT_EQ(version(&major, &minor, &given), 1);
  EXPECT_EQ(given, CString(u"Host's own"));
  EXPECT_EQ(major, 51);
  CString fresh;
  version(nullptr, nullptr, &fresh);
  EXPECT_EQ(fresh, CString(u"Delvo Version 5.1.468 (UNICODE)"));
  FreeLibrary(lib);
}

// The host's menu items run as one command of a command button; a command
// nobody handles is not handled.
TEST(DelvoExports, MenuCommandsAndCommandRouting) {
  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  ASSERT_TRUE(lib != nullptr);
  auto init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
  auto menu = reinterpret_cast<menu_command_fn>(GetProcAddress(lib, "Dll_DoMenuCommand"));
  auto route = reinterpret_cast<cmd_msg_fn>(GetProcAddress(lib, "Dll_OnCmdMsg"));
  ASSERT_TRUE(init && menu && route);
  ASSERT_EQ(init(nullptr, 4, 0), 1);
  struct row {
    int type, sub;
    const char16_t* text;
    int result;
  };
  const row rows[] = {
      {6, 1, u"", 1},           // a subscript request the core answers
      {6, 7, u"", -1},          // one it refuses
      {12, 0, u"Hello()", 1},   // a script: the line language answers 1, found or not
      {99, 0, u"", -1},         // no such command type
  };
  for (const row& r : rows) {
    COMMAND command;
    command.Type = r.type;
    command.nSubType = r.sub;
    command.strCmd = r.text;
    EXPECT_EQ(menu(&command), r.result) << r.type << "/" << r.sub;
  }
  EXPECT_EQ(menu(nullptr), -1);
  EXPECT_EQ(route(32999, 0, nullptr, nullptr), 0);
  FreeLibrary(lib);
}

}  // namespace
