/*
 * Replaces the texts of controls by numbers in two passes, so that a failure leaves the controls
 * untouched. The first pass reads the table into memory, appends each text under the next free
 * number and notes the numbers per control; the table is then written, and the second pass puts
 * the noted numbers and flags into the controls. A control already flagged as exported is passed
 * over, which makes a repeated export harmless to its numbers.
 */
#include "ui/screens/string_table_export.h"

#include <climits>

#include "common/grow_buffer.h"
#include "common/string_table_text.h"
#include "common/text_file.h"
#include "platform/framework/afxwin.h"
#include "ui/controls/control_services.h"
#include "platform/win32/files.h"
#include "ui/controls/control.h"
#include "ui/controls/string_table.h"
#include "ui/screens/screen_doc.h"

const char16_t* const kStringTableExportQuestion =
    u"This will put all text on the screen for all controls into a string table. Are you sure you want to proceed";

namespace {

// The decimal number before the first "=" (blanks around it allowed).
bool ParseNumber(const CString& key, int* number) {
  CString k = key;
  k.Trim();
  if (k.IsEmpty()) return false;
  int at = 0;
  const bool negative = k[0] == u'-';
  if (k[0] == u'-' || k[0] == u'+') at = 1;
  if (at >= k.GetLength()) return false;
  // Wider than int so that the range check can come after the multiplication: the value is at most
  // INT_MAX before each step, and one more digit still fits. The limit applies to the magnitude,
  // so "-2147483648" is refused as well.
  long long value = 0;
  for (; at < k.GetLength(); ++at) {
    const char16_t c = k[at];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > INT_MAX) return false;
  }
  *number = int(negative ? -value : value);
  return true;
}

// Why the export stopped; the table and the controls are as they were.
void Warn(const CString& text) { ControlServices().MessageBox(text, u"", MB_OK | MB_ICONEXCLAMATION); }

CString LastError() {
  const char16_t* text = GetLastErrorText();
  return text ? CString(text) : CString();
}

// What the export will do to one control once the table is written.
struct control_change {
  CControl* control = nullptr;
  bool caption = false, tooltip = false, items = false;
  CString caption_number, tooltip_number;
  CStringArray item_numbers;
  bool flag_caption = false, flag_tooltip = false;
};

enum export_kind { EXPORT_NONE, EXPORT_CAPTION, EXPORT_COMBO, EXPORT_LIST, EXPORT_TOOLTIP };

// Chooses which texts a control gives up besides its tooltip. Types not listed, from 0 up to
// CTL_SCREEN2, give only the tooltip; anything outside that range is left out of the export.
export_kind KindOf(int type) {
  switch (type) {
    case CTL_CHECKBUTTON:
    case CTL_COMMANDBTN:
    case CTL_GROUPBOX:
    case CTL_RADIOBUTTON:
    case CTL_STATICTEXT:
      return EXPORT_CAPTION;
    case CTL_DROPLIST:
      return EXPORT_COMBO;
    case CTL_LISTBOX:
      return EXPORT_LIST;
    case CTL_LINKED:
    case CTL_TABLE:
      return EXPORT_NONE;
    default:
      return type >= 0 && type <= CTL_SCREEN2 ? EXPORT_TOOLTIP : EXPORT_NONE;
  }
}

}  // namespace

BOOL string_table_file::Read(const CString& path, CString* error) {
  m_entries.clear();
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return TRUE;
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_AUTO) != 0) {
    if (error) *error = LastError();
    return FALSE;
  }
  // One buffer serves all the lines: ReadLine refills it through the pointer, and it is released
  // once after the loop. Each line is therefore copied into a CString before it is taken apart.
  char16_t* line = nullptr;
  bool first = true;
  m_bMarked = false;
  while (file.ReadLine(nullptr, &line) == 0) {
    const CString text(line);
    // Only the first line can mark the file, and the entries after it are decoded according to
    // that.
    if (first && StringTableTextMarked(text)) m_bMarked = true;
    first = false;
    if (text.CompareNoCase(u"[strings]") == 0) continue;
    // The first "=" divides the line and later ones belong to the text: "5=a=b" gives key "5" and
    // text "a=b". A line without one makes no entry, so Write does not put it back.
    const int equals = text.Find(u'=');
    if (equals < 0) continue;
    entry e;
    e.key = text.Left(equals);
    e.text = ReadStringTableText(text.Mid(equals + 1), m_bMarked);
    // An entry whose key is no number is kept and written again under that key, but has no say in
    // the choice of the next number.
    e.numbered = ParseNumber(e.key, &e.number);
    m_entries.push_back(e);
  }
  FreeGrowBuffer(line);
  file.Close();
  return TRUE;
}

// Gaps are not filled: keys 3, 10 and -4 give 11.
int string_table_file::NextNumber() const {
  int greatest = 0;
  for (const entry& e : m_entries)
    if (e.numbered && e.number > greatest) greatest = e.number;
  return greatest == INT_MAX ? 0 : greatest + 1;
}

void string_table_file::Add(int number, const CString& text) {
  entry e;
  e.key.Format(u"%d", number);
  e.text = text;
  e.numbered = true;
  e.number = number;
  m_entries.push_back(e);
}

