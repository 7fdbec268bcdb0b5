// Loading graph-definition sets: text definition files, binary sets and the
// definitions in a model's text section; writing binary sets.
#include <cstring>
#include <string>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/graph_definitions.h"
#include "engine/simulation/graph_sets.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Fills a record of the set table from a definition file or a model's text section, and writes a
// set out as a binary chunk file. load_graph_set first looks for a set already loaded under the
// path, then opens the file to tell binary from text, and only then clears a record to fill.
// Binary content passes the size checks of read_binary_set, while text goes through the shared
// line input and its keyword readers, whose line state must be reset first. When a file cannot be
// read into the record, the record is freed again and 0 comes back.
constexpr int MSG_RELOAD_CHANGED = 1835, MSG_NOT_DEFINITIONS = 1836, MSG_FILE_MISSING = 1837,
              MSG_OTHER_VERSION = 1838, MSG_NOT_READ = 1839, MSG_OUTSIDE_DEFINITION = 1841;
constexpr uint16_t BINARY_SET_VERSION = 3100;
// Five 4-byte words (0 to 19), two 2-byte numbers (20 to 23) and four flag bytes (24 to 27) make
// the 28 bytes.
constexpr uint32_t SET_RECORD_BYTES = 28;
enum : uint32_t {
  SR_OWNER = 0, SR_NAME = 4, SR_ITEMS = 8, SR_DEFINITIONS = 12, SR_TEXTS = 16, SR_COUNT = 20, SR_VERSION = 22,
  SR_CHANGED = 24, SR_WIP = 25, SR_FREE = 26, SR_EMBEDDED = 27,
};

// Reads keyword lines into the set until the settings marker or the end.
// Between definitions other lines pass without a word: models carry notes
// there.
void read_definitions(graph_set* set, bool quiet) {
  for (;;) {
    int code = read_definition_keyword(true);
    if (code == -1 || code == KW_SETTINGS_MARKER) return;
    switch (code) {
      // The returned code can be dropped: the keyword that ended the definition is kept, so the
      // next turn of the loop reads it again and starts the definition it names.
      case KW_BAR_GRAPH: read_bar_graph_definition(set); break;
      case KW_GRAPH: read_graph_definition(set); break;
      case KW_REPORT: read_report_definition(set); break;
      case KW_TABLE: read_table_definition(set); break;
      // Code 0 also stands for an unknown keyword, which the reader has already warned about.
      case 0: break;
      default:
        if (!quiet) report_numbered(LEVEL_ERROR, MSG_OUTSIDE_DEFINITION);
        break;
    }
  }
}

// The definitions of a set read from a binary file fit its store: each item
// a record of a known kind whose lists lie inside the store.
bool definitions_fit(const graph_set* set) {
  for (uint32_t item : set->items) {
    // The kind is known only once the 28 header bytes are reachable, so the header is checked
    // first and the full size of that kind after it, 88 bytes for a graph.
    const uint8_t* header = graph_set_record(set, item, DEFINITION_HEADER_BYTES);
    if (!header || !definition_record_bytes(header[DH_KIND])) return false;
    if (!graph_set_record(set, item, definition_record_bytes(header[DH_KIND]))) return false;
  }
  return true;
}

// The binary part of a set file after its chunk header; 1 when read whole.
int read_binary_set(int slot, graph_set* set, const char* path) {
  uint8_t record[SET_RECORD_BYTES];
  if (vfile_read(slot, record, SET_RECORD_BYTES) != int32_t(SET_RECORD_BYTES)) return 0;
  uint16_t version = get_le16(record + SR_VERSION);
  if (version != BINARY_SET_VERSION) {
    report_numbered(LEVEL_ERROR, MSG_OTHER_VERSION, path);
    return 0;
  }
  uint16_t count = get_le16(record + SR_COUNT);
  // The item table must lie inside the file before anything is made for it.
  int64_t here = vfile_seek(slot, 0, 1);
  int64_t end = vfile_seek(slot, 0, 2);
  // Finding the end moved the file position, so it must return to `here` before the table is read.
  // A count of 10 needs at least 40 bytes between the two positions.
  if (here < 0 || end < 0 || vfile_seek(slot, here, 0) != here || end - here < int64_t{count} * 4) return 0;
  set->items.assign(count, 0);
  // Rounds the room up to a multiple of ten: 23 items reserve 30, 20 items stay at 20.
  set->items.reserve((count + 9) / 10 * 10);
  if (count && vfile_read(slot, set->items.data(), int32_t(count) * 4) != int32_t(count) * 4) return 0;
  // init_graph_set has already given the record empty stores; they must go before their handles
  // are overwritten.
  hblock_destroy(set->definitions);
  hblock_destroy(set->texts);
  set->definitions = read_chunk(slot);
  // Sets the second handle to 0 when the first chunk fails, so that the caller's free_graph_set
  // does not meet the handle destroyed above.
  set->texts = set->definitions ? read_chunk(slot) : 0;
  if (!set->definitions || !set->texts || !definitions_fit(set)) return 0;
  set->version = version;
  set->has_wip = record[SR_WIP] ? 1 : 0;
  // Keeps the mark load_graph_set may have set before the read.
  set->embedded = set->embedded || record[SR_EMBEDDED];
  return 1;
}

}  // namespace

