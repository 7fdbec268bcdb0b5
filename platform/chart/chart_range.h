#pragma once
// Automatic axis ranges: the data's extent widened to round steps.
namespace chart {

struct axis_range {
  double min = 0, max = 1, step = 0.2;
};

// About five steps of 1, 2 or 5 times a power of ten; an empty extent
// (min == max) is widened by one either side.
axis_range nice_range(double lo, double hi);

}  // namespace chart
