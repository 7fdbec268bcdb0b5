// Field forms of the standard sketch text.
#include "tests/support/model_builder/mdl_sketch_fields.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace model_builder {

namespace {

std::string trimmed(const std::string& text) {
  size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

constexpr int32_t CLOUD_IN_FILES = 48;
constexpr int32_t CLOUD_IN_CATALOGUE = 1;

}  // namespace

// The loop ends once limit - 1 fields are out, and the rest goes in unsplit: with limit 2, a,b,c
// gives a and b,c. At least one field comes back, even for an empty line, so callers may read f[0]
// unchecked.
std::vector<std::string> split_sketch_fields(const std::string& line, size_t limit) {
  std::vector<std::string> out;
  size_t p = 0;
  while (out.size() + 1 < limit) {
    size_t start = p;
    if (p < line.size() && line[p] == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the field.
      // Without a closing quote the scan reaches the end of the line and the rest becomes one
      // field.
      for (++p; p < line.size() && line[p] != '"'; ++p)
        if (line[p] == '\\' && p + 1 < line.size()) ++p;
      if (p < line.size()) ++p;
    }
    size_t comma = line.find(',', p);
    if (comma == std::string::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, comma - start));
    p = comma + 1;
  }
  out.push_back(line.substr(p));
  return out;
}

// Writes out only on success, so a caller's preset value survives a bad field.
bool parse_sketch_int(const std::string& text, long* out) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  // A lone sign is refused. Ten digits at most keep strtoll from overflowing; the check after it
  // narrows the value to 32 bits. Leading zeros count among the ten.
  if (digits == t.size() || t.size() - digits > 10) return false;
  for (size_t i = digits; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (v < LONG_MIN || v > LONG_MAX || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<long>(v);
  return true;
}

// The hyphen is both separator and sign: after each separator one more hyphen is taken as a minus,
// so -1--1--1 splits into -1, -1 and -1. 255-128-0 gives 255 | 128 << 8 = 0x80FF. On failure out
// keeps its value, which arrow() relies on for its preset -1.
bool parse_sketch_colour(const std::string& text, int32_t* out) {
  std::string t = trimmed(text);
  long part[3] = {};
  size_t p = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (p >= t.size() || t[p] != '-') return false;
      ++p;
    }
    size_t start = p;
    if (p < t.size() && t[p] == '-') ++p;
    while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) ++p;
    if (!parse_sketch_int(t.substr(start, p - start), &part[k])) return false;
  }
  if (p != t.size()) return false;
  // Negative parts pass only as three equal values; -1-0-0 falls through to the range check and
  // fails.
  if (part[0] < 0 && part[0] >= -2 && part[1] == part[0] && part[2] == part[0]) {
    *out = static_cast<int32_t>(part[0]);
    return true;
  }
  for (long v : part)
    if (v < 0 || v > 255) return false;
  *out = static_cast<int32_t>(part[0] | part[1] << 8 | part[2] << 16);
  return true;
}

std::string sketch_colour_text(int32_t colour) {
  if (colour < 0) {
    std::string n = std::to_string(colour == -2 ? -2 : -1);
    return n + "-" + n + "-" + n;
  }
  return std::to_string(colour & 0xFF) + "-" + std::to_string(colour >> 8 & 0xFF) + "-" +
         std::to_string(colour >> 16 & 0xFF);
}

bool parse_sketch_font(const std::string& text, sketch_font* out, std::string* error) {
  *out = sketch_font{};
  std::vector<std::string> parts;
  size_t p = 0;
  for (;;) {
    size_t bar = text.find('|', p);
    parts.push_back(text.substr(p, bar == std::string::npos ? std::string::npos : bar - p));
    if (bar == std::string::npos) break;
    p = bar + 1;
  }
  bool ok = true;
  if (parts.size() > 4) {
    *error = "a font has four parts, face|size|style|colour";
    ok = false;
  }
  // Pads a short font such as Arial|12 with empty parts, which count as not given, and drops parts
  // past the fourth.
  parts.resize(4);
  if (!parts[0].empty()) {
    out->face = parts[0];
    out->has_face = true;
  }
  long n = 0;
  if (!trimmed(parts[1]).empty()) {
    if (parse_sketch_int(parts[1], &n) && n >= 0 && n <= 255) {
      out->size = static_cast<int>(n);
      out->has_size = true;
    } else {
      *error = "the font size \"" + parts[1] + "\" is not read";
      ok = false;
    }
  }
  std::string style = trimmed(parts[2]);
  if (!style.empty()) {
    int bits = 0;
    bool read = true;
    if (parse_sketch_int(style, &n) && n >= 0 && n <= 255) {
      bits = static_cast<int>(n);
    } else {
      // Letters add up in any order and case: BI gives 1 | 2 = 3. One unknown letter discards the
      // whole style.
      for (char c : style) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
          case 'B': bits |= 1; break;
          case 'I': bits |= 2; break;
          case 'U': bits |= 4; break;
          case 'S': bits |= 8; break;
          default: read = false;
        }
      }
    }
    if (read) {
      out->style = bits;
      out->has_style = true;
    } else {
      *error = "the font style \"" + style + "\" is not read";
      ok = false;
    }
  }
  if (!trimmed(parts[3]).empty()) {
    if (parse_sketch_colour(parts[3], &out->colour)) {
      out->has_colour = true;
    } else {
      *error = "the font colour \"" + parts[3] + "\" is not read";
      ok = false;
    }
  }
  return ok;
}

std::string sketch_style_text(int style) {
  // Zero needs a digit, since an empty part would read back as no style given; above 15 there are
  // bits without a letter. 5 gives BU.
  if (style == 0 || style > 15) return std::to_string(style);
  std::string out;
  if (style & 1) out += 'B';
  if (style & 2) out += 'I';
  if (style & 4) out += 'U';
  if (style & 8) out += 'S';
  return out;
}

std::string sketch_font_text(const sketch_font& font) {
  return (font.has_face ? font.face : "") + "|" + (font.has_size ? std::to_string(font.size) : "") + "|" +
         (font.has_style ? sketch_style_text(font.style) : "") + "|" +
         (font.has_colour ? sketch_colour_text(font.colour) : "");
}

std::string quote_sketch_text(const std::string& text) {
  // A text that looks like a number is quoted too: node() would take a bare 12 as a picture
  // number, not as a comment's text.
  long n = 0;
  bool plain = !text.empty() && text.find_first_of(",\"\\\r\n") == std::string::npos && text == trimmed(text) &&
               !parse_sketch_int(text, &n);
  if (plain) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string unquote_sketch_text(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string out;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    // The bound leaves a backslash right before the closing quote as itself, so the closing quote
    // is not taken into the text.
    if (field[i] == '\\' && i + 2 < field.size()) ++i;
    out += field[i];
  }
  return out;
}

int32_t swap_picture_number(int32_t number) {
  if (number == CLOUD_IN_FILES) return CLOUD_IN_CATALOGUE;
  if (number == CLOUD_IN_CATALOGUE) return CLOUD_IN_FILES;
  return number;
}

}  // namespace model_builder
