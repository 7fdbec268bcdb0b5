#pragma once
// CControl: the base of every object on a screen. A child window of the
// screen view carrying the general property block (PROP_CONTROL) that the
// property editor edits in place, the record every control writes into the
// screen file, and the virtual operations through which the screen, the
// command interpreter and scripts drive every kind of control.
#include <ostream>

#include "common/control_records.h"
#include "platform/framework/afxwin.h"

class CControlDocument;

// Control type codes (GetControlType); the property editor chooses its
// pages by the same number.
enum control_type : int {
  CTL_NONE = 0,
  CTL_SCREEN = 1,
  CTL_CHECKBUTTON = 2,
  CTL_COMMANDBTN = 3,
  CTL_DROPLIST = 4,
  CTL_EDITBOX = 5,
  CTL_GRAPH = 6,
  CTL_GROUPBOX = 7,
  CTL_MODELVIEW = 8,
  CTL_RADIOBUTTON = 9,
  CTL_SLIDER = 10,
  CTL_STATICFRAME = 11,
  CTL_STATICTEXT = 12,
  CTL_TREVIKTOOL = 13,
  CTL_ANIMATION = 14,
  CTL_CUSTOM = 15,
  CTL_TABCONTROL = 16,
  CTL_MULTIMEDIA = 17,
  CTL_LISTBOX = 18,
  CTL_LINKED = 19,
  CTL_TABLE = 20,
  CTL_DELVOGRAPH = 21,
  CTL_SCREEN2 = 22,
};

// The property exchange with the property editor: wParam 1 re-applies the
// block, anything else asks for its address.
constexpr UINT WM_CONTROL_PROPERTIES = WM_USER + 50;
// A press in design mode, to the parent: wParam the control, lParam the
// type code in the high word and the key flags in the low one.
constexpr UINT WM_CONTROL_DESIGN_CLICK = WM_USER + 25;
// A control's tooltip text changed, to the parent (the screen view, whose
// tooltip shows it): wParam the control.
constexpr UINT WM_CONTROL_TOOLTIP_CHANGED = WM_USER + 31;

// The screen editor's label for a type ("Slider  Control, %d" ...); empty
// for codes without one.
const char16_t* ControlTypeLabel(int type);

class CControl : public CWnd {
  DECLARE_DYNAMIC(CControl)

 public:
  CControl();
  ~CControl() override;

  // --- framework overrides
  void Serialize(CArchive& ar) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override { return CWnd::OnCommand(wparam, lparam); }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // --- the control's own virtual operations
  virtual BOOL EnableControl(BOOL enable);
  virtual BOOL EnableControlWindow(BOOL enable);
  virtual BOOL CreateHostedControl(DWORD ex_style, const char16_t* cls, const char16_t* text, DWORD style,
                                   const RECT& rect, CWnd* parent, UINT id) = 0;
  virtual BOOL RedrawControl(const RECT* rect, HRGN region, UINT flags);
  virtual CWnd* GetParentWindow();
  virtual BOOL MoveControl(const CRect& rect, BOOL snap);
  virtual BOOL ApplyPosition(BOOL repaint);
  virtual void ReleaseBackground() {}
  // What the control draws onto its screen's background while the screen
  // paints (frames, group boxes, a slider's capture of what lies behind).
  virtual void DrawOnBackground(CDC*) {}
  virtual BOOL ReloadImage(const CString&) { return TRUE; }
  virtual BOOL OnVariableChanged(const CString&) { return TRUE; }
  virtual BOOL IsControlValid() = 0;
  virtual CString GetTypeName() = 0;
  virtual int SetControlProperty(GENERALCONTAINER* container);
  virtual BOOL GetControlProperty(GENERALCONTAINER* container);
  virtual BOOL ToggleEnabled();
  virtual CRect GetControlRect() const;
  virtual void CopyProperties(CControl* target, BOOL offset, int dx, int dy);
  virtual BOOL CreateControlWindow(CWnd* parent, const char16_t* cls);
  virtual BOOL CreatePlainWindow(CWnd* parent, const char16_t* cls);
  BOOL CreateOwnWindow(CWnd* parent, const char16_t* cls, bool plain);
  virtual void DrawControlItem(DRAWITEMSTRUCT*) {}
  virtual void WriteXml(std::ostream& out);
  virtual CString GetControlText() { return m_prop.strWindowText; }
  virtual int GetControlType() = 0;
  virtual HBRUSH OnControlColor(CDC*) { return nullptr; }
  virtual BOOL IsSelectableAt(CPoint) { return TRUE; }
  virtual void ScaleControl(float fx, float fy);
  virtual void SizeToContent() {}
  virtual void SetDesignMode(BOOL design) { bDesignMode = design; }
  virtual int OnControlProc(int code, void* data) = 0;
  virtual void SerializeLegacy(CArchive& ar) = 0;
  virtual DWORD GetControlStyle() { return m_prop.dwStyle; }
  // Whether the control's window draws only its own marks and lets the
  // screen show through the rest, whatever its record says: its window is
  // then transparent to the painting, so each paint of it paints the screen
  // beneath first (the record keeps the user's choice).
  virtual bool ShowsScreenBeneath() { return false; }
  virtual void RegisterInGroup();
  virtual void OnRectChanged() = 0;
  virtual void ApplyStyles(BOOL quiet);
  virtual int PrepareBackground() = 0;
  virtual int UpdateOthers(int code);
  // Every field to its default before a load or a placement.
  virtual void ResetDefaults();
  // Sliders take part in sum groups: their value and the variable they set.
  virtual BOOL GetSumValue(float* value, CString* variable);
  // The model variable the control is bound to (tooltip descriptions).
  virtual CString GetBoundVariable() { return CString(); }
  // The texts of the control's items (combo and list boxes), which the
  // screen's string-table export replaces by their numbers; null for
  // controls without items.
  virtual CStringArray* GetItemTexts() { return nullptr; }

