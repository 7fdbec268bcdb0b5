// Dialog blocks:
//
//   dialog <index> at <x> <y> size <width> <height> caption <message> style <styles>
//   item <class> id <id> at <x> <y> size <width> <height> [text <message>] style <styles>
//   ...
//   end
//
// <class> is a class code 0-18 or its name (any case): Button, Edit, Static,
// Listbox, Combobox, Scrollbar, trevik_sketchshape, ... (table below); 0 means
// no class name. <styles> is one word of window and control style names or
// numbers joined by "|", as WS_CHILD|WS_VISIBLE|BS_PUSHBUTTON. Texts are
// message numbers (0 for an empty text); ids run from -1 (no id) to 65535.
// Positions and sizes are dialog units.
//
// Payload: style (32), x, y, width, height, caption message, item count (16
// each), then 20 bytes per item: style (32), id (16), 0 (16), x, y, width,
// height, text message (16 each), class code (8), 0 (8).
#include <cctype>
#include <strings.h>

#include "tools/langc/byte_writer.h"
#include "tools/langc/catalogue.h"

namespace langc {

namespace {

const char* const CLASS_NAMES[] = {
    "",  // no class name
    "Button", "Edit", "Static", "Listbox", "Combobox", "Scrollbar", "trevik_sketchshape", "trevik_scaler",
    "trevik_lookup", "Trevik_longlist", "trevik_ctext", "Trevik_colorbutton", "trevik_font",
    "trevik_choice_toolset", "trevik_active_toolset", "Bitmap", "trevik_divider", "Unknown"};
constexpr int CLASS_CODE_COUNT = 19;

struct style_name {
  const char* name;
  uint32_t value;
};

// The window and control style bits a template needs, by their usual names.
// DS_SETFONT is left out on purpose: the engine builds its templates without
// a font block, so a template asking for one would be read wrongly.
const style_name STYLE_NAMES[] = {
    {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u}, {"WS_MINIMIZE", 0x20000000u},
    {"WS_VISIBLE", 0x10000000u}, {"WS_DISABLED", 0x08000000u}, {"WS_CLIPSIBLINGS", 0x04000000u},
    {"WS_CLIPCHILDREN", 0x02000000u}, {"WS_MAXIMIZE", 0x01000000u}, {"WS_CAPTION", 0x00C00000u},
    {"WS_BORDER", 0x00800000u}, {"WS_DLGFRAME", 0x00400000u}, {"WS_VSCROLL", 0x00200000u},
    {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", 0x00080000u}, {"WS_THICKFRAME", 0x00040000u},
    {"WS_GROUP", 0x00020000u}, {"WS_TABSTOP", 0x00010000u}, {"WS_MINIMIZEBOX", 0x00020000u},
    {"WS_MAXIMIZEBOX", 0x00010000u},
    {"DS_ABSALIGN", 0x01}, {"DS_SYSMODAL", 0x02}, {"DS_3DLOOK", 0x04}, {"DS_FIXEDSYS", 0x08},
    {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
    {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_MULTILINE", 0x2000},
    {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
    {"LBS_HASSTRINGS", 0x40}, {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100},
    {"LBS_MULTICOLUMN", 0x200}, {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_NOSEL", 0x4000},
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_AUTOHSCROLL", 0x40},
    {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
    {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
    {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
};

uint32_t parse_styles(const std::string& word, const source_pos& pos) {
  uint32_t bits = 0;
  size_t at = 0;
  while (at <= word.size()) {
    size_t bar = word.find('|', at);
    if (bar == std::string::npos) bar = word.size();
    std::string term = word.substr(at, bar - at);
    if (term.empty()) throw compile_error(pos, "empty term in style \"" + word + "\"");
    if (term == "DS_SETFONT")
      throw compile_error(pos, "DS_SETFONT is not allowed: the templates carry no font");
    bool found = false;
    for (const style_name& s : STYLE_NAMES)
      if (term == s.name) {
        bits |= s.value;
        found = true;
        break;
      }
    if (!found) {
      if (!std::isdigit(static_cast<unsigned char>(term[0])))
        throw compile_error(pos, "unknown style \"" + term + "\"");
      bits |= static_cast<uint32_t>(parse_number(term, 0, 0xFFFFFFFFll, "style", pos));
    }
    at = bar + 1;
  }
  return bits;
}

int class_code(const std::string& word, const source_pos& pos) {
  if (std::isdigit(static_cast<unsigned char>(word[0])))
    return static_cast<int>(parse_number(word, 0, CLASS_CODE_COUNT - 1, "class code", pos));
  for (int i = 1; i < CLASS_CODE_COUNT; ++i)
    if (strcasecmp(word.c_str(), CLASS_NAMES[i]) == 0) return i;
  throw compile_error(pos, "unknown window class \"" + word + "\"");
}

// The "key value..." fields of a dialog or item line.
struct fields {
  int64_t x = 0, y = 0, width = 0, height = 0, text = 0, id = 0;
  uint32_t style = 0;
  bool has_at = false, has_size = false, has_style = false, has_id = false, has_text = false;
};

fields read_fields(const std::vector<std::string>& words, size_t from, const char* text_key, bool want_id,
                   const source_pos& pos) {
  fields f;
  size_t i = from;
  auto value = [&](const char* what) -> const std::string& {
    if (i >= words.size()) throw compile_error(pos, std::string("\"") + words[i - 1] + "\" needs its " + what);
    return words[i++];
  };
  while (i < words.size()) {
    std::string key = words[i++];
    if (key == "at") {
      f.x = parse_number(value("x"), -32768, 32767, "x", pos);
      f.y = parse_number(value("y"), -32768, 32767, "y", pos);
      f.has_at = true;
    } else if (key == "size") {
      f.width = parse_number(value("width"), 0, 32767, "width", pos);
      f.height = parse_number(value("height"), 0, 32767, "height", pos);
      f.has_size = true;
    } else if (key == text_key) {
      f.text = parse_number(value("message number"), 0, 65535, "message number", pos);
      f.has_text = true;
    } else if (key == "style") {
      f.style = parse_styles(value("styles"), pos);
      f.has_style = true;
    } else if (key == "id" && want_id) {
      f.id = parse_number(value("id"), -1, 65535, "id", pos);
      f.has_id = true;
    } else {
      throw compile_error(pos, "unknown field \"" + key + "\"");
    }
  }
  if (!f.has_at || !f.has_size || !f.has_style || (want_id && !f.has_id))
    throw compile_error(pos, std::string("a ") + (want_id ? "item" : "dialog") + " needs " +
                                 (want_id ? "id, " : "") + "at, size and style");
  return f;
}

}  // namespace

resource_entry read_dialog(const block_line& head, const std::vector<block_line>& body, uint32_t* index) {
  std::vector<std::string> words = split_words(head.text);
  if (words.size() < 2) throw compile_error(head.pos, "usage: dialog <index> at <x> <y> size <w> <h> caption <message> style <styles>");
  *index = static_cast<uint32_t>(parse_number(words[1], 0, MAX_RESOURCE_INDEX, "resource index", head.pos));
  fields dialog = read_fields(words, 2, "caption", false, head.pos);
  if (body.size() > 0xFFFF) throw compile_error(head.pos, "too many items");

  resource_entry entry;
  entry.kind = KIND_DIALOG;
  entry.pos = head.pos;
  byte_writer out;
  out.u32(dialog.style);
  out.i16(static_cast<int16_t>(dialog.x));
  out.i16(static_cast<int16_t>(dialog.y));
  out.u16(static_cast<uint16_t>(dialog.width));
  out.u16(static_cast<uint16_t>(dialog.height));
  out.u16(static_cast<uint16_t>(dialog.text));
  out.u16(static_cast<uint16_t>(body.size()));
  entry.message_refs.push_back(static_cast<uint32_t>(dialog.text));
  for (const block_line& line : body) {
    std::vector<std::string> item = split_words(line.text);
    if (item[0] != "item" || item.size() < 2)
      throw compile_error(line.pos, "a dialog holds only \"item <class> ...\" lines and \"end\"");
    int code = class_code(item[1], line.pos);
    fields f = read_fields(item, 2, "text", true, line.pos);
    out.u32(f.style);
    out.u16(static_cast<uint16_t>(f.id));  // -1 becomes 0xFFFF, "no id"
    out.u16(0);
    out.i16(static_cast<int16_t>(f.x));
    out.i16(static_cast<int16_t>(f.y));
    out.u16(static_cast<uint16_t>(f.width));
    out.u16(static_cast<uint16_t>(f.height));
    out.u16(static_cast<uint16_t>(f.text));
    out.u8(static_cast<uint8_t>(code));
    out.u8(0);
    entry.message_refs.push_back(static_cast<uint32_t>(f.text));
  }
  entry.payload = std::move(out.bytes());
  entry.summary = "dialog, caption message " + std::to_string(dialog.text) + ", " + std::to_string(body.size()) +
                  " item(s), " + std::to_string(dialog.width) + " x " + std::to_string(dialog.height);
  return entry;
}

}  // namespace langc
