// The keyword language of graph and report definitions and its four readers
// (graphs, bar graphs, reports, tables). Lines come from the current input;
// a definition ends at the keyword that begins the next one, at the settings
// marker or at the end of the input, and a faulty line never stops the rest.
#include "engine/simulation/graph_definitions.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_colours.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"

namespace {

constexpr int MSG_WIDTH = 1827, MSG_HEIGHT = 1828, MSG_EMPTY_GRAPH = 1829, MSG_BAR_WIDTH = 1830,
              MSG_BAR_HEIGHT = 1831, MSG_EMPTY_BAR_GRAPH = 1832, MSG_EMPTY_REPORT = 1833, MSG_EMPTY_TABLE = 1834,
              MSG_NO_KEYWORD = 1846, MSG_KEYWORD_HELP = 1847, MSG_UNKNOWN_KEYWORD = 1848;
// Texts live in items whose size is kept in 16 bits.
constexpr size_t TEXT_LIMIT = 60000;

// The position decides the code: entry i has code i + 1, so BAR-GRAPH is 2, TABLE 5 and Y-MIN 72.
// The order must therefore match the KW_ constants, and the empty first entry only holds its
// place, since the search starts at 1.
constexpr std::array<const char*, 72> KEYWORDS = {
    "",           "BAR-GRAPH",       "GRAPH",       "REPORT",       "TABLE",       "ACTIVE-LEGEND", "AS-RUN",
    "BAR-BY-TIME", "BAR-TIME",       "BAR-VAR-TIME", "CELLWIDTH",   "CONFIDENCE",  "COMLINE",       "CUMMULATIVE",
    "CUMULATIVE", "DATASET",         "DOTS",        "DOTS-LINES",   "END-OF-REPORT", "FIRST-CELLWIDTH", "FILE",
    "FONT",       "FORCE",           "FORMAT",      "GRAPH-STYLE",  "HEIGHT",      "HORIZONTAL",    "LABEL-INTERVALS",
    "LABEL-LINES", "LANDSCAPE",      "LINE-COLOR",  "LINE-STYLE",   "LINE-WIDTH",  "LOCATION",      "MAX-POINTS",
    "MEAN",       "NEWPAGE",         "NO-LEGEND",   "NOTIME",       "OSUBTITLE",   "OVAR",          "PORTRAIT",
    "PRETTYNUM",  "PRINT-EVERY",     "RUN",         "SCALE",        "SENS-LINES",  "SENS-XY",       "SHAPE",
    "SIZE",       "SOFT-BOUNDS",     "SORT",        "SPECIAL-TIME", "STACK",       "STACK-FILL",    "STAMP",
    "SUBTITLE",   "TIME-DOWN",       "TITLE",       "UNITS",        "VAR",         "WIDTH",         "WIP",
    "X-AXIS",     "X-DIV",           "X-LABEL",     "X-MAX",        "X-MIN",       "Y-DIV",         "Y-LABEL",
    "Y-MAX",      "Y-MIN"};

// GV_SHAPE holds the position plus one, so SQUARE is 1 and CROSS 9, while 0 stands for a shape
// that is not in the list.
constexpr std::array<const char*, 9> SHAPES = {"SQUARE", "SOLID-SQUARE", "CIRCLE", "SOLID-CIRCLE", "X",
                                               "DIAMOND", "TRIANGLE", "UPTRIANGLE", "CROSS"};
// Stored in GV_LINE as negative bytes, DASH as 255 down to DASHDOTDOT as 252, because LINE-WIDTH
// writes its width into the same byte. Of the two keywords the later one wins.
constexpr std::array<const char*, 4> LINE_STYLES = {"DASH", "DOT", "DASHDOT", "DASHDOTDOT"};

// The line being read, split into keyword and value.
struct line_state {
  std::string line;
  std::string keyword;
  std::string value;
  // Set by read_definition_keyword, not by the parser, so that a held keyword can be returned a
  // second time.
  int code = 0;
  bool held = false;  // the last keyword is to be read again
  // Not owned: the string must stay alive until the capture is switched off with a null pointer or
  // the input state is reset.
  std::string* capture = nullptr;
};
// One state is shared by all readers. Each parsed line overwrites keyword and value, so a reader
// has to use in.value before it asks for the next keyword.
line_state in;

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The comparison takes the byte count from sizeof, so SETTINGS_LINES_MARKER has to remain an
// array; a pointer would give the size of the pointer instead.
bool is_marker(const std::string& line) {
  size_t b = line.find_first_not_of(" \t");
  return b != std::string::npos && line.compare(b, sizeof SETTINGS_LINES_MARKER, SETTINGS_LINES_MARKER,
                                                sizeof SETTINGS_LINES_MARKER) == 0;
}

// Expects upper case. The digit lines follow directly after the table: '1' is 49, plus 24 gives
// 73, one past Y-MIN's 72, and '9' gives 81. Adding a keyword to the table means moving this
// offset too.
int code_of(const std::string& upper) {
  for (size_t i = 1; i < KEYWORDS.size(); ++i)
    if (upper == KEYWORDS[i]) return int(i) + 1;
  if (upper.size() == 1 && upper[0] >= '1' && upper[0] <= '9') return upper[0] + 24;
  return 0;
}

// Splits `line` into keyword and value; the code, 0 for a line without a
// keyword (warned unless `quiet`) or with an unknown one (warned unless
// `silent`).
int parse_keyword_line(const std::string& line, bool quiet, bool silent = false) {
  // Cleared before any return, so a line without a keyword never shows the text of the line before
  // it.
  in.keyword.clear();
  in.value.clear();
  // Tested before the colon rule, because the marker line would otherwise be judged as an ordinary
  // line.
  if (is_marker(line)) return KW_SETTINGS_MARKER;
  size_t b = line.find_first_not_of(" \t");
  // Blank lines and lines starting with "!" are skipped without a warning even when warnings are
  // wanted.
  if (b == std::string::npos || line[b] == '!' || line[b] == '\n' || line[b] == '\r') return 0;
  if (line[b] != ':') {
    if (!quiet) report_numbered(LEVEL_WARNING, MSG_NO_KEYWORD);
    return 0;
  }
  // The keyword ends at the first blank, "#", "," or "=", so ":X-MAX=100" gives X-MAX and "100".
  // Only that one delimiter is dropped; commas further on stay in the value, which the VAR lists
  // need.
  size_t e = line.find_first_of(" \t\r\n#,=", b + 1);
  in.keyword = line.substr(b + 1, e == std::string::npos ? std::string::npos : e - b - 1);
  if (e != std::string::npos) in.value = trim(line.substr(e + 1));
  for (char& c : in.keyword)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // The exact keywords first: COMLINE is a keyword, not a comment.
  if (int code = code_of(in.keyword)) return code;
  // Any other word beginning with COM, such as COMMENT, is taken as a remark and passes without
  // the unknown-keyword warning.
  if (in.keyword.compare(0, 3, "COM") == 0) return 0;
  if (in.keyword == "?") {
    report_numbered(LEVEL_PLAIN, MSG_KEYWORD_HELP);
    return 0;
  }
  if (!silent) report_numbered(LEVEL_WARNING, MSG_UNKNOWN_KEYWORD, in.keyword.c_str());
  return 0;
}

// The next line of the input, -1 at its end.
bool next_line() {
  // False at the end of the input; read_definition_keyword turns that into the code -1.
  if (!input_next_line(0, '\\')) return false;
  in.line = input_line();
  while (!in.line.empty() && (in.line.back() == '\n' || in.line.back() == '\r')) in.line.pop_back();
  // Lines are captured as they are read, each with a uniform line end. The line that begins the
  // next definition is thus already in the text when a reader stops, and reading a held keyword
  // again does not add it twice. The settings marker is left out.
  if (in.capture && !is_marker(in.line)) *in.capture += in.line + "\r\n";
  return true;
}

// ---- building records ----

struct builder {
  graph_set* set;
  // Returns item 0 for an empty text, which the records use for "not given". Callers that must
  // tell an empty value from an absent one pass a single blank instead.
  uint32_t text(const std::string& t) const {
    if (t.empty()) return 0;
    std::string cut = t.substr(0, TEXT_LIMIT);
    return cblock_add_string(set->definitions, cut.c_str(), 1);
  }
  // A new zeroed record; its bytes are written at the end of the definition.
  uint32_t record(uint32_t bytes) const { return cblock_alloc_item(set->definitions, bytes, true, 0); }
  // The record is looked up by its item at the moment of writing; when the lookup gives nothing
  // the bytes are dropped.
  void store(uint32_t item, const std::vector<uint8_t>& bytes) const {
    if (uint8_t* r = graph_set_record(set, item, uint32_t(bytes.size()))) std::memcpy(r, bytes.data(), bytes.size());
  }
};

// A record is built here in local memory and copied to its item once the definition is complete.
// The vector keeps its size after construction, so the pointer from p() stays good while fields
// are filled in.
struct record_buffer {
  uint32_t item = 0;
  std::vector<uint8_t> bytes;
  // Needed because the selector byte alone cannot tell: a ":1" line stores selector 0, the same
  // value as a record without any run line.
  bool selector_set = false;
  explicit record_buffer(uint32_t n) : bytes(n, 0) {}
  uint8_t* p() { return bytes.data(); }
};

// An unreadable number gives 0 with ok false, so a caller that ignores ok stores 0.
float read_float(const std::string& v, bool* ok) {
  float f = 0;
  *ok = text_scanf(v.c_str(), "%f", &f) == 1;
  return *ok ? f : 0;
}
int read_int(const std::string& v, bool* ok) {
  int n = 0;
  *ok = text_scanf(v.c_str(), "%d", &n) == 1;
  return *ok ? n : 0;
}
int read_int_or(const std::string& v, int fallback) {
  bool ok;
  int n = read_int(v, &ok);
  return ok ? n : fallback;
}
// Without a bar the whole text is the first part and the second is empty: "sales|Total" gives
// "sales" and "Total", "sales" gives "sales" and "".
std::string before_bar(const std::string& v) { return trim(v.substr(0, v.find('|'))); }
std::string after_bar(const std::string& v) {
  size_t bar = v.find('|');
  return bar == std::string::npos ? "" : trim(v.substr(bar + 1));
}

// Header fields that any definition takes (TITLE, LOCATION, SIZE, WIP).
bool header_keyword(const builder& b, record_buffer& def, int code) {
  switch (code) {
    case KW_TITLE: put_rec_u32(def.p(), DH_TITLE, b.text(in.value)); return true;
    case KW_LOCATION:
    case KW_SIZE: {
      // Both start at 0, so a number missing from the line is stored as 0. The values are cut to
      // 16 bits.
      int x = 0, y = 0;
      text_scanf(in.value.c_str(), "%d,%d", &x, &y);
      put_rec_i16(def.p(), code == KW_LOCATION ? DH_X : DH_WIDTH, int16_t(x));
      put_rec_i16(def.p(), code == KW_LOCATION ? DH_Y : DH_HEIGHT, int16_t(y));
      return true;
    }
    case KW_WIP: def.p()[DH_WIP] = 1; return true;
    default: return false;
  }
}

// Name and title from the definition's first line.
void begin_definition(const builder& b, record_buffer& def, uint8_t kind) {
  // Has to run before another line is read, since in.value still belongs to the line that opened
  // the definition. Without a name the number of definitions so far is used: with three in the set
  // the new one is USER3.
  std::string name = in.value;
  if (name.empty()) name = "USER" + std::to_string(b.set->items.size());
  blanks_to_underscores(name.data());
  uint32_t item = b.text(name);
  // Name and title share one text item until a TITLE line puts its own in the title field.
  put_rec_u32(def.p(), DH_NAME, item);
  put_rec_u32(def.p(), DH_TITLE, item);
  def.p()[DH_KIND] = kind;
}

// The definition's own record is allocated only here, after the reader has found it not empty, so
// a rejected definition never enters the set's list. If the allocation fails nothing is added.
void append_definition(const builder& b, record_buffer& def) {
  def.item = b.record(uint32_t(def.bytes.size()));
  if (!def.item) return;
  b.store(def.item, def.bytes);
  b.set->items.push_back(def.item);
  if (def.p()[DH_WIP]) b.set->has_wip = 1;
}

// The run selector or run name of a DATASET, FILE, RUN or digit line.
void set_run(const builder& b, record_buffer& r, int code, uint32_t run_at, uint32_t label_at, uint32_t selector_at) {
  if (code >= KW_DIGIT_1) {
    r.p()[selector_at] = uint8_t(code - KW_DIGIT_1);
    r.selector_set = true;
    put_rec_u32(r.p(), label_at, b.text(after_bar(in.line)));
    return;
  }
  const std::string& v = in.value;
  if (v.size() >= 2 && v[0] == '*') {
    if (v[1] >= '2' && v[1] <= '9') {
      r.p()[selector_at] = uint8_t(v[1] - '1');
      r.selector_set = true;
    } else if (v[1] == 'B' || v[1] == 'b') {
      r.p()[selector_at] = RUN_SELECTOR_BASE;
      r.selector_set = true;
    }
    // A value of two or more characters starting with "*" is never stored as a run name; one that
    // matches neither form leaves the record unchanged.
    return;
  }
  put_rec_u32(r.p(), run_at, b.text(before_bar(v)));
  put_rec_u32(r.p(), label_at, b.text(after_bar(v)));
}

bool is_run_keyword(int code) {
  return code == KW_DATASET || code == KW_FILE || code == KW_RUN || (code >= KW_DIGIT_1 && code <= KW_DIGIT_9);
}

// Ends a definition: the keyword that ended it stays to be read again.
int held(int code) {
  // The end of the input (-1) is not held, because the next read reports it again by itself.
  in.held = code > 0;
  return code;
}
// Relies on the settings marker and the four definition keywords having neighbouring codes. Code
// 0, an ignored line, must stay outside the range or every remark would end a definition.
bool ends_definition(int code) { return code == -1 || (code >= KW_SETTINGS_MARKER && code <= KW_TABLE); }

// Links records in order and stores them.
void store_chain(const builder& b, std::vector<record_buffer>& records, uint32_t next_at) {
  for (size_t i = 0; i < records.size(); ++i)
    put_rec_u32(records[i].p(), next_at, i + 1 < records.size() ? records[i + 1].item : 0);
  for (record_buffer& r : records) b.store(r.item, r.bytes);
}

}  // namespace

