// Finishing a dataset and writing it as a run file: subscript ranges from
// the element names, value slots, the sorted time order, then the model part
// with the offsets table and a packed series per data element behind it.
#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/run_file_format.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/vfile.h"
#include "engine/import/dataset.h"

namespace {

// Turns a collected dataset into a run file in four steps that depend on each other.
// build_element_ranges gives variables their subscript descriptors, assign_dataset_slots sizes
// each variable from its descriptor, and renumber_time_axes maps arrival numbers to sorted
// positions and finds the longest axis. write_dataset_run_file relies on all of these: it writes
// the model, reserves an offsets table with one entry per slot, appends the series, and then goes
// back to fill in the table and the header.
constexpr int MSG_TOO_MANY_SLOTS = 146;
constexpr int MSG_TIMES_WRITTEN = 147;
constexpr int MSG_VALUES_WRITTEN = 148;
constexpr int MSG_ELEMENT_OTHER_KIND = 149;
constexpr int MSG_ELEMENT_FUNCTION_KIND = 2598;
constexpr int MSG_TWO_VALUES = 144;
constexpr int MSG_ONE_VALUE_A_TIME = 145;
constexpr int64_t SLOT_LIMIT = 4294966296LL;
constexpr int32_t NARROW_TIME_LIMIT = 32000;
constexpr uint32_t COMMENT_END = 80;

// Union-find lookup that shortens the path as it climbs, by pointing each visited group at its
// grandparent. Joins hang the larger number below the smaller, so a root is the smallest number of
// its set.
int32_t find_root(std::vector<int32_t>& parent, int32_t g) {
  while (parent[g] != g) g = parent[g] = parent[parent[g]];
  return g;
}

// "name[e1,e2]" of an element record.
std::string element_name(model_db m, int32_t variable, const dataset_element_record& e) {
  std::string name = var_name(m, variable);
  if (e.element_count == 0) return name;
  name += '[';
  for (int32_t i = 0; i < e.element_count; ++i) {
    if (i) name += ',';
    name += var_name(m, e.elements[i]);
  }
  return name + ']';
}

// The flat slot of an element record inside its variable.
int64_t element_slot(model_db m, int32_t variable, const dataset_element_record& e) {
  // The variable's first slot plus index times stride for each dimension. With first slot 10,
  // strides 3 and 1 and element indices 1 and 2, the result is 10 + 3 + 2 = 15. Without elements
  // or a readable descriptor it is the first slot itself.
  int64_t slot = var_record(m, variable)[VR_SLOT];
  uint32_t at = var_record(m, variable)[VR_DESCRIPTOR];
  subscript_descriptor d;
  if (e.element_count == 0 || !read_subscript_descriptor(m, at, &d)) return slot;
  for (int32_t i = 0; i < e.element_count && i < d.dimensions; ++i)
    slot += int64_t{var_record(m, e.elements[i])[VR_SLOT]} * d.strides[i];
  return slot;
}

}  // namespace

