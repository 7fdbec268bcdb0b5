// Profile (INI) files: a file is read into lines, looked up line by line, and
// written back with only the lines that change touched.
#include "platform/profile/profile.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/files/named_file.h"
#include "platform/files/paths.h"
#include "platform/files/special_folders.h"
#include "platform/profile/profile_store.h"
#include "platform/text/casefold.h"
#include "platform/text/codepage.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"

namespace plat_profile {
namespace {

// Looks up and edits INI files without keeping them in memory between calls. A lookup resolves the
// name, loads the whole file, splits it into lines and classifies them as it scans; a change does
// the same, edits the line list and writes the file back in the encoding it was read in. This
// mutex is held from load to store, so two changes in one process cannot lose each other's lines.
// It is not recursive: code that holds it must not call another function that takes it. The entry
// points at the end convert the results to Win32 buffers and error codes.
std::mutex profile_mutex;

// Set by load from the file's bytes and used by store to write the same form back; a new file
// starts as UTF-8 without a mark.
enum class encoding { utf8, utf8_bom, utf16le, cp1252 };

struct line {
  std::string text;  // UTF-8, without its line end
  std::string eol;   // "\r\n", "\n", or "" for a last line without one
};

struct document {
  encoding enc = encoding::utf8;
  std::vector<line> lines;
  std::string eol = "\r\n";  // for lines we add
};

// A line feed is not listed because split_lines has already cut the text there. A carriage return
// is, since one that stands alone stays inside its line.
bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

enum class kind { blank, comment, section, entry, other };

// Both views point into the text given to classify, so they must be copied before that line is
// changed or its document goes away.
struct parsed {
  kind k = kind::blank;
  std::string_view name;   // section or key
  std::string_view value;  // entry value, trimmed
};

// The first character that is not blank decides the kind, so a semicolon further along is ordinary
// text: "a = b ;c" is an entry with the value "b ;c".
parsed classify(std::string_view text) {
  parsed p;
  std::string_view t = trim(text);
  if (t.empty()) return p;
  if (t[0] == ';') {
    p.k = kind::comment;
    return p;
  }
  if (t[0] == '[') {
    p.k = kind::section;
    size_t close = t.find(']');
    // Text after the bracket is ignored, and a header without a closing bracket takes the rest of
    // the line as its name.
    p.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return p;
  }
  // The first equals sign divides the line, so "a=b=c" has the key "a" and the value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    p.k = kind::other;
    p.name = t;
    return p;
  }
  p.k = kind::entry;
  p.name = trim(t.substr(0, eq));
  p.value = trim(t.substr(eq + 1));
  return p;
}

bool has_separator(std::string_view file) {
  return file.find_first_of("/\\") != std::string_view::npos ||
         (file.size() >= 2 && file[1] == ':');
}

std::string resolve(std::string_view file, bool for_write) {
  if (file.empty()) {
    // errno is set by hand because the write path reports failures through it and no system call
    // has run yet.
    errno = ENOENT;
    return {};
  }
  // A bare name such as "win.ini" belongs to the Windows folder; a name with a slash, a backslash
  // or a drive colon is taken as a path.
  if (!has_separator(file)) {
    std::string windows = plat_special_folder(special_folder::windows);
    return plat_native_path(windows + std::string(file), for_write);
  }
  return plat_native_path(file, for_write);
}

void split_lines(std::string_view text, document& doc) {
  size_t pos = 0;
  bool eol_seen = false;
  // A line end at the very end of the text adds no empty line: "a\r\nb\n" gives two lines. As each
  // line keeps its own ending, joining text and endings again restores the file exactly, even with
  // mixed endings.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    line l;
    if (end == std::string_view::npos) {
      l.text = std::string(text.substr(pos));
      pos = text.size();
    } else {
      size_t stop = end;
      l.eol = "\n";
      // The test against pos keeps the look-back inside the current line, and stops it from
      // reading before the text when the first line is empty.
      if (stop > pos && text[stop - 1] == '\r') {
        --stop;
        l.eol = "\r\n";
      }
      l.text = std::string(text.substr(pos, stop - pos));
      pos = end + 1;
      // The first line end found sets the style for added lines; a file without any keeps the
      // default "\r\n".
      if (!eol_seen) {
        doc.eol = l.eol;
        eol_seen = true;
      }
    }
    doc.lines.push_back(std::move(l));
  }
}

