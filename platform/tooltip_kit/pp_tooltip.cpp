// The tooltip kit over the layer's tooltip control: each control is a
// TTF_IDISHWND tool of the owner window, so its whole area is the tool.
#include "platform/tooltip_kit/pp_tooltip.h"

#include <algorithm>
#include <string>

#include "platform/win32/tooltips.h"

namespace {

// Drives one tooltip window through messages, identifying each tool by the owner window and the
// control's handle. AddTool and UpdateTipText convert the text with TipText and register the tool,
// and note remembers the control so that RemoveAllTools can delete the tools one by one. Create
// has to succeed first: without a window, adding, updating and removing tools does nothing. After
// that the owner passes its mouse messages to RelayEvent.
TTTOOLINFOW tool_of(HWND owner, HWND control) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  return ti;
}

}  // namespace

CPPToolTip::~CPPToolTip() {
  // The window may already be gone, for instance destroyed together with its owner, so the handle
  // is checked first.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

CString CPPToolTip::TipText(const char16_t* text) {
  std::u16string out;
  if (text) {
    const std::u16string_view in(text);
    // The limit counts characters written, not read: "<br />" takes six from the input but uses up
    // one of the limit.
    for (size_t i = 0; i < in.size() && out.size() < size_t(max_text);) {
      // "<br>", "<br/>" and "<br />" in any case.
      if (in[i] == u'<') {
        size_t j = i + 1;
        // Setting bit 0x20 turns 'B' into 'b' and leaves 'b' alone. A position past the end gives
        // NUL, so a text that ends in "<b" is not taken for a tag.
        auto lower = [&](size_t k) { return k < in.size() ? char16_t(in[k] | 0x20) : u'\0'; };
        if (lower(j) == u'b' && lower(j + 1) == u'r') {
          j += 2;
          while (j < in.size() && in[j] == u' ') ++j;
          if (j < in.size() && in[j] == u'/') ++j;
          // For "a<BR/>b", i is 1 and j has reached 5 here; a newline is written and reading
          // resumes at 6. Without the closing '>' i has not moved, so the '<' is copied below as
          // ordinary text.
          if (j < in.size() && in[j] == u'>') {
            out.push_back(u'\n');
            i = j + 1;
            continue;
          }
        }
      }
      out.push_back(in[i++]);
    }
  }
  return CString(out.c_str());
}

BOOL CPPToolTip::Create(CWnd* parent, BOOL /*balloon*/) {
  if (m_hWnd) return FALSE;
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, owner, nullptr, nullptr, nullptr);
  if (!tip) return FALSE;
  Attach(tip);
  owner_ = owner;
  // Lines break only where the text says.
  SendMessage(TTM_SETMAXTIPWIDTH, 0, -1);
  return TRUE;
}

void CPPToolTip::AddTool(CWnd* control, const char16_t* text) { AddTool(control ? control->GetSafeHwnd() : nullptr, text); }

void CPPToolTip::AddTool(HWND control, const char16_t* text) {
  if (!m_hWnd || !control) return;
  // Has to live until the SendMessage below returns, since lpszText points into it.
  const CString shown = TipText(text);
  TTTOOLINFOW ti = tool_of(owner_, control);
  ti.lpszText = const_cast<LPWSTR>(static_cast<const char16_t*>(shown));
  SendMessage(TTM_ADDTOOLW, 0, LPARAM(&ti));
  note(control);
}

void CPPToolTip::RemoveTool(HWND control) {
  if (!m_hWnd) return;
  TTTOOLINFOW ti = tool_of(owner_, control);
  SendMessage(TTM_DELTOOLW, 0, LPARAM(&ti));
  tools_.erase(std::remove(tools_.begin(), tools_.end(), control), tools_.end());
}

void CPPToolTip::RemoveAllTools() {
  if (!m_hWnd) return;
  // Hides a tip that is showing before its tool is deleted.
  SendMessage(TTM_POP);
  for (HWND control : tools_) {
    TTTOOLINFOW ti = tool_of(owner_, control);
    SendMessage(TTM_DELTOOLW, 0, LPARAM(&ti));
  }
  tools_.clear();
}

void CPPToolTip::UpdateTipText(const char16_t* text, CWnd* control) {
  UpdateTipText(text, control ? control->GetSafeHwnd() : nullptr);
}

void CPPToolTip::UpdateTipText(const char16_t* text, HWND control) {
  if (!m_hWnd || !control) return;
  const CString shown = TipText(text);
  TTTOOLINFOW ti = tool_of(owner_, control);
  ti.lpszText = const_cast<LPWSTR>(static_cast<const char16_t*>(shown));
  // Adding an existing tool replaces it (text included); a shown tip
  // takes the new text at once.
  SendMessage(TTM_ADDTOOLW, 0, LPARAM(&ti));
  note(control);
  SendMessage(TTM_UPDATETIPTEXTW, 0, LPARAM(&ti));
}

void CPPToolTip::RelayEvent(MSG* msg) {
  if (!m_hWnd || !msg) return;
  switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SendMessage(TTM_RELAYEVENT, 0, LPARAM(msg));
      break;
    default:
      break;
  }
}

void CPPToolTip::SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, LPARAM(ms)); }

int CPPToolTip::GetToolCount() const { return m_hWnd ? int(SendMessage(TTM_GETTOOLCOUNT)) : 0; }

void CPPToolTip::note(HWND control) {
  // Adding a control again replaces its tool, so it is listed once; a duplicate would make
  // RemoveAllTools delete the same tool twice.
  if (std::find(tools_.begin(), tools_.end(), control) == tools_.end()) tools_.push_back(control);
}
