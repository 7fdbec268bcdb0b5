// Packaged containers (qpm, qpa): mounting, reading members, unmounting.
// The container's keys are scrambling (see container_format.h): they keep
// the bytes from being read as plain text, and nothing more.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/foundation/container_format.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile_internal.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/paths.h"

namespace vfile_detail {

namespace {

uint16_t get_u16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t get_u32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
uint16_t swap16(uint16_t v) { return static_cast<uint16_t>(v >> 8 | v << 8); }
uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Reads exactly `count` bytes at `offset`; false when the file has fewer.
bool read_at(int fd, void* buffer, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void unscramble(uint8_t* bytes, size_t count, const uint8_t key[4], size_t key_position) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= key[(key_position + i) % 4];
}

struct member_plan {
  std::string path;
  int32_t start;
  int32_t size;
  int32_t reserved;
};

struct mount_result {
  std::vector<member_plan> members;
  uint8_t key[4];
  char kind;
  bool cancelled = false;
};

// Reads and checks the whole head and directory before anything is entered,
// so a damaged container leaves nothing behind. Every size, count and offset
// is checked against the file before it is used. 0, or the number of the
// detail message of the failure.
int read_container(int fd, const std::string& canonical, const char* password, mount_result& result) {
  struct stat st;
  int64_t file_bytes = fstat(fd, &st) == 0 ? st.st_size : 0;

  uint8_t head[CONTAINER_HEAD_BYTES];
  if (!read_at(fd, head, sizeof head, 0)) return MSG_DETAIL_TOO_SHORT;
  unscramble(head, sizeof head, PACKAGED_CONTAINER_HEAD_KEY, 0);
  if (std::memcmp(head + CONTAINER_HEAD_SIGNATURE_AT, PACKAGED_CONTAINER_SIGNATURE, 8) != 0)
    return MSG_DETAIL_SIGNATURE;
  uint16_t directory_length = get_u16(head + CONTAINER_HEAD_DIRECTORY_LENGTH_AT);
  uint16_t count = get_u16(head + CONTAINER_HEAD_MEMBER_COUNT_AT);
  uint16_t byte_order = get_u16(head + CONTAINER_HEAD_BYTE_ORDER_AT);
  uint16_t version = get_u16(head + CONTAINER_HEAD_VERSION_AT);
  bool other_order = false;
  if (byte_order != CONTAINER_BYTE_ORDER_WORD) {
    directory_length = swap16(directory_length);
    count = swap16(count);
    byte_order = swap16(byte_order);
    version = swap16(version);
    other_order = true;
    if (byte_order != CONTAINER_BYTE_ORDER_WORD) return MSG_DETAIL_DIRECTORY_DAMAGED;
  }
  if (version != CONTAINER_FORMAT_VERSION) return MSG_DETAIL_VERSION;
  const uint8_t* member_key = head + CONTAINER_HEAD_MEMBER_KEY_AT;

  // The directory: its fixed part must fit the length the head gives, and the
  // file must hold that length.
  if (directory_length < CONTAINER_MIN_DIRECTORY_LENGTH) return MSG_DETAIL_DIRECTORY_INCOMPLETE;
  size_t directory_bytes = directory_length - CONTAINER_HEAD_BYTES;
  std::vector<uint8_t> directory(directory_bytes);
  if (!read_at(fd, directory.data(), directory_bytes, CONTAINER_HEAD_BYTES))
    return MSG_DETAIL_DIRECTORY_INCOMPLETE;
  unscramble(directory.data(), directory_bytes, member_key, CONTAINER_HEAD_BYTES);
  uint32_t check_word = get_u32(directory.data() + CONTAINER_DIR_CHECK_WORD_AT);
  if (other_order) check_word = swap32(check_word);
  if (directory[CONTAINER_DIR_MARKER_AT] != CONTAINER_MARKER_BYTE) return MSG_DETAIL_MARKER;
  result.kind = static_cast<char>(directory[CONTAINER_DIR_KIND_AT]);
  if (result.kind != CONTAINER_KIND_MODEL && result.kind != CONTAINER_KIND_DATA) return MSG_DETAIL_KIND;
  if (check_word != CONTAINER_CHECK_WORD) return MSG_DETAIL_CHECK_WORD;

  std::memcpy(result.key, member_key, 4);
  if (directory[CONTAINER_DIR_PASSWORD_FLAG_AT] != 0) {
    const char* given = password;
    if (!given || !*given) given = ask_user_text(message_text(MSG_ASK_PASSWORD), "");
    if (!given || !*given) {
      result.cancelled = true;
      return 0;
    }
    uint8_t key[4];
    password_key(given, key);
    uint8_t check[4];
    for (int i = 0; i < 4; ++i) check[i] = directory[CONTAINER_DIR_PASSWORD_CHECK_AT + i] ^ key[i];
    if (get_u32(check) != CONTAINER_PASSWORD_CHECK_VALUE) return MSG_DETAIL_PASSWORD;
    std::memcpy(result.key, key, 4);
  }

  // The entries and the names area.
  size_t names_at = CONTAINER_DIR_FIXED_BYTES + size_t{count} * CONTAINER_ENTRY_BYTES;
  if (names_at > directory_bytes) return MSG_DETAIL_DIRECTORY_DAMAGED;
  size_t names_bytes = directory_bytes - names_at;
  size_t cut = canonical.find_last_of('/');
  std::string folder = canonical.substr(0, cut + 1);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = directory.data() + CONTAINER_DIR_FIXED_BYTES + i * CONTAINER_ENTRY_BYTES;
    uint32_t start = get_u32(entry + CONTAINER_ENTRY_START_AT);
    uint32_t size = get_u32(entry + CONTAINER_ENTRY_SIZE_AT);
    uint32_t name_at = get_u32(entry + CONTAINER_ENTRY_NAME_AT);
    uint32_t reserved = get_u32(entry + CONTAINER_ENTRY_RESERVED_AT);
    if (other_order) {
      start = swap32(start);
      size = swap32(size);
      name_at = swap32(name_at);
      reserved = swap32(reserved);
    }
    // A name lies inside the names area, ends there, and is not empty.
    if (name_at >= names_bytes) return MSG_DETAIL_DIRECTORY_DAMAGED;
    const char* name = reinterpret_cast<const char*>(directory.data() + names_at + name_at);
    size_t room = names_bytes - name_at;
    size_t length = strnlen(name, room);
    if (length == room || length == 0) return MSG_DETAIL_DIRECTORY_DAMAGED;
    // A member's bytes lie inside the file.
    if (start > INT32_MAX || size > INT32_MAX || int64_t{start} + int64_t{size} > file_bytes)
      return MSG_DETAIL_CONTENTS_DAMAGED;
    // Names are relative to the container's folder, and stay in it: a name
    // that leads out of it (absolute, a drive, a variable, too many "..")
    // would let a container stand in for any file the engine reads.
    std::string path = canonical_string(folder.c_str(), std::string(name, length).c_str());
    if (path.size() > PATH_LIMIT || path.size() <= folder.size() ||
        name_compare_n(folder.c_str(), path.c_str(), static_cast<int>(folder.size())) != 0)
      return MSG_DETAIL_DIRECTORY_DAMAGED;
    result.members.push_back({path, static_cast<int32_t>(start), static_cast<int32_t>(size),
                              static_cast<int32_t>(reserved)});
  }
  // One entry per path.
  std::vector<const std::string*> paths;
  for (const auto& m : result.members) paths.push_back(&m.path);
  std::sort(paths.begin(), paths.end(),
            [](const std::string* a, const std::string* b) { return name_compare(a->c_str(), b->c_str()) < 0; });
  for (size_t i = 1; i < paths.size(); ++i)
    if (name_compare(paths[i - 1]->c_str(), paths[i]->c_str()) == 0) return MSG_DETAIL_DIRECTORY_DAMAGED;