// Loads a native path through the one reader of a project's files (a
// profile is often a project's: its project file, its Scripts.ini): a
// regular file of at most the text cap. Missing file: false with errno
// ENOENT; a file refused: false with another errno, so nothing writes over it.
bool load(const std::string& native, document& doc) {
  std::string bytes;
  if (native.empty()) {
    errno = ENOENT;
    return false;
  }
  if (plat_read_named_file(native, bytes, PLAT_TEXT_FILE_CAP) != named_read::read) return false;
  std::string text;
  // Both marks are looked for before the validity test. A marked UTF-8 file is valid UTF-8 as
  // well, and would otherwise keep the mark in its first line, where it would hide a leading "["
  // from classify.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.enc = encoding::utf16le;
    plat_codepage_to_utf8(1200, std::string_view(bytes).substr(2), text);
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    doc.enc = encoding::utf8_bom;
    plat_codepage_to_utf8(CP_UTF8, std::string_view(bytes).substr(3), text);
  } else if (plat_utf8_valid(bytes)) {
    // Plain ASCII counts as UTF-8, so a value with other characters added later is stored as
    // UTF-8.
    doc.enc = encoding::utf8;
    text = std::move(bytes);
  } else {
    // Bytes that are not valid UTF-8 are read as code page 1252.
    doc.enc = encoding::cp1252;
    plat_codepage_to_utf8(1252, bytes, text);
  }
  split_lines(text, doc);
  return true;
}

bool store(const std::string& native, const document& doc) {
  std::string text;
  for (auto& l : doc.lines) text += l.text + l.eol;
  std::string bytes;
  switch (doc.enc) {
    case encoding::utf8: bytes = std::move(text); break;
    case encoding::utf8_bom: bytes = "\xEF\xBB\xBF" + text; break;
    case encoding::utf16le:
      plat_utf8_to_codepage(1200, text, bytes);
      // load cut the mark off, so it is put back here, after the conversion, because it is raw
      // bytes and not text to convert.
      bytes.insert(0, "\xFF\xFE");
      break;
    case encoding::cp1252: plat_utf8_to_codepage(1252, text, bytes); break;
  }
  return plat_write_file_replacing(native, bytes, 0644);
}

// The lines [first, end) of the first section named `name`; first is the header.
bool find_section(const document& doc, std::string_view name, size_t& first, size_t& end) {
  // When a section name occurs twice only the first block is used. The range runs up to the next
  // header or the end of the file, so trailing blank lines and comments count as part of it. On
  // false, first and end are left untouched.
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    parsed p = classify(doc.lines[i].text);
    if (p.k != kind::section || !plat_equal_nocase(p.name, name)) continue;
    first = i;
    end = i + 1;
    while (end < doc.lines.size() && classify(doc.lines[end].text).k != kind::section) ++end;
    return true;
  }
  return false;
}

// The first entry named `key` in [first, end), or end.
size_t find_key(const document& doc, size_t first, size_t end, std::string_view key) {
  // The search starts below the header. With duplicate keys the first one wins, for reading and
  // for writing alike.
  for (size_t i = first + 1; i < end; ++i) {
    parsed p = classify(doc.lines[i].text);
    if (p.k == kind::entry && plat_equal_nocase(p.name, key)) return i;
  }
  return end;
}

bool read(std::string_view file, document& doc, bool* file_missing) {
  std::string native = resolve(file, false);
  bool ok = load(native, doc);
  // A file that was refused is reported to readers as missing too; only the write path tells the
  // two apart.
  if (file_missing) *file_missing = !ok;
  return ok;
}

