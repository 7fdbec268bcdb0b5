// The standard sketch text read into stored sketch views. A section holds a
// version line, then per view "*NAME", a style line "$..." and one record
// per object; the marker and version lines may come again before a view.
// Record kinds: 10 variable, 11 valve, 12 comment or built-in picture, 30
// and 31 pictures from files, 1 arrow. An object's number is its place in
// the view, so numbers the file skips become deleted records and arrows
// keep their ends. What cannot be mapped is skipped with a warning: a model
// is never refused for its sketch.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/foundation/chunk_file.h"
#include "tests/support/model_builder/mdl_reader.h"
#include "tests/support/model_builder/mdl_sketch.h"
#include "tests/support/model_builder/mdl_sketch_fields.h"
#include "tests/support/model_builder/mdl_sketch_store.h"

namespace model_builder {

namespace {

constexpr long MAX_OBJECT_NUMBER = 65000;          // the view's count is 16-bit
constexpr std::streamoff MAX_PICTURE_BYTES = 16 << 20;
constexpr int SCREEN_DPI = 96;                     // positions are pixels of a screen of this resolution
constexpr size_t NODE_FIELDS = 15;                 // 10,id,name,x,y,w,h,shape,bits,hidden,hasfont,textpos,boxwidth,nav1,nav2
constexpr size_t ARROW_FIELDS = 14;                // 1,id,from,to,shape,hidden,polarity,thickness,hasfont,dtype,reserved,colour,font,points

// Flags bits of a node record that the standard form writes as they are.
constexpr uint8_t FLAG_OWN_TEXT = 4;  // the text stands on the next line
constexpr uint8_t LABEL_TEXT = 1;     // an arrow's polarity 1: its label text stands on the next line

bool neutral(const std::string& field) {
  long n = 0;
  return field.find_first_not_of(" \t\r") == std::string::npos || (parse_sketch_int(field, &n) && n == 0);
}

bool node_kind(long kind) { return kind == 10 || kind == 11 || kind == 12 || kind == 30 || kind == 31; }

// Opening at the end lets tellg give the size before anything is allocated. An empty result means
// failure with problem set, as a file without bytes is refused too.
std::vector<uint8_t> read_file(const std::string& path, std::string* problem) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return *problem = "cannot read the picture file " + path, std::vector<uint8_t>{};
  std::streamoff size = in.tellg();
  if (size <= 0 || size > MAX_PICTURE_BYTES)
    return *problem = "the picture file " + path + " is empty or too large", std::vector<uint8_t>{};
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) return *problem = "cannot read the picture file " + path, std::vector<uint8_t>{};
  return bytes;
}

// Reads the section in one pass, line by line, collecting views in views_ and handing them to the
// store together at the end. arrows_ holds the arrows of the last view until finish_view() can
// check their ends, and line_ is the number warn() reports. One object serves one read().
class standard_reader {
 public:
  standard_reader(model_db model, const sketch_input& input) : model_(model), input_(input) {}

