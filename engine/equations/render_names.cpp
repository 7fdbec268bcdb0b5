/*
 * Turns variable indices, slot numbers and units entries of a model into readable text. A slot
 * lookup searches the variable list for the span that covers the slot and passes the offset to
 * element_name, which splits it into subscripts by the descriptor's strides. Those names share one
 * static buffer, whereas units entries come back as strings of their own and units expressions go
 * straight to the output routine. Display-name calls may move the model's blocks, so what is
 * needed from a block is copied before such a call.
 */
#include "engine/equations/render_names.h"

#include <cstring>
#include <vector>

#include "engine/equations/render_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"

namespace {

constexpr int MSG_UNKNOWN_ELEMENT = 558;

// Subscript descriptor: 27 words.
constexpr uint32_t DESCRIPTOR_WORDS = 27;
constexpr uint32_t DESC_ELEMENT_COUNT = 1;
// Three runs of eight words follow one another: sizes in 2 to 9, strides in 10 to 17, families in
// 18 to 25. DESC_MAX_DIMENSIONS must match that length.
constexpr uint32_t DESC_SIZES = 2;
constexpr uint32_t DESC_STRIDES = 10;
constexpr uint32_t DESC_FAMILIES = 18;
constexpr uint32_t DESC_DIMENSIONS_WORD = 26;  // low half: dimension count, high half: mask count
constexpr uint32_t DESC_MAX_DIMENSIONS = 8;
constexpr uint32_t FIRST_DESCRIPTOR = 5;

char element_buffer[ELEMENT_NAME_BUFFER_BYTES];

// The descriptor words of a variable, or null when its descriptor is not a
// whole item of the descriptor store.
const uint32_t* variable_descriptor(model_db model, int32_t variable) {
  if (!model_valid_index(model, variable)) return nullptr;
  // Nothing vouches for this index until the range test below, which adds in 64 bits: in 32 bits
  // 0xFFFFFFF0 + 27 would wrap to 11 and pass.
  uint32_t index = var_record(model, variable)[VR_DESCRIPTOR];
  const uint32_t* m = hblock_words(model);
  const uint32_t* w = m ? hblock_words(m[MDB_DESCRIPTORS]) : nullptr;
  // An append block: the scalar descriptor is the first, at word 5.
  if (!w || index < FIRST_DESCRIPTOR || uint64_t{index} + DESCRIPTOR_WORDS > w[HB_USED_WORD]) return nullptr;
  // Points into the store's block itself, so it must not be used after a call that may move
  // blocks.
  return w + index;
}

uint32_t dimension_count(const uint32_t* descriptor) {
  // Capped because a ninth stride would be read from word 18, which is already the first family.
  uint32_t n = descriptor[DESC_DIMENSIONS_WORD] & 0xFFFFu;
  return n > DESC_MAX_DIMENSIONS ? DESC_MAX_DIMENSIONS : n;
}

// Slots a variable takes: its descriptor's element count, 1 without one.
int64_t element_count(model_db model, int32_t variable) {
  const uint32_t* descriptor = variable_descriptor(model, variable);
  // A stored count of 0 also becomes 1, so the variable still covers its own slot in
  // slot_owner_name.
  return descriptor && descriptor[DESC_ELEMENT_COUNT] ? descriptor[DESC_ELEMENT_COUNT] : 1;
}

bool is_value_kind(uint8_t kind) { return kind >= 1 && kind <= 25; }

const char* slot_owner_name(model_db model, int32_t slot, bool (*kind_fits)(uint8_t)) {
  const int32_t* list = variable_list(model);
  int32_t count = variable_count(model);
  for (int32_t i = 0; list && i < count; ++i) {
    int32_t v = list[i];
    // The kind is tested before the slot, because the same number can stand for a value, a lookup
    // or a text slot.
    if (!model_valid_index(model, v) || !kind_fits(var_kind_of(model, v))) continue;
    // Widened to 64 bits so that first + n cannot overflow. With first 10 and 6 elements, slot 13
    // is element 3.
    int64_t first = static_cast<int32_t>(var_record(model, v)[VR_SLOT]);
    int64_t n = element_count(model, v);
    if (slot >= first && slot < first + n) return element_name(model, v, static_cast<int32_t>(slot - first));
  }
  const char* text = message_text(MSG_UNKNOWN_ELEMENT);
  return text ? text : "";
}

void copy_to_element_buffer(const std::string& text) {
  // text[n] is the first byte dropped. If it continues a character, n moves back to that
  // character's lead byte and the whole character goes: one at bytes 510 to 512 leaves 510 bytes.
  size_t n = text.size();
  if (n >= ELEMENT_NAME_BUFFER_BYTES) {
    n = ELEMENT_NAME_BUFFER_BYTES - 1;
    // Never end inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  }
  std::memcpy(element_buffer, text.data(), n);
  element_buffer[n] = 0;
}

const char* const* marked_names = nullptr;
int32_t marked_count = 0;

const char* marked_name_entry(int32_t entry) {
  return entry >= 0 && entry < marked_count ? marked_names[entry] : nullptr;
}

std::string unit_display_name(model_db model, uint32_t symbol) {
  return variable_display_name(model, static_cast<int32_t>(symbol), NAME_QUOTES_KEEP);
}

}  // namespace

const char* element_name(model_db model, int32_t variable, int32_t element) {
  // Fetched before the descriptor pointer, which this call could otherwise leave stale.
  std::string text = variable_display_name(model, variable, NAME_QUOTES_KEEP);
  const uint32_t* descriptor = variable_descriptor(model, variable);
  uint32_t dimensions = descriptor ? dimension_count(descriptor) : 0;
  if (dimensions > 0) {
    // Copy what is needed: display names may move the model's blocks.
    std::vector<uint32_t> strides, families;
    for (uint32_t d = 0; d < dimensions; ++d) {
      strides.push_back(descriptor[DESC_STRIDES + d]);
      families.push_back(descriptor[DESC_FAMILIES + d]);
    }
    int64_t rest = element < 0 ? 0 : element;
    text += '[';
    for (uint32_t d = 0; d < dimensions; ++d) {
      if (d > 0) text += ',';
      // Each stride divides what the earlier ones left: strides 3 and 1 split element 5 into
      // positions 1 and 2, counted from 0. A stride of 0 is taken as 1 to avoid dividing by zero.
      int64_t stride = strides[d] ? strides[d] : 1;
      int64_t position = rest / stride;
      rest %= stride;
      std::vector<int32_t> elements = range_elements(model, static_cast<int32_t>(families[d]));
      if (position < static_cast<int64_t>(elements.size()))
        text += variable_display_name(model, elements[static_cast<size_t>(position)], NAME_QUOTES_KEEP);
      else
        text += '?';
    }
    text += ']';
  }
  copy_to_element_buffer(text);
  return element_buffer;
}

const char* value_offset_name(model_db model, int32_t slot) { return slot_owner_name(model, slot, is_value_kind); }
const char* lookup_offset_name(model_db model, int32_t slot) {
  return slot_owner_name(model, slot, [](uint8_t kind) { return kind == KIND_LOOKUP; });
}
const char* text_offset_name(model_db model, int32_t slot) {
  return slot_owner_name(model, slot, [](uint8_t kind) { return kind == KIND_TEXT; });
}

std::string units_entry_text(model_db model, uint32_t units) {
  const uint32_t* m = hblock_words(model);
  const uint32_t* w = m && units ? hblock_words(m[MDB_UNITS]) : nullptr;
  // Both header words must lie within the store before the counts are read from the second.
  if (!w || units < CB_FIRST_ITEM || uint64_t{units} + 2 > w[HB_CAPACITY_WORD]) return "";
  // The low half counts numerators and the high half denominators: 0x00020001 gives "a/(b*c)".
  uint32_t numerators = w[units + 1] & 0xFFFFu;
  uint32_t denominators = w[units + 1] >> 16;
  // The names must lie inside the entry's own item.
  uint64_t item_words = cb_size(w, units) / 4;
  if (uint64_t{numerators} + denominators + 2 > item_words ||
      uint64_t{units} + 2 + numerators + denominators > w[HB_CAPACITY_WORD])
    return "";
  // Copied because looking up the first name may move the block that w points into.
  std::vector<uint32_t> symbols(w + units + 2, w + units + 2 + numerators + denominators);
  std::string text;
  for (uint32_t i = 0; i < numerators; ++i) text += (i ? "*" : "") + unit_display_name(model, symbols[i]);
  if (numerators == 0) text = "1";
  if (denominators > 0) {
    text += '/';
    if (denominators > 1) text += '(';
    for (uint32_t i = 0; i < denominators; ++i)
      text += (i ? "*" : "") + unit_display_name(model, symbols[numerators + i]);
    if (denominators > 1) text += ')';
  }
  return text;
}

void print_units(model_db model, uint32_t units) {
  std::string text = units_entry_text(model, units);
  // Passed through "%s" so that a percent sign in a unit name is not read as a format.
  if (!text.empty()) render_output("%s", text.c_str());
}

void print_units_expression(model_db model, const expr_span& span, const expr_node* node) {
  while (node && expr_node_inside(span, node)) {
    uint16_t code = node_code(node);
    switch (code) {
      case NC_PAREN:
        render_output("(");
        print_units_expression(model, span, node_first_child_in(span, node));
        render_output(")");
        return;
      case NC_SUBTRACT:
      case NC_MULTIPLY:
      case NC_DIVIDE:
        // An operator's left operand is its child and its right operand its sibling. The left one
        // recurses and the right one continues the loop, so a multiply over a, followed by a
        // divide over b, followed by c, prints "a*b/c".
        print_units_expression(model, span, node_first_child_in(span, node));
        render_output("%s", code == NC_SUBTRACT ? "-" : code == NC_MULTIPLY ? "*" : "/");
        node = node_next_sibling_in(span, node);
        continue;
      case NC_REFERENCE:
        render_output("%s", variable_display_name(model, node_symbol(node), NAME_QUOTES_KEEP));
        return;
      case NC_MARKED_156: {
        // The quoting mode is shared by all display names, so it is changed for this one name and
        // put back before returning.
        int32_t saved = display_name_quoting;
        display_name_quoting = 1;
        render_output("%s", variable_display_name(model, node_symbol(node), NAME_QUOTES_KEEP));
        display_name_quoting = saved;
        return;
      }
      default:
        report_message(LEVEL_INTERNAL, "%d macronot", code);
        return;
    }
  }
}

render_marked_names::render_marked_names(const char* const* names, int32_t count)
    : saved_names_(marked_names), saved_count_(marked_count), saved_routine_(display_marked_name) {
  // Only the pointer is kept, so the caller's table must outlive the scope. A null table gets a
  // count of 0, which makes marked_name_entry refuse every index before touching it.
  marked_names = names;
  marked_count = names ? count : 0;
  display_marked_name = marked_name_entry;
}

render_marked_names::~render_marked_names() {
  // Puts back what was active when this scope began, so nested scopes must end innermost first.
  marked_names = saved_names_;
  marked_count = saved_count_;
  display_marked_name = saved_routine_;
}
