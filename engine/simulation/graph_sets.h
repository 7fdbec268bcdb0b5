#pragma once
// Graph-definition sets: the custom graphs, bar graphs, tables and reports a
// model brings (in its text section, or in a definition file of its own).
// A set keeps its definitions as records in an item block, the layouts below,
// so that a binary set file holds the block as the engine holds it. Every
// offset read from a record is checked against the block before it is used:
// a damaged binary set never leads a reader outside its store.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"

struct graph_set {
  model_db owner = 0;            // the model the set belongs to; 0 for a set of its own
  std::string name;              // its file name, "" none
  std::vector<uint32_t> items;   // store offsets of the definitions, in order
  handle_block definitions = 0;  // the definition store
  handle_block texts = 0;        // the second store, kept with the set
  uint16_t version = 0;
  uint8_t changed = 0;           // 255: loaded for reuse
  uint8_t has_wip = 0;
  uint8_t free = 1;
  uint8_t embedded = 0;
  // The definition lines as they were read from a model's text section,
  // written back when the model is written.
  std::string source_text;
  // The output last shown for a definition, by its store offset; forgotten
  // with the set, whose record a later set reuses.
  std::map<uint32_t, void*> shown_outputs;
};

// ---- the set table (index 0 is never used) ----
// Creates the table with `records` free records when it does not exist.
void create_graph_set_table(int records);
// Frees every set and the table (shutdown).
void free_graph_set_table();
graph_set* graph_set_at(int index);
int graph_set_count();  // records in the table, index 0 included
// Takes record `index` (0: the first free one) for `name` (null: none) and
// `owner`, with empty stores; the record's index.
int init_graph_set(int index, const char* name, model_db owner);
// Frees the set's stores, item table and name and marks the record free.
void free_graph_set(int index);
// Frees the sets without an owner; without `all` only those loaded for reuse.
int free_unused_graph_sets(bool all);
// Frees the sets `model` owns (the model is being freed).
void free_model_graph_sets(model_db model);
// The set in use whose file name is `name`; with no name the first free
// record (the table grows by one when none is free). 0 when none.
int find_graph_set(const char* name);
// The current model's set (0 none).
int current_graph_set();

// ---- records ----
enum definition_kind : uint8_t {
  DEF_GRAPH = 5,
  DEF_TABLE = 6,
  DEF_BAR_GRAPH = 9,
  DEF_REPORT = 19,
};
// Definition header (the first 28 bytes of every definition).
enum : uint32_t {
  DH_NAME = 0, DH_TITLE = 4, DH_OUTPUT = 8, DH_X = 14, DH_Y = 16, DH_WIDTH = 18, DH_HEIGHT = 20,
  DH_KIND = 24, DH_WIP = 25, DH_LEGEND = 26, DEFINITION_HEADER_BYTES = 28,
};
// Graph (88 bytes) and its variable records (48 bytes).
enum : uint32_t {
  GR_X_MIN = 28, GR_X_MAX = 32, GR_WIDTH = 36, GR_HEIGHT = 40, GR_STAMP = 44, GR_STAMP_LABEL = 48, GR_X_AXIS = 52,
  GR_X_LABEL = 56, GR_Y_LABEL = 60, GR_FIRST_VAR = 64, GR_X_DIV_LABEL = 68, GR_Y_DIV = 72, GR_X_DIV = 74,
  GR_VAR_COUNT = 76, GR_MAX_POINTS = 78, GR_CUMULATIVE = 80, GR_STACK = 81, GR_ORIENTATION = 82, GR_LABEL_MODE = 83,
  GR_LINE_MODE = 84, GR_LEGEND = 85, GR_SOFT_BOUNDS = 86, GR_STYLE = 87, GRAPH_BYTES = 88,
  GV_Y_MIN = 0, GV_Y_MAX = 4, GV_NAME = 8, GV_LABEL = 12, GV_UNITS = 16, GV_RUN = 20, GV_RUN_LABEL = 24,
  GV_NEXT = 28, GV_COLOUR = 32, GV_MEAN_TEXT = 36, GV_SELECTOR = 40, GV_SCALE = 41, GV_PLAIN = 42, GV_LINE = 43,
  GV_SHAPE = 44, GV_SHAPE_SIZE = 45, GV_COLOUR_MODE = 46, GV_MEAN = 47, GRAPH_VAR_BYTES = 48,
};
// Bar graph (84 bytes) and its entries (28 bytes).
enum : uint32_t {
  BG_TIME = 28, BG_Y_MIN = 32, BG_Y_MAX = 36, BG_WIDTH = 40, BG_HEIGHT = 44, BG_SUBTITLE = 48, BG_OSUBTITLE = 52,
  BG_X_LABEL = 56, BG_FIRST_VAR = 60, BG_FIRST_OVAR = 64, BG_FIRST_RUN = 68, BG_VAR_COUNT = 74, BG_RUN_COUNT = 76,
  BG_OVAR_COUNT = 78, BG_HORIZONTAL = 80, BG_SORT = 81, BG_SOFT_BOUNDS = 82, BG_BY_TIME = 83, BAR_GRAPH_BYTES = 84,
  BE_TIME = 0, BE_RUN = 4, BE_RUN_LABEL = 8, BE_NAME = 12, BE_LABEL = 16, BE_NEXT = 20, BE_SELECTOR = 24,
  BE_AS_RUN_COUNT = 25, BAR_ENTRY_BYTES = 28,
};
// Report (80 bytes): an array of line texts and one of VAR names.
enum : uint32_t {
  RP_LINES = 28, RP_VARS = 32, RP_FONT = 36, RP_LINE_COUNT = 76, RP_VAR_COUNT = 78, REPORT_BYTES = 80,
};
// Table (120 bytes) and its rows (48 bytes).
enum : uint32_t {
  TB_PRINT_EVERY = 28, TB_X_MIN = 32, TB_X_MAX = 36, TB_SPECIAL_TIME = 40, TB_FIRST_ROW = 52, TB_FONT = 60,
  TB_WIDTH = 100, TB_HEIGHT = 102, TB_ROW_COUNT = 106, TB_FIRST_CELLWIDTH = 108, TB_CELLWIDTH = 110,
  TB_TIME_DOWN = 112, TB_PRETTYNUM = 113, TB_NOTIME = 114, TABLE_BYTES = 120,
  TR_NAME = 8, TR_LABEL = 12, TR_RUN = 20, TR_RUN_LABEL = 24, TR_NEXT = 28, TR_FORMAT = 32, TR_SELECTOR = 40,
  TR_PLAIN = 42, TABLE_ROW_BYTES = 48,
};
constexpr uint8_t RUN_SELECTOR_BASE = 254;
constexpr uint8_t RUN_SELECTOR_NONE = 255;

