// Writing binary model files and the model part of run files: the header,
// then the sections in the order the loader reads them, with the offsets of
// the later sections recorded in the model settings record.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/vfile.h"

namespace {

// The stored header: the settings record's first bytes, without the open
// file's handle, which means nothing in a file.
void stored_header(const uint8_t* info, uint8_t* out) {
  std::memcpy(out, info, CHUNK_FILE_HEADER_BYTES);
  put_le32(out + CFH_FILE_HANDLE, 0);
}

struct section_writer {
  int slot;
  uint8_t* info;
  bool ok = true;

  bool bytes(const void* data, uint64_t count) {
    const auto* at = static_cast<const uint8_t*>(data);
    while (ok && count > 0) {
      auto piece = static_cast<int32_t>(std::min<uint64_t>(count, 1u << 30));
      ok = vfile_write(slot, at, piece) == piece;
      at += piece;
      count -= static_cast<uint64_t>(piece);
    }
    return ok;
  }
  bool chunk(handle_block block) { return ok = ok && write_chunk(block, slot) == 1; }
  bool int32s(const int32_t* values, uint64_t count) {
    std::vector<uint8_t> out(count * 4);
    for (uint64_t i = 0; i < count; ++i) put_le32(out.data() + 4 * i, static_cast<uint32_t>(values[i]));
    return bytes(out.data(), out.size());
  }
  // Records the current position at header offset `field`; file offsets are
  // 32-bit fields, so a model part must end before 2 GiB.
  bool offset(uint32_t field) {
    int64_t position = vfile_seek(slot, 0, 1);
    ok = ok && position >= 0 && position <= INT32_MAX;
    if (ok) put_le32(info + field, static_cast<uint32_t>(position));
    return ok;
  }
  bool fail() { return ok = false; }
};

bool write_sketch_views(model_db model, section_writer& out) {
  model_parts* parts = model_parts_of(model);
  if (!model_word_of(model, MDB_SKETCH_VIEWS)) return true;
  uint32_t count = get_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE));
  if (parts->sketch_views.size() < count) return out.fail();
  for (uint32_t v = 0; v < count; ++v) out.bytes(parts->sketch_views[v].record, SKETCH_VIEW_BYTES);
  for (uint32_t v = 0; v < count && out.ok; ++v) {
    const sketch_view& view = parts->sketch_views[v];
    if (get_le32(view.record) == 0) continue;
    uint32_t items = get_le16(view.record + SKETCH_INDEX_COUNT);
    // What the loader would refuse is not written.
    if (items > get_le16(view.record + SKETCH_INDEX_CAPACITY) || view.index_array.size() < items || !view.items)
      return out.fail();
    out.int32s(view.index_array.data(), items);
    out.chunk(view.items);
    if (!view.record[SKETCH_ITEM_DATA_FLAG]) continue;
    store_view objects(view.items);
    for (uint32_t k = 1; k < items && out.ok; ++k) {
      auto index = static_cast<uint32_t>(view.index_array[k]);
      if (index == 0) continue;
      if (!objects.item(index, SKETCH_ITEM_CODE_BYTE + 1)) return out.fail();
      uint8_t code = objects.bytes(index)[SKETCH_ITEM_CODE_BYTE];
      if (code < SKETCH_CODE_SIZED_FIRST || code >= SKETCH_CODE_END) continue;
      if (view.item_data.size() <= k) return out.fail();
      const sketch_view_item_data& data = view.item_data[k];
      if (code >= SKETCH_CODE_CHUNK_FIRST) {
        if (!data.chunk) return out.fail();
        out.chunk(data.chunk);
      } else if (data.sized.size() < 4 || get_le32(data.sized.data()) != data.sized.size() ||
                 write_sized_block(data.sized.data(), out.slot) != 1) {
        return out.fail();
      }
    }
  }
  return out.ok;
}

bool write_optional_record(model_db model, section_writer& out) {
  if (!model_word_of(model, MDB_OPTIONAL_BLOCKS)) return true;
  model_parts* parts = model_parts_of(model);
  const std::vector<uint8_t>& record = parts->optional_record;
  if (record.size() < OPTIONAL_RECORD_BYTES) return out.fail();
  uint64_t entries = get_le32(record.data() + 4 * OPTIONAL_ENTRY_COUNT_WORD);
  uint64_t bytes = OPTIONAL_RECORD_BYTES + entries * OPTIONAL_ENTRY_BYTES;
  if (record.size() < bytes) return out.fail();
  out.bytes(record.data(), bytes);
  for (uint32_t i = 0; i < OPTIONAL_BLOCK_COUNT && out.ok; ++i) {
    if (get_le32(record.data() + 4 * i) == 0) continue;
    if (!parts->optional_blocks[i]) return out.fail();
    out.chunk(parts->optional_blocks[i]);
  }
  return out.ok;
}

