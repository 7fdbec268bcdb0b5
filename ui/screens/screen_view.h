#pragma once
// CScreenView: the window that shows a screen. A child of the host's frame
// embedding one CScreenDoc and parent of every control window of that
// screen; one main view lives for the life of the library (the host gets
// it with Dll_GetView), and the mini screens' and tab pages' views derive
// from it. It creates the control windows after a screen is loaded, passes
// on the engine's and the network's notices, scales, keeps the tooltips
// and the navigation history, answers the property editor and paints the
// background (screen_paint.cpp).
#include <memory>
#include <string>
#include <vector>

#include "common/control_records.h"
#include "ui/controls/control_view.h"
#include "ui/controls/dib.h"
#include "ui/screens/ctrl_tracker.h"
#include "ui/screens/screen_doc.h"

// The screen view's messages.
constexpr UINT WM_SCREEN_CLOSE_PROJECT = WM_USER + 20;
constexpr UINT WM_SCREEN_REGISTER = WM_USER + 21;
constexpr UINT WM_SCREEN_DESIGN_CHANGED = WM_USER + 26;
constexpr UINT WM_SCREEN_PROPERTIES = WM_USER + 50;

// The background's gradient: one band per step of the largest channel
// difference (rows for type 1, columns otherwise); nothing when the colours
// are equal.
void PaintScreenGradient(CDC* dc, const CRect& r, COLORREF first, COLORREF second, int type);
// The design grid: grey lines every `spacing` pixels, none at 0.
void PaintScreenGrid(CDC* dc, const CRect& r, int spacing);

// The box a listing request fills: its pName, when that is a window.
CWnd* ListingTarget(GENERALCONTAINER* container);

class CExternalDll;
class CRectItem;

class CScreenView : public CControlView {
  DECLARE_DYNCREATE(CScreenView)

 public:
  CScreenView();
  ~CScreenView() override;

  // The library's main screen view.
  static CScreenView* Main();
  // The library's shutdown: the main view goes (its window first).
  static void DeleteMain();

  CScreenDoc* GetScreenDoc() override { return &m_doc; }

  // --- what the core asks of the view
  CString GetDocTitle() const override { return m_doc.GetTitle(); }
  void SetDocTitle(const CString& title) override { m_doc.SetTitle(title); }
  int OpenScreen(const CString& path, int kind) override;
  int CreateScreen(const CString& name, int mini) override;
  int CreateEmptyScreenFile(const CString& path) override;
  void ResetControlIds() override;
  void CloseScreen() override;
  int RunDeactivationCommands() override { return m_doc.RunDeactivationCommands(); }
  int PromptSaveChanges() override { return m_doc.PromptSaveChanges(); }
  void CreateScreenControls(BOOL redraw) override;
  void SetFrameTitle(const CString& screen_name) override;
  LRESULT OnEngineNotify() override;

  // --- external-link objects (screen_external.cpp)
  // The project's object `name` in place of the screen (kinds 0 and 2) or
  // in a mini screen (kinds 1 and 6, or when a mini screen of that name is
  // open): 1, or 0 when the project has no such object.
  int OpenExternalLinkScreen(const CString& name, int kind) override;
  // The object shown here (if any) lets go of what it shows.
  void CloseExternalLinkScreen() override;
  void OpenStartupExternalLinks() override;
  void CloseMiniScreens() override;
  // Lets go of the object shown here and closes the frames of those shown
  // in mini screens.
  void ExternalLinksReleased() override;
  BOOL GetMacroTitle(CString* expanded) override;
  // The object this view shows instead of a screen; null when none.
  CExternalDll* m_pExternal = nullptr;