// Inserts `texts` at `at`, giving the line before a line end when it lacks one.
void insert_lines(document& doc, size_t at, const std::vector<std::string>& texts) {
  // Without this, adding "b=2" after a last line "a=1" that has no line end would give "a=1b=2".
  if (at > 0 && doc.lines[at - 1].eol.empty()) doc.lines[at - 1].eol = doc.eol;
  std::vector<line> added;
  for (auto& t : texts) added.push_back({t, doc.eol});
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

// Appends a new section with `body` at the end of the file.
void append_section(document& doc, std::string_view section, const std::vector<std::string>& body) {
  std::vector<std::string> texts;
  // One blank line sets the new section apart, unless the file is empty or already ends in a blank
  // line.
  if (!doc.lines.empty() && !trim(doc.lines.back().text).empty()) texts.emplace_back();
  texts.push_back("[" + std::string(section) + "]");
  texts.insert(texts.end(), body.begin(), body.end());
  insert_lines(doc, doc.lines.size(), texts);
}

// Loads the file for a change; a missing file is a new, empty document.
bool open_for_write(std::string_view file, std::string& native, document& doc, bool& exists) {
  native = resolve(file, true);
  if (native.empty()) return false;
  exists = load(native, doc);
  if (!exists && errno != ENOENT) return false;
  return true;
}

}  // namespace

std::string unquote(std::string_view value) {
  // The length test keeps a lone quote from matching itself as both ends. One pair is removed at
  // most, and only when both ends are the same quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::string trim_right(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Reads as far as the digits go: "12abc" is 12, "0x1F" is 31 and "abc" is 0. Only blank text gives
// no number at all, which lets the caller use its default.
std::optional<UINT> leading_number(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint32_t value = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (size_t i = 2; i < text.size(); ++i) {
      char ch = text[i];
      int d = ch >= '0' && ch <= '9' ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0) break;
      // Too many digits wrap modulo 2^32, which is well defined for an unsigned type.
      value = value * 16 + static_cast<uint32_t>(d);
    }
  } else {
    for (char ch : text) {
      if (ch < '0' || ch > '9') break;
      value = value * 10 + static_cast<uint32_t>(ch - '0');
    }
  }
  // A negative number comes back as its two's complement bits, so "-1" gives 4294967295 and a
  // caller can cast it to a signed type.
  return negative ? 0u - value : value;
}

std::optional<std::string> value(std::string_view file, std::string_view section, std::string_view key,
                                 bool* file_missing) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  document doc;
  if (!read(file, doc, file_missing)) return std::nullopt;
  size_t first, end;
  if (!find_section(doc, section, first, end)) return std::nullopt;
  size_t at = find_key(doc, first, end, key);
  if (at == end) return std::nullopt;
  // The value is copied into a string because classify returns views into doc, which is destroyed
  // on return. Quotes are still on it; the entry points take them off.
  return std::string(classify(doc.lines[at].text).value);
}

std::vector<std::string> section_names(std::string_view file, bool* file_missing) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  document doc;
  std::vector<std::string> names;
  if (!read(file, doc, file_missing)) return names;
  for (auto& l : doc.lines) {
    parsed p = classify(l.text);
    if (p.k != kind::section) continue;
    bool seen = false;
    // Names stay in file order, and names that differ only in case are listed once, in the first
    // spelling.
    for (auto& n : names) seen = seen || plat_equal_nocase(n, p.name);
    if (!seen) names.emplace_back(p.name);
  }
  return names;
}

std::vector<std::string> key_names(std::string_view file, std::string_view section, bool* file_missing) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  document doc;
  std::vector<std::string> names;
  if (!read(file, doc, file_missing)) return names;
  size_t first, end;
  if (!find_section(doc, section, first, end)) return names;
  for (size_t i = first + 1; i < end; ++i) {
    parsed p = classify(doc.lines[i].text);
    // Duplicate keys are all listed here, unlike sections, and lines without an equals sign are
    // left out.
    if (p.k == kind::entry) names.emplace_back(p.name);
  }
  return names;
}

