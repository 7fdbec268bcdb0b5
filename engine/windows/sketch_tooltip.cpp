// The sketch's tooltips: hover tracking and the text of a variable.
#include "engine/windows/sketch_tooltip.h"

#include <cstdlib>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/units_values.h"
#include "engine/foundation/number_format.h"
#include "engine/simulation/command.h"
#include "engine/foundation/text_names.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_node.h"

namespace {

// The result points into the model's comment block, so a caller that edits the text must copy it
// first. Index 0 means the variable has no comment.
const char* comment_text(model_db model, int32_t variable) {
  uint32_t index = var_record(model, variable)[VR_COMMENT];
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  if (index == 0 || comments == 0) return "";
  return hblock_at(comments, index);
}

// Levels and auxiliaries (and the Flexitune set's variables) show their
// behaviour while Flexitune runs or the display is on.
bool sketch_tooltip_graph(sketch_fields* sk, int32_t variable, tooltip_reply* reply) {
  if (!sketch_shows_behaviour(sk)) return false;
  int32_t slot = -1;
  int kind = variable_state_kind(sk, variable, &slot);
  auto flag = sketch_behaviour_links.flexitune_slot_flag;
  // Kinds 1 to 21 always pass; kinds 22 to 25 pass only when the Flexitune flag of their slot is
  // 2. A kind of 23 with flag 0 falls back to the text.
  if (kind == 0 || !((flag && kind <= 25 && flag(slot) == 2) || kind <= 21)) return false;
  // One block per sketch, allocated at the first graph and then reused, so each new graph
  // overwrites the data of the one before.
  if (!sk->behaviour_block) sk->behaviour_block = std::calloc(1, sizeof(behaviour_graph_block));
  auto* block = static_cast<behaviour_graph_block*>(sk->behaviour_block);
  if (!block) return false;
  *block = behaviour_graph_block{sk->model, variable, slot};
  reply->drawing_record = block;
  reply->owner_drawn = 1;
  return true;
}

// A subscripted constant's element shown and its current value, before the
// comment: "[north] = 12 ".
std::string constant_element_text(sketch_fields* sk, int32_t variable) {
  // Gives "" for anything but a subscripted constant, so the caller can put the result in front of
  // the comment unconditionally.
  int32_t slot = -1;
  if (variable_state_kind(sk, variable, &slot) != KIND_CONSTANT) return "";
  uint32_t descriptor = var_record(sk->model, variable)[VR_DESCRIPTOR];
  if (descriptor == 0 || descriptor == SCALAR_DESCRIPTOR) return "";
  const char* full = value_offset_name(sk->model, slot);
  const char* name = var_name(sk->model, variable);
  if (!full || !name) return "";
  std::string element = full;
  // The element is what follows the variable's own name: "cost[north]" less the 4 characters of
  // "cost" leaves "[north]".
  size_t own = std::char_traits<char>::length(name);
  element = element.size() > own ? element.substr(own) : std::string();
  std::string value = format_number_text(command_value(full), 1, nullptr);
  return (element.empty() ? std::string() : element + " ") + "= " + value + " ";
}

}  // namespace

std::string sketch_tooltip_text(model_db model, int32_t variable) {
  if (!model || !model_valid_index(model, variable)) return "";
  std::vector<char> comment;
  const char* stored = comment_text(model, variable);
  // Copied with its NUL because collapse_blanks works in place and the model's comment must stay
  // as stored.
  comment.assign(stored, stored + std::char_traits<char>::length(stored) + 1);
  collapse_blanks(comment.data());
  std::string units;
  if (uint32_t entry = var_record(model, variable)[VR_UNITS])
    if (const char* u = units_text(model, entry)) units = u;
  std::string text = comment.data();
  if (text.empty()) return units;
  if (!units.empty()) text += " (" + units + ")";
  return text;
}

// The signed casts keep positions left of or above the surface negative. The object number is read
// from under_cursor after the hit test, and sketch_tooltip_reply reads the same field later.
int sketch_hover(HWND surface, output_record* record, LPARAM point) {
  if (!record) return 0;
  sketch_fields* sk = sketch_of(record);
  int zoom = sk->zoom > 0 ? sk->zoom : 100;
  int32_t x = device_to_sketch(static_cast<int16_t>(LOWORD(point)), zoom, sk->scroll_x);
  int32_t y = device_to_sketch(static_cast<int16_t>(HIWORD(point)), zoom, sk->scroll_y);
  if (sk->view && hit_test_sketch_object(sk, 0, x, y, true))
    tooltip_track(surface, sk->under_cursor, 1);
  else
    tooltip_track(surface, 0, 0);
  return 0;
}

int sketch_tooltip_reply(HWND, output_record* record, tooltip_reply* reply) {
  if (!record || !reply) return 0;
  sketch_fields* sk = sketch_of(record);
  if (!sk->model || !sk->view || !sk->under_cursor) return 0;
  const uint8_t* r = sketch_object(sk->view, sk->under_cursor);
  if (!r || r[2] != SK_VARIABLE) return 0;
  // The tooltip goes below the object's lower left corner.
  int zoom = sk->zoom > 0 ? sk->zoom : 100;
  reply->anchored = 1;
  // Centre less half width and centre plus half height, zoomed and then scrolled. For x 200, half
  // width 40, zoom 150 and scroll 30 this is 160 * 150 / 100 - 30 = 210.
  reply->anchor_x = (sk16(r, 8) - sk16(r, 12)) * zoom / 100 - sk->scroll_x;
  reply->anchor_y = (sk16(r, 10) + sk16(r, 14)) * zoom / 100 - sk->scroll_y;
  // A graph replaces the text altogether, so this comes before any text is built.
  if (sketch_tooltip_graph(sk, sk32(r, 4), reply)) return 1;
  // The text outlives the reply: the tooltip measures and paints it later.
  static std::string text;
  // Assigning here ends the life of the text handed out by the previous reply.
  text = sketch_shows_behaviour(sk) ? constant_element_text(sk, sk32(r, 4)) : std::string();
  text += sketch_tooltip_text(sk->model, sk32(r, 4));
  // The anchor fields are already filled at this point, so only the result tells the caller that
  // there is no tooltip.
  if (text.empty()) return 0;
  reply->text = text.c_str();
  reply->wrap = 1;
  return 1;
}
