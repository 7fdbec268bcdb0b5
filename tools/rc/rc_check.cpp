// The template checker. The table lists, per module, the templates the
// modules must have, with what matters about them:
//
//   module NAME
//   dialog ID [style S] [exstyle E] [size W H] [caption "text"]
//     control ID class CLASS [style S] [at X Y] [size W H] [text "text"]
//   string ID ["text"]
//   menu ID | icon ID | cursor ID | bitmap ID
//
// A dialog's style is compared whole; a control's style names bits that
// must be set, and for buttons and statics its type (the low bits) must be
// the one given. Controls of one id are matched in order, so several
// IDC_STATIC rows name the first, second, ... static of that id. Modules
// the table does not list are not checked.
#include <sstream>

#include "tools/rc/rc_source.h"

namespace rc {

namespace {

// Checks a module's parsed resources against a text table, row by row. Rows count only while the
// last "module" row named this module; a "dialog" row selects the dialog that the "control" rows
// after it are compared with. Differences are collected as fault lines and returned together,
// while a malformed row throws compile_error and ends the check. The helpers split and unquote
// rows, compare class names and format values for the messages.
std::string hex(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// For messages only: other than ASCII becomes '?', while the comparisons use the full text.
std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// Hands out the words of one row from left to right. Reading past the end throws with the row's
// position, so callers need not test before taking a required value.
struct row_reader {
  std::vector<std::string> words;
  size_t i = 0;
  source_pos pos;
  bool more() const { return i < words.size(); }
  std::string word() {
    if (!more()) throw compile_error(pos, "the row ends too early");
    return words[i++];
  }
  int64_t value() { return parse_value(word(), {}, pos); }
  std::u16string quoted() {
    std::string w = word();
    // Rows were split at blanks, so a quoted text is put together again until a word ends in a
    // quote: "OK and now" with its quotes becomes OK now, and a run of blanks counts as one. The
    // size test keeps a lone opening quote from passing as the closing one.
    while (w.size() < 2 || w.back() != '"') {
      if (!more()) throw compile_error(pos, "unclosed quote");
      w += " " + word();
    }
    if (w.front() != '"') throw compile_error(pos, "a text must be quoted");
    std::u16string out;
    // Leaves out the first and last character, the quotes; a pair of quotes alone gives an empty
    // text.
    for (size_t k = 1; k + 1 < w.size(); ++k) out += char16_t(static_cast<unsigned char>(w[k]));
    return out;
  }
};

// The low style bits of buttons and statics are a number, not separate flags. For other classes
// the mask is 0, which makes the type comparison in check_templates hold trivially.
uint32_t type_mask(const std::u16string& cls) {
  std::string c;
  for (char16_t ch : cls) c += char(std::tolower(ch < 0x80 ? char(ch) : '?'));
  if (c == "button") return 0xF;
  if (c == "static") return 0x1F;
  return 0;
}

// Compares without regard to ASCII case, so a table row may write BUTTON for Button.
bool same_class(const std::u16string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(a[k] < 0x80 ? char(a[k]) : '?') != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

}  // namespace

std::vector<std::string> check_templates(const module_source& source, const std::string& module,
                                         const std::string& table_text, const std::string& table_label) {
  std::vector<std::string> faults;
  std::istringstream in(table_text);
  std::string line;
  int number = 0;
  bool mine = false;
  // Points into source.dialogs, which stays unchanged during the check. Null means that control
  // rows have nothing to compare with.
  const dialog_resource* dialog = nullptr;
  std::map<int, int> seen_ids;  // of the current dialog: rows per control id so far
  while (std::getline(in, line)) {
    ++number;
    row_reader r;
    r.pos = {table_label, number};
    std::istringstream words(line);
    for (std::string w; words >> w;) r.words.push_back(w);
    if (r.words.empty() || r.words[0][0] == '#') continue;
    const std::string kind = r.word();
    if (kind == "module") {
      mine = r.word() == module;
      dialog = nullptr;
      continue;
    }
    // Comes before the keyword tests, so rows of other modules are not examined at all.
    if (!mine) continue;
    auto fault = [&](const std::string& text) { faults.push_back(where(r.pos) + ": " + module + ": " + text); };
    if (kind == "dialog") {
      const int64_t id = r.value();
      // Cleared before the search, so that a missing dialog does not leave its control rows to be
      // compared with the previous one.
      dialog = nullptr;
      seen_ids.clear();
      for (const dialog_resource& d : source.dialogs)
        if (d.id.name.empty() && d.id.number == id) dialog = &d;
      if (!dialog) {
        fault("dialog " + std::to_string(id) + " is missing");
        continue;
      }
      while (r.more()) {
        const std::string w = r.word();
        if (w == "style") {
          uint32_t s = uint32_t(r.value());
          if (dialog->style != s) fault("dialog " + std::to_string(id) + " has style " + hex(dialog->style) + ", not " + hex(s));
        } else if (w == "exstyle") {
          uint32_t s = uint32_t(r.value());
          if (dialog->ex_style != s)
            fault("dialog " + std::to_string(id) + " has extended style " + hex(dialog->ex_style) + ", not " + hex(s));
        } else if (w == "size") {
          // Declarators in one declaration are evaluated in order, so the width is read before the
          // height; as two arguments of one call the order would be open.
          int64_t cx = r.value(), cy = r.value();
          if (dialog->cx != cx || dialog->cy != cy)
            fault("dialog " + std::to_string(id) + " is " + std::to_string(dialog->cx) + " x " + std::to_string(dialog->cy) +
                  ", not " + std::to_string(cx) + " x " + std::to_string(cy));
        } else if (w == "caption") {
          std::u16string c = r.quoted();
          if (dialog->caption != c) fault("dialog " + std::to_string(id) + " has caption \"" + narrow(dialog->caption) + "\"");
        } else {
          throw compile_error(r.pos, "unknown dialog keyword \"" + w + "\"");
        }
      }
    } else if (kind == "control") {
      if (!dialog) continue;  // its dialog is missing (already reported)
      const int id = int(r.value());
      // Counted even when the control turns out to be missing, so later rows of the same id keep
      // their places.
      const int nth = seen_ids[id]++;
      const dialog_control* c = nullptr;
      int k = 0;
      // k advances only on controls with this id, because && stops before k++ otherwise. The third
      // row for an id has nth 2 and so picks the third such control.
      for (const dialog_control& each : dialog->controls)
        if (each.id == id && k++ == nth) c = &each;
      // The place is added from the second control of an id on, as in "control 5 (2)".
      const std::string name = "control " + std::to_string(id) + (nth ? " (" + std::to_string(nth + 1) + ")" : "") +
                               " of dialog " + dialog->id.text();
      if (!c) {
        fault(name + " is missing");
        continue;
      }
      while (r.more()) {
        const std::string w = r.word();
        if (w == "class") {
          std::string cls = r.word();
          if (!same_class(c->class_display(), cls)) fault(name + " is a " + narrow(c->class_display()) + ", not a " + cls);
        } else if (w == "style") {
          uint32_t s = uint32_t(r.value());
          uint32_t mask = type_mask(c->class_display());
          // Two tests, as set bits alone cannot tell types apart: a button of type 3 contains the
          // bit of type 1, but 3 is not 1 under the mask, so it is a fault. Further flags on the
          // control are accepted.
          if ((c->style & s) != s || (c->style & mask) != (s & mask))
            fault(name + " has style " + hex(c->style) + ", which does not match " + hex(s));
        } else if (w == "at" || w == "size") {
          int64_t a = r.value(), b = r.value();
          bool ok = w == "at" ? (c->x == a && c->y == b) : (c->cx == a && c->cy == b);
          if (!ok) fault(name + " is not " + w + " " + std::to_string(a) + ", " + std::to_string(b));
        } else if (w == "text") {
          std::u16string t = r.quoted();
          if (c->text != t) fault(name + " has text \"" + narrow(c->text) + "\"");
        } else {
          throw compile_error(r.pos, "unknown control keyword \"" + w + "\"");
        }
      }
    } else if (kind == "string") {
      // Ends the current dialog, so control rows need a new dialog row after this.
      dialog = nullptr;
      const int64_t id = r.value();
      auto it = source.strings.find(uint16_t(id));
      // The lookup used only the low 16 bits, so the range is tested before its result is trusted:
      // 0x10001 would otherwise pass as string 1.
      if (id < 0 || id > 0xFFFF || it == source.strings.end()) {
        fault("string " + std::to_string(id) + " is missing");
      } else if (r.more()) {
        // The text is optional; without it the row asks only that the string exists.
        std::u16string t = r.quoted();
        if (it->second != t) fault("string " + std::to_string(id) + " is \"" + narrow(it->second) + "\"");
      }
    } else if (kind == "menu" || kind == "icon" || kind == "cursor" || kind == "bitmap") {
      dialog = nullptr;
      const int64_t id = r.value();
      bool found = false;
      if (kind == "menu") {
        for (const menu_resource& m : source.menus) found = found || (m.id.name.empty() && m.id.number == id);
      } else {
        // Icons and cursors are looked up as groups, since in Windows resources the group carries
        // the id that programs load, and the single images have their own.
        const uint16_t type = kind == "icon" ? RT_GROUP_ICON : kind == "cursor" ? RT_GROUP_CURSOR : RT_BITMAP;
        for (const compiled_resource& o : source.others)
          found = found || (o.type.number == type && o.name.name.empty() && o.name.number == id);
      }
      if (!found) fault(kind + " " + std::to_string(id) + " is missing");
    } else {
      throw compile_error(r.pos, "unknown row \"" + kind + "\"");
    }
  }
  // Empty when the rows for this module held, and also when the table has no such rows.
  return faults;
}

}  // namespace rc
