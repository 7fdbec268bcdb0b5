// The checks of a model read from a file: every index that a variable record,
// an expression record or a token string holds must name an item of its store
// (or a variable record) before anything follows it.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/equation_view.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/expr_checks.h"
#include "engine/foundation/expr_tree_check.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_file_internal.h"

namespace {

constexpr uint32_t UNITS_ENTRY_BYTES = 12;
constexpr uint32_t DESCRIPTOR_BYTES = 108;

// Built-in functions keep argument counts in words 5, 6, 10 and 11.
bool builtin_kind(uint8_t kind) {
  switch (kind) {
    case KIND_FUNCTION_143:
    case KIND_FUNCTION_145:
    case KIND_FUNCTION_146:
    case KIND_FUNCTION_147:
    case KIND_FUNCTION_148:
    case KIND_FUNCTION_159:
    case KIND_FUNCTION_160:
    case KIND_FUNCTION_161:
    case KIND_FUNCTION_163:
      return true;
    default:
      return false;
  }
}

bool variable_or_none(const uint32_t* model_words, uint32_t index) {
  return index == 0 || model_record_at(model_words, static_cast<int32_t>(index));
}

// What the walk of a record's nodes does with a node, by its code, besides
// following its sibling: one table, so that a node costs a look-up and the
// tests its flags ask for. Beside the file check proper, the walk finds
// whether the chain check's walk would pass every node too (a node of a
// code with a walk of its own, or a symbol that names no variable with a
// name, does not).
enum node_flag : uint8_t {
  NODE_HAS_CHILD = 1,       // codes below 130: the second word is the child offset
  NODE_HAS_TEXT = 2,        // a text literal lies behind the node
  NODE_IS_SYMBOL = 4,       // the chain check's walk asks for a variable record with a name
  NODE_NAMES_VARIABLE = 8,  // the operand must be 0 or a variable record (the token strings
                            // carry the others as plain operands: they may hold something else)
  NODE_WALKS_OWN = 16,      // a code no node uses or a pass-through node: the chain check walks it itself
};
// Codes beyond the byte share the last entry: they carry an operand and
// have no walk the chain check takes.
constexpr uint32_t NODE_FLAGS_BEYOND = 256;
struct node_flag_table {
  uint8_t of[NODE_FLAGS_BEYOND + 1] = {};
  node_flag_table() {
    of[NODE_FLAGS_BEYOND] = NODE_WALKS_OWN;
    for (uint32_t code = 0; code < NODE_FLAGS_BEYOND; ++code) {
      const node_class cls = node_code_class(code);
      uint8_t flags = code < NODE_FIRST_OPERAND_CODE ? NODE_HAS_CHILD : 0;
      if (code == NC_TEXT) flags |= NODE_HAS_TEXT;
      if (cls == NODE_UNUSED || code == NC_COMMENT || code == NC_IGNORE)
        flags |= NODE_WALKS_OWN;
      else if (cls == NODE_SYMBOL)
        flags |= NODE_IS_SYMBOL;
      if (cls == NODE_SYMBOL && node_token_form(code) != TOKEN_OPERAND) flags |= NODE_NAMES_VARIABLE;
      of[code] = flags;
    }
  }
};
const node_flag_table node_flags;

// The codes of the tokens that carry a variable index, as the token
// strings' check steps over them.
struct index_token_table {
  bool of[256] = {};
  index_token_table() {
    for (uint32_t code = 0; code < 256; ++code) {
      const token_form form = node_token_form(code);
      of[code] = form == TOKEN_INDEX || form == TOKEN_MARKED_INDEX;
    }
  }
};
const index_token_table index_token_codes;

enum tree_verdict : uint8_t { TREE_FAULT, TREE_SOUND, TREE_WALKED };

// A link of node `number` points forward and stays inside the record:
// offsets 1 .. `ahead` (the nodes behind it), tested at once.
inline bool link_inside(int32_t offset, uint32_t ahead) { return static_cast<uint32_t>(offset) - 1 < ahead; }

// Marks of the nodes a walk reached, and the last one marked: bytes cleared
// for the walk, or a word a node holding the number of the walk that
// reached it (never cleared between walks).
struct byte_marks {
  uint8_t* at;
  uint32_t last = 0;
  bool has(uint32_t node) const { return at[node] != 0; }
  void set(uint32_t node) {
    at[node] = 1;
    last = std::max(last, node);
  }
};
struct walk_marks {
  uint32_t* at;
  uint32_t walk;
  uint32_t last = 0;
  bool has(uint32_t node) const { return at[node] == walk; }
  void set(uint32_t node) {
    at[node] = walk;
    last = std::max(last, node);
  }
};
// The marks of a record of at most 64 nodes, one bit a node, in a register:
// a node's bit is cleared as the walk comes to it, so the bits left are the
// nodes reached and not yet walked, the lowest of them the next node.
// Links point forward: a node a link targets lies beyond the node walked,
// where a bit still set is a node reached before.
struct bit_marks {
  uint64_t waiting = 1;
  bool has(uint32_t node) const { return (waiting >> node) & 1; }
  void set(uint32_t node) { waiting |= uint64_t{1} << node; }
};
constexpr uint32_t BIT_MARKED_NODES = 64;

// The words of walk_marks, kept for every record a check walks: records of
// up to WALK_MARKED_NODES nodes (every record of an item store) take no
// clearing of their own.
constexpr uint32_t WALK_MARKED_NODES = 8192;
struct walk_mark_words {
  std::vector<uint32_t> words = std::vector<uint32_t>(WALK_MARKED_NODES, 0);
  uint32_t walk = 0;
  walk_marks next() {
    if (++walk == 0) {
      std::fill(words.begin(), words.end(), 0);
      walk = 1;
    }
    return {words.data(), walk};
  }
};

// The record starts of record_starts, read where a walk asks for them.
struct record_slots {
  const uint32_t* at;
  size_t size;
  explicit record_slots(const record_starts& records) : at(records.at.data()), size(records.at.size()) {}
  bool has(uint32_t index) const {
    const uint32_t slot = index / VAR_RECORD_WORDS;
    return slot < size && at[slot] == index;
  }
};

// One reached node `number` of a record of `capacity` nodes (`room`
// bytes): its links marked in `reached`, its text and its symbol tested;
// false at a fault. `walked` is cleared when the chain check's walk would
// not pass the node.
template <class Marks>
inline bool node_sound(const uint32_t* record, uint32_t room, uint32_t capacity, uint32_t number, Marks& reached,
                       bool& walked, const record_slots& records, const uint32_t* model_words) {
  const uint32_t* node = expr_root(record) + number * EXPR_NODE_WORDS;
  const uint32_t head = node[0];
  const uint32_t field = node[1];
  const uint32_t code = head & 0xFFFFu;
  const uint8_t flags = node_flags.of[std::min(code, NODE_FLAGS_BEYOND)];
  const uint32_t ahead = capacity - 1 - number;
  if (const int32_t sibling = static_cast<int16_t>(head >> 16)) {
    const uint32_t target = number + static_cast<uint32_t>(sibling);
    if (!link_inside(sibling, ahead) || reached.has(target)) return false;
    reached.set(target);
  }
  if (flags & NODE_HAS_CHILD) {
    if (const auto child = static_cast<int32_t>(field)) {
      const uint32_t target = number + field;
      if (!link_inside(child, ahead) || reached.has(target)) return false;
      reached.set(target);
    }
  }
  if (!(flags & ~NODE_HAS_CHILD)) return true;
  if ((flags & NODE_HAS_TEXT) && !expr_text_inside(record, room, number, static_cast<int32_t>(field))) return false;
  if (flags & NODE_WALKS_OWN) walked = false;
  // expr_chain_symbol_sound's test: a variable record with a name.
  if ((flags & NODE_IS_SYMBOL) && !(records.has(field) && model_words[field + VR_NAME] != 0)) {
    walked = false;
    if ((flags & NODE_NAMES_VARIABLE) && field != 0 && !records.has(field)) return false;
  }
  return true;
}

// The record's nodes, as expr_check_walk with shared nodes refused checks
// them (the same links followed, the same text and symbol tests), in one
// pass in node order: TREE_WALKED when the chain check's walk would pass
// every node reached too and the record has at most EXPR_CHAIN_WALK_NODES
// nodes. `room` holds the header and one node at least; `reached` has room
// for every node, none of them marked.
template <class Marks>
tree_verdict record_nodes_sound(const uint32_t* record, uint32_t room, Marks reached, const record_slots& records,
                                const uint32_t* model_words) {
  const uint32_t capacity = (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  reached.set(0);
  bool walked = true;
  for (uint32_t number = 0; number <= reached.last; ++number) {
    if (reached.has(number) && !node_sound(record, room, capacity, number, reached, walked, records, model_words))
      return TREE_FAULT;
  }
  return walked && capacity <= EXPR_CHAIN_WALK_NODES ? TREE_WALKED : TREE_SOUND;
}

// The same for a record of at most BIT_MARKED_NODES nodes: only the nodes
// reached are visited, lowest first; the nodes visited go to `visited`.
tree_verdict small_record_nodes_sound(const uint32_t* record, uint32_t room, const record_slots& records,
                                      const uint32_t* model_words, uint64_t& visited) {
  const uint32_t capacity = (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  bit_marks reached;
  bool walked = true;
  visited = 0;
  while (reached.waiting != 0) {
    const auto number = static_cast<uint32_t>(std::countr_zero(reached.waiting));
    visited |= uint64_t{1} << number;
    reached.waiting &= reached.waiting - 1;
    if (!node_sound(record, room, capacity, number, reached, walked, records, model_words)) return TREE_FAULT;
  }
  return walked ? TREE_WALKED : TREE_SOUND;
}

// What the walk above found of a sound record, by its bytes: the equations
// of a model are a few shapes (the same codes and links, other variables
// and numbers), so a record whose node words equal a shape's, but for the
// operands of its leaves, passes the same walk over the same nodes, and only
// the symbols it names are left to test. A shape is the reached nodes' words
// and a mask of the words the walk reads: every head, the child offset of a
// node that has one; a leaf's operand is read only by the symbol test, which
// is made again for each record (a record with a text is never a shape: its
// text may lie anywhere in the record).
struct record_shape {
  uint32_t room = 0;  // 0: none
  uint32_t nodes = 0;
  bool walked = false;  // no node reached walks its own way (the symbols aside)
  uint32_t symbol_count = 0;
  uint64_t words[BIT_MARKED_NODES];
  uint64_t mask[BIT_MARKED_NODES];
  uint8_t symbol_at[BIT_MARKED_NODES];
  uint8_t symbol_flags[BIT_MARKED_NODES];
  // The equation view of a record of the shape, by node numbers (-1: none),
  // once one was found: the nodes it names follow from the heads and child
  // offsets alone, but for the symbol of `view_named`, which must be the
  // variable's.
  bool view_known = false;
  bool view_whole = false;  // every node of the view is there (none null)
  // The place among the token strings' shapes of the shape the string of a
  // record of this shape fitted last (beyond them: none), looked at first.
  uint8_t string_place = UINT8_MAX;
  uint16_t view_code = 0;
  int16_t view_raw_root = -1, view_root = -1, view_left = -1, view_right = -1, view_named = -1;
};

inline uint64_t node_pair(const uint32_t* record, uint32_t number) {
  uint64_t pair;
  std::memcpy(&pair, expr_root(record) + number * EXPR_NODE_WORDS, sizeof pair);
  return pair;
}

// The shape of a record that passed small_record_nodes_sound having visited
// `visited`; false for one with a text.
bool make_record_shape(const uint32_t* record, uint32_t room, uint64_t visited, record_shape& shape) {
  const uint32_t capacity = (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  shape.room = 0;
  shape.view_known = false;
  shape.string_place = UINT8_MAX;
  shape.nodes = capacity;
  shape.walked = true;
  shape.symbol_count = 0;
  for (uint32_t number = 0; number < capacity; ++number) {
    shape.words[number] = 0;
    shape.mask[number] = 0;
    if (!((visited >> number) & 1)) continue;
    const uint64_t pair = node_pair(record, number);
    const uint32_t code = static_cast<uint32_t>(pair) & 0xFFFFu;
    const uint8_t flags = node_flags.of[std::min(code, NODE_FLAGS_BEYOND)];
    if (flags & NODE_HAS_TEXT) return false;
    if (flags & NODE_WALKS_OWN) shape.walked = false;
    shape.mask[number] = (flags & NODE_HAS_CHILD) ? ~uint64_t{0} : uint64_t{0xFFFFFFFFu};
    shape.words[number] = pair & shape.mask[number];
    if (flags & NODE_IS_SYMBOL) {
      shape.symbol_at[shape.symbol_count] = static_cast<uint8_t>(number);
      shape.symbol_flags[shape.symbol_count] = flags;
      ++shape.symbol_count;
    }
  }
  shape.room = room;
  return true;
}

// The verdict of small_record_nodes_sound on a record of `shape`'s bytes,
// its symbols tested; TREE_FAULT also when the record is not of the shape
// (`fits` false then).
tree_verdict shaped_record_verdict(const uint32_t* record, uint32_t room, const record_shape& shape,
                                   const record_slots& records, const uint32_t* model_words, bool& fits) {
  fits = false;
  if (room != shape.room) return TREE_FAULT;
  uint64_t differ = 0;
  for (uint32_t number = 0; number < shape.nodes; ++number)
    differ |= (node_pair(record, number) & shape.mask[number]) ^ shape.words[number];
  if (differ != 0) return TREE_FAULT;
  fits = true;
  bool walked = shape.walked;
  for (uint32_t i = 0; i < shape.symbol_count; ++i) {
    const uint32_t field = expr_root(record)[shape.symbol_at[i] * EXPR_NODE_WORDS + 1];
    if (!(records.has(field) && model_words[field + VR_NAME] != 0)) {
      walked = false;
      if ((shape.symbol_flags[i] & NODE_NAMES_VARIABLE) && field != 0 && !records.has(field)) return TREE_FAULT;
    }
  }
  return walked ? TREE_WALKED : TREE_SOUND;
}

// A few things met so far, each with two places by a hash of the bytes
// that place it: one is looked for in both, and one met anew takes the
// place of the one of the two met least lately (models of a few kinds of
// equation, met in turn, keep them all).
template <class Item, uint32_t Entries>
struct met_set {
  static_assert(Entries == 16);
  std::vector<Item> at = std::vector<Item>(Entries);
  uint32_t met[Entries] = {};
  uint32_t clock = 0;
  // The two places for `hash`.
  static uint32_t first(uint32_t hash) { return (hash * 0x9E3779B1u) >> 28; }
  static uint32_t second(uint32_t hash) { return ((hash * 0x9E3779B1u) >> 24) & 15; }
  // Item `place` met now.
  void touch(uint32_t place) { met[place] = ++clock; }
  // The place of the two for an item met anew.
  uint32_t place_for(uint32_t hash) const {
    const uint32_t a = first(hash), b = second(hash);
    return met[b] < met[a] ? b : a;
  }
};

using record_shapes = met_set<record_shape, 16>;
inline uint32_t record_shape_hash(const uint32_t* record, uint32_t room) {
  return room * 0x10001u + expr_root(record)[0];
}

// small_record_nodes_sound, by a shape met before where the record is of it.
// The record's shape goes to `used` (null: none).
tree_verdict small_record_verdict(const uint32_t* record, uint32_t room, record_shapes& shapes,
                                  const record_slots& records, const uint32_t* model_words, record_shape*& used) {
  const uint32_t hash = record_shape_hash(record, room);
  for (const uint32_t place : {record_shapes::first(hash), record_shapes::second(hash)}) {
    bool fits = false;
    const tree_verdict shaped = shaped_record_verdict(record, room, shapes.at[place], records, model_words, fits);
    if (fits) {
      shapes.touch(place);
      used = &shapes.at[place];
      return shaped;
    }
  }
  uint64_t visited = 0;
  const tree_verdict verdict = small_record_nodes_sound(record, room, records, model_words, visited);
  used = nullptr;
  if (verdict != TREE_FAULT) {
    const uint32_t place = shapes.place_for(hash);
    if (make_record_shape(record, room, visited, shapes.at[place])) {
      shapes.touch(place);
      used = &shapes.at[place];
    }
  }
  return verdict;
}

// What is known of the items of the equation and token stores, by word
// index, so that an item that many records name is checked once, and a
// chain of expression records that runs in a circle is found. An item
// block's states are its view's marks of where items start (a start stays
// non-zero: the view keeps answering from them).
enum item_state : uint8_t { ITEM_NONE = 0, ITEM_UNCHECKED = 1, ITEM_SOUND = 2, ITEM_IN_CHAIN = 3 };
static_assert(ITEM_SOUND == EXPR_RECORD_LOAD_CHECKED);
// An equation record's state, without the mark of its nodes' walk.
uint8_t item_state_of(uint8_t byte) { return byte & static_cast<uint8_t>(~EXPR_RECORD_LOAD_WALKED); }

struct item_states {
  uint8_t* at = nullptr;
  uint32_t size = 0;
  std::vector<uint8_t> own;  // a plain block's: any index inside its used words may start an item
  void take(store_view& view) {
    if (view.items()) {
      at = view.marks().data();
      size = static_cast<uint32_t>(view.marks().size());
    } else if (view.present()) {
      own.assign(view.used(), ITEM_UNCHECKED);
      at = own.data();
      size = view.used();
    }
  }
};

// Short token strings found sound, by their bytes: the units of many
// variables are the same few strings, each in an item of its own, and the
// check's verdict on a string is a matter of its bytes alone (the records
// its indices may name stay as they are while the model is checked). A
// string whose item holds the very bytes of one kept here is sound. A few
// entries, placed by the item's size and first bytes; a string placed
// where another was takes its place.
struct sound_token_strings {
  static constexpr uint32_t ENTRIES = 16;
  static constexpr uint32_t LONGEST = 32;  // bytes of an item kept
  const uint8_t* bytes[ENTRIES] = {};
  uint32_t room[ENTRIES] = {};
  // `room` at least 2 and at most LONGEST.
  static uint32_t entry(const uint8_t* b, uint32_t room) { return (room * 7 + b[0] + b[1] * 3u) % ENTRIES; }
  bool holds(const uint8_t* b, uint32_t size) const {
    const uint32_t at = entry(b, size);
    return room[at] == size && std::memcmp(bytes[at], b, size) == 0;
  }
  void keep(const uint8_t* b, uint32_t size) {
    const uint32_t at = entry(b, size);
    bytes[at] = b;
    room[at] = size;
  }
};

// The shapes of the token strings met so far (an equation's text names
// other variables, but is often the text of others), placed by the string's
// length and first code.
using string_shapes = met_set<token_string_shape, 16>;
constexpr uint32_t string_shapes_count = 16;
inline uint32_t string_shape_hash(const uint8_t* bytes, uint32_t length) { return length << 8 | bytes[0]; }

struct model_stores {
  explicit model_stores(model_db m)
      : model(m),
        words(hblock_words(m)),
        names(model_word_of(m, MDB_NAMES)),
        equations(model_word_of(m, MDB_EQUATIONS)),
        tokens(model_word_of(m, MDB_TOKENS)),
        comments(model_word_of(m, MDB_COMMENTS)),
        descriptors(model_word_of(m, MDB_DESCRIPTORS)),
        units(model_word_of(m, MDB_UNITS)),
        records(words) {
    equation_state.take(equations);
    token_state.take(tokens);
  }
  model_db model;
  uint32_t* words;  // the model's words (no check adds to the block)
  store_view names, equations, tokens, comments, descriptors, units;
  item_states equation_state;
  item_states token_state;
  // Which indices start variable records (the model's records stay as they
  // are while it is checked).
  record_starts records;
  walk_mark_words node_marks;
  record_shapes shapes_met;
  // The shape of the record the walk passed last, which is at `shaped` (or
  // null).
  record_shape* last_shape = nullptr;
  uint32_t shaped = 0;
  sound_token_strings units_found;
  string_shapes strings_met;
  // The views of the chains found whole, for the pass that follows (made
  // only when it is to have them).
  bool make_views = false;
  loaded_equation_views views;
  const uint32_t* equation_words = nullptr;
  // What a chain kept takes at once: the store generation, and its place
  // in the views while they stay where they were made (place_views
  // places them anew where they moved).
  uint32_t generation = 0;
  const equation_view* views_made_at = nullptr;
};

// Whether the string's indices are sound where it is of the shape at
// `place`: -1 when it is not of it.
inline int string_of_shape(model_stores& s, const uint8_t* bytes, uint32_t length, uint32_t place) {
  const token_string_shape& shape = s.strings_met.at[place];
  if (!token_string_fits_shape(bytes, length, shape)) return -1;
  s.strings_met.touch(place);
  const record_slots records(s.records);
  for (uint32_t i = 0; i < shape.index_count; ++i) {
    const uint32_t index = token_string_shape_index(bytes, shape, i);
    if (index != 0 && !records.has(index)) return 0;
  }
  return 1;
}

// token_string_check_in_records, by a shape met before where the string is
// of it (then only its indices are tested). The place of the shape it is of
// goes to `found` (null: not asked).
bool shaped_string_sound(model_stores& s, const uint8_t* bytes, uint32_t length, uint8_t* found) {
  string_shapes& shapes = s.strings_met;
  const uint32_t hash = string_shape_hash(bytes, length);
  for (const uint32_t place : {string_shapes::first(hash), string_shapes::second(hash)}) {
    const int sound = string_of_shape(s, bytes, length, place);
    if (sound < 0) continue;
    if (found) *found = static_cast<uint8_t>(place);
    return sound != 0;
  }
  if (!token_string_check_in_records(bytes, length, s.records)) return false;
  const uint32_t place = shapes.place_for(hash);
  if (token_string_make_shape(bytes, length, &shapes.at[place])) {
    shapes.touch(place);
    if (found) *found = static_cast<uint8_t>(place);
  }
  return true;
}

// A token string must end with its 0 inside its item, every operand and text
// inside it too, and every variable it names must exist. `Repeated`: a
// variable's own string (its units), which those met before stand for
// where its bytes are theirs. `hint`: the place of a string shape to look
// at first, and where the place of the string's shape goes (null: none).
template <bool Repeated>
bool token_string_sound(model_stores& s, uint32_t index, uint8_t* hint = nullptr) {
  if (index < s.token_state.size && s.token_state.at[index] == ITEM_SOUND) return true;
  uint32_t room = 0;
  if (!s.tokens.item(index, 1, &room)) return false;
  const uint8_t* bytes = s.tokens.bytes(index);
  // The shape a string of a record of the same shape was of, first: each
  // way of judging a string gives the whole check's verdict.
  const int hinted = hint && *hint < string_shapes_count ? string_of_shape(s, bytes, room, *hint) : -1;
  if (hinted == 0) return false;
  if (hinted < 0) {
    if (room >= 6 && index_token_codes.of[bytes[0]] && bytes[5] == 0) {
      // The usual string of a variable's units, one index and the ending 0:
      // the whole check reads it so, and it is sound when the index is.
      const uint32_t named = bytes[1] | bytes[2] << 8 | bytes[3] << 16 | static_cast<uint32_t>(bytes[4]) << 24;
      if (named != 0 && !record_slots(s.records).has(named)) return false;
    } else if (Repeated && room >= 2 && room <= sound_token_strings::LONGEST) {
      if (!s.units_found.holds(bytes, room)) {
        if (!token_string_check_in_records(bytes, room, s.records)) return false;
        s.units_found.keep(bytes, room);
      }
    } else if (!shaped_string_sound(s, bytes, room, hint)) {
      return false;
    }
  }
  s.token_state.at[index] = ITEM_SOUND;
  return true;
}

bool equations_sound(model_stores& s, uint32_t first) {
  uint8_t* state = s.equation_state.at;
  bool sound = true;
  for (uint32_t index = first; index != 0;) {
    uint32_t room = 0;
    if (!s.equations.item(index, EXPR_HEADER_BYTES + EXPR_NODE_BYTES, &room)) {
      sound = false;
      break;
    }
    uint8_t& at = state[index];
    if (item_state_of(at) == ITEM_SOUND) break;  // the rest of the chain was checked before
    if (item_state_of(at) == ITEM_IN_CHAIN) {     // a circle
      sound = false;
      break;
    }
    at = ITEM_IN_CHAIN;
    const auto* record = reinterpret_cast<const uint32_t*>(s.equations.bytes(index));
    const uint32_t tokens = expr_token_string(record);
    const uint32_t nodes = (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
    const record_slots records(s.records);
    s.last_shape = nullptr;
    s.shaped = index;
    const tree_verdict verdict =
        nodes <= BIT_MARKED_NODES    ? small_record_verdict(record, room, s.shapes_met, records, s.words, s.last_shape)
        : nodes <= WALK_MARKED_NODES ? record_nodes_sound(record, room, s.node_marks.next(), records, s.words)
                                     : record_nodes_sound(record, room, byte_marks{expr_check_large_marks(nodes)},
                                                          records, s.words);
    if (verdict == TREE_FAULT || (tokens != 0 && !token_string_sound<false>(s, tokens))) {
      sound = false;
      break;
    }
    // No node reached from the root is a pass-through node: the chain
    // check's walk meets exactly the nodes the check above reached, each
    // once, at depths below its limit (fewer nodes than that).
    if (verdict == TREE_WALKED) at |= EXPR_RECORD_LOAD_WALKED;
    index = expr_next_record(record);
  }
  // The records this chain marked lie on it from its first one on: each
  // was an item of the store when it was marked, so its link is read
  // inside it.
  for (uint32_t index = first; index != 0 && index < s.equation_state.size;) {
    uint8_t& at = state[index];
    if (item_state_of(at) != ITEM_IN_CHAIN) break;
    at = sound ? static_cast<uint8_t>(ITEM_SOUND | (at & EXPR_RECORD_LOAD_WALKED)) : static_cast<uint8_t>(ITEM_UNCHECKED);
    index = expr_next_record(reinterpret_cast<const uint32_t*>(s.equations.bytes(index)));
  }
  return sound;
}

// The node number of `node` of `record` (-1 for none).
int16_t node_number_in(const uint32_t* record, const expr_node* node) {
  return node ? static_cast<int16_t>((node - expr_root(record)) / EXPR_NODE_WORDS) : int16_t{-1};
}
const expr_node* node_numbered(const uint32_t* record, int16_t number) {
  return number < 0 ? nullptr : expr_root(record) + number * EXPR_NODE_WORDS;
}

// Keeps the view `v` of a record of `shape` in the shape, with the node
// whose symbol names the variable, as expr_equation_view_with found it.
void keep_view_in_shape(const uint32_t* record, const equation_view& v, record_shape& shape) {
  const expr_node* named = v.left;
  if (v.code != NC_RANGE_DEFINITION && v.code != NC_RANGE_EQUIVALENCE && node_code(named) == NC_EXCEPT)
    named = expr_step_in_walked(v.span, named, true);
  shape.view_code = v.code;
  shape.view_raw_root = node_number_in(record, v.raw_root);
  shape.view_root = node_number_in(record, v.root);
  shape.view_left = node_number_in(record, v.left);
  shape.view_right = node_number_in(record, v.right);
  shape.view_named = node_number_in(record, named);
  shape.view_whole = shape.view_raw_root >= 0 && shape.view_root >= 0 && shape.view_left >= 0 &&
                     shape.view_right >= 0 && shape.view_named >= 0;
  shape.view_known = true;
}

// expr_equation_view_with's view of the record at `index` of the equation
// words `w`, of `shape`, whose view is known: the same nodes, the symbol
// named tested.
[[gnu::always_inline]] inline bool shaped_view(const uint32_t* w, uint32_t index, int32_t variable,
                                               const record_shape& shape, equation_view& v) {
  const uint32_t* record = w + index;
  v.record = index;
  v.span = {record, shape.room};
  v.code = shape.view_code;
  if (shape.view_whole) {
    const expr_node* root = expr_root(record);
    if (node_symbol(root + shape.view_named * EXPR_NODE_WORDS) != variable) return false;
    v.raw_root = root + shape.view_raw_root * EXPR_NODE_WORDS;
    v.root = root + shape.view_root * EXPR_NODE_WORDS;
    v.left = root + shape.view_left * EXPR_NODE_WORDS;
    v.right = root + shape.view_right * EXPR_NODE_WORDS;
    return true;
  }
  if (node_symbol(node_numbered(record, shape.view_named)) != variable) return false;
  v.raw_root = node_numbered(record, shape.view_raw_root);
  v.root = node_numbered(record, shape.view_root);
  v.left = node_numbered(record, shape.view_left);
  v.right = node_numbered(record, shape.view_right);
  return true;
}

// The chain of `variable` from `head`, found whole, kept at `slot` with
// its `count` views from `views`, in place while the views stay where they
// were made.
inline void keep_chain(model_stores& s, size_t slot, int32_t variable, uint32_t head, const equation_view* views,
                       uint32_t count) {
  equation_chain& chain = s.views.chains[slot];
  chain.variable = variable;
  chain.head = head;
  chain.sound = true;
  chain.count = count;
  chain.generation = s.generation;
  chain.views = count ? views : nullptr;
}

// The views of `variable`'s chain from `head`, which passed equations_sound:
// kept when every record of it passed the chain check's walk here and is an
// equation of the variable, as the chain check would find them; any other
// chain is left to the chain check.
void finish_views(model_stores& s, int32_t variable, uint32_t head) {
  std::vector<equation_view>& views = s.views.views;
  const size_t start = views.size();
  const uint32_t* w = s.equation_words;
  const uint32_t items = s.equation_state.size;
  const uint8_t* state = s.equation_state.at;
  bool whole = true;
  // The chain has no circle (equations_sound found none); the bound keeps
  // the walk finite whatever it found. A record marked sound starts an item
  // of the store (its view found it among the items, from the first one
  // on, inside the block), and the chunk's check of this load found every
  // item ending inside the block, which is not changed since: the item ends
  // inside the store, as the chain check asks.
  for (uint32_t index = head, steps = 0; index != 0; ++steps) {
    whole = steps < items && index < items && state[index] == (ITEM_SOUND | EXPR_RECORD_LOAD_WALKED);
    if (!whole) break;
    equation_view& v = views.emplace_back();
    record_shape* shape = index == s.shaped ? s.last_shape : nullptr;
    if (shape && shape->view_known) {
      whole = shaped_view(w, index, variable, *shape, v);
    } else {
      whole = expr_equation_view_with(w + index, cb_size(w, index), index, variable, &v, expr_step_in_walked);
      if (whole && shape) keep_view_in_shape(w + index, v, *shape);
    }
    if (!whole) break;
    index = expr_next_record(w + index);
  }
  if (!whole) {
    views.resize(start);
    return;
  }
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= s.views.chains.size()) {
    views.resize(start);
    return;
  }
  keep_chain(s, at, variable, head, views.data() + start, static_cast<uint32_t>(views.size() - start));
}

// Each kept chain's place in the views, once they are all made (in the
// order of the chains, which is the order of the records), where the views
// moved since the chains took them.
void place_views(loaded_equation_views& made) {
  const uint32_t generation = expr_store_generation();
  size_t first = 0;
  for (equation_chain& chain : made.chains) {
    if (chain.variable == 0) continue;
    chain.generation = generation;
    chain.views = chain.count ? made.views.data() + first : nullptr;
    first += chain.count;
  }
}

// equations_sound and finish_views at once for the usual chain: one record,
// not met before, of a shape met before whose view is known (or with no
// views to make). 1 when sound, 0 at the fault equations_sound finds; -1
// when the chain is not such a one, with nothing changed, for the general
// route to take from the same state.
int lone_record_sound(model_stores& s, int32_t variable, uint32_t index) {
  uint32_t room = 0;
  if (!s.equations.item(index, EXPR_HEADER_BYTES + EXPR_NODE_BYTES, &room)) return -1;
  uint8_t& at = s.equation_state.at[index];
  if (at != ITEM_UNCHECKED) return -1;
  const auto* record = reinterpret_cast<const uint32_t*>(s.equations.bytes(index));
  if (expr_next_record(record) != 0 || (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES > BIT_MARKED_NODES) return -1;
  record_shapes& shapes = s.shapes_met;
  const uint32_t hash = record_shape_hash(record, room);
  const record_slots records(s.records);
  for (const uint32_t place : {record_shapes::first(hash), record_shapes::second(hash)}) {
    record_shape& shape = shapes.at[place];
    if (s.make_views && !shape.view_known) continue;
    bool fits = false;
    const tree_verdict verdict = shaped_record_verdict(record, room, shape, records, s.words, fits);
    if (!fits) continue;
    // What equations_sound leaves for finish_views, as it would.
    shapes.touch(place);
    s.last_shape = &shape;
    s.shaped = index;
    if (verdict == TREE_FAULT) return 0;
    const uint32_t tokens = expr_token_string(record);
    if (tokens != 0 && !token_string_sound<false>(s, tokens, &shape.string_place)) return 0;
    const bool walked = verdict == TREE_WALKED;
    at = static_cast<uint8_t>(ITEM_SOUND | (walked ? EXPR_RECORD_LOAD_WALKED : 0));
    if (!s.make_views || !walked) return 1;
    const size_t slot = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
    std::vector<equation_view>& views = s.views.views;
    if (slot >= s.views.chains.size()) return 1;
    equation_view& v = views.emplace_back();
    if (!shaped_view(s.equation_words, index, variable, shape, v)) {
      views.pop_back();
      return 1;
    }
    keep_chain(s, slot, variable, index, &v, 1);
    return 1;
  }
  return -1;
}

// The first fault of the variable record at `index`, or null. References
// into the equation and token stores are dropped when those were not loaded.
const char* record_fault(model_stores& s, int32_t index) {
  uint32_t* record = s.words + index;
  const uint8_t kind = reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE];
  if (record[VR_NAME] != 0 && !s.names.text(record[VR_NAME])) return "a variable's name";
  const uint32_t head = record[VR_EQUATION];
  const int lone = head != 0 && s.equations.present() ? lone_record_sound(s, index, head) : -1;
  if (lone == 0) return "a variable's equations";
  if (lone < 0) {
    if (!s.equations.present())
      record[VR_EQUATION] = 0;
    else if (!equations_sound(s, head))
      return "a variable's equations";
    else if (s.make_views)
      finish_views(s, index, head);
  }
  if (!s.tokens.present())
    record[VR_TOKENS] = 0;
  else if (record[VR_TOKENS] != 0 && !token_string_sound<true>(s, record[VR_TOKENS]))
    return "a variable's token string";
  if (record[VR_UNITS] != 0 && !s.units.item(record[VR_UNITS], UNITS_ENTRY_BYTES)) return "a variable's units";
  if (record[VR_DESCRIPTOR] != 0 && !s.descriptors.item(record[VR_DESCRIPTOR], DESCRIPTOR_BYTES))
    return "a variable's subscript descriptor";
  if (builtin_kind(kind)) return nullptr;
  // Comment indices beyond the store are dropped afterwards; inside it they
  // must name a text.
  const uint32_t comment = record[VR_COMMENT];
  if (comment != 0 && s.comments.present() && comment < s.comments.used() && !s.comments.text(comment))
    return "a variable's comment";
  if (record[VR_GROUP] != 0 && !record_slots(s.records).has(record[VR_GROUP])) return "a variable's group";
  return nullptr;
}

}  // namespace

bool check_model_contents(model_load& load) {
  model_db model = load.model;
  model_stores stores(model);
  stores.make_views = load.keep_checked_records && stores.equations.items();
  if (stores.make_views) {
    // Room for every record's view and every variable's chain, made once.
    const uint32_t records = hblock_words(model)[HBLOCK_USED_WORD] / VAR_RECORD_WORDS + 1;
    stores.views.views.reserve(records);
    stores.views_made_at = stores.views.views.data();
    stores.generation = expr_store_generation();
    stores.views.chains.resize(records);
    stores.equation_words = hblock_words(model_word_of(model, MDB_EQUATIONS));
  }
  const char* fault = nullptr;
  const uint32_t used = stores.words[HBLOCK_USED_WORD];
  for (uint32_t index = MDB_FIRST_RECORD; !fault && index + VAR_RECORD_WORDS <= used; index = model_record_after(index))
    fault = record_fault(stores, static_cast<int32_t>(index));
  if (fault) return load_damaged(fault);
  if (!variable_or_none(stores.words, model_word_of(model, MDB_ROOT_GROUP))) return load_damaged("the root group");
  handle_block protected_block = model_word_of(model, MDB_PROTECTED);
  uint32_t text = model_word_of(model, MDB_PROTECTED_TEXT);
  if (protected_block && text != 0 && !protected_block_text(protected_block, text))
    return load_damaged("the text of the protected block");
  // The chain checks of the pass that follows walk these records again
  // unless they know the walk above passed (each record's room there is its
  // item's size, as they read it).
  if (stores.make_views) {
    expr_keep_load_checked(model, std::move(stores.equations.marks()));
    if (stores.views.views.data() != stores.views_made_at || stores.generation != expr_store_generation())
      place_views(stores.views);
    expr_keep_load_views(model, std::move(stores.views));
  }
  return true;
}
