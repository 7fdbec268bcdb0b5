// A screen's command lists, its template, its linked controls and its
// password (see screen_doc.h).
#include <cstdlib>

#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

// Runs a screen's activation and deactivation commands, borrows settings, controls and drawn
// shapes from its template, copies in linked controls, and checks or changes the screen's
// password. Other screens are read through short-lived CScreenDoc objects, so whatever must
// outlive them is copied or moved out first. The template's settings are read once into
// m_templateSettings and reused until m_bTemplateLoaded is cleared. Borrowed controls are marked
// temporary and borrowed shapes m_bFromTemplate, which is how LoadLinkedContent finds the old ones
// to remove.
int CScreenDoc::RunCommandList(const PROP_COMMANDBTN& list) {
  if (IsDesignMode()) return 0;
  // A copy: a command may open another screen and empty this one.
  const PROP_COMMANDBTN commands = list;
  for (INT_PTR i = 0; i < commands.commands.GetSize(); ++i) {
    const int result = CCommandBtn::DoCommand(commands.commands[i], nullptr);
    // A result of 0 or less ends the list unless bContinueIfFalse is set: with results 1, 0, 1 the
    // third command runs only when it is set.
    if (result <= 0 && !commands.bContinueIfFalse) break;
  }
  // The length of the list, not the number of commands run: a list of three that stops after its
  // first still gives 3.
  return int(commands.commands.GetSize());
}

int CScreenDoc::RunActivationCommands() {
  int count = RunCommandList(m_settings.cmdActivation);
  if (m_settings.fUseTemplate == 1 && (m_settings.fCopyActivation == 1 || m_settings.fCopyAll == 1)) {
    LoadTemplateSettings();
    count += RunCommandList(m_templateSettings.cmdActivation);
  }
  return count;
}

int CScreenDoc::RunDeactivationCommands() {
  int count = RunCommandList(m_settings.cmdDeactivation);
  if (m_settings.fUseTemplate == 1 && (m_settings.fCopyDeactivation == 1 || m_settings.fCopyAll == 1)) {
    LoadTemplateSettings();
    count += RunCommandList(m_templateSettings.cmdDeactivation);
  }
  return count;
}

void CScreenDoc::LoadTemplateSettings() {
  // A template switched on before one is chosen has nothing to load yet.
  if (m_bTemplateLoaded || m_settings.fUseTemplate == 0 || m_settings.strTemplateScreen.IsEmpty()) return;
  // Set before the read, so a template that cannot be opened is not tried again at each call;
  // ForgetTemplate allows another try.
  m_bTemplateLoaded = 1;
  // The document shows one screen after another: a template that cannot be
  // read leaves the defaults, never the settings of the screen before's
  // template (its background, and its command lists run again here).
  m_templateSettings.Reset();
  CScreenDoc temporary;
  // Opening by name does not load that screen's own template, so a template that names itself or
  // its user causes no recursion.
  if (temporary.OpenScreenByName(m_settings.strTemplateScreen, 0) != 1) return;
  const PROP_SCREEN& t = *temporary.GetScreenSettings();
  PROP_SCREEN& s = m_templateSettings;
  s.bmpType = t.bmpType;
  s.strBitmapFile = t.strBitmapFile;
  s.fDefaultClr = t.fDefaultClr;
  s.FillColour = t.FillColour;
  s.GradientType = t.GradientType;
  s.GradientColour = t.GradientColour;
  s.cmdActivation.commands.RemoveAll();
  s.cmdActivation.commands.Append(t.cmdActivation.commands);
  s.cmdDeactivation.commands.RemoveAll();
  s.cmdDeactivation.commands.Append(t.cmdDeactivation.commands);
  s.arrLinkedScreens.Copy(t.arrLinkedScreens);
  s.arrLinkedIds.Copy(t.arrLinkedIds);
  s.fUseTemplate = t.fUseTemplate;
  s.fCopyAll = t.fCopyAll;
  s.fCopyBackgrounds = t.fCopyBackgrounds;
  s.fCopyControls = t.fCopyControls;
  s.fCopyActivation = t.fCopyActivation;
  s.fCopyDeactivation = t.fCopyDeactivation;
  s.strTemplateScreen = t.strTemplateScreen;
  s.fCopyDrawObjects = t.fCopyDrawObjects;
  s.fCopyEmbedded = t.fCopyEmbedded;
  s.nScreenKind = t.nScreenKind;
}

namespace {

// A copy of `source` made a temporary control of `doc` in `view`.
void adopt_copy(CScreenDoc* doc, CScreenView* view, CControl* source, bool fresh_id) {
  CControl* copy = static_cast<CControl*>(source->GetRuntimeClass()->CreateObject());
  if (!copy) return;
  source->CopyProperties(copy, FALSE, 0, 0);
  // Template controls take a new id each time, while a linked control keeps its own unless this
  // document already uses it. The copy joins the list further down, so FindControl cannot meet the
  // copy itself here.
  if (fresh_id || doc->FindControl(copy->nControlID)) {
    copy->SetControlId(0);
    copy->AssignControlId();
  }
  copy->SetTemporary(TRUE);
  copy->m_pDocument = doc;
  doc->Controls().Add(copy);
  if (view && view->GetSafeHwnd()) {
    copy->CreateControlWindow(view, nullptr);
    // Scaled as the screen's own controls were when their windows were
    // made: a runtime player that resizes left the copies at their design
    // places and sizes among controls twice as large.
    float fx = 1.0f, fy = 1.0f;
    view->ScaleFactors(&fx, &fy);
    copy->ScaleControl(fx, fy);
    copy->UpdateOthers(100);
    view->AddToolTipFor(copy);
  }
}

}  // namespace

