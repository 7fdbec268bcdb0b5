// The record of a stored model's run code in the user's cache folder: how it
// is named, keyed, written, checked and taken back.
#include "engine/equations/setup_cache.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/interp_strips.h"
#include "engine/equations/ordering.h"
#include "engine/equations/setup_cache_internal.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/report.h"
#include "engine/foundation/wide_hash.h"
#include "platform/files/file_io.h"
#include "platform/files/special_folders.h"

bool setup_cache_enabled = true;
bool code_from_record = false;
std::string setup_cache_folder_override;

namespace {

constexpr uint32_t RECORD_MAGIC = 0x43564c44;  // "DLVC"
constexpr uint32_t RECORD_VERSION = 2;
// The ordering's marks, the only variable flags that code generation sets.
constexpr uint16_t MARK_BITS = OF_DONE_RATE | OF_DONE_OTHER | OF_IN_PROGRESS | OF_NEEDED_INITIAL;

}  // namespace

namespace setup_cache_detail {

namespace {

// ---- the engine's build ----

// The GNU build id of the object this code was linked into: every build of
// the engine has its own, so a record never outlives the code that made it.
int build_id_anchor = 0;

std::string engine_build_id() {
  struct search {
    uintptr_t anchor;
    std::string id;
  } s{reinterpret_cast<uintptr_t>(&build_id_anchor), {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<search*>(data);
        bool ours = false;
        for (int i = 0; i < info->dlpi_phnum && !ours; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          uintptr_t from = info->dlpi_addr + ph.p_vaddr;
          ours = ph.p_type == PT_LOAD && s->anchor >= from && s->anchor - from < ph.p_memsz;
        }
        if (!ours) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          size_t left = ph.p_memsz;
          while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            size_t name = (size_t{note.n_namesz} + 3) & ~size_t{3};
            size_t desc = (size_t{note.n_descsz} + 3) & ~size_t{3};
            size_t whole = sizeof note + name + desc;
            if (whole > left) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(at + sizeof note, "GNU", 4) == 0 && note.n_descsz > 0) {
              s->id.assign(reinterpret_cast<const char*>(at + sizeof note + name), note.n_descsz);
              return 1;
            }
            at += whole;
            left -= whole;
          }
        }
        return 1;
      },
      &s);
  return s.id;
}

bool folder_is_ours(const std::string& folder) {
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

}  // namespace

const std::string& build_id() {
  static const std::string id = engine_build_id();
  return id;
}

// ---- the folder and its key ----

// The key of the folder's records: read from its key file (ours, a regular
// file no one else may read, 16 bytes), or made anew when there is none or
// it is not sound (the records it keyed then simply no longer pass).
bool folder_key(const std::string& folder, hash_key* key) {
  static std::string known_folder;
  static hash_key known_key;
  if (!known_folder.empty() && known_folder == folder) {
    *key = known_key;
    return true;
  }
  // A folder of ours that is there already (every load after the first)
  // needs no making: one look.
  if (!folder_is_ours(folder) && (!plat_make_folders(folder, 0700) || !folder_is_ours(folder))) return false;
  const std::string path = folder + "key";
  bool read = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
           st.st_size == sizeof key->bytes && plat_read_exactly(fd, key->bytes, sizeof key->bytes);
    ::close(fd);
  }
  if (!read) {
    if (::getrandom(key->bytes, sizeof key->bytes, 0) != ssize_t(sizeof key->bytes)) return false;
    if (!plat_write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(key->bytes), sizeof key->bytes),
                                   0600))
      return false;
  }
  known_folder = folder;
  known_key = *key;
  return true;
}

}  // namespace setup_cache_detail

using namespace setup_cache_detail;

namespace {

// ---- what names a record ----

uint32_t run_key(int run_mode) {
  return uint32_t(run_mode & 0xff) | (game_state != 0 ? 0x100u : 0u) | (flexitune_state != 0 ? 0x200u : 0u);
}

uint32_t bound_families() {
  uint32_t mask = 0;
  for (int f = 0; f < FAM_COUNT && f < 32; ++f)
    if (interp_services.family[f]) mask |= 1u << f;
  return mask;
}

// Whether the model's code may come from a record, and the record's name
// and identity words when it may.
struct record_identity {
  hash_key key;
  std::string path;
  uint32_t words[9];  // file digest, build digest, run key
};

bool identify(model_db model, int run_mode, record_identity* out) {
  keyed_digest file;
  if (!setup_cache_enabled || build_id().empty() || run_mode < 0 || run_mode > RUN_MODE_CONSTRAINTS ||
      ordering_partial_list || partial_run_tolerance || !stored_model_digest(model, &file))
    return false;
  const std::string folder = setup_cache_folder();
  if (folder.empty() || !folder_key(folder, &out->key)) return false;
  keyed_digest build = keyed_hash(out->key, build_id().data(), build_id().size());
  const uint64_t halves[4] = {file.lo, file.hi, build.lo, build.hi};
  std::memcpy(out->words, halves, sizeof halves);
  out->words[8] = run_key(run_mode);
  keyed_digest name = keyed_hash(out->key, out->words, sizeof out->words);
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(name.hi),
                static_cast<unsigned long long>(name.lo));
  out->path = folder + hex + ".code";
  return true;
}

