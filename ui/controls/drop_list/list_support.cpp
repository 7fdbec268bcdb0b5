/*
 * Does the work that list controls have in common, without keeping state of its own: each function
 * acts on the control or list record it is given and reaches the engine through ControlServices().
 * Subscript names become lines by way of the engine and the subscript mapping, and a chosen line
 * goes back as one command for each of its parts. Folder requests are resolved to real paths
 * before they are compared with the project and model folders. Painting and queries only read the
 * list, and treat a selection outside its entries as no entry.
 */
#include "ui/controls/drop_list/list_support.h"

#include "common/general_container.h"
#include "platform/win32/gdi.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_text.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

CString ListEntryText(CControlText* control, const CString& name) {
  CString text = name;
  if (control && control->m_prop.bStringTable_other == 1) {
    // GetDisplayText works from the control's caption, so the entry's name is lent to it for the
    // call. Nothing may return before the caption is put back, or the control would keep the
    // entry's name.
    const CString kept = control->m_prop.strWindowText;
    control->m_prop.strWindowText = name;
    text = control->GetDisplayText(2);
    control->m_prop.strWindowText = kept;
  }
  return ExpandStringVariables(text);
}

void SubscriptSelectorElements(const CString& name, BOOL all_combinations, CStringArray* out) {
  // The two cases answer differently: operation 12 leaves the combinations in the attribute, from
  // where they are appended, while command 103 fills the caller's array directly through the
  // container.
  if (all_combinations) {
    CTrevikVarAttrib attrib(-1, name, 9);
    ControlServices().EngineOperation(12, &attrib);
    out->Append(attrib.arrItems);
    return;
  }
  // The container takes a pointer that is not const, so it gets a copy and the caller's name stays
  // as it was.
  CString target = name;
  GENERALCONTAINER c;
  c.nCode = 3;
  c.pName = &target;
  c.pData = out;
  ControlServices().CommandProc(103, 12, &c);
}

CString SubscriptSelection(const CString& name) {
  CString target = name;
  CStringArray selected;
  GENERALCONTAINER c;
  c.nCode = 3;
  c.pName = &target;
  c.pData = &selected;
  ControlServices().CommandProc(103, 13, &c);
  return selected.IsEmpty() ? CString() : selected[0];
}

namespace {

std::string canonical(const CString& path) {
  const std::string native = plat_native_path(path.ToUtf8());
  return native.empty() ? std::string() : plat_real_path(native);
}

bool within(const std::string& path, const std::string& folder) {
  // A folder that could not be resolved is empty and must match nothing.
  return !folder.empty() && (path == folder || plat_path_inside(path, folder));
}

bool is_absolute(const CString& path) {
  // Either slash in front counts, and so does a colon in second place: "\data", "/data" and
  // "C:data" pass, "data" does not.
  return (!path.IsEmpty() && (path[0] == u'\\' || path[0] == u'/')) || (path.GetLength() >= 2 && path[1] == u':');
}

}  // namespace

std::string ListableFolder(const CString& folder) {
  const CString project = ProjectFolder();
  const std::string project_real = canonical(project);
  const std::string model_real = canonical(ModelFolder());
  // An absolute folder is tried as given first; every folder is also tried behind the project
  // folder. The two are joined as they stand, so the separator must already be in one of them.
  const CString candidates[] = {is_absolute(folder) ? folder : CString(), project + folder};
  for (const CString& c : candidates) {
    if (c.IsEmpty()) continue;
    const std::string real = canonical(c);
    if (real.empty() || !plat_is_directory(real)) continue;
    // Compared in canonical form, so a folder with ".." in it is judged by where it leads, not by
    // how it is spelled.
    if (within(real, project_real) || within(real, model_real)) return real;
  }
  return std::string();
}

CString ListingPattern(const CString& pattern) {
  if (pattern.IsEmpty()) return u"*.*";
  // "*.txt" is kept, while "sub\*.txt" and "C:*.txt" give an empty result. As an empty pattern has
  // already become "*.*", empty here can only mean refused.
  if (pattern.FindOneOf(u"\\/:") >= 0) return CString();
  return pattern;
}

PROP_FONT* NewEntryFont(CControlText* control) {
  // The caller owns the new record. While bDefaultFont is 1, PaintReadOnlyList passes over the
  // font and colour copied here; they are a starting point for when the flag is cleared.
  auto* f = new PROP_FONT;
  if (control) {
    f->colour = control->m_font[0].colour;
    f->lf = control->m_font[0].lf;
  }
  f->bDefaultFont = 1;
  return f;
}

