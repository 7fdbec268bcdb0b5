// Constants from their equations: single numbers, lists and tables written
// in the equation, and constants read from spreadsheets (through a hook that
// the data import fills; unset, a read fails with message 520).
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

// Constant values go into a caller's float array indexed by slot. load_constants walks the chosen
// variables, stores a plain single number at once and gives each other equation to load_equation.
// That one gathers the right side into rows of numbers, or asks the hook for them, and spreads
// them over the elements the left side covers. A constant_load carries the target and the failure
// state through one load. Slots and descriptors must be set in the variable records beforehand,
// since each target position is the variable's first slot plus a flat element index.
int (*spreadsheet_constants_hook)(model_db model, const expr_span& span, const expr_node* call, const char* name,
                                  int32_t rows, int32_t columns, std::vector<float>* values, int no_ask) = nullptr;
// Optional: store records where a slot's value came from only while both this map and
// data_source_now are set.
std::vector<uint8_t>* data_source_map = nullptr;
std::vector<uint8_t>* lookup_source_map = nullptr;
int (*data_source_now)() = nullptr;

namespace {

constexpr int MSG_TOO_MANY_RANGES = 516;
constexpr int MSG_THE_VARIABLE = 517;
constexpr int MSG_ONE_NUMBER_ONLY = 518;
constexpr int MSG_SHEET_FAILED = 520;
constexpr int MSG_ROW_LENGTH = 521;
constexpr int MSG_AND_ROW = 522;
constexpr int MSG_FIRST_ROW = 523;
constexpr int MSG_ROW_COUNT = 524;
constexpr int MSG_LISTS_WRONG = 525;
constexpr int MSG_SHEETS_PASSED_OVER = 526;

// Numbers come out depth first, in sibling order. Operands that are not numbers are passed over
// without a message, and nesting deeper than 4096 is cut off.
void collect_numbers(const expr_span& span, const expr_node* node, std::vector<float>* out, int depth) {
  if (depth > 4096) return;
  for (; node; node = node_next_sibling_in(span, node)) {
    if (node_code(node) == NC_NUMBER) out->push_back(node_number(node));
    else if (node_code(node) < NODE_FIRST_OPERAND_CODE)
      collect_numbers(span, node_first_child_in(span, node), out, depth + 1);
  }
}

// Each semicolon node makes one row: two of them holding 1, 2, 3 and 4, 5, 6 give two rows of
// three. Without semicolons there is exactly one row, which is empty when the right side is null.
std::vector<std::vector<float>> list_rows(const expr_span& span, const expr_node* right) {
  std::vector<std::vector<float>> rows;
  if (right && node_code(right) == NC_SEMICOLON) {
    for (const expr_node* row = right; row; row = node_next_sibling_in(span, row)) {
      if (node_code(row) != NC_SEMICOLON) continue;
      rows.emplace_back();
      collect_numbers(span, node_first_child_in(span, row), &rows.back(), 0);
    }
  } else {
    rows.emplace_back();
    collect_numbers(span, right, &rows.back(), 0);
  }
  return rows;
}

// Made afresh for each load, so a failed sheet in one load does not stop reads in the next. The
// target is borrowed, and `slots` is its length in floats.
struct constant_load {
  model_db model;
  float* target;
  uint32_t slots;
  // Nonzero loads every constant equation of the visited variables and stops sheet reads after the
  // first failure; zero loads only equations whose right side is a data call.
  int values_flag;
  // Reaches the hook negated, as its no_ask argument.
  int ask_flag;
  bool sheet_failed = false;
  int passed_over = 0;
};

void store(constant_load& c, uint32_t slot, float value) {
  // A slot past the end of the target is dropped without a message.
  if (slot >= c.slots) return;
  c.target[slot] = value;
  if (data_source_map && data_source_now && slot < data_source_map->size())
    (*data_source_map)[slot] = static_cast<uint8_t>(data_source_now());
}

// A left side of the name alone (most constants) has no subscripts, as
// left_side_symbols finds, without the walk.
bool plain_left_side(const equation_view& eq) {
  return eq.left && node_code(eq.left) == NC_REFERENCE && eq.code != NC_RANGE_DEFINITION &&
         eq.code != NC_RANGE_EQUIVALENCE && expr_node_inside(eq.span, eq.left);
}

// The usual constant: no subscripts and a single number, stored at the
// first slot as the general course of load_equation stores it.
bool single_number(const equation_view& eq, bool plain) {
  // A number with a sibling is the start of a list, so it has to take the general course.
  return plain && eq.right && node_code(eq.right) == NC_NUMBER && !node_next_sibling_in(eq.span, eq.right);
}

// The cases are tried in order and each returns: a lone number without subscripts, too many
// ranges, no range, one number for all elements, no numbers, a single sheet value. What is left is
// a table, filled element by element at the end.
[[gnu::noinline]] void load_equation(constant_load& c, int32_t v, const equation_view& eq) {
  model_db model = c.model;
  int32_t symbols[8];
  const bool plain = plain_left_side(eq);
  int32_t count = plain ? 0 : left_side_symbols(model, eq, symbols);
  if (count < 0) return;
  uint32_t first = var_record(model, v)[VR_SLOT];
  // A count of 0 already proves there are no subscripts, so `true` stands in for the plain test.
  if (count == 0 && single_number(eq, true)) {
    store(c, first, node_number(eq.right));
    return;
  }
  // Holds which left-side subscripts are ranges, in order. For x[a, R, C] with R and C ranges it
  // is {1, 2}: the last gives the columns, the first of two gives the rows.
  int32_t range_dims[8];
  int32_t ranges = 0;
  for (int32_t i = 0; i < count; ++i)
    if (is_subscript_range(model, symbols[i])) range_dims[ranges++] = i;
  bool sheet = eq.right && node_code(eq.right) == NC_DATA_CALL;
  std::vector<std::vector<float>> rows;
  if (!sheet) rows = list_rows(eq.span, eq.right);
  size_t numbers = 0;
  for (const auto& row : rows) numbers += row.size();
  bool is_list = !sheet && numbers > 1;

  // A table has only rows and columns, so a third range cannot be filled from one. A single number
  // may still cover three or more ranges, because is_list is false for it.
  if (ranges > 2 && (sheet || is_list)) {
    report_numbered(LEVEL_ERROR, MSG_TOO_MANY_RANGES);
    report_numbered(LEVEL_CONTINUATION, MSG_THE_VARIABLE, subscript_symbol_name(model, v));
    log_equation(model, eq.record);
    return;
  }
  if (!sheet && ranges == 0) {
    uint32_t flat = 0;
    for_each_covered_element(model, v, eq, false, [&](uint32_t f) { flat = f; });
    for (const auto& row : rows)
      if (!row.empty()) {
        // The first number is stored even when more follow; the surplus is reported below.
        store(c, first + flat, row[0]);
        break;
      }
    if (numbers > 1) {
      report_numbered(LEVEL_ERROR, MSG_ONE_NUMBER_ONLY, element_name(model, v, static_cast<int32_t>(flat)));
      log_equation(model, eq.record);
    }
    return;
  }
  if (!sheet && numbers == 1) {
    float value = 0;
    for (const auto& row : rows)
      if (!row.empty()) value = row[0];
    // One number fills every covered element except those an EXCEPT list takes out.
    for_each_covered_element(model, v, eq, true, [&](uint32_t flat) { store(c, first + flat, value); });
    return;
  }
  if (!sheet && numbers == 0) return;
  // A constant without a subscript range reads one value from its sheet.
  if (sheet && ranges == 0) {
    // Set before the read is tried, so in a full load the flag shows that a sheet constant was met
    // even if its read fails or is passed over.
    model_parts_of(model)->compile.flags |= MF_KEEP_4 * (c.values_flag != 0);
    // After one failure in a full load, later sheets are only counted, which gives one closing
    // message instead of an error for each.
    if (c.sheet_failed && c.values_flag) {
      ++c.passed_over;
      return;
    }
    std::vector<float> values;
    // The null test must come first. An unset hook, a zero return and an empty result all count as
    // a failed read.
    if (!spreadsheet_constants_hook ||
        !spreadsheet_constants_hook(model, eq.span, eq.right, subscript_symbol_name(model, v), 1, 1, &values,
                                    !c.ask_flag) ||
        values.empty()) {
      c.sheet_failed = true;
      report_numbered(LEVEL_ERROR, MSG_SHEET_FAILED);
      log_equation(model, eq.record);
      return;
    }
    for_each_covered_element(model, v, eq, true, [&](uint32_t flat) { store(c, first + flat, values[0]); });
    return;
  }

  element_loop loop;
  if (!element_loop_start(model, count, symbols, &loop)) return;
  int32_t column_dim = range_dims[ranges - 1];
  int32_t row_dim = ranges == 2 ? range_dims[0] : -1;
  // With R of 2 elements and C of 3, x[R, C] expects 2 rows of 3; with one range there is a single
  // row as long as that range.
  int32_t expected_rows = row_dim >= 0 ? loop.sizes[row_dim] : 1;
  int32_t columns = loop.sizes[column_dim];

  if (sheet) {
    model_parts_of(model)->compile.flags |= MF_KEEP_4 * (c.values_flag != 0);
    if (c.sheet_failed && c.values_flag) {
      ++c.passed_over;
      return;
    }
    std::vector<float> values;
    // The hook must deliver at least rows times columns values, because the slicing below reads
    // that many.
    bool read = spreadsheet_constants_hook &&
                spreadsheet_constants_hook(model, eq.span, eq.right, subscript_symbol_name(model, v), expected_rows,
                                           columns, &values, !c.ask_flag) &&
                values.size() >= static_cast<size_t>(expected_rows) * static_cast<size_t>(columns);
    if (!read) {
      c.sheet_failed = true;
      report_numbered(LEVEL_ERROR, MSG_SHEET_FAILED);
      log_equation(model, eq.record);
      return;
    }
    // Sheet values arrive row after row: with 2 rows of 3 columns, row 1 takes values 3 to 5.
    rows.assign(static_cast<size_t>(expected_rows), {});
    for (int32_t r = 0; r < expected_rows; ++r)
      rows[static_cast<size_t>(r)].assign(values.begin() + r * columns, values.begin() + (r + 1) * columns);
  }

  std::vector<uint32_t> masks = equation_except_masks(model, eq.span, eq.left, variable_descriptor(model, v));
  uint32_t descriptor = variable_descriptor(model, v);
  // For each row, the number of elements met so far. It serves first as the read position in the
  // row and afterwards as the length the row should have had.
  std::vector<int32_t> taken(static_cast<size_t>(expected_rows), 0);
  do {
    int32_t r = row_dim >= 0 ? loop.positions[row_dim] : 0;
    int64_t flat = element_loop_flat(model, loop, descriptor);
    // In a do-while, continue still steps the loop. An excepted element uses up no number: over a
    // range of three with the middle one excepted, 10 and 20 go to the first and third, and taken
    // ends at 2.
    if (flat < 0 || (!masks.empty() && element_in_except_list(model, masks, static_cast<uint32_t>(flat)))) continue;
    int32_t& at = taken[static_cast<size_t>(r)];
    if (static_cast<size_t>(r) < rows.size() && static_cast<size_t>(at) < rows[static_cast<size_t>(r)].size())
      store(c, first + static_cast<uint32_t>(flat), rows[static_cast<size_t>(r)][static_cast<size_t>(at)]);
    // Advances even when the row has run out of numbers, so the length check below sees how many
    // were needed.
    ++at;
  } while (element_loop_next(&loop));

  // The size of a sheet's result was checked when it was read.
  if (sheet) return;
  int faulty = 0;
  // At most two faulty rows are reported. Rows of 3 and 2 numbers over three columns give lengths
  // 2 and 3 for the second row, named as row 2 of 2.
  for (size_t r = 0; r < rows.size() && r < taken.size() && faulty < 2; ++r) {
    if (static_cast<int32_t>(rows[r].size()) == taken[r]) continue;
    report_numbered(LEVEL_ERROR, MSG_ROW_LENGTH, static_cast<int>(rows[r].size()), taken[r],
                    subscript_symbol_name(model, v));
    if (rows.size() > 1) {
      if (faulty == 0)
        report_numbered(LEVEL_CONTINUATION, MSG_FIRST_ROW, static_cast<int>(r + 1), static_cast<int>(rows.size()));
      else
        report_numbered(LEVEL_CONTINUATION, MSG_AND_ROW, static_cast<int>(r + 1));
    }
    log_equation(model, eq.record);
    ++faulty;
  }
  // Surplus or lacking rows are outside the loop above, so the row count has its own message.
  if (static_cast<int32_t>(rows.size()) != expected_rows) {
    report_numbered(LEVEL_ERROR, MSG_ROW_COUNT, static_cast<int>(rows.size()), expected_rows,
                    subscript_symbol_name(model, v));
    log_equation(model, eq.record);
  }
}

}  // namespace