// The database block as a chunk; a run file's model part leaves out the
// sketch views and the word 29 record for the length of the write.
bool write_database(model_db model, section_writer& out, int type) {
  if (type != MODEL_FILE_RUN_PART) return out.chunk(model);
  uint32_t views = model_word_of(model, MDB_SKETCH_VIEWS);
  uint32_t optional = model_word_of(model, MDB_OPTIONAL_BLOCKS);
  uint16_t count = get_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE));
  model_word_of(model, MDB_SKETCH_VIEWS) = 0;
  model_word_of(model, MDB_OPTIONAL_BLOCKS) = 0;
  put_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE), 0);
  out.chunk(model);
  model_word_of(model, MDB_SKETCH_VIEWS) = views;
  model_word_of(model, MDB_OPTIONAL_BLOCKS) = optional;
  put_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE), count);
  return out.ok;
}

bool write_values_and_lookups(model_db model, section_writer& out) {
  model_parts* parts = model_parts_of(model);
  uint64_t slots = uint64_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
  out.offset(CFH_VALUES);
  if (model_word_of(model, MDB_VALUES)) {
    if (parts->values.size() < slots) return out.fail();
    std::vector<uint8_t> bytes(slots * 4);
    for (uint64_t i = 0; i < slots; ++i) put_le32(bytes.data() + 4 * i, std::bit_cast<uint32_t>(parts->values[i]));
    out.bytes(bytes.data(), bytes.size());
  }
  out.offset(CFH_LOOKUPS);
  uint32_t largest = 0;
  if (model_word_of(model, MDB_LOOKUP_RECORDS)) {
    uint64_t count = model_word_of(model, MDB_LOOKUP_COUNT);
    if (parts->lookup_records.size() < count * LOOKUP_RECORD_BYTES) return out.fail();
    for (uint64_t i = 0; i < count; ++i)
      largest = std::max(largest, get_le32(parts->lookup_records.data() + i * LOOKUP_RECORD_BYTES +
                                           4 * LOOKUP_POINT_COUNT_WORD));
    out.bytes(parts->lookup_records.data(), count * LOOKUP_RECORD_BYTES);
  }
  put_le32(parts->info + CFH_LARGEST_LOOKUP, largest);
  out.chunk(model_word_of(model, MDB_LOOKUP_POINTS));
  out.offset(CFH_TEXT_STORE);
  return out.chunk(model_word_of(model, MDB_TEXT_VALUES));
}

}  // namespace

bool write_model_sections(model_db model, int slot, int type) {
  model_parts* parts = model_parts_of(model);
  uint8_t* info = parts->info;
  section_writer out{slot, info};
  if (get_le32(info + CFH_EXTRA_CHUNK) != 0) out.chunk(parts->extra_chunk);
  write_database(model, out, type);

  uint32_t count = model_word_of(model, MDB_VARIABLE_COUNT);
  if (parts->variable_list.size() < count) return out.fail();
  out.int32s(parts->variable_list.data(), count);
  for (uint32_t word : {MDB_NAMES, MDB_DESCRIPTORS, MDB_UNITS, MDB_RANGE_TABLE, MDB_USES})
    out.chunk(model_word_of(model, word));
  if (model_word_of(model, MDB_SLOT_KINDS)) {
    uint64_t slots = uint64_t{model_word_of(model, MDB_LEVEL_SLOTS)} + model_word_of(model, MDB_OTHER_SLOTS);
    if (parts->slot_kinds.size() < slots) return out.fail();
    out.bytes(parts->slot_kinds.data(), slots);
  }
  bool whole = type == MODEL_FILE_WHOLE;
  if (whole && !(write_sketch_views(model, out) && write_optional_record(model, out))) return false;

  uint8_t kind = info[CFH_KIND];
  if (kind == 'A') {
    for (uint32_t field : {CFH_VALUES, CFH_LOOKUPS, CFH_TEXT_STORE, CFH_MODEL_END}) out.offset(field);
    put_le32(info + CFH_EXTRA_TEXT, 0);
    return out.ok;
  }
  if (whole) {
    handle_block protected_block = model_word_of(model, MDB_PROTECTED);
    if (protected_block && write_protected_block(protected_block, slot) != 1) return out.fail();
    for (uint32_t word : {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS}) out.chunk(model_word_of(model, word));
  }
  write_values_and_lookups(model, out);
  // The extra text section of "P" runs is the run file writer's; it starts
  // where the model part ends.
  if (kind == 'P' || kind == 'p')
    out.offset(CFH_EXTRA_TEXT);
  else
    put_le32(info + CFH_EXTRA_TEXT, 0);
  return out.offset(CFH_MODEL_END);
}

