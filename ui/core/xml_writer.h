#pragma once
// One XML element per line for the controls' and screens' descriptions:
// the indent (that many blanks), "<name>", the value, "</name>", a line
// feed. Texts go out as UTF-8 with the markup characters < & > " escaped,
// so that a description is well-formed whatever its texts hold.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/framework/afx.h"

// A screen's command list as XmlWriteCommands reads it.
struct XML_COMMAND {
  int nSubType = 0;
  CString strCmd;
  int Type = 0;
};
struct XML_COMMAND_LIST {
  int bContinueIfFalse = 0;
  const XML_COMMAND* commands = nullptr;
  int count = 0;
};

// `text` (UTF-8) with < & > " as the entities &lt; &amp; &gt; &quot;.
std::string XmlEscape(std::string_view text);

void XmlWriteString(std::ostream& out, const char16_t* name, const char16_t* value, int indent);
void XmlWriteCString(std::ostream& out, const char16_t* name, CString value, int indent);
void XmlWriteInt(std::ostream& out, const char16_t* name, int32_t value, int indent);
void XmlWriteULong(std::ostream& out, const char16_t* name, uint32_t value, int indent);
void XmlWriteLong(std::ostream& out, const char16_t* name, int32_t value, int indent);
void XmlWriteUShort(std::ostream& out, const char16_t* name, uint16_t value, int indent);
void XmlWriteFloat(std::ostream& out, const char16_t* name, float value, int indent);
void XmlWriteChar(std::ostream& out, const char16_t* name, uint8_t value, int indent);
void XmlWriteBool(std::ostream& out, const char16_t* name, bool value, int indent);
void XmlWriteCommands(std::ostream& out, const char16_t* name, const XML_COMMAND_LIST& list, int indent);
