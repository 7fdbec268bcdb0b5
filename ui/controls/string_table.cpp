/*
 * Turns numbers, names and captions into the texts that controls show, using two project files
 * read as ini profiles. Where those files lie depends on the open mode, which is asked of the
 * control services on each call. Captions and tooltips go through LookupStringTable when they are
 * table numbers; bracketed subscript groups are gathered by MapSubscriptsInText and replaced by
 * their mapped names. MapSubscriptText goes the other way, from a shown name back to its key.
 */
#include "ui/controls/string_table.h"

#include "common/ini_file.h"
#include "common/string_table_text.h"
#include "platform/win32/profile.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"

namespace {

int OpenMode() { return ControlServices().CommandProc(104, 131, nullptr); }

CString AskFolder(int sub_code) {
  CString folder;
  // A negative answer means no folder. Callers put a file name straight after the result, so the
  // path is then the bare file name.
  if (ControlServices().CommandProc(104, sub_code, &folder) < 0) folder.Empty();
  return folder;
}

CString ReadProjectProfile(const char16_t* section, const CString& key, const char16_t* def, int size,
                           const CString& path) {
  return ControlServices().ProjectProfileString(section, key, def, size, path);
}

// Takes off at most one bracket at each end, each on its own: "[a,b]" and "a,b]" both give "a,b".
// The second test for empty is needed because "[" is empty after the first step.
CString StripBrackets(const CString& text) {
  CString t = text;
  if (!t.IsEmpty() && t[0] == u'[') t = t.Mid(1);
  if (!t.IsEmpty() && t[t.GetLength() - 1] == u']') t = t.Left(t.GetLength() - 1);
  return t;
}

}  // namespace

CString ProjectFolder() { return AskFolder(20); }
CString ModelFolder() { return AskFolder(16); }

// The result tells whether the number was usable, not whether the entry exists: 0 gives "##" and
// returns 0, while a missing entry 7 gives "##" and returns 1.
int LookupStringTable(int number, CString* text) {
  if (number < 1) {
    *text = u"##";
    return 0;
  }
  CString key;
  key.Format(u"%d", number);
  const CString file = OpenMode() == 1 ? CString(u"stringtable.txt") : ProjectFolder() + u"stringtable.txt";
  *text = ReadProjectProfile(u"strings", key, u"##", 259, file);
  // Texts are stored by the string table's one rule: escaped only in a
  // marked file.
  if (*text != u"##") *text = ReadStringTableText(*text, ControlServices().StringTableMarked(file));
  return 1;
}

CString ControlDisplayText(CControl* control, int flag) {
  const CString& caption = control->m_prop.strWindowText;
  if (flag != 1 || caption.IsEmpty()) {
    CString text = caption;
    if (!text.IsEmpty() && text[0] == u'@') ReplaceStringVariable(&text, caption, caption);
    MapSubscriptsInText(&text, TRUE);
    return text;
  }
  CString number = caption;
  // The index is valid because empty captions left through the branch above. A caption that is no
  // number reads as 0 and so shows "##".
  if (number[0] == u'@') ReplaceStringVariable(&number, caption, caption);
  CString text;
  LookupStringTable(std::atoi(number.ToUtf8().c_str()), &text);
  return text;
}

