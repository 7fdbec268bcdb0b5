// Loading binary model files: the header checks, the sections in their
// order, the checks of what was read, and the clean-up of a failed load.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"

namespace {

// Section words of the database: while the file holds them they only say
// "present"; the loader replaces each with what it reads.
constexpr uint32_t SECTION_WORDS[] = {
    MDB_EQUATIONS,      MDB_TOKENS,      MDB_COMMENTS,   MDB_NAMES,          MDB_DESCRIPTORS,
    MDB_UNITS,          MDB_RANGE_TABLE, MDB_USES,       MDB_SKETCH_VIEWS,   MDB_VARIABLE_LIST,
    MDB_HASH,           MDB_OVERFLOW,    MDB_OVERFLOW_NEXT, MDB_OVERFLOW_CAPACITY, MDB_LOOKUP_RECORDS,
    MDB_LOOKUP_POINTS,  MDB_TEXT_VALUES, MDB_VALUES,     MDB_SLOT_KINDS,     MDB_OPTIONAL_BLOCKS,
    MDB_PROTECTED,      MDB_MODEL_INFO,
};

// Built-in function kinds whose word 5 holds an argument count, not a comment.
bool comment_word_is_count(uint8_t kind) {
  switch (kind) {
    case KIND_FUNCTION_143:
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

// The database block must be a plain block of the model header and whole
// variable records: its used length ends a record, or lies in the gap at the
// end of a page that the next record skipped.
bool database_block_sound(handle_block block) {
  const uint32_t* w = hblock_words(block);
  if (hb_kind(w) != 0 || w[HB_USED_WORD] < MDB_FIRST_RECORD) return false;
  uint32_t end = MDB_FIRST_RECORD;
  while (uint64_t{end} + VAR_RECORD_WORDS <= w[HB_USED_WORD]) end = model_record_after(end);
  return end == w[HB_USED_WORD] || (end > w[HB_USED_WORD] && end % HBLOCK_PAGE_WORDS == 0 &&
                                    w[HB_USED_WORD] + VAR_RECORD_WORDS > end);
}

bool seek_to(model_load& load, uint32_t field) {
  uint32_t offset = get_le32(load.header + field);
  if (offset > load.file_size || vfile_seek(load.slot, offset, 0) != offset)
    return load_damaged("a section offset lies outside the file");
  return true;
}

bool load_values_and_lookups(model_load& load) {
  model_db model = load.model;
  model_parts* parts = model_parts_of(model);
  uint64_t slots = uint64_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
  std::vector<uint8_t> raw;
  if (!seek_to(load, CFH_VALUES)) return false;
  if (load.present[MDB_VALUES]) {
    if (!load_raw(load, raw, slots * 4)) return false;
    if (load.foreign) swap_words_in_place(raw.data(), slots);
    parts->values.resize(slots);
    for (uint64_t i = 0; i < slots; ++i) parts->values[i] = std::bit_cast<float>(get_le32(raw.data() + 4 * i));
    model_word_of(model, MDB_VALUES) = 1;
  }
  if (!seek_to(load, CFH_LOOKUPS)) return false;
  if (load.present[MDB_LOOKUP_RECORDS]) {
    uint64_t bytes = uint64_t{model_word_of(model, MDB_LOOKUP_COUNT)} * LOOKUP_RECORD_BYTES;
    if (!load_raw(load, parts->lookup_records, bytes)) return false;
    if (load.foreign) swap_words_in_place(parts->lookup_records.data(), bytes / 4);
    model_word_of(model, MDB_LOOKUP_RECORDS) = 1;
  }
  if (load.present[MDB_LOOKUP_POINTS] && !load_store(load, MDB_LOOKUP_POINTS, LAYOUT_WORDS)) return false;
  if (!seek_to(load, CFH_TEXT_STORE)) return false;
  if (load.present[MDB_TEXT_VALUES] && !load_store(load, MDB_TEXT_VALUES, LAYOUT_BYTES)) return false;
  // A binary model's text section follows its model part.
  uint32_t text = get_le32(load.header + CFH_TEXT_SECTION);
  int64_t end = vfile_seek(load.slot, 0, 1);
  if (text != 0 && (text > load.file_size || (load.header[CFH_KIND] == CHUNK_KIND_MODEL && text < end)))
    return load_damaged("the text section offset");
  return true;
}

bool load_equations(model_load& load) {
  if (load.present[MDB_PROTECTED]) {
    handle_block block;
    if (load.mode == LOAD_FOR_CONVERSION) {
      chunk_read_how how;
      how.foreign = load.foreign;
      how.layout = LAYOUT_BYTES;
      how.signature = false;
      block = read_chunk_as(load.slot, how);
    } else {
      // A wrong password or a failed check stops the load without a message.
      block = read_protected_block(load.slot, load.model);
    }
    if (!block) return false;
    model_set_block(load.model, MDB_PROTECTED, block);
  }
  return (!load.present[MDB_EQUATIONS] || load_store(load, MDB_EQUATIONS, LAYOUT_EXPRESSIONS)) &&
         (!load.present[MDB_TOKENS] || load_store(load, MDB_TOKENS, LAYOUT_TOKENS)) &&
         (!load.present[MDB_COMMENTS] || load_store(load, MDB_COMMENTS, LAYOUT_BYTES));
}

// A comment index at or beyond the end of the comment store is dropped.
void drop_lost_comments(model_db model) {
  const uint32_t* comments = hblock_words(model_word_of(model, MDB_COMMENTS));
  uint32_t used = comments ? comments[HB_USED_WORD] : 0;
  for_each_record_slot(model, [&](int32_t index) {
    uint32_t* record = var_record(model, index);
    if (!comment_word_is_count(var_kind_of(model, index)) && record[VR_COMMENT] >= used) record[VR_COMMENT] = 0;
  });
}

void take_bytes(const uint8_t* bytes, size_t size, void* context) {
  auto* reading = static_cast<model_bytes_reading*>(context);
  reading->take(bytes, size, reading->context);
}

// The slot of the model file read in order, its bytes told to the reader,
// when it is a chunk file in this engine's own byte order (a file of the
// other order is converted on disk by the ordinary open): -1 for the
// ordinary open.
int streamed_file_slot(const char* name, model_bytes_reading& reading, bool* digesting) {
  int slot = vfile_open_streamed(name);
  if (slot < 0) return -1;
  uint8_t header[CHUNK_FILE_HEADER_BYTES];
  if (vfile_read(slot, header, sizeof header) != static_cast<int32_t>(sizeof header) ||
      get_le16(header + CFH_FORMAT) != CHUNK_FORMAT_ID || vfile_seek(slot, 0, 0) != 0) {
    vfile_close(slot);
    return -1;
  }
  if (reading.begin && reading.take && reading.begin(static_cast<uint64_t>(vfile_stream_size(slot)), reading.context))
    *digesting = vfile_stream_to(slot, take_bytes, &reading);
  return slot;
}

// Whether the bytes parsed are known to pass the checks: asked of the
// reader once every byte of the file went to its digest.
bool bytes_known_sound(model_load& load) {
  model_bytes_reading* reading = load.reading;
  if (!reading || !load.digesting) return false;
  // The rest of the file goes to the digest too; bytes read twice, or a
  // file that ends sooner than it did when opened, leave it unfinished.
  const int64_t position = vfile_seek(load.slot, 0, 1);
  reading->from_bytes = vfile_stream_drain(load.slot) && vfile_seek(load.slot, position, 0) == position;
  if (!reading->from_bytes) return false;
  const bool known = reading->known_sound && reading->known_sound(reading->context);
  reading->checked = !known;
  return known;
}

}  // namespace

bool load_fails(int message) {
  report_numbered(LEVEL_ERROR, message);
  return false;
}

bool load_damaged(const char* what) {
  report_numbered(LEVEL_ERROR, MSG_MODEL_DAMAGED, what);
  return false;
}

bool load_raw(model_load& load, std::vector<uint8_t>& out, uint64_t count) {
  out.clear();
  int64_t left = vfile_bytes_left(load.slot);
  if (left < 0 || count > static_cast<uint64_t>(left)) return load_fails(MSG_CHUNK_DATA_SHORT);
  out.resize(count);
  for (uint64_t done = 0; done < count;) {
    auto piece = static_cast<int32_t>(std::min<uint64_t>(count - done, 1u << 30));
    if (vfile_read(load.slot, out.data() + done, piece) != piece) return load_fails(MSG_CHUNK_DATA_SHORT);
    done += static_cast<uint64_t>(piece);
  }
  return true;
}

bool load_store(model_load& load, uint32_t word, chunk_layout layout) {
  chunk_read_how how;
  how.foreign = load.foreign;
  how.layout = layout;
  handle_block block = read_chunk_as(load.slot, how);
  if (!block) return false;
  model_set_block(load.model, word, block);
  return true;
}

bool load_model_sections(model_load& load) {
  handle_block extra = 0;
  if (get_le32(load.header + CFH_EXTRA_CHUNK) != 0) {
    chunk_read_how how;
    how.foreign = load.foreign;
    if (!(extra = read_chunk_as(load.slot, how))) return false;
  }
  chunk_read_how how;
  how.foreign = load.foreign;
  how.layout = LAYOUT_MODEL;
  handle_block block = read_chunk_as(load.slot, how);
  if (!block || !database_block_sound(block)) {
    hblock_destroy(extra);
    if (block) {
      hblock_destroy(block);
      return load_damaged("the database block");
    }
    return false;
  }
  model_db model = load.model = model_adopt(block);
  model_parts* parts = model_parts_of(model);
  std::memcpy(parts->info, load.header, CHUNK_FILE_HEADER_BYTES);
  std::memcpy(parts->info + MINFO_EXTRA_TEXT_COPY, load.header + CFH_EXTRA_TEXT, 4);
  put_le32(parts->info + CFH_FILE_HANDLE, static_cast<uint32_t>(load.slot));
  if (load.mode == LOAD_SYMBOLS)
    hblock_destroy(extra);
  else
    parts->extra_chunk = extra;

  for (uint32_t word : SECTION_WORDS) {
    load.present[word] = model_word_of(model, word);
    model_word_of(model, word) = 0;
  }
  model_word_of(model, MDB_MODEL_INFO) = 1;
  // The definition set belongs to this engine's tables; the text section's
  // reader sets it.
  model_byte_of(model, MDB_BYTE_GRAPH_SET) = 0;
  if (!(model_byte_of(model, MDB_BYTE_STATE_166) & 1)) model_byte_of(model, MDB_BYTE_STATE_166) = 1;

  // The variable list, with room for the count rounded up to ten and ten more.
  uint32_t count = model_word_of(model, MDB_VARIABLE_COUNT);
  uint64_t record_slots = 0;
  for_each_record_slot(model, [&](int32_t) { ++record_slots; });
  if (count > record_slots) return load_damaged("the variable count exceeds the records");
  std::vector<uint8_t> raw;
  if (!load_raw(load, raw, uint64_t{count} * 4)) return false;
  if (load.foreign) swap_words_in_place(raw.data(), count);
  parts->variable_list.assign((count + 9) / 10 * 10 + 10, 0);
  for (uint32_t i = 0; i < count; ++i) {
    auto index = static_cast<int32_t>(get_le32(raw.data() + 4 * i));
    if (!model_valid_index(model, index)) return load_damaged("the variable list");
    parts->variable_list[i] = index;
  }
  model_word_of(model, MDB_VARIABLE_LIST) = 1;

  if ((load.present[MDB_NAMES] && !load_store(load, MDB_NAMES, LAYOUT_BYTES)) ||
      (load.present[MDB_DESCRIPTORS] && !load_store(load, MDB_DESCRIPTORS, LAYOUT_WORDS)) ||
      (load.present[MDB_UNITS] && !load_store(load, MDB_UNITS, LAYOUT_WORDS)) ||
      (load.present[MDB_RANGE_TABLE] && !load_store(load, MDB_RANGE_TABLE, LAYOUT_WORDS)) ||
      (load.present[MDB_USES] && !load_store(load, MDB_USES, LAYOUT_WORDS)))
    return false;
  if (load.present[MDB_SLOT_KINDS]) {
    uint64_t slots = uint64_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
    if (!load_raw(load, parts->slot_kinds, slots)) return false;
    model_word_of(model, MDB_SLOT_KINDS) = 1;
  }

  if (reads_whole_model(load)) {
    if (!load_sketch_views(load) || !load_optional_record(load)) return false;
  } else {
    put_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE), 0);
  }