  // --- loading and broadcasts
  // The selection, the background picture and the tooltips forgotten.
  void ResetView();
  void RefreshAfterRun(BOOL partial);
  void RefreshGraphs();
  void RefreshTables();
  void NotifyToolViews();
  // Notification 100 to every control.
  void NotifyOpened();
  // The network library's notice of a variable's new value (its name and
  // the address of the value): every control refreshes itself.
  void NotifyNetworkUpdate(CString* name, float* value);
  // Every static frame reloads what it shows.
  void RefreshStaticForms();
  // The template and the linked controls again (the screen is marked
  // changed).
  void ReloadLinkedContent();
  int ReloadImageEverywhere(const CString& name);
  void SetDesignModeForControls(BOOL on);
  void Refresh();
  // Refresh, and in the designer hosts the Files pane rebuilt: the
  // "Refresh" command (32776) and F5.
  void RefreshWithFiles();
  // Update now, erase, invalidate.
  void RedrawNow();
  // The control windows stacked in the document's stacking order: made
  // again after a control is added.
  void StackControls();
  // Switches design mode (designer hosts): 1 when switched.
  int SwitchDesignMode(BOOL on);
  int UnlockForDesign(int prompt_id);
  // Protect screen (32846), String Table (32770), Reload scripts (32928)
  // and context help (57669), and their menu states: TRUE when taken.
  BOOL OnScreenCommand(UINT id, int code, void* extra);
  // The grid (32778), Properties (32819, 32771), Refresh (32776), Print and
  // Print Preview (57607, 57609): TRUE when `id` is one of them.
  BOOL OnViewCommand(UINT id);
  // The help context of the control at `point`: its id; -1 for none, or
  // when the project has no help file.
  LRESULT OnHelpHitTest(CPoint point);
  // Context help was chosen: the next click asks for a control's help.
  bool m_bContextHelp = false;
  // A message of the host's loop in context-help mode: a left click in the
  // view asks for the help of the control under it and is taken (the
  // message becomes WM_NULL); a right click or Escape leaves the mode.
  BOOL FilterContextHelp(MSG* message);

  // --- the property editor (screen_properties.cpp)
  // The properties command in the property sheet. Edit > Properties
  // (32771, `by_selection`) shows in design mode the selected control (see
  // PropertiesTarget); the menus on the screen and a double click (32819)
  // show what they were opened on: the focused control, selected alone, or
  // the screen itself. With nothing selected Edit > Properties does the
  // same.
  void OnEditProperties(BOOL by_selection);
  // The control that the design-mode commands on "the selected control"
  // take, over the main view and the mini screens' views: the selected
  // control that has the focus, else the newest selected (the reference of
  // the alignment commands); null when nothing is selected. `owner`, when
  // given, gets the view that selected it.
  CControl* PropertiesTarget(CScreenView** owner);
  // Shows the sheet (designer hosts; graphs only in the player) with
  // `object` of type `kind`.
  void ShowPropertySheet(CWnd* object, UINT kind);
  void SendToPropertyEditor(CWnd* object, UINT kind);
  // The control of `id` on this screen selected and shown in the sheet (a
  // linked slider's "Select Master"): 1 when there is one.
  int SelectControlById(int id);
  // The sheet lets go of the records of this screen's objects (they are
  // about to go): it shows "No selection", unless what it shows lies
  // outside this view and lives on (a tab control whose page view goes).
  void ForgetPropertyObject();

  // --- scaling
  int ApplyScaleFactors();
  int FitControlsToWindow();
  // The factors the runtime player scales this screen's controls and shapes
  // by (1 and 1 in the other hosts).
  void ScaleFactors(float* fx, float* fy);

  // --- listings (the property editor's and the project's requests)
  // One line per control of the screen file `name` ("Slider  Control, 7")
  // added to the list box `list`; 1.
  static int ListControlsOfScreenFile(const CString& name, CWnd* list);
  // This screen's and the mini screens' controls of `category` added to the
  // container's box (pName); category 7 is the project's string variables.
  // Tells when there are none; 1.
  int FillControlComboByKind(int category, GENERALCONTAINER* container);
  // Opens the newest name of the back (forward) history through the core,
  // which records the way back; 1.
  int OnNavigateBack();
  int OnNavigateForward();
  // Back and Forward are offered when their history holds a name and the
  // project allows navigation.
  BOOL CanNavigate(BOOL back);

  // --- tooltips
  void RebuildToolTips();
  void AddToolTipFor(CControl* control);
  // The control's tool again, with the text it has now.
  void UpdateToolTipFor(CControl* control);
  int RelayToolTipMessage(MSG* message);
  int ToolTipCount() const { return int(m_tips.size()); }

  // --- focus
  // Tab order: 1 moved (or no controls), 0 none in the order, -1 after
  // focusing the first.
  int FocusNextControl(BOOL backwards, CControl* current);
  static int SortControlsByTabOrder(BOOL drop_unordered, CControlsArray& controls,
                                    CArray<CControl*, CControl*>& out);

