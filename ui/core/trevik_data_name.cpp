// The names under which runs store subscripted series (see trevik_dll.h).
#include <vector>

#include "platform/framework/afx.h"
#include "ui/core/trevik_dll.h"

namespace {

// A name with more subscripts than this comes back from NormaliseDataName unchanged.
constexpr size_t MAX_SUBSCRIPTS = 8;

// Empty parts are kept so that positions still match the ranges: "a, ,b" gives "a", "" and "b",
// and empty text gives one empty part.
std::vector<std::u16string> split_commas(const std::u16string& text) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(u',', start);
    std::u16string part = text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
    while (!part.empty() && part.front() == u' ') part.erase(part.begin());
    while (!part.empty() && part.back() == u' ') part.pop_back();
    parts.push_back(part);
    if (comma == std::u16string::npos) return parts;
    start = comma + 1;
  }
}

bool same_nocase(const CString& a, const std::u16string& b) { return a.CompareNoCase(CString(b)) == 0; }

}  // namespace

// Checks each subscript against the range at its position. An element of the range stays as given;
// otherwise the first entry of attribute 10 replaces it. Without a bracket pair, or without ranges
// from the engine, the name comes back as it was.
std::u16string CTrevikDll::NormaliseDataName(const std::u16string& name) {
  const size_t open = name.find(u'[');
  const size_t close = name.rfind(u']');
  if (open == std::u16string::npos || close == std::u16string::npos || close < open) return name;
  const std::u16string variable = name.substr(0, open);
  const std::vector<std::u16string> given = split_commas(name.substr(open + 1, close - open - 1));
  if (given.size() > MAX_SUBSCRIPTS) return name;

  // The variable's ranges come as one entry: "[" ranges "]".
  CStringArray entry;
  if (GetAttributeList(variable, 8, entry) <= 0 || entry.GetSize() < 1) return name;
  std::u16string ranges_text = entry[0].str();
  if (!ranges_text.empty() && ranges_text.front() == u'[') ranges_text.erase(ranges_text.begin());
  if (!ranges_text.empty() && ranges_text.back() == u']') ranges_text.pop_back();
  const std::vector<std::u16string> ranges = split_commas(ranges_text);

  std::u16string rebuilt = variable + u"[";
  for (size_t i = 0; i < given.size(); ++i) {
    std::u16string subscript = given[i];
    // A subscript past the last range is copied as given.
    if (i < ranges.size()) {
      CStringArray elements;
      GetAttributeList(ranges[i], 9, elements);
      bool element = false;
      // Case is ignored only for the comparison; the rebuilt name keeps the caller's spelling.
      for (INT_PTR e = 0; e < elements.GetSize() && !element; ++e) element = same_nocase(elements[e], subscript);
      if (!element) {
        CStringArray expanded;
        // A range whose other expansion is empty keeps the subscript given.
        if (GetAttributeList(ranges[i], 10, expanded) > 0 && expanded.GetSize() > 0) subscript = expanded[0].str();
      }
    }
    if (i > 0) rebuilt += u",";
    rebuilt += subscript;
  }
  return rebuilt + u"]";
}
