#pragma once
// The equation part of one entry (the text before its first "~"), parsed into
// trees with the engine's node codes and shapes:
//
//   x = expression            root 17 (8 for INTEG and the delay forms and
//                             cascades, 23 for numbers, 87 SAMPLE IF TRUE,
//                             22 INITIAL, 74 REINITIAL, 70 GAME, 15 TIME BASE,
//                             77 A FUNCTION OF, 65 a function that fills the
//                             left side): child the left side, sibling the
//                             right side
//   x[r] = 1, 2, 3            root 23 with a list of numbers; rows end in ";"
//   x == expression           root 24          x := expression   root 12
//   x :=                      root 12 alone    x                 root 5 (data)
//   x :IS: 'text'             root 27 with a text literal (170)
//   x( [(0,0)-(1,1)], (0,0), (1,1) )
//                             root 26: sibling 48(axis box numbers) followed
//                             by the chain of point numbers
//   r : a, (b1-b3) -> s, (t: x, y)
//                             root 132 naming r: sibling the chain of
//                             elements (149, 75 numbered ranges), then a 50
//                             node whose sibling is the chain of mappings
//                             (149, 76 explicit maps)
//   r <-> s                   root 153 naming r, sibling 149 s
//   x[r] :EXCEPT: [a], [b] = ...
//                             the left side is 68(x[r]) with the lists at its
//                             sibling, 48 between them
//
// Stateful forms standing inside a larger expression move into hidden
// variables ("#x INTEG#") whose equations are returned next to the written one.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/model_builder/mdl_lexer.h"
#include "tests/support/model_builder/mdl_tree.h"

namespace model_builder {

struct build_error {
  int line = 0;
  std::string message;
  bool warning = false;  // said, but the model is built
};

// True when `errors` holds anything but warnings.
bool has_errors(const std::vector<build_error>& errors);

struct parsed_equation {
  ptree tree;                  // rooted at the equation's root node
  std::vector<ptoken> tokens;  // the equation as written (empty for hidden equations)
  std::string variable;        // the variable the equation defines
  bool hidden = false;         // made by the builder, not written
  // Units of a hidden equation's variable: 0 none, 1 those of the written
  // variable (a smoothing stage), 2 those times the time unit (a stage of
  // material in transit), 3 the time unit alone (a delay time).
  uint8_t units_from_entry = 0;
  int line = 0;
};

// Interpolation keywords of data variables, as variable flags.
constexpr uint16_t FLAG_LOOK_FORWARD = 0x0400;
constexpr uint16_t FLAG_HOLD_BACKWARD = 0x0800;
constexpr uint16_t FLAG_RAW = 0x4000;

struct parsed_equation_part {
  std::deque<parsed_equation> equations;   // the written one first, then hidden ones
  uint16_t flags = 0;                      // variable flags the text asks for
  std::vector<std::string> elements;       // names a range definition lists as elements
  std::vector<std::string> hidden_lookups; // hidden variables that are lookups
  // Names a test input or a constraint calls: with one argument (a lookup,
  // if the model defines it) and with any other count (no function known).
  std::vector<std::string> check_calls;
  std::vector<std::string> unknown_functions;
};

// What the parser needs to know about the rest of the model.
struct equation_context {
  std::set<std::string> macros;           // macro names, normalized (normalized_name)
  std::set<std::string> hidden_names;     // hidden lookup names used so far, normalized
};

// Parses the equation part that starts on line `line`. False, with the errors
// added to `errors`, when it is malformed.
bool parse_equation_part(const std::string& text, int line, equation_context* context,
                         parsed_equation_part* out, std::vector<build_error>* errors);

}  // namespace model_builder
