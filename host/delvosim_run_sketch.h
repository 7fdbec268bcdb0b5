#pragma once
// delvosim-run's sketch pictures: after the run, view VIEW (its number from
// 1, or its name) of the model's sketch is shown in a host window of the
// runner's own through the show-sketch export, as a host shows it; each
// --sketch-cmd TEXT is sent as a tool command to that window (SKETCH>ZOOM|50,
// SKETCH>HIDDEN|17, ...), and the window is saved as a PNG picture.
#include <string>
#include <vector>

#include "platform/loader/loader.h"

struct sketch_picture_request {
  std::string view;  // "" when no sketch is wanted
  std::vector<std::string> commands;
  bool display = false;  // shown on the display until closed (the picture only when --png is given)
  bool wanted() const { return !view.empty(); }
};

// Reads argv[*i] when it is --sketch or --sketch-cmd (and its value); false
// when it is neither. A missing value sets `problem`.
bool parse_sketch_option(int argc, char** argv, int* i, sketch_picture_request* request, std::string* problem);
// What is missing or wrong, or "" ("--sketch needs --png FILE").
std::string sketch_request_problem(const sketch_picture_request& request, const std::string& png);
// Shows the view and saves the window as `png`; "" on success.
std::string make_sketch_picture(HMODULE module, const sketch_picture_request& request, const std::string& png);
