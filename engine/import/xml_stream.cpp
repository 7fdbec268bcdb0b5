// The streaming XML reader of sheet parts. It is lenient where writers
// differ (namespace prefixes, either quote, comments, CDATA) and strict about
// bounds: tags, texts and nesting are capped, and a part that ends inside
// markup is an error, never a read past its data.
#include "engine/import/xml_stream.h"

#include <cstring>

namespace {

// Everything here pulls single bytes through next() and never pushes one back, so each routine
// leaves the stream just after what it consumed. read_markup() handles whatever follows a "<" and
// fills the shared name, attributes and kind of the stream. xml_read_tag() calls it until a real
// tag turns up, while xml_read_text() calls it for nested markup and keeps its own stack of open
// elements. Attributes must therefore be fetched before the element's content is read, since each
// nested tag overwrites them.
constexpr size_t TAG_LIMIT = 65536;
// Text beyond this many bytes is still read but dropped, whereas passing the tag or depth limit is
// an error.
constexpr size_t TEXT_LIMIT = 32767;
constexpr size_t DEPTH_LIMIT = 64;
constexpr size_t ATTRIBUTE_LIMIT = 64;
// These continue the numbering of the public kinds 0 to 2, so that read_markup() can return either
// sort in one int.
constexpr int XML_PASS = 3;   // declaration, comment, doctype
constexpr int XML_CDATA = 4;  // a CDATA section: its text in *cdata

int next(xml_stream* x) { return zip_next_byte(x->zip); }
bool blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Zero and codes above 0x10FFFF add nothing. 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 |
// 0x29 give C3 A9.
void append_utf8(std::string* out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF) return;
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// After "&": the entity up to ";" decoded into *out (when given).
bool read_entity(xml_stream* x, std::string* out) {
  char name[16];
  size_t n = 0;
  for (int c; (c = next(x)) != ';';) {
    if (c < 0) return false;
    // Longer names are consumed up to the ";" but only 15 bytes are stored, which leaves room for
    // the terminator.
    if (n < sizeof name - 1) name[n++] = static_cast<char>(c);
  }
  name[n] = 0;
  if (!out) return true;
  if (std::strcmp(name, "lt") == 0) {
    *out += '<';
  } else if (std::strcmp(name, "gt") == 0) {
    *out += '>';
  } else if (std::strcmp(name, "amp") == 0) {
    *out += '&';
  } else if (std::strcmp(name, "apos") == 0) {
    *out += '\'';
  } else if (std::strcmp(name, "quot") == 0) {
    *out += '"';
  } else if (name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    unsigned long code = 0;
    for (const char* p = name + (hex ? 2 : 1); *p; ++p) {
      int digit = *p >= '0' && *p <= '9'   ? *p - '0'
                  : hex && *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                  : hex && *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                                                  : -1;
      // Testing before the multiplication keeps the code from overflowing: at most 0x10FFFF * 16 +
      // 15. A bad digit drops the entity without failing the read. "#x41" gives 4 * 16 + 1 = 65,
      // "A".
      if (digit < 0 || code > 0x10FFFF) return true;
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    append_utf8(out, code);
  }
  return true;
}

// Passes over bytes up to and including `end`.
bool skip_past(xml_stream* x, const char* end) {
  size_t length = std::strlen(end), matched = 0;
  for (int c; matched < length;) {
    if ((c = next(x)) < 0) return false;
    if (c == end[matched]) {
      ++matched;
    } else {
      matched = c == end[0] ? 1 : 0;
    }
  }
  return true;
}

void strip_prefix(std::string& name) {
  size_t colon = name.rfind(':');
  if (colon != std::string::npos) name.erase(0, colon + 1);
}

// After "<": one piece of markup. CDATA text goes to *cdata when given.
int read_markup(xml_stream* x, std::string* cdata) {
  int c = next(x);
  if (c == '?') return skip_past(x, "?>") ? XML_PASS : -1;
  if (c == '!') {
    c = next(x);
    if (c == '-') return next(x) == '-' && skip_past(x, "-->") ? XML_PASS : -1;
    if (c == '[') {
      for (const char* p = "CDATA["; *p; ++p)
        if (next(x) != *p) return -1;
      std::string text;
      size_t matched = 0;
      for (int d; matched < 3;) {
        if ((d = next(x)) < 0) return -1;
        // A matched bracket is held back, not written, until the next bytes show whether it
        // belongs to the end mark. In "a]b" the "]" is added only when "b" arrives.
        if (d == "]]>"[matched]) {
          ++matched;
          continue;
        }
        if (matched == 2 && d == ']') {  // "]]]": the first bracket is text
          if (cdata && cdata->size() < TEXT_LIMIT) *cdata += ']';
          continue;
        }
        // Bytes held back as a possible end belong to the text after all.
        if (cdata && cdata->size() + matched < TEXT_LIMIT) cdata->append("]]", matched);
        matched = d == ']' ? 1 : 0;
        if (d != ']' && cdata && cdata->size() < TEXT_LIMIT) *cdata += static_cast<char>(d);
      }
      return XML_CDATA;
    }
    return skip_past(x, ">") ? XML_PASS : -1;
  }
  // Only a real tag gets this far, so comments and CDATA leave the previous tag's name and
  // attributes in place.
  x->name.clear();
  x->attributes.clear();
  x->kind = XML_START;
  size_t size = 0;
  if (c == '/') {
    x->kind = XML_END;
    c = next(x);
  }
  while (c >= 0 && !blank(c) && c != '/' && c != '>') {
    // One count covers the tag name, attribute names and values together, so many small attributes
    // cannot get round the cap.
    if (++size > TAG_LIMIT) return -1;
    x->name += static_cast<char>(c);
    c = next(x);
  }
  if (x->name.empty()) return -1;
  strip_prefix(x->name);
  for (;;) {
    while (blank(c)) c = next(x);
    if (c < 0) return -1;
    if (c == '>') return x->kind;
    if (c == '/') {
      // The slash must be followed directly by ">", and an end tag may not also be self-closing.
      if (next(x) != '>' || x->kind == XML_END) return -1;
      x->kind = XML_EMPTY;
      return x->kind;
    }
    if (x->kind == XML_END) return -1;
    std::string name, value;
    while (c >= 0 && !blank(c) && c != '=' && c != '>' && c != '/') {
      if (++size > TAG_LIMIT) return -1;
      name += static_cast<char>(c);
      c = next(x);
    }
    while (blank(c)) c = next(x);
    if (c != '=') return -1;
    do c = next(x);
    while (blank(c));
    if (c != '"' && c != '\'') return -1;
    int quote = c;
    // Only the opening quote character ends the value; ">" and the other quote are plain text in
    // it. A quote written as an entity is consumed by read_entity() and does not end it either.
    while ((c = next(x)) != quote) {
      if (c < 0 || ++size > TAG_LIMIT) return -1;
      if (c == '&') {
        if (!read_entity(x, &value)) return -1;
      } else {
        value += static_cast<char>(c);
      }
    }
    strip_prefix(name);
    // Attributes past the limit are still parsed, to keep the position right, but not stored.
    if (x->attributes.size() < ATTRIBUTE_LIMIT) x->attributes.emplace_back(std::move(name), std::move(value));
    c = next(x);
  }
}

}  // namespace

int xml_read_tag(xml_stream* x) {
  for (;;) {
    int c;
    while ((c = next(x)) != '<')
      if (c < 0) return -1;
    int kind = read_markup(x, nullptr);
    if (kind == XML_PASS || kind == XML_CDATA) continue;
    return kind;
  }
}

// Must not follow an XML_EMPTY tag: having no end tag of its own, it would make this read on to
// the end of the parent. Text is appended to *out, which is not cleared first and may hold a
// partial text on failure.
bool xml_read_text(xml_stream* x, std::string* out, bool runs_only) {
  std::vector<std::string> open;  // elements opened inside this one
  size_t phonetic = 0;
  auto collecting = [&]() {
    // The innermost open element must be "t", so "<t>ab</t><rPh><t>x</t></rPh>" yields "ab". The
    // element being read is not on the stack and does not count as a "t" itself.
    return out && out->size() < TEXT_LIMIT && (!runs_only || (!open.empty() && open.back() == "t" && phonetic == 0));
  };
  for (;;) {
    int c = next(x);
    if (c < 0) return false;
    if (c == '<') {
      std::string cdata;
      int kind = read_markup(x, collecting() ? &cdata : nullptr);
      if (kind < 0) return false;
      if (kind == XML_CDATA) {
        if (collecting()) out->append(cdata, 0, TEXT_LIMIT - out->size());
      } else if (kind == XML_START) {
        if (open.size() >= DEPTH_LIMIT) return false;
        if (x->name == "rPh") ++phonetic;
        open.push_back(x->name);
      } else if (kind == XML_END) {
        // An end tag with nothing open closes the element itself. Tags are paired by depth alone;
        // their names are not compared.
        if (open.empty()) return true;
        if (open.back() == "rPh" && phonetic > 0) --phonetic;
        open.pop_back();
      }
    } else if (c == '&') {
      std::string decoded;
      if (!read_entity(x, &decoded)) return false;
      if (collecting()) out->append(decoded, 0, TEXT_LIMIT - out->size());
    } else if (collecting()) {
      *out += static_cast<char>(c);
    }
  }
}

// With no output nothing is collected, but the nesting limit still applies.
bool xml_skip_element(xml_stream* x) { return xml_read_text(x, nullptr, false); }

// The pointer refers into the stream's attributes, so it is valid only until the next tag is read.
// When a name occurs twice, the first one is returned.
const char* xml_attribute(const xml_stream* x, const char* name) {
  for (const auto& a : x->attributes)
    if (a.first == name) return a.second.c_str();
  return nullptr;
}