int read_definition_keyword(bool no_warning) {
  // A held keyword is returned without reading, and in.value still has its text, so the next
  // reader finds the name of its definition there.
  if (in.held) {
    in.held = false;
    return in.code;
  }
  if (!next_line()) return in.code = -1;
  return in.code = parse_keyword_line(in.line, no_warning);
}

void capture_definition_lines(std::string* text) { in.capture = text; }
// Also drops a held keyword and the capture, so a new input does not begin with the leftovers of
// the last one.
void reset_definition_input() { in = line_state{}; }

// Returns the place to continue from, or null when no item is left. For "a[x,y]|A, b" the first
// call gives name "a[x,y]", label "A" and plain false, the second gives "b". An item between two
// commas comes back with an empty name, which the callers skip.
const char* next_var_item(const char* text, std::string* name, std::string* label, bool* plain) {
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return nullptr;
  // The item runs to the next "," outside the brackets of its subscripts.
  const char* p = text;
  // An unmatched "]" is ignored, so the depth cannot go below 0 and later commas still separate. A
  // "[" that is never closed takes the rest of the text into one item.
  int depth = 0;
  for (; *p && !(*p == ',' && depth == 0); ++p) {
    if (*p == '[') ++depth;
    else if (*p == ']' && depth > 0) --depth;
  }
  std::string item(text, p);
  *name = before_bar(item);
  *label = after_bar(item);
  *plain = name->find('[') == std::string::npos;
  // At the end of the text the returned pointer stands on the terminator, so the last item is
  // still delivered and the following call returns null.
  return *p ? p + 1 : p;
}

