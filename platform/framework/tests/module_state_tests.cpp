// Module state: each library reads its own resources and finds its own
// application under its guard; the program's are current without one.
#include <gtest/gtest.h>

#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "tests/support/responder_rules.h"

// Module handles are opaque: print them as addresses.
inline void PrintTo(plat_module* module, std::ostream* out) { *out << static_cast<const void*>(module); }

namespace {

using string_fn = int (*)(UINT, char16_t*, int);
using name_fn = int (*)(char16_t*, int);
using message_fn = int (*)(const char16_t*);

struct library {
  HMODULE module = nullptr;
  string_fn string = nullptr;
  string_fn unguarded = nullptr;
  name_fn app_name = nullptr;
  message_fn message = nullptr;
  explicit library(const char16_t* name) : module(LoadLibraryW(name)) {
    string = reinterpret_cast<string_fn>(GetProcAddress(module, "module_lib_string"));
    unguarded = reinterpret_cast<string_fn>(GetProcAddress(module, "module_lib_string_unguarded"));
    app_name = reinterpret_cast<name_fn>(GetProcAddress(module, "module_lib_app_name"));
    message = reinterpret_cast<message_fn>(GetProcAddress(module, "module_lib_message"));
  }
  ~library() { FreeLibrary(module); }
  std::u16string text(UINT id, bool guarded = true) {
    char16_t buffer[64] = {};
    (guarded ? string : unguarded)(id, buffer, 64);
    return buffer;
  }
};

TEST(ModuleState, EachLibraryReadsItsOwnStringUnderItsGuard) {
  library a(u"FwModuleA.dll"), b(u"FwModuleB.dll");
  ASSERT_TRUE(a.string && b.string) << plat_load_error();
  EXPECT_EQ(a.text(1), u"Library A");
  EXPECT_EQ(b.text(1), u"Library B");
  EXPECT_EQ(a.text(2), u"Only in A");
  EXPECT_EQ(b.text(2), u"");
  // Without a guard the caller's module is current: the program's string.
  EXPECT_EQ(a.unguarded(1, nullptr, 0), 0);
  EXPECT_EQ(a.text(1, false), u"Program");
  CString mine;
  EXPECT_TRUE(mine.LoadString(1));
  EXPECT_EQ(mine, CString(u"Program"));

  // Guards nest and restore.
  {
    AFX_MANAGE_STATE(AfxGetModuleStateOf(a.module));
    EXPECT_EQ(AfxGetResourceHandle(), a.module);
    EXPECT_EQ(b.text(1), u"Library B");
    EXPECT_EQ(AfxGetResourceHandle(), a.module);
    CString text;
    text.LoadString(1);
    EXPECT_EQ(text, CString(u"Library A"));
  }
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
}

TEST(ModuleState, EachLibraryHasItsApplicationAndCaption) {
  library a(u"FwModuleA.dll"), b(u"FwModuleB.dll");
  char16_t name[64] = {};
  ASSERT_GT(a.app_name(name, 64), 0);
  EXPECT_EQ(std::u16string(name), u"FwModuleA");  // libFwModuleA.so without "lib" and ".so"
  ASSERT_GT(b.app_name(name, 64), 0);
  EXPECT_EQ(std::u16string(name), u"FwModuleB");
  EXPECT_EQ(AfxGetApp(), nullptr);  // the program has none

  plat_responder_clear_log();
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDCANCEL)}));
  EXPECT_EQ(b.message(u"Hello"), IDCANCEL);
  const auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].caption, u"FwModuleB");
  EXPECT_EQ(log[0].text, u"Hello");
  EXPECT_EQ(log[0].icon, MB_ICONEXCLAMATION);  // the framework's default icon
}

TEST(ModuleState, ALibrarysDialogOpenedUnderTheProgramsStateReadsTheLibrarysTable) {
  library a(u"FwModuleA.dll");
  using dialog_fn = int (*)(char16_t*, int);
  auto dialog = reinterpret_cast<dialog_fn>(GetProcAddress(a.module, "module_lib_dialog_unguarded"));
  ASSERT_TRUE(dialog) << plat_load_error();
  plat_responder_clear_rules();
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDOK)}, u"Dialog of A"));
  char16_t first[64] = {};
  // The program's table has no dialog 300: the template, and the entries of
  // its list, come from the library that holds the dialog's class.
  EXPECT_EQ(dialog(first, 64), IDOK);
  EXPECT_EQ(std::u16string(first), u"First of A");
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
  plat_responder_clear_rules();
}

TEST(ModuleState, MessageBoxByIdWithoutAnApplication) {
  plat_responder_clear_log();
  EXPECT_EQ(AfxMessageBox(2), IDOK);  // unanswered: the default button
  const auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, u"Prompt from the program");
  EXPECT_EQ(log[0].caption, u"platform_framework_tests");  // the program's name
}

}  // namespace