void MappedSubscriptElements(const CString& name, BOOL all_combinations, CStringArray* out) {
  CStringArray elements;
  SubscriptSelectorElements(name, all_combinations, &elements);
  for (INT_PTR i = 0; i < elements.GetSize(); ++i) {
    // Starts as the element itself, so a mapping that sets nothing still gives a line.
    CString mapped = elements[i];
    MapSubscriptTextWithActions(elements[i], &mapped);
    out->Add(mapped);
  }
}

bool ChooseSubscriptCombination(const CString& name, const CString& line) {
  control_services& s = ControlServices();
  CTrevikVarAttrib attrib(-1, name, 8);
  SplitSubscripts(&attrib);
  CStringArray parts;
  SplitString(line, u',', &parts);
  // Checked before the first command goes out, so a line that does not fit changes no range at
  // all. For a variable with two ranges, "a1,b2" sends a1 to the first and b2 to the second.
  if (parts.GetSize() != attrib.arrSubscripts.GetSize()) {
    s.MessageBox(u"Error during selection, subscript number mismatch!", u"", MB_OK);
    return false;
  }
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString mapped = parts[i];
    MapSubscriptText(parts[i], &mapped);
    CString text;
    text.Format(u"SPECIAL>SUBSCRIPT|%s|%s", attrib.arrSubscripts[i].GetString(), mapped.GetString());
    s.CommandProc(7, 0, const_cast<char16_t*>(text.GetString()));
  }
  return true;
}

bool ChooseListView(CControlText* control, int number, int view_id) {
  COMMAND command;
  command.Type = 9;
  command.nSubType = 3;
  // View 2 of control 14 is sent as "2,14"; a result below 1 counts as failure.
  command.strCmd.Format(u"%d,%d", number, view_id);
  if (CModel::ExecuteViewCommand(command, GetControlDocument(control)) >= 1) return true;
  ControlServices().MessageBox(u"Check settings for Combo Box, error while selecting view", u"", MB_OK);
  return false;
}

INT_PTR FindListEntry(const PROP_LIST& list, float value) {
  // The numbers must be exactly equal, and of several entries with the same number the first is
  // taken.
  for (INT_PTR i = 0; i < list.arrItems.GetSize(); ++i)
    if (list.arrItems[i]->fValue == value) return i;
  return -1;
}

void PaintReadOnlyList(CControlText* control, HWND hwnd, const PROP_LIST& list, int shown, const RECT& area,
                       RECT text_area, UINT format) {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(hwnd, &ps);
  control->FillBackground(CDC::FromHandle(dc), CRect(area));
  // Must live until the old font is selected back below: GDI does not delete a font that is still
  // selected into a device context.
  CFont own;
  HGDIOBJ font = control->m_cfont.GetSafeHandle() ? control->m_cfont.m_hObject : nullptr;
  COLORREF colour = control->GetTextColour();
  if (shown >= 0 && shown < list.arrFonts.GetSize() && !list.arrFonts[shown]->bDefaultFont) {
    own.CreateFontIndirect(&list.arrFonts[shown]->lf);
    font = own.m_hObject;
    colour = list.arrFonts[shown]->colour;
  }
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  CString text;
  ControlServices().GetStringVariable(control->m_prop.strWindowText, &text);
  // A caption that names no variable, or one with an empty text, is shown as it is.
  if (text.IsEmpty()) text = control->m_prop.strWindowText;
  ::DrawTextW(dc, text.GetString(), text.GetLength(), &text_area, format);
  if (old) ::SelectObject(dc, old);
  ::EndPaint(hwnd, &ps);
}

bool AnswerListQuery(const PROP_LIST& list, const CString& name, int selected, const CString& parameter,
                     float* number) {
  auto is = [&](const char16_t* n) { return name.CompareNoCase(n) == 0; };
  if (is(u"Count") || is(u"GetCount")) {
    if (number) *number = static_cast<float>(list.arrItems.GetSize());
    return true;
  }
  if (!is(u"Value") && !is(u"GetValue")) return false;
  float v = CONTROL_NA;
  // A line that has an entry answers with that entry's number, even in a subscript selector. Only
  // without one does the selector give its line number, or the bound variable its value; that
  // stays CONTROL_NA when the lookup sets nothing.
  if (selected >= 0 && selected < list.arrItems.GetSize()) {
    v = list.arrItems[selected]->fValue;
  } else if (list.bSelectSubscript) {
    v = static_cast<float>(selected);
  } else {
    GetValueWithReferences(parameter, &v);
  }
  if (number) *number = v;
  return true;
}