// Lines after a VAR line first go to the variables of that line; the first keyword that does not
// fit them closes the section and is handled for the whole graph. The variables are kept in local
// buffers until the end, when they are linked and stored.
int read_graph_definition(graph_set* set) {
  builder b{set};
  record_buffer def(GRAPH_BYTES);
  begin_definition(b, def, DEF_GRAPH);
  // The bounds start inverted, the minimum at the largest float and the maximum at the lowest, so
  // a bound that no line sets keeps a value outside ordinary ranges.
  put_rec_float(def.p(), GR_X_MIN, 3.4028235e38f);
  put_rec_float(def.p(), GR_X_MAX, -3.4028235e38f);
  std::vector<record_buffer> vars;
  size_t current_first = 0;  // the records of the last VAR line
  bool in_var = false;
  // Y-MIN and Y-MAX outside a VAR section set these starting bounds for the variables of later VAR
  // lines; directly after a VAR line they change only that line's variables.
  float y_min = 3.4028235e38f, y_max = -3.4028235e38f;
  bool scaled = false;
  // The first SCALE line leaves this at 0 and only the following ones count up, so the variables
  // after the second SCALE get scale 1.
  int scale = 0;
  int code;
  while (!ends_definition(code = read_definition_keyword(false))) {
    if (code == 0) continue;
    bool ok;
    if (in_var) {
      bool taken = true;
      for (size_t i = current_first; i < vars.size(); ++i) {
        record_buffer& r = vars[i];
        switch (code) {
          case KW_CONFIDENCE:
          case KW_SENS_LINES:
            put_rec_u32(r.p(), GV_COLOUR, b.text(in.value));
            // The mode tells how to read GV_COLOUR: with 1 or 2 it is a text item, with 8 a colour
            // value.
            r.p()[GV_COLOUR_MODE] = code == KW_CONFIDENCE ? 1 : 2;
            break;
          case KW_LINE_COLOR:
            // A LINE-COLOR must not overwrite the text item that a CONFIDENCE or SENS-LINES line
            // put in the same field.
            if (r.p()[GV_COLOUR_MODE] == 0 || r.p()[GV_COLOUR_MODE] == 8) {
              put_rec_u32(r.p(), GV_COLOUR, uint32_t(parse_rgb_text(in.value.c_str(), nullptr)));
              r.p()[GV_COLOUR_MODE] = 8;
            }
            break;
          case KW_LINE_STYLE: {
            std::string v = in.value;
            for (char& c : v)
              if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            // A name that is not in the list leaves the earlier style or width as it was.
            for (size_t s = 0; s < LINE_STYLES.size(); ++s)
              if (v == LINE_STYLES[s]) r.p()[GV_LINE] = uint8_t(-int(s + 1));
            break;
          }
          case KW_LINE_WIDTH: r.p()[GV_LINE] = uint8_t(read_int_or(in.value, 0)); break;
          case KW_MEAN:
            put_rec_u32(r.p(), GV_MEAN_TEXT, b.text(in.value));
            r.p()[GV_MEAN] = 1;
            break;
          case KW_SHAPE: {
            std::string v = before_bar(in.value);
            std::string shape = trim(v.substr(0, v.find(',')));
            for (char& c : shape)
              if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            // Reset first, so an unknown shape gives 0 and not the shape of an earlier line.
            // "circle,5" ends with shape 3 and size 5.
            r.p()[GV_SHAPE] = 0;
            for (size_t s = 0; s < SHAPES.size(); ++s)
              if (shape == SHAPES[s]) r.p()[GV_SHAPE] = uint8_t(s + 1);
            if (v.find(',') != std::string::npos) r.p()[GV_SHAPE_SIZE] = uint8_t(read_int_or(v.substr(v.find(',') + 1), 0));
            break;
          }
          case KW_UNITS: put_rec_u32(r.p(), GV_UNITS, b.text(in.value.empty() ? " " : in.value)); break;
          case KW_Y_MAX: put_rec_float(r.p(), GV_Y_MAX, read_float(in.value, &ok)); break;
          case KW_Y_MIN: put_rec_float(r.p(), GV_Y_MIN, read_float(in.value, &ok)); break;
          default:
            if (is_run_keyword(code)) set_run(b, r, code, GV_RUN, GV_RUN_LABEL, GV_SELECTOR);
            else taken = false;
        }
        // Whether a keyword fits depends only on its code, so the first record already decides and
        // none has been changed.
        if (!taken) break;
      }
      if (taken) continue;
      // From here until the next VAR line, keywords meant for variables only, such as SHAPE, are
      // ignored.
      in_var = false;
    }
    if (header_keyword(b, def, code)) continue;
    uint8_t* d = def.p();
    switch (code) {
      case KW_X_MIN: put_rec_float(d, GR_X_MIN, read_float(in.value, &ok)); break;
      case KW_X_MAX: put_rec_float(d, GR_X_MAX, read_float(in.value, &ok)); break;
      case KW_WIDTH:
      case KW_HEIGHT: {
        float v = read_float(in.value, &ok);
        // In both cases reading goes on and 0 is stored; only the level of the message differs.
        if (!ok) report_numbered(code == KW_WIDTH ? LEVEL_WARNING : LEVEL_ERROR, code == KW_WIDTH ? MSG_WIDTH : MSG_HEIGHT);
        put_rec_float(d, code == KW_WIDTH ? GR_WIDTH : GR_HEIGHT, v);
        break;
      }
      case KW_STAMP:
        put_rec_u32(d, GR_STAMP, b.text(before_bar(in.value)));
        put_rec_u32(d, GR_STAMP_LABEL, b.text(after_bar(in.value)));
        break;
      case KW_X_AXIS: put_rec_u32(def.p(), GR_X_AXIS, b.text(in.value)); break;
      case KW_X_LABEL: put_rec_u32(def.p(), GR_X_LABEL, b.text(in.value)); break;
      case KW_Y_LABEL: put_rec_u32(def.p(), GR_Y_LABEL, b.text(in.value)); break;
      case KW_X_DIV: {
        // Either "?" or "|" starts the label: "10|Weeks" stores 10 divisions and the label
        // "Weeks".
        size_t cut = in.value.find_first_of("?|");
        put_rec_i16(d, GR_X_DIV, int16_t(read_int_or(in.value, 0)));
        if (cut != std::string::npos) put_rec_u32(def.p(), GR_X_DIV_LABEL, b.text(trim(in.value.substr(cut + 1))));
        break;
      }
      case KW_Y_DIV: put_rec_i16(d, GR_Y_DIV, int16_t(read_int_or(in.value, 0))); break;
      case KW_MAX_POINTS: put_rec_i16(d, GR_MAX_POINTS, int16_t(read_int_or(in.value, 0))); break;
      case KW_CUMMULATIVE:
      case KW_CUMULATIVE: d[GR_CUMULATIVE] = 1; break;
      // Stored one higher so that 0 remains "not stacked": STACK alone gives 1, STACK 2 gives 3.
      case KW_STACK: d[GR_STACK] = uint8_t(read_int_or(in.value, 0) + 1); break;
      case KW_STACK_FILL:
        d[GR_STACK] = uint8_t(read_int_or(in.value, 0) + 1);
        // Shares the byte with DOTS and DOTS-LINES, so whichever of these lines comes last
        // decides.
        d[GR_LINE_MODE] = 255;
        break;
      case KW_PORTRAIT: d[GR_ORIENTATION] = 1; break;
      case KW_LANDSCAPE: d[GR_ORIENTATION] = 0; break;
      case KW_LABEL_INTERVALS: d[GR_LABEL_MODE] = 1; break;
      case KW_LABEL_LINES: d[GR_LABEL_MODE] = 0; break;
      case KW_DOTS: d[GR_LINE_MODE] = 1; break;
      case KW_DOTS_LINES: d[GR_LINE_MODE] = 2; break;
      case KW_NO_LEGEND: d[GR_LEGEND] = uint8_t(read_int_or(in.value, 1)); break;
      case KW_SOFT_BOUNDS: d[GR_SOFT_BOUNDS] = 1; break;
      case KW_GRAPH_STYLE: d[GR_STYLE] = uint8_t(read_int_or(in.value, 0)); break;
      case KW_SCALE:
        if (scaled) ++scale;
        scaled = true;
        break;
      case KW_Y_MIN: y_min = read_float(in.value, &ok); break;
      case KW_Y_MAX: y_max = read_float(in.value, &ok); break;
      case KW_VAR: {
        current_first = vars.size();
        std::string name, label;
        bool plain;
        for (const char* p = in.value.c_str(); (p = next_var_item(p, &name, &label, &plain));) {
          if (name.empty()) continue;
          record_buffer r(GRAPH_VAR_BYTES);
          // Allocated before the fields are filled in, because store_chain links the records by
          // these items.
          r.item = b.record(GRAPH_VAR_BYTES);
          put_rec_float(r.p(), GV_Y_MIN, y_min);
          put_rec_float(r.p(), GV_Y_MAX, y_max);
          put_rec_u32(r.p(), GV_NAME, b.text(name));
          put_rec_u32(r.p(), GV_LABEL, b.text(label));
          r.p()[GV_PLAIN] = plain;
          // Without SCALE lines every variable has a scale of its own.
          r.p()[GV_SCALE] = uint8_t(scaled ? scale : int(vars.size()));
          vars.push_back(std::move(r));
        }
        in_var = true;
        break;
      }
      default: break;  // accepted and ignored
    }
  }
  // Done before the check for an empty graph, so that the keyword beginning the next definition is
  // not lost when this one is rejected.
  held(code);
  const char* name = graph_set_text(set, rec_u32(def.p(), DH_NAME));
  if (vars.empty()) {
    report_numbered(LEVEL_ERROR, MSG_EMPTY_GRAPH, name);
    return code;
  }
  // Waits until all lines are read because WIP may come after the VAR lines. Only variables
  // without a selector of their own are changed.
  for (record_buffer& r : vars)
    if (!r.selector_set && def.p()[DH_WIP]) r.p()[GV_SELECTOR] = RUN_SELECTOR_NONE;
  store_chain(b, vars, GV_NEXT);
  put_rec_u32(def.p(), GR_FIRST_VAR, vars[0].item);
  put_rec_i16(def.p(), GR_VAR_COUNT, int16_t(vars.size()));
  append_definition(b, def);
  return code;
}

