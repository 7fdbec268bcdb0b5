// Rules from a text file, for command-line runs. One statement a line; blank
// lines and lines starting with '#' are skipped. Later lines are newer, so
// they win over earlier ones.
//
//   strict on|off
//   when <kind> [selectors] <actions>
//
// <kind>: message box, dialog, file open, file save, overwrite prompt,
// colour, font, folder, menu, combo drop-down, property sheet, print, or
// "any" (every kind).
// Selectors: template N, module NAME, caption "pattern", text "pattern"
// ('*' any run, '?' one character, no case), times N (how often the rule
// may act; always when not given).
// Actions, done in order:
//   press ID            a button (a box's button, or a dialog's item)
//   answer ID           end with ID
//   set ID "text"       put text into a dialog item
//   choose ID N         select entry N (from 0) of list or combo ID
//   choose ID "text"    select the entry with that text
//   pick "path"         file and folder dialogs ("dir\0a\0b" for several files)
//   pick colour N       colour dialog: a COLORREF (0x00BBGGRR)
//   pick font "face" HEIGHT WEIGHT   font dialog (HEIGHT as lfHeight)
//   menu ID             pop-up menus: the command (0 chooses nothing)
// ID is a number (decimal or 0x hex) or one of IDOK, IDCANCEL, IDABORT,
// IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE, IDHELP, IDTRYAGAIN, IDCONTINUE.
// Quoted text is UTF-8 and takes the escapes \" \\ \n \t and \0.
//
// Example:
//   strict on
//   when message box caption "Save*" press IDYES
//   when dialog template 241 set 515 "text" press 1
//   when file open pick "C:/data/a.csv"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/files/paths.h"
#include "platform/responder/responder_internal.h"
#include "platform/text/unicode.h"

namespace {

struct token {
  std::string text;
  bool quoted = false;
};

struct parse_error {
  std::string message;
};

std::vector<token> tokenize(const std::string& line) {
  std::vector<token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case '0': t.text += '\0'; break;
            case '"': t.text += '"'; break;
            case '\\': t.text += '\\'; break;
            default: throw parse_error{std::string("unknown escape \\") + e};
          }
          continue;
        }
        t.text += d;
      }
      if (!closed) throw parse_error{"a quoted text is not closed"};
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

struct cursor {
  const std::vector<token>& tokens;
  size_t pos = 0;
  bool done() const { return pos >= tokens.size(); }
  const token& peek() const { return tokens[pos]; }
  const token& next(const char* what) {
    if (done()) throw parse_error{std::string("missing ") + what};
    return tokens[pos++];
  }
  bool take_word(const char* word) {
    if (!done() && !peek().quoted && peek().text == word) {
      ++pos;
      return true;
    }
    return false;
  }
};

long parse_number(const token& t, const char* what) {
  if (t.quoted || t.text.empty()) throw parse_error{std::string("expected a number for ") + what};
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.text.c_str(), &end, 0);
  if (*end != '\0' || errno == ERANGE) throw parse_error{"\"" + t.text + "\" is not a number (" + what + ")"};
  return v;
}

int parse_id(const token& t) {
  static const struct {
    const char* name;
    int id;
  } names[] = {{"IDOK", IDOK},         {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT},
               {"IDRETRY", IDRETRY},   {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},
               {"IDNO", IDNO},         {"IDCLOSE", IDCLOSE},   {"IDHELP", IDHELP},
               {"IDTRYAGAIN", IDTRYAGAIN}, {"IDCONTINUE", IDCONTINUE}};
  if (!t.quoted)
    for (const auto& n : names)
      if (t.text == n.name) return n.id;
  return int(parse_number(t, "an id"));
}

std::string quoted(cursor& c, const char* what) {
  const token& t = c.next(what);
  if (!t.quoted) throw parse_error{std::string("expected a quoted ") + what + ", found \"" + t.text + "\""};
  return t.text;
}

