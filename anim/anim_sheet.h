#pragma once
// The modal property sheet of an animation kind: its own pages first, the
// General page last. The pages hold copies of the kind's settings; `commit`
// copies them back into the kind when the sheet closes with OK and every
// time Apply is pressed, so Cancel leaves the kind as it was (or as the last
// Apply left it). The sheet is modal over `parent` (the property sheet that
// asks for it), which has the activation back once it closes.
#include <functional>

#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"

class CAnimSheet : public CPropertySheet {
 public:
  CAnimSheet(const char16_t* caption, CWnd* parent, std::function<void()> commit);
  // Runs the sheet in the plug-in's module state (its templates are the
  // plug-in's); IDOK or IDCANCEL.
  INT_PTR Run();
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 private:
  std::function<void()> commit_;
};