// The arena's layout fields as words (its words and size left out).
constexpr size_t LAYOUT_WORDS = 15;
void layout_words(const run_arena& a, uint32_t* out) {
  const uint32_t words[LAYOUT_WORDS] = {a.cells_begin,    a.cells_end,       a.value_vector,     a.rate_vector,
                                        a.vector_results, a.constraint_cell, a.settle_begin,     a.settle_end,
                                        a.lookup_records, a.lookup_count,    a.text_slots,       a.text_slot_count,
                                        a.descriptors,    a.descriptor_count, a.state_count};
  std::memcpy(out, words, sizeof words);
}

// ---- reading a record ----

struct reader {
  const uint32_t* at;
  const uint32_t* end;
  bool ok = true;
  uint32_t word() {
    if (at == end) {
      ok = false;
      return 0;
    }
    return *at++;
  }
  // `count` words, or null when fewer are left.
  const uint32_t* words(uint64_t count) {
    if (uint64_t(end - at) < count) {
      ok = false;
      return nullptr;
    }
    const uint32_t* from = at;
    at += count;
    return from;
  }
};

constexpr size_t RECORD_PIECE_BYTES = 64 * 1024;
constexpr size_t SEAL_BYTES = 16;

// A record's words, read in order through a small buffer and digested as
// they come (all but the last four, which must be that keyed digest): the
// bytes are copied once, from a buffer that stays in the cache, into the
// words kept. Reading the file whole into fresh memory and digesting it
// there cost the record's size in page faults twice over. False when the
// file cannot be read to the size it had when opened, is no whole number of
// words or too short, or its seal does not match.
bool read_sealed_record(const std::string& path, const hash_key& key, std::vector<uint32_t>& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool read = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 64 && st.st_size % 4 == 0) {
    const size_t size = size_t(st.st_size), body = size - SEAL_BYTES;
    wide_hasher digest(key, body);
    std::unique_ptr<uint32_t[]> piece(new uint32_t[RECORD_PIECE_BYTES / 4]);
    out.reserve(size / 4);
    size_t done = 0;
    while (done < size) {
      const size_t want = std::min(RECORD_PIECE_BYTES, size - done);
      if (!plat_read_exactly(fd, piece.get(), want)) break;
      if (done < body) digest.add(piece.get(), std::min(want, body - done));
      out.insert(out.end(), piece.get(), piece.get() + want / 4);
      done += want;
    }
    if (done == size) {
      const keyed_digest mac = digest.finish();
      const uint64_t halves[2] = {mac.lo, mac.hi};
      read = std::memcmp(halves, out.data() + body / 4, sizeof halves) == 0;
    }
  }
  ::close(fd);
  if (!read) out.clear();
  return read;
}

}  // namespace

std::string setup_cache_folder() {
  if (!setup_cache_folder_override.empty()) {
    std::string folder = setup_cache_folder_override;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  const char* root = std::getenv("DELVO_PLATFORM_ROOT");
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if ((!root || !*root) && cache && *cache == '/') return std::string(cache) + "/delvo/setup/";
  std::string base = plat_platform_root();
  if (base.empty() || base == "/tmp/") return {};
  return base + ".cache/delvo/setup/";
}

void note_stored_model_digest(model_db model, const keyed_digest& digest) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  parts->stored_file = {};
  parts->stored_file.digest = digest;
  parts->stored_file.store_generation = expr_store_generation();
  parts->stored_file.known = true;
}

bool stored_model_digest(model_db model, keyed_digest* out) {
  const model_parts* parts = model_parts_of(model);
  if (!parts || !parts->stored_file.known || parts->stored_file.store_generation != expr_store_generation() ||
      model_byte_of(model, MDB_BYTE_COMPILED) != 1)
    return false;
  *out = parts->stored_file.digest;
  return true;
}

void forget_stored_model_file(model_db model) {
  if (model_parts* parts = model_parts_of(model)) parts->stored_file = {};
}

