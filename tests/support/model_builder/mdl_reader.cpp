// Whole model texts: entries, groups, macros, the sketch and the text section.
#include "tests/support/model_builder/mdl_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace model_builder {

// Turns a whole model text into a parsed_model with a cursor that counts lines as it goes.
// parse_model_text first collects the macro names, because an equation may call a macro whose
// block comes later, then looks at the text under the cursor to choose between the sketch, the
// text section, a macro's begin or end, and an entry cut into equation, units and comment. Errors
// are gathered in a list, so reading goes on after a bad equation or unit. At the end, checks that
// cannot be built are dropped first and macro locals are renamed second, so the check step
// compares names as written.
const char* const SKETCH_OPEN_MARKER = "\\\\\\---/// Sketch information - do not modify anything except names";
const char* const SKETCH_CLOSE_MARKER = "///---\\\\\\";
// The closing zero lets starts_with measure the marker with strlen, so the nine bytes before it
// are what is compared.
const char SETTINGS_MARKER[10] = {0x3A, 0x4C, 0x7F, 0x3C, 0x25, 0x5E, 0x45, 0x21, 0x40, 0};

namespace {

constexpr const char* UTF8_LINE = "{UTF-8}";

// `at` may equal the size of the text but not pass it, since std::string::compare throws beyond
// the end. A text that ends inside the prefix does not match.
bool starts_with(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

std::string trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end + 1 - start);
}

// A piece of an entry with the line it starts on.
struct piece {
  std::string text;
  // Stays 0 for a part whose "~" was never met; for the units, parse_model_text then reports the
  // line of the entry instead.
  int line = 0;
};

struct raw_entry {
  piece equation;
  piece units;
  piece comment;
  bool closed = false;  // its "|" was found
};

// Keeps a reference to the text, so the text must outlive the cursor. Each move goes through
// advance(), the one place where lines are counted; changing p_ elsewhere would put wrong lines
// into later messages.
class text_cursor {
 public:
  explicit text_cursor(const std::string& text) : s_(text) {}

  bool done() const { return p_ >= s_.size(); }
  size_t position() const { return p_; }
  int line() const { return line_; }
  const std::string& text() const { return s_; }

  void advance() {
    if (s_[p_] == '\n') ++line_;
    ++p_;
  }
  void skip_blank() {
    while (!done() && std::strchr(" \t\r\n", s_[p_])) advance();
  }
  // The rest of the current line (continued lines joined), the cursor after its break.
  std::string rest_of_line() {
    // A backslash directly before the line break becomes one space and the indentation after it
    // stays, so "(a,\" followed by "b)" gives "(a, b)". Carriage returns are dropped.
    std::string out;
    while (!done() && s_[p_] != '\n') {
      if (s_[p_] == '\\' && (s_.compare(p_, 2, "\\\n") == 0 || s_.compare(p_, 3, "\\\r\n") == 0)) {
        while (s_[p_] != '\n') advance();
        advance();
        out += ' ';
        continue;
      }
      if (s_[p_] != '\r') out += s_[p_];
      advance();
    }
    if (!done()) advance();
    return out;
  }