int read_bar_graph_definition(graph_set* set) {
  builder b{set};
  record_buffer def(BAR_GRAPH_BYTES);
  begin_definition(b, def, DEF_BAR_GRAPH);
  put_rec_float(def.p(), BG_TIME, na_value());
  put_rec_float(def.p(), BG_Y_MIN, 3.4028235e38f);
  put_rec_float(def.p(), BG_Y_MAX, -3.4028235e38f);
  std::vector<record_buffer> vars, ovars, runs;
  std::vector<record_buffer>* last_list = nullptr;
  // An index and not a pointer, since the list can move its records when it grows.
  size_t last_first = 0;
  // Goes to the entries of the next VAR or OVAR line only and is then cleared, while the count
  // keeps rising: entries after the second AS-RUN line carry 2.
  std::string as_run;
  int as_run_count = 0;
  int code;
  bool after_var = false;
  while (!ends_definition(code = read_definition_keyword(false))) {
    if (code == 0) continue;
    // BAR-VAR-TIME counts only as the first keyword after VAR or OVAR. Remarks and blank lines in
    // between do no harm, as they are skipped before the flag is cleared.
    bool just_after_var = after_var;
    after_var = false;
    if (header_keyword(b, def, code)) continue;
    uint8_t* d = def.p();
    bool ok;
    switch (code) {
      case KW_AS_RUN:
        as_run = in.value;
        ++as_run_count;
        break;
      case KW_BAR_BY_TIME: d[BG_BY_TIME] = 1; break;
      case KW_BAR_TIME: {
        float t = read_float(in.value, &ok);
        if (ok) put_rec_float(d, BG_TIME, t);
        break;
      }
      case KW_BAR_VAR_TIME:
        if (just_after_var && last_list) {
          float t = read_float(in.value, &ok);
          if (ok)
            for (size_t i = last_first; i < last_list->size(); ++i) put_rec_float((*last_list)[i].p(), BE_TIME, t);
        }
        break;
      case KW_FORCE:
        // Does not replace an earlier SORT, whereas a later SORT replaces this 1.
        if (d[BG_SORT] == 0) d[BG_SORT] = 1;
        break;
      case KW_WIDTH:
      case KW_HEIGHT: {
        float v = read_float(in.value, &ok);
        if (!ok)
          report_numbered(code == KW_WIDTH ? LEVEL_WARNING : LEVEL_ERROR, code == KW_WIDTH ? MSG_BAR_WIDTH : MSG_BAR_HEIGHT);
        put_rec_float(d, code == KW_WIDTH ? BG_WIDTH : BG_HEIGHT, v);
        break;
      }
      case KW_HORIZONTAL: d[BG_HORIZONTAL] = 1; break;
      case KW_NO_LEGEND: d[DH_LEGEND] = uint8_t(read_int_or(in.value, 1)); break;
      case KW_OSUBTITLE: put_rec_u32(def.p(), BG_OSUBTITLE, b.text(in.value)); break;
      case KW_SUBTITLE: put_rec_u32(def.p(), BG_SUBTITLE, b.text(in.value)); break;
      case KW_X_LABEL: put_rec_u32(def.p(), BG_X_LABEL, b.text(in.value)); break;
      case KW_SOFT_BOUNDS: d[BG_SOFT_BOUNDS] = 1; break;
      case KW_SORT: {
        int n = read_int_or(in.value, 0);
        // Shifted away from 0 (no sorting) and 1 (FORCE): SORT 3 gives 4, SORT without a number,
        // SORT 0 and SORT 1 all give 2, and SORT -1 gives -2, kept as the byte 254.
        d[BG_SORT] = uint8_t(n >= 1 ? n + 1 : n < 0 ? n - 1 : 2);
        break;
      }
      case KW_Y_MIN: put_rec_float(d, BG_Y_MIN, read_float(in.value, &ok)); break;
      case KW_Y_MAX: put_rec_float(d, BG_Y_MAX, read_float(in.value, &ok)); break;
      case KW_VAR:
      case KW_OVAR: {
        last_list = code == KW_VAR ? &vars : &ovars;
        last_first = last_list->size();
        std::string name, label;
        bool plain;
        // One text item serves all entries of the line.
        uint32_t as_run_text = b.text(as_run);
        for (const char* p = in.value.c_str(); (p = next_var_item(p, &name, &label, &plain));) {
          if (name.empty()) continue;
          record_buffer r(BAR_ENTRY_BYTES);
          r.item = b.record(BAR_ENTRY_BYTES);
          put_rec_float(r.p(), BE_TIME, na_value());
          put_rec_u32(r.p(), BE_NAME, b.text(name));
          put_rec_u32(r.p(), BE_LABEL, b.text(label));
          put_rec_u32(r.p(), BE_RUN_LABEL, as_run_text);
          r.p()[BE_AS_RUN_COUNT] = uint8_t(as_run_count);
          last_list->push_back(std::move(r));
        }
        as_run.clear();
        after_var = true;
        break;
      }
      default:
        // A run line makes an entry of its own in the run list; unlike in graphs and tables it
        // does not belong to the preceding variables.
        if (is_run_keyword(code)) {
          record_buffer r(BAR_ENTRY_BYTES);
          r.item = b.record(BAR_ENTRY_BYTES);
          put_rec_float(r.p(), BE_TIME, na_value());
          set_run(b, r, code, BE_RUN, BE_RUN_LABEL, BE_SELECTOR);
          runs.push_back(std::move(r));
        }
        break;
    }
  }
  held(code);
  if (vars.empty()) {
    report_numbered(LEVEL_ERROR, MSG_EMPTY_BAR_GRAPH, graph_set_text(set, rec_u32(def.p(), DH_NAME)));
    return code;
  }
  store_chain(b, vars, BE_NEXT);
  store_chain(b, ovars, BE_NEXT);
  store_chain(b, runs, BE_NEXT);
  put_rec_u32(def.p(), BG_FIRST_VAR, vars[0].item);
  put_rec_u32(def.p(), BG_FIRST_OVAR, ovars.empty() ? 0 : ovars[0].item);
  put_rec_u32(def.p(), BG_FIRST_RUN, runs.empty() ? 0 : runs[0].item);
  put_rec_i16(def.p(), BG_VAR_COUNT, int16_t(vars.size()));
  put_rec_i16(def.p(), BG_RUN_COUNT, int16_t(runs.size()));
  put_rec_i16(def.p(), BG_OVAR_COUNT, int16_t(ovars.size()));
  append_definition(b, def);
  return code;
}

