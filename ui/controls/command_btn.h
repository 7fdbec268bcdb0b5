#pragma once
// The command button: a text control carrying a list of commands that it
// runs in order when clicked, drawn in one of its looks (plain, flat,
// rounded, picture, with colour overrides while hovered or pressed).
// CTextButton and CCmdButton are the same button under the class names
// older screens stored it with.
#include "ui/controls/control_text.h"
#include "ui/controls/dib.h"

class CCommandBtn : public CControlText {
  DECLARE_SERIAL(CCommandBtn)

 public:
  CCommandBtn();
  ~CCommandBtn() override;

  // Executes one command for `window` (the control that runs it, or null):
  // 1 or more is success.
  static int DoCommand(const COMMAND& command, CControl* window);
  // Runs the command list (the button's click).
  void OnClicked();
  // A new button placed by the screen editor at `point`: 60 x 25, caption
  // "Button", the user's default look for command buttons.
  void PlaceAt(CPoint point);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL ReloadImage(const CString& name) override;
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"CommandBtn"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void DrawControlItem(DRAWITEMSTRUCT* item) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_COMMANDBTN; }
  BOOL IsSelectableAt(CPoint point) override;
  void ScaleControl(float fx, float fy) override;
  void SizeToContent() override;
  int OnControlProc(int, void*) override { return 0; }
  void OnRectChanged() override {}
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  CString GetBoundVariable() override;

  // The record's fields in table order, then the commands.
  static void SerializeLook(PROP_COMMANDBTN& record, CArchive& ar, int version, int build);

  // Drawing state as the next paint uses it (the gallery sets it).
  void SetDrawState(bool hovered, bool pressed, bool focused);
  void LoadPictures();
  void ComputeLookColours();
  // Copies the parent's pixels under the button (transparent looks).
  void CaptureBackground();

  PROP_COMMANDBTN m_cmd;
  CDIB m_bmpDefault;
  CDIB m_bmpHover;
  bool m_bHover = false;
  bool m_bPressed = false;
  bool m_bFocus = false;
  bool m_bDefault = false;
  int m_nAlignment = 3;
  CPoint m_ptPressedOffset{1, 1};
  // Normal, focus and hover/pressed background and text colours.
  COLORREF m_clrBack = 0, m_clrText = 0, m_clrFocusBack = 0, m_clrFocusText = 0, m_clrHoverBack = 0,
           m_clrHoverText = 0;
  // The parent's pixels under the button.
  CBitmap m_background;
  bool m_bHaveBackground = false;

 protected:
  void DrawBackground(CDC* dc, CRect& rect, bool hovered, bool pressed, bool focused);
  void DrawBorder(CDC* dc, CRect& rect, bool hovered, bool pressed);
  void DrawBitmap(CDC* dc, const CRect& rect, bool hovered, bool pressed, CRect* caption_area);
  void DrawCaption(CDC* dc, const CRect& rect, const CString& text, bool pressed);
  void DrawCapturedBackground(CDC* dc, const CRect& rect);
  void LeaveHover();
  // Old records' single command code as a command.
  static COMMAND ConvertLegacyCommand(int code, const CString& text, BOOL mini_screen);
};

class CTextButton : public CCommandBtn {
  DECLARE_SERIAL(CTextButton)
};

class CCmdButton : public CCommandBtn {
  DECLARE_SERIAL(CCmdButton)
};

// The display prefix of a command type ("Simulation : " ...); empty for
// types without one.
CString CommandTypeLabel(int type);
int ExecuteMultimediaCommand(CControl* window, CWnd* view, const COMMAND& command);
