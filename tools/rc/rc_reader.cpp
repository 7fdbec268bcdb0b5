// Reading resource sources. One statement a line; '#' starts a comment line.
// Numbers are decimal or 0x hex, or names (IDOK, WS_CHILD, ... and the
// source's own defines) joined by '|'. Texts are quoted UTF-8 with the
// escapes \" \\ \n \t. A resource is named by a number or a quoted name.
//
//   define NAME VALUE
//   string ID "text"
//   dialog ID at X Y size W H [caption "text"] [font POINTS "face"] style S [exstyle E]
//     control CLASS id ID at X Y size W H [text "text" | image N] [style S] [exstyle E] [hidden]
//   end
//   menu ID
//     item "text" id ID [grayed] [disabled] [checked] [break] [barbreak] [help]
//     separator
//     popup "text" [grayed] [disabled] [checked] [break] [barbreak] [help]
//       ... (items, separators, popups)
//     end
//   end
//   bitmap|icon|cursor ID file "path"          (.bmp, .ico, .cur; relative to the source)
//   bitmap|icon|cursor ID size W H [hotspot X Y]
//     colour C RRGGBB|none                     (C: one character)
//     row "CCCC..."                            (H rows of W characters)
//   end
//   raw TYPE ID file "path" | raw TYPE ID text "text"   (TYPE: a name such as AVI or FILE, or a number)
//   dlginit ID
//     entry CONTROL "text"                     (a combo box entry of dialog ID)
//   end
//
// CLASS is Button, Edit, Static, ListBox, ScrollBar, ComboBox (any case) or a
// quoted class name. Controls are children and visible unless `hidden`.
#include <cctype>
#include <fstream>
#include <sstream>

#include "tools/rc/rc_source.h"

namespace rc {


// Parses resource source text into a module_source. read_source loads a file and read_source_text
// hands its text to a reader, whose run loop takes one line at a time through next and lets
// statement pick the handler by keyword. Handlers eat words from the shared line cursor, and block
// statements pull further lines themselves until their "end". Strings, dialogs and menus are kept
// as structures, while images, raw data and dlginit lists become bytes at once. An error throws
// compile_error, leaving what earlier statements stored in the output.
std::string resource_id::text() const {
  if (name.empty()) return std::to_string(number);
  std::string out = "\"";
  for (char16_t c : name) out += c < 0x80 ? char(c) : '?';
  return out + "\"";
}

// The reverse of the class lookup in control(), so both lists must keep the same order: 0x82 gives
// "Static". Any other ordinal, 0 included, falls back to class_name.
std::u16string dialog_control::class_display() const {
  static const char16_t* const names[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
  if (class_ordinal >= 0x80 && class_ordinal <= 0x85) return names[class_ordinal - 0x80];
  return class_name;
}

namespace {

struct token {
  std::string text;
  // Keeps texts apart from keywords: a quoted "end" does not close a block, and a quoted number is
  // taken as a name. A quoted token may be empty, an unquoted one has at least one character.
  bool quoted = false;
};

// Decodes UTF-8 one character at a time, throwing on a bad lead byte, a missing continuation byte
// or a cut-off end.
std::u16string to_utf16(const std::string& s, const source_pos& pos) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int n;
    // The lead byte gives the sequence length and the top bits; each following byte adds six more.
    // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    if (c < 0x80) cp = c, n = 1;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, n = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, n = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, n = 4;
    else throw compile_error(pos, "text is not UTF-8");
    // Must come before the loop below, which reads up to n - 1 bytes ahead.
    if (i + size_t(n) > s.size()) throw compile_error(pos, "text is not UTF-8");
    for (int k = 1; k < n; ++k) {
      unsigned char d = s[i + size_t(k)];
      if ((d & 0xC0) != 0x80) throw compile_error(pos, "text is not UTF-8");
      cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(n);
    // Characters past 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D
    // and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// Splits a line into words and quoted texts. A quote opens a text just at the start of a token;
// inside an unquoted word it is an ordinary character. '\r' counts as a blank, so lines ending in
// CR LF read the same as others.
std::vector<token> tokenize(const std::string& line, const source_pos& pos) {
  std::vector<token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      token t{"", true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // Consuming the escaped character here is what stops \" from closing the text. Besides \n,
        // \t and \0, an escaped character stands for itself, which covers \" and \\. A backslash
        // ending the line is kept, and the missing quote is then reported.
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          d = e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
        }
        t.text += d;
      }
      if (!closed) throw compile_error(pos, "unclosed quote");
      out.push_back(t);
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      out.push_back({line.substr(start, i - start), false});
    }
  }
  return out;
}

// One reader handles one text. It holds a reference to the output, which must outlive it.
class reader {
 public:
  // All lines are split up front, so a block handler can move on to later lines through the same
  // cursor as run().
  reader(const std::string& text, std::string label, std::string folder, module_source& out)
      : label_(std::move(label)), folder_(std::move(folder)), out_(out) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
  }

