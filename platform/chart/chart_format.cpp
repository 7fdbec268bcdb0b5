// Formatting blocks (see chart_format.h): their numbers, and numbers shown
// in picture formats.
#include "platform/chart/chart_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text/number_pattern.h"

namespace chart {

// Ties the members of the formatting blocks to property numbers, and separately turns numbers into
// text. Each bind_to hands the addresses of its members to a chart_object, so put and get on that
// object work directly on the struct; blocks made of parts bind those parts to child objects. A
// struct must therefore stay at its address for as long as the object may use it. format_number
// shares no state with the rest.
void chart_fill::bind_to(chart_object& o) {
  o.bind(1, &style);
  o.bind(2, &colour);
  o.bind(3, &back);
}

void chart_pen::bind_to(chart_object& o) {
  o.bind(1, &colour);
  o.bind(2, &width);
  o.bind(3, &style);
  o.bind(4, &visible);
}

void chart_shadow::bind_to(chart_object& o) {
  o.bind(1, &colour);
  o.bind(2, &h_size);
  o.bind(3, &v_size);
  o.bind(4, &visible);
  o.bind(5, &transparency);
}

void chart_gradient::bind_to(chart_object& o) {
  o.bind(1, &start);
  o.bind(2, &end);
  o.bind(3, &middle);
  o.bind(4, &visible);
  o.bind(5, &direction);
  o.bind(201, &balance);
  o.bind(202, &use_middle);
  o.bind(203, &transparency);
  o.bind(204, &angle);
  // The inner block has no transparency or angle member, so 203 and 204 put on this child land in
  // its bag.
  chart_object& sub = o.object(206);
  sub.bind(1, &inner.start);
  sub.bind(2, &inner.end);
  sub.bind(3, &inner.middle);
  sub.bind(4, &inner.visible);
  sub.bind(5, &inner.direction);
  sub.bind(201, &inner.balance);
  sub.bind(202, &inner.use_middle);
}

void chart_marker::bind_to(chart_object& o) {
  o.bind(1, &style);
  o.bind(2, &width);
  o.bind(3, &visible);
  o.bind(4, &height);
  // This is the transparency of the whole look; the gradient's own is number 203 of object 10.
  o.bind(5, &look.transparency);
  look.fill.bind_to(o.object(6));
  border.bind_to(o.object(7));
  look.shadow.bind_to(o.object(9));
  look.gradient.bind_to(o.object(10));
}

void marks_format::bind_to(chart_object& o) {
  o.bind(3, &arrow_length);
  o.bind(4, &arrow_head);
  o.bind(5, &draw_every);
  arrow_pen.bind_to(o.object(6));
  o.bind(7, &font_series_colour);
  chart_object& box = o.object(8);
  box.bind(1, &box_colour);
  box.bind(2, &box_transparent);
  box.bind(3, &box_transparency);
  box.bind(4, &frame_visible);
  box.bind(5, &frame_colour);
  chart_object& font = o.object(9);
  font.bind(1, &font_face);
  font.bind(2, &font_height);
  font.bind(3, &font_bold);
  font.bind(4, &font_italic);
  font.bind(5, &font_colour);
  shadow.bind_to(o.object(11));
  chart_object& sym = o.object(12);
  sym.bind(1, &symbol.visible);
  sym.bind(2, &symbol.transparent);
  sym.bind(3, &symbol.transparency);
  symbol.fill.bind_to(sym.object(6));
  symbol.frame.bind_to(sym.object(7));
  chart_object& margins = o.object(13);
  margins.bind(1, &margin_units);
  margins.bind(2, &margin_left);
  margins.bind(3, &margin_right);
  margins.bind(4, &margin_top);
  margins.bind(5, &margin_bottom);
}

namespace {

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::u16string format_number(const std::u16string& format, double v) {
  const std::string f(format.begin(), format.end());
  char text[128];
  // A picture such as "##0.## %" contains a percent sign too, so the pattern must also pass the
  // check before it reaches snprintf as a format.
  if (f.find('%') != std::string::npos && number_pattern_valid(f.c_str(), nullptr)) {
    std::snprintf(text, sizeof text, f.c_str(), v);
    return widen(text);
  }
  // A picture: digits ('#' optional, '0' required), grouping commas, one
  // point, and any other characters around them kept as they are.
  const size_t first = f.find_first_of("#0"), last = f.find_last_of("#0");
  // Without a placeholder there is nowhere to put digits, and infinities and NaN have none to lay
  // out.
  if (f.empty() || first == std::string::npos || !std::isfinite(v)) {
    std::snprintf(text, sizeof text, "%g", v);
    return widen(text);
  }
  // "##0.## %" splits into an empty head, the body "##0.##" and the tail " %".
  const std::string head = f.substr(0, first), body = f.substr(first, last - first + 1), tail = f.substr(last + 1);
  // With that format 0.256 becomes 25.6 and shows as "25.6 %", the sign coming from the tail.
  if (head.find('%') != std::string::npos || tail.find('%') != std::string::npos) v *= 100;
  const size_t point = body.find('.');
  const std::string whole = body.substr(0, point), fraction = point == std::string::npos ? "" : body.substr(point + 1);
  int required_whole = 0, required_fraction = 0, max_fraction = 0;
  for (char ch : whole) required_whole += ch == '0';
  for (char ch : fraction) {
    // Only zeros before the first '#' are required: "0#" needs one decimal and allows two, while
    // "#0" needs none and allows two.
    if (ch == '0' && max_fraction == required_fraction) ++required_fraction;
    if (ch == '0' || ch == '#') ++max_fraction;
  }
  const bool grouping = whole.find(',') != std::string::npos;
  // Rounds to the most decimals allowed. The sign is left off until it is known whether the
  // rounded result is zero.
  std::snprintf(text, sizeof text, "%.*f", max_fraction, std::fabs(v));
  std::string digits = text, frac;
  // For 1234.5 and "#,##0.###" the text "1234.500" splits into "1234" and "500", which the next
  // loop trims to "5".
  if (const size_t p = digits.find('.'); p != std::string::npos) frac = digits.substr(p + 1), digits.resize(p);
  while (int(frac.size()) > required_fraction && frac.back() == '0') frac.pop_back();
  // "#.##" shows 0.5 as ".5", but a plain 0 keeps its digit because no decimals are left.
  if (digits == "0" && required_whole == 0 && !frac.empty()) digits.clear();
  while (int(digits.size()) < required_whole) digits.insert(digits.begin(), '0');
  // Works from the right so that positions still to come do not shift: 1234567 becomes "1234,567",
  // then "1,234,567". Padding zeros are already in and get grouped as well.
  if (grouping)
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), 1, ',');
  // Keeps -0.001 in "0.00" from showing as "-0.00".
  const bool zero = digits.find_first_not_of("0,") == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (v < 0 && !zero ? "-" : "") + digits + (frac.empty() ? "" : "." + frac);
  if (out.empty() || out == "-") out += "0";
  // The minus sign follows the head, so "$0.00" shows -5 as "$-5.00".
  return widen(head + out + tail);
}

}  // namespace chart