std::string kept_code_file(model_db model, int run_mode) {
  record_identity id;
  return identify(model, run_mode, &id) ? id.path : std::string();
}

namespace {

uint16_t record_flags(const uint32_t* w, int32_t v) {
  uint16_t flags;
  std::memcpy(&flags, reinterpret_cast<const uint8_t*>(w + v) + VR_FLAGS_BYTE, sizeof flags);
  return flags;
}

uint64_t messages_said() {
  uint64_t said = 0;
  for (uint32_t count : message_level_counts) said += count;
  return said;
}

// In a place of the flags before generation, whether the variable list
// named a record there: a bit of the marks, which those flags leave out.
constexpr uint16_t LISTED_RECORD = MARK_BITS & -MARK_BITS;

// The variable flags but the ordering's marks, in variable-list order, each
// with LISTED_RECORD where the list names a record; the list and the used
// words of the model's block as they are.
std::vector<uint16_t> unmarked_flags(model_db model, std::unique_ptr<int32_t[]>& listed, uint32_t& used) {
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  std::vector<uint16_t> flags(size_t(count), 0);
  // The list copied on the walk that reads it (no zeroed room first).
  listed.reset(new int32_t[size_t(count)]);
  // The flags read from the words found once (var_flags_of finds them
  // again for every variable).
  const uint32_t* w = hblock_words(model);
  used = w ? w[HBLOCK_USED_WORD] : 0;
  for (int32_t i = 0; i < count; ++i) {
    listed[size_t(i)] = list[i];
    if (model_record_at(w, list[i])) flags[size_t(i)] = LISTED_RECORD | (record_flags(w, list[i]) & ~MARK_BITS);
  }
  return flags;
}

// Whether the variable flags but the ordering's marks are still those of
// `flags` (unmarked_flags, with `listed` and `used`), compared as they are
// read; each place of `flags` then holds the marks read there (the words of
// them the record keeps).
bool flags_unchanged(model_db model, const int32_t* listed, uint32_t used, std::vector<uint16_t>& flags) {
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  if (size_t(count < 0 ? 0 : count) != flags.size()) return false;
  const uint32_t* w = hblock_words(model);
  // With the same list and the block's used words the same, a place names
  // a record exactly when it did (model_record_at reads no more than
  // those): the flags before say which, and no place is looked at again.
  const bool same = w && w[HBLOCK_USED_WORD] == used && std::equal(list, list + count, listed);
  uint16_t differ = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t& place = flags[size_t(i)];
    const bool record = same ? (place & LISTED_RECORD) != 0 : model_record_at(w, list[i]);
    const uint16_t now = record ? record_flags(w, list[i]) : 0;
    differ |= uint16_t((now ^ place) & ~MARK_BITS);
    place = now & MARK_BITS;
  }
  return differ == 0;
}

