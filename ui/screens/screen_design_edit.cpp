// The screen editor's commands in design mode: insert, clipboard, delete,
// alignment and spacing, size to content, Tab order, fonts, find and
// replace, the update flag, drawing tools and order, embedded items; and
// the states the host's menus show for them.
#include <algorithm>

#include "common/colour_dialogs.h"
#include "common/delvo_utilities.h"
#include "platform/framework/afx_commdlg.h"
#include "ui/controls/animation/animation.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_text.h"
#include "ui/controls/design_state.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/slider/slider.h"
#include "ui/screens/draw_objects.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/insert_menu.h"
#include "ui/screens/rect_item.h"
#include "ui/screens/screen_design.h"
#include "ui/screens/screen_view.h"

namespace {

// Carries out the design-mode editing commands of a screen view. OnMenuCommand hands a command to
// OnDesignCommand, which either notes a control kind as pending for insertion or calls the method
// that does the work; OnDesignCommandUI sets the menu state for the same ids. The commands share
// three kinds of selection: the tracker's controls, one embedded item (m_pSelectedItem) and one
// drawn shape (DrawEditState().selected). The clipboard belongs to the design state and holds
// copies, not the selected controls themselves. Commands that move or delete controls first copy
// the selection into a vector, and work out the areas to repaint from the old places as well as
// the new.
CRect grown(CRect r, int by) {
  // A rectangle with its sides reversed would shrink when inflated, so the sides are put in order
  // first. For example 40..10 grown by 10 becomes 0..50.
  r.NormalizeRect();
  r.InflateRect(by, by);
  return r;
}

// The controls whose font the Font command sets.
bool is_text_control(int type) {
  switch (type) {
    case CTL_CHECKBUTTON: case CTL_COMMANDBTN: case CTL_DROPLIST: case CTL_EDITBOX: case CTL_GROUPBOX:
    case CTL_RADIOBUTTON: case CTL_STATICTEXT: case CTL_LISTBOX: return true;
    default: return false;
  }
}

// The caller passes only 32841 to 32844, so the default stands for 32844.
int tool_of_command(UINT id) {
  switch (id) {
    case 32841: return TOOL_LINE;
    case 32842: return TOOL_RECTANGLE;
    case 32843: return TOOL_ROUND_RECTANGLE;
    default: return TOOL_ELLIPSE;
  }
}

// The selection's controls, in selection order (a copy: the commands may
// change the selection).
std::vector<CControl*> selected(CCtrlTracker* tracker) {
  std::vector<CControl*> out;
  // A null tracker gives an empty list, so callers may loop over the result without a check of
  // their own.
  for (int i = 0; tracker && i < tracker->GetCount(); ++i) out.push_back(tracker->GetAt(i));
  return out;
}

// A copy of `source` of its own class, offset by (dx, dy); null when the
// class cannot be made.
CControl* copy_of(CControl* source, int dx, int dy) {
  // The runtime class makes an empty object of the source's own class, and CopyProperties then
  // fills it. An object that turns out not to be a CControl is deleted here; otherwise the caller
  // owns the copy.
  CObject* object = source->GetRuntimeClass()->CreateObject();
  auto* copy = dynamic_cast<CControl*>(object);
  if (!copy) {
    delete object;
    return nullptr;
  }
  source->CopyProperties(copy, TRUE, dx, dy);
  return copy;
}

}  // namespace

void CScreenView::OnMenuCommand(UINT command, CControl* control) {
  if (!IsDesignMode()) {
    CControlView::OnMenuCommand(command, control);
    return;
  }
  // Properties were shown by the view's own handling of the command.
  if (command == 32819) return;
  // The control menu's commands act on the selection; a control chosen
  // over without being selected is selected first.
  CCtrlTracker* tracker = GetTracker();
  if (control && tracker && tracker->IsEmpty() && !control->IsTemporary()) tracker->Select(control);
  OnDesignCommand(command);
}

