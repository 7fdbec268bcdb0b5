#pragma once
// The tooltip kit: one tooltip window for many controls, each control a tool
// with a text of its own. Texts may carry "<br>" line breaks; any other
// markup is shown as it stands. A text is kept up to 600 characters. The
// owner hands its mouse messages over with RelayEvent; the tip shows after
// the hover delay on the layer's clock and goes when the pointer leaves the
// control or a button is pressed.
#include <vector>

#include "platform/framework/afxwin.h"

class CPPToolTip : public CWnd {
 public:
  static constexpr int max_text = 600;

  CPPToolTip() = default;
  ~CPPToolTip() override;

  // The tip window, owned by `parent`'s top-level window.
  BOOL Create(CWnd* parent, BOOL balloon = FALSE);
  // Adds (or replaces) `control`'s tool.
  void AddTool(CWnd* control, const char16_t* text);
  void AddTool(HWND control, const char16_t* text);
  void RemoveTool(HWND control);
  void RemoveAllTools();
  // The new text of `control`'s tool (added when it had none).
  void UpdateTipText(const char16_t* text, CWnd* control);
  void UpdateTipText(const char16_t* text, HWND control);
  // A message of the owner's loop: the mouse messages move and hide the tip.
  void RelayEvent(MSG* msg);
  // Milliseconds before a tip shows (TTDT_INITIAL) and the others.
  void SetDelayTime(DWORD which, int ms);
  int GetToolCount() const;

  // The text as the tip shows it: "<br>" made a line break, cut at max_text.
  static CString TipText(const char16_t* text);

 private:
  void note(HWND control);
  HWND owner_ = nullptr;
  std::vector<HWND> tools_;  // the controls with a tool, in the order added
};
