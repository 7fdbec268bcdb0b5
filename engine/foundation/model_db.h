#pragma once
// The model database: one handle block whose words 5 to 43 are the model
// header and whose 16-word variable records follow from word 44. Every
// symbol (variable, subscript range, element, group, unit name, built-in
// function) is addressed by the word index of its record; 0 is no symbol.
//
// Header words that held addresses keep their stored meaning in the block
// (0 absent, non-zero present); the real arrays live in the model's
// `model_parts`, a side record found from the model's handle, so that the
// block itself stays a pure array of 32-bit words that files store as is.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/keyed_hash.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/run_options.h"
#include "engine/foundation/settings_lines_data.h"

using model_db = handle_block;

// ---- header words (word n = bytes 4n..4n+3 of the block) ----
enum model_word : uint32_t {
  MDB_LEVEL_SLOTS = 5,        // number of level value slots
  MDB_ROOT_GROUP = 7,         // the model's root group variable
  MDB_OTHER_SLOTS = 8,        // number of other value slots
  MDB_LOOKUP_COUNT = 9,       // number of lookup records
  MDB_EQUATIONS = 10,         // item block: expression records
  MDB_TOKENS = 11,            // item block: token strings
  MDB_COMMENTS = 12,          // item block: comment texts
  MDB_NAMES = 13,             // item block: one NUL-terminated UTF-8 name per item
  MDB_DESCRIPTORS = 14,       // item block: 108-byte subscript descriptors (5 = scalar)
  MDB_UNITS = 15,             // item block: 12-byte units entries
  MDB_RANGE_TABLE = 16,       // subscript range table, when present
  MDB_USES = 17,              // uses table, when present
  MDB_SKETCH_VIEWS = 18,      // present flag; records in model_parts::sketch_views
  MDB_VARIABLE_LIST = 19,     // present flag; model_parts::variable_list
  MDB_HASH = 20,              // present flag; model_parts::hash (rebuilt, not stored)
  MDB_OVERFLOW = 21,          // present flag; model_parts::overflow (rebuilt, not stored)
  MDB_OVERFLOW_NEXT = 22,     // next free position in the overflow array
  MDB_OVERFLOW_CAPACITY = 23, // capacity of the overflow array in ints
  MDB_LOOKUP_RECORDS = 24,    // present flag; model_parts::lookup_records (52 bytes each)
  MDB_LOOKUP_POINTS = 25,     // item block: lookup points
  MDB_TEXT_VALUES = 26,       // item block: values of text variables
  MDB_VALUES = 27,            // present flag; model_parts::values
  MDB_SLOT_KINDS = 28,        // present flag; model_parts::slot_kinds
  MDB_OPTIONAL_BLOCKS = 29,   // present flag; model_parts::optional_record
  MDB_PROTECTED = 30,         // protected block (its word 1 is a check word)
  MDB_PROTECTED_TEXT = 31,    // byte offset of a text in the protected block, 0 none
  MDB_MODEL_INFO = 32,        // present flag; model_parts::info (928 bytes)
  MDB_VARIABLE_COUNT = 33,
  MDB_BUCKET_COUNT = 34,
};
constexpr uint32_t MDB_FIRST_RECORD = 44;
constexpr uint32_t MDB_HEADER_BYTES = 156;  // words 5..43

// Header bytes (byte n of the block).
enum model_byte : uint32_t {
  MDB_BYTE_FLAGS = 161,         // bit 0: deleted records may be reused
  MDB_BYTE_COMPILE_STATE = 162,
  MDB_BYTE_COMPILED = 163,
  MDB_BYTE_STATE_166 = 166,
  MDB_BYTE_STATE_167 = 167,
  MDB_BYTE_GRAPH_SET = 171,     // number of the model's graph-definition set
  MDB_BYTE_STATE_172 = 172,
  MDB_BYTE_STATE_173 = 173,     // bit 0: the run file's model part never goes to a memory file
};

