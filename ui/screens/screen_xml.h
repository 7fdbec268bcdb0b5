#pragma once
// The XML description of a screen (the view's "Export as XML"): the
// screen's background settings, its two command lists and every control's
// own description, written next to the screen file with the extension
// "xml". The file is UTF-8 and says so; texts are escaped.
#include <ostream>

#include "common/screen_settings.h"
#include "ui/controls/controls_array.h"

class CScreenDoc;

// "<screen>", the settings, "  <controls>", each control in list order
// (temporary ones too), "  </controls>", "</screen>".
void WriteScreenXml(std::ostream& out, const PROP_SCREEN& settings, CControlsArray& controls);
// The export's file name: the screen file's path with its last three
// characters replaced by "xml"; empty when the screen has no file.
CString ScreenXmlPath(const CString& screen_path);
// Writes the description beside the screen file and tells the user where
// ("File saved as: ..."), or that it could not be written: 1 or 0.
int ExportScreenXml(CScreenDoc& doc);
