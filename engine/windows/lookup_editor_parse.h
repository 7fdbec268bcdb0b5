#pragma once
// Reading a lookup's definition text (what follows the "(" of its equation):
// an optional bracket part with the range and reference points, then the
// points as (x,y) pairs or as a flat list of all x then all y values.
#include <vector>

struct lookup_definition {
  bool range_given = false;  // all four range values were read
  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  std::vector<float> ref_x, ref_y;
  bool gives_points = false;  // the points' list ended after a complete point
  std::vector<float> x, y;
};

lookup_definition read_lookup_definition(const char* text);

// Reads the definition (null for none) into the editor: reference points
// from it, points from the working record (the editor's own copy), and the
// range from the definition when it gives both points and a range, else
// from the points.
void parse_lookup_definition(const char* text, const std::vector<float>& working_x,
                             const std::vector<float>& working_y);
