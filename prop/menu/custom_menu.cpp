/*
 * Keeps a menu bar's titles, item texts and item commands in memory and moves them to and from a
 * file. Serialize handles both directions, so Load and Save only wrap it with file handling. Texts
 * and commands sit in two parallel arrays, where one index names the same item in both, so the
 * item operations change the two together.
 */
#include "prop/menu/custom_menu.h"

#include <cerrno>

#include "platform/win32/files.h"

const char16_t* const CDelvoCustomMenu::default_titles[category_count] = {
    u"File", u"View", u"Custom1", u"Custom2", u"Custom3", u"Custom4", u"Custom5", u"Help"};

namespace {

// The fewest bytes an item takes: two ints and two empty wide strings.
constexpr ULONGLONG least_item_bytes = 4 + 3 + 4 + 3;

// Not stored in the menu file, so a new text can repeat one that was loaded from disk.
int item_counter = 0;

}  // namespace

void CDelvoCustomMenu::Reset() {
  for (int c = 0; c < category_count; ++c) {
    m_categories[c].strTitle = default_titles[c];
    m_categories[c].nCount = 0;
    m_categories[c].arrItems.RemoveAll();
    m_categories[c].arrCommands.RemoveAll();
  }
}

void CDelvoCustomMenu::Serialize(CArchive& ar, int version, int build) {
  if (ar.IsStoring()) {
    ar << version;
    // The reader tests the same bound before it takes the build number, so the two conditions have
    // to change together.
    if (version > 4) ar << build;
    for (CUSTOM_MENU_CATEGORY& category : m_categories) {
      const int count = int(category.arrItems.GetSize());
      ar << count << category.strTitle;
      for (int i = 0; i < count; ++i) {
        category.arrCommands[i].Serialize(ar);
        ar << category.arrItems[i];
      }
    }
    return;
  }
  int stored_version = 0, stored_build = 0;
  ar >> stored_version;
  if (stored_version > 4) ar >> stored_build;
  for (CUSTOM_MENU_CATEGORY& category : m_categories) {
    int count = 0;
    ar >> count;
    if (count < 0 || count > max_items) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Runs before the loop, so a damaged count fails before it adds items. At 14 bytes an item, a
    // count of 100 needs at least 1400 bytes left.
    ar.CheckRemaining(ULONGLONG(count), least_item_bytes);
    ar >> category.strTitle;
    for (int i = 0; i < count; ++i) {
      COMMAND command;
      CString text;
      // Versions 1, 3 and 4, for example, take the other branch, where a blank command is still
      // added so that both arrays stay equally long.
      if (stored_version == 2 || stored_version > 4) {
        command.Serialize(ar);
      } else {
        // The oldest files hold item texts only: no command chosen.
        command.Type = -1;
      }
      ar >> text;
      category.arrCommands.Add(command);
      category.arrItems.Add(text);
    }
    category.nCount = int(category.arrItems.GetSize());
  }
}

bool CDelvoCustomMenu::Load(const CString& path) {
  // Serialize appends, so old items must go first.
  Reset();
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_strFileName = path;
    Serialize(ar);
    ar.Close();
    return true;
  } catch (...) {
  }
  // An exception may come after some menus were filled; this drops the partial result.
  Reset();
  return false;
}

bool CDelvoCustomMenu::Save(const CString& path, CFileException* error) {
  const CString temporary = path + u".new";
  // Reports the caller's path, not the temporary one, and returns false so that each failure can
  // leave in one statement.
  auto failed = [&](int os_error) {
    if (error) *error = CFileException(CFileException::OsErrorToException(os_error), os_error, path);
    return false;
  };
  {
    CFile file;
    CFileException opening;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite, &opening))
      return failed(opening.m_lOsError > 0 ? int(opening.m_lOsError) : EACCES);
    try {
      CArchive ar(&file, CArchive::store, 4096);
      ar.m_strFileName = temporary;
      Serialize(ar);
      // Closing the archive flushes its buffer into the file, so it has to come before the file is
      // closed.
      ar.Close();
      file.Close();
    } catch (...) {
      // Read before the clean-up calls below can change it.
      const int os_error = errno ? errno : EIO;
      file.Abort();
      ::DeleteFileW(temporary);
      return failed(os_error);
    }
  }
  if (::MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) return true;
  const int os_error = errno ? errno : EACCES;
  ::DeleteFileW(temporary);
  return failed(os_error);
}

CString CDelvoCustomMenu::NextItemText() {
  CString text;
  text.Format(u"new command %d", ++item_counter);
  return text;
}

void CDelvoCustomMenu::AddItem(int c, const CString& text, const COMMAND& command) {
  if (c < 0 || c >= category_count) return;
  m_categories[c].arrItems.Add(text);
  m_categories[c].arrCommands.Add(command);
  m_categories[c].nCount = int(m_categories[c].arrItems.GetSize());
}

bool CDelvoCustomMenu::RemoveItem(int c, int row) {
  if (c < 0 || c >= category_count) return false;
  CUSTOM_MENU_CATEGORY& category = m_categories[c];
  if (row < 0 || row >= category.arrItems.GetSize()) return false;
  category.arrItems.RemoveAt(row);
  category.arrCommands.RemoveAt(row);
  category.nCount = int(category.arrItems.GetSize());
  return true;
}

// `to` is the index the item ends up at, after the removal has closed the gap: moving 1 to 3 in A
// B C D gives A C D B. The length stays the same, so nCount needs no update.
bool CDelvoCustomMenu::MoveItem(int c, int from, int to) {
  if (c < 0 || c >= category_count) return false;
  CUSTOM_MENU_CATEGORY& category = m_categories[c];
  const int count = int(category.arrItems.GetSize());
  if (from < 0 || from >= count || to < 0 || to >= count) return false;
  const CString text = category.arrItems[from];
  const COMMAND command = category.arrCommands[from];
  category.arrItems.RemoveAt(from);
  category.arrCommands.RemoveAt(from);
  category.arrItems.InsertAt(to, text);
  category.arrCommands.InsertAt(to, command);
  return true;
}