void write_record(const record_identity& id, const code_pool& pool, const std::vector<uint16_t>& marks) {
  const run_arena& a = pool.arena;
  const std::vector<equation_code>& filed = generated_equations();
  // The lists' strip groups, found once here instead of by every run.
  run_arena arena = a;
  arena.words = const_cast<uint32_t*>(pool.words.data());
  arena.size = uint32_t(pool.words.size());
  kept_strip_groups groups = find_kept_strip_groups(arena);
  // Room for all of it, the strip groups too: the record is never moved
  // while its words go in.
  size_t listed = pool.check.verified.starts().size() + pool.range_maps.size() + 2 * pool.masks.size();
  for (int seg = 0; seg < SEG_COUNT; ++seg) listed += segment_lists[seg].size();
  std::vector<uint32_t> out;
  out.reserve(64 + LAYOUT_WORDS + listed + filed.size() * 6 + marks.size() + size_t{a.descriptor_count} * 4 +
              (pool.words.size() - pool.prefix_words) + strip_groups_word_count(groups));
  // Long runs of words go through a small buffer, copied on in pieces:
  // neither a test of the room for every word nor zeroed room.
  uint32_t piece[1536];
  size_t held = 0;
  auto flush = [&] {
    out.insert(out.end(), piece, piece + held);
    held = 0;
  };
  auto put = [&](uint32_t w) { out.push_back(w); };
  auto put_list = [&](const std::vector<uint32_t>& list) {
    put(uint32_t(list.size()));
    out.insert(out.end(), list.begin(), list.end());
  };
  put(RECORD_MAGIC);
  put(RECORD_VERSION);
  out.insert(out.end(), id.words, id.words + 9);
  // The families bound when the code was verified: the code may call them.
  put(bound_families());
  uint32_t layout[LAYOUT_WORDS];
  layout_words(a, layout);
  out.insert(out.end(), layout, layout + LAYOUT_WORDS);
  // The fresh layout ends where the element maps begin: the first word that
  // generation added.
  put(pool.prefix_words);
  put(uint32_t(pool.words.size()));
  put(pool.descriptors_used);
  put(uint32_t(next_state_index));
  put(ordered_lists.delay_present ? 1 : 0);
  put_list(pool.range_maps);
  put(uint32_t(pool.masks.size()));
  for (const auto& [descriptor, at] : pool.masks) {
    put(descriptor);
    put(at);
  }
  put(uint32_t(filed.size()));
  for (const equation_code& c : filed) {
    if (held + 6 > std::size(piece)) flush();
    uint32_t* at = piece + held;
    at[0] = uint32_t(c.variable);
    at[1] = c.record;
    at[2] = c.root;
    at[3] = c.block;
    at[4] = c.init_block;
    at[5] = c.two_part ? 1 : 0;
    held += 6;
  }
  flush();
  for (int seg = 0; seg < SEG_COUNT; ++seg) put_list(segment_lists[seg]);
  put_list(pool.check.verified.starts());
  put(uint32_t(marks.size()));
  out.insert(out.end(), marks.begin(), marks.end());
  out.insert(out.end(), pool.words.begin() + a.descriptors,
             pool.words.begin() + a.descriptors + size_t{a.descriptor_count} * 4);
  out.insert(out.end(), pool.words.begin() + pool.prefix_words, pool.words.end());
  strip_groups_words(groups, out);
  use_kept_strip_groups(std::move(groups), arena.size);
  keyed_digest mac = keyed_wide_hash(id.key, out.data(), out.size() * 4);
  const uint64_t halves[2] = {mac.lo, mac.hi};
  const auto* tail = reinterpret_cast<const uint32_t*>(halves);
  out.insert(out.end(), tail, tail + 4);
  if (plat_write_file_replacing(id.path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size() * 4),
                                0600))
    trim_kept_files(id.path.substr(0, id.path.rfind('/') + 1), id.path);
}

}  // namespace

kept_code_watch::kept_code_watch(model_db model, int run_mode) : model_(model), run_mode_(run_mode) {
  record_identity id;
  wanted_ = identify(model, run_mode, &id);
  if (!wanted_) return;
  said_ = messages_said();
  flags_ = unmarked_flags(model, list_, used_);
}

void kept_code_watch::keep(const code_pool& pool) {
  record_identity id;
  const bool wanted = wanted_;
  wanted_ = false;
  if (!wanted || messages_said() != said_ || !flags_unchanged(model_, list_.get(), used_, flags_) ||
      !identify(model_, run_mode_, &id))
    return;
  write_record(id, pool, flags_);
}