void CScreenView::CopySelection() {
  CDesignState* state = GetDesignState();
  CCtrlTracker* tracker = GetTracker();
  if (!state || !tracker || tracker->IsEmpty()) return;
  // The old clipboard is dropped only once there is something to copy, so Copy with nothing
  // selected keeps the earlier contents. Copies are stored 5 further right and down, which
  // PasteClipboard takes back when there is no right click to aim at: a control at (40, 30) is
  // stored at (45, 35) and pasted at (40, 30).
  state->ClearClipboard();
  for (CControl* c : selected(tracker))
    if (CControl* copy = copy_of(c, 5, 5)) state->clipboard.Add(copy);
}

void CScreenView::CutSelection(BOOL ask) {
  CCtrlTracker* tracker = GetTracker();
  if (!tracker || tracker->IsEmpty()) return;
  draw_edit_state& draw = DrawEditState();
  // DeleteSelection takes the embedded item first, then the shape, and the controls only when
  // neither is selected. Both are therefore deselected here, or one of them would be deleted in
  // place of the controls just copied.
  if (CDrawObj* shape = draw.selected) {
    draw.selected = nullptr;
    shape->Invalidate(this);
  }
  DeselectItem();
  // The copy must come before the delete, which destroys the controls. If the user then answers
  // no, the controls stay and the clipboard still holds their copies.
  CopySelection();
  DeleteSelection(ask);
}

void CScreenView::PasteClipboard() {
  CDesignState* state = GetDesignState();
  if (!state || state->clipboard.IsEmpty()) return;
  // The old selection is dropped once, before the loop, because each pasted control is then
  // selected in turn with MK_SHIFT.
  ClearSelection();
  CSize offset(-5, -5);
  if (m_ptLastRightClick.x >= 0) {
    // The first copy lands at the last right click; the others keep their
    // places relative to it.
    const CRect first = state->clipboard[0]->GetControlRect();
    // With the first copy stored at (45, 35) and a click at (200, 100) the offset is (155, 65), so
    // a second copy stored at (65, 35) lands at (220, 100).
    offset = CSize(m_ptLastRightClick.x - first.left, m_ptLastRightClick.y - first.top);
  }
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  for (INT_PTR i = 0; i < state->clipboard.GetSize(); ++i) {
    // The clipboard's own controls are copied again and never placed on the screen, so the same
    // contents can be pasted many times.
    CControl* copy = copy_of(state->clipboard[i], offset.cx, offset.cy);
    if (!copy) continue;
    copy->m_pDocument = &m_doc;
    copy->SetDesignMode(TRUE);
    // A copy joins the document only after its window exists. Until then this loop owns it, so on
    // failure any half-made window is destroyed and the copy deleted before going on to the next.
    if (!GetSafeHwnd() || copy->CreateControlWindow(this, nullptr) != TRUE) {
      if (copy->GetSafeHwnd()) copy->DestroyWindow();
      delete copy;
      continue;
    }
    // Inside the view, keeping the size.
    CRect r = copy->GetControlRect();
    // Right and bottom are corrected before left and top, so that a control larger than the view
    // ends with its top left corner visible. In a view 300 wide, 10..360 first moves to -50..300
    // and then to 0..350.
    if (r.right > client.right) r.OffsetRect(client.right - r.right, 0);
    if (r.bottom > client.bottom) r.OffsetRect(0, client.bottom - r.bottom);
    if (r.left < 0) r.OffsetRect(-r.left, 0);
    if (r.top < 0) r.OffsetRect(0, -r.top);
    copy->MoveControl(r, FALSE);
    m_doc.AddControl(copy);
    AddToolTipFor(copy);
    SelectControl(copy, MK_SHIFT, FALSE);
  }
  // Stacked as the screen will be when it is opened again.
  StackControls();
  m_doc.SetModifiedFlag(TRUE);
}

