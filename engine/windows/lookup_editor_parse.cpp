// The lookup definition text: "[(x0,y0)-(x1,y1),(rx,ry)...],(x,y),(x,y)..."
// or a flat list "x1,...,xn,y1,...,yn)". The points the editor works on come
// from the working record; the text gives the range and reference points.
#include "engine/windows/lookup_editor_parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/na_value.h"
#include "engine/windows/lookup_editor_points.h"
#include "engine/windows/lookup_editor_state.h"

namespace {

// Turns a definition text into a lookup_definition and loads it, with the working points, into the
// shared lookup_editor. An optional bracket is read first; then a "(" selects the pair reader, and
// other text with a comma the flat one. Points read from the text only show whether its list is
// complete, since the editor takes the caller's points. Malformed text raises no error: reading
// stops and what was stored so far stays.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skip_blanks(const std::string& s, size_t at) {
  while (at < s.size() && blank(s[at])) ++at;
  return at;
}

// A number as "%g" reads it at `at` (blanks first); false when there is none.
bool read_number(const std::string& s, size_t* at, float* value) {
  size_t from = skip_blanks(s, *at);
  if (from >= s.size()) return false;
  const char* start = s.c_str() + from;
  char* end = nullptr;
  float v = std::strtof(start, &end);
  // No characters used means no number, and returning here leaves *at and *value as they were.
  if (end == start) return false;
  *value = v;
  *at = from + size_t(end - start);
  return true;
}

// The bracket part, without its "[" and "]".
void read_bracket(const std::string& inside, lookup_definition* d) {
  // The NA marks show which numbers sscanf reached, as it stops at the first mismatch. The order
  // is x, y, x, y: "(0,1)-(10,5)" gives x 0 to 10 and y 1 to 5.
  float v[4] = {na_value(), na_value(), na_value(), na_value()};
  std::sscanf(("[" + inside).c_str(), "[(%g,%g)-(%g,%g)", &v[0], &v[1], &v[2], &v[3]);
  d->range_given = !is_na(v[0]) && !is_na(v[1]) && !is_na(v[2]) && !is_na(v[3]);
  if (d->range_given) {
    d->x_min = v[0];
    d->y_min = v[1];
    d->x_max = v[2];
    d->y_max = v[3];
  }
  size_t at = inside.find(')');
  // The second ")" closes the range, and reference points are taken only after a comma behind it.
  // This runs even when the range was not read.
  if (at != std::string::npos) at = inside.find(')', at + 1);
  if (at == std::string::npos) return;
  at = skip_blanks(inside, at + 1);
  if (at >= inside.size() || inside[at] != ',') return;
  at = skip_blanks(inside, at + 1);
  while (at < inside.size() && inside[at] == '(') {
    size_t p = at + 1;
    float rx = 0, ry = 0;
    if (!read_number(inside, &p, &rx)) break;
    size_t comma = inside.find(',', p);
    if (comma == std::string::npos) break;
    p = comma + 1;
    if (!read_number(inside, &p, &ry)) break;
    // Stored only once both numbers are read, so ref_x and ref_y keep equal lengths.
    d->ref_x.push_back(rx);
    d->ref_y.push_back(ry);
    at = inside.find('(', p);
    if (at == std::string::npos) break;
  }
}

// "(x,y),(x,y)...": stops at the first point that is not two numbers.
void read_pairs(const std::string& s, size_t at, lookup_definition* d) {
  bool complete = false;
  while (at < s.size() && s[at] == '(') {
    // Cleared for each pair so that a broken last one shows: "(0,0),(1,2" keeps the first point
    // but leaves gives_points false, while "(0,0),(1,2))" sets it.
    complete = false;
    size_t p = at + 1;
    float px = 0, py = 0;
    if (!read_number(s, &p, &px)) break;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] != ',') break;
    ++p;
    if (!read_number(s, &p, &py)) break;
    p = skip_blanks(s, p);
    if (p >= s.size() || s[p] != ')') break;
    d->x.push_back(px);
    d->y.push_back(py);
    complete = true;
    at = skip_blanks(s, p + 1);
    if (at >= s.size() || s[at] != ',') break;
    at = skip_blanks(s, at + 1);
  }
  d->gives_points = complete && !d->x.empty();
}

// "x1,...,xn,y1,...,yn" with the last value ended by "," or ")".
void read_flat(const std::string& s, size_t at, lookup_definition* d) {
  std::vector<float> values;
  for (;;) {
    size_t p = at;
    float v = 0;
    if (!read_number(s, &p, &v)) break;
    p = skip_blanks(s, p);
    // A value counts only with "," or ")" after it, so "1,2,3,4" without the closing ")" yields
    // three values.
    if (p >= s.size() || (s[p] != ',' && s[p] != ')')) break;
    values.push_back(v);
    if (s[p] == ')') break;
    at = p + 1;
  }
  // "0,1,2,5,6,7)" gives x 0,1,2 and y 5,6,7. With five values n is 2, the fifth is dropped and
  // gives_points stays false.
  const size_t n = values.size() / 2;
  d->x.assign(values.begin(), values.begin() + long(n));
  d->y.assign(values.begin() + long(n), values.begin() + long(2 * n));
  d->gives_points = n > 0 && values.size() % 2 == 0;
}

}  // namespace

lookup_definition read_lookup_definition(const char* text) {
  lookup_definition d;
  if (!text) return d;
  std::string s = text;
  size_t at = skip_blanks(s, 0);
  if (at < s.size() && s[at] == '[') {
    size_t close = s.find(']', at);
    std::string inside = s.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    read_bracket(inside, &d);
    if (close == std::string::npos) return d;
    size_t comma = s.find(',', close);
    if (comma == std::string::npos) return d;
    at = skip_blanks(s, comma + 1);
  }
  if (at < s.size() && s[at] == '(') read_pairs(s, at, &d);
  else if (s.find(',', at) != std::string::npos) read_flat(s, at, &d);
  return d;
}

void parse_lookup_definition(const char* text, const std::vector<float>& working_x,
                             const std::vector<float>& working_y) {
  lookup_editor_state& e = lookup_editor;
  lookup_definition d = read_lookup_definition(text);
  e.ref_x = d.ref_x;
  e.ref_y = d.ref_y;
  e.x = working_x;
  e.y = working_y;
  // The two lists are indexed together, so y is cut or filled with zeros to the length of x.
  if (e.y.size() != e.x.size()) e.y.resize(e.x.size(), 0.0f);
  // A range without width or height is refused like a missing one.
  if (d.gives_points && d.range_given && d.x_max > d.x_min && d.y_max > d.y_min) {
    e.x_min = d.x_min;
    e.x_max = d.x_max;
    e.y_min = d.y_min;
    e.y_max = d.y_max;
  } else {
    set_lookup_range_from_points(false);
  }
  e.range_flags = 0;
}
