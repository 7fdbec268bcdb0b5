#pragma once
// The slider shown on a sketch's input object: a child window of the sketch
// surface that shows a constant between its minimum and maximum and, when it
// knows the constant's value slot, sets it by dragging (as SIMULATE>SETVAL
// does, so a Flexitune run re-runs).
#include <cstdint>

#include "platform/win32/window.h"

// The slider's messages. Minimum, maximum and step come by address (a
// double in lParam); the value slot is the variable number in wParam and
// its float storage in lParam; the background is a COLORREF in wParam.
constexpr UINT SLIDER_SET_MIN = 1076;
constexpr UINT SLIDER_SET_MAX = 1077;
constexpr UINT SLIDER_SET_STEP = 1078;
constexpr UINT SLIDER_SHOW = 1079;
constexpr UINT SLIDER_SET_SLOT = 1087;
constexpr UINT SLIDER_SET_BACKGROUND = 1088;

LRESULT tslider_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The value a press at client x gives: minimum to maximum along the scale,
// on whole steps from the minimum when the step is positive, clamped.
double slider_value_at(int x, int scale_left, int scale_width, double min, double max, double step);
