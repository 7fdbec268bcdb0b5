// Lookup tables from their equations: the points of every lookup element in
// the lookup value vector (x run, then y run), sorted by x, and each element
// record's list of users. Data-filled lookups and data series go through the
// spreadsheet data reader; a failed read reports message 515.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// Turns lookup equations into sorted points in one value block and reads data-filled lookups and
// data series through a hook. build_lookup_tables first sizes the runs and writes their indices
// into the element records, then allocates the block, fills it, links the users and installs it in
// the model. Only then can load_data_function_values add points from data, since
// place_lookup_points finds the block through the model. In mode 0 the same loader appends series
// to the caller's vector instead. The element records are the shared state that ties these steps
// together.
constexpr int MSG_DATA_ONE_RANGE = 511;
constexpr int MSG_DATA_VARIABLE = 512;
constexpr int MSG_DATA_READ_FAILED = 515;
constexpr int MSG_TOO_FEW_POINTS = 527;
constexpr int MSG_ODD_NUMBERS = 528;
// Run indices are word positions in the value block, and this is the first one handed out.
constexpr uint32_t FIRST_DATA_WORD = 5;
constexpr uint32_t USER_NODE_BYTES = 16;

// Returns the numbers in written order, x and y alternating. A leading list node is stepped over,
// nodes that are no numbers are ignored, and an equation without a right side gives an empty
// vector.
std::vector<float> point_numbers(const equation_view& eq) {
  std::vector<float> numbers;
  const expr_node* node = eq.right;
  if (node && node_code(node) == NC_LIST) node = node_next_sibling_in(eq.span, node);
  for (; node; node = node_next_sibling_in(eq.span, node))
    if (node_code(node) == NC_NUMBER) numbers.push_back(node_number(node));
  return numbers;
}

// A slot past the end gives an all-zero record, which callers see as a lookup without points. The
// bound is computed in 64 bits so that a large slot cannot wrap round it.
lookup_record read_record(model_db model, uint32_t slot) {
  lookup_record r{};
  const std::vector<uint8_t>& bytes = model_parts_of(model)->lookup_records;
  if ((uint64_t{slot} + 1) * LOOKUP_RECORD_BYTES <= bytes.size()) lookup_record_decode(&bytes[slot * LOOKUP_RECORD_BYTES], &r);
  return r;
}

// A slot past the end is dropped without a report, to match read_record.
void write_record(model_db model, uint32_t slot, const lookup_record& r) {
  std::vector<uint8_t>& bytes = model_parts_of(model)->lookup_records;
  if ((uint64_t{slot} + 1) * LOOKUP_RECORD_BYTES <= bytes.size()) lookup_record_encode(&r, &bytes[slot * LOOKUP_RECORD_BYTES]);
}

// An unreadable descriptor counts as 0 dimensions, so sized_equation then accepts only left sides
// without symbols.
uint32_t dimensions_of(model_db model, int32_t v) {
  subscript_descriptor d;
  return read_subscript_descriptor(model, variable_descriptor(model, v), &d) ? d.dimensions : 0;
}

