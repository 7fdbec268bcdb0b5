// The sketch notation: views, node objects, arrows and pictures, written as
// the stored records a saved model carries (README.md names every field).
#include "tests/support/model_builder/mdl_sketch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "engine/foundation/chunk_file.h"
#include "tests/support/model_builder/mdl_sketch_store.h"

namespace model_builder {

namespace {

// Reads the sketch notation line by line and builds the byte records of views and their objects.
// build_sketch_views hands each line to a sketch_reader, which splits it into tokens and passes
// them to view, node or arrow; these fill a record at fixed byte offsets and append it to views
// held in memory. An object belongs to the last view begun and must carry that view's next number,
// so the order of lines matters. The model is written once, after all lines were read without an
// error. Variables must already be in the model, as a var object looks its own up.
struct token {
  std::string key;    // empty for a plain word
  std::string value;  // the word, or the value after '='
  bool quoted = false;
};

// Splits a line into words, "quoted texts" (\" and \\ inside) and key=value
// pairs whose value may be quoted.
bool split_tokens(const std::string& line, std::vector<token>* out, std::string* error) {
  size_t p = 0;
  // Starts on the opening quote and leaves p after the closing one. A backslash makes the next
  // character literal, so \" puts a quote into the text. Returns false when the line ends first.
  auto quoted = [&](std::string* into) {
    ++p;
    while (p < line.size() && line[p] != '"') {
      if (line[p] == '\\' && p + 1 < line.size()) ++p;
      *into += line[p++];
    }
    if (p >= line.size()) return false;
    ++p;
    return true;
  };
  while (p < line.size()) {
    if (line[p] == ' ' || line[p] == '\t' || line[p] == '\r') {
      ++p;
      continue;
    }
    token t;
    if (line[p] == '"') {
      t.quoted = true;
      if (!quoted(&t.value)) return *error = "a quoted text is not closed", false;
    } else {
      // A bare word ends at "=", but a value ends only at a blank, so a=b=c has the key a and the
      // value b=c. A value with blanks in it needs quotes.
      std::string word;
      while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '\r' && line[p] != '=') word += line[p++];
      if (p < line.size() && line[p] == '=') {
        ++p;
        t.key = word;
        if (p < line.size() && line[p] == '"') {
          t.quoted = true;
          if (!quoted(&t.value)) return *error = "a quoted text is not closed", false;
        } else {
          while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '\r') t.value += line[p++];
        }
      } else {
        t.value = word;
      }
    }
    out->push_back(t);
  }
  return true;
}

// Base 0 reads 0x1F as 31 and 010 as 8. The whole text must be used up, so "12px" fails. strtol
// clamps a number that is too large, which leaves range checks to the callers.
bool to_long(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 0);
  return end && *end == 0;
}

// "a,b,c" (or ';' between pairs) as numbers.
bool to_numbers(const std::string& text, std::vector<long>* out) {
  // Only commas split here; arrow() turns ";" into "," before it calls this. An empty piece, as in
  // "1,,2", fails. Numbers are appended, so pass in an empty vector.
  std::string piece;
  std::stringstream in(text);
  while (std::getline(in, piece, ',')) {
    long v = 0;
    if (!to_long(piece, &v)) return false;
    out->push_back(v);
  }
  return !out->empty();
}