  void run() {
    while (next()) statement();
  }

 private:
  // The next non-blank, non-comment line into words_; false at the end.
  bool next() {
    while (at_ < lines_.size()) {
      // Line numbers count from 1. At the end of the text pos_ stays on the last line, which is
      // where a missing "end" is reported.
      pos_ = {label_, int(at_ + 1)};
      words_ = tokenize(lines_[at_++], pos_);
      if (!words_.empty() && !(!words_[0].quoted && words_[0].text[0] == '#')) {
        i_ = 0;
        return true;
      }
    }
    return false;
  }

  bool more() const { return i_ < words_.size(); }
  // The what argument is just wording for the error. The returned reference points into words_ and
  // dies at the next call of next().
  const token& take(const char* what) {
    if (!more()) throw compile_error(pos_, std::string("missing ") + what);
    return words_[i_++];
  }
  std::string word(const char* what) {
    const token& t = take(what);
    if (t.quoted) throw compile_error(pos_, std::string("expected ") + what + ", found a quoted text");
    return t.text;
  }
  void expect(const char* keyword) {
    std::string w = word(keyword);
    if (w != keyword) throw compile_error(pos_, std::string("expected \"") + keyword + "\", found \"" + w + "\"");
  }
  std::u16string text(const char* what) {
    const token& t = take(what);
    if (!t.quoted) throw compile_error(pos_, std::string(what) + " must be quoted");
    return to_utf16(t.text, pos_);
  }
  // Returns the bytes undecoded, for file names, picture rows and raw text, where no UTF-16 is
  // wanted.
  std::string raw_text(const char* what) {
    const token& t = take(what);
    if (!t.quoted) throw compile_error(pos_, std::string(what) + " must be quoted");
    return t.text;
  }
  // Callers narrow the result straight away, so the limits they pass must fit the type they cast
  // to.
  int64_t number(const char* what, int64_t low, int64_t high) {
    std::string w = word(what);
    int64_t v = parse_value(w, defines_, pos_);
    if (v < low || v > high)
      throw compile_error(pos_, std::string(what) + " " + w + " is outside " + std::to_string(low) + " to " +
                                    std::to_string(high));
    return v;
  }
  // Accepts signed and unsigned spellings of the same 32 bits: -1 and 0xFFFFFFFF give the same
  // result.
  uint32_t bits(const char* what) { return uint32_t(number(what, -0x80000000ll, 0xFFFFFFFFll)); }
  int16_t coordinate(const char* what) { return int16_t(number(what, -32768, 32767)); }
  // A quoted word makes a named id, anything else a number from 1. An empty name is refused
  // because an id with an empty name is treated as a number, as in resource_id::text().
  resource_id id(const char* what) {
    resource_id r;
    if (more() && words_[i_].quoted) {
      r.name = text(what);
      if (r.name.empty()) throw compile_error(pos_, std::string("empty ") + what);
    } else {
      r.number = uint16_t(number(what, 1, 65535));
    }
    return r;
  }
  // Handlers call this once their line is complete; next() replaces words_, so leftover words
  // would otherwise vanish without an error.
  void done() {
    if (more()) throw compile_error(pos_, "unexpected \"" + words_[i_].text + "\"");
  }
  // The word must stand alone: "end x" goes to the block's own parser.
  bool is_end() const { return words_.size() == 1 && !words_[0].quoted && words_[0].text == "end"; }
  // Used as both the start and the step of the block loops, so that running out of lines inside a
  // block throws.
  void block_line(const char* block) {
    if (!next()) throw compile_error(pos_, std::string("the ") + block + " has no \"end\"");
  }