// The users list of one element record: the head node in the record, further
// 16-byte nodes (unused word, first slot, element count, next) in the uses
// table block.
void link_lookup_users(model_db model, uint32_t slot, const std::vector<int32_t>& users) {
  lookup_record r = read_record(model, slot);
  // The list is rebuilt from nothing: a first slot of 0 marks the head node as free, and a next of
  // 0 ends the chain.
  r.users[1] = 0;
  r.users[3] = 0;
  handle_block table = model_word_of(model, MDB_USES);
  for (int32_t user : users) {
    uint32_t user_slot = var_record(model, user)[VR_SLOT];
    uint32_t user_count = variable_element_count(model, user);
    // A user whose slot is already in the head only refreshes its element count, so a repeated
    // user adds no node.
    if (r.users[1] == 0 || r.users[1] == user_slot) {
      r.users[1] = user_slot;
      r.users[2] = user_count;
      continue;
    }
    bool found = false;
    for (uint32_t at = r.users[3]; at && !found;) {
      uint32_t* words = hblock_words(table);
      // A node that would reach past the used words ends the search, so a bad link is not
      // followed.
      if (!words || at + 4 > words[3]) break;
      if (words[at + 1] == 0 || words[at + 1] == user_slot) {
        words[at + 1] = user_slot;
        words[at + 2] = user_count;
        found = true;
      }
      at = words[at + 3];
    }
    // Without a uses table only the head node can hold a user.
    if (found || !table) continue;
    uint32_t at = hblock_alloc(table, USER_NODE_BYTES, false);
    // The words are looked up after the allocation, so no pointer from before it is used. The new
    // node goes in front of the chain: users A, B and C with different slots end up as A in the
    // head, then C, then B.
    uint32_t* words = hblock_words(table);
    words[at] = 0;
    words[at + 1] = user_slot;
    words[at + 2] = user_count;
    words[at + 3] = r.users[3];
    r.users[3] = at;
  }
  write_record(model, slot, r);
}

}  // namespace

// Sorts the keys ascending and makes the same swaps in each companion array, so entry j of all
// arrays stays together. Keys already in order return early, with equal keys untouched. Otherwise
// it is a Shell sort with halving gaps, 5, 2, 1 for n = 10, which does not promise to keep the
// order of equal keys.
void sort_with_companions(float* keys, int32_t n, float* const* companions, int32_t companion_count) {
  if (n <= 1) return;
  bool ordered = true;
  for (int32_t i = 1; i < n && ordered; ++i) ordered = !(keys[i - 1] > keys[i]);
  if (ordered) return;
  for (int32_t gap = n / 2; gap > 0; gap /= 2)
    for (int32_t i = 0; i < n - gap; ++i)
      for (int32_t j = i; j >= 0 && keys[j] > keys[j + gap]; j -= gap) {
        std::swap(keys[j], keys[j + gap]);
        for (int32_t k = 0; k < companion_count; ++k) std::swap(companions[k][j], companions[k][j + gap]);
      }
}

// With x 3, 1, 2 and y 30, 10, 20 the arrays become 1, 2, 3 and 10, 20, 30.
void sort_lookup_points(float* x, float* y, int32_t n) {
  float* const companions[1] = {y};
  sort_with_companions(x, n, companions, 1);
}

