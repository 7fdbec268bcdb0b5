#pragma once
// What the mouse does on a sketch surface: presses and releases go on to the
// host window (in its own coordinates) unless a press follows a link; a
// double-click on a variable makes it the workbench variable; the wheel
// scrolls, or with Ctrl zooms around the surface's centre.
#include <cstdint>

#include "engine/windows/sketch_record.h"

int sketch_button_down(HWND surface, output_record* record, UINT message, WPARAM keys, LPARAM point);
int sketch_button_up(HWND surface, WPARAM keys, LPARAM point);
int sketch_double_click(HWND surface, output_record* record, LPARAM point);
int sketch_wheel(HWND surface, output_record* record, WPARAM wparam);
// Follows the link of the object under the cursor: 0 nothing done, 1 a view
// link followed (or the object is the master view's), 2 a file link consumed.
int follow_sketch_link(output_record* record);
// The view a link byte pair leads to (0-based) from view `current` of
// `count`, or -1: (0, 0) none, (-3, -3) a file, high -5 the next (low not 0)
// or previous view, else the view high * 256 + low counted from 1.
int sketch_link_target(int8_t low, int8_t high, int current, int count);