  // --- identity, state and helpers
  void AssignControlId();
  static void ReserveControlId();
  static void ResetControlIdCounter(int next = 500);
  static int PeekControlIdCounter();
  void SetControlId(int id) { nControlID = id; }
  PROP_CONTROL* GetPropertyBlock() { return &m_prop; }
  BOOL IsDesignMode() const;
  BOOL IsDisabledForInput() const { return bDesignMode ? FALSE : bDisabled; }
  BOOL IsTemporary() const { return bTemporary; }
  void SetTemporary(BOOL temporary) { bTemporary = temporary; }
  void SetToolTipText(const CString& text, BOOL quiet);
  void MarkDocumentModified();
  CControlDocument* GetDocument();
  void RedrawParentArea(const CRect* rect);
  CSize MeasureText(const CString& text, CFont* font);
  CRect& GetLocalRect(CRect& rect) const;
  // Applies the position and size to the fields without moving a window.
  void SetRectFields(const CRect& rect);
  // The tooltip shown for this control (string table, description, wrap).
  void GetToolTipText(CString& text);

  // --- fields outside the block
  int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
  struct design_rect {
    int left = 0, top = 0, width = 0, height = 0;
  } rectDesign;
  int nControlID = 1;
  PROP_CONTROL m_prop;
  BOOL bTemporary = 0;
  int nSourceID = -1;
  BOOL bDesignMode = 0;
  BOOL bDisabled = 0;
  BOOL bHosted = 0;
  BOOL bClosing = 0;
  BOOL bUpdatesEnabled = 1;
  // The screen document that holds the control (set when it is added).
  CControlDocument* m_pDocument = nullptr;

 protected:
  // The base record (the part every control writes first).
  void SerializeBase(CArchive& ar);
  // The base lines of the XML description (up to </general>).
  void WriteXmlBase(std::ostream& out);
  // Reads the update-others default "<prefix>bUpdateOthers" of section
  // "Controls" into the block.
  void ReadUpdateOthersDefault(const char16_t* prefix, int fallback);
  // The window's extended style: the record's, transparent when the
  // control shows the screen beneath.
  DWORD WindowStyleEx();
  // Shows the design menu or hands the click on.
  LRESULT HandleMouse(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
};

// Process-wide state of the controls.
struct control_globals {
  CString decimal_separator = u".";
  CString thousands_separator = u",";
  bool separators_read = false;
  bool shift_held = false;
  bool button_busy = false;  // a command button is running its list
  int range_warning = 0;     // edit boxes: one warning per notification pass
};
control_globals& ControlGlobals();
// Reads the locale separators once (HKCU "Control Panel\International").
void ReadLocaleSeparators();

// How far round a selected control its marks reach in design mode (the
// hatched border and the handles' outer half, drawn by the parent): what
// goes and comes when it moves.
constexpr int CONTROL_MARK_DEPTH = 5;

// Snapping of one coordinate by the profile values "SnapTo" and "SnapSize"
// of section "General".
int SnapCoordinate(int v);

// Pieces of `text` between occurrences of `separator`, the last one too.
int SplitString(const CString& text, char16_t separator, CStringArray* out);
// The comma-separated items of a list (between the first "(" and ")" when
// bracketed); commas inside double quotes do not cut.
int SplitList(const CString& text, BOOL bracketed, CStringArray* out);

// Runs `text` (or the control's script when the text is empty) through the
// script manager; -1 when there is nothing to run or no manager.
int RunControlScript(CControl* control, const CString& text);
// Shows (0), hides (1), enables (2) or disables (3) the control with this
// ID (or source ID) on the main screen; 0 when none has it.
int ShowControlById(int id, int action);
// The control becomes the last clicked one of its group.
void MarkLastClicked(CControl* control);
// The group owner notifies its members and itself with 101; -1 when the
// owner is not found.
int RefreshSumGroup(CControl* control);
// The loaded runs' names (engine operation 5).
int GetRunList(CStringArray* runs);
// Queues a sound file on the sound player.
int PlayControlSound(const CString& name);