// The body is free text, so lines are read directly and parsed without warnings. A line such as
// ":GRAPH" inside a report is kept as text; only END-OF-REPORT, the settings marker or the end of
// the input closes it.
int read_report_definition(graph_set* set) {
  builder b{set};
  record_buffer def(REPORT_BYTES);
  begin_definition(b, def, DEF_REPORT);
  font_desc font = engine_settings.fonts[0];
  std::vector<uint32_t> lines, vars;
  // Stays -1 when the input ends before a closing line.
  int code = -1;
  while (next_line()) {
    int c = parse_keyword_line(in.line, true, true);
    if (c == KW_SETTINGS_MARKER) {
      // The code is stored by hand because this loop bypasses read_definition_keyword, which would
      // return an outdated code for the held marker.
      code = held(in.code = c);
      break;
    }
    // Used up here and not held, as it belongs to this report and not to the next definition.
    if (c == KW_END_OF_REPORT) {
      code = c;
      break;
    }
    // Header keywords are taken out wherever they stand in the body and do not appear among the
    // printed lines.
    if (header_keyword(b, def, c)) continue;
    if (c == KW_FONT) parse_font_spec(&font, in.value.c_str(), &font, nullptr);
    else if (c == KW_VAR) vars.push_back(b.text(in.value.empty() ? " " : in.value));
    else if (c == KW_NEWPAGE) lines.push_back(b.text("\f"));
    else lines.push_back(b.text(in.line));
  }
  // An empty body line still counts: it takes an entry with item 0 and so keeps its place.
  if (lines.empty()) {
    report_numbered(LEVEL_ERROR, MSG_EMPTY_REPORT, graph_set_text(set, rec_u32(def.p(), DH_NAME)));
    return code;
  }
  // Lines and variables are stored as plain arrays of 4-byte items, in order, and not as linked
  // records; an empty list gives item 0.
  auto array = [&](const std::vector<uint32_t>& items) -> uint32_t {
    if (items.empty()) return 0;
    uint32_t at = b.record(uint32_t(items.size() * 4));
    if (uint8_t* r = graph_set_record(set, at, uint32_t(items.size() * 4)))
      std::memcpy(r, items.data(), items.size() * 4);
    return at;
  };
  put_rec_u32(def.p(), RP_LINES, array(lines));
  put_rec_u32(def.p(), RP_VARS, array(vars));
  std::memcpy(def.p() + RP_FONT, &font, sizeof font);
  put_rec_i16(def.p(), RP_LINE_COUNT, int16_t(lines.size()));
  put_rec_i16(def.p(), RP_VAR_COUNT, int16_t(vars.size()));
  append_definition(b, def);
  return code;
}