bool take_kept_code(model_db model, int run_mode, code_pool& pool) {
  record_identity id;
  if (!identify(model, run_mode, &id)) return false;

  std::vector<uint32_t> held;
  if (!read_sealed_record(id.path, id.key, held)) return false;
  const uint32_t* words = held.data();
  const size_t body = held.size() - SEAL_BYTES / 4;

  reader r{words, words + body};
  if (r.word() != RECORD_MAGIC || r.word() != RECORD_VERSION) return false;
  const uint32_t* identity = r.words(9);
  if (!identity || std::memcmp(identity, id.words, sizeof id.words) != 0) return false;
  // Generation does not depend on which families are bound, only the
  // verifier does: every family the record's code was verified with must
  // be bound now.
  const uint32_t families = r.word();
  if ((families & ~bound_families()) != 0) return false;
  const uint32_t* layout = r.words(LAYOUT_WORDS);

  // The arena laid out afresh from the model (and the run's working copies)
  // must be the one the record's code was made for.
  start_code_layout(model, pool);
  const run_arena& a = pool.arena;
  uint32_t fresh[LAYOUT_WORDS];
  layout_words(a, fresh);
  const uint32_t prefix = r.word(), total = r.word(), descriptors_used = r.word(), state_index = r.word(),
                 delay_present = r.word();
  if (!r.ok || std::memcmp(layout, fresh, sizeof fresh) != 0 || prefix != pool.words.size() || total < prefix ||
      descriptors_used > a.descriptor_count || uint64_t{a.descriptors} + uint64_t{a.descriptor_count} * 4 > prefix ||
      int32_t(state_index) < 0 || delay_present > 1)
    return false;
  auto in_arena = [&](uint32_t at) { return at < total; };

  std::vector<uint32_t> range_maps(r.word());
  const uint32_t* maps = r.words(range_maps.size());
  if (!maps) return false;
  for (size_t i = 0; i < range_maps.size(); ++i)
    if (!in_arena(range_maps[i] = maps[i])) return false;
  std::map<uint32_t, uint32_t> masks;
  const uint32_t mask_count = r.word();
  const uint32_t* mask_words = r.words(uint64_t{mask_count} * 2);
  if (!mask_words) return false;
  for (uint32_t i = 0; i < mask_count; ++i)
    if (!in_arena(mask_words[2 * i + 1]) || !masks.emplace(mask_words[2 * i], mask_words[2 * i + 1]).second)
      return false;
  const uint32_t filed_count = r.word();
  const uint32_t* filed_words = r.words(uint64_t{filed_count} * 6);
  if (!filed_words) return false;
  std::vector<equation_code> filed(filed_count);
  for (uint32_t i = 0; i < filed_count; ++i) {
    const uint32_t* w = filed_words + 6 * size_t{i};
    equation_code& c = filed[i];
    c.variable = int32_t(w[0]);
    c.record = w[1];
    c.root = uint16_t(w[2]);
    c.block = w[3];
    c.init_block = w[4];
    c.two_part = w[5] != 0;
    if (w[2] > 0xffff || w[5] > 1 || !in_arena(c.block) || !in_arena(c.init_block) ||
        !model_valid_index(model, c.variable))
      return false;
  }
  std::vector<uint32_t> lists[SEG_COUNT];
  for (std::vector<uint32_t>& list : lists) {
    list.resize(r.word());
    const uint32_t* blocks = r.words(list.size());
    if (!blocks) return false;
    for (size_t i = 0; i < list.size(); ++i)
      if ((list[i] = blocks[i]) < prefix || !in_arena(list[i])) return false;
  }
  std::vector<uint32_t> verified(r.word());
  const uint32_t* starts = r.words(verified.size());
  if (!starts) return false;
  for (size_t i = 0; i < verified.size(); ++i)
    if (!in_arena(verified[i] = starts[i]) || (i && verified[i] <= verified[i - 1])) return false;
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  if (r.word() != uint32_t(count)) return false;
  const uint32_t* marks = r.words(uint32_t(count));
  if (!marks) return false;
  for (int32_t i = 0; i < count; ++i)
    if (marks[i] & ~uint32_t{MARK_BITS}) return false;
  const uint32_t* descriptor_words = r.words(uint64_t{a.descriptor_count} * 4);
  const uint32_t* tail = r.words(total - prefix);
  if (!descriptor_words || !tail) return false;
  // The groups' cells must lie in the arena as it will be: the fresh
  // layout with the record's words behind it.
  run_arena arena = a;
  arena.size = total;
  kept_strip_groups groups;
  if (!take_strip_groups_words(arena, lists, r.at, r.end, groups) || r.at != r.end) return false;

  // Sound: the pool, the lists and the marks become what generation and
  // ordering left.
  std::memcpy(pool.words.data() + a.descriptors, descriptor_words, size_t{a.descriptor_count} * 4 * 4);
  uint32_t* w = hblock_words(model);
  for (int32_t i = 0; i < count; ++i) {
    if (!model_record_at(w, list[i])) continue;
    uint16_t& flags = var_flags_of(model, list[i]);
    flags = uint16_t((flags & ~MARK_BITS) | marks[i]);
  }
  // The record's code words stay where they were read: the pool's words
  // go in before them and the pool takes the record's memory, rather than
  // copying the code into new memory (a fault every 4 KB once more).
  const size_t tail_at = size_t(tail - held.data());
  if (tail_at >= prefix) {
    std::memcpy(held.data(), pool.words.data(), size_t{prefix} * 4);
    std::memmove(held.data() + prefix, held.data() + tail_at, size_t{total - prefix} * 4);
    held.resize(total);
    pool.words.swap(held);
  } else {
    pool.words.insert(pool.words.end(), tail, tail + (total - prefix));
  }
  pool.range_maps = std::move(range_maps);
  pool.masks = std::move(masks);
  pool.descriptors_used = descriptors_used;
  pool.check.verified.assign(std::move(verified));
  pool.view();
  adopt_generated_equations(std::move(filed));
  next_state_index = int32_t(state_index);
  ordered_lists = execution_lists{};
  ordered_lists.delay_present = delay_present != 0;
  for (int seg = 0; seg < SEG_COUNT; ++seg) segment_lists[seg] = std::move(lists[seg]);
  segment_lists_changed();
  ++verified_code_generation;
  use_kept_strip_groups(std::move(groups), total);
  mark_kept_file_used(id.path);
  return true;
}
