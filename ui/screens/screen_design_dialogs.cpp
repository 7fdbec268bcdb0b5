// The screen editor's commands that ask first: the Tab order of the
// selected controls and find-and-replace in their texts.
#include "ui/controls/control.h"
#include "ui/controls/editor_dialogs/find_replace.h"
#include "ui/controls/editor_dialogs/tab_order_dialog.h"
#include "ui/screens/screen_view.h"

void CScreenView::SetSelectionTabOrder() {
  CCtrlTracker* tracker = GetTracker();
  if (!tracker || tracker->IsEmpty()) return;
  CDlgSelectTabOrder dialog(this);
  if (dialog.DoModal() != IDOK) return;
  for (int i = 0; i < tracker->GetCount(); ++i) {
    CControl* c = tracker->GetAt(i);
    c->m_prop.nClipboardIndex = dialog.m_nTabOrder;
    c->MarkDocumentModified();
  }
}

void CScreenView::ReplaceInSelection() {
  CCtrlTracker* tracker = GetTracker();
  if (!tracker || tracker->IsEmpty()) return;
  CFindReplace dialog(this);
  if (dialog.DoModal() != IDOK || dialog.m_strFind.IsEmpty()) return;
  for (int i = 0; i < tracker->GetCount(); ++i)
    ReplaceControlTexts(tracker->GetAt(i), dialog.m_strFind, dialog.m_strReplace, dialog.m_bCaseSensitive);
}