// ---- variable records ----
constexpr uint32_t VAR_RECORD_WORDS = 16;
enum var_word : uint32_t {
  VR_NAME = 0,        // item in the name store; 0 for a deleted record
  VR_EQUATION = 1,    // first expression record
  VR_TOKENS = 2,      // token string of the variable's own text
  VR_UNITS = 3,       // units entry
  VR_DESCRIPTOR = 4,  // subscript descriptor (5 = scalar)
  VR_COMMENT = 5,     // item in the comment store
  VR_RANGE = 6,       // range record of ranges and elements; start of a Time Base
  VR_INCREMENT = 7,   // increment of a Time Base
  VR_USERS = 8,       // users list
  VR_SLOT = 9,        // first value slot; position of an element; operation of a built-in
  VR_GROUP = 10,      // the group the variable belongs to
  VR_WORD_11 = 11,
  VR_WORD_12 = 12,
  VR_WORD_13 = 13,
};
constexpr uint32_t VR_CLASS_BYTE = 52;          // 16-bit class of a built-in function
constexpr uint32_t VR_ARG_COUNT_BYTE = 54;      // argument count byte of a built-in
constexpr uint32_t VR_FLAGS_BYTE = 56;          // 16-bit flags
constexpr uint32_t VR_KIND_BYTE = 60;
constexpr uint32_t VR_DECLARED_KIND_BYTE = 61;

// Variable flags (16-bit field at byte 56).
constexpr uint16_t VF_SELECTED = 0x0002;
constexpr uint16_t VF_CLASSIFIED = 0x0020;
constexpr uint16_t VF_RANGE_REDEFINED = 0x0400;
constexpr uint16_t VF_FREE_EQUATIONS = 0x1000;
constexpr uint16_t VF_DELETE = 0x2000;

// Kinds: the node codes of equation roots.
enum var_kind : uint8_t {
  KIND_DATA = 5,
  KIND_LEVEL = 8,
  KIND_TIME_BASE = 15,
  KIND_AUXILIARY = 17,
  KIND_GAME = 19,
  KIND_INITIAL = 22,
  KIND_CONSTANT = 23,
  KIND_CONSTANT_EQ = 24,   // root "=="
  KIND_LOOKUP = 26,
  KIND_TEXT = 27,          // root ":IS:"
  KIND_TEST_INPUT = 28,
  KIND_CONSTRAINT = 29,
  KIND_ELEMENT = 131,
  KIND_RANGE = 132,
  KIND_UNIT_NAME = 135,    // stored with a leading "-"
  KIND_MACRO = 137,        // its one equation is its header
  KIND_GROUP = 138,
  KIND_MACRO_LOCAL = 140,  // "#macro.name#": a variable of a macro's definition
  KIND_FUNCTION_143 = 143,
  KIND_FUNCTION_145 = 145,
  KIND_FUNCTION_146 = 146,
  KIND_FUNCTION_147 = 147,
  KIND_FUNCTION_148 = 148,
  KIND_FUNCTION_159 = 159,
  KIND_FUNCTION_160 = 160,
  KIND_FUNCTION_161 = 161,
  KIND_FUNCTION_163 = 163,
  KIND_DELETED = 255,
};

// The variable record at `index` (valid until the block next grows).
inline uint32_t* var_record(model_db model, int32_t index) {
  return hblock_words(model) + index;
}
inline uint8_t& var_kind_of(model_db model, int32_t index) {
  return reinterpret_cast<uint8_t*>(var_record(model, index))[VR_KIND_BYTE];
}
inline uint16_t& var_flags_of(model_db model, int32_t index) {
  return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(var_record(model, index)) + VR_FLAGS_BYTE);
}
inline uint8_t& model_byte_of(model_db model, uint32_t byte) {
  return reinterpret_cast<uint8_t*>(hblock_words(model))[byte];
}
inline uint32_t& model_word_of(model_db model, uint32_t word) { return hblock_words(model)[word]; }

// ---- the parts of a model kept outside its block ----
constexpr uint32_t MODEL_INFO_BYTES = 928;
constexpr uint32_t SKETCH_VIEW_BYTES = 128;
constexpr uint32_t LOOKUP_RECORD_BYTES = 52;

struct sketch_view_item_data {
  handle_block chunk = 0;        // items of code 40 to 47
  std::vector<uint8_t> sized;    // items of code 30 to 39: a sized block (length word included)
};
struct sketch_view {
  uint8_t record[SKETCH_VIEW_BYTES] = {};
  std::vector<int32_t> index_array;       // item indices
  handle_block items = 0;                 // item block of the view's objects
  std::vector<sketch_view_item_data> item_data;  // per index entry, when record byte 125 is set
};