void build_lookup_tables(model_db model, int ask_flag) {
  model_compile_fields& cf = model_parts_of(model)->compile;
  cf.largest_lookup = 0;
  // Compared again after the sizing walk, so that an error reported there skips the filling.
  uint32_t errors_before = error_count();
  uint32_t total = FIRST_DATA_WORD;
  bool data_lookups = false;
  // Shared by the sizing and the filling walk, which must choose the same equations. It also notes
  // in `data_lookups` that some points come from data, and turns those equations away because
  // their size is not known yet.
  auto sized_equation = [&](int32_t v, const equation_view& eq) {
    if (eq.right && node_code(eq.right) == NC_DATA_POINTS) {
      data_lookups = true;
      return false;
    }
    int32_t symbols[8];
    int32_t count = left_side_symbols(model, eq, symbols);
    return count >= 0 && static_cast<uint32_t>(count) <= dimensions_of(model, v);
  };

  // The model's lookups, found once: the passes below visit only them, where
  // each walked every variable of the model (three walks of 4,000 records
  // for a model of 1,000 stocks and no lookup).
  std::vector<int32_t> lookups;
  for_each_variable_where(
      model, [](uint8_t kind, uint16_t) { return kind == KIND_LOOKUP; }, [&](int32_t v) { lookups.push_back(v); });

  for (int32_t v : lookups) {
    uint32_t first = var_record(model, v)[VR_SLOT];
    for (const equation_view& eq : variable_equations(model, v)) {
      if (!sized_equation(v, eq)) continue;
      size_t numbers = point_numbers(eq).size();
      // Four numbers make two points, the fewest accepted. Five numbers pass this test and fail
      // the next.
      if (numbers < 4) {
        report_numbered(LEVEL_ERROR, MSG_TOO_FEW_POINTS);
        log_equation(model, eq.record);
        continue;
      }
      if (numbers % 2) {
        report_numbered(LEVEL_ERROR, MSG_ODD_NUMBERS, subscript_symbol_name(model, v));
        log_equation(model, eq.record);
        continue;
      }
      int32_t n = static_cast<int32_t>(numbers / 2);
      // Each covered element gets runs of its own. Three points over two elements, starting at
      // word 5, give x at 5 and y at 8, then x at 11 and y at 14, and leave `total` at 17.
      for_each_covered_element(model, v, eq, true, [&](uint32_t flat) {
        lookup_record r = read_record(model, first + flat);
        r.point_count = n;
        r.x_index = static_cast<int32_t>(total);
        r.y_index = static_cast<int32_t>(total) + n;
        write_record(model, first + flat, r);
        total += 2 * static_cast<uint32_t>(n);
      });
    }
  }

  handle_block values = hblock_create(total * 4, 400, false);
  if (error_count() == errors_before) {
    // One allocation covers all runs, in line with the indices that the sizing walk counted from
    // FIRST_DATA_WORD.
    if (total > FIRST_DATA_WORD) hblock_alloc(values, (total - FIRST_DATA_WORD) * 4, false);
    for (int32_t v : lookups) {
      uint32_t first = var_record(model, v)[VR_SLOT];
      for (const equation_view& eq : variable_equations(model, v)) {
        if (!sized_equation(v, eq)) continue;
        std::vector<float> numbers = point_numbers(eq);
        for_each_covered_element(model, v, eq, true, [&](uint32_t flat) {
          lookup_record r = read_record(model, first + flat);
          float* words = reinterpret_cast<float*>(hblock_words(values));
          uint32_t used = hblock_words(values)[3];
          // The y run follows the x run, so checking the end of y covers both.
          if (r.point_count <= 0 || static_cast<uint32_t>(r.y_index) + static_cast<uint32_t>(r.point_count) > used) return;
          float* x = words + r.x_index;
          float* y = words + r.y_index;
          // When two equations cover one element, the record holds the size of the later one, so
          // an earlier equation may have fewer numbers than the record asks for. The second limit
          // keeps the read inside its list, and the later equation then writes over the points.
          for (int32_t i = 0; i < r.point_count && size_t(2 * i + 1) < numbers.size(); ++i) {
            x[i] = numbers[size_t(2 * i)];
            y[i] = numbers[size_t(2 * i + 1)];
          }
          sort_lookup_points(x, y, r.point_count);
        });
      }
    }
  }

  for (int32_t v : lookups) {
    std::vector<int32_t> users = variable_users(model, v);
    uint32_t first = var_record(model, v)[VR_SLOT];
    uint32_t count = variable_element_count(model, v);
    // Users are known per variable, not per element, so each element of the lookup gets the whole
    // list.
    for (uint32_t i = 0; i < count; ++i) link_lookup_users(model, first + i, users);
  }

  handle_block old = model_word_of(model, MDB_LOOKUP_POINTS);
  model_parts* parts = model_parts_of(model);
  // The old block is destroyed only if the model owns it, and its word and the lookup value block
  // are then both set to the new handle.
  if (old && old != values && (parts->owned_words & (uint64_t{1} << MDB_LOOKUP_POINTS))) hblock_destroy(old);
  model_set_block(model, MDB_LOOKUP_POINTS, values);
  set_lookup_value_block(values);
  // Comes last because it adds runs to the block installed just above. `ask_flag` is turned round,
  // as the loader takes a "do not ask" flag.
  if (data_lookups) load_data_function_values(model, 2, !ask_flag);
}

// While this is null, each equation that reaches the read fails with message 515. A hook must
// return nonzero and leave `values` as one run of `points` numbers per series, one series after
// the other.
int (*spreadsheet_data_hook)(model_db model, const expr_span& span, const expr_node* call,
                             spreadsheet_data_request* request, int lookup, int no_prompt) = nullptr;