// The `bytes` bytes of the record at store offset `item` of the set, or null
// when they do not lie whole inside an item of the store. Valid until the
// store next grows.
uint8_t* graph_set_record(const graph_set* set, uint32_t item, uint32_t bytes);
// The text at store offset `item` ("" for 0 or an offset that holds none).
const char* graph_set_text(const graph_set* set, uint32_t item);
// A definition's record by position (null when the set has none there); its
// size is that of its kind.
uint8_t* graph_definition(const graph_set* set, size_t position);
uint32_t definition_record_bytes(uint8_t kind);

// Fields of records, read and written little-endian in place.
uint32_t rec_u32(const uint8_t* record, uint32_t offset);
int16_t rec_i16(const uint8_t* record, uint32_t offset);
float rec_float(const uint8_t* record, uint32_t offset);
void put_rec_u32(uint8_t* record, uint32_t offset, uint32_t value);
void put_rec_i16(uint8_t* record, uint32_t offset, int16_t value);
void put_rec_float(uint8_t* record, uint32_t offset, float value);

// The records of a linked list (graph variables, bar entries, table rows),
// starting at `first`, `next_at` the link's offset; stops at a record that
// does not fit the store, and after `limit` records (the count the owner
// declares), so a damaged chain can neither leave the store nor loop.
std::vector<uint32_t> graph_record_chain(const graph_set* set, uint32_t first, uint32_t bytes, uint32_t next_at,
                                         uint32_t limit);

// ---- loading ----
// Loads a definition file (text, or a binary set) or, with `embedded` and
// no path, the definitions of a model's text section from the current
// input. The set's index, 0 on failure.
int load_graph_set(model_db model, const char* path, bool embedded, bool quiet, bool reuse);
// Writes the set as a binary set file. 1 when written.
int write_graph_set_binary(int index, const char* path);
// The set table and the loaders of a model's text section and of settings
// line 8, installed into the model loader and writer (start-up does it; it
// may be done again).
void install_graph_set_loaders();
// SPECIAL>READCUSTOM: the file's set replaces the sets of files of their own
// and becomes the current model's, which settings line 8 names from now on.
// The set's index, 0 when it was not read.
int read_custom_definitions(const char* path);