int read_table_definition(graph_set* set) {
  builder b{set};
  record_buffer def(TABLE_BYTES);
  begin_definition(b, def, DEF_TABLE);
  // NA marks these as not given, so that 0 stays usable as a real time or interval.
  for (uint32_t at : {TB_PRINT_EVERY, TB_X_MIN, TB_X_MAX, TB_SPECIAL_TIME}) put_rec_float(def.p(), at, na_value());
  font_desc font = engine_settings.fonts[0];
  std::vector<record_buffer> rows;
  size_t current_first = 0;
  bool in_var = false;
  int code;
  while (!ends_definition(code = read_definition_keyword(false))) {
    if (code == 0) continue;
    if (in_var) {
      // Applies to every row of the last VAR line. Any other keyword, COMLINE included, ends that
      // group.
      if (code == KW_FORMAT || is_run_keyword(code)) {
        for (size_t i = current_first; i < rows.size(); ++i) {
          if (code == KW_FORMAT) put_rec_u32(rows[i].p(), TR_FORMAT, b.text(in.value));
          else set_run(b, rows[i], code, TR_RUN, TR_RUN_LABEL, TR_SELECTOR);
        }
        continue;
      }
      in_var = false;
    }
    if (header_keyword(b, def, code)) continue;
    uint8_t* d = def.p();
    float f;
    switch (code) {
      case KW_CELLWIDTH: put_rec_i16(d, TB_CELLWIDTH, int16_t(read_int_or(in.value, 0))); break;
      case KW_FIRST_CELLWIDTH: put_rec_i16(d, TB_FIRST_CELLWIDTH, int16_t(read_int_or(in.value, 0))); break;
      case KW_WIDTH: put_rec_i16(d, TB_WIDTH, int16_t(read_int_or(in.value, 0))); break;
      case KW_HEIGHT: put_rec_i16(d, TB_HEIGHT, int16_t(read_int_or(in.value, 0))); break;
      case KW_FONT: parse_font_spec(&font, in.value.c_str(), &font, nullptr); break;
      case KW_NOTIME: d[TB_NOTIME] = 1; break;
      case KW_PRETTYNUM: d[TB_PRETTYNUM] = 1; break;
      case KW_TIME_DOWN: d[TB_TIME_DOWN] = 1; break;
      case KW_PRINT_EVERY:
      case KW_SPECIAL_TIME:
      case KW_X_MAX:
      case KW_X_MIN:
        // An unreadable number leaves the field as it was, unlike the graph's bounds, which become
        // 0.
        if (text_scanf(in.value.c_str(), "%g", &f) == 1)
          put_rec_float(d, code == KW_PRINT_EVERY ? TB_PRINT_EVERY : code == KW_SPECIAL_TIME ? TB_SPECIAL_TIME
                           : code == KW_X_MAX                      ? TB_X_MAX
                                                                   : TB_X_MIN,
                        f);
        break;
      case KW_COMLINE: {
        record_buffer r(TABLE_ROW_BYTES);
        r.item = b.record(TABLE_ROW_BYTES);
        // A row with a label but no name; the blank makes sure that even an empty COMLINE has a
        // text item.
        put_rec_u32(r.p(), TR_LABEL, b.text(in.value.empty() ? " " : in.value));
        rows.push_back(std::move(r));
        break;
      }
      case KW_VAR: {
        current_first = rows.size();
        std::string name, label;
        bool plain;
        for (const char* p = in.value.c_str(); (p = next_var_item(p, &name, &label, &plain));) {
          if (name.empty()) continue;
          record_buffer r(TABLE_ROW_BYTES);
          r.item = b.record(TABLE_ROW_BYTES);
          put_rec_u32(r.p(), TR_NAME, b.text(name));
          put_rec_u32(r.p(), TR_LABEL, b.text(label));
          r.p()[TR_PLAIN] = plain;
          rows.push_back(std::move(r));
        }
        in_var = true;
        break;
      }
      default: break;
    }
  }
  held(code);
  if (rows.empty()) {
    report_numbered(LEVEL_ERROR, MSG_EMPTY_TABLE, graph_set_text(set, rec_u32(def.p(), DH_NAME)));
    return code;
  }
  store_chain(b, rows, TR_NEXT);
  put_rec_u32(def.p(), TB_FIRST_ROW, rows[0].item);
  // Copied only now, so that FONT lines anywhere in the definition count.
  std::memcpy(def.p() + TB_FONT, &font, sizeof font);
  put_rec_i16(def.p(), TB_ROW_COUNT, int16_t(rows.size()));
  append_definition(b, def);
  return code;
}