int rewrite_model_file_header(model_db model, int handle, int64_t header_position) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return 0;
  uint8_t header[CHUNK_FILE_HEADER_BYTES];
  stored_header(parts->info, header);
  int64_t here = vfile_seek(handle, 0, 1);
  if (here < 0 || vfile_seek(handle, header_position, 0) != header_position) return 0;
  bool ok = vfile_write(handle, header, CHUNK_FILE_HEADER_BYTES) == static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES);
  return vfile_seek(handle, here, 0) == here && ok ? 1 : 0;
}

int write_binary_model_file(model_db model, int handle, const char* path, int type) {
  model_parts* parts = model_parts_of(model);
  if (!parts || !hblock_words(model) || (type != MODEL_FILE_RUN_PART && type != MODEL_FILE_WHOLE)) return -1;
  uint8_t* info = parts->info;
  std::memcpy(info, CHUNK_FILE_START, 3);
  if (type == MODEL_FILE_WHOLE) info[CFH_KIND] = CHUNK_KIND_MODEL;
  put_le16(info + CFH_FORMAT, CHUNK_FORMAT_ID);
  put_le16(info + CFH_VERSION, CHUNK_FORMAT_VERSION);
  // The flag says that the extra chunk follows; without one it cannot.
  if (!parts->extra_chunk) put_le32(info + CFH_EXTRA_CHUNK, 0);

  bool created = handle < 0;
  const char* name = path ? path : "";
  if (created) {
    if (type == MODEL_FILE_WHOLE) name = add_standard_extension(name, FT_QMF, 0);
    // A run file's model part may go to a memory file, unless the model forbids it.
    int saved_mode = memory_file_mode;
    bool may_be_memory = type == MODEL_FILE_RUN_PART && !(model_byte_of(model, MDB_BYTE_STATE_173) & 1);
    if (!may_be_memory) memory_file_mode = 0;
    handle = vfile_create(name, 0);
    memory_file_mode = saved_mode;
    if (handle < 0) {
      report_numbered(LEVEL_ERROR, MSG_CHUNK_OPEN, name);
      return -1;
    }
  }
  auto give_up = [&](int message) {
    if (message == MSG_CHUNK_HEADER_WRITE)
      report_numbered(LEVEL_ERROR, message, name);
    else
      report_numbered(LEVEL_ERROR, message);
    // A half-written file never replaces the old one: it is dropped and
    // the old file stays as it was.
    if (created) vfile_discard(handle);
    return -1;
  };
  // A whole model written to a new file is stamped with the date and that
  // file: runs tell their models apart by the stamp, so two models written
  // from one build must not share it. A rewrite in place (another byte
  // order) keeps the stamp it had.
  if (type == MODEL_FILE_WHOLE && created) set_model_stamp(model, name);
  int64_t header_position = vfile_seek(handle, 0, 1);
  uint8_t header[CHUNK_FILE_HEADER_BYTES];
  stored_header(info, header);
  if (header_position < 0 ||
      vfile_write(handle, header, CHUNK_FILE_HEADER_BYTES) != static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES))
    return give_up(MSG_CHUNK_HEADER_WRITE);
  if (!write_model_sections(model, handle, type)) return give_up(MSG_MODEL_WRITE);
  if (type == MODEL_FILE_WHOLE) {
    // A model whose settings are in use writes its text section into a new
    // file: the sketch's closing line, its definitions as they were read, the
    // marker and its settings lines. Otherwise the file holds none unless its
    // writer adds one (and records it with rewrite_model_file_header). The
    // model keeps the offset of the file it came from.
    uint32_t text_section = get_le32(info + CFH_TEXT_SECTION);
    put_le32(info + CFH_TEXT_SECTION, 0);
    if (created && parts->settings.initialised) {
      int64_t at = vfile_seek(handle, 0, 2);
      std::string text = std::string(SKETCH_MARKER_CLOSE) + "\r\n";
      if (model_definitions_text) text += model_definitions_text(model);
      text.append(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER);
      text += "\r\n" + settings_lines_text(model);
      if (at <= 0 || at > INT32_MAX || text.size() > INT32_MAX ||
          vfile_write(handle, text.data(), int32_t(text.size())) != int32_t(text.size()))
        return give_up(MSG_MODEL_WRITE);
      put_le32(info + CFH_TEXT_SECTION, static_cast<uint32_t>(at));
    }
    int rewritten = rewrite_model_file_header(model, handle, header_position);
    put_le32(info + CFH_TEXT_SECTION, text_section);
    if (!rewritten) return give_up(MSG_MODEL_WRITE);
  }
  return handle;
}