bool from_hex(const std::string& text, std::vector<uint8_t>* out) {
  // Each pair of digits becomes a byte, so "0AFF" gives 10 and 255; an odd count of digits fails.
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    long v = 0;
    if (!to_long("0x" + text.substr(i, 2), &v)) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// Collects views until store() is called. Each reading method reports its own error through fail()
// and returns false, so a caller only has to pass the false on.
class sketch_reader {
 public:
  sketch_reader(model_db model, std::vector<build_error>* errors) : model_(model), errors_(errors) {}

  bool line(const std::string& text, int number) {
    // Remembered for fail(), which puts it into each message. An error in store() therefore
    // carries the number of the last line read.
    line_ = number;
    std::vector<token> tokens;
    std::string error;
    if (!split_tokens(text, &tokens, &error)) return fail(error);
    // Blank lines and lines that begin with an unquoted "#" are skipped. A "#" further along the
    // line is an ordinary word.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].key.empty() && tokens[0].value[0] == '#')) return true;
    if (!tokens[0].key.empty()) return fail("a line starts with a view or an object number");
    if (tokens[0].value == "view" && !tokens[0].quoted) return view(tokens);
    long n = 0;
    if (!to_long(tokens[0].value, &n)) return fail("unknown sketch line \"" + tokens[0].value + "\"");
    if (views_.empty()) return fail("an object before the first view");
    // Arrows name their ends by these numbers, so a number has to match the object's place in the
    // view: with two objects present, the next line must begin with 3.
    if (n != static_cast<long>(views_.back().objects.size()) + 1)
      return fail("objects are numbered 1, 2, ... in each view");
    if (tokens.size() < 2) return fail("an object without its type");
    return object(tokens);
  }

  bool store() {
    std::string error;
    return store_sketch_views(model_, views_, &error) || fail(error);
  }

 private:
  bool fail(const std::string& message) {
    if (errors_) errors_->push_back(build_error{line_, "sketch: " + message});
    return false;
  }
  // Both limits are included. `out` may already hold the rejected value when this returns false.
  bool number(const token& t, long low, long high, long* out) {
    if (!to_long(t.value, out) || *out < low || *out > high)
      return fail(t.key + "=" + t.value + " is not a number from " + std::to_string(low) + " to " +
                  std::to_string(high));
    return true;
  }
  bool pair(const token& t, long* a, long* b) {
    std::vector<long> v;
    if (!to_numbers(t.value, &v) || v.size() != 2) return fail(t.key + " takes two numbers");
    *a = v[0];
    *b = v[1];
    return true;
  }

  bool view(const std::vector<token>& tokens) {
    if (views_.size() >= 0x7FFF) return fail("too many views");
    std::string name;
    size_t k = 1;
    // The first plain word after "view" is taken as the name, so the words master and nomaster
    // work as flags only after a name: `view "" master` sets the flag, `view master` names the
    // view.
    if (k < tokens.size() && tokens[k].key.empty()) name = tokens[k++].value;
    if (name.size() >= SKETCH_VIEW_NAME_BYTES) return fail("a view name has at most 51 bytes");
    built_view v = new_built_view(name);
    uint8_t* r = v.record;
    for (; k < tokens.size(); ++k) {
      const token& t = tokens[k];
      long n = 0;
      if (t.key.empty() && t.value == "master") {
        r[124] |= 1;
      } else if (t.key.empty() && t.value == "nomaster") {
        r[124] |= 2;
      } else if (t.key == "bg" || t.key == "line" || t.key == "arrow" || t.key == "fill" || t.key == "delay") {
        // Negative values down to -2 are let through and stored as 32 bits in two's complement, so
        // -1 becomes 0xFFFFFFFF.
        if (!number(t, -2, 0xFFFFFF, &n)) return false;
        size_t at = t.key == "bg" ? 8 : t.key == "line" ? 12 : t.key == "arrow" ? 16 : t.key == "fill" ? 20 : 68;
        put_le32(r + at, static_cast<uint32_t>(n));
      } else if (t.key == "font") {
        // face,size,style,colour
        std::string face = t.value.substr(0, t.value.find(','));
        std::vector<long> rest;
        // The face is cut off at the first comma, and exactly three numbers must follow.
        // "Sans,10,1,255" gives size 10, style 1 and colour 255, while put_sketch_font takes the
        // colour first.
        if (t.value.find(',') == std::string::npos || !to_numbers(t.value.substr(face.size() + 1), &rest) ||
            rest.size() != 3 || face.size() >= SKETCH_FACE_BYTES)
          return fail("font takes face,size,style,colour");
        put_sketch_font(r + 24, static_cast<int32_t>(rest[2]), static_cast<int>(rest[0]), static_cast<int>(rest[1]), face);
      } else if (t.key == "zoom") {
        if (!number(t, -32768, 32767, &n)) return false;
        put_le16(r + 126, static_cast<uint16_t>(n));
      } else if (t.key == "flags") {
        if (!number(t, 0, 255, &n)) return false;
        // Replaces the whole byte, including the bits that master and nomaster set earlier on the
        // line; those words add to it when they come later.
        r[124] = static_cast<uint8_t>(n);
      } else {
        return fail("unknown view field \"" + (t.key.empty() ? t.value : t.key) + "\"");
      }
    }
    // Reached only when all fields were good, so a view with a bad field is never added.
    views_.push_back(v);
    return true;
  }

  // Fields shared by node objects and arrows are read by the two below.
  bool object(const std::vector<token>& tokens) {
    const std::string& type = tokens[1].value;
    if (type == "arrow") return arrow(tokens);
    // comment, cloud and io share the stored type 12; node() tells them apart by the word itself.
    // Types from 30 up are pictures and need hex=.
    static const std::map<std::string, uint8_t> types = {{"var", 10},    {"valve", 11},  {"comment", 12},
                                                         {"cloud", 12},  {"io", 12},     {"bitmap", 30},
                                                         {"wmf", 31},    {"emf", 32},    {"deleted", 0}};
    auto found = types.find(type);
    if (found == types.end()) return fail("unknown object type \"" + type + "\"");
    return node(tokens, found->second);
  }

  bool node(const std::vector<token>& tokens, uint8_t type) {
    const std::string& kind = tokens[1].value;
    // The fixed 24-byte header followed by the 48 bytes of the optional override block. It is
    // filled at full length and cut to the needed length at the end.
    uint8_t h[72] = {};
    h[2] = type;
    h[20] = 0;
    std::string text;
    bool has_text = false;
    size_t k = 2;
    int32_t reference = 0;
    if (kind == "var") {
      if (k >= tokens.size() || !tokens[k].key.empty()) return fail("a var names its variable");
      reference = symtab_lookup(model_, tokens[k].value.c_str());
      if (reference <= 0) return fail("no variable \"" + tokens[k].value + "\"");
      ++k;
      h[17] |= 1;  // primary unless said otherwise
    } else if (kind == "comment") {
      if (k < tokens.size() && tokens[k].key.empty()) {
        text = tokens[k++].value;
        has_text = true;
      }
    } else if (kind == "cloud") {
      // A cloud lets the flow arrows through to the valve it feeds.
      reference = SKETCH_CLOUD_BITMAP;
      // The same byte that textpos= writes, where 255 stands for none. The bits 0x41 below are
      // those of the words primary and through.
      h[20] = 255;
      h[17] |= 0x41;
    } else if (kind == "valve") {
      h[17] |= 1;
    } else if (kind == "io") {
      static const std::map<std::string, uint8_t> io_kinds = {{"slider", 0}, {"graph", 1}, {"tool", 2}};
      if (k + 1 >= tokens.size() || !tokens[k].key.empty()) return fail("an io object takes its kind and text");
      auto io = io_kinds.find(tokens[k].value);
      long n = 0;
      if (io != io_kinds.end()) {
        // An io object keeps its kind in byte 20, which textpos= also writes, so a textpos= on an
        // io line replaces the kind.
        h[20] = io->second;
      } else if (to_long(tokens[k].value, &n) && n >= 0 && n <= 255) {
        h[20] = static_cast<uint8_t>(n);
      } else {
        return fail("io kinds are slider, graph, tool or a number");
      }
      text = tokens[k + 1].value;
      has_text = true;
      h[17] |= 8 | 4;
      k += 2;
    }
    built_object object;
    int32_t line_colour = -1, fill_colour = -1, font_colour = 0;
    int font_size = 0, font_style = 0;
    std::string face;
    bool placed = false;
    for (; k < tokens.size(); ++k) {
      const token& t = tokens[k];
      long a = 0, b = 0;
      // Empty for key=value tokens, so that primary=1 is not taken for the word primary. The
      // reference keeps the temporary string alive until the end of the loop body.
      const std::string& w = t.key.empty() ? t.value : std::string();
      if (w == "attached") {
        h[16] |= 0x20;
      } else if (w == "kindshape") {
        h[16] |= 0x40;
      } else if (w == "primary") {
        h[17] |= 1;
      } else if (w == "secondary") {
        h[17] &= static_cast<uint8_t>(~1);
      } else if (w == "shadow") {
        h[17] |= 2;
      } else if (w == "through") {
        h[17] |= 0x40;
      } else if (w == "plain") {
        // Clears all bits of byte 17, those set by the object's kind too. Words that come later on
        // the line can set bits again, so their order matters.
        h[17] = 0;
      } else if (w == "sliderlabel") {
        h[17] |= 0x40;
      } else if (w == "exact") {
        h[18] |= 0x20;
      } else if (t.key == "at") {
        if (!pair(t, &a, &b)) return false;
        put_le16(h + 8, static_cast<uint16_t>(a));
        put_le16(h + 10, static_cast<uint16_t>(b));
        placed = true;
      } else if (t.key == "size") {
        if (!pair(t, &a, &b)) return false;
        put_le16(h + 12, static_cast<uint16_t>(a));
        put_le16(h + 14, static_cast<uint16_t>(b));
      } else if (t.key == "shape") {
        if (!number(t, 0, 31, &a)) return false;
        // The shape takes the low five bits and the mask keeps the upper three, where attached and
        // kindshape live. With attached, shape=3 gives 0x23 in either order; hidden= and exact
        // share byte 18 the same way.
        h[16] = static_cast<uint8_t>((h[16] & 0xE0) | a);
      } else if (t.key == "hidden") {
        if (!number(t, 0, 31, &a)) return false;
        h[18] = static_cast<uint8_t>((h[18] & 0xE0) | a);
      } else if (t.key == "text") {
        text = t.value;
        has_text = true;
        // Type 12 needs no such bit, as its record carries a text in any case.
        if (type != 12) h[17] |= 4;
      } else if (t.key == "textpos") {
        static const std::map<std::string, uint8_t> places = {
            {"inside", 0}, {"below", 1}, {"left", 2}, {"above", 3}, {"right", 4}, {"none", 255}};
        auto place = places.find(t.value);
        if (place != places.end()) {
          h[20] = place->second;
        } else {
          if (!number(t, 0, 255, &a)) return false;
          h[20] = static_cast<uint8_t>(a);
        }
      } else if (t.key == "width") {
        if (!number(t, -128, 127, &a)) return false;
        // A signed byte: -1 is stored as 255.
        h[21] = static_cast<uint8_t>(a);
      } else if (t.key == "labels") {
        if (!pair(t, &a, &b)) return false;
        // labels= and link= write the same two bytes, so the later one on the line wins.
        h[22] = static_cast<uint8_t>(a);
        h[23] = static_cast<uint8_t>(b);
      } else if (t.key == "link") {
        if (!link(t, h)) return false;
      } else if (t.key == "line") {
        if (!number(t, -1, 0xFFFFFF, &a)) return false;
        line_colour = static_cast<int32_t>(a);
        // Each override sets its own bit in byte 19, which later decides whether the override
        // block is written and how long it is.
        h[19] |= 1;
      } else if (t.key == "fill") {
        if (!number(t, -1, 0xFFFFFF, &a)) return false;
        fill_colour = static_cast<int32_t>(a);
        h[19] |= 4;
      } else if (t.key == "fontcolour") {
        if (!number(t, -1, 0xFFFFFF, &a)) return false;
        font_colour = static_cast<int32_t>(a);
        h[19] |= 2;
      } else if (t.key == "fontsize") {
        if (!number(t, 1, 127, &a)) return false;
        font_size = static_cast<int>(a);
        h[19] |= 8;
      } else if (t.key == "fontstyle") {
        if (!number(t, 0, 255, &a)) return false;
        font_style = static_cast<int>(a);
        h[19] |= 0x10;
      } else if (t.key == "face") {
        if (t.value.size() >= SKETCH_FACE_BYTES) return fail("a face name has at most 31 bytes");
        face = t.value;
        h[19] |= 0x20;
      } else if (t.key == "bitmap") {
        if (!number(t, 0, 0x7FFFFFFF, &a)) return false;
        reference = static_cast<int32_t>(a);
      } else if (t.key == "ref") {
        if (!number(t, -0x7FFFFFFF, 0x7FFFFFFF, &a)) return false;
        // bitmap= and ref= both replace the reference, including the one a var or a cloud was
        // given above; the last one on the line counts.
        reference = static_cast<int32_t>(a);
      } else if (t.key == "state") {
        if (!number(t, 0, 255, &a)) return false;
        h[3] = static_cast<uint8_t>(a);
      } else if (t.key == "hex" && type >= 30) {
        // picture() looks through the whole line for map=, extent= and form=, so these may stand
        // before or after hex=. This loop only has to accept them.
        if (!picture(t, kind, tokens, &object.block)) return false;
      } else if ((t.key == "map" || t.key == "extent" || t.key == "form") && type == 31) {
        // read with hex=
      } else {
        return fail("unknown " + kind + " field \"" + (t.key.empty() ? t.value : t.key) + "\"");
      }
    }
    // Only a deleted object, type 0, may leave out its position.
    if (!placed && type != 0) return fail("an object needs at=x,y");
    if (type >= 30 && object.block.empty()) return fail("a picture needs hex=");
    put_le32(h + 4, static_cast<uint32_t>(reference));
    // No override leaves 24 bytes, a face name needs all 72, and the other overrides fit in 40.
    // With fontsize=12 alone, byte 19 is 8 and the header has 40 bytes, in which the colours not
    // given stay -1.
    size_t header = h[19] == 0 ? 24 : (h[19] & 0x20) ? 72 : 40;
    if (h[19]) {
      put_le32(h + 24, static_cast<uint32_t>(line_colour));
      put_le32(h + 28, static_cast<uint32_t>(fill_colour));
      put_sketch_font(h + 32, font_colour, font_size, font_style, face);
    }
    // Without an override block the text stands at 24.
    object.record.assign(h, h + header);
    // A comment always carries its text, empty for a cloud or a picture.
    if (has_text || type == 12) object.record.insert(object.record.end(), text.begin(), text.end());
    // The text ends with a zero byte. A comment "Hi" without overrides comes to 24 + 2 + 1 = 27
    // bytes before the record is sealed.
    if (has_text || type == 12) object.record.push_back(0);
    if (!seal_sketch_record(&object)) return fail("an object's text is too long");
    views_.back().objects.push_back(std::move(object));
    return true;
  }

  bool link(const token& t, uint8_t* h) {
    long a = 0, b = 0;
    if (t.value == "file") {
      h[22] = h[23] = static_cast<uint8_t>(-3);
    } else if (t.value == "next" || t.value == "prev") {
      h[23] = static_cast<uint8_t>(-5);
      h[22] = t.value == "next" ? 1 : 0;
    } else if (t.value.rfind("view:", 0) == 0 && to_long(t.value.substr(5), &a) && a >= 1 && a <= 0xFFFF) {
      // The view number is split with its low byte first: view:300 is 0x012C, so byte 22 holds 44
      // and byte 23 holds 1.
      h[23] = static_cast<uint8_t>(a >> 8);
      h[22] = static_cast<uint8_t>(a & 0xFF);
    } else if (pair(t, &a, &b)) {
      h[22] = static_cast<uint8_t>(a);
      h[23] = static_cast<uint8_t>(b);
    } else {
      return fail("link is file, next, prev, view:N or two bytes");
    }
    return true;
  }

  // The picture block: its byte count (itself included) and then, for a
  // bitmap the file image, for a metafile the header of the chosen form and
  // the bits, for an enhanced metafile the bits.
  bool picture(const token& t, const std::string& kind, const std::vector<token>& tokens, std::vector<uint8_t>* block) {
    std::vector<uint8_t> bits;
    if (!from_hex(t.value, &bits)) return fail("hex= takes pairs of hex digits");
    std::vector<uint8_t> head;
    if (kind == "wmf") {
      // These defaults hold for fields the line does not give. Only a wmf gets a header; for the
      // other kinds `head` stays empty.
      long map = 8, x = 0, y = 0, form = 32;
      for (const token& o : tokens) {
        if (o.key == "map" && !number(o, -0x7FFF, 0x7FFF, &map)) return false;
        if (o.key == "extent" && !pair(o, &x, &y)) return false;
        if (o.key == "form" && !number(o, 16, 32, &form)) return false;
      }
      if (form == 32) {
        head = sketch_metafile_head(map, x, y);
      } else {
        // The short header stores y before x and leaves its last two bytes zero.
        head.resize(8, 0);
        put_le16(head.data(), static_cast<uint16_t>(map));
        put_le16(head.data() + 2, static_cast<uint16_t>(y));
        put_le16(head.data() + 4, static_cast<uint16_t>(x));
      }
    }
    *block = sketch_picture_block(head, bits);
    return true;
  }

  bool arrow(const std::vector<token>& tokens) {
    long from = 0, to = 0;
    // The numbers only have to fit 16 bits. They are not checked against the view's objects, so an
    // arrow may name an object that comes later.
    if (tokens.size() < 4 || !to_long(tokens[2].value, &from) || !to_long(tokens[3].value, &to) || from < 0 ||
        to < 0 || from > 0xFFFF || to > 0xFFFF)
      return fail("an arrow names its start and end objects by number");
    uint8_t h[16] = {};
    h[2] = 1;
    put_le16(h + 4, static_cast<uint16_t>(from));
    put_le16(h + 6, static_cast<uint16_t>(to));
    std::vector<long> points;
    std::string label;
    int32_t colour = -1;
    int label_size = 0, label_style = 0;
    std::string face;
    for (size_t k = 4; k < tokens.size(); ++k) {
      const token& t = tokens[k];
      long a = 0;
      const std::string& w = t.key.empty() ? t.value : std::string();
      if (w == "nohead") {
        h[8] |= 0x20;
      } else if (w == "delay") {
        h[14] |= 1;
      } else if (w == "athead") {
        h[14] |= 0x40;
      } else if (w == "otherside") {
        h[14] |= 0x80;
      } else if (w == "cause") {
        h[15] |= 1;
      } else if (w == "exact") {
        h[9] |= 0x20;
      } else if (t.key == "kind") {
        static const std::map<std::string, uint8_t> kinds = {{"straight", 0}, {"arc", 1}, {"polyline", 3}, {"pipe", 4}};
        auto kind = kinds.find(t.value);
        if (kind != kinds.end()) {
          a = kind->second;
        } else if (!number(t, 0, 0x9F, &a)) {
          return false;
        }
        // The mask 0x9F leaves out bit 0x20, which belongs to nohead and is kept from before. An
        // arc without a head gives 0x21 whichever comes first.
        h[8] = static_cast<uint8_t>((h[8] & 0x20) | (a & 0x9F));
      } else if (t.key == "points") {
        std::string all = t.value;
        // With the semicolons turned into commas the points become one flat list, so "10,20;30,40"
        // gives four numbers. An odd count means a point lacks its y.
        for (char& c : all)
          if (c == ';') c = ',';
        std::vector<long> v;
        if (!to_numbers(all, &v) || v.size() % 2) return fail("points takes x,y;x,y;...");
        points.insert(points.end(), v.begin(), v.end());
      } else if (t.key == "hidden") {
        if (!number(t, 0, 255, &a)) return false;
        h[9] = static_cast<uint8_t>((h[9] & 0x20) | a);
      } else if (t.key == "style") {
        if (!number(t, 0, 255, &a)) return false;
        h[11] = static_cast<uint8_t>(a);
      } else if (t.key == "polarity") {
        // The value 1 in byte 10 marks a text label, so it cannot serve as a polarity character.
        if (t.value.size() != 1 || t.value == "\x01") return fail("polarity takes one character");
        h[10] = static_cast<uint8_t>(t.value[0]);
      } else if (t.key == "label") {
        // polarity= and label= share byte 10. If polarity= comes later, the byte no longer says 1
        // and the label text is not written.
        h[10] = 1;
        label = t.value;
      } else if (t.key == "colour") {
        if (!number(t, -1, 0xFFFFFF, &a)) return false;
        colour = static_cast<int32_t>(a);
        h[12] |= 1;
      } else if (t.key == "labelcolour") {
        if (!number(t, -1, 0xFFFFFF, &a)) return false;
        colour = static_cast<int32_t>(a);
        h[12] |= 2;
      } else if (t.key == "labelsize") {
        if (!number(t, 1, 127, &a)) return false;
        label_size = static_cast<int>(a);
        h[12] |= 8;
      } else if (t.key == "labelstyle") {
        if (!number(t, 0, 255, &a)) return false;
        label_style = static_cast<int>(a);
        h[12] |= 0x10;
      } else if (t.key == "labelface") {
        if (t.value.size() >= SKETCH_FACE_BYTES) return fail("a face name has at most 31 bytes");
        face = t.value;
        h[12] |= 0x20;
      } else if (t.key == "state") {
        if (!number(t, 0, 255, &a)) return false;
        h[3] = static_cast<uint8_t>(a);
      } else {
        return fail("unknown arrow field \"" + (t.key.empty() ? t.value : t.key) + "\"");
      }
    }
    if (points.empty()) {
      // One point halfway between the end objects' centres.
      const auto& objects = views_.back().objects;
      // Coordinates are read back as signed 16-bit values from bytes 8 and 10 of the object's
      // record. A number with no object yet counts as 0, so ends listed before the arrow are
      // needed for a true midpoint: 100,50 and 300,150 give 200,100.
      auto centre = [&](long n, int axis) -> long {
        if (n < 1 || static_cast<size_t>(n) > objects.size()) return 0;
        return static_cast<int16_t>(get_le16(objects[n - 1].record.data() + 8 + 2 * axis));
      };
      points = {(centre(from, 0) + centre(to, 0)) / 2, (centre(from, 1) + centre(to, 1)) / 2};
    }
    if (points.size() / 2 > 255) return fail("an arrow has at most 255 points");
    // The count is a single byte, hence the limit of 255 points. Each point takes four bytes after
    // the 16-byte head.
    h[13] = static_cast<uint8_t>(points.size() / 2);
    built_object object;
    object.record.assign(h, h + 16);
    for (long p : points) {
      uint8_t two[2];
      put_le16(two, static_cast<uint16_t>(p));
      object.record.insert(object.record.end(), two, two + 2);
    }
    if (h[12]) {
      // With a face the block is the 4-byte colour and a 40-byte font; without one it is 12 bytes
      // holding the colour, the size at 4 and the style at 5, the rest zero.
      std::vector<uint8_t> block((h[12] & 0x20) ? 44 : 12, 0);
      put_le32(block.data(), static_cast<uint32_t>(colour));
      if (h[12] & 0x20)
        put_sketch_font(block.data() + 4, colour, label_size, label_style, face);
      else
        block[4] = static_cast<uint8_t>(label_size), block[5] = static_cast<uint8_t>(label_style);
      object.record.insert(object.record.end(), block.begin(), block.end());
    }
    if (h[10] == 1) {
      object.record.insert(object.record.end(), label.begin(), label.end());
      object.record.push_back(0);
    }
    // The length goes in last, because points, override block and label all lengthen the record.
    // One point and nothing else gives 16 + 4 = 20.
    put_le16(object.record.data(), static_cast<uint16_t>(object.record.size()));
    views_.back().objects.push_back(std::move(object));
    return true;
  }

  model_db model_;
  // May be null; fail() then only returns false.
  std::vector<build_error>* errors_;
  std::vector<built_view> views_;
  int line_ = 0;
};

}  // namespace

bool build_sketch_views(model_db model, const std::string& text, int first_line, std::vector<build_error>* errors) {
  sketch_reader reader(model, errors);
  std::stringstream in(text);
  std::string line;
  int number = first_line;
  // The call to line() stands before "&& ok", so reading goes on after a failure and the errors of
  // all lines are found. Nothing is stored unless every line was good.
  bool ok = true;
  while (std::getline(in, line)) ok = reader.line(line, number++) && ok;
  return ok && reader.store();
}

// Two capital digits per byte, the high half first: 0x4F gives "4F". from_hex reads this form, so
// the result can serve as a hex= value.
std::string sketch_hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace model_builder
