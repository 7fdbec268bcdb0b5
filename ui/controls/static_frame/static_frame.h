#pragma once
// The static frame: a rectangle on a screen that shows a plain frame
// (optionally filled), a picture from a file, or another screen embedded in
// it. Frames lie at the bottom of the screen's window order; the screen
// view draws their fill and picture onto its background. In design mode a
// frame is selected only near its edge, so that clicks inside reach the
// controls it surrounds.
#include "common/display_control_records.h"
#include "ui/controls/control.h"
#include "ui/controls/dib.h"

class CStaticFrame;

// What the screens lend a frame for the screen it embeds: the screens
// stand above the controls and fill these when they load. Null members do
// nothing (no screen opens).
struct embedded_screen_hooks {
  // Opens screen `name` as a child of `host`'s window at `rect`; the frame
  // window, or null.
  CWnd* (*open)(CStaticFrame* host, const CString& name, const CRect& rect) = nullptr;
  void (*close)(CWnd* frame) = nullptr;
  // The embedded screen view follows the design state, the project's
  // scaling factors, and gives its page's size.
  void (*set_design)(CWnd* frame, BOOL design) = nullptr;
  void (*scale)(CWnd* frame, float fx, float fy) = nullptr;
  CSize (*page_size)(CWnd* frame) = nullptr;
};
embedded_screen_hooks& EmbeddedScreenHooks();

class CStaticFrame : public CControl {
  DECLARE_SERIAL(CStaticFrame)

 public:
  CStaticFrame();
  ~CStaticFrame() override;

  // A new frame placed by the screen editor at `point`: 250 x 200.
  void PlaceAt(CPoint point);
  // Destroys the window, makes it again on the same parent and marks the
  // screen changed (a new picture or static style takes effect).
  void RecreateWindow();
  // Draws the picture or the fill at the control's place in `dc` (the
  // screen's background), or at the origin with `at_origin`.
  void DrawFrame(CDC* dc, BOOL at_origin);
  CWnd* OpenEmbeddedScreen();
  int CloseEmbeddedScreen();
  void ShowEmbeddedScreen();
  CWnd* GetEmbeddedFrame() const { return m_pEmbedded; }
  // The embedded screen's frame forgets it is held here (it closed itself).
  void ForgetEmbeddedFrame() { m_pEmbedded = nullptr; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL ReloadImage(const CString& name) override;
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"StaticFrame"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  BOOL GetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void DrawOnBackground(CDC* dc) override { DrawFrame(dc, FALSE); }
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_STATICFRAME; }
  BOOL IsSelectableAt(CPoint point) override;
  void ScaleControl(float fx, float fy) override;
  void SizeToContent() override;
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  DWORD GetControlStyle() override { return m_frame.dwStaticStyle | m_prop.dwStyle; }
  void RegisterInGroup() override;
  void OnRectChanged() override;
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_STATICFRAME m_frame;
  CDIB m_picture;

 private:
  bool IsBordered() const;
  bool IsPicture() const { return !m_frame.strAdditionalInfo.IsEmpty() && (m_frame.dwStaticStyle & 0xFF) == 14; }
  void LoadPicture();
  CWnd* m_pEmbedded = nullptr;
};
