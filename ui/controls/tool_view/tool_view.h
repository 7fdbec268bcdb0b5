#pragma once
// The engine tool view: the output of one of the engine's analysis tools
// (or of one of the model's custom graphs) drawn by the engine into the
// control's window. The control keeps which tool and which variable, and
// asks the engine to run the tool into its window when it is sized,
// restyled, told that a run finished, or addressed by a command. A control
// with a variable of its own makes it the engine's workbench variable for
// the request and puts the previous one back.
#include "common/display_control_records.h"
#include "common/control_records.h"
#include "ui/controls/control.h"

class CControlDocument;

class CWBGraph : public CControl {
  DECLARE_SERIAL(CWBGraph)

 public:
  CWBGraph();
  ~CWBGraph() override;

  // A new tool view placed by the screen editor at `point`: 250 x 200
  // with a border.
  void PlaceAt(CPoint point);
  // An empty tool command into the window (the engine drops what it drew).
  void RefreshTool();
  // Runs the tool into the window (see the file's comment).
  void UpdateTool();
  // A command of the engine-tool kind on the tool view it names in `doc`
  // (else on the main screen).
  static int DoWBGraphCommand(const COMMAND& command, CControlDocument* doc);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"TrevikTool"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream&) override {}
  CString GetControlText() override;
  int GetControlType() override { return CTL_TREVIKTOOL; }
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int code, void* data) override;
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  CString GetBoundVariable() override { return m_tool.bUseWorkbenchVariable ? CString() : m_tool.strVariable; }

  PROP_TOOLVIEW m_tool;
  TOOLVIEW_REQUEST m_request;
  // Set while the control must not run its tool (being made or copied).
  BOOL m_bSuspended = 0;

 private:
  // Sends the request as it stands (engine operation 11).
  void SendRequest();
  // The tool command with `arg`, refreshed first.
  void RunTool(int arg);
};