  // One entry up to its "|". Quotes, text literals and {comments} of the
  // equation part may hold "~" and "|"; a group's header goes straight to
  // its comment after its "~".
  raw_entry read_entry() {
    raw_entry entry;
    int part = 0;
    piece* pieces[] = {&entry.equation, &entry.units, &entry.comment};
    entry.equation.line = line_;
    // The caller skips blanks before each entry, so a group's asterisks are found at the very
    // first character.
    bool group = s_[p_] == '*';
    while (!done()) {
      char c = s_[p_];
      if (c == '|') {
        advance();
        entry.closed = true;
        return entry;
      }
      if (c == '~' && part < 2) {
        // Further "~" inside the comment are its own text.
        advance();
        part = group ? 2 : part + 1;
        pieces[part]->line = line_;
        continue;
      }
      if (part == 0 && c == '"') {
        size_t close = quoted_name_close(s_, p_);
        // A quote that never closes takes the rest of the text. The "|" is then not seen, and the
        // entry comes back with closed false, which the caller reports.
        size_t end = close == std::string::npos ? s_.size() : close + 1;
        while (p_ < end) {
          pieces[0]->text += s_[p_];
          advance();
        }
        continue;
      }
      if (part == 0 && (c == '\'' || c == '{')) {
        char close = c == '{' ? '}' : c;
        pieces[0]->text += c;
        advance();
        while (!done() && s_[p_] != close) {
          // Inside a text literal a backslash takes the next character with it, so \' does not end
          // the literal. In a {comment} a backslash is ordinary and the first "}" ends it.
          if (s_[p_] == '\\' && p_ + 1 < s_.size() && close != '}') {
            pieces[0]->text += s_[p_];
            advance();
          }
          pieces[0]->text += s_[p_];
          advance();
        }
        if (!done()) {
          pieces[0]->text += s_[p_];
          advance();
        }
        continue;
      }
      pieces[part]->text += c;
      advance();
    }
    return entry;
  }

 private:
  const std::string& s_;
  size_t p_ = 0;
  int line_ = 1;
};

// Comment lines lose their indentation; lines joined by a backslash become one.
std::string clean_comment(const std::string& text) {
  std::string out;
  std::string line;
  bool joined = false;
  // Adds the collected line to the result. The separator depends on the line before it: a space if
  // that one ended in a backslash, otherwise a line break. Lines "a \", "b", "c" give "a b", then
  // "c". While the result is empty no separator is added, so leading blank lines vanish.
  auto flush = [&](bool continued) {
    std::string t = trim(line);
    if (joined && !out.empty())
      out += ' ';
    else if (!out.empty())
      out += '\n';
    out += t;
    joined = continued;
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      std::string t = trim(line);
      bool continued = !t.empty() && t.back() == '\\';
      if (continued) line = t.substr(0, t.size() - 1);
      flush(continued);
    } else {
      line += text[i];
    }
  }
  // The last line has no line break to trigger a flush, so it is added here.
  flush(false);
  return trim(out);
}

std::string clean_units(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the backslash is dropped here; the line break after it becomes a space on the next
    // round. A backslash elsewhere is kept.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) continue;
    out += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
  }
  return trim(out);
}