namespace {

// Interpolation from the data variable's flags, hold backward first.
uint8_t interpolation_of(uint16_t flags) {
  // The first matching bit wins: flags 0x0C00 hold both 0x0800 and 0x0400 and give 1.
  if (flags & 0x0800) return 1;
  if (flags & 0x0400) return 2;
  if (flags & 0x4000) return 3;
  return 0;
}

// Does nothing without a map, without a source callback or for a slot outside the map, so callers
// need not check.
void mark_source(std::vector<uint8_t>* map, uint32_t slot) {
  if (map && data_source_now && slot < map->size()) (*map)[slot] = static_cast<uint8_t>(data_source_now());
}

// Places the points of one lookup element, taking new x and y runs in the
// lookup value vector when the record holds fewer points than arrive.
void place_lookup_points(model_db model, uint32_t slot, const float* x, const float* y, int32_t n, int mode) {
  handle_block values = model_word_of(model, MDB_LOOKUP_POINTS);
  if (!values) return;
  lookup_record r = read_record(model, slot);
  // Fewer or equally many points reuse the old runs. A record with 5 points, x at 20 and y at 25,
  // that receives 3 keeps both indices and fills only the first 3 words of each run.
  if (r.point_count < n) {
    // Eight bytes a point: one float for x and one for y, with the y run directly behind the x
    // run.
    uint32_t at = hblock_alloc(values, static_cast<uint32_t>(n) * 8, false);
    r.x_index = static_cast<int32_t>(at);
    r.y_index = static_cast<int32_t>(at) + n;
  }
  // Read after the allocation, so that a new run counts as used and the bound tested is the
  // current one.
  uint32_t used = hblock_words(values)[3];
  if (r.x_index < 0 || r.y_index < 0 || static_cast<uint64_t>(r.y_index) + static_cast<uint64_t>(n) > used) return;
  float* words = reinterpret_cast<float*>(hblock_words(values));
  std::copy(x, x + n, words + r.x_index);
  std::copy(y, y + n, words + r.y_index);
  r.point_count = n;
  write_record(model, slot, r);
  if (mode == 2) {
    model_compile_fields& cf = model_parts_of(model)->compile;
    if (cf.largest_lookup < n) cf.largest_lookup = n;
  }
}

}  // namespace