// A range that heads its family (subscript selection, below).
struct subscript_range_entry {
  int32_t range;
  int32_t element_count;
  int32_t selected_count;
};

// What the compile pass keeps about a model beside its header words.
struct model_compile_fields {
  uint8_t flags = 0;                // bit 1 order flagged first, bit 3 spreadsheet data; 2 and 4 kept
  uint8_t mode = 0;                 // the allocating steps run for modes 0 and 3 only
  uint8_t auxiliaries_initial = 0;  // Auxiliaries take part in the initial phase
  uint16_t text_slot_count = 0;
  int32_t special_slot_count = 0;
  int32_t range_slot_count = 0;
  int32_t largest_lookup = 0;
  bool sampled_levels = false;
  std::vector<uint32_t> text_slots;  // per text slot: byte offset of its text in the text store, 0 none
};

struct model_parts {
  uint8_t info[MODEL_INFO_BYTES] = {};   // model_info; bytes 0..163 are the file header
  int32_t header_file_handle = -1;       // the open file of a model loaded in mode 0
  handle_block extra_chunk = 0;          // follows the header when header offset 152 is non-zero
  std::vector<int32_t> variable_list;    // all variable indices, sorted by name
  std::vector<int32_t> hash;             // word 34 buckets
  std::vector<int32_t> overflow;         // groups of 5 ints
  // The name key (name_key) of the name beside each entry of `hash` and
  // `overflow`, so that a search compares only names of the same key.
  std::vector<uint32_t> hash_keys;
  std::vector<uint32_t> overflow_keys;
  std::vector<sketch_view> sketch_views;
  std::vector<uint8_t> lookup_records;   // 52 bytes each
  std::vector<float> values;             // value vector
  std::vector<uint8_t> slot_kinds;
  std::vector<uint8_t> optional_record;  // word 29: 124 bytes + 12-byte entries
  handle_block optional_blocks[24] = {};
  // Added for the subscript selection: the table of family heads and the
  // selection commands waiting for it.
  std::vector<subscript_range_entry> subscript_ranges;
  std::vector<std::vector<std::string>> pending_selections;  // command, then arguments
  // Added for the compile pass.
  model_compile_fields compile;
  // The options of the model's next run.
  run_options run;
  // The working settings stored with the model (its settings lines).
  model_settings settings;
  // The keyed digest of the file a model stored compiled was loaded from,
  // with the expression store's generation then (engine/equations/
  // setup_cache.h); not known for any other model.
  struct {
    bool known = false;
    keyed_digest digest;
    uint32_t store_generation = 0;
  } stored_file;
  // Header words (bit n: word n) whose handle this model owns and frees.
  // model_create owns the stores it makes; a block read from a file owns a
  // store only once it is set with model_set_block, so a half-loaded model
  // never frees a handle that its file merely marked present.
  uint64_t owned_words = 0;
  // While symtab_hold_order holds: the entries of the variable list before
  // this position are in name order, those after it were added since.
  bool name_order_held = false;
  int32_t name_ordered_count = 0;
};

// The side record of a model; null for a handle that is no model.
model_parts* model_parts_of(model_db model);

// Sets header word `word` (below 44) to `block`, which the model then owns
// (freed by model_free); 0 clears the word.
void model_set_block(model_db model, uint32_t word, handle_block block);

// ---- the symbol table ----
model_db model_create(const char* model_name, int with_time_equation);
void model_free(model_db model);
// Hooks model_free calls before a model goes, so that what the layers above
// keep for it (its graph sets, its error list) goes or is unlinked too; a
// freed handle can come back for another model. Adding a hook twice keeps
// one; false when there is no room left.
bool add_model_free_hook(void (*hook)(model_db model));
// Registers a block read from a file as a model (its side record starts empty).
model_db model_adopt(handle_block block);

