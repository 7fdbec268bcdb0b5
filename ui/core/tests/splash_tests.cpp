// The splash window with the default pictures the build made.
#include <gtest/gtest.h>

#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "ui/core/host_requests.h"
#include "ui/core/splash_wnd.h"

namespace {

// Shows and hides the splash window for several host type numbers, using pictures from the
// module's own folder. The handler stands in for the host, answering 0 to request 104/131 and -1
// to the rest. The current splash is shared by the tests, so TearDown hides it before removing the
// handler.
int folder_project(int code, intptr_t sub, void*) { return code == 104 && sub == 131 ? 0 : -1; }

class Splash : public ::testing::Test {
 protected:
  void SetUp() override { DelvoSetRequestHandler(&folder_project); }
  void TearDown() override {
    HideSplash();
    DelvoSetRequestHandler(nullptr);
  }
  const CString folder = CString(plat_utf8_to_utf16(plat_module_folder_of(nullptr)).c_str());
};

TEST_F(Splash, EachHostTypeShowsItsDefaultPictureOnce) {
  ShowSplashScreen(nullptr, 1, nullptr, 5, 2, folder);
  CSplashWnd* shown = CurrentSplash();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_nWidth, 360);
  EXPECT_EQ(shown->m_nHeight, 200);
  EXPECT_TRUE(IsWindowVisible(shown->m_hWnd));
  ShowSplashScreen(nullptr, 1, nullptr, 9, 5, folder);
  EXPECT_EQ(CurrentSplash(), shown) << "a second show changes nothing";
  // The first call's 5 seconds are kept as 5000 milliseconds; the second call's 9 would have given
  // 9000.
  EXPECT_EQ(shown->m_nTimeout, 5000);
  ShowSplashScreen(nullptr, 0, nullptr, 0, 2, folder);
  EXPECT_EQ(CurrentSplash(), nullptr);
  for (int type : {5, 11, 12}) {
    ShowSplashScreen(nullptr, 1, nullptr, 1, type, folder);
    ASSERT_NE(CurrentSplash(), nullptr) << type;
    EXPECT_EQ(CurrentSplash()->m_nWidth, 360);
    // Without this the next show would change nothing and the old window would be checked again.
    HideSplash();
  }
}

TEST_F(Splash, HostsWithoutADefaultPictureShowNothing) {
  for (int type : {3, 10}) {
    ShowSplashScreen(nullptr, 1, nullptr, 5, type, folder);
    EXPECT_EQ(CurrentSplash(), nullptr);
  }
  HideSplash();  // without a window: nothing
  // Type 2 has a picture, so it is the second argument, 2, that shows nothing.
  ShowSplashScreen(nullptr, 2, nullptr, 5, 2, folder);
  EXPECT_EQ(CurrentSplash(), nullptr);
}

}  // namespace
