// Loading, replacing and freeing the language file, and message texts by
// number.
#include <strings.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/lang_state.h"
#include "engine/foundation/vfile.h"

lang_file_state lang_loaded;

namespace {

constexpr uint32_t WORD_VERSION = 0;
constexpr uint32_t WORD_CHECK = 1;
constexpr uint32_t WORD_TYPE = 2;
constexpr uint32_t WORD_TEXT_SIZE = 3;
constexpr uint32_t WORD_FILE = 4;
constexpr uint32_t WORD_MESSAGES = 5;
constexpr uint32_t WORD_RESOURCES = 6;
constexpr uint32_t WORD_RESOURCE_BLOCK = 7;
// The image is one sized block; keep well inside what a block and one read can hold.
constexpr uint64_t IMAGE_LIMIT = 0x7FFFFFFFu;
constexpr int32_t READ_STEP = 1 << 24;

void (*change_hook)() = nullptr;

uint32_t header_word(const uint8_t* header, uint32_t word) { return lang_get_u32(header + 4 * word); }

void free_image(lang_file_image* image) {
  if (image->mapped)
    vfile_unmap_bytes(image->bytes, image->size);
  else
    mem_free(image->bytes);
  *image = lang_file_image{};
}

bool read_exactly(int file, uint8_t* into, uint64_t count) {
  while (count > 0) {
    int32_t step = count > static_cast<uint64_t>(READ_STEP) ? READ_STEP : static_cast<int32_t>(count);
    if (vfile_read(file, into, step) != step) return false;
    into += step;
    count -= static_cast<uint64_t>(step);
  }
  return true;
}

// Every message offset must point into the text area, whose last byte is a
// zero, so that every text ends inside the image.
bool texts_are_sound(const lang_file_image& image) {
  if (image.text_size == 0 || image.bytes[image.size - 1] != 0) return false;
  for (uint32_t n = 1; n < image.message_count; ++n) {
    uint32_t at = lang_get_u32(image.bytes + LANG_HEADER_BYTES + 4 * n);
    if (at < image.text_area || at >= image.size) return false;
  }
  return true;
}

// The tables are stored little-endian; the accessors hand out native 16-bit
// arrays, so each entry is decoded in place (on a little-endian processor
// they are native as stored, and their pages of a mapped image stay the
// file's).
void tables_to_native(lang_file_image& image) {
  if constexpr (std::endian::native == std::endian::little) return;
  uint8_t* at = image.bytes + image.tables;
  for (int i = 0; i < 3 * LANG_CHAR_COUNT; ++i, at += 2) {
    uint16_t v = lang_get_u16(at);
    std::memcpy(at, &v, sizeof v);
  }
}

// Reads and checks one language file. On success the file stays open in
// *file; on failure nothing is kept and the file is closed. Every size read
// from the file is checked against the file's length before anything is
// allocated.
bool read_image(const std::string& path, lang_file_image* image, int* file) {
  int slot = vfile_open(path.c_str(), VF_RDONLY | VF_BINARY);
  if (slot < 0) return false;
  lang_file_image loaded;
  auto fail = [&] {
    free_image(&loaded);
    vfile_close(slot);
    return false;
  };
  uint8_t header[LANG_HEADER_BYTES];
  if (vfile_read(slot, header, LANG_HEADER_BYTES) != static_cast<int32_t>(LANG_HEADER_BYTES)) return fail();
  if (header_word(header, WORD_CHECK) != LANG_CHECK || header_word(header, WORD_TYPE) != LANG_FILE_TYPE ||
      std::memcmp(header + 4 * WORD_VERSION, ENGINE_VERSION_BYTES, 4) != 0)
    return fail();
  uint64_t m = header_word(header, WORD_MESSAGES);
  uint64_t r = header_word(header, WORD_RESOURCES);
  uint64_t text = header_word(header, WORD_TEXT_SIZE);
  uint64_t total = LANG_HEADER_BYTES + 4 * (m + r) + LANG_TABLE_BYTES + text;
  if (total > IMAGE_LIMIT) return fail();

  // The file is the engine's own, installed beside it: its image is mapped
  // from the file, so that only the pages a message or table is read from
  // are brought in, and from the system's cache of the file rather than
  // copied into fresh memory. Where it cannot be mapped it is read. The
  // mapping takes only a file that holds the whole image; the reading asks
  // the file's size itself.
  loaded.bytes = vfile_map_bytes(slot, total);
  loaded.mapped = loaded.bytes != nullptr;
  if (!loaded.mapped) {
    int64_t file_size = vfile_seek(slot, 0, 2);
    if (file_size < 0 || total > static_cast<uint64_t>(file_size)) return fail();
    if (vfile_seek(slot, LANG_HEADER_BYTES, 0) != LANG_HEADER_BYTES) return fail();
    loaded.bytes = static_cast<uint8_t*>(mem_alloc_try(total));
  }
  if (!loaded.bytes) return fail();
  loaded.size = static_cast<uint32_t>(total);
  loaded.message_count = static_cast<uint32_t>(m);
  loaded.resource_count = static_cast<uint32_t>(r);
  loaded.text_size = static_cast<uint32_t>(text);
  loaded.resource_offsets = static_cast<uint32_t>(LANG_HEADER_BYTES + 4 * m);
  loaded.tables = static_cast<uint32_t>(LANG_HEADER_BYTES + 4 * (m + r));
  loaded.text_area = loaded.tables + LANG_TABLE_BYTES;
  if (!loaded.mapped) {
    std::memcpy(loaded.bytes, header, LANG_HEADER_BYTES);
    if (!read_exactly(slot, loaded.bytes + LANG_HEADER_BYTES, total - LANG_HEADER_BYTES)) return fail();
  } else if (std::memcmp(loaded.bytes, header, LANG_HEADER_BYTES) != 0) {
    // The file changed between the header's read and the mapping.
    return fail();
  }
  if (!texts_are_sound(loaded)) return fail();
  tables_to_native(loaded);
  *image = loaded;
  *file = slot;
  return true;
}

// A bare file name is looked for in the engine's folder.
std::string lang_path(const char* name) {
  if (std::strpbrk(name, "/\\:")) return name;
  return engine_folder() + name;
}

void note_handles() {
  lang_put_u32(lang_loaded.image.bytes + 4 * WORD_FILE, static_cast<uint32_t>(lang_loaded.file));
  lang_put_u32(lang_loaded.image.bytes + 4 * WORD_RESOURCE_BLOCK, lang_loaded.resources);
}

int first_load(const char* name) {
  std::string path = name ? lang_path(name) : engine_folder() + lang_file_default_name();
  lang_file_image image;
  int file = -1;
  if (!read_image(path, &image, &file)) return 0;
  try {
    lang_loaded.resources = hblock_create(64, 64, false);
  } catch (...) {
    free_image(&image);
    vfile_close(file);
    throw;
  }
  lang_loaded.image = image;
  lang_loaded.file = file;
  lang_loaded.loaded = true;
  note_handles();
  lang_tables_attach(&lang_loaded.image);
  if (change_hook) change_hook();
  return 1;
}

// The replacement must have the same counts, because message and resource
// numbers are used throughout the engine. It is read from its own file,
// which stays open for resource reads in place of the old one: the resource
// offsets of the new image point into the new file.
int replace(const char* name) {
  if (!lang_loaded.loaded) return 0;
  std::string chosen = name ? name : lang_file_setting();
  if (chosen.empty() || strcasecmp(chosen.c_str(), lang_file_default_name().c_str()) == 0) return 0;
  lang_file_image image;
  int file = -1;
  if (!read_image(lang_path(chosen.c_str()), &image, &file)) return 0;
  if (image.message_count != lang_loaded.image.message_count ||
      image.resource_count != lang_loaded.image.resource_count) {
    free_image(&image);
    vfile_close(file);
    return 0;
  }
  free_image(&lang_loaded.image);
  vfile_close(lang_loaded.file);
  lang_loaded.image = image;
  lang_loaded.file = file;
  note_handles();
  lang_tables_attach(&lang_loaded.image);
  if (change_hook) change_hook();
  return 1;
}

int free_loaded() {
  if (!lang_loaded.loaded) return 1;
  lang_tables_attach(nullptr);
  vfile_close(lang_loaded.file);
  hblock_destroy(lang_loaded.resources);
  free_image(&lang_loaded.image);
  lang_loaded = lang_file_state{};
  return 1;
}

}  // namespace

