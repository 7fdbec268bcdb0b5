// File types by extension.
#include "engine/foundation/extension_table.h"

#include <strings.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/foundation/memory.h"

namespace {

// Maps file types to extensions and back, and reads or sets the extension at the end of a name.
// Lookups from a name go through the point search, then a scan of the table; the way back indexes
// the table directly. An entry's position is its file_type value, so both must change together; a
// missing entry would leave a null that strcasecmp cannot take.
constexpr const char* EXTENSIONS[FILE_TYPE_COUNT] = {
    "qdf", "qmf", "mdl", "cin", "dat", "tab", "wk1", "xls", "frm", "qgd", "prm", "qcd", "txt",
    "wmf", "gtx", "qoc", "qpd", "qsc", "lst", "qcf", "qts", "qgf", "",    "cmd", "drv", "160",
    "gin", "sts", "3qm", "4qm", "400", "qdi", "qdo", "rep", "qpm", "qpa", "csv", "xlsx", "xlsm",
};

// An extension is a point and at most four characters at the end of a name.
constexpr size_t EXTENSION_WINDOW = 5;

// The offset of the extension's point in the first `length` bytes of
// `name`, or -1. A point before a folder separator belongs to a folder.
ptrdiff_t extension_point(const char* name, size_t length) {
  // For "a.xlsx" (length 6) stop is 1, so offsets 5 down to 1 are tried and the point at 1 is
  // found; with five characters after the point it is missed.
  size_t stop = length > EXTENSION_WINDOW ? length - EXTENSION_WINDOW : 0;
  for (size_t i = length; i > stop; --i) {
    char c = name[i - 1];
    if (c == '.') return static_cast<ptrdiff_t>(i - 1);
    if (c == '/' || c == '\\') break;
  }
  return -1;
}

}  // namespace

const char* extension_of_type(int type) {
  return type >= 0 && type < FILE_TYPE_COUNT ? EXTENSIONS[type] : nullptr;
}

int extension_index(const char* extension, int index) {
  if (!extension) return -1;
  if (index >= 0) return index < FILE_TYPE_COUNT && strcasecmp(extension, EXTENSIONS[index]) == 0 ? index : -1;
  for (int i = 0; i < FILE_TYPE_COUNT; ++i)
    if (strcasecmp(extension, EXTENSIONS[i]) == 0) return i;
  return -1;
}

char* file_extension(const char* name) {
  if (!name) return nullptr;
  ptrdiff_t point = extension_point(name, std::strlen(name));
  return point < 0 ? nullptr : scratch_strdup(name + point + 1);
}

int file_type_of(const char* name, int def) {
  char* extension = file_extension(name);
  if (!extension) return def;
  // A name ending in a point gives an empty extension, which matches the "" entry and yields
  // FT_NONE, not `def`.
  int type = extension_index(extension, -1);
  return type < 0 ? def : type;
}

char* add_standard_extension(const char* name, int type, int replace) {
  std::string text = name ? name : "";
  const char* extension = extension_of_type(type);
  if (!extension) return scratch_strdup(text.c_str());
  size_t length = text.size();
  while (length > 1 && text[length - 1] == ' ') --length;
  text.resize(length);
  // Searched after the blanks are gone, as they would push the point out of the window.
  ptrdiff_t point = extension_point(text.c_str(), length);
  if (point >= 0) {
    if (!replace) return scratch_strdup(text.c_str());
    text.resize(static_cast<size_t>(point));
  }
  if (*extension) {
    text += '.';
    text += extension;
  }
  return scratch_strdup(text.c_str());
}
