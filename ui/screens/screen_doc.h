#pragma once
// CScreenDoc: one screen in memory (background, controls, drawn shapes,
// embedded items, settings, command lists, password) and its screen file.
// A screen file is a compound file whose "Contents" stream holds the
// screen's record (screen_file.cpp) with the embedded items' storages
// beside it. Every screen view (the main one, each mini screen and tab
// page) embeds one; temporary documents read other screens' settings,
// controls or drawn shapes (templates, linked controls, listings).
#include <cstdint>
#include <vector>

#include "common/screen_settings.h"
#include "platform/framework/afx_ole_doc.h"
#include "platform/framework/afx_tracker.h"
#include "ui/controls/control_document.h"
#include "ui/screens/draw_objects.h"
#include "ui/screens/screen_password.h"

class CScreenView;

// The version pair screen files are written with.
constexpr uint32_t SCREEN_FILE_VERSION = 51;
constexpr uint32_t SCREEN_FILE_BUILD = 468;

class CScreenDoc : public COleDocument, public CControlDocument {
  DECLARE_DYNCREATE(CScreenDoc)

 public:
  CScreenDoc();
  ~CScreenDoc() override;

  // --- state
  // The settings to their defaults, the window rectangle (100, 100, 400,
  // 300), no password, the template not loaded.
  void ResetContents();
  // Every embedded item, control (its window first) and drawn shape goes,
  // then ResetContents.
  void RemoveAllContents();
  // The framework's emptying step empties the whole screen, so that a read
  // that fails leaves nothing half-read behind.
  void DeleteContents() override;
  BOOL IsModified() const override;
  void SetModifiedFlag(BOOL modified = TRUE) override;
  COLORREF GetScreenFillColour() const override { return m_settings.FillColour; }
  BOOL UsesDefaultFill() const override { return m_settings.fDefaultClr == 1; }
  BOOL UsesStringTable() const override { return m_settings.fStringTable != 0; }
  PROP_SCREEN* GetScreenSettings() { return &m_settings; }
  // The template's settings when this screen copies its background, else
  // its own (painting uses this record).
  PROP_SCREEN* GetEffectiveScreenSettings();
  BOOL IsMiniScreen() const { return m_settings.nScreenKind >= 1 && m_settings.nScreenKind <= 3; }

  // --- files
  // Finds a screen file by name in the project and opens it: 1, else 0.
  int OpenScreen(const CString& name, BOOL as_mini_screen);
  // The quiet lookup of temporary documents: 1 opened, else 0.
  int OpenScreenByName(const CString& name, int network_kind);
  // Reads the file by the project's open mode (disk, package, network).
  virtual BOOL OpenDocumentFile(const CString& path, int network_kind);
  // Reads a screen file held in memory: TRUE, else FALSE and the document
  // empty.
  BOOL LoadScreenFromMemory(const void* bytes, size_t size, const CString& path = CString());
  // The file's major version; 1 when it is not a readable screen file.
  static uint32_t ReadFileVersion(const CString& path);
  // Refuses (after saying so) while no screen is open: the project's screens
  // were closed, which emptied the document but left its path.
  BOOL OnSaveDocument(const char16_t* path) override;
  // Whether the document holds a screen: false from the closing of the
  // project's screens until a screen is read again.
  BOOL HoldsScreen() const { return !m_bClosed; }
  void MarkClosed() { m_bClosed = TRUE; }
  // Saves (the outer document's when there is one; Save As without a
  // path): TRUE when saved.
  BOOL SaveOuterDocument();
  BOOL SaveAs();
  // "Save changes to %1?" in the designer hosts: 6 Yes, 7 No, 2 Cancel.
  int PromptSaveChanges();
  // A new screen file in the project's screens (or mini screens) folder: 1,
  // else 0 after the message.
  int CreateScreen(const CString& name, BOOL as_mini_screen);
  // An empty screen file at `path`: 1, else 0 after the message.
  static int CreateEmptyScreenFile(const CString& path);
  // The screen file's record.
  void Serialize(CArchive& ar) override;