// The bucket of a name: normalises it in place (leading dots and gaps, "_"
// and tabs to blanks, runs of them one blank, trailing ones cut) and takes
// its name key modulo the bucket count.
uint32_t name_hash(char* name, uint32_t bucket_count);
// The hash of a name as the name comparisons see it, so that names they
// take as equal always share it: one leading quote and the trailing quotes
// are left out, "_" counts as a blank, and every character counts by its
// sort weight (its case and the letters that weigh as it fold together).
// Characters are added as they always were: an ASCII one by its upper-case
// entry, another by the bytes of its upper-case form.
uint32_t name_key(const char* name);
int32_t symtab_lookup(model_db model, const char* name);
int32_t symtab_insert(model_db model, const char* name);
void symtab_rehash(model_db model);
void symtab_purge_deleted(model_db model);
void compact_variable_list(model_db model);
void onesort(model_db model, int32_t list_position);
// While a builder enters a whole model's names: each new name is left at
// the list's end, and the list is put in name order when it is read whole
// (a rehash) and when the hold is released, as the insertions one by one
// would have left it. Each insertion otherwise moves half the list: a model
// of 300,000 names spent minutes on it. Nothing may read the list in order
// while the hold lasts.
void symtab_hold_order(model_db model);
void symtab_release_order(model_db model);
// The order made now, when the hold holds.
void symtab_order_pending(model_db model);
void cache_special_variables(model_db model);
void set_model_stamp(model_db model, const char* file_name);

// The name of a variable as stored (empty for 0 or a deleted record).
const char* var_name(model_db model, int32_t index);

// ---- additions: the rest of the symbol table's interface ----

// Whether names may be created without asking: 0 create freely, -1 refuse
// silently, any other value asks (message 1722) before each new name.
extern int32_t symbol_creation_setting;
// Non-zero while the subscript ranges are being built: names are then
// created without asking.
extern int32_t building_subscript_ranges;

// The indices of the variables that the code generator and the simulation
// need (0 for each the current model lacks), set by cache_special_variables.
struct special_variables {
  int32_t sum;
  int32_t prod;
  int32_t vmin;
  int32_t vmax;
  int32_t time;
  int32_t initial_time;
  int32_t final_time;
  int32_t time_step;
  int32_t saveper;
};
extern special_variables special_vars;

// The variable list and its count (the list is sorted by name under
// name_compare_qu; deleted records stay in it until compact_variable_list).
int32_t* variable_list(model_db model);
int32_t variable_count(model_db model);
// Whether `index` is the start of a whole variable record inside the block.
inline bool model_valid_index(model_db model, int32_t index);
// Calls `visit` for every record slot of the block in record order, skipping
// the gaps at page boundaries (records with name 0 included).
template <class F>
void for_each_record_slot(model_db model, F&& visit);
// Whether a variable record of the block is one that `wanted(index, record)`
// accepts (record_kind, record_flags). The records are read as they lie,
// page by page (the places model_record_at accepts, each once), which is
// much cheaper than a walk of the variable list: a walk that wants a few
// kinds asks first whether the model holds any.
template <class W>
bool any_variable_record_where(model_db model, W&& wanted);

// Two names that differ only in a trailing number ("a1", "a5"): the count
// last - first + 1, and when `out` is given the variables of every number
// between (created when missing, named "%s%d" from the common stem); 0 when
// the stems differ or the first number is not below the last.
int32_t numbered_name_range(model_db model, const char* first, const char* last, std::vector<int32_t>* out);

// The file name held in a stamp line "(date) From name" (what follows the
// ")" + 7 characters); "" when the stamp is too short.
const char* text_after_stamp(const char* stamp);

// Clears the given flag bits in every variable.
void clear_variable_flags(model_db model, uint16_t bits);

// ---- subscript selection ----
// Ranges that head their family, each with its element count and the number
// of its elements selected (flag 0x0002). Built from the range table (model
// word 16): a range's word 6 is the word index of its range record there
// (family head, element count n, mapping count m, n elements, m ranges).
// Lists the family heads in variable-list order into the model's side record
// (model_parts::subscript_ranges) and returns their count. With a non-zero
// mode a range with no selected element gets its first element selected;
// mode 2 then applies the pending selection commands.
int32_t build_subscript_range_table(model_db model, int mode);
// The element symbols of a range's record (empty when it has none or the
// record does not fit the range table).
std::vector<int32_t> range_elements(model_db model, int32_t range);
// The range that heads the family of `range` (itself for a family head), 0
// when it has no record.
int32_t range_family_head(model_db model, int32_t range);
// A selection command with its arguments: "+range names" selects,
// "-range names" deselects, "range names" deselects all of the range and
// then selects; a name may be a range (all its elements) or an element.
// "?prompt" chooses a range and a first argument "?" opens the range's
// element dialog. 1 done, 0 failed (reported).
int apply_subscript_selection(model_db model, const char* command, int32_t argument_count,
                              const char* const* arguments);
