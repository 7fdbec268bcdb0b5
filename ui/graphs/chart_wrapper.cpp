/*
 * Owns the chart component and adapts it to the framework's types: rectangles, strings, byte
 * vectors and Windows-style paths. Create must succeed before anything that goes through Chart(),
 * which throws without a chart, whereas the window queries, SetAutoRepaint and Touch tolerate its
 * absence. Methods that change the chart's members directly end in Touch, so that the window is
 * redrawn.
 */
#include "ui/graphs/chart_wrapper.h"

#include "platform/files/paths.h"

CTChartWrapper::CTChartWrapper() = default;

CTChartWrapper::~CTChartWrapper() = default;

BOOL CTChartWrapper::Create(CWnd* parent, UINT id, DWORD style, const CRect& rect) {
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  auto chart = std::make_unique<chart::CChartCtrl>();
  if (!chart->Create(parent->GetSafeHwnd(), id)) return FALSE;
  // The component's Create takes only parent and id, so style and place follow here. WS_CHILD is
  // always added, whatever style the caller gives.
  HWND h = chart->GetSafeHwnd();
  ::SetWindowLongPtrW(h, GWL_STYLE, LONG_PTR(style | WS_CHILD));
  ::SetWindowPos(h, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // Ownership is taken only once the window exists. A failed call leaves m_chart as it was, and a
  // second successful one destroys the earlier chart.
  m_chart = std::move(chart);
  return TRUE;
}

BOOL CTChartWrapper::HasWindow() const { return m_chart && m_chart->GetSafeHwnd() ? TRUE : FALSE; }

HWND CTChartWrapper::GetSafeHwnd() const { return m_chart ? m_chart->GetSafeHwnd() : HWND{}; }

chart::CChartCtrl& CTChartWrapper::Chart() {
  if (!m_chart) throw chart::chart_error("the graph has no chart");
  return *m_chart;
}

void CTChartWrapper::SetAutoRepaint(BOOL on) {
  if (m_chart) m_chart->SetAutoRepaint(on != 0);
}

std::vector<BYTE> CTChartWrapper::ExportTemplate() {
  // The state string serves as a byte buffer; copying by iterators keeps any zero bytes inside it.
  const std::string state = Chart().SaveState();
  return std::vector<BYTE>(state.begin(), state.end());
}

void CTChartWrapper::ImportTemplate(const std::vector<BYTE>& bytes) {
  Chart().LoadState(std::string(bytes.begin(), bytes.end()));
}

namespace {

std::string native_for(const CString& path, bool create) {
  // An empty answer from the path lookup becomes a chart_error, for saving as well as loading, so
  // callers handle one exception type.
  const std::string native = plat_native_path(path.ToUtf8(), create);
  if (native.empty()) throw chart::chart_error("no such file: " + path.ToUtf8());
  return native;
}

}  // namespace

void CTChartWrapper::LoadTemplateFile(const CString& path) { Chart().LoadTemplate(native_for(path, false)); }

BOOL CTChartWrapper::SaveTemplateFile(const CString& path) { return Chart().SaveTemplate(native_for(path, true)); }

CString CTChartWrapper::AskTemplatePath(CWnd* owner) {
  const std::string chosen = Chart().AskTemplatePath(owner ? owner->GetSafeHwnd() : HWND{});
  return CString::FromUtf8(chosen);
}

BOOL CTChartWrapper::GetOptionFlag(int which) {
  chart::CChartCtrl& c = Chart();
  // Any number other than 1 selects the 3-D view, here and in SetOptionFlag.
  return (which == 1 ? c.legend_visible : c.view_3d) ? TRUE : FALSE;
}

void CTChartWrapper::SetOptionFlag(int which, BOOL on) {
  chart::CChartCtrl& c = Chart();
  (which == 1 ? c.legend_visible : c.view_3d) = on != 0;
  Touch();
}

CString CTChartWrapper::TitleLine(int title, int line) {
  const auto& lines = Chart().Title(title).lines;
  // With two lines, 0 and 1 are accepted; -1 and 2 raise the error.
  if (line < 0 || line >= int(lines.size())) throw chart::chart_error("no such title line");
  return CString(lines[size_t(line)].c_str());
}

void CTChartWrapper::ClearTitle(int title) {
  Chart().Title(title).lines.clear();
  Touch();
}

void CTChartWrapper::AddTitleLine(int title, const CString& text) {
  Chart().Title(title).lines.push_back(text.GetString());
  Touch();
}

void CTChartWrapper::Touch() {
  if (m_chart && m_chart->GetSafeHwnd() && m_chart->GetAutoRepaint())
    ::InvalidateRect(m_chart->GetSafeHwnd(), nullptr, FALSE);
}