  if (other_order) return MSG_DETAIL_BYTE_ORDER;
  return 0;
}

}  // namespace

int32_t member_read(slot& s, void* buffer, int32_t count) {
  table* t = table_if_exists();
  if (!t || t->container_fd < 0 || s.position >= s.size) return 0;
  int64_t available = s.size - s.position;
  int32_t wanted = count < available ? count : static_cast<int32_t>(available);
  int32_t done = 0;
  while (done < wanted) {
    ssize_t n = pread(t->container_fd, static_cast<char*>(buffer) + done, static_cast<size_t>(wanted - done),
                      s.start + s.position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  // Byte p of the member was stored XORed with key[p % 4].
  unscramble(static_cast<uint8_t*>(buffer), static_cast<size_t>(done), s.key, static_cast<size_t>(s.position));
  s.position += done;
  return done;
}

int64_t member_seek(slot& s, int64_t offset, int origin) {
  int64_t target = origin == 1 ? s.position + offset : origin == 2 ? s.size + offset : offset;
  if (target < 0) target = 0;
  if (target > s.size) target = s.size;
  s.position = target;
  return target;
}

void container_close() {
  table* t = table_if_exists();
  if (!t || t->container_fd < 0) return;
  close(t->container_fd);
  t->container_fd = -1;
  t->container_bytes = 0;
}

}  // namespace vfile_detail

using namespace vfile_detail;

int vfile_unmount_container() {
  directory_remove_kind(VF_KIND_MEMBER);
  container_close();
  return 1;
}

const char* vfile_mount_container(const char* path, const char* password) {
  wait_for_background_write();
  vfile_unmount_container();
  table& t = table_get();
  if (!path || !*path) return nullptr;
  std::string canonical = canonical_string(nullptr, path);
  int fd = plat_open_regular(canonical, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  mount_result found;
  if (int detail = read_container(fd, canonical, password, found)) {
    close(fd);
    report_numbered(LEVEL_RECOVER, MSG_CONTAINER_FAILED, canonical.c_str(), message_text(detail));
    return nullptr;
  }
  if (found.cancelled) {
    close(fd);
    return nullptr;
  }

  for (size_t i = 0; i < found.members.size(); ++i) {
    const member_plan& plan = found.members[i];
    uint32_t item = directory_add(plan.path, i == 1 ? 1 : 0);
    // A memory file of the same path gives way to the member.
    member_entry old = entry_load(item);
    if (old.kind == VF_KIND_MEMORY && old.block) mem_free(old.block);
    slots_detach_entry(item);
    member_entry e;
    e.kind = VF_KIND_MEMBER;
    e.start = plan.start;
    e.size = plan.size;
    e.reserved = plan.reserved;
    std::memcpy(e.key, found.key, 4);
    e.primary = i == 1 ? 1 : 0;
    entry_store(item, e);
  }
  t.container_fd = fd;
  t.container_bytes = st.st_size;

  if (found.kind == CONTAINER_KIND_MODEL) {
    if (found.members.size() < 2) {
      vfile_unmount_container();
      return nullptr;
    }
    return scratch_copy(found.members[1].path);
  }
  // A data container: its first model member in path order.
  for (int position = 0; position < vfile_directory_count(); ++position) {
    uint32_t item = directory_item(position);
    if (entry_load(item).kind != VF_KIND_MEMBER) continue;
    std::string member = entry_path(item);
    int type = file_type_of(member, -1);
    if (type == FILE_TYPE_MODEL || type == FILE_TYPE_MODEL_TEXT) return scratch_copy(member);
  }
  return scratch_copy("");
}
