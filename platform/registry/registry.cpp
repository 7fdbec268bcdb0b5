// The registry store: a tree of keys held in memory, loaded from and saved to
// one readable text file under the platform root.
//
// The file (UTF-8, lines ending in "\n"):
//   ; comment lines and blank lines are ignored
//   [HKEY_CURRENT_USER\Control Panel\International]     one line per key
//   "sDecimal"=sz:"."                                     a value of that key
//   @=sz:"text"                                           the default value
// Value forms: sz:"..", expand_sz:"..", multi_sz:"a","b" (nothing after the
// colon for an empty list), dword:0000002a, qword:000000000000002a,
// hex:01,02 (REG_BINARY), and hex(<type in hex>):.. for any other type or
// for data that the readable forms cannot give back byte for byte (a string
// without its terminator, a lone surrogate). Quoted texts escape \ " and
// control characters (\\ \" \n \r \t \xHH); key names escape % and control
// characters as %HH. Keys are written with their subkeys after them, so an
// empty key keeps its line.
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/files/special_folders.h"
#include "platform/registry/registry_store.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"

namespace plat_registry {
namespace {

// Serves a registry tree through two layers: functions that work on handles and take
// registry_mutex themselves, and plat_reg_* functions that take a full key path and go through a
// short-lived handle. The first call that needs the tree builds it in loaded(), which parses the
// text file and seeds a few defaults. Value data is held as raw bytes, strings as UTF-16LE with
// terminators, and becomes readable text only in format_data and parse_value_line. Each successful
// change to the tree rewrites the whole file through save(). Handles map to shared nodes, so a
// deleted key stays in memory while a handle refers to it, but is refused.
constexpr DWORD T_SZ = 1, T_EXPAND_SZ = 2, T_BINARY = 3, T_DWORD = 4, T_MULTI_SZ = 7, T_QWORD = 11;
constexpr int ROOT_COUNT = 4;
// The order is fixed: node_of uses key - classes_root as the index into the roots, and seed takes
// index 1 as the current user's root. These long names are the ones written to the file.
const char* const ROOT_NAMES[ROOT_COUNT] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
// Accepted wherever a root is named, in paths and in the file, but never written: "HKCU\x" in the
// file comes back as "HKEY_CURRENT_USER\x" after the next save.
const char* const ROOT_SHORT_NAMES[ROOT_COUNT] = {"HKCR", "HKCU", "HKLM", "HKU"};

// The name is empty for the default value. The data is the exact byte string the caller set, so
// its size can disagree with the type, for example a T_DWORD of three bytes.
struct value_entry {
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct node {
  std::string name;
  // A plain pointer, null for the four roots. It may dangle once a key is deleted and its parent
  // freed, so it is followed only after node_of has refused deleted keys.
  node* parent = nullptr;
  // Set when the key leaves the tree. Handles still share the node, and node_of answers
  // ERROR_KEY_DELETED for them.
  bool deleted = false;
  // A volatile key lives in memory only: write_key leaves it out together with everything below
  // it.
  bool is_volatile = false;
  std::vector<std::shared_ptr<node>> subkeys;  // sorted without regard to case
  std::vector<value_entry> values;             // in the order first set

  std::shared_ptr<node> child(std::string_view wanted) const {
    for (auto& sub : subkeys)
      if (plat_equal_nocase(sub->name, wanted)) return sub;
    return nullptr;
  }
  // The pointer goes into the values vector, so it holds only until a value is added or removed.
  value_entry* value(std::string_view wanted) {
    for (auto& v : values)
      if (plat_equal_nocase(v.name, wanted)) return &v;
    return nullptr;
  }
  // Does not look for an existing key of that name; callers try child() first, otherwise two keys
  // could differ in case only. The new node goes before the first sibling whose folded name is
  // greater, which keeps the order enum_key reports: adding "beta" to "Alpha", "Gamma" puts it at
  // index 1.
  std::shared_ptr<node> add_child(std::string_view child_name) {
    auto made = std::make_shared<node>();
    made->name = std::string(child_name);
    made->parent = this;
    std::string folded = plat_fold_utf8(child_name);
    auto at = std::find_if(subkeys.begin(), subkeys.end(),
                           [&](const std::shared_ptr<node>& s) { return plat_fold_utf8(s->name) > folded; });
    subkeys.insert(at, made);
    return made;
  }
};

// Marks the whole subtree, since a handle may be open on a key at any depth and each must be
// refused from then on.
void mark_deleted(node& n) {
  n.deleted = true;
  for (auto& sub : n.subkeys) mark_deleted(*sub);
}

struct store {
  std::shared_ptr<node> roots[ROOT_COUNT];
  // Each open_key call adds its own entry, so two handles may share one node and are closed
  // separately. Roots are never entered here; they are reached by their fixed handles.
  std::map<handle, std::shared_ptr<node>> handles;
  handle next_handle = 0x10000;
  std::string file;
};

// Guards the_store and everything in it. It is not recursive: a function that holds it must not
// call open_key, close_key or another function that locks, which is why the path-based functions
// hold no lock of their own.
std::mutex registry_mutex;
// Null until loaded() has built it, and again after plat_registry_reset.
std::unique_ptr<store> the_store;

// ---- value data -----------------------------------------------------------

std::string utf16le_bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// An odd last byte is dropped. format_data notices this because the text it rebuilds is shorter
// than the data, and then writes hex instead.
std::u16string units_of(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return units;
}

std::string sz_bytes(std::string_view utf8) {
  std::u16string wide = plat_utf8_to_utf16(utf8);
  wide += u'\0';
  return utf16le_bytes(wide);
}

// Each item gets its terminator and one more ends the list: {"a","b"} gives the units a 0 b 0 0.
// An empty item inside the list would read back as its end.
std::string multi_sz_bytes(const std::vector<std::string>& list) {
  std::u16string wide;
  for (auto& item : list) {
    wide += plat_utf8_to_utf16(item);
    wide += u'\0';
  }
  wide += u'\0';
  if (list.empty()) wide.resize(1);  // an empty list is one terminator
  return utf16le_bytes(wide);
}

// The text of string data, up to its first NUL.
std::string sz_text(std::string_view data) {
  std::u16string units = units_of(data);
  size_t end = units.find(u'\0');
  if (end != std::u16string::npos) units.resize(end);
  return plat_utf16_to_utf8(units);
}

// Also takes data without the closing terminators: the last item then runs to the end of the data.
std::vector<std::string> multi_sz_list(std::string_view data) {
  std::u16string units = units_of(data);
  std::vector<std::string> list;
  size_t pos = 0;
  while (pos < units.size()) {
    size_t end = units.find(u'\0', pos);
    if (end == std::u16string::npos) end = units.size();
    if (end == pos) break;  // the empty string ends the list
    list.push_back(plat_utf16_to_utf8(std::u16string_view(units).substr(pos, end - pos)));
    pos = end + 1;
  }
  return list;
}

// ---- the text file --------------------------------------------------------

const char HEX[] = "0123456789abcdef";

// Leaves no raw line break in the result, which parse relies on because it splits the file at "\n"
// before it looks at quotes. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and pass
    // the b < 0x20 test.
    unsigned char b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\x";
          out += HEX[b >> 4];
          out += HEX[b & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// "%" is escaped too, so that unescape_key_name cannot mistake a literal one for an escape:
// "50%25" is written as "50%2525". Backslashes need no escape, because split_path has already cut
// names at them.
std::string escape_key_name(std::string_view name) {
  std::string out;
  for (char ch : name) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F || ch == '%') {
      out += '%';
      out += HEX[b >> 4];
      out += HEX[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// A "%" without two hex digits after it is kept as it stands, so "50%" typed by hand into the file
// still loads.
std::string unescape_key_name(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && hex_digit(name[i + 1]) >= 0 &&
        hex_digit(name[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(name[i + 1]) * 16 + hex_digit(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string hex_bytes(std::string_view data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    unsigned char b = static_cast<unsigned char>(data[i]);
    out += HEX[b >> 4];
    out += HEX[b & 15];
  }
  return out;
}

// Fills from the right, four bits a step: 42 with 8 digits gives "0000002a". Higher bits that do
// not fit into the digits are lost, so callers pass two digits per byte.
std::string hex_number(uint64_t value, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = HEX[value & 15];
  return out;
}

// Starts at the last byte, the most significant one: 2a 01 00 00 gives 0x12a. Callers check the
// size first, as more than 8 bytes would not fit.
uint64_t little_endian(std::string_view data) {
  uint64_t value = 0;
  for (size_t i = data.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(data[i]);
  return value;
}

std::string little_endian_bytes(uint64_t value, size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i, value >>= 8) out[i] = static_cast<char>(value & 0xFF);
  return out;
}

// Chooses a readable form only if it rebuilds exactly the same bytes; otherwise it falls out of
// the switch to the hex(type) form. The string "A" stored as 41 00 00 00 gives sz:"A", while 41 00
// without a terminator gives hex(1):41,00.
std::string format_data(DWORD type, const std::string& data) {
  switch (type) {
    case T_SZ:
    case T_EXPAND_SZ: {
      std::string text = sz_text(data);
      if (sz_bytes(text) == data) return (type == T_SZ ? "sz:" : "expand_sz:") + quote(text);
      break;
    }
    case T_MULTI_SZ: {
      auto list = multi_sz_list(data);
      // Catches lists that multi_sz_list stops reading early: for a 0 0 b 0 0 it returns only "a",
      // which rebuilds as a 0 0 and does not match.
      if (multi_sz_bytes(list) == data) {
        std::string out = "multi_sz:";
        for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + quote(list[i]);
        return out;
      }
      break;
    }
    case T_DWORD:
      if (data.size() == 4) return "dword:" + hex_number(little_endian(data), 8);
      break;
    case T_QWORD:
      if (data.size() == 8) return "qword:" + hex_number(little_endian(data), 16);
      break;
    case T_BINARY: return "hex:" + hex_bytes(data);
    default: break;
  }
  char type_text[16];
  snprintf(type_text, sizeof type_text, "%x", static_cast<unsigned>(type));
  return std::string("hex(") + type_text + "):" + hex_bytes(data);
}

// A key's values must come out before its subkeys, since parse assigns value lines to the latest
// [path] line. The path arrives already escaped; only the name added for each subkey is escaped
// here.
void write_key(std::string& out, const node& n, const std::string& path, bool is_root) {
  // Returning here drops the subtree as well, which fits walk's rule that keys created under a
  // volatile key are volatile.
  if (n.is_volatile) return;
  // Roots exist in every store, so a root without values needs no line of its own; any other key
  // does, or it would be gone after a reload.
  if (!is_root || !n.values.empty()) {
    out += "\n[" + path + "]\n";
    for (auto& v : n.values)
      out += (v.name.empty() ? std::string("@") : quote(v.name)) + "=" + format_data(v.type, v.data) + "\n";
  }
  for (auto& sub : n.subkeys) write_key(out, *sub, path + "\\" + escape_key_name(sub->name), false);
}

std::string serialize(const store& s) {
  std::string out =
      "; Delvo platform registry (UTF-8). [key path] lines, then \"name\"=type:data lines;\n"
      "; @ is the default value. Types: sz, expand_sz, multi_sz, dword, qword, hex (binary), hex(type).\n";
  for (int i = 0; i < ROOT_COUNT; ++i) write_key(out, *s.roots[i], ROOT_NAMES[i], true);
  return out;
}

// Expects the opening quote at pos and, on success, leaves pos just behind the closing one, so the
// caller can go on with "=" or ",". After a failure pos and out are only partly advanced and must
// not be used.
bool parse_quoted(std::string_view line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  for (++pos; pos < line.size(); ++pos) {
    char ch = line[pos];
    if (ch == '"') {
      ++pos;
      return true;
    }
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 >= line.size()) return false;
        int hi = hex_digit(line[pos + 1]), lo = hex_digit(line[pos + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: out += line[pos];
    }
  }
  return false;
}

// Commas and spaces are skipped wherever they stand between pairs, so "01,02" and "0102" give the
// same two bytes. A single digit left over is an error; empty text is valid and gives empty data.
bool parse_hex_bytes(std::string_view text, std::string& out) {
  out.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ',' || text[pos] == ' ') {
      ++pos;
      continue;
    }
    if (pos + 1 >= text.size()) return false;
    int hi = hex_digit(text[pos]), lo = hex_digit(text[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    pos += 2;
  }
  return true;
}

bool parse_hex_number(std::string_view text, uint64_t& value) {
  // Sixteen digits fill 64 bits exactly, so the shifts below cannot lose any. Callers with a
  // 32-bit target check the range themselves.
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (char ch : text) {
    int d = hex_digit(ch);
    if (d < 0) return false;
    value = (value << 4) | static_cast<uint64_t>(d);
  }
  return true;
}

// The line must not be empty, since its first character is read at once; parse skips empty lines
// before the call. On false, v may be half filled and is to be dropped.
bool parse_value_line(std::string_view line, value_entry& v) {
  size_t pos = 0;
  if (line[0] == '@') {
    v.name.clear();
    pos = 1;
  } else if (!parse_quoted(line, pos, v.name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  // The search starts behind the name, so a colon inside a quoted name does no harm, and the first
  // colon after "=" ends the type tag even if the text has more: in "u"=sz:"a:b" the tag is sz.
  size_t colon = line.find(':', pos);
  if (colon == std::string_view::npos) return false;
  std::string_view tag = line.substr(pos + 1, colon - pos - 1);
  std::string_view rest = line.substr(colon + 1);
  uint64_t number = 0;
  if (tag == "sz" || tag == "expand_sz") {
    size_t at = 0;
    std::string text;
    if (!parse_quoted(rest, at, text)) return false;
    v.type = tag == "sz" ? T_SZ : T_EXPAND_SZ;
    v.data = sz_bytes(text);
  } else if (tag == "multi_sz") {
    std::vector<std::string> list;
    size_t at = 0;
    while (at < rest.size()) {
      std::string item;
      if (!parse_quoted(rest, at, item)) return false;
      list.push_back(item);
      // The comma is stepped over if there is one. Anything else after an item makes the next
      // parse_quoted call fail, and the line with it.
      if (at < rest.size() && rest[at] == ',') ++at;
    }
    v.type = T_MULTI_SZ;
    v.data = multi_sz_bytes(list);
  } else if (tag == "dword") {
    if (!parse_hex_number(rest, number) || number > 0xFFFFFFFFu) return false;
    v.type = T_DWORD;
    v.data = little_endian_bytes(number, 4);
  } else if (tag == "qword") {
    if (!parse_hex_number(rest, number)) return false;
    v.type = T_QWORD;
    v.data = little_endian_bytes(number, 8);
  } else if (tag == "hex") {
    v.type = T_BINARY;
    if (!parse_hex_bytes(rest, v.data)) return false;
  } else if (tag.starts_with("hex(") && tag.ends_with(")")) {
    // Cuts "hex(" and ")" off: for hex(1f) the length is 7, so two characters from position 4
    // remain, "1f". An empty pair of brackets fails as a number.
    if (!parse_hex_number(tag.substr(4, tag.size() - 5), number) || number > 0xFFFFFFFFu) return false;
    v.type = static_cast<DWORD>(number);
    if (!parse_hex_bytes(rest, v.data)) return false;
  } else {
    return false;
  }
  return true;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do not matter: "\a\\b\"
// gives a, b. An empty path gives no parts, which lets walk return the key it started from.
std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

int root_index(std::string_view name) {
  for (int i = 0; i < ROOT_COUNT; ++i)
    if (plat_equal_nocase(name, ROOT_NAMES[i]) || plat_equal_nocase(name, ROOT_SHORT_NAMES[i])) return i;
  return -1;
}

// Fills a store whose roots already exist. A key may appear in several [path] lines, and their
// values are merged; of two values whose names differ only in case, the later one's data wins
// under the first one's spelling.
void parse(store& s, std::string_view text) {
  std::shared_ptr<node> current;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Allows for a file saved with "\r\n" line ends by an editor.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared first, so that after a bad path line the values below it are skipped instead of
      // landing in the previous key.
      current.reset();
      // Searches from the end because escape_key_name leaves "]" alone: the key "a]b" is written
      // as [...\a]b].
      size_t close = line.rfind(']');
      if (close == std::string_view::npos || close == 0) continue;
      auto parts = split_path(line.substr(1, close - 1));
      if (parts.empty()) continue;
      int root = root_index(parts[0]);
      if (root < 0) continue;
      current = s.roots[root];
      for (size_t i = 1; i < parts.size(); ++i) {
        // Unescaped only after the path has been split, part by part.
        std::string name = unescape_key_name(parts[i]);
        // Parents without a line of their own are created on the way.
        auto next = current->child(name);
        current = next ? next : current->add_child(name);
      }
      continue;
    }
    if (!current) continue;
    value_entry v;
    if (!parse_value_line(line, v)) continue;  // a damaged line is skipped
    if (value_entry* old = current->value(v.name)) {
      old->type = v.type;
      old->data = v.data;
    } else {
      current->values.push_back(std::move(v));
    }
  }
}

// Called with the mutex held after each change. Writes the complete tree, so comments and blank
// lines added by hand do not survive.
void save(store& s) {
  size_t cut = s.file.find_last_of('/');
  plat_make_folders(s.file.substr(0, cut), 0700);
  // A store that cannot be written keeps working in memory.
  plat_write_file_replacing(s.file, serialize(s), 0600);
}

// Returns true only if it added something that needs saving. An existing "International" key is
// left untouched even if some of these values are missing from it, so changed or deleted settings
// stay that way.
bool seed(store& s) {
  auto& user = s.roots[1];
  auto panel = user->child("Control Panel");
  if (!panel) panel = user->add_child("Control Panel");
  if (panel->child("International")) return false;
  auto international = panel->add_child("International");
  const char* defaults[][2] = {{"sDecimal", "."},
                               {"sThousand", ","},
                               {"sList", ","},
                               {"iMeasure", "0"},
                               {"sShortDate", "dd/MM/yyyy"}};
  for (auto& d : defaults) international->values.push_back({d[0], T_SZ, sz_bytes(d[1])});
  return true;
}

std::string store_file() {
  return plat_special_folder(special_folder::roaming_appdata) + "delvo/registry.txt";
}

// The caller must hold registry_mutex. The file name has to be set before seed, because save uses
// it, and the_store is assigned last, once the tree is complete.
store& loaded() {
  if (!the_store) {
    auto s = std::make_unique<store>();
    for (int i = 0; i < ROOT_COUNT; ++i) {
      s->roots[i] = std::make_shared<node>();
      s->roots[i]->name = ROOT_NAMES[i];
    }
    s->file = store_file();
    std::string text;
    if (plat_read_file(s->file, text)) parse(*s, text);
    if (seed(*s)) save(*s);
    the_store = std::move(s);
  }
  return *the_store;
}

// Turns a handle into its node, with rc telling why the result is null. The four fixed handles are
// checked first and need no table entry; roots cannot be deleted, so they skip the deleted check.
std::shared_ptr<node> node_of(store& s, handle key, LONG& rc) {
  rc = ERROR_SUCCESS;
  if (key >= classes_root && key < classes_root + ROOT_COUNT) return s.roots[key - classes_root];
  auto it = s.handles.find(key);
  if (it == s.handles.end()) {
    rc = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (it->second->deleted) {
    rc = ERROR_KEY_DELETED;
    return nullptr;
  }
  return it->second;
}

bool is_root(const node& n) { return n.parent == nullptr; }

// Follows the subkey path from a node; an empty path returns that node. With create false a
// missing part gives null. With create true all missing parts are made, and *created is set if
// there was at least one; it is never set to false here.
std::shared_ptr<node> walk(std::shared_ptr<node> from, std::string_view subkey, bool create,
                           bool* created, bool is_volatile) {
  for (auto& part : split_path(subkey)) {
    auto next = from->child(part);
    if (!next) {
      if (!create) return nullptr;
      next = from->add_child(part);
      // A key under a volatile parent becomes volatile whatever was asked for, since it could not
      // be saved without its parent. Keys that already exist keep their flag.
      next->is_volatile = is_volatile || from->is_volatile;
      if (created) *created = true;
    }
    from = next;
  }
  return from;
}

}  // namespace

LONG open_key(handle parent, std::string_view subkey, bool create, handle& out, bool* created,
              bool is_volatile) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto from = node_of(s, parent, rc);
  if (!from) return rc;
  bool made = false;
  auto target = walk(from, subkey, create, &made, is_volatile);
  if (created) *created = made;
  if (!target) return ERROR_FILE_NOT_FOUND;
  // Saves only if a key was made, so plain opens do not write the file.
  if (made) save(s);
  // Opening a root with an empty subkey hands back the fixed handle itself, which needs no close
  // and adds nothing to the table.
  if (is_root(*target) && target == from && parent >= classes_root &&
      parent < classes_root + ROOT_COUNT) {
    out = parent;
    return ERROR_SUCCESS;
  }
  out = s.next_handle;
  s.next_handle += 4;
  s.handles[out] = target;
  return ERROR_SUCCESS;
}

// Does not check whether the key was deleted, so a handle to a deleted key can still be closed,
// which frees its node if nothing else shares it. Closing a fixed handle succeeds and does
// nothing.
LONG close_key(handle key) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  if (key >= classes_root && key < classes_root + ROOT_COUNT) return ERROR_SUCCESS;
  if (!the_store) return ERROR_INVALID_HANDLE;
  return the_store->handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG query_value(handle key, std::string_view name, DWORD& type, std::string& data) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  value_entry* v = n->value(name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  type = v->type;
  data = v->data;
  return ERROR_SUCCESS;
}

// An existing value keeps its position and the spelling of its name; only type and data change.
// The size is not checked against the type.
LONG set_value(handle key, std::string_view name, DWORD type, std::string_view data) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  if (value_entry* v = n->value(name)) {
    v->type = type;
    v->data = std::string(data);
  } else {
    n->values.push_back({std::string(name), type, std::string(data)});
  }
  save(s);
  return ERROR_SUCCESS;
}

LONG delete_value(handle key, std::string_view name) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  auto it = std::find_if(n->values.begin(), n->values.end(),
                         [&](const value_entry& v) { return plat_equal_nocase(v.name, name); });
  if (it == n->values.end()) return ERROR_FILE_NOT_FOUND;
  n->values.erase(it);
  save(s);
  return ERROR_SUCCESS;
}

// An empty subkey deletes the key behind the handle itself. Without tree, a key that still has
// subkeys is refused; roots are refused in both cases.
LONG delete_key(handle key, std::string_view subkey, bool tree) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto from = node_of(s, key, rc);
  if (!from) return rc;
  auto target = walk(from, subkey, false, nullptr, false);
  if (!target) return ERROR_FILE_NOT_FOUND;
  if (is_root(*target)) return ERROR_ACCESS_DENIED;
  if (!tree && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
  auto& siblings = target->parent->subkeys;
  // target is a shared pointer held here, so the node outlives its removal from the list and can
  // still be marked.
  siblings.erase(std::find(siblings.begin(), siblings.end(), target));
  mark_deleted(*target);
  save(s);
  return ERROR_SUCCESS;
}

// Empties a key but keeps it, so handles to it stay valid while those to its former subkeys are
// refused. Unlike delete_key it also works on a root.
LONG clear_key(handle key) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  for (auto& sub : n->subkeys) mark_deleted(*sub);
  n->subkeys.clear();
  n->values.clear();
  save(s);
  return ERROR_SUCCESS;
}

// The index counts in the current sorted list, so adding or deleting keys shifts it: after index 0
// is deleted, the next key is at 0 again.
LONG enum_key(handle key, DWORD index, std::string& name) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  if (index >= n->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  name = n->subkeys[index]->name;
  return ERROR_SUCCESS;
}

LONG enum_value(handle key, DWORD index, std::string& name, DWORD& type, std::string& data) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  if (index >= n->values.size()) return ERROR_NO_MORE_ITEMS;
  const value_entry& v = n->values[index];
  name = v.name;
  type = v.type;
  data = v.data;
  return ERROR_SUCCESS;
}

// Name lengths are counted in UTF-16 units without a terminator, while max_value_size is in bytes
// as stored: a key named "é" counts 1, the string "A" as data counts 4.
LONG query_info(handle key, key_info& info) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  store& s = loaded();
  LONG rc;
  auto n = node_of(s, key, rc);
  if (!n) return rc;
  info = {};
  info.subkeys = static_cast<DWORD>(n->subkeys.size());
  for (auto& sub : n->subkeys)
    info.max_subkey_length =
        std::max(info.max_subkey_length, static_cast<DWORD>(plat_utf8_to_utf16(sub->name).size()));
  info.values = static_cast<DWORD>(n->values.size());
  for (auto& v : n->values) {
    info.max_value_name_length =
        std::max(info.max_value_name_length, static_cast<DWORD>(plat_utf8_to_utf16(v.name).size()));
    info.max_value_size = std::max(info.max_value_size, static_cast<DWORD>(v.data.size()));
  }
  return ERROR_SUCCESS;
}

// ---- the UTF-8 convenience interface ----------------------------------------

namespace {

// Opens a full key path ("HKEY_CURRENT_USER\Software\x").
bool open_path(std::string_view path, bool create, handle& out) {
  size_t cut = path.find('\\');
  std::string_view root_name = path.substr(0, cut);
  int root = root_index(root_name);
  if (root < 0) return false;
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  return open_key(classes_root + static_cast<handle>(root), rest, create, out) == ERROR_SUCCESS;
}

// Holds a handle for one path-based call and closes it at the end of the scope, so these calls
// leave no entries in the handle table. Opening and closing each take the mutex on their own.
struct scoped_key {
  handle key = 0;
  bool ok = false;
  scoped_key(std::string_view path, bool create) { ok = open_path(path, create, key); }
  ~scoped_key() {
    if (ok) close_key(key);
  }
};

std::optional<std::string> raw_value(std::string_view path, std::string_view name, DWORD& type) {
  scoped_key k(path, false);
  if (!k.ok) return std::nullopt;
  std::string data;
  if (query_value(k.key, name, type, data) != ERROR_SUCCESS) return std::nullopt;
  return data;
}

// Creates the key and its parents if needed, so setting the first value under a new path saves
// twice: once in open_key, once in set_value.
bool set_raw(std::string_view path, std::string_view name, DWORD type, const std::string& data) {
  scoped_key k(path, true);
  return k.ok && set_value(k.key, name, type, data) == ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat_registry

using namespace plat_registry;

// Accepts both string types and returns the stored text up to its first NUL; variables in an
// expand_sz text are not expanded.
std::optional<std::string> plat_reg_get_string(std::string_view key, std::string_view value) {
  DWORD type = 0;
  auto data = raw_value(key, value, type);
  if (!data || (type != T_SZ && type != T_EXPAND_SZ)) return std::nullopt;
  return sz_text(*data);
}

// The size is checked as well as the type, because set_value and the hex(4) form can store a
// T_DWORD of another length.
std::optional<uint32_t> plat_reg_get_dword(std::string_view key, std::string_view value) {
  DWORD type = 0;
  auto data = raw_value(key, value, type);
  if (!data || type != T_DWORD || data->size() != 4) return std::nullopt;
  return static_cast<uint32_t>(little_endian(*data));
}

std::optional<uint64_t> plat_reg_get_qword(std::string_view key, std::string_view value) {
  DWORD type = 0;
  auto data = raw_value(key, value, type);
  if (!data || type != T_QWORD || data->size() != 8) return std::nullopt;
  return little_endian(*data);
}

// Takes a value of any type and returns its bytes as stored, so a string comes back as UTF-16LE
// with its terminator.
std::optional<std::vector<uint8_t>> plat_reg_get_binary(std::string_view key, std::string_view value) {
  DWORD type = 0;
  auto data = raw_value(key, value, type);
  if (!data) return std::nullopt;
  return std::vector<uint8_t>(data->begin(), data->end());
}

std::optional<std::vector<std::string>> plat_reg_get_multi_string(std::string_view key,
                                                                  std::string_view value) {
  DWORD type = 0;
  auto data = raw_value(key, value, type);
  if (!data || type != T_MULTI_SZ) return std::nullopt;
  return multi_sz_list(*data);
}

bool plat_reg_set_string(std::string_view key, std::string_view value, std::string_view data) {
  return set_raw(key, value, T_SZ, sz_bytes(data));
}

bool plat_reg_set_expand_string(std::string_view key, std::string_view value, std::string_view data) {
  return set_raw(key, value, T_EXPAND_SZ, sz_bytes(data));
}

bool plat_reg_set_dword(std::string_view key, std::string_view value, uint32_t data) {
  return set_raw(key, value, T_DWORD, little_endian_bytes(data, 4));
}

bool plat_reg_set_qword(std::string_view key, std::string_view value, uint64_t data) {
  return set_raw(key, value, T_QWORD, little_endian_bytes(data, 8));
}

bool plat_reg_set_binary(std::string_view key, std::string_view value, const std::vector<uint8_t>& data) {
  return set_raw(key, value, T_BINARY, std::string(data.begin(), data.end()));
}

bool plat_reg_set_multi_string(std::string_view key, std::string_view value,
                               const std::vector<std::string>& data) {
  return set_raw(key, value, T_MULTI_SZ, multi_sz_bytes(data));
}

bool plat_reg_key_exists(std::string_view key) { return scoped_key(key, false).ok; }

bool plat_reg_create_key(std::string_view key) { return scoped_key(key, true).ok; }

bool plat_reg_delete_value(std::string_view key, std::string_view value) {
  scoped_key k(key, false);
  return k.ok && delete_value(k.key, value) == ERROR_SUCCESS;
}

// The handle is opened on the key to be deleted, hence the empty subkey. The destructor can still
// close it afterwards, as close_key does not mind deleted keys. For a root the result is false and
// nothing is deleted.
bool plat_reg_delete_tree(std::string_view key) {
  scoped_key k(key, false);
  return k.ok && delete_key(k.key, {}, true) == ERROR_SUCCESS;
}

std::vector<std::string> plat_reg_subkey_names(std::string_view key) {
  std::vector<std::string> names;
  scoped_key k(key, false);
  std::string name;
  // enum_key ends the loop with ERROR_NO_MORE_ITEMS; a key that cannot be opened gives an empty
  // list.
  for (DWORD i = 0; k.ok && enum_key(k.key, i, name) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

std::vector<std::string> plat_reg_value_names(std::string_view key) {
  std::vector<std::string> names;
  scoped_key k(key, false);
  std::string name, data;
  DWORD type;
  for (DWORD i = 0; k.ok && enum_value(k.key, i, name, type, data) == ERROR_SUCCESS; ++i)
    names.push_back(name);
  return names;
}

// Only names the file: if the store is not loaded yet, the path is worked out without loading or
// creating anything.
std::string plat_registry_file() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return the_store ? the_store->file : store_file();
}

// Drops the tree without saving; the next call that needs it loads the file again. Volatile keys
// are lost, and handles from before must not be used any more, because the new store counts from
// 0x10000 again.
void plat_registry_reset() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  the_store.reset();
}