namespace {

// The walk of load_constant_values over the variables `for_each_selected`
// visits.
template <class Walk>
void load_constants(model_db model, Walk&& for_each_selected, float* target, uint32_t target_slots, int values_flag,
                    int ask_flag) {
  constant_load c{model, target, target_slots, values_flag, ask_flag};
  // A load with values_flag zero leaves the flag as the last full load set it.
  if (values_flag) model_parts_of(model)->compile.flags &= static_cast<uint8_t>(~MF_KEEP_4);
  uint32_t errors_before = error_count();
  const kept_view_table& kept = thread_kept_views();
  // The model's words, found once and again after each general reading
  // (which might move them).
  const uint32_t* words = hblock_words(model);
  for_each_selected([&](int32_t v) {
    for (const equation_view& eq : kept_equations(kept, model, v)) {
      if (eq.code != NC_CONSTANT_ROOT && eq.code != NC_CONSTANT_EQ_ROOT) continue;
      if (!values_flag && (!eq.right || node_code(eq.right) != NC_DATA_CALL)) continue;
      // The usual constant here, without the call of the general course.
      if (single_number(eq, plain_left_side(eq))) {
        // A variable's index is the word position of its record, so adding VR_SLOT reaches its
        // slot word directly.
        store(c, words[static_cast<uint32_t>(v) + VR_SLOT], node_number(eq.right));
        continue;
      }
      load_equation(c, v, eq);
      words = hblock_words(model);
    }
  });
  if (!values_flag && error_count() > errors_before) {
    // The errors of this partial load are taken out of the count again: 4 before and 7 after goes
    // back to 4, and one plain message follows.
    message_level_counts[LEVEL_ERROR] = errors_before;
    report_numbered(LEVEL_PLAIN, MSG_LISTS_WRONG);
  } else if (values_flag && c.passed_over > 0) {
    report_numbered(LEVEL_PLAIN, MSG_SHEETS_PASSED_OVER);
  }
}

}  // namespace

void load_constant_values(model_db model, float* target, uint32_t target_slots, int values_flag, int ask_flag) {
  auto selected = [values_flag](uint8_t kind, uint16_t flags) {
    return constant_values_selected(kind, flags, values_flag);
  };
  load_constants(
      model, [&](auto&& visit) { for_each_variable_where(model, selected, visit); }, target, target_slots,
      values_flag, ask_flag);
}

// Visits the caller's list in its own order. The choice by kind and flags is not made here, but
// the tests on each equation's root still apply.
void load_listed_constant_values(model_db model, const std::vector<int32_t>& selected, float* target,
                                 uint32_t target_slots, int values_flag, int ask_flag) {
  load_constants(
      model,
      [&](auto&& visit) {
        for (int32_t v : selected) visit(v);
      },
      target, target_slots, values_flag, ask_flag);
}
