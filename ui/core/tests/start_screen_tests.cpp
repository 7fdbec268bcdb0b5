// Opening a project's start screen: the project's splash picture is shown
// for five seconds by the host types that show one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"
#include "ui/core/splash_wnd.h"

namespace {

// A 2 x 1 BMP of 24-bit pixels.
std::string tiny_bmp() {
  std::string b = "BM";
  // Writes the low byte first, as BMP needs: 62 becomes 3E 00 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  // File size 62 is 54 bytes of headers plus 8 of pixels; then the reserved field, the pixel
  // offset 54, the info header size 40, width 2 and height 1.
  for (uint32_t v : {62u, 0u, 54u, 40u, 2u, 1u}) u32(v);
  u16(1);
  u16(24);
  for (uint32_t v : {0u, 8u, 2835u, 2835u, 0u, 0u}) u32(v);
  // Two 3-byte pixels, red and blue in BGR order, are padded from 6 to 8 bytes because BMP rows
  // end on a multiple of four. The explicit length is needed, since the literal would otherwise
  // end at its first zero byte.
  b += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
  return b;
}

TEST(StartScreen, TheProjectsSplashPicture) {
  plat_responder_install();
  plat_responder_clear_rules();
  delvo_test::temp_dir dir;
  std::filesystem::create_directories(dir.file("proj/Images"));
  dir.write("proj/Images/flag.bmp", tiny_bmp());
  CProject* project = CProject::Instance();
  project->Reset();
  project->SetProjectFile(CString::FromUtf8(dir.file("proj/Splash.qnp")));
  project->strImagesDir = u"Images";
  project->strSplashScreen = u"flag.bmp";
  // Each round below resets the project, so the picture's name can only come back from this saved
  // file.
  ASSERT_EQ(project->SaveProjectFile(), 1);

  CDelvoBase core;
  SetDelvoCore(&core);
  core.CreateEngineWrapper();
  core.screen_requests = [](int, intptr_t, void*) { return 1; };
  UCODE_PHYSFS_init(nullptr);
  const std::u16string path = plat_utf8_to_utf16(dir.file("proj/Splash.qnp"));
  for (int type : {5, 2, 10, 3}) {
    project->Reset();
    core.EngineHost().app_type = type;
    ASSERT_EQ(Dll_OpenFileImpl(path.c_str(), 0, 0, 0), 1) << type;
    CSplashWnd* splash = CurrentSplash();
    if (type == 10 || type == 3) {
      EXPECT_EQ(splash, nullptr) << type;
    } else {
      ASSERT_NE(splash, nullptr) << type;
      EXPECT_EQ(splash->m_nWidth, 2);
      EXPECT_EQ(splash->m_nTimeout, 5000);
    }
    // A splash left from type 2 would make the null check for type 10 fail.
    HideSplash();
  }
  core.Close();
  project->Reset();
  SetDelvoCore(nullptr);
  UCODE_PHYSFS_deinit();
}

}  // namespace
