#pragma once
// CTChartWrapper: the graph controls' hold on the platform's chart
// component. A wrapper exists from the control's construction; the chart
// itself, with its child window, only once the control's window exists.
// Every operation on the chart goes through Chart(), which raises the
// component's error when there is none, so the callers that must survive
// a missing chart catch that one exception type.
#include <memory>
#include <vector>

#include "platform/chart/chart_ctrl.h"
#include "platform/framework/afxwin.h"

class CTChartWrapper {
 public:
  CTChartWrapper();
  ~CTChartWrapper();
  CTChartWrapper(const CTChartWrapper&) = delete;
  CTChartWrapper& operator=(const CTChartWrapper&) = delete;

  // The chart window as child `id` of `parent`, at `rect`, with `style`;
  // FALSE (and no chart) when it cannot be made.
  BOOL Create(CWnd* parent, UINT id, DWORD style, const CRect& rect);
  BOOL HasWindow() const;
  HWND GetSafeHwnd() const;
  // The chart; raises chart::chart_error when there is none.
  chart::CChartCtrl& Chart();

  // The component's repaint switch (its four settings in one).
  void SetAutoRepaint(BOOL on);

  // The chart's saved state (its template) as bytes, and loading one.
  std::vector<BYTE> ExportTemplate();
  void ImportTemplate(const std::vector<BYTE>& bytes);
  // Template files by a Windows-style path.
  void LoadTemplateFile(const CString& path);
  BOOL SaveTemplateFile(const CString& path);
  // The component's own save dialog for templates: the chosen path, empty
  // on Cancel.
  CString AskTemplatePath(CWnd* owner);

  // The two settings kept beside the template in the screen file, which a
  // template load must not take away: the legend shown (1) and the 3-D
  // view (2).
  BOOL GetOptionFlag(int which);
  void SetOptionFlag(int which, BOOL on);

  // Title lines (chart::title_id): a line, or raises chart_error when the
  // line is not there.
  CString TitleLine(int title, int line);
  void ClearTitle(int title);
  void AddTitleLine(int title, const CString& text);
  // Asks for a repaint when the chart repaints by itself (members changed
  // directly do not tell the chart).
  void Touch();

 private:
  std::unique_ptr<chart::CChartCtrl> m_chart;
};
