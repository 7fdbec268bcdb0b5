#pragma once
// The splash window: a picture in a borderless topmost window while a
// project starts, gone after its time, at a click, or when hidden. At most
// one exists. With no picture given, the host type's default picture
// beside the library is shown: "delvo.sys" (designer), "delvoRT.sys"
// (runtime players 5 and 12), "delvonet.sys" (network designer); other
// types have none. The build makes the three default pictures.
#include "platform/framework/afxwin.h"

class CSplashWnd : public CWnd {
 public:
  explicit CSplashWnd(int timeout_ms) : m_nTimeout(timeout_ms) {}
  ~CSplashWnd() override;
  HBITMAP m_hPicture = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nTimeout;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;
};

// Dll_ShowSplashScreen's body: `library_folder` ends with a separator.
void ShowSplashScreen(const char16_t* path, int show, CWnd* parent, int seconds, int app_type,
                      const CString& library_folder);
void HideSplash();
// The splash window on show (null when none).
CSplashWnd* CurrentSplash();
// The default picture's file name for a host type ("" when it has none).
const char16_t* DefaultSplashPicture(int app_type);