  void statement() {
    std::string keyword = word("a statement");
    if (keyword == "define") {
      std::string name = word("a name");
      // Evaluated now, so a value may use earlier defines, and a define affects the lines after
      // it. Defining a name again replaces its value.
      defines_[name] = number("a value", -0x80000000ll, 0xFFFFFFFFll);
      done();
    } else if (keyword == "string") {
      // Unlike resource ids, string ids may be 0.
      uint16_t n = uint16_t(number("a string id", 0, 65535));
      if (out_.strings.count(n)) throw compile_error(pos_, "string " + std::to_string(n) + " is defined twice");
      out_.strings[n] = text("the string");
      // Has to be filled for every string: compile() looks positions up with at(), which throws on
      // a missing id.
      out_.string_pos[n] = pos_;
      done();
    } else if (keyword == "dialog") {
      dialog();
    } else if (keyword == "menu") {
      menu();
    } else if (keyword == "bitmap" || keyword == "icon" || keyword == "cursor") {
      image(keyword);
    } else if (keyword == "raw") {
      raw();
    } else if (keyword == "dlginit") {
      dlginit();
    } else {
      throw compile_error(pos_, "unknown statement \"" + keyword + "\"");
    }
  }

  void dialog() {
    dialog_resource d;
    d.pos = pos_;
    d.id = id("a dialog id");
    expect("at");
    d.x = coordinate("x");
    d.y = coordinate("y");
    expect("size");
    d.cx = coordinate("a width");
    d.cy = coordinate("a height");
    // Tracks that a style was given, since an explicit style of 0 is valid and can't be told from
    // none by its value.
    bool styled = false;
    while (more()) {
      std::string w = word("a dialog keyword");
      if (w == "caption") d.caption = text("the caption");
      else if (w == "font") {
        d.points = uint16_t(number("a point size", 1, 255));
        d.face = text("the face");
      } else if (w == "style") {
        d.style = bits("a style");
        styled = true;
      } else if (w == "exstyle") d.ex_style = bits("an extended style");
      else throw compile_error(pos_, "unknown dialog keyword \"" + w + "\"");
    }
    if (!styled) throw compile_error(pos_, "the dialog has no style");
    // dialog_template writes the point size and face when this bit is set. It is added after the
    // loop so that a style following the font on the line can't wipe it out.
    if (!d.face.empty()) d.style |= 0x40;  // DS_SETFONT
    // Done before the controls are read, while pos_ is still the dialog's own line.
    for (const dialog_resource& o : out_.dialogs)
      if (o.id == d.id) throw compile_error(pos_, "dialog " + d.id.text() + " is defined twice");
    for (block_line("dialog"); !is_end(); block_line("dialog")) {
      expect("control");
      d.controls.push_back(control());
    }
    out_.dialogs.push_back(std::move(d));
  }

