#pragma once
// Element lines of the controls' XML description: the indent, "<name>",
// the value, "</name>" and a line feed, into an 8-bit stream. Texts are
// written as UTF-8 with the markup characters escaped (the screen export
// declares the encoding).
#include <ostream>
#include <string>

#include "common/control_records.h"
#include "ui/core/xml_writer.h"

namespace control_xml {

inline void open_line(std::ostream& out, const char* name, int indent) {
  out << std::string(indent > 0 ? indent : 0, ' ') << '<' << name << '>';
}
inline void close_line(std::ostream& out, const char* name) { out << "</" << name << ">\n"; }

inline void write_text(std::ostream& out, const char* name, const CString& value, int indent) {
  open_line(out, name, indent);
  out << XmlEscape(value.ToUtf8());
  close_line(out, name);
}
inline void write_int(std::ostream& out, const char* name, int value, int indent) {
  open_line(out, name, indent);
  out << value;
  close_line(out, name);
}
inline void write_ulong(std::ostream& out, const char* name, DWORD value, int indent) {
  open_line(out, name, indent);
  out << static_cast<unsigned long>(value);
  close_line(out, name);
}
inline void write_long(std::ostream& out, const char* name, LONG value, int indent) {
  open_line(out, name, indent);
  out << static_cast<long>(value);
  close_line(out, name);
}
// A float as the stream writes it by default (six significant digits).
inline void write_float(std::ostream& out, const char* name, float value, int indent) {
  open_line(out, name, indent);
  out << value;
  close_line(out, name);
}
inline void write_char(std::ostream& out, const char* name, BYTE value, int indent) {
  open_line(out, name, indent);
  out << static_cast<unsigned>(value);
  close_line(out, name);
}
// A line without a value ("<general>", "</rect>" ...).
inline void write_tag(std::ostream& out, const char* tag, int indent) {
  out << std::string(indent > 0 ? indent : 0, ' ') << tag << '\n';
}

}  // namespace control_xml