std::vector<std::string> section_lines(std::string_view file, std::string_view section, bool* file_missing) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  document doc;
  std::vector<std::string> lines;
  if (!read(file, doc, file_missing)) return lines;
  size_t first, end;
  if (!find_section(doc, section, first, end)) return lines;
  for (size_t i = first + 1; i < end; ++i) {
    // Entries are put together afresh, so "a = 1" comes back as "a=1". Lines without an equals
    // sign are kept, while comments and blank lines are dropped.
    parsed p = classify(doc.lines[i].text);
    if (p.k == kind::entry)
      lines.push_back(std::string(p.name) + "=" + std::string(p.value));
    else if (p.k == kind::other)
      lines.emplace_back(p.name);
  }
  return lines;
}

// Without a key the whole section is deleted, and with a key but no value that key is. Deleting
// what is not there succeeds without writing the file. An empty value is not the same as none: it
// stores "key=".
bool write_value(std::string_view file, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> new_value) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  std::string native;
  document doc;
  bool exists = false;
  if (!open_for_write(file, native, doc, exists)) return false;
  size_t first = 0, end = 0;
  bool has_section = find_section(doc, section, first, end);
  if (!key) {  // delete the section
    if (!has_section) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(first),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return store(native, doc);
  }
  std::string entry = std::string(*key) + "=" + std::string(new_value ? *new_value : "");
  if (!has_section) {
    if (!new_value) return true;
    append_section(doc, section, {entry});
    return store(native, doc);
  }
  size_t at = find_key(doc, first, end, *key);
  if (!new_value) {  // delete the key
    if (at == end) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return store(native, doc);
  }
  if (at != end) {
    // Keep the key as the file spells it, and any indentation.
    const std::string& old = doc.lines[at].text;
    // find_key returns only lines that are entries, so an equals sign is sure to be found.
    size_t eq = old.find('=');
    std::string_view old_key = trim(std::string_view(old).substr(0, eq));
    // trim returns a view into the same string, so the distance between the two pointers is the
    // indentation. Setting "  Key = 1" to 2 gives an indent of 2 and the line "  Key=2".
    size_t indent = static_cast<size_t>(old_key.data() - old.data());
    std::string replaced = old.substr(0, indent) + std::string(old_key) + "=" + std::string(*new_value);
    // A value that is already in place leaves the file unwritten.
    if (replaced == old) return true;
    doc.lines[at].text = replaced;
    return store(native, doc);
  }
  // After the last key (or other text) of the section, else after its header.
  size_t insert_at = first + 1;
  // Blank lines and comments that close the section stay below the new key, so the gap before the
  // next header is kept.
  for (size_t i = first + 1; i < end; ++i) {
    kind k = classify(doc.lines[i].text).k;
    if (k == kind::entry || k == kind::other) insert_at = i + 1;
  }
  insert_lines(doc, insert_at, {entry});
  return store(native, doc);
}

bool write_section(std::string_view file, std::string_view section,
                   std::optional<std::vector<std::string>> lines) {
  std::lock_guard<std::mutex> lock(profile_mutex);
  std::string native;
  document doc;
  bool exists = false;
  if (!open_for_write(file, native, doc, exists)) return false;
  size_t first = 0, end = 0;
  bool has_section = find_section(doc, section, first, end);
  // No list deletes the section with its header; an empty list keeps the header and clears what is
  // under it.
  if (!lines) {
    if (!has_section) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(first),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return store(native, doc);
  }
  if (!has_section) {
    append_section(doc, section, *lines);
    return store(native, doc);
  }
  // Replace the keys, comments and text of the section; keep the blank lines
  // that end it (they separate it from the next one).
  size_t body_end = end;
  while (body_end > first + 1 && trim(doc.lines[body_end - 1].text).empty()) --body_end;
  // The header at first stays. Once the old body is gone, first + 1 is the place just before the
  // kept blank lines, which is where the new lines go.
  doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(first + 1),
                  doc.lines.begin() + static_cast<std::ptrdiff_t>(body_end));
  insert_lines(doc, first + 1, *lines);
  return store(native, doc);
}

}  // namespace plat_profile

// ---- the UTF-8 entry points ---------------------------------------------------

using namespace plat_profile;

