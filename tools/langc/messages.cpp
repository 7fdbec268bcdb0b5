// Message lines: "<number> <args> <text>".
//   <args>  "-" for none, or a comma-separated list of argument types:
//           s text, d int, u unsigned, x hex unsigned, g double, c char, p pointer
//   <text>  the rest of the line after one blank, with the escapes \n \t \\ \"
//           and \0 (a text of two parts: the file dialog's filter entries
//           hold a description and a pattern, each ended by its zero byte)
// The printf conversions of the text must take exactly the declared arguments,
// in order, because the engine passes them to printf as they are. Flags,
// width and precision are allowed; a "*" width or precision takes a d
// argument; an "l" before d i u x X f g e G E is accepted and left out of the
// stored text; "%%" is a percent sign.
#include <cctype>
#include <cstring>

#include "tools/langc/catalogue.h"

namespace langc {

namespace {

std::string unescape(const std::string& raw, const source_pos& pos) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (i + 1 == raw.size()) throw compile_error(pos, "the text ends with a lone backslash");
    char next = raw[++i];
    switch (next) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '0': out += '\0'; break;
      default:
        throw compile_error(pos, std::string("unknown escape \\") + next + " (known: \\n \\t \\0 \\\\ \\\")");
    }
  }
  return out;
}

// Checks that the text is valid UTF-8, so the engine's character routines and
// the UTF-16 conversion of dialog texts never meet a broken sequence.
void check_utf8(const std::string& text, const source_pos& pos) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = byte(i);
    int more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
    bool ok = more >= 0 && i + more < text.size();
    for (int k = 1; ok && k <= more; ++k) ok = (byte(i + k) & 0xC0) == 0x80;
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if (ok && more >= 2) {
      unsigned char d = byte(i + 1);
      ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) &&
           !(c == 0xF4 && d >= 0x90);
    }
    if (!ok) throw compile_error(pos, "the text is not valid UTF-8");
    i += more + 1;
  }
}

std::string parse_types(const std::string& word, const source_pos& pos) {
  if (word == "-") return "";
  std::string types;
  size_t at = 0;
  while (at <= word.size()) {
    size_t comma = word.find(',', at);
    if (comma == std::string::npos) comma = word.size();
    if (comma - at != 1)
      throw compile_error(pos, "argument types are single letters separated by commas: \"" + word + "\"");
    if (!std::strchr("sduxgcp", word[at]))
      throw compile_error(pos, std::string("unknown argument type '") + word[at] + "' (known: s d u x g c p)");
    types += word[at];
    at = comma + 1;
  }
  return types;
}

}  // namespace

std::string check_conversions(const std::string& text, const std::string& types, uint32_t number,
                              const source_pos& pos) {
  std::string out;
  size_t used = 0;
  int conversion = 0;
  std::string prefix = "message " + std::to_string(number) + ": ";
  auto take = [&](char type, const std::string& spec) {
    ++conversion;
    if (used >= types.size())
      throw compile_error(pos, prefix + "conversion " + std::to_string(conversion) + " (\"" + spec +
                                   "\") has no declared argument; declared: " +
                                   (types.empty() ? std::string("-") : types));
    if (types[used] != type)
      throw compile_error(pos, prefix + "conversion " + std::to_string(conversion) + " (\"" + spec +
                                   "\") takes type " + type + " but argument " + std::to_string(used + 1) +
                                   " is declared " + types[used]);
    ++used;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    size_t start = i++;
    if (i < text.size() && text[i] == '%') {
      out += "%%";
      continue;
    }
    std::string kept = "%";
    while (i < text.size() && std::strchr("-+ #0", text[i])) kept += text[i++];
    if (i < text.size() && text[i] == '*') {
      kept += text[i++];
      take('d', text.substr(start, i - start));
    } else {
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) kept += text[i++];
    }
    if (i < text.size() && text[i] == '$')
      throw compile_error(pos, prefix + "numbered arguments (\"%n$\") are not allowed");
    if (i < text.size() && text[i] == '.') {
      kept += text[i++];
      if (i < text.size() && text[i] == '*') {
        kept += text[i++];
        take('d', text.substr(start, i - start));
      } else {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) kept += text[i++];
      }
    }
    bool long_modifier = false;
    if (i < text.size() && text[i] == 'l') {
      long_modifier = true;
      ++i;
    }
    if (i >= text.size()) throw compile_error(pos, prefix + "the text ends inside a conversion");
    char c = text[i];
    std::string spec = text.substr(start, i + 1 - start);
    char type = 0;
    switch (c) {
      case 'd': case 'i': type = 'd'; break;
      case 'u': type = 'u'; break;
      case 'x': case 'X': type = 'x'; break;
      case 'f': case 'g': case 'e': case 'G': case 'E': type = 'g'; break;
      case 'c': type = 'c'; break;
      case 's': type = 's'; break;
      case 'p': type = 'p'; break;
      default: break;
    }
    if (!type || (long_modifier && (type == 'c' || type == 's' || type == 'p')))
      throw compile_error(pos, prefix + "conversion \"" + spec +
                                   "\" is not allowed (allowed: s d i u x X f g e G E c p, flags, width, "
                                   "precision, an l before d i u x X f g e G E, and %%)");
    take(type, spec);
    // The `l` is dropped: the engine passes 32-bit ints, which "%ld" would
    // read as 64 bits here; before a floating conversion it means nothing.
    out += kept;
    out += c;
  }
  if (used < types.size())
    throw compile_error(pos, prefix + "the text has " + std::to_string(conversion) + " conversion(s) but " +
                                 std::to_string(types.size()) + " argument(s) are declared");
  return out;
}

void read_message_line(catalogue& cat, const std::string& line, const source_pos& pos) {
  size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  std::string number_text = line.substr(0, i);
  if (i < line.size() && line[i] != ' ' && line[i] != '\t')
    throw compile_error(pos, "a message line starts with its number and a blank");
  auto number = static_cast<uint32_t>(parse_number(number_text, 1, MAX_MESSAGE_NUMBER, "message number", pos));
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t args_start = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  if (i == args_start) throw compile_error(pos, "message " + number_text + " has no argument list (\"-\" for none)");
  std::string types = parse_types(line.substr(args_start, i - args_start), pos);
  std::string raw = i < line.size() ? line.substr(i + 1) : std::string();
  std::string text = unescape(raw, pos);
  check_utf8(text, pos);
  // A zero byte only parts a text of two: neither part may be empty, and
  // the conversions are those of the first part (the second is a pattern).
  const size_t zero = text.find('\0');
  if (zero != std::string::npos &&
      (zero == 0 || zero + 1 == text.size() || text.find('\0', zero + 1) != std::string::npos))
    throw compile_error(pos, "a zero byte (\\0) may only part the text into two non-empty parts");
  text = check_conversions(text, types, number, pos);
  auto found = cat.messages.find(number);
  if (found != cat.messages.end())
    throw compile_error(pos, "message " + number_text + " is already defined at " + where(found->second.pos));
  cat.messages.emplace(number, message_entry{text, pos});
}

}  // namespace langc
