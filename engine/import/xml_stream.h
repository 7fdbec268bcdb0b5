#pragma once
// A streaming reader of the XML of one package part: tags with their
// attributes, and the text of an element, read byte by byte from the part's
// inflate steps, so that memory stays bounded whatever the part's size.
#include <string>
#include <utility>
#include <vector>

#include "engine/import/xlsx_zip.h"

constexpr int XML_START = 0;
constexpr int XML_EMPTY = 1;  // <name ... />
constexpr int XML_END = 2;

struct xml_stream {
  zip_inflate* zip = nullptr;
  int kind = XML_START;
  std::string name;  // without a namespace prefix
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The next tag (declarations, comments and text between tags are passed
// over): its kind, or -1 at the end of the part or on damaged markup.
int xml_read_tag(xml_stream* x);
// After a start tag: the element's character data up to its end tag, entities
// decoded, at most 32767 bytes kept. With `runs_only`, only the text inside
// "t" elements counts, leaving out phonetic runs ("rPh"). False when the part
// ends first.
bool xml_read_text(xml_stream* x, std::string* out, bool runs_only);
// After a start tag: passes over the element's content. False when the part
// ends first.
bool xml_skip_element(xml_stream* x);
// The value of an attribute of the last tag, or null.
const char* xml_attribute(const xml_stream* x, const char* name);
