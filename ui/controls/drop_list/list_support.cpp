#include "ui/controls/drop_list/list_support.h"

#include "common/general_container.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_text.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

CString ListEntryText(CControlText* control, const CString& name) {
  CString text = name;
  if (control && control->m_prop.bStringTable_other == 1) {
    const CString kept = control->m_prop.strWindowText;
    control->m_prop.strWindowText = name;
    text = control->GetDisplayText(2);
    control->m_prop.strWindowText = kept;
  }
  return ExpandStringVariables(text);
}

void SubscriptSelectorElements(const CString& name, BOOL all_combinations, CStringArray* out) {
  if (all_combinations) {
    CTrevikVarAttrib attrib(-1, name, 9);
    ControlServices().EngineOperation(12, &attrib);
    out->Append(attrib.arrItems);
    return;
  }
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
  return !folder.empty() && (path == folder || plat_path_inside(path, folder));
}

bool is_absolute(const CString& path) {
  return (!path.IsEmpty() && (path[0] == u'\\' || path[0] == u'/')) || (path.GetLength() >= 2 && path[1] == u':');
}

}  // namespace

std::string ListableFolder(const CString& folder) {
  const CString project = ProjectFolder();
  const std::string project_real = canonical(project);
  const std::string model_real = canonical(ModelFolder());
  const CString candidates[] = {is_absolute(folder) ? folder : CString(), project + folder};
  for (const CString& c : candidates) {
    if (c.IsEmpty()) continue;
    const std::string real = canonical(c);
    if (real.empty() || !plat_is_directory(real)) continue;
    if (within(real, project_real) || within(real, model_real)) return real;
  }
  return std::string();
}

CString ListingPattern(const CString& pattern) {
  if (pattern.IsEmpty()) return u"*.*";
  if (pattern.FindOneOf(u"\\/:") >= 0) return CString();
  return pattern;
}

PROP_FONT* NewEntryFont(CControlText* control) {
  auto* f = new PROP_FONT;
  if (control) {
    f->colour = control->m_font[0].colour;
    f->lf = control->m_font[0].lf;
  }
  f->bDefaultFont = 1;
  return f;
}
