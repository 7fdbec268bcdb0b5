/*
 * Writes values as indented XML elements, one per line, to a caller's stream. The typed writers
 * all go through one template, element, which lays out the indent, tags and line feed, while text
 * values first pass through UTF-8 conversion and XmlEscape. Element names are not escaped, so
 * callers must pass valid XML names. The command list writer nests the same writers at deeper
 * indents and adds its own surrounding tags.
 */
#include "ui/core/xml_writer.h"

#include <string>

#include "platform/text/unicode.h"

namespace {

// A null pointer becomes an empty string, so a null text still yields its element, such as
// <strCmd></strCmd>.
std::string text_of(const char16_t* s) { return s ? plat_utf16_to_utf8(std::u16string_view(s)) : std::string(); }

std::string escaped_text_of(const char16_t* s) { return XmlEscape(text_of(s)); }

template <class V>
void element(std::ostream& out, const char16_t* name, const V& value, int indent) {
  // A zero or negative indent writes no blanks; without the test a negative one would convert to a
  // huge size_t.
  const std::string n = text_of(name);
  out << std::string(size_t(indent > 0 ? indent : 0), ' ') << '<' << n << '>' << value << "</" << n << ">\n";
}

}  // namespace

// Each input character is examined once, so the & of an entity just written is not escaped again:
// a<b&c becomes a&lt;b&amp;c.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void XmlWriteString(std::ostream& out, const char16_t* name, const char16_t* value, int indent) {
  element(out, name, escaped_text_of(value), indent);
}
void XmlWriteCString(std::ostream& out, const char16_t* name, CString value, int indent) {
  element(out, name, escaped_text_of(value.GetString()), indent);
}
void XmlWriteInt(std::ostream& out, const char16_t* name, int32_t value, int indent) {
  element(out, name, value, indent);
}
void XmlWriteULong(std::ostream& out, const char16_t* name, uint32_t value, int indent) {
  element(out, name, value, indent);
}
void XmlWriteLong(std::ostream& out, const char16_t* name, int32_t value, int indent) {
  element(out, name, value, indent);
}
void XmlWriteUShort(std::ostream& out, const char16_t* name, uint16_t value, int indent) {
  element(out, name, value, indent);
}
void XmlWriteFloat(std::ostream& out, const char16_t* name, float value, int indent) {
  element(out, name, value, indent);
}
void XmlWriteChar(std::ostream& out, const char16_t* name, uint8_t value, int indent) {
  // Widened to unsigned because a stream prints uint8_t as a character: 65 must come out as 65,
  // not as A.
  element(out, name, unsigned(value), indent);
}
void XmlWriteBool(std::ostream& out, const char16_t* name, bool value, int indent) {
  element(out, name, value ? "1" : "0", indent);
}

void XmlWriteCommands(std::ostream& out, const char16_t* name, const XML_COMMAND_LIST& list, int indent) {
  const std::string blanks(size_t(indent > 0 ? indent : 0), ' ');
  const std::string n = text_of(name);
  out << blanks << '<' << n << ">\n";
  XmlWriteInt(out, u"bContinueIfFalse", list.bContinueIfFalse, indent + 2);
  out << blanks << "  <commands>\n";
  // A null commands pointer ends the loop at once whatever count says, leaving an empty <commands>
  // element. The ID is the zero-based position in the list.
  for (int k = 0; k < list.count && list.commands; ++k) {
    const XML_COMMAND& c = list.commands[k];
    out << blanks << "    <cmd ID=\"" << k << "\">\n";
    XmlWriteInt(out, u"nSubType", c.nSubType, indent + 6);
    XmlWriteCString(out, u"strCmd", c.strCmd, indent + 6);
    XmlWriteInt(out, u"Type", c.Type, indent + 6);
    out << blanks << "    </cmd>\n";
  }
  out << blanks << "  </commands>\n";
  out << blanks << "</" << n << ">\n";
}
