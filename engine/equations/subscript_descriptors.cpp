// Subscript descriptors: found by their list of families, shared by every
// variable with the same dimensions.
#include "engine/equations/subscript_descriptors.h"

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

// Assembles the value low byte first, whatever the byte order of the machine. Word 26 of a
// descriptor holds two such counts, dimensions at byte 104 and masks at byte 106.
uint16_t read16(const uint32_t* d, uint32_t byte) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(d) + byte;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
// Writes only its own two bytes, so setting one count leaves the other half of the word alone.
void write16(uint32_t* d, uint32_t byte, uint16_t value) {
  uint8_t* b = reinterpret_cast<uint8_t*>(d) + byte;
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
}

// Every walk starts at SCALAR_DESCRIPTOR, so the scalar item has to be the first allocation in a
// new store.
handle_block descriptor_store(model_db model) {
  handle_block store = model_word_of(model, MDB_DESCRIPTORS);
  if (hblock_words(store)) return store;
  // A model without a store gets one with its scalar descriptor.
  store = hblock_create(DESCRIPTOR_ITEM_BYTES, 0, false);
  uint32_t scalar = hblock_alloc(store, DESCRIPTOR_ITEM_BYTES, false);
  hblock_words(store)[scalar + DW_COUNT] = 1;
  model_set_block(model, MDB_DESCRIPTORS, store);
  return store;
}

// The new item is linked behind `last`, which must be the end of the chain, or the descriptors
// after it would be lost. Zeroing makes its next word 0, the new end.
uint32_t append_descriptor(model_db model, uint32_t last) {
  handle_block store = descriptor_store(model);
  uint32_t at = hblock_alloc(store, DESCRIPTOR_ITEM_BYTES, false);
  // Taken after the allocation, because growing the store may move its words.
  uint32_t* w = hblock_words(store);
  for (uint32_t i = 0; i < DESCRIPTOR_WORDS; ++i) w[at + i] = 0;
  if (last) w[last + DW_NEXT] = at;
  return at;
}

// Walks the chain; calls `visit` for each descriptor until it answers true.
// Returns the descriptor it stopped at, or 0 with `last` the chain's end.
// A chain that leaves the store or runs in a circle is reported.
template <class F>
uint32_t walk_descriptors(model_db model, uint32_t* last, bool* broken, F&& visit) {
  *last = 0;
  *broken = false;
  const uint32_t* w = hblock_words(descriptor_store(model));
  // An upper bound on the items that fit in the used words, so a walk of more steps must have met
  // some descriptor twice.
  uint32_t limit = w[HB_USED_WORD] / DESCRIPTOR_WORDS + 1;
  uint32_t at = SCALAR_DESCRIPTOR;
  for (uint32_t steps = 0; at; ++steps) {
    subscript_descriptor d;
    if (steps > limit || !read_subscript_descriptor(model, at, &d)) {
      report_message(LEVEL_INTERNAL, "Bad subscript descriptor chain at %u", at);
      *broken = true;
      return 0;
    }
    if (visit(d)) return at;
    *last = at;
    at = d.next;
  }
  return 0;
}

}  // namespace

namespace {

// The words of the descriptor at word `at`, or null when none fits there.
const uint32_t* descriptor_words(model_db model, uint32_t at) {
  // Reads the model word directly, so looking up a descriptor does not create a store. The sum is
  // formed in 64 bits so that a large `at` cannot wrap past the bound.
  const uint32_t* w = hblock_words(model_word_of(model, MDB_DESCRIPTORS));
  if (!w || at < HBLOCK_HEADER_WORDS) return nullptr;
  uint64_t used = w[HB_USED_WORD];
  if (used > w[HB_CAPACITY_WORD] || uint64_t{at} + DESCRIPTOR_WORDS > used) return nullptr;
  return w + at;
}

}  // namespace

uint32_t subscript_descriptor_elements(model_db model, uint32_t at) {
  const uint32_t* d = descriptor_words(model, at);
  if (!d || read16(d, DESCRIPTOR_DIMENSIONS_BYTE) > MAX_DIMENSIONS || read16(d, DESCRIPTOR_MASK_COUNT_BYTE) != 0 ||
      d[DW_COUNT] == 0)
    return 1;
  return d[DW_COUNT];
}

// For a mask the same words mean something else: `count` is the parent and `families` its symbols,
// while `sizes` and `strides` overlap the listed element numbers and are no dimensions.
bool read_subscript_descriptor(model_db model, uint32_t at, subscript_descriptor* out) {
  const uint32_t* d = descriptor_words(model, at);
  if (!d) return false;
  out->at = at;
  out->next = d[DW_NEXT];
  out->count = d[DW_COUNT];
  for (int i = 0; i < MAX_DIMENSIONS; ++i) {
    out->sizes[i] = d[DW_SIZES + i];
    out->strides[i] = d[DW_STRIDES + i];
    out->families[i] = static_cast<int32_t>(d[DW_FAMILIES + i]);
  }
  out->dimensions = read16(d, DESCRIPTOR_DIMENSIONS_BYTE);
  out->mask_count = read16(d, DESCRIPTOR_MASK_COUNT_BYTE);
  return out->dimensions <= MAX_DIMENSIONS;
}