  bool early_end = kind_ends_model_early(load.header);
  if (reads_whole_model(load) && !early_end && !load_equations(load)) return false;
  if (load.mode != LOAD_SYMBOLS_KEEP_OPEN && !early_end && !load_values_and_lookups(load)) return false;
  // Bytes known to pass are not checked again, unless a store is missing:
  // the check also clears the references into a store that was not read.
  bool known = bytes_known_sound(load) && model_word_of(model, MDB_EQUATIONS) && model_word_of(model, MDB_TOKENS);
  if (!known && !check_model_contents(load)) return false;
  drop_lost_comments(model);
  return true;
}

namespace {

model_db load_model_file(const char* path, int mode, model_bytes_reading* reading, int given_slot = -1) {
  if (!path || mode < LOAD_SYMBOLS_KEEP_OPEN || mode > LOAD_WHOLE_3) {
    if (given_slot >= 0) vfile_close(given_slot);
    return 0;
  }
  const char* name = whole_model_mode(mode) ? add_standard_extension(path, FT_QMF, 0) : path;
  model_load load;
  load.mode = mode;
  load.path = name;
  load.keep_checked_records = reading != nullptr;
  int streamed = reading && whole_model_mode(mode) ? streamed_file_slot(name, *reading, &load.digesting) : -1;
  if (given_slot >= 0) {
    load.slot = vfile_seek(given_slot, 0, 0) == 0 ? open_chunk_file(nullptr, load.header, 0, given_slot) : -1;
    if (load.slot < 0) {
      vfile_close(given_slot);
      return 0;
    }
  } else if (streamed >= 0) {
    load.slot = open_chunk_file(nullptr, load.header, 0, streamed);
    if (load.slot < 0) vfile_close(streamed);
  }
  if (given_slot >= 0) {
    // Read as the caller opened it, not in order for a reader.
  } else if (load.slot >= 0) {
    load.reading = reading;
    reading->checked = true;
  } else {
    // Not a chunk file, or none to read in order: the ordinary open, with its
    // messages.
    load.digesting = false;
    if (reading) {
      reading->from_bytes = false;
      reading->checked = true;
    }
    load.slot = open_chunk_file(name, load.header, 0, -1);
  }
  if (load.slot < 0) return 0;
  auto give_up = [&]() -> model_db {
    if (load.model) model_free(load.model);
    vfile_close(load.slot);
    return 0;
  };
  if (get_le16(load.header + CFH_FORMAT) != CHUNK_FORMAT_ID) {
    report_numbered(LEVEL_ERROR, MSG_MODEL_NOT_BINARY);
    return give_up();
  }
  uint16_t version = get_le16(load.header + CFH_VERSION);
  if (version != CHUNK_FORMAT_VERSION && version != CHUNK_FORMAT_VERSION_OLD) {
    report_numbered(LEVEL_ERROR, MSG_MODEL_VERSION, name, static_cast<int>(version));
    return give_up();
  }
  if (whole_model_mode(mode) && load.header[CFH_KIND] != CHUNK_KIND_MODEL) {
    report_numbered(LEVEL_ERROR, MSG_MODEL_NOT_MODEL);
    return give_up();
  }
  int64_t position = vfile_seek(load.slot, 0, 1);
  load.file_size = vfile_seek(load.slot, 0, 2);
  if (position < 0 || load.file_size < 0 || vfile_seek(load.slot, position, 0) != position) {
    load_fails(MSG_CHUNK_HEADER_READ);
    return give_up();
  }
  if (!load_model_sections(load)) return give_up();

  model_db model = load.model;
  model_parts* parts = model_parts_of(model);
  bool early_end = kind_ends_model_early(load.header);
  if (mode == LOAD_SYMBOLS_KEEP_OPEN) {
    parts->header_file_handle = load.slot;
  } else {
    vfile_close(load.slot);
    put_le32(parts->info + CFH_FILE_HANDLE, static_cast<uint32_t>(-1));
    if (!early_end && get_le32(load.header + CFH_TEXT_SECTION) != 0)
      model_byte_of(model, MDB_BYTE_GRAPH_SET) =
          static_cast<uint8_t>(read_model_text_section(model, name, get_le32(load.header + CFH_TEXT_SECTION)));
  }
  symtab_rehash(model);
  return model;
}

}  // namespace

model_db load_binary_model(const char* path, int mode) { return load_model_file(path, mode, nullptr); }

model_db load_binary_model_from_slot(int slot, const char* path, int mode) {
  return load_model_file(path, mode, nullptr, slot);
}

model_db load_binary_model(const char* path, int mode, model_bytes_reading& reading) {
  reading.from_bytes = false;
  reading.checked = false;
  return load_model_file(path, mode, &reading);
}
