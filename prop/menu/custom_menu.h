#pragma once
// The project's own menu bar ("custom.menu" in the screen folder): eight
// drop-down menus in a fixed order, each a title and a list of items, each
// item carrying one command as buttons carry theirs. The file is a class
// archive: version and build, then per menu its item count, its title and
// per item its command (action, text, type) and its text.
#include "common/control_records.h"
#include "platform/framework/afx.h"

struct CUSTOM_MENU_CATEGORY {
  CString strTitle;
  int nCount = 0;  // kept equal to the lengths of the two arrays
  CStringArray arrItems;
  CCommandArray arrCommands;
};

class CDelvoCustomMenu {
 public:
  static constexpr int category_count = 8;
  static constexpr int file_version = 51;
  static constexpr int file_build = 468;
  // A menu holds at most this many items: a count above it is damage.
  static constexpr int max_items = 4096;
  // The titles the categories start with, in file order.
  static const char16_t* const default_titles[category_count];

  CUSTOM_MENU_CATEGORY m_categories[category_count];

  // Every category to its default title, with no items.
  void Reset();
  // Storing writes `version` (and `build` when the version is above 4) and
  // the eight menus; loading reads them back, appending items to the
  // categories. A count that is negative, above max_items or larger than
  // the bytes left could hold throws CArchiveException (badIndex).
  void Serialize(CArchive& ar, int version = file_version, int build = file_build);

  // The file: false when it is missing, unreadable or damaged (the menu
  // is then reset). Saving writes a temporary file beside it and renames
  // it over the old one; a failed save says why in `error` (naming `path`).
  bool Load(const CString& path);
  bool Save(const CString& path, CFileException* error = nullptr);

  // A new item's text: "new command %d" from a counter shared by every
  // page while the library is loaded, the first one 1.
  static CString NextItemText();
  // Item operations on category `c`; false when an index is out of range.
  void AddItem(int c, const CString& text, const COMMAND& command);
  bool RemoveItem(int c, int row);
  bool MoveItem(int c, int from, int to);
};