  // Parses the rest of a control line; dialog() has already taken the word "control".
  dialog_control control() {
    static const char* const classes[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    dialog_control c;
    c.pos = pos_;
    const token& cls = take("a control class");
    if (cls.quoted) {
      c.class_name = to_utf16(cls.text, pos_);
      if (c.class_name.empty()) throw compile_error(pos_, "empty class name");
    } else {
      std::string lower;
      for (char ch : cls.text) lower += char(std::tolower(static_cast<unsigned char>(ch)));
      // The ordinals follow the order of the list: "ListBox" is lowered to "listbox", matches k =
      // 3 and gets 0x83.
      for (int k = 0; k < 6; ++k)
        if (lower == classes[k]) c.class_ordinal = uint16_t(0x80 + k);
      // 0 means no match here, and in dialog_template it means that the class goes by name.
      if (!c.class_ordinal) throw compile_error(pos_, "unknown control class \"" + cls.text + "\" (quote a class name)");
    }
    expect("id");
    // -1 is allowed for IDC_STATIC; dialog_template writes it as 0xFFFF.
    c.id = int(number("a control id", -1, 65535));
    expect("at");
    c.x = coordinate("x");
    c.y = coordinate("y");
    expect("size");
    c.cx = coordinate("a width");
    c.cy = coordinate("a height");
    bool visible = true;
    while (more()) {
      std::string w = word("a control keyword");
      // If both text and image are given, the image wins in either order, since dialog_template
      // tests text_ordinal first. That is why image ids start at 1.
      if (w == "text") c.text = text("the text");
      else if (w == "image") c.text_ordinal = uint16_t(number("an image id", 1, 65535));
      else if (w == "style") c.style = bits("a style");
      else if (w == "exstyle") c.ex_style = bits("an extended style");
      else if (w == "hidden") visible = false;
      else throw compile_error(pos_, "unknown control keyword \"" + w + "\"");
    }
    // Added after the loop because the style keyword overwrites c.style. "hidden" just withholds
    // the visible bit; a style that names WS_VISIBLE still sets it.
    c.style |= 0x40000000u;  // WS_CHILD
    if (visible) c.style |= 0x10000000u;
    return c;
  }

  // Reads the flags up to the end of the line. 0x10 marks a pop-up, so a checked pop-up gets 0x18.
  // The end mark 0x80 is left to the template writer, which knows which item is last.
  uint16_t item_flags(bool popup) {
    uint16_t flags = popup ? 0x10 : 0;
    while (more()) {
      std::string w = word("a menu item flag");
      if (w == "grayed") flags |= 0x1;
      else if (w == "disabled") flags |= 0x2;
      else if (w == "checked") flags |= 0x8;
      else if (w == "barbreak") flags |= 0x20;
      else if (w == "break") flags |= 0x40;
      else if (w == "help") flags |= 0x4000;
      else throw compile_error(pos_, "unknown menu item flag \"" + w + "\"");
    }
    return flags;
  }

  // Reads items up to the matching "end". A pop-up calls this again, and that call uses up the
  // inner "end", so the loop here resumes on the line after it.
  std::vector<menu_item> menu_items(int depth) {
    std::vector<menu_item> items;
    for (block_line("menu"); !is_end(); block_line("menu")) {
      std::string w = word("a menu statement");
      menu_item item;
      if (w == "separator") {
        item.separator = true;
        done();
      } else if (w == "item") {
        item.text = text("the item text");
        expect("id");
        item.id = uint16_t(number("a command id", 0, 65535));
        item.flags = item_flags(false);
      } else if (w == "popup") {
        // Bounds the recursion here and in the template writer. menu() starts at depth 0, so 17
        // nested pop-ups pass and an 18th is refused.
        if (depth > 16) throw compile_error(pos_, "menus nest too deeply");
        item.popup = true;
        item.text = text("the pop-up text");
        // Has to precede the children, because reading them replaces the words of this line.
        item.flags = item_flags(true);
        item.children = menu_items(depth + 1);
      } else {
        throw compile_error(pos_, "unknown menu statement \"" + w + "\"");
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  void menu() {
    menu_resource m;
    m.pos = pos_;
    m.id = id("a menu id");
    done();
    m.items = menu_items(0);
    // By now pos_ is on the menu's "end" line, so the error uses the saved m.pos.
    for (const menu_resource& o : out_.menus)
      if (o.id == m.id) throw compile_error(m.pos, "menu " + m.id.text() + " is defined twice");
    out_.menus.push_back(std::move(m));
  }

  // A relative name is simply appended to folder_, which therefore has to be empty or end in '/'.
  std::vector<uint8_t> file_bytes(const std::string& name) {
    std::string path = !name.empty() && name[0] == '/' ? name : folder_ + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw compile_error(pos_, "cannot read \"" + path + "\"");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Wraps a numeric type into a resource_id and passes it to the overload below.
  void add(uint16_t type, resource_id name, std::vector<uint8_t> bytes, const source_pos& pos) {
    resource_id t;
    t.number = type;
    add(t, std::move(name), std::move(bytes), pos);
  }
  // Everything in out_.others comes through here, which keeps each type and name pair unique in
  // that list. compile() copies these entries as they are.
  void add(resource_id type, resource_id name, std::vector<uint8_t> bytes, const source_pos& pos) {
    for (const compiled_resource& o : out_.others)
      if (o.type == type && o.name == name)
        throw compile_error(pos, "resource " + type.text() + " " + name.text() + " is defined twice");
    out_.others.push_back({pos, std::move(type), std::move(name), std::move(bytes)});
  }

  void image(const std::string& kind) {
    // Saved because pos_ moves on through the block, while the resource should be reported at its
    // first line.
    source_pos start = pos_;
    resource_id name = id("an image id");
    std::vector<uint8_t> bytes;
    std::string w = word("\"file\" or \"size\"");
    if (w == "file") {
      bytes = file_bytes(raw_text("the file name"));
      done();
      // The check covers the signature and the smallest size: 54 bytes for a .bmp, and 22 for an
      // icon or cursor, which must begin 0, 0, 1, 0 or 0, 0, 2, 0. The rest is stored as read.
      if (kind == "bitmap") {
        // A resource bitmap is the file without its 14-byte file header.
        if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M')
          throw compile_error(pos_, "not a .bmp file");
        bytes.erase(bytes.begin(), bytes.begin() + 14);
      } else if (bytes.size() < 6 + 16 || bytes[0] || bytes[1] || bytes[2] != (kind == "icon" ? 1 : 2) || bytes[3]) {
        throw compile_error(pos_, kind == "icon" ? "not a .ico file" : "not a .cur file");
      }
    } else if (w == "size") {
      picture p;
      p.pos = start;
      // 256 is the limit because the icon directory keeps each side in one byte, with 256 written
      // as 0.
      p.width = int(number("a width", 1, 256));
      p.height = int(number("a height", 1, 256));
      while (more()) {
        std::string k = word("\"hotspot\"");
        if (k != "hotspot" || kind != "cursor") throw compile_error(pos_, "unexpected \"" + k + "\"");
        // The hotspot must lie inside the picture: a width of 32 allows 0 to 31.
        p.hot_x = int(number("x", 0, p.width - 1));
        p.hot_y = int(number("y", 0, p.height - 1));
      }
      for (block_line(kind.c_str()); !is_end(); block_line(kind.c_str())) {
        std::string k = word("\"colour\" or \"row\"");
        if (k == "colour") {
          std::string c = word("a character");
          // One byte, in fact: a character outside ASCII takes several in UTF-8 and is refused.
          if (c.size() != 1) throw compile_error(pos_, "a colour is named by one character");
          std::string v = word("a colour");
          // -1 marks a transparent pixel, which the picture writers recognise by its sign. Other
          // colours are hex digits without a prefix, so "FF8000" is parsed as 0xFF8000.
          p.palette[c[0]] = v == "none" ? -1 : parse_value("0x" + v, defines_, pos_);
          if (p.palette[c[0]] > 0xFFFFFF) throw compile_error(pos_, "a colour is RRGGBB");
        } else if (k == "row") {
          // The width and palette checks on each row matter later: the picture writers index rows
          // by x without a bounds check and use at() on the palette. Colours must therefore be
          // declared above the rows that use them.
          p.rows.push_back(raw_text("a row"));
          if (int(p.rows.back().size()) != p.width)
            throw compile_error(pos_, "a row has " + std::to_string(p.width) + " characters");
          for (char c : p.rows.back())
            if (!p.palette.count(c)) throw compile_error(pos_, std::string("no colour '") + c + "'");
        } else {
          throw compile_error(pos_, "unexpected \"" + k + "\"");
        }
        done();
      }
      // The picture writers read exactly height rows, so a wrong count has to stop here.
      if (int(p.rows.size()) != p.height) throw compile_error(pos_, "the picture needs " + std::to_string(p.height) + " rows");
      bytes = kind == "bitmap" ? picture_dib(p) : picture_icon_file(p, kind == "cursor");
    } else {
      throw compile_error(pos_, "expected \"file\" or \"size\"");
    }
    add(kind == "bitmap" ? RT_BITMAP : kind == "icon" ? RT_GROUP_ICON : RT_GROUP_CURSOR, name, std::move(bytes), start);
  }

  void raw() {
    source_pos start = pos_;
    resource_id type;
    if (more() && words_[i_].quoted) {
      type = id("a type");
    } else {
      std::string w = word("a type");
      // A word starting with a digit is a type number. Any other is taken as the type's name as it
      // stands, without a look at the defines.
      if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))) {
        type.number = uint16_t(parse_value(w, defines_, pos_));
        if (!type.number) throw compile_error(pos_, "type 0");
      } else {
        type.name = to_utf16(w, pos_);
      }
    }
    resource_id name = id("a resource id");
    std::string how = word("\"file\" or \"text\"");
    std::vector<uint8_t> bytes;
    if (how == "file") bytes = file_bytes(raw_text("the file name"));
    else if (how == "text") {
      std::string t = raw_text("the text");
      // The bytes go in as written, with no terminating zero added.
      bytes.assign(t.begin(), t.end());
    } else throw compile_error(pos_, "expected \"file\" or \"text\"");
    done();
    add(type, name, std::move(bytes), start);
  }

  // The code page 1252 byte of a character, -1 when it has none. The
  // positions 0x80-0x9F hold typographic characters; the five that 1252
  // leaves undefined stand for themselves, as the layer reads them.
  static int cp1252_byte(char16_t c) {
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Outside 0x80-0x9F the byte equals the character, so 0xE9 stays 0xE9. The rest is searched in
    // the table, where the index gives the byte: 0x2122 is at index 25, hence 0x99.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
      if (high[i] == c) return 0x80 + i;
    return -1;
  }

  // Combo box entries of a dialog, as the table keeps them: per entry the
  // control id (16), the message (16: 0x0403, a combo box's add-string in
  // the 16-bit numbering), the length (32) and the 1252 text with its zero;
  // a zero word ends the list.
  void dlginit() {
    source_pos start = pos_;
    resource_id name = id("a dialog id");
    done();
    std::vector<uint8_t> b;
    // Appends 16 bits, low byte first.
    auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    for (block_line("dlginit"); !is_end(); block_line("dlginit")) {
      expect("entry");
      int control = int(number("a control id", 0, 65535));
      std::u16string t = text("the entry");
      done();
      // An entry "Red" for control 1001 becomes E9 03, 03 04, 04 00 00 00, 52 65 64 00. Entries
      // follow one another without padding.
      put16(uint32_t(control));
      put16(0x0403);
      // The length counts the closing zero. Units and bytes agree in number because each unit
      // gives one byte or throws; half of a surrogate pair has no 1252 byte.
      put16(uint32_t(t.size() + 1));
      put16(0);
      for (char16_t c : t) {
        const int byte = cp1252_byte(c);
        if (byte < 0) throw compile_error(pos_, "a combo box entry must be code page 1252 text");
        b.push_back(uint8_t(byte));
      }
      b.push_back(0);
    }
    put16(0);
    add(RT_DLGINIT, name, std::move(b), start);
  }

  std::string label_, folder_;
  module_source& out_;
  std::vector<std::string> lines_;
  // Index of the next line to read, which is also the 1-based number of the line now in words_.
  size_t at_ = 0;
  source_pos pos_;
  std::vector<token> words_;
  // The next word of words_ to take; next() sets it back to 0.
  size_t i_ = 0;
  // Kept in the reader and not in the output, so defines end with the text that made them.
  std::map<std::string, int64_t> defines_;
};

}  // namespace

// The label serves error messages and the folder resolves relative file names. Several texts may
// be read into the same output, and duplicates are then caught across them.
void read_source_text(const std::string& text, const std::string& file_label, const std::string& folder,
                      module_source& out) {
  reader(text, file_label, folder, out).run();
}

void read_source(const std::string& path, module_source& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw compile_error("cannot read \"" + path + "\"");
  std::stringstream all;
  all << in.rdbuf();
  // The folder keeps its slash, as file_bytes() needs: "res/app.rc" gives "res/", and a bare
  // "app.rc" gives an empty folder.
  size_t cut = path.find_last_of('/');
  read_source_text(all.str(), path, cut == std::string::npos ? std::string() : path.substr(0, cut + 1), out);
}

}  // namespace rc