int load_graph_set(model_db model, const char* path, bool embedded, bool quiet, bool reuse) {
  bool have_path = path && *path;
  int index = have_path ? find_graph_set(path) : 0;
  if (index) {
    graph_set* found = graph_set_at(index);
    // Reuse answers before the file is touched, so a set already loaded is shared as it stands.
    if (reuse) return index;
    // 255 marks a set loaded for reuse, not an edited one, so it needs no question. For an edited
    // set, a quiet load keeps the set in memory.
    if (found->changed && found->changed != 255) {
      if (quiet || !ask_yes_no(message_text(MSG_RELOAD_CHANGED), path)) return index;
      found->changed = 0;
    }
  }
  int slot = -1;
  bool binary = false;
  if (!embedded || have_path) {
    if (!have_path || vfile_exists(path, 0) == VF_ABSENT) {
      if (!quiet) report_numbered(LEVEL_RECOVER, MSG_FILE_MISSING);
      // Still 0 unless the path named a loaded set, whose definitions stay as they were.
      return index;
    }
    uint8_t header[CHUNK_FILE_HEADER_BYTES];
    slot = open_chunk_file(path, header, 0, -1);
    // A slot of 0 or more is an open chunk file and -1 is a failure; another negative value falls
    // through to the text reader with no slot held.
    if (slot >= 0) {
      if (get_le16(header + CFH_FORMAT) != CHUNK_FORMAT_ID || get_le16(header + CFH_VERSION) != CHUNK_FORMAT_VERSION) {
        vfile_close(slot);
        report_numbered(LEVEL_ERROR, MSG_NOT_DEFINITIONS, path);
        if (!quiet) report_numbered(LEVEL_RECOVER, MSG_FILE_MISSING);
        return index;
      }
      binary = true;
    } else if (slot == -1) {
      if (!quiet) report_numbered(LEVEL_RECOVER, MSG_FILE_MISSING);
      return index;
    }
  }

  // Clears the record, so the definitions of a set being reloaded are given up only after its file
  // has passed the checks above. Index 0 takes a free record.
  index = init_graph_set(index, have_path ? path : nullptr, model);
  graph_set* set = graph_set_at(index);
  if (!set) {
    if (slot >= 0) vfile_close(slot);
    return 0;
  }
  if (embedded) set->embedded = 1;

  if (binary) {
    int read = read_binary_set(slot, set, path);
    vfile_close(slot);
    if (!read) {
      free_graph_set(index);
      if (!quiet) report_numbered(LEVEL_RECOVER, MSG_NOT_READ);
      return 0;
    }
    set->name = path;
    set->owner = model;
    // With 255, free_unused_graph_sets can release the set even when it is not asked for all.
    set->changed = reuse ? 255 : 0;
    return index;
  }

  reset_definition_input();
  if (have_path) {
    // Text is read through the input stack, so each successful push needs the pop below to give
    // the previous input back.
    if (!input_file_push(path, 0, 0)) {
      free_graph_set(index);
      if (!quiet) report_numbered(LEVEL_RECOVER, MSG_FILE_MISSING);
      return 0;
    }
    read_definitions(set, quiet);
    input_file_pop();
  } else {
    // A model's text section opens with the line that closes the sketch.
    if (std::strncmp(input_line(), SKETCH_MARKER_CLOSE, std::strlen(SKETCH_MARKER_CLOSE)) != 0) return index;
    // Keeps the lines for writing the model back. The pointer leads into this set, so capture is
    // switched off after the read; otherwise later definition lines would be added here too.
    capture_definition_lines(&set->source_text);
    read_definitions(set, quiet);
    capture_definition_lines(nullptr);
  }
  // Drops a keyword held back for rereading, which would otherwise turn up in the next input.
  reset_definition_input();
  if (reuse) set->changed = 255;
  return index;
}

int write_graph_set_binary(int index, const char* path) {
  graph_set* set = graph_set_at(index);
  if (!set || set->free || !path) return 0;
  uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
  put_le16(header + CFH_FORMAT, CHUNK_FORMAT_ID);
  put_le16(header + CFH_VERSION, CHUNK_FORMAT_VERSION);
  int slot = open_chunk_file(path, header, 1, -1);
  if (slot < 0) return 0;
  uint8_t record[SET_RECORD_BYTES] = {};
  // Stored addresses keep only their meaning: present or not.
  put_le32(record + SR_OWNER, set->owner ? 1 : 0);
  put_le32(record + SR_NAME, set->name.empty() ? 0 : 1);
  // read_binary_set takes only the version, count, WIP and embedded fields from this record, and
  // gets the stores from the chunks that follow.
  put_le32(record + SR_ITEMS, 1);
  put_le32(record + SR_DEFINITIONS, 1);
  put_le32(record + SR_TEXTS, 1);
  put_le16(record + SR_COUNT, uint16_t(set->items.size()));
  // The constant is written rather than set->version, which is 0 for a set read from text and
  // would be refused on loading.
  put_le16(record + SR_VERSION, BINARY_SET_VERSION);
  record[SR_CHANGED] = 0;
  record[SR_WIP] = set->has_wip;
  record[SR_EMBEDDED] = set->embedded;
  int32_t table_bytes = int32_t(set->items.size() * 4);
  // The order is that of read_binary_set: record, item table, definitions, texts. The first
  // failure stops the rest.
  bool ok = vfile_write(slot, record, SET_RECORD_BYTES) == int32_t(SET_RECORD_BYTES) &&
            (table_bytes == 0 || vfile_write(slot, set->items.data(), table_bytes) == table_bytes) &&
            write_chunk(set->definitions, slot) == 1 && write_chunk(set->texts, slot) == 1;
  if (!ok) {
    vfile_discard(slot);
    return 0;
  }
  // The set counts as written only when the close succeeds too.
  return vfile_close(slot) == 1 ? 1 : 0;
}
