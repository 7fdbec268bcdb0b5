#pragma once
// File links on sketch objects: the object's text is the target, a "|", then
// what the sketch shows. A model may come from anywhere, so its links act
// only within the trust rule: command files run only from trusted folders
// or after a Yes, models open from trusted folders or after a Yes, documents
// and web addresses (http, https) open only after a question that shows the
// target, programs never start, and a run file lies in the model's folder
// and replaces an existing one only after a Yes.
#include <cstdint>
#include <string>

#include "engine/windows/sketch_record.h"

// Follows the file link of `node` (link bytes -3, -3). Always consumes the
// press: 2.
int follow_sketch_file_link(output_record* record, const uint8_t* node);

// What a link's target is taken for.
enum sketch_link_kind {
  SKETCH_LINK_NOTHING,      // no "|": consumed without action
  SKETCH_LINK_RUN,          // a run file: the next run's name, then a run
  SKETCH_LINK_COMMANDS,     // cmd or qdo: a command file
  SKETCH_LINK_CHANGES,      // cin: a change file for the coming run
  SKETCH_LINK_DATA,         // dat: imported
  SKETCH_LINK_TOOLS,        // qts or sts: a tool set read into its grid
  SKETCH_LINK_MODEL,        // qmf: the model loaded in place of this one
  SKETCH_LINK_GRAPHS,       // qcf: custom graph definitions for the model
  SKETCH_LINK_GAME_INPUT,   // gin: read while a game takes inputs
  SKETCH_LINK_IGNORED,      // an engine file a link does nothing with
  SKETCH_LINK_DOCUMENT,     // opened by the desktop after a question
  SKETCH_LINK_ADDRESS,      // an http or https address, likewise
  SKETCH_LINK_REFUSED,      // an address of another scheme
};
// The target of a link text (the part before the first "|") and its kind.
sketch_link_kind classify_sketch_link(const std::string& text, std::string* target);

// The run file a run-file link names, resolved within `model_folder`: the
// native path with the run extension, or "" when it lies outside the folder.
std::string sketch_run_file_in_folder(const std::string& target, const std::string& model_folder);
