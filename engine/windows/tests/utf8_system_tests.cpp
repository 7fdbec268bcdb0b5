// The UTF-8 wrappers of the clipboard, printer, metafile and shell calls:
// every text reaches the system as the same text in UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/memory.h"
#include "engine/windows/utf8_layer.h"
#include "platform/printing/printers.h"
#include "platform/shell/shell_execute.h"
#include "platform/tests/window_test_log.h"

namespace {

// Passes UTF-8 text through the system wrappers and, for clipboard formats, shell calls and
// metafiles, reads it back as UTF-16, so that a wrong conversion shows as a different string. The
// teardown runs after a test that stopped at an ASSERT too, so it is the place where shell
// recording is switched off and scratch memory released before the window fixture closes down.
class utf8_system_calls : public window_test::fixture {
 protected:
  void TearDown() override {
    plat_shell_record(false);
    scratch_release_forced();
    window_test::fixture::TearDown();
  }
};

TEST_F(utf8_system_calls, ClipboardFormatsAreOneNumberPerNameWhateverItsCase) {
  UINT format = utf8_register_clipboard_format("Delvo Größe Format");
  // Registered clipboard formats have numbers from 0xC000 to 0xFFFF; 0 would mean that the call
  // failed.
  ASSERT_GE(format, 0xC000u);
  EXPECT_EQ(utf8_register_clipboard_format("DELVO Größe FORMAT"), format);
  EXPECT_NE(utf8_register_clipboard_format("Delvo Other Format"), format);
  char16_t name[64] = {};
  ASSERT_GT(GetClipboardFormatNameW(format, name, 64), 0);
  // The name reads back in its first spelling, although the capital variant was registered after
  // it.
  EXPECT_EQ(std::u16string(name), u"Delvo Größe Format");
}

TEST_F(utf8_system_calls, ShellExecuteHandsOverEveryText) {
  plat_shell_record(true);
  HINSTANCE result = utf8_shell_execute(nullptr, "open", "/tmp/Übersicht.pdf", "--seite=2", "/tmp/Ördner", 1);
  // ShellExecute reports success with a value above 32; values up to 32 are error codes.
  EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
  std::vector<plat_shell_execute_call> calls = plat_shell_recorded();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_EQ(calls[0].file, u"/tmp/Übersicht.pdf");
  EXPECT_EQ(calls[0].parameters, u"--seite=2");
  EXPECT_EQ(calls[0].folder, u"/tmp/Ördner");
}

TEST_F(utf8_system_calls, EnhancedMetafileKeepsBothDescriptionTexts) {
  RECT frame{0, 0, 1000, 1000};
  // One null parts the two texts. The written "\0" at the end and the literal's own terminator
  // together make the double null that closes the pair.
  HDC dc = utf8_create_enh_metafile(nullptr, nullptr, &frame, "Délvo\0Graph über Zeit\0");
  ASSERT_TRUE(dc);
  Rectangle(dc, 1, 1, 20, 20);
  HENHMETAFILE picture = CloseEnhMetaFile(dc);
  ASSERT_TRUE(picture);
  char16_t text[64] = {};
  // "Délvo" is five UTF-16 units and a null, so the second text starts at unit 6 and the copied
  // length must go beyond that.
  ASSERT_GT(GetEnhMetaFileDescriptionW(picture, 64, text), 6u);
  EXPECT_EQ(std::u16string(text), u"Délvo");
  EXPECT_EQ(std::u16string(text + 6), u"Graph über Zeit");
  DeleteEnhMetaFile(picture);

  HDC old_style = utf8_create_metafile(nullptr);
  ASSERT_TRUE(old_style);
  DeleteMetaFile(CloseMetaFile(old_style));
}

TEST_F(utf8_system_calls, PrintersByTheirUtf8Names) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(utf8_open_printer(PLAT_RECORDING_PRINTER, &printer, nullptr));
  // With no output buffer and mode 0 the call returns the size a DEVMODE needs, so a positive
  // result shows that the printer was found by its name.
  EXPECT_GT(utf8_document_properties(nullptr, printer, PLAT_RECORDING_PRINTER, nullptr, nullptr, 0), 0);
  ClosePrinter(printer);
  EXPECT_FALSE(utf8_open_printer("Kein Drücker", &printer, nullptr));
}

}  // namespace
