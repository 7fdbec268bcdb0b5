/*
 * Turns a screen into XML text in memory and then puts that text into a file in one write. The
 * export derives the file name from the document's path and lets the writer emit the settings and
 * command lists itself, while each control appends its own part to the same stream. A single
 * success flag then decides which message the user sees and what is returned.
 */
#include "ui/screens/screen_xml.h"

#include <sstream>
#include <vector>

#include "platform/framework/afxwin.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control.h"
#include "ui/core/xml_writer.h"
#include "ui/screens/screen_doc.h"

namespace {

// Copies the list into an array of the XML writer's own record type. The list record passed on
// holds only a pointer into that array, so `commands` has to stay alive and unchanged until the
// call returns.
void WriteCommandList(std::ostream& out, const char16_t* name, const PROP_COMMANDBTN& list, int indent) {
  std::vector<XML_COMMAND> commands;
  commands.reserve(size_t(list.commands.GetSize()));
  for (INT_PTR i = 0; i < list.commands.GetSize(); ++i) {
    const COMMAND& c = list.commands[i];
    commands.push_back(XML_COMMAND{c.nSubType, c.strCmd, c.Type});
  }
  XmlWriteCommands(out, name, XML_COMMAND_LIST{list.bContinueIfFalse, commands.data(), int(commands.size())}, indent);
}

}  // namespace

void WriteScreenXml(std::ostream& out, const PROP_SCREEN& s, CControlsArray& controls) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<screen>\n";
  XmlWriteInt(out, u"bmpType", s.bmpType, 2);
  WriteCommandList(out, u"cmdActivation", s.cmdActivation, 2);
  WriteCommandList(out, u"cmdDeactivation", s.cmdDeactivation, 2);
  XmlWriteInt(out, u"fDefaultClr", s.fDefaultClr, 2);
  XmlWriteULong(out, u"FillColour", s.FillColour, 2);
  XmlWriteULong(out, u"GradientColour", s.GradientColour, 2);
  XmlWriteInt(out, u"GradientType", s.GradientType, 2);
  XmlWriteCString(out, u"strBitmapFile", s.strBitmapFile, 2);
  out << "  <controls>\n";
  for (INT_PTR i = 0; i < controls.GetSize(); ++i)
    if (CControl* control = controls[i]) control->WriteXml(out);
  out << "  </controls>\n";
  out << "</screen>\n";
}

CString ScreenXmlPath(const CString& screen_path) {
  // The cut counts characters and does not look for a dot: "main.scr" becomes "main.xml". A path
  // under three characters, the empty one included, gives an empty name.
  if (screen_path.GetLength() < 3) return CString();
  return screen_path.Left(screen_path.GetLength() - 3) + u"xml";
}

int ExportScreenXml(CScreenDoc& doc) {
  const CString path = ScreenXmlPath(doc.GetPathName());
  // The whole description is made first: a file that cannot be made or
  // written is reported, never confirmed.
  std::ostringstream text;
  WriteScreenXml(text, *doc.GetScreenSettings(), doc.Controls());
  const std::string bytes = text.str();
  bool written = false;
  if (!path.IsEmpty()) {
    try {
      CFile file;
      if (file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
        file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
        // Reached only after both the write and the close, so an exception from either leaves the
        // export reported as failed.
        written = true;
      }
    } catch (const CException&) {
      written = false;
    }
  }
  if (!written) {
    CString message = u"Failed to create file";
    if (!path.IsEmpty()) message += u": " + path;
    ControlServices().MessageBox(message, u"", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  ControlServices().MessageBox(u"File saved as: " + path, u"", MB_OK | MB_ICONINFORMATION);
  return 1;
}