namespace {

// Each string ends with a nul and an empty string ends the list: "a=1", nul, "b=2", nul, nul gives
// two lines. A null pointer gives none, and an empty line cannot be passed this way.
std::vector<std::string> parse_double_nul_list(const char* data) {
  std::vector<std::string> lines;
  while (data && *data) {
    size_t n = strlen(data);
    lines.emplace_back(data, n);
    data += n + 1;
  }
  return lines;
}

}  // namespace

DWORD plat_get_private_profile_string(const char* section, const char* key, const char* def, char* out,
                                      DWORD size, const char* file) {
  if (!out || size == 0) return 0;
  std::string_view name = file ? file : "";
  bool missing = false;
  DWORD result;
  // A null section lists the section names and a null key lists the keys of the section; only with
  // both given is a value looked up.
  if (!section) {
    result = copy_list<char>(section_names(name, &missing), out, size);
  } else if (!key) {
    result = copy_list<char>(key_names(name, section, &missing), out, size);
  } else {
    auto found = value(name, section, key, &missing);
    // A value found loses its quotes, while the default loses only trailing spaces and tabs and
    // keeps any quotes.
    std::string text = found ? unquote(*found) : trim_right(def ? def : "");
    result = copy_value<char>(text, out, size);
  }
  // Set after the copying, so this is the code the caller sees. A missing key or section in a file
  // that could be read still counts as success.
  SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return result;
}

UINT plat_get_private_profile_int(const char* section, const char* key, INT def, const char* file) {
  if (!section || !key) return static_cast<UINT>(def);
  auto found = value(file ? file : "", section, key);
  if (!found) return static_cast<UINT>(def);
  // Quotes come off first, so a quoted "42" reads as 42. The default stands in for an absent or
  // blank value, but not for text without digits, which gives 0.
  auto number = leading_number(unquote(*found));
  return number ? *number : static_cast<UINT>(def);
}

DWORD plat_get_private_profile_section(const char* section, char* out, DWORD size, const char* file) {
  if (!out || size == 0) return 0;
  bool missing = false;
  // Without a section the file is not opened at all, so the result is an empty list and a success
  // code.
  auto lines = section ? section_lines(file ? file : "", section, &missing) : std::vector<std::string>();
  SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return copy_list<char>(lines, out, size);
}

DWORD plat_get_private_profile_section_names(char* out, DWORD size, const char* file) {
  return plat_get_private_profile_string(nullptr, nullptr, nullptr, out, size, file);
}

BOOL plat_write_private_profile_string(const char* section, const char* key, const char* value_text,
                                       const char* file) {
  if (!section) {
    if (!key && !value_text) return TRUE;  // "flush the cache": there is none
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null pointer has to become an empty optional, because a string_view cannot be built from
  // one; write_value takes the empty optional as a request to delete.
  std::optional<std::string_view> k, v;
  if (key) k = key;
  if (value_text) v = value_text;
  if (write_value(file, section, k, v)) return TRUE;
  // errno still holds the reason from the step that failed. ENOENT is reported as a missing path,
  // not a missing file, because a missing file would simply have been created.
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat_error_from_errno(errno));
  return FALSE;
}

BOOL plat_write_private_profile_section(const char* section, const char* data, const char* file) {
  if (!section || !file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Null data leaves the optional empty and deletes the section, while data that begins with a nul
  // gives an empty list and leaves only the header.
  std::optional<std::vector<std::string>> lines;
  if (data) lines = parse_double_nul_list(data);
  if (write_section(file, section, lines)) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat_error_from_errno(errno));
  return FALSE;
}

std::string plat_profile_string(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view def) {
  auto found = value(file, section, key);
  return found ? unquote(*found) : trim_right(def);
}

std::vector<std::string> plat_profile_section_names(std::string_view file) { return section_names(file); }

std::vector<std::string> plat_profile_key_names(std::string_view file, std::string_view section) {
  return key_names(file, section);
}

bool plat_profile_write(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value_text) {
  // A value is passed on every time, so this call can set a key to empty text but cannot delete
  // it; deleting takes a null value in plat_write_private_profile_string.
  return write_value(file, section, key, value_text);
}

std::string plat_profile_path(std::string_view file, bool for_write) {
  return plat_profile::resolve(file, for_write);
}