  void read(const std::string& text, int first_line) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      // next_text moves i on but not line_, so warnings about a record name the record's line even
      // after its text line was taken.
      line_ = first_line + static_cast<int>(i);
      const std::string& line = lines[i];
      // The text of the record before, when its bits say it follows.
      auto next_text = [&]() -> std::string {
        if (i + 1 >= lines.size()) {
          warn("the text this record announces is missing");
          return "";
        }
        return lines[++i];
      };
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      if (opens_sketch(line) || (line.size() > 1 && line[0] == 'V' && std::isdigit(static_cast<unsigned char>(line[1])))) {
        continue;  // the marker and the version line, again before a view
      } else if (line[0] == '*') {
        view(line.substr(1));
      } else if (line[0] == '$') {
        style(line.substr(1));
      } else if (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-') {
        record(line, next_text);
      } else {
        warn("the line \"" + line.substr(0, 40) + "\" is not a sketch line; skipped");
      }
    }
    // No view line follows the last view, so its arrows are settled here, before the views are
    // stored.
    finish_view();
    std::string error;
    // If the store refuses the views, the reason goes out as a warning and an empty list is stored
    // instead, so the build goes on without a sketch.
    if (!store_sketch_views(model_, views_, &error)) {
      warn(error + "; the model has no sketch");
      std::vector<built_view> none;
      store_sketch_views(model_, none, &error);
    }
  }

 private:
  void warn(const std::string& message) {
    build_error w{line_, "sketch: " + message, true};
    if (input_.errors) {
      input_.errors->push_back(w);
    } else {
      std::fprintf(stderr, "%s:%d: warning: %s\n", input_.model_name.c_str(), w.line, w.message.c_str());
    }
  }

  // A number field, or `fallback` with a warning when it is not one in range.
  long number(const std::vector<std::string>& f, size_t k, long low, long high, long fallback, const char* what) {
    // A missing or blank field takes the fallback silently, since records may be short; a wrong
    // one takes it with a warning. Bits of 300 with range 0 to 255 and fallback 3 give 3.
    if (k >= f.size() || f[k].find_first_not_of(" \t") == std::string::npos) return fallback;
    long n = 0;
    if (parse_sketch_int(f[k], &n) && n >= low && n <= high) return n;
    warn("the " + std::string(what) + " \"" + f[k] + "\" is not a number from " + std::to_string(low) + " to " +
         std::to_string(high) + "; " + std::to_string(fallback) + " is taken");
    return fallback;
  }

  void view(const std::string& name) {
    // The previous view must be settled while it is still the last in views_, because the slots in
    // arrows_ index that view's objects.
    finish_view();
    std::string kept = name;
    if (kept.size() >= SKETCH_VIEW_NAME_BYTES) {
      warn("the view name \"" + name + "\" is cut to 51 bytes");
      kept.resize(SKETCH_VIEW_NAME_BYTES - 1);
    }
    views_.push_back(new_built_view(kept));
    arrows_.clear();
  }

  // "$bg,0,face|size|style|font colour|line|arrow|fill|delay arrows|ppi x,ppi y,zoom,flags"
  void style(const std::string& rest) {
    if (views_.empty()) return warn("a style line before the first view; skipped");
    uint8_t* r = views_.back().record;
    // Bars do not split here, so f[2] runs from the face to the horizontal resolution, and the
    // comma after that makes the vertical one f[3]. Zoom and flags are f[4] and f[5].
    std::vector<std::string> f = split_sketch_fields(rest, 6);
    int32_t colour = 0;
    if (!f[0].empty() && parse_sketch_colour(f[0], &colour))
      put_le32(r + 8, static_cast<uint32_t>(colour));
    else if (!f[0].empty())
      warn("the background colour \"" + f[0] + "\" is not read");
    if (f.size() > 1 && !neutral(f[1])) warn("the style field \"" + f[1] + "\" is not read");
    if (f.size() > 2) {
      std::vector<std::string> parts;
      std::stringstream in(f[2]);
      for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
      // getline yields no part after a closing bar, nor for an empty field; the part is added back
      // so that positions and the count stay true.
      if (f[2].empty() || f[2].back() == '|') parts.push_back("");
      parts.resize(std::max<size_t>(parts.size(), 9));
      sketch_font font;
      std::string problem;
      if (!parse_sketch_font(parts[0] + "|" + parts[1] + "|" + parts[2] + "|" + parts[3], &font, &problem))
        warn(problem);
      put_sketch_font(r + 24, font.colour, font.size, font.style, font.face);
      // line, arrow, fill and delay-arrow colours; an unset delay-arrow colour keeps the new view's
      const size_t at[] = {12, 16, 20, 68};
      for (size_t k = 0; k < 4; ++k) {
        const std::string& text = parts[4 + k];
        if (text.empty()) continue;
        if (!parse_sketch_colour(text, &colour)) {
          warn("the view colour \"" + text + "\" is not read");
        } else if (!(at[k] == 68 && colour == -1)) {
          put_le32(r + at[k], static_cast<uint32_t>(colour));
        }
      }
      long ppi_x = number(parts, 8, 1, 10000, SCREEN_DPI, "screen resolution");
      long ppi_y = number(f, 3, 1, 10000, SCREEN_DPI, "screen resolution");
      if (ppi_x != SCREEN_DPI || ppi_y != SCREEN_DPI)
        warn("the view was laid out at " + std::to_string(ppi_x) + " by " + std::to_string(ppi_y) +
             " pixels per inch; its positions are kept as written");
      if (parts.size() > 9) warn("the style line's colours after the ninth part are not read");
    }
    // Outside the block above, so a style line that stops early still sets zoom 100 and flags 0.
    put_le16(r + 126, static_cast<uint16_t>(number(f, 4, -32768, 32767, 100, "zoom")));
    r[124] = static_cast<uint8_t>(number(f, 5, 0, 255, 0, "view flags"));
  }

  template <typename next_text_fn>
  void record(const std::string& line, next_text_fn& next_text) {
    if (views_.empty()) return warn("a record before the first view; skipped");
    // The limit leaves an arrow's points, which contain commas, whole in the 14th field. Nodes
    // have more fields and are split again without a limit further down.
    std::vector<std::string> f = split_sketch_fields(line, ARROW_FIELDS);
    long kind = 0, id = 0;
    if (!parse_sketch_int(f[0], &kind) || f.size() < 2 || !parse_sketch_int(f[1], &id))
      return warn("a record without its kind and number; skipped");
    built_view& v = views_.back();
    // Numbers must rise, since an object's number is its index plus one. With three objects
    // stored, 3 is refused, while 6 puts deleted objects at 4 and 5 first.
    if (id <= static_cast<long>(v.objects.size()) || id > MAX_OBJECT_NUMBER) {
      // Its text line goes with it.
      std::vector<std::string> all = split_sketch_fields(line, SIZE_MAX);
      long field = 0;
      // Field 6 is an arrow's polarity and field 8 a node's bits: the two that announce a text
      // line. That line has to be consumed although the record is dropped, or the main loop would
      // read it as a line of its own; a text starting with an asterisk would open a view.
      size_t at = kind == 1 ? 6 : 8;
      if (at < all.size() && parse_sketch_int(all[at], &field) &&
          (kind == 1 ? field == LABEL_TEXT : node_kind(kind) && (field & FLAG_OWN_TEXT) != 0))
        next_text();
      return warn("the object number " + std::to_string(id) + " does not follow the view's last one (" +
                  std::to_string(v.objects.size()) + "); skipped");
    }
    while (static_cast<long>(v.objects.size()) + 1 < id) v.objects.push_back(deleted_sketch_object());
    built_object object;
    bool ok = false;
    if (kind == 1) {
      ok = arrow(f, next_text, &object);
    } else if (node_kind(kind)) {
      ok = node(split_sketch_fields(line, SIZE_MAX), static_cast<uint8_t>(kind), next_text, &object);
    } else {
      warn("the record kind " + std::to_string(kind) + " is not read; object " + std::to_string(id) + " skipped");
    }
    // A record that failed still takes up its number as a deleted object, so the numbers of later
    // objects, and the arrows naming them, hold.
    if (!ok || !seal_sketch_record(&object)) object = deleted_sketch_object();
    v.objects.push_back(std::move(object));
  }

  template <typename next_text_fn>
  bool node(const std::vector<std::string>& f, uint8_t kind, next_text_fn& next_text, built_object* object) {
    uint8_t h[72] = {};
    h[2] = kind;
    // Fields 0 to 6 must be there; the later ones have fallbacks. No text line is left behind,
    // because the bits that would announce one are field 8.
    if (f.size() < 7) {
      warn("an object record without its place and size; skipped");
      return false;
    }
    put_le16(h + 8, static_cast<uint16_t>(number(f, 3, -32768, 32767, 0, "x")));
    put_le16(h + 10, static_cast<uint16_t>(number(f, 4, -32768, 32767, 0, "y")));
    put_le16(h + 12, static_cast<uint16_t>(number(f, 5, 0, 32767, 0, "half width")));
    put_le16(h + 14, static_cast<uint16_t>(number(f, 6, 0, 32767, 0, "half height")));
    h[16] = static_cast<uint8_t>(number(f, 7, 0, 255, 0, "shape"));
    h[17] = static_cast<uint8_t>(number(f, 8, 0, 255, 3, "bits"));
    h[18] = static_cast<uint8_t>(number(f, 9, 0, 63, 0, "hidden level"));
    bool has_font = number(f, 10, 0, 255, 0, "font switch") != 0;
    long place = number(f, 11, -1, 255, 0, "text position");
    h[20] = static_cast<uint8_t>(place < 0 ? 255 : place);
    // These bytes may be written signed or unsigned: -1 and 255 both store 0xFF.
    h[21] = static_cast<uint8_t>(number(f, 12, -128, 255, 0, "line width"));
    h[22] = static_cast<uint8_t>(number(f, 13, -128, 255, 0, "first link field"));
    h[23] = static_cast<uint8_t>(number(f, 14, -128, 255, 0, "second link field"));
    size_t extra = NODE_FIELDS;
    int32_t line_colour = -1, fill_colour = -1;
    sketch_font font;
    if (has_font) {
      // line colour, fill colour, font
      int32_t colour = 0;
      // -1 counts as not given and sets no bit. h[19] records which attributes the object has of
      // its own: 1 line colour, 2 font colour, 4 fill colour, 8 size, 0x10 style, 0x20 face.
      for (size_t k = 0; k < 2; ++k) {
        if (f.size() <= NODE_FIELDS + k || f[NODE_FIELDS + k].empty()) continue;
        if (!parse_sketch_colour(f[NODE_FIELDS + k], &colour)) {
          warn("the object colour \"" + f[NODE_FIELDS + k] + "\" is not read");
        } else if (colour != -1) {
          (k == 0 ? line_colour : fill_colour) = colour;
          h[19] |= k == 0 ? 1 : 4;
        }
      }
      std::string problem;
      if (f.size() > NODE_FIELDS + 2 && !parse_sketch_font(f[NODE_FIELDS + 2], &font, &problem)) warn(problem);
      if (font.has_colour) h[19] |= 2;
      if (font.has_size) h[19] |= 8;
      if (font.has_style) h[19] |= 0x10;
      if (font.has_face) {
        if (font.face.size() >= SKETCH_FACE_BYTES) {
          warn("the face \"" + font.face + "\" is cut to 31 bytes");
          font.face.resize(SKETCH_FACE_BYTES - 1);
        }
        h[19] |= 0x20;
      }
      extra += 3;
    }
    for (size_t k = extra; k < f.size(); ++k)
      if (!neutral(f[k])) {
        warn("the object field \"" + f[k] + "\" is not read");
        break;
      }
    std::string text;
    bool has_text = (h[17] & FLAG_OWN_TEXT) != 0;
    // Taken before the name is looked up: an object skipped for its name must still consume its
    // text line.
    if (has_text) text = next_text();
    std::string name = f[2];
    long n = 0;
    bool numbered = parse_sketch_int(name, &n);
    int32_t reference = 0;
    if (kind == 10) {
      // Tried as written first, quotes included, then without quotes and escapes. A hit in the
      // symbol table is not enough: var_name() must also return a name for it.
      reference = symtab_lookup(model_, name.c_str());
      if (reference <= 0 && unquote_sketch_text(name) != name)
        reference = symtab_lookup(model_, unquote_sketch_text(name).c_str());
      if (reference <= 0 || var_name(model_, reference) == nullptr) {
        warn("the model has no variable \"" + name + "\"; its object is skipped");
        return false;
      }
    } else if (kind == 11) {
      if (numbered) reference = static_cast<int32_t>(n);
    } else if (kind == 12) {
      // A bare number picks a built-in picture, so 48 is stored as 1. A quoted number does not
      // parse and can become the text, the counterpart of quote_sketch_text().
      if (numbered && n >= 0) {
        reference = swap_picture_number(static_cast<int32_t>(n));
      } else if (has_text) {
        warn("the comment's name field \"" + name + "\" is not read; its text stands on the next line");
      } else {
        text = unquote_sketch_text(name);
      }
      has_text = true;  // a comment always carries its text
    } else if (!picture(unquote_sketch_text(name), get_le16(h + 12), get_le16(h + 14), &h[2], object)) {
      return false;
    }
    put_le32(h + 4, static_cast<uint32_t>(reference));
    // 24 bytes without attributes, 40 with colours, size and style, 72 once a face is given. The
    // buffer is filled first and cut to this length when copied: a size of 12 alone sets bit 8 and
    // stores 40 bytes.
    size_t header = h[19] == 0 ? 24 : (h[19] & 0x20) ? 72 : 40;
    if (h[19]) {
      put_le32(h + 24, static_cast<uint32_t>(line_colour));
      put_le32(h + 28, static_cast<uint32_t>(fill_colour));
      put_sketch_font(h + 32, font.colour, font.size, font.style, font.face);
    }
    // The header is copied after picture() has run, since that may turn h[2] from 31 to 32.
    object->record.assign(h, h + header);
    if (has_text) {
      object->record.insert(object->record.end(), text.begin(), text.end());
      object->record.push_back(0);
    }
    if (object->record.size() > 0xFFFF) {
      warn("an object's text is too long; skipped");
      return false;
    }
    return true;
  }

  // A picture file: 30 a BMP image, 31 a Windows metafile (placeable or
  // not) or an enhanced metafile, which is stored as such (type 32).
  bool picture(const std::string& name, long half_width, long half_height, uint8_t* type, built_object* object) {
    std::string path = name;
    // Paths written with backslashes then open on systems that separate folders with a slash. The
    // folder is put in front unless the path starts with a slash or no folder is set.
    for (char& c : path)
      if (c == '\\') c = '/';
    if (!path.empty() && path[0] != '/' && !input_.folder.empty()) path = input_.folder + "/" + path;
    std::string problem;
    std::vector<uint8_t> bytes = read_file(path, &problem);
    if (bytes.empty()) {
      warn(problem + "; the picture is skipped");
      return false;
    }
    // Offsets past the end read as 0, so the tests below can probe a short file without reading
    // beyond its bytes.
    auto le16 = [&](size_t at) { return at + 2 <= bytes.size() ? get_le16(bytes.data() + at) : 0u; };
    auto le32 = [&](size_t at) { return at + 4 <= bytes.size() ? get_le32(bytes.data() + at) : 0u; };
    if (*type == 30) {
      if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        warn("the picture file " + path + " is not a BMP image; the picture is skipped");
        return false;
      }
      object->block = sketch_picture_block({}, bytes);
      return true;
    }
    // An enhanced metafile starts with record type 1 and carries its signature at byte 40. The
    // type is changed through the pointer, so the caller's header stores 32 although the line says
    // 31.
    if (le32(0) == 1 && le32(40) == 0x464D4520) {  // " EMF"
      *type = 32;
      object->block = sketch_picture_block({}, bytes);
      return true;
    }
    long x = 0, y = 0;
    if (le32(0) == 0x9AC6CDD7) {  // a placeable header: its bounding box gives the extents
      // The box lies at bytes 6 to 13 as left, top, right, bottom, each signed. From 0,0 to
      // 2000,1000 it gives 2000 by 1000; a reversed box turns out negative and fails the range
      // check below.
      x = static_cast<int16_t>(le16(10)) - static_cast<int16_t>(le16(6));
      y = static_cast<int16_t>(le16(12)) - static_cast<int16_t>(le16(8));
    } else if ((le16(0) == 1 || le16(0) == 2) && le16(2) == 9) {
      // A plain metafile has no box of its own: it fills the object's.
      x = 2 * half_width;
      y = 2 * half_height;
    } else {
      warn("the picture file " + path + " is not a metafile; the picture is skipped");
      return false;
    }
    if (x < 1 || x > 32000 || y < 1 || y > 32000) {
      warn("the metafile " + path + " has extents outside 1 to 32000; the picture is skipped");
      return false;
    }
    object->block = sketch_picture_block(sketch_metafile_head(8, x, y), bytes);
    return true;
  }

  template <typename next_text_fn>
  bool arrow(const std::vector<std::string>& f, next_text_fn& next_text, built_object* object) {
    uint8_t h[16] = {};
    h[2] = 1;
    long polarity = number(f, 6, 0, 255, 0, "polarity");
    std::string label;
    // Polarity 1 doubles as the switch for a label line. The line is taken now, though the label
    // goes in at the end of the record.
    if (polarity == LABEL_TEXT) label = next_text();
    if (f.size() < 4) {
      warn("an arrow without its end objects; skipped");
      return false;
    }
    // An end that is missing or out of range becomes 0, which names no object, so finish_view()
    // drops the arrow. Whether the objects exist cannot be told yet, as they may come later.
    long from = number(f, 2, 0, MAX_OBJECT_NUMBER, 0, "start object");
    long to = number(f, 3, 0, MAX_OBJECT_NUMBER, 0, "end object");
    put_le16(h + 4, static_cast<uint16_t>(from));
    put_le16(h + 6, static_cast<uint16_t>(to));
    h[8] = static_cast<uint8_t>(number(f, 4, 0, 255, 0, "arrow shape"));
    h[9] = static_cast<uint8_t>(number(f, 5, 0, 255, 0, "hidden level"));
    h[10] = static_cast<uint8_t>(polarity);
    h[11] = static_cast<uint8_t>(number(f, 7, 0, 255, 0, "thickness"));
    bool has_font = number(f, 8, 0, 255, 0, "font switch") != 0;
    h[14] = static_cast<uint8_t>(number(f, 9, 0, 255, 0, "marks"));
    if (f.size() > 10 && !neutral(f[10])) warn("the arrow field \"" + f[10] + "\" is not read");
    // -1 stands for not given; a colour that does not parse leaves it so.
    int32_t colour = -1;
    if (f.size() > 11 && !f[11].empty()) {
      if (!parse_sketch_colour(f[11], &colour))
        warn("the arrow colour \"" + f[11] + "\" is not read");
      else if (colour != -1)
        h[12] |= 1;
    }
    sketch_font font;
    if (f.size() > 12 && !f[12].empty()) {
      std::string problem;
      if (!parse_sketch_font(f[12], &font, &problem)) warn(problem);
      // With the switch off the font is still parsed, so its errors are reported, and then
      // discarded.
      if (!has_font) font = sketch_font{};
    }
    if (font.has_colour) {
      // Line and label share the attribute block's one colour word.
      if ((h[12] & 1) && font.colour != colour) warn("the arrow's label takes its line colour");
      // The line colour wins; the label's fills the shared word only when the line has none. Bit 2
      // is set in both cases.
      if (!(h[12] & 1)) colour = font.colour;
      h[12] |= 2;
    }
    if (font.has_size) h[12] |= 8;
    if (font.has_style) h[12] |= 0x10;
    if (font.has_face) {
      font.face.resize(std::min(font.face.size(), SKETCH_FACE_BYTES - 1));
      h[12] |= 0x20;
    }
    std::vector<long> points;
    if (f.size() > 13) read_points(f[13], &points);
    // The count is stored in one byte. Each point is two values, so 510 values make 255 points.
    if (points.size() / 2 > 255) {
      warn("an arrow has at most 255 points; the rest are dropped");
      points.resize(510);
    }
    h[13] = static_cast<uint8_t>(points.size() / 2);
    // The record is laid out in order: 16-byte header, points of four bytes each, attribute block,
    // label. finish_view() relies on the points starting at byte 16.
    object->record.assign(h, h + 16);
    for (long p : points) {
      uint8_t two[2];
      put_le16(two, static_cast<uint16_t>(p));
      object->record.insert(object->record.end(), two, two + 2);
    }
    if (h[12]) {
      // 44 bytes hold the colour word and a font with its face; 12 bytes hold the colour word,
      // then size and style in one byte each, the rest zero. Without any attribute bit there is no
      // block.
      std::vector<uint8_t> block((h[12] & 0x20) ? 44 : 12, 0);
      put_le32(block.data(), static_cast<uint32_t>(colour));
      if (h[12] & 0x20) {
        put_sketch_font(block.data() + 4, colour, font.size, font.style, font.face);
      } else {
        block[4] = static_cast<uint8_t>(font.size);
        block[5] = static_cast<uint8_t>(font.style);
      }
      object->record.insert(object->record.end(), block.begin(), block.end());
    }
    if (h[10] == LABEL_TEXT) {
      object->record.insert(object->record.end(), label.begin(), label.end());
      object->record.push_back(0);
    }
    // record() appends the object after this returns, so the present count is the index it will
    // get.
    arrows_.push_back({views_.back().objects.size(), line_});
    return true;
  }

  // "n|(x,y)|(x,y)|..."
  void read_points(const std::string& text, std::vector<long>* out) {
    // The count before the first bar is required but merely compared at the end; the points found
    // are what is stored. 1|(120,80)| gives 120 and 80.
    size_t bar = text.find('|');
    long count = 0;
    if (!parse_sketch_int(text.substr(0, bar), &count) || count < 0) {
      warn("the arrow's points \"" + text + "\" are not read");
      return;
    }
    size_t p = bar;
    while (p != std::string::npos && (p = text.find('(', p)) != std::string::npos) {
      size_t comma = text.find(',', p), close = text.find(')', p);
      long x = 0, y = 0;
      if (comma == std::string::npos || close == std::string::npos || comma > close ||
          !parse_sketch_int(text.substr(p + 1, comma - p - 1), &x) ||
          !parse_sketch_int(text.substr(comma + 1, close - comma - 1), &y) || x < -32768 || x > 32767 ||
          y < -32768 || y > 32767) {
        warn("the arrow point \"" + text.substr(p, 20) + "\" is not read");
        break;
      }
      out->push_back(x);
      out->push_back(y);
      p = close;
    }
    if (static_cast<long>(out->size() / 2) != count)
      warn("the arrow announces " + std::to_string(count) + " points and has " + std::to_string(out->size() / 2));
  }

  // Arrows may name objects that come after them: their ends are checked
  // once the view is read. An arrow without node objects at both ends is
  // skipped; one without points gets one halfway between its ends.
  void finish_view() {
    if (views_.empty()) return;
    std::vector<built_object>& objects = views_.back().objects;
    auto node_at = [&](long n) -> const uint8_t* {
      // Numbers start at 1. Kinds below 10 do not qualify, so an arrow cannot end on another
      // arrow.
      if (n < 1 || static_cast<size_t>(n) > objects.size()) return nullptr;
      const uint8_t* r = objects[static_cast<size_t>(n) - 1].record.data();
      return r[2] >= 10 ? r : nullptr;
    };
    int saved = line_;
    for (const pending_arrow& a : arrows_) {
      built_object& object = objects[a.slot];
      uint8_t* r = object.record.data();
      long from = get_le16(r + 4), to = get_le16(r + 6);
      const uint8_t* start = node_at(from);
      const uint8_t* end = node_at(to);
      if (!start || !end) {
        // The warning has to name the arrow's line, not the one reading has reached; line_ is put
        // back after the loop.
        line_ = a.line;
        warn("the arrow " + std::to_string(a.slot + 1) + " does not join two objects of its view; skipped");
        // Replaced, not removed, so the slots of the other arrows and the numbers of later objects
        // stay valid.
        object = deleted_sketch_object();
        continue;
      }
      // Ends at x 100 and 201 give 301 / 2 = 150. The sums are made in int, so two 16-bit values
      // cannot overflow.
      if (r[13] == 0) {
        uint8_t point[4];
        put_le16(point, static_cast<uint16_t>((static_cast<int16_t>(get_le16(start + 8)) + static_cast<int16_t>(get_le16(end + 8))) / 2));
        put_le16(point + 2, static_cast<uint16_t>((static_cast<int16_t>(get_le16(start + 10)) + static_cast<int16_t>(get_le16(end + 10))) / 2));
        // Goes right behind the header, ahead of attributes and label. The insertion can move the
        // record's bytes, so r is not used after it.
        object.record.insert(object.record.begin() + 16, point, point + 4);
        object.record[13] = 1;
        // Sealed again because the record has grown since record() sealed it.
        seal_sketch_record(&object);
      }
    }
    line_ = saved;
    arrows_.clear();
  }

  struct pending_arrow {
    size_t slot;  // index in the view's objects
    int line;
  };

  model_db model_;
  const sketch_input& input_;
  std::vector<built_view> views_;
  std::vector<pending_arrow> arrows_;
  int line_ = 0;
};

}  // namespace

bool is_standard_sketch(const std::string& text) {
  size_t p = text.find_first_not_of(" \t\r\n");
  if (p == std::string::npos) return false;
  // A V counts only with a digit right after it, the same test read() applies to version lines.
  return text[p] == '*' || (text[p] == 'V' && p + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[p + 1])));
}

void build_standard_sketch_views(model_db model, const std::string& text, int first_line, const sketch_input& input) {
  standard_reader(model, input).read(text, first_line);
}

}  // namespace model_builder