// With keep_existing FALSE the temporary controls of an earlier call are deleted first; with TRUE
// new copies are added beside them, which suits OpenScreen, where the document was just emptied
// and reloaded. A linked screen or template that cannot be opened is skipped, and the result is
// still 1.
int CScreenDoc::LoadLinkedContent(BOOL keep_existing, CScreenView* view) {
  if (!view) view = dynamic_cast<CScreenView*>(CControlView::GetMainView());
  CControlsArray& list = Controls();
  if (!keep_existing) {
    // Backwards, so that RemoveAt does not shift a control that is still to be visited.
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
      CControl* c = list[i];
      if (!c->IsTemporary()) continue;
      list.RemoveAt(i);
      // Cleared before the delete, or the focus would point at a freed control.
      if (GetFocusControl() == c) SetFocusControl(nullptr);
      if (c->GetSafeHwnd()) {
        c->bClosing = TRUE;
        c->DestroyWindow();
      }
      delete c;
    }
  }
  // A link needs both its id and its screen, so the shorter list decides: three ids and two
  // screens make two links.
  const INT_PTR links = std::min(m_settings.arrLinkedIds.GetSize(), m_settings.arrLinkedScreens.GetSize());
  for (INT_PTR i = 0; i < links; ++i) {
    const int id = std::atoi(m_settings.arrLinkedIds[i].ToUtf8().c_str());
    CScreenDoc other;
    if (other.OpenScreenByName(m_settings.arrLinkedScreens[i], 0) != 1) continue;
    if (CControl* source = other.FindControl(id)) adopt_copy(this, view, source, false);
  }
  if (m_settings.fUseTemplate == 1 && (m_settings.fCopyDrawObjects == 1 || m_settings.fCopyAll == 1)) {
    // Shapes lent earlier go whatever keep_existing says, so repeated calls do not pile them up.
    for (INT_PTR i = m_drawObjects.GetSize() - 1; i >= 0; --i) {
      if (!m_drawObjects[i]->m_bFromTemplate) continue;
      delete m_drawObjects[i];
      m_drawObjects.RemoveAt(i);
    }
    CScreenDoc parent;
    if (parent.OpenScreenByName(m_settings.strTemplateScreen, 0) == 1) {
      // The shapes themselves move over: the temporary document lets go.
      CDrawObjsArray& shapes = parent.DrawObjects();
      float fx = 1.0f, fy = 1.0f;
      if (view) view->ScaleFactors(&fx, &fy);
      for (INT_PTR i = 0; i < shapes.GetSize(); ++i) {
        shapes[i]->m_bFromTemplate = 1;
        CRect& r = shapes[i]->m_position;
        // Truncated to whole pixels: at a factor of 1.5 a left edge of 15 becomes 22.
        r = CRect(int(float(r.left) * fx), int(float(r.top) * fy), int(float(r.right) * fx), int(float(r.bottom) * fy));
        m_drawObjects.Add(shapes[i]);
      }
      shapes.RemoveAll();
    }
  }
  if (m_settings.fUseTemplate == 1 && (m_settings.fCopyControls == 1 || m_settings.fCopyAll == 1)) {
    CScreenDoc parent;
    if (parent.OpenScreenByName(m_settings.strTemplateScreen, 0) == 1) {
      // Ordered before copying, because the copies are added, and their windows made, in the order
      // of this list.
      parent.NormaliseZOrder();
      for (INT_PTR i = 0; i < parent.Controls().GetSize(); ++i) adopt_copy(this, view, parent.Controls()[i], true);
    }
  }
  return 1;
}

BOOL CScreenDoc::CheckPassword(int* state, int prompt_id) {
  if (m_password.IsEmpty()) {
    if (state) *state = 0;
    return TRUE;
  }
  // A password verified before is not asked for again, except under prompt 61530, which asks each
  // time.
  if (IsVerifiedPassword(m_password) && prompt_id != 61530) {
    if (state) *state = 2;
    return TRUE;
  }
  CString entry;
  // Cancelling leaves *state untouched; only a wrong entry sets it to 1.
  if (ControlServices().PasswordDialog(prompt_id, &entry) != IDOK) return FALSE;
  if (m_password.Matches(entry)) {
    RememberVerifiedPassword(m_password);
    if (state) *state = 2;
    return TRUE;
  }
  ControlServices().MessageBox(u"The password is incorrect.", u"", MB_OK);
  if (state) *state = 1;
  return FALSE;
}

// Gives 1 even when the old password is refused or the dialog cancelled, so the result does not
// tell whether anything changed.
int CScreenDoc::SetPassword(int* state, BOOL unlocked) {
  if (!m_password.IsEmpty() && !CheckPassword(state, 61530)) return 1;
  CString text;
  BOOL ask = m_fAskInPlayer;
  if (ControlServices().SetPasswordDialog(&text, &ask) != IDOK) return 1;
  ChangePassword(text, ask);
  if (state) *state = m_password.IsEmpty() ? 0 : (unlocked ? 2 : 1);
  return 1;
}

void CScreenDoc::ChangePassword(const CString& clear_text, BOOL ask_in_player) {
  m_password.Set(clear_text);
  m_fAskInPlayer = ask_in_player;
  SetModifiedFlag(TRUE);
}
