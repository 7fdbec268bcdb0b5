#pragma once
// Subscript descriptors (model word 14): one 108-byte item per distinct list
// of dimensions, chained from the scalar descriptor at word 5.
//   word 0       next descriptor (0 ends the chain)
//   word 1       element count                 | mask: the parent descriptor
//   words 2-9    size of each dimension        | mask: word 2 the byte map (not
//                                              |   stored; see mask_byte_map),
//                                              |   words 3-17 the first 15 named
//                                              |   flat element numbers
//   words 10-17  stride of each dimension
//   words 18-25  family range of each dimension | mask: the list's own symbols
//   bytes 104-105 dimension count (at most 8), bytes 106-107 mask count (0 for
//   an ordinary descriptor, else the number of elements the mask names).
// The flat element number of an element is the sum over the dimensions of
// its position in the family times the stride.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"

constexpr uint32_t DESCRIPTOR_WORDS = 27;
constexpr uint32_t DESCRIPTOR_ITEM_BYTES = 108;
constexpr uint32_t SCALAR_DESCRIPTOR = 5;
constexpr int32_t MAX_DIMENSIONS = 8;
constexpr int32_t MAX_MASK_ELEMENTS = 32000;
constexpr int32_t MASK_LISTED_ELEMENTS = 15;

enum descriptor_word : uint32_t {
  DW_NEXT = 0,
  DW_COUNT = 1,
  DW_PARENT = 1,
  DW_SIZES = 2,
  DW_MAP = 2,
  DW_MARKED = 3,
  DW_STRIDES = 10,
  DW_FAMILIES = 18,
  DW_SYMBOLS = 18,
};
constexpr uint32_t DESCRIPTOR_DIMENSIONS_BYTE = 104;
constexpr uint32_t DESCRIPTOR_MASK_COUNT_BYTE = 106;

// A checked copy of one descriptor.
struct subscript_descriptor {
  uint32_t at = 0;
  uint32_t next = 0;
  uint32_t count = 0;   // element count; the parent of a mask
  uint32_t sizes[MAX_DIMENSIONS] = {};
  uint32_t strides[MAX_DIMENSIONS] = {};
  int32_t families[MAX_DIMENSIONS] = {};  // the symbols of a mask
  uint16_t dimensions = 0;
  uint16_t mask_count = 0;
  bool is_mask() const { return mask_count != 0; }
};

// The descriptor at word `at` of the store; false when none fits there or its
// dimension count is above 8.
bool read_subscript_descriptor(model_db model, uint32_t at, subscript_descriptor* out);
// The element count of the descriptor at word `at` without reading it whole:
// 1 where read_subscript_descriptor fails, for a mask and for a count of 0.
uint32_t subscript_descriptor_elements(model_db model, uint32_t at);

// The descriptor of a dimension list (ranges or elements; each stands for its
// family), created when new; with a parent, the mask descriptor of an
// ":EXCEPT:" list under it. 0 when it cannot be made (reported).
uint32_t find_subscript_descriptor(model_db model, int32_t dimensions, const int32_t* symbols, uint32_t parent);

// Sets to 1 the byte of every flat element, numbered by the target's strides,
// that the list descriptor's symbols cover (an element fixes its position, a
// range runs over its elements, the last dimension fastest). `map_bytes` is
// the length of the map; elements beyond it are not marked. Returns the
// number of bytes set, at most 32000.
int32_t mark_mask_elements(model_db model, uint32_t list_descriptor, uint32_t target_descriptor, uint8_t* map,
                           uint32_t map_bytes);

// The byte map of a mask descriptor, one byte per element of its parent
// (rebuilt: the stored map word means nothing). Empty for no mask.
std::vector<uint8_t> mask_byte_map(model_db model, uint32_t mask);

// Clears the element count and mask count of every descriptor after the
// scalar one, so that the next checks find, refill or rebuild them.
void reset_subscript_descriptors(model_db model);