std::string lang_file_default_name() {
  char name[32];
  std::snprintf(name, sizeof name, "en%2.2d%2.2d%2.2d%2.2d.qrf", ENGINE_VERSION_BYTES[0], ENGINE_VERSION_BYTES[1],
                ENGINE_VERSION_BYTES[2], ENGINE_VERSION_BYTES[3]);
  return name;
}

void lang_file_set_change_hook(void (*hook)()) { change_hook = hook; }

int lang_file_load(int mode, const char* file_name) {
  if (file_name && !*file_name) file_name = nullptr;
  switch (mode) {
    case 0:
      if (!lang_loaded.loaded) return first_load(file_name);
      return file_name ? replace(file_name) : 1;
    case -1:
      return replace(file_name);
    case 1:
      return free_loaded();
    default:
      return 0;
  }
}

bool lang_file_loaded() { return lang_loaded.loaded; }
int32_t lang_message_count() { return static_cast<int32_t>(lang_loaded.image.message_count); }
int32_t lang_resource_count() { return static_cast<int32_t>(lang_loaded.image.resource_count); }
handle_block lang_resource_block() { return lang_loaded.resources; }

const char* message_text(int n) {
  if (!lang_loaded.loaded || n <= 0 || static_cast<uint32_t>(n) >= lang_loaded.image.message_count) return "";
  const uint8_t* image = lang_loaded.image.bytes;
  return reinterpret_cast<const char*>(image + lang_get_u32(image + LANG_HEADER_BYTES + 4 * n));
}

const char* message_text_second(int n) {
  const char* first = message_text(n);
  if (!*first) return "";
  // Only inside the text area: a one-part text that closes the area has no
  // second part, and what follows the area is no text.
  const uint8_t* image = lang_loaded.image.bytes;
  const char* area_end = reinterpret_cast<const char*>(image + lang_loaded.image.text_area + lang_loaded.image.text_size);
  const char* second = first + std::strlen(first) + 1;
  if (second >= area_end || !*second) return "";
  if (!std::memchr(second, 0, size_t(area_end - second))) return "";
  return second;
}
