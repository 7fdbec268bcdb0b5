// Files of the other byte order: read with every section converted, written
// again in this machine's order under a temporary name beside the file, and
// put in the file's place by one rename, so that the original stays whole
// until the converted file is complete.
#include <cstring>
#include <string>

#include "engine/foundation/memory.h"
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "platform/files/paths.h"

int (*foreign_run_data_converter)(int from, int to, const uint8_t* header) = nullptr;

namespace {

constexpr int TEMP_NAME_COUNT = 1000;
constexpr int32_t COPY_BLOCK_BYTES = 256;
// Header fields 88..159 are the 32-bit fields the conversion reverses.
constexpr uint32_t FOREIGN_FIELDS_FROM = 88;
constexpr uint32_t FOREIGN_FIELDS_END = 160;

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string free_temp_name(const std::string& folder) {
  for (int n = 0; n < TEMP_NAME_COUNT; ++n) {
    std::string name = folder + format_text("temp%3.3d.tmp", n);
    if (vfile_exists(name.c_str(), 0) == VF_ABSENT) return name;
  }
  return {};
}

int give_up(int handle) {
  if (handle >= 0) vfile_close(handle);
  report_numbered(LEVEL_ERROR, MSG_FOREIGN_CONVERSION);
  return -1;
}

bool copy_rest(int from, int to) {
  uint8_t block[COPY_BLOCK_BYTES];
  for (;;) {
    int32_t got = vfile_read(from, block, COPY_BLOCK_BYTES);
    if (got <= 0) return true;
    if (vfile_write(to, block, got) != got) return false;
  }
}

// Writes the converted model (and for a binary model the text section after
// it, for a run file its run data) to `out`.
bool write_converted(model_load& load, int out, const char* temp) {
  model_db model = load.model;
  model_parts* parts = model_parts_of(model);
  bool model_file = load.header[CFH_KIND] == CHUNK_KIND_MODEL;
  int64_t old_end = vfile_seek(load.slot, 0, 1);
  if (old_end < 0 || write_binary_model_file(model, out, temp, model_file ? MODEL_FILE_WHOLE : MODEL_FILE_RUN_PART) < 0)
    return false;
  if (!model_file)
    return foreign_run_data_converter(load.slot, out, parts->info) > 0 && rewrite_model_file_header(model, out, 0);
  int64_t new_end = vfile_seek(out, 0, 1);
  if (new_end < 0 || !copy_rest(load.slot, out)) return false;
  uint32_t text = get_le32(load.header + CFH_TEXT_SECTION);
  if (text == 0) return true;
  // The text section moves with the end of the model part (the loader has
  // found it behind that end).
  int64_t moved = int64_t{text} - old_end + new_end;
  if (moved <= 0 || moved > INT32_MAX) return false;
  put_le32(parts->info + CFH_TEXT_SECTION, static_cast<uint32_t>(moved));
  return rewrite_model_file_header(model, out, 0) == 1;
}

}  // namespace

const char* foreign_conversion_temp_name(const char* path) {
  std::string canonical = canonical_path(nullptr, path);
  return scratch_strdup(free_temp_name(folder_of(canonical)).c_str());
}

int convert_foreign_file(int handle, uint8_t* header, const char* path) {
  uint16_t format = swap16(get_le16(header + CFH_FORMAT));
  uint16_t version = swap16(get_le16(header + CFH_VERSION));
  char kind = static_cast<char>(header[CFH_KIND]);
  if (format != CHUNK_FORMAT_ID || version != CHUNK_FORMAT_VERSION || kind == 'r' || kind == 's' || kind == 'p')
    return give_up(handle);
  if (kind != CHUNK_KIND_MODEL && !foreign_run_data_converter) return give_up(handle);
  // Only a disk file can be replaced by a rename.
  if (!path || vfile_exists(path, 0) != VF_ON_DISK) return give_up(handle);
  std::string target = canonical_path(nullptr, path);
  std::string temp = free_temp_name(folder_of(target));
  if (temp.empty()) return give_up(handle);

  model_load load;
  load.slot = handle;
  load.mode = LOAD_FOR_CONVERSION;
  load.foreign = true;
  load.path = path;
  std::memcpy(load.header, header, CHUNK_FILE_HEADER_BYTES);
  swap_words_in_place(load.header + FOREIGN_FIELDS_FROM, (FOREIGN_FIELDS_END - FOREIGN_FIELDS_FROM) / 4);
  put_le16(load.header + CFH_FORMAT, CHUNK_FORMAT_ID);
  put_le16(load.header + CFH_VERSION, CHUNK_FORMAT_VERSION);
  int64_t position = vfile_seek(handle, 0, 1);
  load.file_size = vfile_seek(handle, 0, 2);
  bool ok = position >= 0 && load.file_size >= 0 && vfile_seek(handle, position, 0) == position &&
            load_model_sections(load);

  int out = -1;
  if (ok) {
    // The converted file goes to disk, whatever the memory-file mode says.
    int saved_mode = memory_file_mode;
    memory_file_mode = 0;
    out = vfile_create(temp.c_str(), 0);
    memory_file_mode = saved_mode;
    ok = out >= 0 && write_converted(load, out, temp.c_str());
  }
  if (load.model) model_free(load.model);
  if (out >= 0) ok = vfile_close(out) == 1 && ok;
  vfile_close(handle);
  if (ok) ok = plat_rename_file(temp, target);
  if (!ok) {
    if (out >= 0) plat_remove_file(temp);
    return give_up(-1);
  }

  int slot = vfile_open(target.c_str(), VF_RDONLY | VF_BINARY);
  if (slot < 0) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_OPEN, path);
    return -1;
  }
  if (vfile_read(slot, header, CHUNK_FILE_HEADER_BYTES) != static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES)) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_HEADER_READ, path);
    vfile_close(slot);
    return -1;
  }
  return slot;
}
