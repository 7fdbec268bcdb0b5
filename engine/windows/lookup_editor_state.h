#pragma once
// The lookup editor's state, shared by its parts: one editor at a time, all
// of it reset when the editor opens. Points are kept in non-decreasing x
// (equal x values make a vertical step); the reference points are a second
// curve drawn in light grey for comparison.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/window.h"

// Controls of the editor's template.
enum lookup_editor_id : int {
  LE_PANE = 818,
  LE_X_ROW0 = 829,  // 829-839: x of the visible rows
  LE_Y_ROW0 = 845,  // 845-855: y of the visible rows
  LE_SCROLL = 844,
  LE_NEW_X = 840,
  LE_NEW_Y = 856,
  LE_X_MIN = 842,
  LE_X_MAX = 841,
  LE_Y_MIN = 858,
  LE_Y_MAX = 857,
  LE_READ_X = 843,
  LE_READ_Y = 859,
  LE_COMMENT1 = 814,
  LE_COMMENT2 = 827,
  LE_COMMENT3 = 824,
  LE_OK = 819,
  LE_CANCEL = 809,
  LE_DELETE_MODE = 811,
  LE_REMOVE_ALL = 812,
  LE_FORGET_REF = 813,
  LE_REMEMBER_REF = 823,
  LE_RESTORE_REF = 826,
  LE_RESCALE = 822,
  LE_COPY = 816,
  LE_PASTE = 817,
  LE_PRINT = 820,
};
constexpr int LE_ROWS = 11;

// Range flags: a changed point lies outside the range on that side; the
// next partial rescale recomputes those bounds only.
constexpr uint16_t LE_LEFT = 1, LE_RIGHT = 2, LE_BELOW = 4, LE_ABOVE = 8;

// Modes of change_lookup_point.
constexpr int LE_INSERT = -1, LE_MOVE = 0, LE_DELETE = 1;

struct lookup_editor_state {
  std::vector<float> x, y;          // the points
  std::vector<float> ref_x, ref_y;  // the reference points
  float x_min = 0, x_max = 1, y_min = 0, y_max = 1;
  uint16_t range_flags = 0;
  int delete_mode = 0;
  int first_row = 0;
  HWND dialog = nullptr;
  std::string name;
  // The descriptor: comment parts, units, the lookup record.
  std::string comment[3];
  std::string units;
  int32_t record = -1;
  // The room the working arrays of the lookup have for live storing.
  int32_t live_capacity = 0;
  // The pane's mouse: press (-1 none), sweep, dragged or hit point, band.
  int press_x = -1, press_y = -1;
  bool sweep = false;
  int dragged = -1;
  int band = 0;  // 0 none, 1 x band, 2 y band
  int band_anchor = 0, band_moving = 0;
  // Margins of the pane's plot.
  int margin_h = 8, margin_v = 4;

  int count() const { return int(x.size()); }
};

extern lookup_editor_state lookup_editor;

// Starts a fresh state (the editor opens).
void reset_lookup_editor();