// Takes the tip from the string table, the property itself or the bound variable. With another
// tooltip mode the caller's text stays and may still get line breaks.
void CControl::GetToolTipText(CString& text) {
  if (m_prop.bStringTable_tooltip == 1) {
    const int number = std::atoi(m_prop.cstrToolTip.ToUtf8().c_str());
    if (number < 1) {
      text.Empty();
    } else {
      LookupStringTable(number, &text);
      text = text.Left(599);
    }
  } else if (m_prop.nToolTipMode == 0) {
    text = m_prop.cstrToolTip;
  } else if (m_prop.nToolTipMode == 1) {
    const CString variable = GetBoundVariable();
    text.Empty();
    if (!variable.IsEmpty()) {
      CTrevikVarAttrib attrib(-1, variable, 2);
      // The variable's first item is the tip; if the request fails or brings no items, the tip
      // stays empty.
      if (ControlServices().CommandProc(109, 12, &attrib) >= 1 && attrib.arrItems.GetSize() > 0)
        text = attrib.arrItems[0];
    }
  }
  control_services& s = ControlServices();
  if (s.CommandProc(104, 156, nullptr) == 1) {
    const int n = s.CommandProc(104, 158, nullptr);
    // Breaks at n, 2n, ... of the lengthened text, within the original
    // length: a 25-character tip with n = 10 breaks twice.
    const int length = text.GetLength();
    // A width of 0 or less would never move the loop forward. With n = 10 the breaks go in at 10
    // and 20; the first "<br>" takes four places, so the second piece holds 6 characters.
    if (n > 0)
      for (int at = n; at < length; at += n) text.Insert(at, u"<br>");
  }
}

int MapSubscriptText(const CString& text, CString* mapped) {
  if (text.IsEmpty()) return -1;
  const CString name = StripBrackets(text);
  // Projects served by the network library keep their mappings with the
  // project, which is not reachable here: nothing maps.
  if (OpenMode() == 2) {
    *mapped = name;
    return 0;
  }
  const CString file = (OpenMode() == 1 ? AskFolder(114) : ModelFolder()) + u"SubscriptMapping.ini";
  CIni ini(file);
  CStringArray keys;
  ini.ListKeys(u"Subscript Mappings", &keys);
  // Searches by value, ignoring case, and gives back the first key that fits: with "R1" mapped to
  // "North", the text "[north]" gives "R1".
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    if (ini.ReadText(u"Subscript Mappings", keys[i]).CompareNoCase(name) == 0) {
      *mapped = keys[i];
      return 1;
    }
  }
  *mapped = name;
  return 0;
}

int MapSubscriptTextWithActions(const CString& list, CString* mapped) {
  if (list.IsEmpty()) return -1;
  const CString text = StripBrackets(list);
  if (OpenMode() == 2) {
    *mapped = text;
    return 0;
  }
  const CString file = OpenMode() == 1 ? CString(u"SubscriptMapping.ini") : ModelFolder() + u"SubscriptMapping.ini";
  CString out = text;
  CStringArray pieces;
  SplitString(text, u',', &pieces);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
    // An empty piece, as in "a,,b", has no key to look up.
    if (pieces[i].IsEmpty()) continue;
    CString value = ReadProjectProfile(u"Subscript Mappings", pieces[i], u"", 80, file);
    if (value.IsEmpty()) continue;
    const CString action_key = pieces[i] + u"_ACTION";
    // Action 2 expands string variables in the mapped value; any other action, and a missing one,
    // takes the value as it stands.
    const int action = static_cast<int>(GetPrivateProfileIntW(u"Subscript Mappings", action_key, 3, file));
    if (action == 2) value = ExpandStringVariables(value);
    out.Replace(pieces[i], value);
  }
  *mapped = out;
  // 1 says that the list had pieces, even if none of them has a mapping.
  return pieces.GetSize() > 0 ? 1 : 0;
}

int MapSubscriptsInText(CString* text, BOOL replace) {
  CStringArray groups;
  int at = text->Find(u'[');
  // Gathers the groups before any is replaced, since replacing would move the positions being
  // searched. The search goes on one character after each bracket, so "[a[b]" gives "[a[b]" and
  // then "[b]". An unclosed bracket ends it, and so do 801 groups.
  for (int examined = 0; at >= 0 && examined < 801; ++examined) {
    const int close = text->Find(u']', at);
    if (close < 0) break;
    groups.Add(text->Mid(at, close - at + 1));
    at = text->Find(u'[', at + 1);
  }
  if (!replace) return 1;
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    CString mapped = groups[i];
    if (MapSubscriptList(&mapped, 0) == 1 && mapped != groups[i]) text->Replace(groups[i], mapped);
  }
  return 1;
}