void build_element_ranges(dataset_model* d) {
  model_db m = d->model;
  // Each (variable, position) starts a group; a name met in two groups joins
  // them, the smaller group number standing for both.
  std::vector<int32_t> parent;
  std::map<int32_t, int32_t> group_of;  // element -> first group it was met in
  std::vector<int32_t> order;           // elements by first appearance
  for (auto& [variable, dv] : d->variables) {
    // The first record speaks for the rest, since add_data_variable refuses a differing element
    // count.
    int32_t positions = dv.records.empty() ? 0 : dv.records.front().element_count;
    for (int32_t p = 0; p < positions; ++p) {
      auto group = static_cast<int32_t>(parent.size());
      parent.push_back(group);
      for (const dataset_element_record& e : dv.records) {
        int32_t element = e.elements[p];
        auto [it, fresh] = group_of.emplace(element, group);
        if (fresh) {
          order.push_back(element);
          continue;
        }
        int32_t a = find_root(parent, it->second), b = find_root(parent, group);
        // Example: A has records [a,b] and [c,d], B has [c] and [e]. A's positions open group 0
        // with a, c and group 1 with b, d. B opens group 2, where c is already known from group 0,
        // so 2 joins 0 and e follows it there. The ranges become a, c, e and b, d.
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
    }
  }
  std::set<int32_t> reported;
  for (int32_t element : order) {
    uint8_t kind = var_kind_of(m, element);
    // A name without a kind, or one that is already an element, may serve as an element; other
    // kinds are errors.
    if (kind == 0 || kind == KIND_ELEMENT || !reported.insert(element).second) continue;
    report_numbered(LEVEL_ERROR, kind >= KIND_FUNCTION_143 ? MSG_ELEMENT_FUNCTION_KIND : MSG_ELEMENT_OTHER_KIND,
                    var_name(m, element));
  }
  // One bad element stops the whole step: no range is made and the descriptors stay as they were.
  if (!reported.empty()) return;

  // One range per final group, its elements in order of first appearance.
  std::map<int32_t, std::vector<int32_t>> members;
  // Roots are looked up only now, after the last join; a root taken earlier could have been
  // absorbed since.
  for (int32_t element : order) members[find_root(parent, group_of[element])].push_back(element);
  std::map<int32_t, int32_t> range_of_group;
  int counter = 0;
  building_subscript_ranges++;
  for (auto& [group, elements] : members) {
    // A taken name gets quote marks appended until it is unused, so a second RANGE0 becomes RANGE0
    // with one quote mark behind it.
    std::string name = "RANGE" + std::to_string(counter++);
    while (symtab_lookup(m, name.c_str()) != 0) name += '"';
    int32_t range = symtab_insert(m, name.c_str());
    if (range <= 0) continue;
    add_plain_range_record(m, range, elements);
    var_record(m, range)[VR_DESCRIPTOR] = 5;
    range_of_group[group] = range;
    d->ranges.push_back(range);
  }
  building_subscript_ranges--;

  for (auto& [variable, dv] : d->variables) {
    if (dv.records.empty() || dv.records.front().element_count == 0) continue;
    // Elements at one position of a variable share a final group, so any record would give the
    // same ranges and the first will do.
    const dataset_element_record& first = dv.records.front();
    int32_t ranges[MAX_DIMENSIONS] = {};
    for (int32_t p = 0; p < first.element_count; ++p)
      ranges[p] = range_of_group[find_root(parent, group_of[first.elements[p]])];
    uint32_t descriptor = find_subscript_descriptor(m, first.element_count, ranges, 0);
    var_record(m, variable)[VR_DESCRIPTOR] = descriptor ? descriptor : 5;
  }
}

void assign_dataset_slots(dataset_model* d) {
  model_db m = d->model;
  int64_t slot = 0;
  std::vector<uint8_t> kinds;
  // Time bases come first, one slot each, and variables follow in contiguous blocks. Two time
  // bases take slots 0 and 1, a variable with 6 elements takes 2 to 7, and the next starts at 8.
  for (auto& [base, axis] : d->axes) {
    (void)axis;
    var_record(m, base)[VR_SLOT] = static_cast<uint32_t>(slot++);
    kinds.push_back(KIND_TIME_BASE);
  }
  d->time_base_count = static_cast<int32_t>(slot);
  for (auto& [variable, dv] : d->variables) {
    (void)dv;
    int64_t size = 1;
    subscript_descriptor desc;
    uint32_t at = var_record(m, variable)[VR_DESCRIPTOR];
    // The count comes from the descriptor, so combinations without a record get slots too. A
    // scalar, or a descriptor that cannot be read, counts as one slot.
    if (at != SCALAR_DESCRIPTOR && read_subscript_descriptor(m, at, &desc)) size = desc.count;
    var_record(m, variable)[VR_SLOT] = static_cast<uint32_t>(slot);
    slot += size;
    if (slot >= SLOT_LIMIT) report_numbered(LEVEL_FATAL, MSG_TOO_MANY_SLOTS);
    // Grown along with the slot counter, so that kinds[i] describes slot i.
    kinds.resize(static_cast<size_t>(slot), KIND_DATASET_VARIABLE);
  }
  d->slot_count = slot;
  model_word_of(m, MDB_LEVEL_SLOTS) = static_cast<uint32_t>(d->time_base_count);
  model_word_of(m, MDB_OTHER_SLOTS) = static_cast<uint32_t>(slot - d->time_base_count);
  model_parts* parts = model_parts_of(m);
  parts->slot_kinds = std::move(kinds);
  model_word_of(m, MDB_SLOT_KINDS) = 1;
  parts->values.assign(static_cast<size_t>(slot), 0.0f);
  model_word_of(m, MDB_VALUES) = 1;
}

void renumber_time_axes(dataset_model* d) {
  d->time_count = 0;
  for (auto& [base, axis] : d->axes) {
    (void)base;
    // Inverts the insertion list. Times read as 2, 0, 1 have insertion 1, 2, 0 in sorted order,
    // which gives positions 2, 0, 1 by arrival number. A time inserted afterwards would make these
    // positions stale, so this runs after the last one.
    axis.position.assign(axis.insertion.size(), 0);
    for (size_t sorted = 0; sorted < axis.insertion.size(); ++sorted)
      axis.position[static_cast<size_t>(axis.insertion[sorted])] = static_cast<int32_t>(sorted);
    d->time_count = std::max(d->time_count, static_cast<int32_t>(axis.times.size()));
  }
}

bool write_dataset_run_file(dataset_model* d, const char* output_name) {
  model_db m = d->model;
  model_parts* parts = model_parts_of(m);
  run_file_out out;
  out.path = run_file_path(output_name);
  // Decided by the longest axis and used for the whole file: 32000 times are still narrow, 32001
  // are wide.
  out.wide = d->time_count > NARROW_TIME_LIMIT;
  out.slot_count = static_cast<int32_t>(d->slot_count);
  close_loaded_run_of(out.path);

  parts->info[CFH_KIND] = 'A';
  int handle = write_binary_model_file(m, -1, out.path.c_str(), MODEL_FILE_RUN_PART);
  if (handle < 0) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_CREATE, out.path.c_str());
    return false;
  }
  out.handle = handle;
  // Copied after the model part is written, because the place of the run data is read from this
  // header below. Later changes go into the copy, which is written at the very end.
  std::memcpy(out.header, parts->info, CHUNK_FILE_HEADER_BYTES);
  uint8_t* h = out.header;
  put_le32(h + CFH_FILE_HANDLE, 0);
  h[RFH_KIND] = 'A';
  // The comment: what was converted and when, ending before byte 80.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64] = "";
  asctime_r(&local, date);
  // asctime_r ends its text with a newline, which must not get into the comment.
  date[std::strcspn(date, "\n")] = 0;
  std::string comment = std::string(path_file_name(d->source.c_str())) + " converted to dataset on " + date;
  // One byte is left over, so the zero fill below still ends the longest comment.
  comment.resize(std::min<size_t>(comment.size(), COMMENT_END - RFH_STAMP - 1));
  std::memset(h + RFH_STAMP, 0, COMMENT_END - RFH_STAMP);
  std::memcpy(h + RFH_STAMP, comment.data(), comment.size());

  bool ok = run_with_error_recovery([&] {
    int64_t table_at = get_le32(h + RFH_RUN_DATA);
    auto n = static_cast<size_t>(d->slot_count);
    // Offsets start at zero, and a slot without data keeps that. Writing the blank table first
    // reserves its space, so the series can follow while their offsets are still being collected.
    std::vector<uint8_t> table(n * 4, 0);
    if (!run_file_seek(handle, table_at) ||
        run_write_direct(static_cast<int32_t>(table.size()), handle, table.data()) != static_cast<int32_t>(table.size()))
      throw engine_recovery{LEVEL_RECOVER};
    run_buffer_create(handle, 65536);
    record_writer w{handle, out.wide, table_at + static_cast<int64_t>(table.size())};
    // Sized for the longest axis, so the bitmaps have the same length whichever time base they
    // belong to.
    uint32_t bitmap_bytes = run_bitmap_bytes(d->time_count);
    const std::vector<uint8_t> all(bitmap_bytes, uint8_t{0xFF});  // a time base's times are all present

    for_each_record_slot(m, [&](int32_t v) {
      uint8_t kind = var_kind_of(m, v);
      if (kind == KIND_TIME_BASE) {
        const dataset_time_axis& axis = d->axes[v];
        // The offset is noted before anything is written, while the position still marks the start
        // of this block.
        put_le32(table.data() + 4 * size_t{var_record(m, v)[VR_SLOT]}, static_cast<uint32_t>(w.position));
        auto count = static_cast<int64_t>(axis.times.size());
        if (!w.count(count) || !w.bytes(all.data(), bitmap_bytes) || !w.floats(axis.times.data(), count))
          throw engine_recovery{LEVEL_RECOVER};
        report_numbered(LEVEL_PLAIN, MSG_TIMES_WRITTEN, static_cast<int>(count), var_name(m, v));
        return;
      }
      if (kind != KIND_DATASET_VARIABLE) return;
      auto found = d->variables.find(v);
      if (found == d->variables.end()) return;
      const dataset_time_axis& axis = d->axes[static_cast<int32_t>(var_record(m, v)[VR_TIME_BASE])];
      for (const dataset_element_record& e : found->second.records) {
        std::vector<float> at_position(axis.times.size(), 0.0f);
        std::vector<uint8_t> filled(axis.times.size(), 0);
        // The last value read stands; earlier ones at its time are reported.
        for (auto node = e.values.rbegin(); node != e.values.rend(); ++node) {
          // Skipped before the time is marked as filled, so a missing value read last does not
          // displace an earlier number.
          if (is_na(node->value)) continue;
          // The value holds the arrival number of its time; the axis turns it into the sorted
          // position.
          auto position = static_cast<size_t>(axis.position[static_cast<size_t>(node->time)]);
          if (filled[position]) {
            report_numbered(LEVEL_ERROR, MSG_TWO_VALUES, element_name(m, v, e).c_str(),
                            double(axis.times[position]), double(at_position[position]));
            // The hint goes with the first error only, not with each duplicate.
            if (message_level_counts[LEVEL_ERROR] == 1) report_numbered(LEVEL_PLAIN, MSG_ONE_VALUE_A_TIME);
            continue;
          }
          filled[position] = 1;
          at_position[position] = node->value;
        }
        std::vector<uint8_t> bits(bitmap_bytes, 0);
        std::vector<float> values;
        for (size_t t = 0; t < filled.size(); ++t) {
          if (!filled[t]) continue;
          // Bits count from the lowest of each byte: time 10 sets bit 2 of byte 1. Only present
          // values are stored, so a reader needs the bitmap to match them to times.
          bits[t / 8] |= static_cast<uint8_t>(1u << (t % 8));
          values.push_back(at_position[t]);
        }
        // Nothing is written for a record without numbers, and its table entry stays zero.
        if (values.empty()) continue;
        int64_t slot = element_slot(m, v, e);
        if (slot < 0 || static_cast<size_t>(slot) >= n) continue;
        put_le32(table.data() + 4 * static_cast<size_t>(slot), static_cast<uint32_t>(w.position));
        if (!w.series(bits, bitmap_bytes, values)) throw engine_recovery{LEVEL_RECOVER};
        report_numbered(LEVEL_PLAIN, MSG_VALUES_WRITTEN, static_cast<int>(values.size()),
                        element_name(m, v, e).c_str());
      }
    });

    // The same table again, now with its offsets, over the blank one.
    if (!run_file_seek(handle, table_at) ||
        run_write_direct(static_cast<int32_t>(table.size()), handle, table.data()) != static_cast<int32_t>(table.size()))
      throw engine_recovery{LEVEL_RECOVER};
    put_le32(h + RFH_DATA_TIMES, 0);
    put_le32(h + RFH_SAVED_TIMES, static_cast<uint32_t>(d->time_count));
    put_le32(h + RFH_LARGER_COUNT, static_cast<uint32_t>(d->time_count));
    put_le32(h + RFH_PAYOFF, 0);
    put_le32(h + RFH_COMMENT, 0);
    h[RFH_FULL_LENGTH] = 0;
    h[RFH_WIDE_COUNTS] = out.wide ? 1 : 0;
    // The version and the wide flag must agree with out.wide, which the record writer was given
    // for its counts.
    put_le16(h + RFH_VERSION, out.wide ? RUN_VERSION_WIDE : RUN_VERSION_NARROW);
    if (!run_file_seek(handle, 0) ||
        run_write_direct(static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES), handle, h) !=
            static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES) ||
        !close_run_file_out(out))
      throw engine_recovery{LEVEL_RECOVER};
  }) == 0;
  // Reached when any step above threw; the unfinished output is dropped and the caller gets false.
  if (!ok) drop_run_file_out(out);
  return ok;
}