// The group's name between the lines of asterisks.
std::string group_name(const std::string& header) {
  // Takes what stands between the first and the second run of asterisks, so "****", ".Control",
  // "****" gives ".Control". A header of asterisks alone gives "", which the caller reports as an
  // error.
  size_t start = header.find_first_not_of('*');
  if (start == std::string::npos) return "";
  size_t end = header.find('*', start);
  return trim(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The lines from `start` on, each ended by CR LF.
std::string crlf_lines(const std::string& text, size_t start) {
  std::string out;
  size_t p = start;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    std::string line = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
    // Removing a carriage return before adding CR LF keeps a text that already has CR LF from
    // getting two. A last line without a break gets one too, and a final break does not produce an
    // extra empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    if (end == std::string::npos) break;
    p = end + 1;
  }
  return out;
}

// Reads "NAME(a, b : c)" as inputs a and b and output c. The first ":" switches the list that
// names go to; a second one is an error. Tokens after the ")" are not looked at. On false, `macro`
// may be partly filled and must not be used.
bool parse_macro_header(const std::string& text, int line, parsed_macro* macro, std::vector<build_error>* errors) {
  std::vector<lex_token> tokens = lex_equation(text, line);
  size_t i = 0;
  auto op = [&](const char* what) { return tokens[i].kind == LX_OP && tokens[i].text == what; };
  if (tokens[i].kind != LX_NAME) {
    errors->push_back({line, "a macro name is expected after \":MACRO:\""});
    return false;
  }
  macro->name = tokens[i++].text;
  if (!op("(")) {
    errors->push_back({line, "\"(\" expected after the name of the macro"});
    return false;
  }
  ++i;
  bool outputs = false;
  while (!op(")")) {
    if (tokens[i].kind != LX_NAME) {
      errors->push_back({line, "a name is expected in the arguments of the macro"});
      return false;
    }
    (outputs ? macro->outputs : macro->inputs).push_back(tokens[i++].text);
    if (op(",")) {
      ++i;
    } else if (op(":") && !outputs) {
      outputs = true;
      ++i;
    } else if (!op(")")) {
      errors->push_back({line, "\",\", \":\" or \")\" expected in the arguments of the macro"});
      return false;
    }
  }
  return true;
}

// These codes lie inside the range 130 to 164 that rename_macro_locals treats as naming something,
// but their nodes keep their names even when a local is spelled the same.
bool is_builtin_code(uint16_t code) { return code == 143 || code == 144 || code == 159 || code == 160 || code == 162 || code == 155; }

// Gives a macro's local names (its arguments and what its equations define)
// their model names, in trees and token lists.
void rename_macro_locals(parsed_model* model, const parsed_macro& macro) {
  // The set is completed before anything is renamed, because an equation may use a local that a
  // later entry of the macro defines. Names are compared in normalized form, while the new name is
  // built from the spelling at hand.
  std::set<std::string> locals;
  for (const auto& name : macro.inputs) locals.insert(normalized_name(name));
  for (const auto& name : macro.outputs) locals.insert(normalized_name(name));
  for (const parsed_entry& entry : model->entries)
    if (entry.macro == macro.name)
      for (const parsed_equation& equation : entry.part.equations) locals.insert(normalized_name(equation.variable));
  auto rename = [&](std::string* name) {
    if (locals.count(normalized_name(*name))) *name = macro_local_name(macro.name, *name);
  };
  for (parsed_entry& entry : model->entries) {
    if (entry.macro != macro.name) continue;
    for (parsed_equation& equation : entry.part.equations) {
      rename(&equation.variable);
      for (pnode& node : equation.tree.nodes)
        if (node.code >= 130 && node.code <= 164 && !is_builtin_code(node.code)) rename(&node.name);
      for (ptoken& token : equation.tokens)
        if (token.code == 149 || token.code == 154 || token.code == 156) rename(&token.name);
    }
    for (std::string& name : entry.part.hidden_lookups) rename(&name);
  }
}

// The code at the top of the entry's first equation, or 0 for a group, an entry without equations
// and an empty tree. Callers here test for 26 (a lookup), 28 (a test input) and 29 (a constraint).
uint16_t written_root(const parsed_entry& entry) {
  if (entry.kind != ENTRY_EQUATION || entry.part.equations.empty()) return 0;
  const ptree& tree = entry.part.equations.front().tree;
  return tree.root >= 0 ? tree.at(tree.root).code : 0;
}

// Test inputs and constraints are not used by a normal run, so one that
// calls a function the builder does not know is left out with a warning
// instead of refusing the model; so is a check that names a left-out one.
void leave_out_unknown_checks(parsed_model* model, std::vector<build_error>* errors) {
  std::set<std::string> lookups;
  for (const parsed_entry& entry : model->entries) {
    if (written_root(entry) == 26) lookups.insert(normalized_name(entry.part.equations.front().variable));
    for (const std::string& name : entry.part.hidden_lookups) lookups.insert(normalized_name(name));
  }
  std::set<std::string> left_out;
  // Repeats until a pass removes nothing, since dropping one check can strand another that stands
  // before it. If B names A and A calls an unknown function, the first pass keeps B and drops A,
  // the second drops B, and the third ends the loop. Each repeat follows a removal, so it
  // terminates.
  for (bool again = true; again;) {
    again = false;
    for (auto it = model->entries.begin(); it != model->entries.end();) {
      uint16_t root = written_root(*it);
      if (root != 28 && root != 29) {
        ++it;
        continue;
      }
      const parsed_equation_part& part = it->part;
      std::string why;
      for (const std::string& name : part.unknown_functions)
        if (why.empty()) why = "calls " + name + ", a function the builder does not know";
      for (const std::string& name : part.check_calls)
        if (why.empty() && !lookups.count(normalized_name(name)))
          why = "calls " + name + ", which is neither a lookup of the model nor a function the builder knows";
      for (const parsed_equation& equation : part.equations)
        for (const pnode& node : equation.tree.nodes)
          if (why.empty() && (node.code == 149 || node.code == 150) && left_out.count(normalized_name(node.name)))
            why = "names " + node.name + ", a check that is left out";
      if (why.empty()) {
        ++it;
        continue;
      }
      const std::string& name = part.equations.front().variable;
      errors->push_back({it->line, "the " + std::string(root == 28 ? "test input " : "constraint ") + name + " " + why +
                                       "; it is left out of the model",
                         true});
      // `name` refers into the entry itself, so the message and this insert must come before the
      // erase.
      left_out.insert(normalized_name(name));
      it = model->entries.erase(it);
      again = true;
    }
  }
}

// Works on the text directly and leaves the cursor where it is, so the caller must stop reading
// afterwards. Without a closing marker the sketch runs to the end of the text and text_section
// stays empty.
void read_sketch_and_text(text_cursor* cursor, parsed_model* model) {
  const std::string& s = cursor->text();
  size_t open = cursor->position();
  size_t body = s.find('\n', open);
  body = body == std::string::npos ? s.size() : body + 1;
  model->has_sketch = true;
  model->sketch_line = static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(body), '\n')) + 1;
  // The section ends at the line that begins with the closing marker.
  size_t p = body;
  while (p < s.size() && !starts_with(s, p, SKETCH_CLOSE_MARKER)) {
    size_t end = s.find('\n', p);
    p = end == std::string::npos ? s.size() : end + 1;
  }
  model->sketch = s.substr(body, p - body);
  if (p < s.size()) model->text_section = crlf_lines(s, p);
}

}  // namespace