// Deletes one kind of thing per call: the embedded item, else the shape, else all selected
// controls. FALSE means that nothing was selected or the user declined.
BOOL CScreenView::DeleteSelection(BOOL ask) {
  CCtrlTracker* tracker = GetTracker();
  draw_edit_state& draw = DrawEditState();
  const bool controls = tracker && !tracker->IsEmpty();
  if (!controls && !m_pSelectedItem && !draw.selected) return FALSE;
  if (ask && ControlServices().MessageBox(u"Are you sure you want to delete the selected item(s)?", u"",
                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
    return FALSE;
  if (CRectItem* item = m_pSelectedItem) {
    // The view's pointer is cleared and the area to repaint is read before Delete, as the item
    // must not be used after it.
    m_pSelectedItem = nullptr;
    const CRect r = ItemMarkArea(item->GetRect());
    item->Delete();
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
  } else if (CDrawObj* shape = draw.selected) {
    // The area is read while the shape is still in the document; the pointer is not used after the
    // removal.
    const CRect r = grown(shape->m_position, 4);
    draw.selected = nullptr;
    m_doc.RemoveDrawObject(shape);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
  } else if (controls) {
    for (CControl* c : selected(tracker)) {
      // Deselected before it is deleted, so the tracker never holds a pointer to a dead control.
      // This shortens the tracker's list, which is why the loop runs over a copy.
      tracker->Deselect(c);
      // FALSE lets the search go on into the mini screens, since the control may belong to one of
      // them. Removal only takes it out of the list; destroying the window and deleting the object
      // are left to this loop.
      if (!m_doc.RemoveControlFromScreens(c, FALSE)) {
        ControlServices().MessageBox(u"Failed to delete Control", u"", MB_OK);
        continue;
      }
      const CRect r = grown(c->GetControlRect(), 10);
      if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
      if (c->GetSafeHwnd()) {
        // Set before the window goes, so that code running during DestroyWindow can see that the
        // control is closing. The window is destroyed while the object is still whole, and the
        // object is deleted last.
        c->bClosing = TRUE;
        c->DestroyWindow();
      }
      delete c;
    }
    tracker->ClearSelection();
    SendToPropertyEditor(nullptr, CTL_NONE);
  }
  m_doc.SetModifiedFlag(TRUE);
  return TRUE;
}

BOOL CScreenView::AlignSelection(UINT command) {
  CCtrlTracker* tracker = GetTracker();
  if (!tracker || tracker->IsEmpty()) return FALSE;
  // The reference is the control selected last.
  const CRect ref = tracker->GetAt(0)->GetControlRect();
  // The reference is a copy of the rectangle, so it stays the same even though the reference
  // control itself passes through this loop.
  for (CControl* c : selected(tracker)) {
    const CRect old = c->GetControlRect();
    const int w = old.Width(), h = old.Height();
    CRect r = old;
    switch (command) {
      case 32829: r = CRect(ref.left, old.top, ref.left + w, old.bottom); break;
      case 32830: {
        const int centre = ref.left + (ref.right - ref.left) / 2;
        // The right side is worked out from the left plus the width, so halving an odd width
        // cannot change the size. With a reference of 100..200 the centre is 150, and a control 41
        // wide goes to 130..171.
        r = CRect(centre - w / 2, old.top, centre - w / 2 + w, old.bottom);
        break;
      }
      case 32831: r = CRect(ref.right - w, old.top, ref.right, old.bottom); break;
      case 32832: r = CRect(old.left, ref.top, old.right, ref.top + h); break;
      case 32833: {
        const int centre = ref.top + (ref.bottom - ref.top) / 2;
        r = CRect(old.left, centre - h / 2, old.right, centre - h / 2 + h);
        break;
      }
      case 32834: r = CRect(old.left, ref.bottom - h, old.right, ref.bottom); break;
      // The last three commands change the size to the reference's width, height or both, and keep
      // the top left corner; those above move without resizing.
      case 32837: r = CRect(old.left, old.top, old.left + ref.Width(), old.bottom); break;
      case 32838: r = CRect(old.left, old.top, old.right, old.top + ref.Height()); break;
      case 32839: r = CRect(old.left, old.top, old.left + ref.Width(), old.top + ref.Height()); break;
      default: break;
    }
    c->MoveControl(r, FALSE);
    if (GetSafeHwnd()) {
      const CRect a = grown(old, 10), b = grown(r, 10);
      ::InvalidateRect(GetSafeHwnd(), &a, TRUE);
      ::InvalidateRect(GetSafeHwnd(), &b, TRUE);
    }
  }
  m_doc.SetModifiedFlag(TRUE);
  return TRUE;
}

BOOL CScreenView::SpaceSelection(BOOL across) {
  CCtrlTracker* tracker = GetTracker();
  // The gap is divided by the count less one, so at least two controls are needed.
  if (!tracker || tracker->GetCount() < 2) return FALSE;
  tracker->SortSelection(across);
  // Taken after the sort, because the controls are laid out in this order.
  const std::vector<CControl*> order = selected(tracker);
  int start = 10000, end = 0, total = 0;
  for (CControl* c : order) {
    const CRect r = c->GetControlRect();
    start = std::min(start, across ? int(r.left) : int(r.top));
    end = std::max(end, across ? int(r.right) : int(r.bottom));
    total += across ? r.Width() : r.Height();
  }
  // Widths 20, 30 and 40 spread over 10..160 give (160 - 90 - 10) / 2 = 30, and so 10..30, 60..90
  // and 120..160. The gap is negative when the controls do not fit, and they then overlap evenly.
  // The division drops any remainder, so the last control may end a little short of the old end.
  const int gap = (end - total - start) / int(order.size() - 1);
  int at = start;
  for (CControl* c : order) {
    const CRect old = c->GetControlRect();
    CRect r = old;
    if (across) r = CRect(at, old.top, at + old.Width(), old.bottom);
    else r = CRect(old.left, at, old.right, at + old.Height());
    at += (across ? old.Width() : old.Height()) + gap;
    c->MoveControl(r, FALSE);
    if (GetSafeHwnd()) {
      const CRect a = grown(old, 10), b = grown(r, 10);
      ::InvalidateRect(GetSafeHwnd(), &a, TRUE);
      ::InvalidateRect(GetSafeHwnd(), &b, TRUE);
    }
  }
  m_doc.SetModifiedFlag(TRUE);
  return TRUE;
}

// Collects pointers to the control's own strings according to its type, then replaces in them in
// place. Returns how many strings changed, not how many matches there were. The caller must not
// pass an empty search text.
int CScreenView::ReplaceControlTexts(CControl* control, const CString& find, const CString& replace,
                                     BOOL match_case) {
  std::vector<CString*> texts;
  switch (control->GetControlType()) {
    case CTL_EDITBOX:
      if (auto* edit = dynamic_cast<CEditBox*>(control)) texts.push_back(&edit->m_edit.strParameter);
      break;
    case CTL_RADIOBUTTON:
      if (auto* radio = dynamic_cast<CRadioButton*>(control)) texts.push_back(&radio->m_radio.strVariable);
      break;
    case CTL_SLIDER:
      texts.push_back(&control->m_prop.strWindowText);
      if (auto* slider = dynamic_cast<CSlider*>(control)) {
        texts.push_back(&slider->m_slider.strParameter);
        texts.push_back(&slider->m_slider.strGameParameter);
      }
      break;
    case CTL_ANIMATION:
      if (auto* anim = dynamic_cast<CAnimControl*>(control)) texts.push_back(&anim->m_anim.strVariable);
      break;
    // For these types only the script function text, added below for every type, is searched.
    case CTL_TREVIKTOOL: case CTL_CUSTOM: case CTL_TABCONTROL: case CTL_MULTIMEDIA: case CTL_LINKED: case CTL_TABLE:
      break;
    default: texts.push_back(&control->m_prop.strWindowText); break;
  }
  texts.push_back(&control->m_prop.strScriptFunc);
  int changed = 0;
  for (CString* text : texts) {
    const CString before = *text;
    if (match_case) text->Replace(find.GetString(), replace.GetString());
    else ReplaceNoCase(text, find, replace);
    if (*text != before) ++changed;
    control->MarkDocumentModified();
  }
  // A control draws its texts itself: the new ones show at once.
  if (changed && control->GetSafeHwnd()) control->Invalidate(TRUE);
  return changed;
}

void CScreenView::SetSelectionFont() {
  CCtrlTracker* tracker = GetTracker();
  if (!tracker) return;
  std::vector<CControlText*> targets;
  for (CControl* c : selected(tracker))
    if (auto* text = dynamic_cast<CControlText*>(c); text && is_text_control(c->GetControlType())) targets.push_back(text);
  if (targets.empty()) return;
  // The dialog opens with the look of the first suitable control, or with its own defaults if that
  // has no font; the choice then goes to all of them.
  const PROP_FONT* first = targets.front()->GetLookFont();
  CFontDialogEx dialog(first ? &first->lf : nullptr, CF_EFFECTS | CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
  if (first) dialog.m_cf.rgbColors = first->colour;
  if (dialog.DoModal() != IDOK) return;
  LOGFONTW font{};
  dialog.GetCurrentFont(&font);
  for (CControlText* t : targets) {
    t->SetNormalFont(dialog.GetColor(), font);
    t->MarkDocumentModified();
  }
}

// Returns TRUE when the command was dealt with, even if there was nothing for it to change. Insert
// commands are looked up in the table before the switch.
BOOL CScreenView::OnDesignCommand(UINT id) {
  CDesignState* state = GetDesignState();
  if (!state || !state->bDesignMode) return FALSE;
  CCtrlTracker* tracker = GetTracker();
  if (const insert_row* row = FindInsertRow(id)) {
    if (!IsInsertAvailable(row)) return FALSE;
    // Nothing is created yet: the id is only remembered, and the menu shows it ticked while it is
    // pending.
    state->nPendingInsert = int(id);
    return TRUE;
  }
  switch (id) {
    case ID_INSERT_RETIRED:
      ControlServices().MessageBox(u"No longer supported", u"", MB_OK);
      return FALSE;
    case 32820: DeleteSelection(TRUE); return TRUE;
    case 32828:
      for (CControl* c : selected(tracker)) c->SizeToContent();
      return TRUE;
    case 32829: case 32830: case 32831: case 32832: case 32833: case 32834: case 32837: case 32838: case 32839:
      // With nothing selected here, the main view tries the mini screens and tab pages in turn and
      // stops at the first that has a selection.
      if (AlignSelection(id)) return TRUE;
      if (CControlView::GetMainView() == this)
        for (CScreenView* v : DesignMiniViews(this))
          if (v->AlignSelection(id)) return TRUE;
      return FALSE;
    case 32835: case 32836:
      // Works like alignment, but a view with fewer than two selected controls is passed over.
      // 32835 spaces across, 32836 down.
      if (SpaceSelection(id == 32835)) return TRUE;
      if (CControlView::GetMainView() == this)
        for (CScreenView* v : DesignMiniViews(this))
          if (v->SpaceSelection(id == 32835)) return TRUE;
      return FALSE;
    case 32841: case 32842: case 32843: case 32844:
      // The tool is chosen: that is the whole of the command (a host frame
      // with tool buttons of its own checks them from the menu state).
      DrawEditState().tool = tool_of_command(id);
      return TRUE;
    case 32850: case 32851: case 32852: case 32853: {
      CDrawObj* shape = DrawEditState().selected;
      CDrawObjsArray& shapes = m_doc.DrawObjects();
      const int at = shape ? m_doc.IndexOfDrawObject(shape) : -1;
      // No shape selected, or one that is not in this document: there is nothing to reorder.
      if (at < 0) return TRUE;
      const int last = int(shapes.GetSize()) - 1;
      int to = at;
      if (id == 32850) to = last;
      else if (id == 32851) to = 0;
      else if (id == 32852 && at < last) to = at + 1;
      else if (id == 32853 && at > 0) to = at - 1;
      if (to != at) {
        // With shapes A B C D and B selected, 32850 gives A C D B, 32851 and 32853 give B A C D,
        // and 32852 gives A C B D. After RemoveAt the array is one shorter, so inserting at the
        // old last index appends.
        shapes.RemoveAt(at);
        shapes.InsertAt(to, shape);
        m_doc.SetModifiedFlag(TRUE);
      }
      shape->Invalidate(this);
      return TRUE;
    }
    case 32845: SetSelectionFont(); return TRUE;
    case 32893: case 32894: ReplaceInSelection(); return TRUE;
    case 32898: case 32899:
      for (CControl* c : selected(tracker)) c->m_prop.bUpdateOthers = id == 32898 ? 1 : 0;
      return TRUE;
    case 32900: SetSelectionTabOrder(); return TRUE;
    case 32952: case 32953:
      if (CRectItem* item = m_pSelectedItem) {
        item->SetDrawAspect(id == 32952 ? DVASPECT_ICON : DVASPECT_CONTENT);
        m_doc.SetModifiedFlag(TRUE);
        const CRect r = ItemMarkArea(item->GetRect());
        if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
      }
      return TRUE;
    case 57634: CopySelection(); return TRUE;
    case 57635: CutSelection(TRUE); return TRUE;
    case 57637: PasteClipboard(); return TRUE;
    case 57856:
      // No embedding server: the insertion fails with its message.
      if (CRectItem* item = InsertRectItem(&m_doc, u"")) {
        // The new item becomes the selected one, so a following delete or aspect command acts on
        // it.
        m_pSelectedItem = item;
        if (GetSafeHwnd()) Invalidate(TRUE);
      }
      return TRUE;
    default: return FALSE;
  }
}

BOOL CScreenView::OnDesignCommandUI(UINT id, CCmdUI* ui) {
  const bool insert = FindInsertRow(id) != nullptr || id == ID_INSERT_RETIRED;
  // These ids must be kept in step with the switch in OnDesignCommand. An id outside them returns
  // FALSE, which leaves its menu state to others.
  const bool known = insert || (id >= 32828 && id <= 32839) || (id >= 32841 && id <= 32845) ||
                     (id >= 32850 && id <= 32853) || id == 32820 || id == 32893 || id == 32894 || id == 32898 ||
                     id == 32899 || id == 32900 || id == 32952 || id == 32953 || id == 57634 || id == 57635 ||
                     id == 57637 || id == 57856;
  if (!known || !ui) return FALSE;
  CDesignState* state = GetDesignState();
  if (!state || !state->bDesignMode) {
    ui->Enable(FALSE);
    return TRUE;
  }
  CCtrlTracker* tracker = GetTracker();
  const int count = tracker ? tracker->GetCount() : 0;
  // Starts as off, so an id added to the list above without a branch below shows as disabled.
  BOOL on = FALSE;
  if (insert) {
    on = id != ID_INSERT_RETIRED && IsInsertAvailable(FindInsertRow(id));
    ui->SetCheck(state->nPendingInsert == int(id) ? 1 : 0);
  } else if (id == 57634 || id == 57635 || id == 32845 || id == 32898 || id == 32899 || id == 32893 || id == 32894 ||
             id == 32900) {
    on = count > 0;
  } else if (id == 32820) {
    // The same three selections that DeleteSelection accepts.
    on = count > 0 || m_pSelectedItem || DrawEditState().selected;
  } else if (id == 57637) {
    on = !state->clipboard.IsEmpty();
  } else if (id == 57856) {
    on = TRUE;
  } else if ((id >= 32829 && id <= 32839)) {
    // Needs two controls, as a single one would be aligned to itself and has nothing to be spaced
    // from.
    on = count > 1;
  } else if (id == 32828) {
    on = count > 0;
  } else if (id >= 32841 && id <= 32844) {
    on = TRUE;
  } else if (id >= 32850 && id <= 32853) {
    on = DrawEditState().selected != nullptr;
  } else if (id == 32952 || id == 32953) {
    on = m_pSelectedItem != nullptr;
  }
  ui->Enable(on);
  return TRUE;
}