  // --- design-mode editing (screen_design*.cpp)
  // The selection of controls (designer hosts; made when first needed).
  CCtrlTracker* GetTracker();
  // Selects a control (Shift or Ctrl in `flags` keep the others); with
  // `track` the tracker then follows the press being handled. Temporary
  // controls are not selected.
  void SelectControl(CControl* control, UINT flags, BOOL track);
  // Empties the selection; unless `keep_draw_object`, the current shape is
  // deselected too; then the embedded item.
  void ClearSelection(BOOL keep_draw_object = FALSE);
  void DeselectItem();
  // What the marks of a selected item at `item` cover: its frame and the
  // handles outside it.
  CRect ItemMarkArea(CRect item) const;
  void SelectItemAt(CPoint point);
  // Every non-temporary control whose top-left corner lies in `rect`.
  void SelectInRect(const CRect& rect);
  // Escape and leaving design mode: no selection, no pending insert, the
  // select tool.
  void CancelTools();
  // Places the pending insert at `point`: 1 when a control was added.
  int InsertControl(CPoint point);
  // The design-mode handling of a left press at a point of the view.
  void OnDesignLButtonDown(UINT flags, CPoint point);
  // A control drawn without a window of its own that takes a press at the
  // view's point (the pointer passes through its window there); null when
  // none.
  CControl* ControlTakingPressAt(CPoint point);
  BOOL OnDesignContextMenu(CWnd* window, CPoint screen_point);
  // A control taking the press at the point opens its own properties; an
  // embedded item under the point runs its verb (which fails without a
  // server); elsewhere the properties command.
  void OnDesignDoubleClick(UINT flags, CPoint point);
  // Keys in design mode (key down or up, `flags` the message's lParam):
  // TRUE when used.
  BOOL OnDesignKey(UINT message, UINT key, LPARAM flags);
  BOOL OnDesignSetCursor();
  // The editing commands and their menu states (design mode only).
  BOOL OnDesignCommand(UINT id);
  BOOL OnDesignCommandUI(UINT id, CCmdUI* ui);
  void OnMenuCommand(UINT command, CControl* control) override;
  // Clipboard (the design state's list; nothing reaches the system's).
  void CopySelection();
  void CutSelection(BOOL ask);
  void PasteClipboard();
  // Deletes the selected item, shape or controls; with `ask` after the
  // confirmation. TRUE when something was deleted.
  BOOL DeleteSelection(BOOL ask);
  // Aligns or sizes the selection to its first control (32829-32834,
  // 32837-32839): TRUE when this view had a selection.
  BOOL AlignSelection(UINT command);
  BOOL SpaceSelection(BOOL across);
  // The Tab order dialog's number for every selected control.
  void SetSelectionTabOrder();
  // The find-and-replace dialog over the selected controls' texts.
  void ReplaceInSelection();
  // Replaces `find` by `replace` in the texts a control offers; the number
  // of texts changed.
  static int ReplaceControlTexts(CControl* control, const CString& find, const CString& replace, BOOL match_case);
  void SetSelectionFont();
  // The embedded item selected in design mode (null for none).
  CRectItem* m_pSelectedItem = nullptr;

  // --- painting (screen_paint.cpp)
  void OnPaint();
  void PaintBackground(CDC* dc, const CRect& client);
  // The background picture (loaded on the first paint after it was
  // emptied).
  CDIB m_background;
  // The off-screen bitmap the background is composed in, kept between
  // paints, and its size.
  CBitmap m_offScreen;
  CSize m_offScreenSize;

  // --- state
  CPoint m_ptLastRightClick;
  int m_nLockState = 0;  // 0 no password, 1 locked, 2 unlocked
  int m_bBusy = 0;
  // A network-library screen or mini-screen hook: the mini-screen manager
  // fills it (open a mini screen by name: 1 when shown).
  static int (*s_openMiniScreen)(const CString& name);
  // Draws the embedded items (the items' own module fills it).
  static void (*s_drawItems)(CScreenView* view, CDC* dc);

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  CScreenDoc m_doc;

 private:
  LRESULT OnPropertyExchange(WPARAM wparam);
  LRESULT OnCloseProjectScreens();
  void OnRegister();
  int Save(UINT command);
  void ScaleDrawObjects(float fx, float fy);

  HWND m_hToolTip = nullptr;
  std::vector<std::u16string> m_tips;
  std::unique_ptr<CCtrlTracker> m_pTracker;
};