uint32_t find_subscript_descriptor(model_db model, int32_t dimensions, const int32_t* symbols, uint32_t parent) {
  if (dimensions == 0) return SCALAR_DESCRIPTOR;
  if (dimensions < 0 || dimensions > MAX_DIMENSIONS || !model_parts_of(model)) return 0;
  uint32_t last = 0;
  bool broken = false;
  if (parent) {
    subscript_descriptor p;
    if (!read_subscript_descriptor(model, parent, &p) || p.is_mask() || p.dimensions != dimensions) return 0;
    // A mask is shared only when parent and symbols agree position by position. A range and one of
    // its elements thus give different masks, though their family is the same.
    uint32_t found = walk_descriptors(model, &last, &broken, [&](const subscript_descriptor& d) {
      if (!d.is_mask() || d.count != parent || d.dimensions != dimensions) return false;
      for (int32_t i = 0; i < dimensions; ++i)
        if (d.families[i] != symbols[i]) return false;
      return true;
    });
    if (found || broken) return found;
    uint32_t at = append_descriptor(model, last);
    uint32_t* d = hblock_words(model_word_of(model, MDB_DESCRIPTORS)) + at;
    d[DW_PARENT] = parent;
    // mark_mask_elements works from the list descriptor, so the parent, symbols and dimension
    // count are stored before it is called.
    for (int32_t i = 0; i < dimensions; ++i) d[DW_SYMBOLS + i] = static_cast<uint32_t>(symbols[i]);
    write16(d, DESCRIPTOR_DIMENSIONS_BYTE, static_cast<uint16_t>(dimensions));
    std::vector<uint8_t> map(p.count, 0);
    int32_t marked = mark_mask_elements(model, at, parent, map.data(), p.count);
    d = hblock_words(model_word_of(model, MDB_DESCRIPTORS)) + at;
    write16(d, DESCRIPTOR_MASK_COUNT_BYTE, static_cast<uint16_t>(marked));
    // Only the lowest 15 flat numbers are listed; with 20 marked elements the mask count says 20
    // and the last 5 are not listed.
    int32_t listed = 0;
    for (uint32_t flat = 0; flat < p.count && listed < MASK_LISTED_ELEMENTS; ++flat)
      if (map[flat]) d[DW_MARKED + listed++] = flat;
    return at;
  }

  int32_t families[MAX_DIMENSIONS] = {};
  uint32_t sizes[MAX_DIMENSIONS] = {};
  for (int32_t i = 0; i < dimensions; ++i) {
    families[i] = family_head_of(model, symbols[i]);
    int32_t n = range_element_count(model, families[i]);
    sizes[i] = n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  // The total must fit a signed 32-bit number: two families of 50000 elements give 2500000000,
  // above 2147483647, and are refused.
  uint64_t total = 1;
  for (int32_t i = 0; i < dimensions; ++i) total *= sizes[i];
  if (total > 0x7FFFFFFFu) {
    report_message(LEVEL_INTERNAL, "Subscript descriptor of %llu elements", static_cast<unsigned long long>(total));
    return 0;
  }
  // Stops at a descriptor with the same families or at a cleared one, whose item is then taken
  // over.
  uint32_t found = walk_descriptors(model, &last, &broken, [&](const subscript_descriptor& d) {
    if (d.is_mask() || d.at == SCALAR_DESCRIPTOR) return false;
    if (d.count == 0) return true;  // free: cleared by the compile pass
    if (d.dimensions != dimensions) return false;
    for (int32_t i = 0; i < dimensions; ++i)
      if (d.families[i] != families[i]) return false;
    return true;
  });
  if (broken) return 0;
  uint32_t at = found ? found : append_descriptor(model, last);
  uint32_t* d = hblock_words(model_word_of(model, MDB_DESCRIPTORS)) + at;
  uint32_t stride = 1;
  // Runs backwards so that the last dimension varies fastest. Sizes 3 and 4 give strides 4 and 1,
  // and positions (2, 3) have flat number 2 * 4 + 3 = 11. Unused dimensions are zeroed, which also
  // wipes what a former mask left in a reused item.
  for (int32_t i = MAX_DIMENSIONS - 1; i >= 0; --i) {
    bool used = i < dimensions;
    d[DW_FAMILIES + i] = used ? static_cast<uint32_t>(families[i]) : 0;
    d[DW_SIZES + i] = used ? sizes[i] : 0;
    d[DW_STRIDES + i] = used ? stride : 0;
    if (used) stride *= sizes[i];
  }
  d[DW_COUNT] = static_cast<uint32_t>(total);
  write16(d, DESCRIPTOR_DIMENSIONS_BYTE, static_cast<uint16_t>(dimensions));
  write16(d, DESCRIPTOR_MASK_COUNT_BYTE, 0);
  return at;
}

// The next words stay, so the chain remains whole and its items can be refilled. A cleared mask no
// longer counts as a mask, so only a search for an ordinary descriptor can take its item. The
// scalar one is skipped because it is handed out without a search.
void reset_subscript_descriptors(model_db model) {
  uint32_t last = 0;
  bool broken = false;
  std::vector<uint32_t> all;
  walk_descriptors(model, &last, &broken, [&](const subscript_descriptor& d) {
    if (d.at != SCALAR_DESCRIPTOR) all.push_back(d.at);
    return false;
  });
  uint32_t* w = hblock_words(model_word_of(model, MDB_DESCRIPTORS));
  for (uint32_t at : all) {
    w[at + DW_COUNT] = 0;
    write16(w + at, DESCRIPTOR_MASK_COUNT_BYTE, 0);
  }
}