// Opens the element selection dialog of entry `range_number` of the table;
// message 1710 (level 8) for a number beyond it. 1 when it was shown.
int open_subscript_dialog(int32_t range_number, const uint8_t* model_info, model_db model);
// The engine's windows put their dialog runner here; without it the
// selection stays as it is.
extern int (*subscript_dialog_runner)(model_db model, int32_t range_number);
// Selection commands kept for the next build of the table in mode 2.
void queue_subscript_selection(model_db model, const char* command, int32_t argument_count,
                               const char* const* arguments);

// ---- implementation of the record walk ----
inline uint8_t record_kind(const uint32_t* record) { return reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE]; }
inline uint16_t record_flags(const uint32_t* record) {
  return *reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(record) + VR_FLAGS_BYTE);
}
inline uint32_t model_record_after(uint32_t index) {
  uint32_t next = index + VAR_RECORD_WORDS;
  // A record never crosses a page: one that would is placed at the next page.
  if ((next / HBLOCK_PAGE_WORDS) != ((next + VAR_RECORD_WORDS - 1) / HBLOCK_PAGE_WORDS))
    next = (next / HBLOCK_PAGE_WORDS + 1) * HBLOCK_PAGE_WORDS;
  return next;
}
// Whether a variable record starts at word `index` of the model's words `w`:
// records follow each other 16 words apart from word 44, and one that would
// cross a page boundary starts the next page instead, so in later pages they
// sit 16 words apart from the page's first word.
inline bool model_record_at(const uint32_t* w, int32_t index) {
  if (!w || index < static_cast<int32_t>(MDB_FIRST_RECORD)) return false;
  uint32_t at = static_cast<uint32_t>(index);
  if (uint64_t{at} + VAR_RECORD_WORDS > w[HBLOCK_USED_WORD]) return false;
  uint32_t page_start = at / HBLOCK_PAGE_WORDS * HBLOCK_PAGE_WORDS;
  uint32_t first = page_start == 0 ? MDB_FIRST_RECORD : page_start;
  bool inside_page = (at + VAR_RECORD_WORDS - 1) / HBLOCK_PAGE_WORDS == at / HBLOCK_PAGE_WORDS;
  return inside_page && (at - first) % VAR_RECORD_WORDS == 0;
}
inline bool model_valid_index(model_db model, int32_t index) { return model_record_at(hblock_words(model), index); }
template <class W>
bool any_variable_record_where(model_db model, W&& wanted) {
  const uint32_t* w = hblock_words(model);
  if (!w) return false;
  const uint32_t used = w[HBLOCK_USED_WORD];
  for (uint32_t page = 0; uint64_t{page} * HBLOCK_PAGE_WORDS < used; ++page) {
    const uint32_t page_start = page * HBLOCK_PAGE_WORDS;
    const uint32_t end = used - page_start < HBLOCK_PAGE_WORDS ? used : page_start + HBLOCK_PAGE_WORDS;
    for (uint32_t i = page == 0 ? MDB_FIRST_RECORD : page_start; i + VAR_RECORD_WORDS <= end; i += VAR_RECORD_WORDS) {
      if (wanted(static_cast<int32_t>(i), w + i)) return true;
    }
  }
  return false;
}

template <class F>
void for_each_record_slot(model_db model, F&& visit) {
  const uint32_t* w = hblock_words(model);
  if (!w) return;
  uint32_t used = w[HBLOCK_USED_WORD];
  for (uint32_t i = MDB_FIRST_RECORD; i + VAR_RECORD_WORDS <= used; i = model_record_after(i))
    visit(static_cast<int32_t>(i));
}
