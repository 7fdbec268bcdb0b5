#pragma once
// The media player control: a text control meant to host a media player
// component as the only child of its window, driven by the multimedia
// commands of buttons and screen command lists. No media player component
// exists on this platform: the control stays empty (its window, record,
// XML and commands stay; the commands find no player and do nothing).
#include "ui/controls/control_text.h"

class CVideoControl : public CControlText {
  DECLARE_SERIAL(CVideoControl)

 public:
  CVideoControl();
  ~CVideoControl() override;

  // A new media player placed by the screen editor at `point`: 286 x 225,
  // "Media Player".
  void PlaceAt(CPoint point);
  // A video action (1 to 6) of a multimedia command on the media player the
  // command names on `view`'s screen: 1 when the control was found and has
  // a player, else 0.
  static int DoMultimediaCommand(CWnd* view, const COMMAND& command);
  CWnd* GetPlayer() const { return m_pPlayer; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT id) override;
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"Multimedia"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_MULTIMEDIA; }
  BOOL IsSelectableAt(CPoint point) override;
  void SizeToContent() override;
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void OnRectChanged() override;
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The kind chosen in the property editor (0 the one the editor offers)
  // and the kind of the player that exists.
  int m_nPlayerKind = 0;
  int m_nShownKind = 0;

 private:
  // Makes a player of `kind` as the window's child: null here (no media
  // component exists).
  CWnd* MakePlayer(int kind, UINT id);
  CWnd* m_pPlayer = nullptr;
};
