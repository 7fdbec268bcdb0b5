#pragma once
// What the controls share whose content another library draws: the
// animation and custom controls (an object of a plug-in) and the model and
// tool views (the engine's drawing).
#include "ui/controls/control.h"

// The object's preferred size becomes the control's, grown by 10 in each
// direction for an edged control; the window moves without repainting, the
// old place is repainted and the screen marked changed.
void TakeHostedObjectSize(CControl* control, int width, int height);
// An object's data has no length of its own: a control without an object
// (its library missing, its kind unknown) writes this marker in its place;
// reading, anything but the marker is data no object can read, and the
// archive's exception is raised.
void WriteNoObjectMarker(CArchive& ar);
void ReadNoObjectMarker(CArchive& ar);
// Takes the marker when it comes next (a control saved without its object,
// loaded where the object can be made: the object keeps its defaults);
// false, with nothing taken, when object data comes next.
bool SkipNoObjectMarker(CArchive& ar);
// Why the screen being read cannot be, said better than "Invalid file.": a
// control whose object's data no object here can read names what it needs
// (a missing plug-in) before the archive's exception; the screen's report
// of the failed read takes it (once). Empty when nobody said.
void SetScreenReadProblem(const CString& text);
CString TakeScreenReadProblem();
// Fills `window`'s client area with the window colour (a view the engine
// has not drawn into yet).
void FillWithWindowColour(HWND window, HDC dc);
