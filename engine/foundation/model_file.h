#pragma once
// Binary model files: the model database with the stores that hang from it,
// written as a chunk file (a header, then sections in one fixed order that
// the writer and the loader share). The same sections, fewer of them, form
// the model part at the start of every run file.
//
// Section order (a section whose database word is 0 is absent):
//   1  header, 164 bytes (the first bytes of the model settings record)
//   2  extra chunk, when header offset 152 is non-zero
//   3  the database block (header words and variable records)
//   4  the variable list, word 33 int32 values
//   5  chunks of words 13 (names), 14 (descriptors), 15 (units), 16, 17
//   6  slot kinds, word 5 + word 8 bytes
//   7  whole models: the sketch views with their index arrays, item blocks
//      and item data
//   8  whole models: the word 29 record, its entries and its blocks
//   9  files of kind "A" end the model part here
//   10 whole models: the protected block, chunks 10 (equations), 11 (tokens),
//      12 (comments)
//   11 header offset 88: the value vector, (word 5 + word 8) floats
//   12 header offset 92: the lookup records, word 9 x 52 bytes, then chunk 25
//   13 header offset 96: chunk 26 (the text store)
//   14 header offset 104: the extra text section of "P" and "p" runs
//   15 header offset 100: the end of the model part; a whole model's text
//      section (settings lines, graph and report definitions) starts at
//      header offset 108 when that is non-zero.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/model_db.h"

// Load modes.
enum model_load_mode : int {
  LOAD_SYMBOLS_KEEP_OPEN = 0,  // symbol level only; the file stays open (its handle at header offset 84)
  LOAD_SYMBOLS = 1,            // symbol level only, with values and lookups
  LOAD_WHOLE = 2,              // everything; the kind letter must be "H"
  LOAD_WHOLE_3 = 3,            // the same as 2
};
// Reads a binary model file into a new model database; 0 on failure, after
// its numbered message (1688-1702 and 2548 at level 5), with nothing of it kept. For
// the whole-model modes the binary model extension is added to a path that
// has none.
model_db load_binary_model(const char* path, int mode);
// The same load through `slot`, a read slot the caller opened on the file
// `path` names (the name goes into messages): the file it has open is read,
// whatever now lies at the path. The slot becomes the load's: kept as the
// header file handle in LOAD_SYMBOLS_KEEP_OPEN, closed otherwise and on
// failure.
model_db load_binary_model_from_slot(int slot, const char* path, int mode);
// A whole-model load that tells its reader the bytes of a disk file it
// parses (a memory file or a member standing for the path is read as
// load_binary_model reads it). The file is read once, in order: `begin` is
// told its size once it shows a model file's header in this engine's byte
// order, and when it answers true `take` gets every byte, once and in the
// file's order, as it is read. Once the model part was parsed and the rest
// of the file taken, `known_sound` is asked: true says these very bytes
// passed the checks of what is read (every index a record holds naming an
// item of its store) in this engine build, and they are not checked again.
// The reader who owns the proof hashes the bytes it is given, never the
// file afresh: a file changed meanwhile is other bytes. A load that read
// some bytes twice, or could not read the file to its end, asks nothing
// and checks the bytes.
struct model_bytes_reading {
  bool (*begin)(uint64_t size, void* context) = nullptr;
  void (*take)(const uint8_t* bytes, size_t size, void* context) = nullptr;
  bool (*known_sound)(void* context) = nullptr;
  void* context = nullptr;
  // What the load did: the model came from the bytes told; their checks
  // were run (they passed when a model came back).
  bool from_bytes = false;
  bool checked = false;
};
model_db load_binary_model(const char* path, int mode, model_bytes_reading& reading);

// Writer types.
enum model_file_type : int {
  MODEL_FILE_RUN_PART = 0,  // the model part of a run file
  MODEL_FILE_WHOLE = 5,     // a whole binary model (kind letter "H")
};
// Writes the model. With handle < 0 the file is created (a run file's model
// part under `path` as given, as a memory file when the memory-file mode asks
// for it and byte 173 of the database does not forbid it; a whole model with
// the binary model extension added to a path without one); otherwise the
// header is written at the handle's position. The section offsets go into the
// model settings record as the sections are written; a whole model has its
// header written again at the end, so that they reach the file (a run file's
// writer calls rewrite_model_file_header when its own sections are done).
// Returns the open handle, or -1 after message 1689 or 1691 (a file the writer
// created is closed).
int write_binary_model_file(model_db model, int handle, const char* path, int type);
// Writes the 164-byte header from the model settings record at
// `header_position` and returns to where the file was. 1 on success.
int rewrite_model_file_header(model_db model, int handle, int64_t header_position);

// Offsets of the model settings record beyond the file header.
constexpr uint32_t MINFO_EXTRA_TEXT_COPY = 164;  // int32: header offset 104 as it was loaded

// Reads the graph and report definitions of a model's text section, the
// current input standing at its first line; returns the number of the
// definition set made for the model (0: none). The reader is the graph sets'
// (embedded_graph_reader); without it no set is made.
int read_embedded_graph_definitions(model_db model);
extern int (*embedded_graph_reader)(model_db model);
// The definition lines of a model's text section as they were read, which a
// whole model written to a new file carries before its settings lines (null:
// none are kept).
extern std::string (*model_definitions_text)(model_db model);