// The kinds, several words each; "any" matches every kind.
std::optional<std::string> take_kind(cursor& c) {
  static const char* kinds[] = {PLAT_UI_MESSAGE_BOX, PLAT_UI_DIALOG,     PLAT_UI_FILE_OPEN, PLAT_UI_FILE_SAVE,
                                PLAT_UI_OVERWRITE,   PLAT_UI_COLOUR,     PLAT_UI_FONT,      PLAT_UI_FOLDER,
                                PLAT_UI_MENU,        PLAT_UI_DROPDOWN,   PLAT_UI_PROPERTY_SHEET, PLAT_UI_PRINT};
  if (c.take_word("any")) return std::string();
  for (const char* kind : kinds) {
    std::vector<token> words = tokenize(kind);
    size_t n = words.size();
    if (c.pos + n > c.tokens.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = !c.tokens[c.pos + i].quoted && c.tokens[c.pos + i].text == words[i].text;
    if (same) {
      c.pos += n;
      return std::string(kind);
    }
  }
  return std::nullopt;
}

plat_ui_rule parse_rule(cursor& c) {
  plat_ui_rule rule;
  std::optional<std::string> kind = take_kind(c);
  if (!kind) throw parse_error{c.done() ? "missing the kind" : "unknown kind \"" + c.peek().text + "\""};
  rule.kind = *kind;
  // Selectors.
  for (;;) {
    if (c.take_word("template")) {
      rule.template_id = int(parse_number(c.next("a template number"), "template"));
    } else if (c.take_word("module")) {
      rule.module = c.next("a module name").text;
    } else if (c.take_word("caption")) {
      rule.caption = plat_utf8_to_utf16(quoted(c, "caption pattern"));
    } else if (c.take_word("text")) {
      rule.text = plat_utf8_to_utf16(quoted(c, "text pattern"));
    } else if (c.take_word("times")) {
      rule.times = int(parse_number(c.next("a count"), "times"));
      if (rule.times < 0) throw parse_error{"times cannot be negative"};
    } else {
      break;
    }
  }
  // Actions.
  while (!c.done()) {
    plat_ui_action a;
    const token& word = c.next("an action");
    if (word.quoted) throw parse_error{"expected an action, found a quoted text"};
    if (word.text == "press" || word.text == "answer") {
      a.type = word.text == "press" ? plat_ui_action::press : plat_ui_action::answer;
      a.id = parse_id(c.next("an id"));
    } else if (word.text == "set") {
      a.type = plat_ui_action::set_text;
      a.id = parse_id(c.next("an item id"));
      a.text = plat_utf8_to_utf16(quoted(c, "text"));
    } else if (word.text == "choose") {
      a.type = plat_ui_action::choose_item;
      a.id = parse_id(c.next("an item id"));
      const token& what = c.next("an entry");
      if (what.quoted)
        a.text = plat_utf8_to_utf16(what.text);
      else
        a.index = int(parse_number(what, "an entry"));
    } else if (word.text == "pick") {
      if (c.take_word("colour") || c.take_word("color")) {
        a.type = plat_ui_action::pick_colour;
        a.value = uint32_t(parse_number(c.next("a colour"), "colour"));
      } else if (c.take_word("font")) {
        a.type = plat_ui_action::pick_font;
        a.text = plat_utf8_to_utf16(quoted(c, "face name"));
        a.value = uint32_t(int32_t(parse_number(c.next("a height"), "height")));
        a.id = int(parse_number(c.next("a weight"), "weight"));
      } else {
        a.type = plat_ui_action::pick_path;
        a.text = plat_utf8_to_utf16(quoted(c, "path"));
      }
    } else if (word.text == "menu") {
      a.type = plat_ui_action::choose_menu;
      a.id = parse_id(c.next("a command id"));
    } else {
      throw parse_error{"unknown action \"" + word.text + "\""};
    }
    rule.actions.push_back(std::move(a));
  }
  if (rule.actions.empty()) throw parse_error{"a rule without actions"};
  return rule;
}

}  // namespace

bool plat_responder_load_file(const char* utf8_path, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (!utf8_path) return fail("no file given");
  FILE* f = plat_fopen(utf8_path, "rb");
  if (!f) return fail(std::string(utf8_path) + ": cannot be read (" + std::strerror(errno) + ")");
  std::string content;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  std::fclose(f);
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);

  std::vector<plat_ui_rule> rules;
  std::optional<bool> strict;
  size_t line_no = 0;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      std::vector<token> tokens = tokenize(line);
      if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
      cursor c{tokens};
      if (c.take_word("strict")) {
        const token& v = c.next("on or off");
        if (v.quoted || (v.text != "on" && v.text != "off")) throw parse_error{"strict takes on or off"};
        if (!c.done()) throw parse_error{"unexpected \"" + c.peek().text + "\" after strict"};
        strict = v.text == "on";
      } else if (c.take_word("when")) {
        rules.push_back(parse_rule(c));
      } else {
        throw parse_error{"a line starts with \"when\" or \"strict\", not \"" + tokens[0].text + "\""};
      }
    } catch (const parse_error& e) {
      return fail(std::string(utf8_path) + ":" + std::to_string(line_no) + ": " + e.message);
    }
    if (end == content.size()) break;
  }
  for (plat_ui_rule& r : rules) plat_responder_add(std::move(r));
  if (strict) plat_responder_set_strict(*strict);
  return true;
}