// Mode 0 collects data series into `out`, and other modes fill lookup elements. Returns 0 once a
// read fails and 1 otherwise, even when an equation was refused for its ranges.
int load_data_function_values(model_db model, int mode, int no_ask, std::vector<data_series_record>* out) {
  int result = 1;
  auto selected = [mode](uint8_t kind, uint16_t flags) {
    bool mixed = flags & CF_MIXED_ELEMENTS;
    // A variable of mixed elements may have data calls among its equations although its combined
    // kind is constant, level or auxiliary.
    return mode == 0 ? (kind == KIND_DATA ||
                        (mixed && (kind == KIND_CONSTANT || kind == KIND_LEVEL || kind == KIND_AUXILIARY)))
                     : kind == KIND_LOOKUP;
  };
  for_each_variable_where(model, selected, [&](int32_t v) {
    // The walk itself cannot be stopped, so after a failed read the remaining visits return at
    // once.
    if (result == 0) return;
    uint16_t call_code = mode == 0 ? NC_DATA_CALL_148 : NC_DATA_POINTS;
    for (const equation_view& eq : variable_equations(model, v)) {
      if (!eq.right || node_code(eq.right) != call_code) continue;
      uint32_t op = var_record(model, node_symbol(eq.right))[VR_SLOT];
      int32_t symbols[8];
      int32_t count = left_side_symbols(model, eq, symbols);
      int32_t ranges = 0;
      // The product of the range sizes is the number of series to ask for: one range of 3 elements
      // gives 3, and a left side without ranges gives 1.
      int64_t elements = 1;
      for (int32_t i = 0; i < count; ++i)
        if (is_subscript_range(model, symbols[i])) {
          ++ranges;
          elements *= std::max(range_element_count(model, symbols[i]), 0);
        }
      if (ranges > 1 && op != 175 && op != 176) {
        report_numbered(LEVEL_ERROR, MSG_DATA_ONE_RANGE);
        report_numbered(LEVEL_CONTINUATION, MSG_DATA_VARIABLE, subscript_symbol_name(model, v));
        // Clearing the flag makes the next classify_variables take this variable up again.
        var_flags_of(model, v) &= static_cast<uint16_t>(~CF_CLASSIFIED);
        log_equation(model, eq.record);
        continue;
      }
      if (mode == 0 && !out) continue;  // only the left sides are checked without a result list
      if (mode == 2) model_parts_of(model)->compile.flags |= MF_KEEP_16;
      uint32_t first = var_record(model, v)[VR_SLOT];
      std::vector<uint32_t> covered;
      for_each_covered_element(model, v, eq, true, [&](uint32_t flat) { covered.push_back(first + flat); });
      spreadsheet_data_request request;
      request.series_count = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(elements, INT32_MAX), 1));
      // Messages name the first covered element, or the variable's first slot when nothing is
      // covered.
      uint32_t named_slot = covered.empty() ? first : covered.front();
      request.name = mode == 0 ? value_offset_name(model, static_cast<int32_t>(named_slot))
                               : lookup_offset_name(model, static_cast<int32_t>(named_slot));
      // The hook is tested before it is called, and the size check guards the pointers formed
      // below: 3 series of 10 points need at least 30 values.
      bool read = spreadsheet_data_hook &&
                  spreadsheet_data_hook(model, eq.span, eq.right, &request, mode != 0, no_ask) &&
                  request.points > 0 &&
                  request.values.size() >= static_cast<size_t>(request.series_count) * size_t(request.points);
      if (!read) {
        report_numbered(LEVEL_ERROR, MSG_DATA_READ_FAILED, request.name.c_str());
        if (mode == 2) log_equation(model, eq.record);
        result = 0;
        return;
      }
      int32_t n = request.points;
      std::vector<float*> companions;
      for (int32_t k = 0; k < request.series_count; ++k)
        companions.push_back(request.values.data() + static_cast<size_t>(k) * static_cast<size_t>(n));
      // One sort by time moves all series together, since they share the same times.
      sort_with_companions(request.times.data(), n, companions.data(), static_cast<int32_t>(companions.size()));
      // Series k belongs to the k-th covered element, and the shorter of the two lists ends the
      // pairing.
      for (size_t k = 0; k < covered.size() && k < companions.size(); ++k) {
        if (mode == 0) {
          data_series_record record;
          record.slot = static_cast<int32_t>(covered[k]);
          record.times = request.times;
          // The values are copied because `companions` points into `request`, which ends with this
          // equation.
          record.values.assign(companions[k], companions[k] + n);
          record.mode = interpolation_of(var_flags_of(model, v));
          record.source = data_source_now ? static_cast<uint8_t>(data_source_now()) : 0;
          out->push_back(std::move(record));
          mark_source(data_source_map, covered[k]);
        } else {
          // A blank cell is no point of the lookup, as it is no point of a
          // data series: interpolating towards the missing value would give
          // numbers nobody wrote. An element without any value keeps its
          // points as read and answers the missing value.
          std::vector<float> x, y;
          // Times 1, 2, 3 with values 10, blank, 30 leave the points (1, 10) and (3, 30). Each
          // series drops its own blanks, so elements of one equation may end with different point
          // counts.
          for (int32_t i = 0; i < n; ++i)
            if (!is_na(companions[k][i]) && !std::isnan(companions[k][i])) {
              x.push_back(request.times[size_t(i)]);
              y.push_back(companions[k][i]);
            }
          if (x.empty())
            place_lookup_points(model, covered[k], request.times.data(), companions[k], n, mode);
          else
            place_lookup_points(model, covered[k], x.data(), y.data(), int32_t(x.size()), mode);
          mark_source(lookup_source_map, covered[k]);
        }
      }
    }
  });
  return result;
}
