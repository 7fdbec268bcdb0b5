#pragma once
// Where an animation's value and range can come from besides the value its
// control passes in: the top loaded run at a display time (CAnimBase's data
// source, defined in data_source.cpp) and named model parameters for the
// bounds of a range.
#include "platform/framework/afx.h"

// The current value of parameter `name`, or `fallback` when the main
// library answers NA (no such parameter, no engine, no main library).
double GetParameterValue(const CString& name, double fallback);
// The same, truncated toward zero (held within the int range).
int GetParameterValueInt(const CString& name, int fallback);
// The same as a float; an empty name answers the fallback at once.
float GetParameterValueFloat(const CString& name, float fallback);

// Reads a record's "use parameters" flag, then its lower and upper
// bounds' parameter names.
void AnimReadParameterNames(CArchive& ar, int* use, CString* lower, CString* upper);

// The run value at `display_time` in a series of `count` points, read as
// a step function: the value at the last saved time not after the display
// time. A single point answers its value whatever the time; false (value
// untouched) when no saved time lies at or before the display time.
bool AnimSeriesValueAt(const float* times, const float* values, int count, float display_time, float* value);