  // Packs the project into "<project>.dpk" in its folder, with the files
  // chosen in the publish dialog (command 32915).
  void Publish();

  // --- contents
  CDrawObjsArray& DrawObjects() { return m_drawObjects; }
  void AddDrawObject(CObject* object);
  // Index of a shape in this screen's list, or -1.
  int IndexOfDrawObject(const CDrawObj* shape) const;
  // Deletes the shape from this screen (1); a shape not here is looked for
  // on the mini screens unless this is one (0 when not found).
  int RemoveDrawObject(CDrawObj* shape);
  // The first shape whose rectangle, grown by 2 pixels, holds the point;
  // it becomes the current shape. Null when none.
  CDrawObj* DrawObjectAt(CPoint point);
  // Removes `control` from this screen, else from its tab pages, else
  // (unless `this_screen_only`) from the mini screens; 1 when removed. The
  // control is not deleted.
  int RemoveControlFromScreens(CControl* control, BOOL this_screen_only);
  // Every control (the same objects) appended to `out`.
  void CopyControlsTo(CArray<CControl*, CControl*>& out);
  // CControl::OnControlProc (a, b) on every control, then the mini
  // screens; 1.
  int PassControlProc(int a, void* b);
  // Group boxes and frames first, then graphs, tab controls and tables,
  // then the rest, each group in its order.
  // The controls bottom to top as a loaded screen stacks them: frames,
  // then graphs, tab controls and tables, then the rest, each group in the
  // list's order.
  std::vector<CControl*> StackingOrder();
  void NormaliseZOrder();
  // The title through the text processing of control texts.
  CString GetProcessedTitle();

  // --- command lists, template, linked content
  int RunActivationCommands();
  int RunDeactivationCommands();
  void LoadTemplateSettings();
  // The linked controls and what the template lends (controls, drawn
  // shapes), made in `view` (null: the main view); 1.
  int LoadLinkedContent(BOOL keep_existing, CScreenView* view);
  void ForgetTemplate() { m_bTemplateLoaded = FALSE; }

  // --- password
  BOOL HasPassword() const { return !m_password.IsEmpty(); }
  // TRUE when the screen may be used; state 0 no password, 1 locked, 2
  // unlocked.
  BOOL CheckPassword(int* state, int prompt_id);
  // Changes the password after the old one is given; 1.
  int SetPassword(int* state, BOOL unlocked);
  // Sets the password directly (the property editor's dialog result and
  // tests); empty removes it.
  void ChangePassword(const CString& clear_text, BOOL ask_in_player);
  const screen_password& GetPasswordRecord() const { return m_password; }

  // --- fields
  CRect m_rectWindow{100, 100, 400, 300};
  CRect m_rectPlayerWindow{100, 100, 400, 300};
  BOOL m_fAskInPlayer = 0;
  BOOL m_bOpened = 0;
  BOOL m_bClosed = 0;
  // The document a tab page's screen belongs to; marks and saves go there.
  CScreenDoc* m_pOuterDocument = nullptr;
  CRectTracker* m_pItemTracker = nullptr;
  // The template screen's settings, filled on demand.
  PROP_SCREEN m_templateSettings;

 private:
  void SerializeStore(CArchive& ar);
  void SerializeLoad(CArchive& ar);
  int RunCommandList(const PROP_COMMANDBTN& list);
  // The path of a screen file found by name, or empty after the message.
  CString LocateScreen(const CString& name, BOOL as_mini_screen);
  // The read failed: the document is emptied and the message shown.
  // "Invalid file." with the file's path (when known).
  void ReportReadFailure(const CString& path);

  PROP_SCREEN m_settings;
  screen_password m_password;
  BOOL m_bTemplateLoaded = 0;
  CDrawObjsArray m_drawObjects;
};

// The host kinds that matter to screens.
bool IsDesignerHost(int app_type);
bool IsRuntimePlayer(int app_type);
bool IsPluginHost(int app_type);
bool ShowsNoScreens(int app_type);