bool opens_sketch(const std::string& text, size_t at) {
  // Steps over at most three backslashes, so a fourth one is left in front of the dashes and the
  // match fails.
  size_t p = at;
  while (p < text.size() && p - at < 3 && text[p] == '\\') ++p;
  return p - at >= 2 && starts_with(text, p, "---///");
}

std::string macro_local_name(const std::string& macro, const std::string& local) {
  std::string bare = local;
  // Names already wrapped in "#" lose that pair first, so in macro M both "x" and "#x#" become
  // "#M.x#". The size test keeps a lone "#" from counting as its own closing mark.
  if (bare.size() >= 2 && bare.front() == '#' && bare.back() == '#') bare = bare.substr(1, bare.size() - 2);
  return "#" + macro + "." + bare + "#";
}

bool parse_model_text(const std::string& text, parsed_model* model, std::vector<build_error>* errors) {
  *model = parsed_model{};
  // Errors the caller already had in the list must not make this text fail, so only those added
  // from here on decide the result.
  size_t errors_before = errors->size();
  text_cursor cursor(text);
  if (starts_with(text, 0, UTF8_LINE)) cursor.rest_of_line();

  equation_context context;
  // Macros are known by name before any equation calls them.
  for (size_t p = text.find(":MACRO:"); p != std::string::npos; p = text.find(":MACRO:", p + 1)) {
    // Only the first token after the seven characters of ":MACRO:" is needed, so the rest of one
    // line is enough. ":END OF MACRO:" is not found by this search, as it has a space before
    // MACRO.
    std::vector<lex_token> tokens = lex_equation(text.substr(p + 7, text.find('\n', p) - p - 7), 0);
    if (tokens[0].kind == LX_NAME) context.macros.insert(normalized_name(tokens[0].text));
  }

  // The macro being read, as an index: the list grows while it is open.
  int open_macro = -1;
  size_t macro_start = 0;
  for (;;) {
    cursor.skip_blank();
    if (cursor.done()) break;
    size_t at = cursor.position();
    int line = cursor.line();
    if (opens_sketch(text, at)) {
      read_sketch_and_text(&cursor, model);
      break;
    }
    if (starts_with(text, at, SKETCH_CLOSE_MARKER) || starts_with(text, at, SETTINGS_MARKER)) {
      // Definitions or settings without a sketch: the text section still
      // opens with the closing marker, where its readers expect to start.
      model->text_section = starts_with(text, at, SKETCH_CLOSE_MARKER)
                                ? crlf_lines(text, at)
                                : std::string(SKETCH_CLOSE_MARKER) + "\r\n" + crlf_lines(text, at);
      break;
    }
    if (starts_with(text, at, ":MACRO:")) {
      if (open_macro >= 0) errors->push_back({line, "a macro begins inside the macro " + model->macros[open_macro].name});
      for (int k = 0; k < 7; ++k) cursor.advance();
      parsed_macro macro;
      macro.line = line;
      std::string header = cursor.rest_of_line();
      // A header that fails adds no macro and leaves open_macro alone, so the entries that follow
      // are still read as if the header were absent.
      if (parse_macro_header(header, line, &macro, errors)) {
        model->macros.push_back(macro);
        open_macro = static_cast<int>(model->macros.size() - 1);
        macro_start = at;
      }
      continue;
    }
    if (starts_with(text, at, ":END OF MACRO:")) {
      cursor.rest_of_line();
      if (open_macro < 0) {
        errors->push_back({line, "\":END OF MACRO:\" without a macro"});
        continue;
      }
      std::string& macro_text = model->macros[open_macro].text;
      // rest_of_line has already moved past the line break, so the break is part of this slice and
      // is stripped below.
      macro_text = text.substr(macro_start, cursor.position() - macro_start);
      while (!macro_text.empty() && std::strchr("\r\n", macro_text.back())) macro_text.pop_back();
      open_macro = -1;
      continue;
    }

    raw_entry raw = cursor.read_entry();
    if (!raw.closed) {
      errors->push_back({line, "the entry that begins here is not closed by \"|\""});
      break;
    }
    parsed_entry entry;
    entry.line = line;
    entry.macro = open_macro >= 0 ? model->macros[open_macro].name : "";
    entry.comment = clean_comment(raw.comment.text);
    if (trim(raw.equation.text).rfind('*', 0) == 0) {
      entry.kind = ENTRY_GROUP;
      entry.group = group_name(trim(raw.equation.text));
      if (entry.group.empty()) errors->push_back({line, "a group needs a name between its lines of asterisks"});
      model->entries.push_back(entry);
      continue;
    }
    // The units are parsed even when the equation fails, so one entry can report both errors; it
    // joins the model only if both succeed.
    bool ok = parse_equation_part(raw.equation.text, raw.equation.line, &context, &entry.part, errors);
    std::string units_error;
    if (!parse_units(clean_units(raw.units.text), &entry.units, &units_error)) {
      errors->push_back({raw.units.line ? raw.units.line : line, units_error});
      ok = false;
    }
    if (ok) model->entries.push_back(std::move(entry));
  }
  if (open_macro >= 0) {
    const parsed_macro& macro = model->macros[open_macro];
    errors->push_back({macro.line, "the macro " + macro.name + " has no \":END OF MACRO:\""});
  }
  leave_out_unknown_checks(model, errors);
  for (const parsed_macro& macro : model->macros) rename_macro_locals(model, macro);
  // Warnings, such as those for checks left out, do not make the result false.
  for (size_t i = errors_before; i < errors->size(); ++i)
    if (!(*errors)[i].warning) return false;
  return true;
}

}  // namespace model_builder