BOOL string_table_file::Write(const CString& path, CString* error) const {
  bool marked = m_bMarked;
  // One mark governs the whole file, so a single text that needs it switches all entries to the
  // marked form. This has to be settled before the first line goes out.
  for (const entry& e : m_entries) marked = marked || StringTableNeedsMark(e.text);
  TextFile file;
  bool ok = file.Open(path, TEXTFILE_CREATE, TEXTFILE_UTF16LE) == 0;
  if (ok && marked) ok = file.WriteText(nullptr, (CString(STRING_TABLE_MARK) + u"\n").GetString()) == 0;
  if (ok) ok = file.WriteText(nullptr, u"[strings]\n") == 0;
  for (size_t i = 0; ok && i < m_entries.size(); ++i) {
    const CString line = m_entries[i].key + u"=" + StoredStringTableText(m_entries[i].text, marked) + u"\n";
    ok = file.WriteText(nullptr, line.GetString()) == 0;
  }
  // The close counts as part of the write, and it also runs after a failed line, when `ok` has
  // already stopped the loop.
  if (file.IsOpen() && file.Close() != 0) ok = false;
  if (!ok && error) *error = LastError();
  return ok ? TRUE : FALSE;
}

int ExportControlTexts(CControlsArray& controls, const CString& path) {
  if (ControlServices().MessageBox(kStringTableExportQuestion, u"", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  string_table_file table;
  CString error;
  if (!table.Read(path, &error)) {
    Warn(u"The string table could not be read, so no text was exported.\n" + error);
    return 0;
  }
  int next = table.NextNumber();
  bool exhausted = false;
  // Gives `text` the next number: the number's text.
  auto take = [&](const CString& text) {
    CString number;
    // The empty number returned here never reaches a control, because the flag ends the export
    // before anything is written or changed.
    if (next <= 0) {
      exhausted = true;
      return number;
    }
    table.Add(next, text);
    number.Format(u"%d", next);
    // INT_MAX itself can still be handed out; only a request after it finds 0 and sets the flag.
    next = next == INT_MAX ? 0 : next + 1;
    return number;
  };

  std::vector<control_change> changes;
  for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
    CControl* control = controls[i];
    // Such a control already holds numbers in place of its texts; taking it again would store
    // those numbers as texts.
    if (!control || control->m_prop.bStringTable_other == 1) continue;
    const export_kind kind = KindOf(control->GetControlType());
    if (kind == EXPORT_NONE) continue;
    control_change c;
    c.control = control;
    if (kind == EXPORT_CAPTION) {
      c.caption = true;
      c.caption_number = take(control->m_prop.strWindowText);
    }
    if (kind == EXPORT_COMBO || kind == EXPORT_LIST) {
      if (CStringArray* items = control->GetItemTexts()) {
        c.items = true;
        // Numbers are added in item order, so item k of the control later receives the number of
        // its own text.
        for (INT_PTR k = 0; k < items->GetSize(); ++k) c.item_numbers.Add(take(items->GetAt(k)));
      }
    }
    // The tooltip is taken for every kind, after the caption or items, and an empty one uses up a
    // number too. With 41 the greatest number so far, a button "Start" with the tooltip "Run" adds
    // 42=Start and 43=Run.
    c.tooltip = true;
    c.tooltip_number = take(control->m_prop.cstrToolTip);
    // A drop list gets neither the caption nor the tooltip flag; of the three flags, only
    // bStringTable_other is set for it.
    c.flag_caption = c.flag_tooltip = kind != EXPORT_COMBO;
    changes.push_back(c);
  }
  if (exhausted) {
    Warn(u"The string table has no free number left, so no text was exported.");
    return 0;
  }
  // An empty table leaves the file as it is: nothing to write, nothing to
  // delete.
  if (table.Entries().empty()) return 1;
  if (!table.Write(path, &error)) {
    Warn(u"The string table could not be written, so no text was exported.\n" + error);
    return 0;
  }
  // From here on the file holds the numbers, and what remains is assignment in memory. Moving this
  // loop before the write would leave controls pointing at missing entries if the write failed.
  for (control_change& c : changes) {
    PROP_CONTROL& p = c.control->m_prop;
    if (c.caption) p.strWindowText = c.caption_number;
    if (c.items) c.control->GetItemTexts()->Copy(c.item_numbers);
    if (c.tooltip) p.cstrToolTip = c.tooltip_number;
    if (c.flag_caption) p.bStringTable_caption = 1;
    if (c.flag_tooltip) p.bStringTable_tooltip = 1;
    // Set for each changed control whatever its kind, since this is the flag the first pass tests
    // to skip it next time.
    p.bStringTable_other = 1;
  }
  return 1;
}

int ExportScreenTextToStringTable(CScreenDoc& doc) {
  const CString folder = ProjectFolder();
  if (folder.IsEmpty()) {
    ControlServices().MessageBox(u"You must open a project first", u"", MB_OK);
    return 0;
  }
  // The name is joined to the folder as it stands, so the folder text has to end with its
  // separator.
  return ExportControlTexts(doc.Controls(), folder + u"stringtable.txt");
}
